/*
 * Takes a sale through the closing: term and amounts, payment, recording. Carregar fills the
 * lists, the sale's data and the arithmetic; Proximo then acts by Pagina, where 0 computes and
 * checks the term, 1 validates the payments and 2 records. A refusal leaves by exception, so the
 * page does not advance. Concluir asks its questions first, then writes the sale, payments and
 * instalments between the start of a transaction and its confirmation. A change of term goes
 * through SelecionarPrazo, which refreshes boletos and amounts; the instalments are rebuilt when
 * page 0 is left.
 */
#include "model.fechamento.h"

#include <algorithm>

#include "controller.liberacao.h"
#include "dialogos.h"
#include "funcoes.h"
#include "funcoes.venda.h"
#include "model.fiscal.h"
#include "model.request.http.h"
#include "sessao.mascaras.h"
#include "sqlconector.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "wcursos.h"
#include "zub.conexao.h"

namespace {

// The statement must contain the parameter :valor, the one value bound here.
TJsonArray Linhas(const std::string& sql, int64_t valor) {
  TConexao c;
  c.Query.SQL.Add(sql);
  c.Query.ParamByName(":valor") = valor;
  c.Query.Open();
  return c.ResultadoJsonArray();
}

// Updates the sale row from the members that are columns of vendas, values
// bound; a failure raises.
void AtualizarVenda(int64_t vendaId, TJsonObject campos) {
  TConexao c;
  c.CarregarColunas("vendas");
  std::vector<std::string> atribuicoes;
  TSQLQuery& q = c.Query_exec;
  q.SQL.Clear();
  q.LimparParametros();
  for (int i = 0; i < campos.Count(); ++i) {
    std::string nome = campos.Nome(i);
    // The name becomes part of the SQL text, since only values can be bound; unknown columns,
    // invalid names and the row's own key are skipped.
    if (!c.ColunaExiste(nome) || SameText(nome, "hibrido_id") || !NomeSQLValido(nome)) continue;
    // Numbered by the accepted columns, not by i, so skipped members leave no gap: :p0, :p1 and so
    // on.
    std::string p = ":p" + std::to_string(atribuicoes.size());
    atribuicoes.push_back(nome + " = " + p);
    TJsonValor v = campos.Valor(i);
    if (v.IsNull())
      q.ParamByName(p) = nullptr;
    else if (v.IsInteger())
      q.ParamByName(p) = v.AsInteger();
    else if (v.IsNumber())
      q.ParamByName(p) = v.AsNumber();
    else
      q.ParamByName(p) = v.AsString();
  }
  // With no usable column the statement would have an empty set list, so nothing is run.
  if (atribuicoes.empty()) return;
  std::string sql = "update vendas set ";
  for (size_t i = 0; i < atribuicoes.size(); ++i) sql += (i ? ", " : "") + atribuicoes[i];
  q.SQL.Add(sql).Add(" where hibrido_id = :hibrido");
  q.ParamByName(":hibrido") = vendaId;
  q.ExecSQL();
}

// Text that is not a number counts as 0, which the callers treat as "not set".
int Inteiro(const TJsonObject& o, const char* chave) {
  return static_cast<int>(StrToIntDef(Trim(o.Ler(chave).AsString()), 0));
}

}  // namespace

TFechamento::TFechamento() {
  // Runs the remote call in place. A replacement must not return before f has finished, because
  // ConsultarCrediarioCliente reads the result straight afterwards and f refers to its local
  // variables.
  ExecutarRemoto = [](const std::function<void()>& f) { f(); };
}

// Returns a reference to one function shared by all closings, so assigning to it replaces the
// calculation for each of them. The default spreads the discount, delivery and surcharge over the
// sale before totalling it.
std::function<void(int64_t, double, double, double, Currency)>& TFechamento::Totalizacao() {
  static std::function<void(int64_t, double, double, double, Currency)> f =
      [](int64_t venda, double desconto, double frete, double outras, Currency entrada) {
        RatearValoresVenda(venda, desconto, frete, outras);
        TotalizarVenda(venda, false, entrada);
      };
  return f;
}

// ------------------------------------------------------------------ loading

void TFechamento::Carregar() {
  // TotalSemPromocao and TotalPromocao must be set before this call. The order below matters: the
  // sale's data picks its term from the loaded list, the boletos depend on that term, and Calcular
  // needs both the term and the fresh Calculo.
  Concluida = false;
  Calculo = TCalculoFechamento();
  Calculo.TotalSemPromocao = TotalSemPromocao;
  Calculo.TotalPromocao = TotalPromocao;
  CarregarCanais();
  CarregarModalidades();
  CarregarPrazos();
  CarregarDadosVenda();
  Pagina = 0;
  CarregarBoletos();
  Calcular();
}

void TFechamento::CarregarCanais() {
  Canais = CarregarOpcoes("select * from canais_vendas  where ativo = 'true'");
  // A default that CarregarDadosVenda replaces when the sale already has a channel.
  CanalId = 1;
}

void TFechamento::CarregarModalidades() {
  Modalidades = CarregarOpcoes("select * from estrategia  where ativo = 'true'");
  ModalidadeId = 1;
}

void TFechamento::CarregarPrazos() {
  Prazos.clear();
  TConexao c;
  c.Query.SQL.Add("select pp.* from prazo_pagamento pp ")
      .Add(" where pp.ativo = 'true'")
      .Add(" and showvendas = 'true' ")
      .Add(" order by pp.prioridade,pp.descricao");
  c.Query.Open();
  for (TSQLQuery& q = c.Query; !q.Eof(); q.Next()) {
    TPrazoFechamento p;
    p.Id = static_cast<int>(q.FieldByName("id").AsInteger());
    p.AliqDesconto = q.FieldByName("aliq_desconto").AsFloat();
    p.AliqAcrescimo = q.FieldByName("aliq_acrescimo").AsFloat();
    // Both start equal, but Calcular overwrites Descricao with the plan line; DisplayResumo keeps
    // the plain text from which that line is built again each time.
    p.Descricao = p.DisplayResumo = q.FieldByName("descricao").AsString();
    p.Crediario = LowerCase(q.FieldByName("tipo_forma").AsString()) == "crediario";
    p.MeioPagamentoId = static_cast<int>(q.FieldByName("meio_pagamento_id").AsInteger());
    p.PermitirClienteDefault = q.FieldByName("permitir_cliente_default").AsString() == "true";
    p.VenciveisDe = static_cast<int>(q.FieldByName("venciveis_de").AsInteger());
    p.NParcelas = static_cast<int>(q.FieldByName("qtde_parcela").AsInteger());
    p.PrimeiroVencimento = static_cast<int>(q.FieldByName("primeiro_vencimento").AsInteger());
    p.Boleto = p.MeioPagamentoId == 2 || p.MeioPagamentoId == 18;
    p.BoletoDigital = p.MeioPagamentoId == 18;
    Prazos.push_back(p);
  }
  // -1 stands for no term, and Prazo() then returns null.
  PrazoAtual = Prazos.empty() ? -1 : 0;
}

void TFechamento::CarregarDadosVenda() {
  DadosVenda = CarregarVendaJSON(VendaId);
  if (!Prazos.empty())
    DadosVenda.Put("dados_crediario", Linhas("select parcela, vencimento, valor, documento from financeiro "
                                             " where origem_id  = :valor and status = 'A'  order by vencimento",
                                             VendaId));
  // Read from DadosVenda, so it has to come after the sale is loaded; the validity date below
  // depends on it.
  Orcamento = ModeloOrcamento();
  ValidadeOrcamento = Orcamento ? TextoParaData(DadosVenda.S("orcamento_validade")) : 0;
  int modalidade = Inteiro(DadosVenda, "modalidade_id");
  // The channel can be changed only while the sale's modality is below 2; a sale without one
  // counts as 0.
  CanalHabilitado = modalidade < 2;
  CanalId = Inteiro(DadosVenda, "canal_venda_id");
  if (CanalId == 0) CanalId = 1;
  // May be 0 here; Concluir then leaves the column as it is.
  ModalidadeId = modalidade;
  // A term that is no longer in the list leaves the first one selected.
  int prazoId = Inteiro(DadosVenda, "prazo_id");
  for (size_t i = 0; prazoId > 0 && i < Prazos.size(); ++i)
    if (Prazos[i].Id == prazoId) PrazoAtual = static_cast<int>(i);
  Observacao = DadosVenda.S("dados_adicionais");
  DocumentoVenda = DadosVenda.S("documento");
  SerieVenda = DadosVenda.S("n_serie");
}

// Starts from an empty choice, so a boleto of the previous term cannot stay selected. When the
// term uses boletos, the first configuration of this company and of the matching digital kind is
// preselected; if there is none, the operator is told and the choice is disabled.
void TFechamento::CarregarBoletos() {
  const TPrazoFechamento* p = Prazo();
  Boletos.clear();
  BoletoId = 0;
  BoletoHabilitado = p && p->Boleto;
  if (!BoletoHabilitado) return;
  Boletos = CarregarOpcoes(std::string("select b.banco || '(' || bc.nome_correntista ||')'  as descricao,  bc.id ") +
                           "from boletos_configuracao bc  inner join banco b  on b.id = bc.banco_id " +
                           (p->BoletoDigital ? "where bc.digital = 'true' " : "where bc.digital = 'false' ") +
                           "and bc.empresa_id = " + QuotedStr(std::to_string(Sessao->GetEmpresaId())));
  if (!Boletos.empty()) {
    BoletoId = Boletos.front().Id;
  } else {
    dialogos().Informacao("Não existe Carteira Para Boleto Cadastrado");
    BoletoHabilitado = false;
  }
}

// ---------------------------------------------------------------- the steps

const TPrazoFechamento* TFechamento::Prazo() const {
  return PrazoAtual >= 0 && PrazoAtual < static_cast<int>(Prazos.size()) ? &Prazos[PrazoAtual] : nullptr;
}

// An index outside the list changes nothing. Choosing the same term again keeps the boleto already
// picked but still recomputes the amounts.
TCampoFechamento TFechamento::SelecionarPrazo(int indice) {
  if (indice < 0 || indice >= static_cast<int>(Prazos.size())) return TCampoFechamento::Nenhum;
  bool mudou = indice != PrazoAtual;
  PrazoAtual = indice;
  if (mudou) CarregarBoletos();
  return Calcular();
}

TCampoFechamento TFechamento::Calcular() {
  const TPrazoFechamento* p = Prazo();
  if (!p) return TCampoFechamento::Nenhum;
  TCampoFechamento foco = Calculo.CalcularDescontoAcrescimo(*p);
  // The lines of all terms are rebuilt, not just the chosen one, since the discount, delivery and
  // down payment enter each of them.
  for (auto& prazo : Prazos) prazo.Descricao = Calculo.LinhaPlano(prazo);
  return foco;
}

// Due dates changed with AlterarDia are lost when this runs again.
void TFechamento::MontarResumoCrediario() {
  const TPrazoFechamento* p = Prazo();
  // Always from the term now chosen: instalments of another term never stay.
  Parcelas = p ? Calculo.GerarParcelas(*p, Date(), SerieVenda, DocumentoVenda) : std::vector<TParcelaFechamento>{};
}

TResumoFechamento TFechamento::Resumo() const {
  TResumoFechamento r;
  TJsonObject venda = DadosVenda;
  const TPrazoFechamento* p = Prazo();
  r.Condicoes = p ? p->DisplayResumo : "";
  r.Vendedor = venda.Ler("n_vendedor").AsString();
  TJsonValor cliente = venda.Ler("cliente");
  // A sale without a customer object leaves the name and document empty in the summary.
  if (cliente.IsObject()) {
    r.Cliente = cliente.AsObject().Ler("nome").AsString();
    r.Cpf = cliente.AsObject().Ler("cpf_cnpj").AsString();
  }
  // Total is the sum of the items before discounts and fees; TotalVenda below is what remains
  // after them.
  r.Total = FormatarTotalizador(TotalPromocao + TotalSemPromocao, true);
  r.Desconto = FormatarTotalizador(Calculo.ValorDesconto + Calculo.DescontoPrazo, true);
  r.Acrescimo = FormatarTotalizador(Calculo.Acrescimo, true);
  r.Entrega = FormatarTotalizador(Calculo.Entrega, true);
  r.Entrada = FormatarTotalizador(Calculo.ValorEntrada, true);
  r.TotalVenda = FormatarTotalizador(Calculo.TotalGeral, true);
  r.Crediario = p && p->Crediario;
  return r;
}

std::string TFechamento::TextoEtapa(int pagina) { return "Etapa " + std::to_string(pagina + 1) + "/3"; }

void TFechamento::AlterarDia(const std::string& dia) {
  // Works on a copy, so an exception on one date leaves none of the instalments changed.
  std::vector<TParcelaFechamento> novas = Parcelas;
  for (auto& p : novas) p.Vencimento = DataPorDia(dia, p.Vencimento);
  Parcelas = novas;
}

std::string TFechamento::ClienteId() const { return Trim(DadosVenda.Ler("cliente_id").AsString()); }

// Model "4" marks a budget, for which Concluir writes neither payments nor instalments.
bool TFechamento::ModeloOrcamento() const { return Trim(DadosVenda.Ler("modeloid").AsString()) == "4"; }

void TFechamento::AvancarParaPagamento() {
  // The refusal has already been shown by the calculation, so the abort carries no message of its
  // own.
  if (Calcular() != TCampoFechamento::Nenhum) throw EAbortar();
  MontarResumoCrediario();
  const TPrazoFechamento* p = Prazo();
  // The code below uses p without another check and relies on this call not returning.
  if (!p) MostrarErroAbortar("Prazo pagamento invalido");
  if (BoletoHabilitado) {
    if (Boletos.empty()) MostrarErroAbortar("Nenhum Boleto Cadastrado");
    if (BoletoId <= 0) MostrarErroAbortar("Nenhum Boleto Selecionado");
  }
  // Customer "1" stands for a buyer without registration, which a term must explicitly permit.
  if (!p->PermitirClienteDefault && ClienteId() == "1")
    MostrarErroAbortar("Condições não permitida para Cliente sem Cadastro");
  // The payment page is skipped when there is nothing to receive here. A store-credit term without
  // a down payment has ValorPagar 0 and goes straight to page 2, as does a budget or a terminal
  // without active checkout.
  if (ParaCurrency(Calculo.ValorPagar) > 0 && Sessao->GetActiveCheckout() && !Orcamento) {
    Pagamento.CarregarListas();
    Pagamento.Iniciar(p->NParcelas, static_cast<int>(StrToIntDef(ClienteId(), 0)), Calculo.ValorPagar);
    Pagina = 1;
  } else {
    Pagina = 2;
  }
}

void TFechamento::ConfirmarPagamento() {
  if (ParaCurrency(Calculo.ValorPagar) <= 0) return;
  // With payment on delivery the amounts need not be complete; FinalizarVenda records what is
  // still missing.
  if (!ReceberNaEntrega && !Pagamento.ValidarPagamento(TrocoEmVale)) throw EAbortar();
  Pagina = 2;
}

void TFechamento::Proximo() {
  switch (Pagina) {
    case 0: AvancarParaPagamento(); break;
    case 1: ConfirmarPagamento(); break;
    default: Concluir(); break;
  }
}

// ------------------------------------------------------------ the recording

TJsonObject TFechamento::ConsultarCrediarioCliente(const std::string& clienteId) {
  TRequisicao req;
  req.UrlBase = GetURLBase(6);
  req.Endpoint = "pessoa";
  req.Complemento = CodificarSegmento(Trim(clienteId)) + "/crediario";
  req.Metodo = "get";
  bool ok = false;
  {
    // The inner block ends before the message below, so the operator sees it with the normal
    // cursor.
    TWaitCursor espera;  // puts back the cursor it found
    TWaitCursor::CursorEspera();
    ExecutarRemoto([&] {
      req.Token = ObterTokenJWT();
      ok = req.Executar();
    });
  }
  if (!ok) {
    req.MostrarMensagem();
    return TJsonObject();
  }
  TJsonValor r = req.Retorno.Ler("resultado");
  return r.IsObject() ? r.AsObject().Clonar() : TJsonObject();
}

void TFechamento::ValidarPrazo() {
  TConexao c;
  c.Query.SQL.Add("select * from prazo_pagamento  where id= :id");
  c.Query.ParamByName(":id") = Trim(DadosVenda.Ler("prazo_id").AsString());
  c.Query.Open();
  if (c.Query.IsEmpty()) MostrarErroAbortar("Prazo pagamento invalido");
}

// Today is still accepted. Rows already recorded for the sale are checked as well as the new
// instalments; of their stored text the first ten characters, the date, are compared, and shorter
// text is skipped.
void TFechamento::ValidarVencimentos() {
  TDateTime hoje = Date();
  TJsonArray existentes = Linhas("select * from financeiro  where origem_id= :valor", VendaId);
  for (int i = 0; i < existentes.Count(); ++i) {
    std::string v = existentes.O(i).S("vencimento");
    if (v.size() >= 10 && TextoParaData(v.substr(0, 10)) < hoje) MostrarErroAbortar("Data Vencimento Invalida");
  }
  for (const auto& p : Parcelas)
    if (DateOf(p.Vencimento) < hoje) MostrarErroAbortar("Vencimento não pode ser menor que hoje");
}

void TFechamento::ValidarCrediario() {
  // A term of 0 instalments would close with nothing paid and nothing owed.
  if (Parcelas.empty()) MostrarErroAbortar("Valor da Parcela Invalida");
  for (const auto& p : Parcelas)
    if (ParaCurrency(p.Valor) <= 0) MostrarErroAbortar("Valor da Parcela Invalida");
  // A budget asks nobody for credit: nothing of it is owed.
  if (Orcamento) return;
  TJsonObject cliente = DadosVenda.O("cliente");
  if (ClienteId() == "1") MostrarErroAbortar("Venda Crediario para consumidor não permitida");
  if (Trim(cliente.S("cpf_cnpj")).empty())
    MostrarErroAbortar("Cliente Sem Documento(cpf/cnpj/RUC) não permitido para venda Crediario");
  // Refused before the remote query, as without a limit there is nothing to compare.
  double limite = cliente.F("limitecredito");
  if (limite == 0) MostrarErroAbortar("Cliente Sem Limite de Crédito Informado");

  TJsonObject credito = ConsultarCrediarioCliente(ClienteId());
  double disponivel = credito.F("limiteDisponivel");
  double vencido = credito.F("vencido");
  double venda = Calculo.ValorCrediario;
  // Example: limit 1000, available 200, sale 350. The request shows 800 used and 150 exceeded. A
  // negative available amount is displayed as 0 but still counts in full in the excess.
  if (ParaCurrency(venda) > ParaCurrency(disponivel)) {
    tLiberacao l;
    // Type 7 is over the limit with overdue debt, 4 over the limit alone; the branch below uses 5
    // for overdue debt within the limit.
    l.Tipo = vencido > 0 ? 7 : 4;
    l.Referente = std::to_string(VendaId);
    l.AdicionarLinha("Tipo", vencido > 0 ? "Limite Crédito e Inadimplencia" : "Limite Crédito", 15);
    l.AdicionarLinha("IDCliente", ClienteId(), 15);
    l.AdicionarLinha("Cliente", cliente.S("nome"), 15);
    l.AdicionarLinha("Limite", FormatarTotalizador(limite, true), 15);
    l.AdicionarLinha("Utilizado", FormatarTotalizador(limite - disponivel, true), 15);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Limite Disponivel", FormatarTotalizador(disponivel > 0 ? disponivel : 0, true), 15);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Venda Atual", FormatarTotalizador(venda, true), 15);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Valor Excedido", FormatarTotalizador(venda - disponivel, true), 15);
    if (vencido > 0) l.AdicionarLinha("Valor Vencido", FormatarTotalizador(vencido, true), 15);
    l.Executar();
    // Without the release the closing stops here, before Concluir has written anything.
    if (!l.Liberado) throw EAbortar();
  } else if (vencido > 0) {
    std::string quantidade = Sessao->GetMascaraQuantidade();
    tLiberacao l;
    l.Tipo = 5;
    l.Referente = std::to_string(VendaId);
    l.AdicionarLinha("Tipo", "Inadimplencia", 15);
    l.AdicionarLinha("IDCliente", ClienteId(), 15);
    l.AdicionarLinha("Cliente", cliente.S("nome"), 15);
    l.AdicionarLinha("Limite", FormatarTotalizador(limite, true), 15);
    l.AdicionarLinha("Limite Disponivel", FormatFloat(quantidade, disponivel), 15);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Valor Vencido", FormatFloat(quantidade, vencido), 15);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Venda Atual", FormatarTotalizador(venda, true), 15);
    l.Executar();
    if (!l.Liberado) throw EAbortar();
  }
}

void TFechamento::GravarVenda(const TJsonObject& extra) {
  AtualizarVenda(VendaId, extra);
}

// Records what was paid now as a chain: an entry already marked paid, its settlement, the
// settlement's item that joins the two, and one row per means of payment. Parents go first because
// the later rows carry their ids.
void TFechamento::GravarBaixa(int caixaId, const TJsonObject& vendaConst) {
  TJsonObject venda = vendaConst;
  const TPrazoFechamento* p = Prazo();
  int pdvId = Sessao->GetPdvId();
  double pago = Arredondar(-1, CurrencyParaDouble(Pagamento.GetValorQuitado()));
  TConexao c;

  TJsonObject f;
  f.Put("pessoa_id", venda.I("cliente_id"));
  f.Put("valor_original", pago);
  f.Put("empresa_id", venda.I("empresa_id"));
  f.Put("meio_pagamento_id", p ? p->MeioPagamentoId : 0);
  f.Put("valor", pago);
  f.Put("vencimento", venda.S("data_emissao"));
  f.Put("competencia", FormatDateTime("yyyy-mm", Date()));
  f.Put("documento", venda.S("documento"));
  f.Put("parcela", 1);
  f.Put("parcela_de", 1);
  f.Put("centro_custo_id", 1);
  f.Put("carteira_id", 1);
  f.Put("obs", "Gerado Automaticamente");
  f.Put("tipo_conta", "C");
  f.Put("status", "P");
  f.Put("origem", "venda");
  f.Put("origem_id", VendaId);
  f.Put("pdv_id", pdvId);
  f.Put("sinc_pendente", "N");
  // The third argument matters: hibrido_id is read from f further down, so the insert has to leave
  // the new key in the object. The same holds for b.
  c.Inserir("financeiro", f, true);

  TJsonObject b;
  b.Put("data_quitacao", AgoraISO8601UTC());
  b.Put("data_compensacao", AgoraISO8601UTC());
  b.Put("datacriacao", AgoraISO8601UTC());
  b.Put("obs", venda.S("obs"));
  b.Put("ativo", true);
  b.Put("pessoa_id", venda.I("cliente_id"));
  b.Put("caixa_id", caixaId);
  b.Put("conta_corrente_id", Sessao->GetContaCorrenteId());
  b.Put("tipo_registro", "venda");
  b.Put("tipo_movimento", "C");
  b.Put("usuario_id", Sessao->GetUsuarioId());
  b.Put("pdv_id", pdvId);
  b.Put("venda_id", VendaId);
  b.Put("sinc_pendente", "N");
  c.Inserir("financeiro_baixa", b, true);
  int64_t baixaId = b.I("hibrido_id");

  TJsonObject i;
  i.Put("hibrido_baixa_id", baixaId);
  i.Put("pdv_id", pdvId);
  i.Put("datacriacao", AgoraISO8601UTC());
  i.Put("dataatualizacao", AgoraISO8601UTC());
  i.Put("valor_pendente", 0);
  i.Put("valor_original", pago);
  i.Put("valor_pago", pago);
  i.Put("valor_pagar", pago);
  i.Put("valor_desconto", 0);
  i.Put("valor_juros", 0);
  i.Put("valor_juros_diario", 0);
  i.Put("valor_multa", 0);
  i.Put("financeiro_id", f.I("hibrido_id"));
  i.Put("venda_id", VendaId);
  i.Put("sinc_pendente", "N");
  c.Inserir("financeiro_baixa_itens", i);

  // The means of payment are tied to the settlement through baixaId, so they can be generated only
  // after it exists.
  TJsonArray liquidacoes = Pagamento.GerarLiquidacoes(pdvId, static_cast<int>(baixaId), TrocoEmVale);
  for (int k = 0; k < liquidacoes.Count(); ++k) {
    TJsonObject l = liquidacoes.O(k);
    l.Put("sinc_pendente", "N");
    l.Put("venda_id", VendaId);
  }
  // The batch reports failure by its result; raising here keeps Concluir from reaching the
  // confirmation.
  if (!c.InserirLote("financeiro_liquidacao", liquidacoes))
    throw ESQL("Falha ao gravar os pagamentos da venda " + std::to_string(VendaId));
}

// Writes one open entry per instalment and nothing when Parcelas is empty, as for a term without
// store credit. Status "A" is what Concluir filters on when it reads them back.
void TFechamento::GravarParcelas(const TJsonObject& vendaConst) {
  TJsonObject venda = vendaConst;
  const TPrazoFechamento* p = Prazo();
  TConexao c;
  for (const auto& parcela : Parcelas) {
    TJsonObject f;
    f.Put("pessoa_id", venda.I("cliente_id"));
    f.Put("valor_original", parcela.Valor);
    f.Put("valor", parcela.Valor);
    f.Put("empresa_id", venda.I("empresa_id"));
    f.Put("meio_pagamento_id", p ? p->MeioPagamentoId : 0);
    if (BoletoHabilitado) f.Put("boleto_configuracao_id", BoletoId);
    f.Put("vencimento", FormatDateTime("yyyy-mm-dd", parcela.Vencimento));
    f.Put("competencia", FormatDateTime("yyyy-mm", Date()));
    // All instalments share this number; parcela and parcela_de tell them apart, such as 2 of 3.
    f.Put("documento", TCalculoFechamento::DocumentoParcela(SerieVenda, DocumentoVenda));
    f.Put("parcela", parcela.Parcela);
    f.Put("centro_custo_id", 1);
    f.Put("carteira_id", 1);
    f.Put("parcela_de", static_cast<int>(Parcelas.size()));
    f.Put("obs", "Gerado Automaticamente");
    f.Put("tipo_conta", "C");
    f.Put("juros_modelo", "P");
    f.Put("status", "A");
    f.Put("origem", "venda");
    f.Put("origem_id", VendaId);
    f.Put("pdv_id", Sessao->GetPdvId());
    c.Inserir("financeiro", f);
  }
}

// Completes the sale object with what the recorded rows do not hold, then queues it.
void TFechamento::FinalizarVenda(TJsonObject venda) {
  {
    TConexao c;
    // Counts the items not cancelled that came from a conditional sale; one is enough to set the
    // flag.
    c.Query.SQL.Add("select count(*) as tregistro from venda_itens")
        .Add(" where hibrido_venda_id = :id and( status <> 'cancelada') ")
        .Add(" and (condicional_item_id is not null and condicional_item_id > 0) ");
    c.Query.ParamByName(":id") = VendaId;
    c.Query.Open();
    venda.Put("condicionalImport", c.Query.FieldByName("tregistro").AsInteger() > 0);
  }
  if (!Orcamento) {
    Currency pagar = ParaCurrency(Calculo.ValorPagar);
    Currency entrada = ParaCurrency(Calculo.ValorEntrada);
    // What another till still has to receive. On delivery it is the unpaid rest: 231 to pay with
    // 100 received leaves 131. Without active checkout it is the down payment, or the full amount
    // when there is none.
    Currency balcao = 0;
    if (ReceberNaEntrega)
      balcao = pagar - Pagamento.GetValorQuitado();
    else if ((pagar > 0 || entrada > 0) && !Sessao->GetActiveCheckout())
      balcao = entrada > 0 ? entrada : pagar;
    if (balcao > 0) {
      TJsonObject cb;
      cb.Put("hibrido_venda_id", VendaId);
      cb.Put("pdv_id", Sessao->GetPdvId());
      cb.Put("edicao", false);
      cb.Put("delivery", true);
      cb.Put("valor", CurrencyParaDouble(balcao));
      venda.Put("caixaBalcao", cb);
    }
  }
  venda.Put("status", "salva");
  // Change given as a voucher: the sale carries the voucher itself and, in contra_vale_off, its
  // code.
  if (!Orcamento && TrocoEmVale && Pagamento.GetValorTroco() > 0) {
    int64_t pdv = venda.I("pdv_id") > 0 ? venda.I("pdv_id") : Sessao->GetPdvId();
    // Series, terminal and document in fixed widths of 3, 5 and 6: series 1, terminal 2 and
    // document 42 give "00100002000042". The sale's own terminal is preferred to the session's.
    std::string codigo = FormatFloat("000", static_cast<double>(venda.I("serie_id"))) +
                         FormatFloat("00000", static_cast<double>(pdv)) +
                         FormatFloat("000000", static_cast<double>(StrToIntDef(Trim(venda.S("documento")), 0)));
    TJsonObject vale;
    vale.Put("codigooff", codigo);
    vale.Put("dataemissao", AgoraISO8601UTC());
    vale.Put("referente", "Vale Venda N. " + venda.S("documento"));
    vale.Put("status", "P");
    vale.Put("origem", "venda");
    vale.Put("empresa_id", venda.S("empresa_id"));
    vale.Put("valor", CurrencyParaDouble(Pagamento.GetValorTroco()));
    venda.Put("valeCredito", vale);
    venda.Put("contra_vale_off", codigo);
  }
  EnfileirarVendaSincronizacao(venda, VendaId);
}

// The checks come first, then the writes in dependent order, then the confirmation. An exception
// on the way leaves Concluida false, so the operator can try again.
void TFechamento::Concluir() {
  if (Concluida) return;  // a key pressed twice records the sale once
  TWaitCursor espera;  // puts back the cursor it found
  TWaitCursor::CursorEspera();
  ValidarPrazo();
  ValidarVencimentos();
  const TPrazoFechamento* p = Prazo();
  if (!p) MostrarErroAbortar("Prazo pagamento invalido");
  if (p->Crediario) ValidarCrediario();

  // Everything that can refuse is asked before the first write.
  int caixaId = Sessao->GetCaixaAberto(false);
  bool converter = false;
  int serieConversao = 0;
  // A conversion is prepared only for a sale that has none yet, when a card was used or
  // instalments exist and the matching setting is on.
  if (!Orcamento && Inteiro(DadosVenda, "modelo_conversao_id") == 0 &&
      ((Pagamento.PossuiCartao() && Sessao->GetGerarNfceCartao()) ||
       (!Parcelas.empty() && Sessao->GetGerarNfceCrediario()))) {
    serieConversao = Sessao->GetSerieFiscal(2, false);
    converter = true;
  }

  // This object and the next must live until the end of the method, as the writes below depend on
  // their scope.
  TTransacaoSQL transacao(dm->Conector());
  TConexao::TFalhasLevantam falhasLevantam;
  {
    TConexao c;
    // Items with quantity 0 are cancelled before the totals are made.
    c.Query_exec.SQL.Add("update venda_itens set status = 'cancelada'")
        .Add(" where hibrido_venda_id = :id and quantidade = 0 ");
    c.Query_exec.ParamByName(":id") = VendaId;
    c.Query_exec.ExecSQL();
  }
  TJsonObject campos;
  campos.Put("dados_adicionais", Observacao);
  campos.Put("data_emissao", AgoraISO8601UTC());
  campos.Put("data_saida", AgoraISO8601UTC());
  campos.Put("caixa_id", caixaId);
  campos.Put("meio_pagamento_id", p->MeioPagamentoId);
  campos.Put("prazo_id", p->Id);
  campos.Put("total_entrada", Calculo.ValorEntrada);
  // A modality or channel of 0 means none chosen, and the stored value is left untouched.
  if (ModalidadeId > 0) campos.Put("modalidade_id", ModalidadeId);
  if (CanalId > 0) campos.Put("canal_venda_id", CanalId);
  if (Orcamento) campos.Put("orcamento_validade", FormatDateTime("yyyy-mm-dd", ValidadeOrcamento));
  if (BoletoHabilitado) campos.Put("boleto_configuracao_id", BoletoId > 0 ? BoletoId : -1);
  GravarVenda(campos);

  // The term's discount and the manual one go in as a single value; the surcharge takes the place
  // of other expenses.
  Totalizacao()(VendaId, Calculo.ValorDesconto + Calculo.DescontoPrazo, Calculo.Entrega, Calculo.Acrescimo,
                ParaCurrency(Calculo.ValorEntrada));
  // The totals write cash as the means; the chosen term's goes back over it.
  TJsonObject termo;
  termo.Put("meio_pagamento_id", p->MeioPagamentoId);
  termo.Put("prazo_id", p->Id);
  GravarVenda(termo);

  // Loaded again after the totals, because the payment and instalment rows copy the customer,
  // company, document and issue date from it.
  TJsonObject venda = CarregarVendaJSON(VendaId);
  if (!Orcamento) {
    // With nothing received, as on a pure store-credit sale, there is no settlement to write.
    if (Pagamento.GetValorQuitado() > 0) GravarBaixa(caixaId, venda);
    GravarParcelas(venda);
  }
  // After the instalments are written, so that the DAV prints them.
  venda.Put("dados_crediario", Linhas("select parcela, vencimento, valor, documento from financeiro "
                                      " where origem_id  = :valor and status = 'A'  order by vencimento",
                                      VendaId));
  if (converter) {
    TJsonObject conversao;
    conversao.Put("modelo_conversao_id", 2);
    conversao.Put("serie_conversao_id", serieConversao);
    GravarVenda(conversao);
    // The object was loaded before the conversion was written, so the same values are put into it
    // for the queue.
    venda.Put("modelo_conversao_id", 2);
    venda.Put("serie_conversao_id", serieConversao);
  }
  FinalizarVenda(venda);
  transacao.Confirmar();
  // Memory changes only after the confirmation, so a failed attempt leaves the loaded sale as it
  // was.
  DadosVenda = venda;
  Concluida = true;
}
