/*
 * Brings items of a conditional or reservation into a draft sale in two steps, with the operator's
 * selection in between. PrepararImportacaoCondicional checks the sale, asks for the number and
 * returns the rows and header values; FaturarItensCondicional takes that result with the rows as
 * ticked and writes them. Both steps copy items by kCamposItem, so a key absent from that list
 * never reaches the sale. Both also skip what ItensCondicionalEmRascunho reports, because drafts
 * can change while the selection is open.
 */
#include "model.condicional.faturar.h"

#include "controller.condicional.h"
#include "dialogos.h"
#include "formatacao.h"
#include "model.venda.h"
#include "sqlconector.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// The keys of an item that the selection keeps and the sale receives.
const char* const kCamposItem[] = {"produto_id",  "condicional_item_id", "descricao",        "gtin",
                                   "referencia",  "ncm",                 "origem_mercadoria", "tipo_produto",
                                   "cest",        "pesobruto",           "pesoliquido",       "medida_descricao",
                                   "unidade_medida_id", "gtin_grade",    "codigo_grade",      "valor_unitario",
                                   "custo_medio", "grade_id",            "status",            "quantidade"};

// A sale that does not exist and one that is no longer a draft look the same here: no row, and the
// import aborts. A null customer is read as 0.
int64_t ClienteDaVenda(int64_t vendaId) {
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select coalesce(cliente_id, 0) as cliente_id from vendas where hibrido_id = :id and status = 'rascunho'");
  q.ParamByName("id") = vendaId;
  q.Open();
  if (q.IsEmpty()) MostrarErroAbortar("Nenhuma Venda Iniciada");
  return q.FieldByName("cliente_id").AsInteger();
}

std::optional<int64_t> PedirNumero() {
  auto texto = dialogos().PedirTexto("Talmera", "Informe N condicional/Reserva");
  int64_t n = 0;
  // A cancelled prompt, text that is no number, zero, a negative and anything above INT32_MAX all
  // give nothing: 2147483647 passes, 2147483648 does not.
  if (!texto || !TryStrToInt(Trim(*texto), n) || n <= 0 || n > INT32_MAX) return std::nullopt;
  return n;
}

}  // namespace

std::set<int64_t> ItensCondicionalEmRascunho() {
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  // The coalesce keeps items with a null status, which a plain <> would drop. Rows that came from
  // no conditional have no id above 0 and stay out.
  q.SQL.Add("select distinct i.condicional_item_id")
      .Add("from venda_itens i")
      .Add("join vendas v on v.hibrido_id = i.hibrido_venda_id")
      .Add("where v.status = 'rascunho'")
      .Add("  and coalesce(i.status, '') <> 'cancelada'")
      .Add("  and i.condicional_item_id > 0");
  q.Open();
  std::set<int64_t> r;
  for (; !q.Eof(); q.Next()) r.insert(q.FieldByName("condicional_item_id").AsInteger());
  return r;
}

std::optional<TImportacaoCondicional> PrepararImportacaoCondicional(
    int64_t vendaId, bool balcao, const std::function<void(const std::function<void()>&)>& remoto) {
  // An open till is required only outside the counter layout and when pre-sale is not the default;
  // without one the import ends with no message from here.
  if (!balcao && !Sessao->IsPreVendaPadrao() && !Sessao->PossuiCaixaAberto()) return std::nullopt;
  if (vendaId <= 0) MostrarErroAbortar("Nenhuma Venda Iniciada");
  // Read before the prompt, so that a sale that is no draft stops the import before a number is
  // asked for.
  int64_t clienteVenda = ClienteDaVenda(vendaId);
  std::optional<int64_t> numero = PedirNumero();
  if (!numero) return std::nullopt;

  TCondicional condicional;
  condicional.Id = *numero;
  condicional.Remoto = remoto;
  if (!condicional.CarregarItensFaturar()) return std::nullopt;
  TJsonObject dados = condicional.Dados;
  TJsonArray itens = dados.A("itens");
  // A sale with customer 1 accepts any conditional and later takes over its customer: 1 with a
  // conditional of 57 becomes 57, while 12 with 57 is refused.
  if (itens.Count() > 0 && dados.I("cliente_id") != clienteVenda && clienteVenda != 1)
    MostrarErroAbortar("Cliente Condicional Diverge Cliente selecionado na venda");
  if (itens.Count() == 0) return std::nullopt;

  TImportacaoCondicional r;
  r.VendaId = vendaId;
  r.CondicionalId = *numero;
  for (const char* chave : {"cliente_id", "tipo_operacao", "canal_venda_id", "vendedor_id"})
    r.Cabecalho.Put(chave, dados.I(chave));
  std::set<int64_t> vendidos = ItensCondicionalEmRascunho();
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject item = itens.O(i);
    // Items held by a draft are left out one by one, so Itens can come back empty.
    if (vendidos.count(item.Ler("condicional_item_id").AsInteger())) continue;
    TJsonObject linha = r.Itens.AddObject();
    for (const char* chave : kCamposItem) linha.Put(chave, item.Ler(chave));
    linha.Put("seleciona", true);
  }
  return r;
}

double QuantidadeSelecionada(const TJsonArray& linhas) {
  double soma = 0;
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i);
    if (l.Ler("seleciona").AsBoolean()) soma += l.Ler("quantidade").AsNumber();
  }
  return soma;
}

bool FaturarItensCondicional(const TImportacaoCondicional& importacao, const TJsonArray& linhas) {
  bool importado = false;
  ComTransacao(dm->Conector(), [&] {
    TConexao::TFalhasLevantam levantam;
    // Checked again inside the transaction: a row held meanwhile by another
    // draft is not sold twice.
    std::set<int64_t> vendidos = ItensCondicionalEmRascunho();
    const int pdv = Sessao->GetPdvId();
    for (int i = 0; i < linhas.Count(); ++i) {
      TJsonObject linha = linhas.O(i);
      if (!linha.Ler("seleciona").AsBoolean()) continue;
      if (vendidos.count(linha.Ler("condicional_item_id").AsInteger())) continue;
      TJsonObject item;
      for (const char* chave : kCamposItem) item.Put(chave, linha.Ler(chave));
      item.Put("seleciona", true);
      item.Put("hibrido_venda_id", importacao.VendaId);
      // Has to follow the copy: kCamposItem includes "status", and the conditional's own value
      // would otherwise stay on the sale's item.
      item.Put("status", "rascunho");
      item.Put("pdv_id", pdv);
      item.Put("origem", "");
      InserirVendaItem(item);
      importado = true;
    }
    // With no row inserted the header is not touched, and the function returns false.
    if (!importado) return;
    TJsonObject cabecalho = importacao.Cabecalho.Clonar();
    TJsonObject venda;
    venda.Put("hibrido_id", importacao.VendaId);
    // tipo_operacao 2 gives 4 (reserva), any other value 3 (condicional).
    venda.Put("modalidade_id", cabecalho.I("tipo_operacao") == 2 ? 4 : 3);
    for (const char* chave : {"canal_venda_id", "cliente_id", "vendedor_id"}) venda.Put(chave, cabecalho.I(chave));
    // The customer is now a known one of the server's.
    venda.Put("cliente_codigooff", nullptr);
    TConexao c;
    c.Atualizar("vendas", venda);
  });
  return importado;
}
