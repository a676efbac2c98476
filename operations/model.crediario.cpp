#include "model.crediario.h"

#include <algorithm>

#include "controller.liberacao.h"
#include "funcoes.h"
#include "talmera_pdv.sessao.h"

namespace {

// Each term of a total is rounded to the session's decimals before it is
// summed, so the totals are the sums of what the grid shows.
Currency Termo(double v) { return ParaCurrency(Arredondar(-1, v)); }
Currency Termo(Currency v) { return Termo(CurrencyParaDouble(v)); }

double D(Currency c) { return CurrencyParaDouble(c); }

std::string MascaraTotal() { return Sessao ? Sessao->GetMascaraTotalizador(true) : "R$ #,##0.00"; }
std::string Moeda(Currency c) { return FormatFloat(MascaraTotal(), D(c)); }

void PutData(TJsonObject& o, const char* chave, const std::optional<TDateTime>& d) {
  if (d)
    o.Put(chave, FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", *d));
  else
    o.Put(chave, nullptr);
}

}  // namespace

Currency TLinhaPendencia::Dispensado() const { return Termo(jurosDispensado) + Termo(multaDispensada); }

TLinhaPendencia ParaLinhaPendencia(const TPendencia& p) {
  TLinhaPendencia l;
  l.competencia = p.competencia;
  l.documento = p.documento;
  l.vencimento = p.vencimento;
  l.data_juros = p.data_juros;
  l.juros_modelo = p.juros_modelo;
  l.juros = ParaCurrency(p.juros);
  l.multa = ParaCurrency(p.multa);
  l.desconto_data_limite = p.desconto_data_limite;
  l.desconto = ParaCurrency(p.desconto);
  l.multa_apos = p.multa_apos;
  l.financeiro_id = p.financeiro_id;
  l.valor = ParaCurrency(p.valor);
  l.origem = p.origem;
  l.origem_id = p.origem_id;
  l.dias_atraso = p.dias_atraso;
  l.valor_original = ParaCurrency(p.valor_original);
  l.n_meio_pagamento = p.n_meio_pagamento;
  l.n_pessoa = p.n_pessoa;
  l.n_unidade = p.n_unidade;
  l.valor_multa = ParaCurrency(p.valor_multa);
  l.valor_juros = ParaCurrency(p.valor_juros);
  l.valor_desconto = ParaCurrency(p.valor_desconto);
  l.valor_pagar = ParaCurrency(p.valor_pagar);
  l.valor_pago = ParaCurrency(p.valor_pago);
  l.valor_pendente = ParaCurrency(p.valor_pendente);
  l.dispensa_juros = p.dispensa_juros;
  l.juros_diario = ParaCurrency(p.juros_diario);
  l.parcela = p.parcela;
  l.pessoa_id = p.pessoa_id;
  l.jurosDispensado = p.jurosDispensado;
  l.multaDispensada = p.multaDispensada;
  return l;
}

TJsonObject LinhaParaJson(const TLinhaPendencia& l) {
  TJsonObject o;
  o.Put("competencia", l.competencia);
  o.Put("documento", l.documento);
  PutData(o, "vencimento", l.vencimento);
  PutData(o, "data_juros", l.data_juros);
  o.Put("juros_modelo", l.juros_modelo);
  o.Put("juros", D(l.juros));
  o.Put("multa", D(l.multa));
  PutData(o, "desconto_data_limite", l.desconto_data_limite);
  o.Put("desconto", D(l.desconto));
  o.Put("multa_apos", l.multa_apos);
  o.Put("financeiro_id", l.financeiro_id);
  o.Put("valor", D(l.valor));
  o.Put("origem", l.origem);
  o.Put("origem_id", l.origem_id);
  o.Put("dias_atraso", l.dias_atraso);
  o.Put("valor_original", D(l.valor_original));
  o.Put("n_meio_pagamento", l.n_meio_pagamento);
  o.Put("n_pessoa", l.n_pessoa);
  o.Put("n_unidade", l.n_unidade);
  o.Put("valor_multa", D(l.valor_multa));
  o.Put("valor_juros", D(l.valor_juros));
  o.Put("valor_desconto", D(l.valor_desconto));
  o.Put("valor_pagar", D(l.valor_pagar));
  o.Put("valor_pago", D(l.valor_pago));
  o.Put("valor_pendente", D(l.valor_pendente));
  o.Put("dispensa_juros", l.dispensa_juros);
  o.Put("juros_diario", D(l.juros_diario));
  o.Put("parcela", l.parcela);
  o.Put("pessoa_id", l.pessoa_id);
  o.Put("jurosDispensado", l.jurosDispensado);
  o.Put("multaDispensada", l.multaDispensada);
  return o;
}

void TModeloCrediario::Carregar(const std::vector<TPendencia>& pendencias) {
  linhas_.clear();
  TJsonArray lista;
  for (const TPendencia& p : pendencias) {
    linhas_.push_back(ParaLinhaPendencia(p));
    lista.Add(LinhaParaJson(linhas_.back()));
  }
  hash_ = MD5Texto(lista.Stringify());
  RecalcularPendencias();
}

void TModeloCrediario::Limpar() {
  linhas_.clear();
  hash_.clear();
  totais_ = {};
}

void TModeloCrediario::DefinirDispensa(size_t linha, bool dispensar) {
  TLinhaPendencia& l = linhas_.at(linha);
  l.dispensa_juros = dispensar;
  if (dispensar) {
    l.valor_juros = 0;
    l.valor_multa = 0;
    l.valor_pagar = l.valor - l.valor_desconto;
  } else {
    l.valor_juros = ParaCurrency(l.jurosDispensado);
    l.valor_multa = ParaCurrency(l.multaDispensada);
    l.valor_pagar = l.valor + l.valor_juros + l.valor_multa - l.valor_desconto;
  }
}

void TModeloCrediario::DefinirPago(size_t linha, Currency valor) { linhas_.at(linha).valor_pago = valor; }

void TModeloCrediario::RecalcularPendencias() {
  TTotaisCrediario t;
  Currency acrescimos = 0, descontos = 0;
  for (TLinhaPendencia& l : linhas_) {
    if (l.valor_pago <= 0) {
      l.valor_pago = 0;
      l.valor_pendente = l.valor_pagar;
    } else if (l.valor_pago > l.valor_pagar) {
      l.valor_pago = l.valor_pagar;
      l.valor_pendente = 0;
    } else {
      l.valor_pendente = l.valor_pagar - l.valor_pago;
    }
    t.Geral += Termo(l.valor);
    acrescimos += Termo(l.valor_juros) + Termo(l.valor_multa);
    descontos += Termo(l.valor_desconto);
    t.Pago += Termo(l.valor_pago);
    t.Pendente += Termo(l.valor_pendente);
    // A waiver counts only where the row is settled now: an unpaid row
    // with its box ticked waives nothing.
    if (l.dispensa_juros && l.valor_pago > 0) {
      t.JurosDispensado += Termo(l.jurosDispensado);
      t.MultaDispensada += Termo(l.multaDispensada);
    }
  }
  t.Acrescimos = acrescimos - descontos;
  t.Pagar = t.Geral + t.Acrescimos;
  totais_ = t;
}

void TModeloCrediario::PrepararLiberacao(tLiberacao& liberacao, const std::string& cliente) const {
  liberacao.Tipo = 9;
  liberacao.Hash = hash_;
  liberacao.AdicionarLinha("Tipo", "Dispensa de Juros e Multa", 15);
  liberacao.AdicionarLinha("Cliente", cliente, 20);
  liberacao.AdicionarLinhaEmBranco();
  liberacao.AdicionarLinha("Total Dispensa", Moeda(totais_.Dispensado()), 20);
  for (const TLinhaPendencia& l : linhas_) {
    if (l.valor_pago <= 0 || !l.dispensa_juros) continue;
    liberacao.AdicionarLinhaEmBranco();
    liberacao.AdicionarLinha("Vencimento", l.vencimento ? FormatDateTime("dd/mm/yyyy", *l.vencimento) : "", 15);
    liberacao.AdicionarLinha("Valor", Moeda(l.valor), 15);
    liberacao.AdicionarLinha("Valor Pago", Moeda(l.valor_pago), 15);
    liberacao.AdicionarLinha("Valor Dispensa", Moeda(l.Dispensado()), 15);
    liberacao.AdicionarLinha("Dias Atraso", std::to_string(l.dias_atraso), 15);
    liberacao.AdicionarLinhaEmBranco();
  }
}

TJsonArray TModeloCrediario::Itens() const {
  TJsonArray itens;
  for (const TLinhaPendencia& l : linhas_) {
    if (l.valor_pago <= 0) continue;
    TJsonObject o = LinhaParaJson(l);
    if (l.dispensa_juros) o.Put("dispensas_juros_multa", l.jurosDispensado + l.multaDispensada);
    itens.Add(o);
  }
  return itens;
}

TJsonObject TModeloCrediario::CorpoLiquidacao(const TJsonArray& liquidacoes, int caixaId, int contaCorrenteId,
                                              int pdvId, const std::string& dataQuitacao) const {
  TJsonObject corpo;
  corpo.Put("liquidacoes", liquidacoes);
  corpo.Put("caixa_id", caixaId);
  corpo.Put("conta_corrente_id", contaCorrenteId);
  corpo.Put("data_quitacao", dataQuitacao);
  corpo.Put("tipo_registro", "recebimento");
  corpo.Put("pdv_id", pdvId);
  corpo.Put("itens", Itens());
  return corpo;
}

// ------------------------------------------------------ pending sales

std::vector<TVendaPendente> LerVendasPendentes(const TJsonObject& resposta) {
  std::vector<TVendaPendente> r;
  TJsonValor resultado = resposta.Ler("resultado");
  if (!resultado.IsArray()) return r;
  TJsonArray lista = resultado.AsArray();
  for (int i = 0; i < lista.Count(); ++i) {
    if (!lista[i].IsObject()) continue;
    TJsonObject o = lista.O(i);
    TVendaPendente v;
    v.venda_id = o.Ler("venda_id").AsInteger();
    TDateTime utc;
    if (TryISO8601ParaData(o.Ler("data_emissao").AsString(), utc)) v.data_emissao = InstanteParaLocal(UTCParaInstante(utc));
    v.n_cliente = o.Ler("n_cliente").AsString();
    v.valor = o.Ler("valor").AsNumber();
    v.n_vendedor = o.Ler("n_vendedor").AsString();
    v.n_meio_pagamento = o.Ler("n_meio_pagamento").AsString();
    v.modelo = o.Ler("modelo").AsString();
    v.documento = o.Ler("documento").AsString();
    v.n_pdv = o.Ler("n_pdv").AsString();
    v.cliente_id = o.Ler("cliente_id").AsInteger();
    r.push_back(std::move(v));
  }
  return r;
}

Currency TotalSelecionado(const std::vector<TVendaPendente>& vendas) {
  Currency t = 0;
  for (const TVendaPendente& v : vendas)
    if (v.baixar) t += Termo(v.valor);
  return t;
}

TJsonObject CorpoLiquidarVendas(const std::vector<TVendaPendente>& vendas, const TJsonArray& liquidacoes,
                                int caixaId, int contaCorrenteId, int pdvId) {
  TJsonObject corpo;
  corpo.Put("liquidacoes", liquidacoes);
  TJsonArray ids;
  for (const TVendaPendente& v : vendas)
    if (v.baixar) ids.Add(v.venda_id);
  corpo.Put("vendas", ids);
  corpo.Put("caixa_id", caixaId);
  corpo.Put("conta_corrente_id", contaCorrenteId);
  corpo.Put("pdv_id", pdvId);
  return corpo;
}
