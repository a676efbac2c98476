/*
 * Turns the rows behind the conditional screens into what they show or print: the list with its
 * total, the rows of a return, the sales channels and the reprint of an invoiced sale. The
 * functions keep no state between calls; masks, local time and printing come from Sessao.
 * LinhasDevolucao writes the keys that LocalizarItemDevolucao searches and ContarQuantidades adds
 * up, and the caller names the flag that marks a row as taken.
 */
#include "model.condicional.telas.h"

#include "dialogos.h"
#include "funcoes.h"
#include "model.historico.cliente.h"
#include "report.escpos.venda.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

Currency SomarCampo(const TJsonArray& linhas, const char* campo) {
  Currency soma = 0;
  for (int i = 0; i < linhas.Count(); ++i) soma += ParaCurrency(linhas.O(i).Ler(campo).AsNumber());
  return soma;
}

// Case and spaces count here: "Andamento" gives false, whereas DatasConclusao trims and lowers its
// status first.
bool StatusEmDestaque(const std::string& texto) { return !Trim(texto).empty() && texto == "andamento"; }

TDatasConclusao DatasConclusao(const std::string& status, const std::string& inicial, const std::string& final,
                               TDateTime hoje) {
  TDatasConclusao d;
  if (LowerCase(Trim(status)) != "faturado") return d;
  d.Habilitadas = true;
  d.Inicial = inicial;
  d.Final = final;
  // Today is filled in only when both dates are blank; with just one given, the other stays blank.
  if (Trim(inicial).empty() && Trim(final).empty()) d.Inicial = d.Final = FormatDateTime("dd/mm/yyyy", hoje);
  return d;
}

TListaCondicionais MontarListaCondicionais(const TJsonArray& linhas, TDateTime agora) {
  TListaCondicionais r;
  const std::string mascara = Sessao->GetMascaraTotalizador(true);
  uint32_t fundo = 0xFFFFFF;
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i);
    // Flips before use, so the first row gets 0xE6E6E6, the second 0xFFFFFF, and so on.
    fundo = fundo == 0xFFFFFF ? 0xE6E6E6 : 0xFFFFFF;
    Currency pendente = ParaCurrency(l.Ler("total_pendente").AsNumber());
    r.TotalPendente += pendente;
    // Cuts the time off: "05/03/2024 14:30" becomes "05/03/2024". A date that could not be read is
    // empty and stays so.
    r.Linhas.push_back({DataServidorLocal(l.Ler("data_emissao").AsString()).substr(0, 10), l.Ler("id").AsString(),
                        l.Ler("cli_nome").AsString(), l.Ler("vend_nome").AsString(),
                        l.Ler("nomeresumido").AsString(), l.Ler("status").AsString(),
                        FormatFloat(mascara, CurrencyParaDouble(pendente)), fundo});
  }
  r.Total = FormatFloat(mascara, CurrencyParaDouble(r.TotalPendente));
  r.Usuario = "usuario : " + Sessao->Ler(Sessao->NomeUsuario) + " " + FormatDateTime("dd/mm/yyyy hh:nn", agora);
  r.Credito = Trim(LerConfIni("geral", "rodape_fornecedor"));
  return r;
}

std::string CodigoENome(int64_t id, const std::string& nome) {
  // 42 and "Centro" give "000042 Centro".
  return FormatFloat("000000", static_cast<double>(id)) + " " + nome;
}

std::string DataServidorLocal(const std::string& texto) {
  std::string t = Trim(texto);
  if (t.empty()) return "";
  TDateTime utc;
  // A space between date and time is replaced by the "T" of ISO 8601; a bare date passes as it is,
  // and unreadable text gives "". The value is taken as UTC: in a UTC-3 zone "2024-03-05 01:00:00"
  // comes out as "04/03/2024 22:00".
  if (!TryISO8601ParaData(t.size() > 10 && t[10] == ' ' ? t.substr(0, 10) + "T" + t.substr(11) : t, utc)) return "";
  return FormatDateTime("dd/mm/yyyy hh:nn", Sessao->UtcParaLocal(utc));
}

TJsonArray LinhasDevolucao(const TJsonArray& itens) {
  TJsonArray linhas;
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject item = itens.O(i);
    TJsonObject l = linhas.AddObject();
    l.Put("devolver", false);
    l.Put("produto_id", item.Ler("produto_id").AsInteger());
    l.Put("descricao", item.Ler("descricao").AsString());
    l.Put("quantidade", item.Ler("quantidade").AsNumber());
    // Two keys change name on the way: condicional_item_id becomes id, and codigo_grade becomes
    // codigo_interno.
    l.Put("id", item.Ler("condicional_item_id").AsInteger());
    l.Put("gtin", item.Ler("gtin").AsString());
    l.Put("gtin_grade", item.Ler("gtin_grade").AsString());
    l.Put("codigo_interno", item.Ler("codigo_grade").AsString());
    l.Put("valor_unitario", item.Ler("valor_unitario").AsNumber());
    l.Put("data_inclusao", item.Ler("data_inclusao").AsString());
  }
  return linhas;
}

int LocalizarItemDevolucao(const TJsonArray& linhas, const std::string& codigo, const char* marca) {
  const std::string c = Trim(codigo);
  // Going through a number drops leading zeros, so "00123" finds produto_id 123; the other codes
  // are compared as typed.
  const std::string numero = std::to_string(StrToIntDef(c, 0));
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i);
    // Marked rows are passed over, so once the caller marks the row found, the same code finds the
    // next row of that product. -1 means no unmarked row matches.
    if (l.Ler(marca).AsBoolean()) continue;
    if (numero == l.Ler("produto_id").AsString() || c == l.Ler("gtin").AsString() ||
        c == l.Ler("gtin_grade").AsString() || c == l.Ler("codigo_interno").AsString())
      return i;
  }
  return -1;
}

// A marked row of 2 and an unmarked one of 3 give Total 5 and Marcada 2.
TContagem ContarQuantidades(const TJsonArray& linhas, const char* marca) {
  TContagem c;
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i);
    double q = l.Ler("quantidade").AsNumber();
    c.Total += q;
    if (l.Ler(marca).AsBoolean()) c.Marcada += q;
  }
  return c;
}

TJsonArray ListarCanaisVendas() {
  TJsonArray canais;
  // The prompt entry comes first, with id -1 to tell it from the channels read below.
  canais.AddObject().Put("id", int64_t(-1)).Put("descricao", "Defina Canal de Vendas");
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select id, descricao from canais_vendas where ativo = 'true'");
  q.Open();
  for (; !q.Eof(); q.Next())
    canais.AddObject().Put("id", q.FieldByName("id").AsInteger()).Put("descricao", q.FieldByName("descricao").AsString());
  return canais;
}

namespace {

void ImprimirCupomDav(const TJsonObject& venda) {
  std::string texto;
  MontarCupomDav(venda, texto);
  Sessao->ImprimirTexto(texto, "venda", true, false, false);
}

}  // namespace

void ReimprimirVendaFaturada(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto) {
  std::optional<TJsonObject> venda = BuscarVendaReport(vendaId, remoto);
  if (!venda) return;
  // The fetch above is outside the try, so its errors reach the caller; printing errors end in a
  // box here, and EAbortar ends quietly.
  try {
    if (Sessao->GetImpressaoDireta()) {
      // With direct printing, "cupom" prints without asking; otherwise a model is chosen, and a
      // negative one prints nothing.
      if (Sessao->GetModeloImpressao() == "cupom") return ImprimirCupomDav(*venda);
      TJsonObject escolha = Sessao->EscolherModeloImpressao();
      if (escolha.Ler("modelo").AsInteger() >= 0) Sessao->ImprimirDav(*venda, escolha);
      return;
    }
    TJsonObject escolha = Sessao->EscolherModeloImpressao();
    int64_t modelo = escolha.Ler("modelo").AsInteger();
    if (modelo == 0)
      ImprimirCupomDav(*venda);
    else if (modelo > 0)
      Sessao->ImprimirDav(*venda, escolha);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}
