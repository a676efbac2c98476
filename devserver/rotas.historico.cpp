/*
 * Answers the history queries of the terminals: sales, credit vouchers, settled instalments, the
 * instalments and addresses of one sale, and the sales of one product to one customer. Records
 * come both from JSON files under pastaDados and from what the terminals sent, held in loja. The
 * sales, settlement and product lists filter first, then sort newest first, so that a length,
 * where the request may give one, cuts the oldest rows. The sales and voucher lists start with
 * SemearDemo, so a query may itself write data. Dates are compared as text, which works because
 * the year leads.
 */
#include "rotas.historico.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "rotas.prevenda.h"
#include "utilitarios.h"
#include "vales.h"

namespace devserver {

// The store's queries, for the history routes.
class THistoricoLoja {
 public:
  // Values travel in p, one for each ? of the SQL in order, instead of being joined to its text.
  static std::vector<json> Linhas(const TLoja& loja, const std::string& sql, const std::vector<json>& p = {}) {
    return loja.Linhas(sql, p);
  }
};

namespace {

// A name of the store's tables by its integer key.
std::string Nome(const TLoja& loja, const char* tabela, const char* coluna, int64_t id) {
  // A missing reference gives an empty name without a query. tabela and coluna are joined to the
  // SQL as they stand, so callers pass literals.
  if (id <= 0) return "";
  return loja.Valor(std::string("SELECT ") + coluna + " FROM " + tabela + " WHERE id = " + std::to_string(id));
}

// A missing file, malformed JSON or a root that is not an object all give an empty list, so the
// caller goes on with the received sales alone.
std::vector<json> VendasSemeadas(const std::string& pastaDados) {
  std::ifstream f(pastaDados + "/vendas_servidor.json");
  if (!f) return {};
  std::stringstream s;
  s << f.rdbuf();
  json dados = json::parse(s.str(), nullptr, false);
  std::vector<json> vendas;
  if (dados.is_object())
    for (const auto& v : dados.value("venda", json::array())) vendas.push_back(v);
  return vendas;
}

std::vector<json> VendasRecebidas(const TLoja& loja) {
  std::vector<json> vendas;
  for (const TRegistroRecebido& r : loja.Registros("venda")) {
    // A copy, so the id filled in below stays out of the store's record.
    json v = r.conteudo;
    if (!v.is_object()) continue;
    // A sale sent without an id of its own takes the id of its record, so that the row built from
    // it still carries one.
    if (Inteiro(v.value("id", json())) <= 0) v["id"] = r.id;
    vendas.push_back(std::move(v));
  }
  return vendas;
}

// "yyyy-mm-dd" moved by some days.
std::string DiaMais(const std::string& dia, int dias) {
  int64_t n = 0;
  // Text that LerDia cannot read comes back unchanged. Going through a day count lets the move
  // cross the end of a month or year.
  return LerDia(dia, n) ? DataCivil(n + dias) : dia;
}

// There is no discount in a demo item, so vl_produtos and valor_final are equal: 2 of 15.9 give
// 31.8 in both.
json ItemDemo(int64_t produto, const char* descricao, double quantidade, double valor) {
  return {{"produto_id", produto}, {"descricao", descricao}, {"quantidade", quantidade},
          {"valor", valor},        {"vl_produtos", quantidade * valor}, {"valor_final", quantidade * valor},
          {"status", "salva"}};
}

json VendaDemo(const std::string& data, const char* abreviacao, const char* status, int64_t empresa, int documento,
               json itens, bool docfiscal) {
  // The total is summed from the items, so it cannot drift from them: sale 301 has 2 x 15.9 plus 1
  // x 25, which is 56.8.
  double total = 0;
  for (const auto& i : itens) total += i.value("valor_final", 0.0);
  return {{"cliente_id", 2},      {"vendedor_id", 4},          {"empresa_id", empresa}, {"prazo_id", 1},
          {"documento", documento}, {"data_emissao", data + "T13:00:00.000Z"}, {"status", status},
          {"abreviacao", abreviacao}, {"docfiscal", docfiscal}, {"total_nota", total}, {"total_produtos", total},
          {"modalidade_id", std::string(abreviacao) == "NFC" ? 2 : 1}, {"itens", itens}};
}

// SemearDemo both writes this origem and looks for it. If the text changes, a store seeded before
// is no longer recognised and gets the demo sales and vouchers a second time.
const char* const kOrigemDemo = "Devolução";

// Customer 2's demo history, written once (its vouchers mark it).
void SemearDemo(TLoja& loja, const std::string& pastaDados, const std::string& dia) {
  TValesLoja vales(loja, pastaDados);
  for (const json& v : vales.Listar(2, "", {}))
    if (Texto(v.value("origem", json())) == kOrigemDemo) return;
  // The five sales differ in age, status, empresa and kind: 303 is the NFC one, 304 the cancelada
  // one, 305 the one of empresa 2, and 302 has docfiscal true. Each of those filters thus has rows
  // to keep and rows to drop. Their dates count back from the day of seeding and are not moved
  // later, so the demo sales age and in time fall before a recent emissao_inicial.
  const json cafeArroz = json::array({ItemDemo(3, "CAFE TORRADO 500G", 2, 15.9), ItemDemo(1, "ARROZ TIPO 1 5KG", 1, 25)});
  GravarVendaServidor(loja, pastaDados, VendaDemo(DiaMais(dia, -2), "DAV", "salva", 1, 301, cafeArroz, false));
  GravarVendaServidor(loja, pastaDados,
                      VendaDemo(DiaMais(dia, -5), "Dav", "salva", 1, 302,
                                json::array({ItemDemo(1, "ARROZ TIPO 1 5KG", 2, 25)}), true));
  GravarVendaServidor(loja, pastaDados,
                      VendaDemo(DiaMais(dia, -7), "NFC", "autorizada", 1, 303,
                                json::array({ItemDemo(3, "CAFE TORRADO 500G", 1, 15.9)}), false));
  GravarVendaServidor(loja, pastaDados,
                      VendaDemo(DiaMais(dia, -3), "DAV", "cancelada", 1, 304,
                                json::array({ItemDemo(1, "ARROZ TIPO 1 5KG", 1, 25)}), false));
  GravarVendaServidor(loja, pastaDados,
                      VendaDemo(DiaMais(dia, -4), "DAV", "salva", 2, 305,
                                json::array({ItemDemo(3, "CAFE TORRADO 500G", 1, 15.9)}), false));
  const std::string emissao = DiaMais(dia, -1) + " 10:00:00";
  vales.Criar(2, 10, "Devolução 1", kOrigemDemo, emissao);
  vales.Criar(2, 20, "Devolução 2", kOrigemDemo, emissao);
  // What Criar returns goes straight to DefinirStatus, which leaves one voucher "B" and one "U"
  // beside two in the status Criar gave them.
  vales.DefinirStatus(vales.Criar(2, 5, "Devolução 3", kOrigemDemo, emissao), "B");
  vales.DefinirStatus(vales.Criar(2, 7, "Devolução 4", kOrigemDemo, emissao), "U");
}

// A filled abreviacao settles the matter, whatever its case and outer spaces: " nfc" is one, and
// "DAV" is not even if modelo says "65". The two model fields count only when abreviacao is empty.
bool NfcDoRelatorio(const json& v) {
  const std::string a = Minusculas(Aparar(Texto(v.value("abreviacao", json()))));
  if (!a.empty()) return a == "nfc";
  return Texto(v.value("modelo", json())) == "65" || Inteiro(v.value("modeloDocumento", json())) == 2;
}

// Both the status filter and the row use this reading, so a sale stored as "concluida" is found by
// a filter of "salva" and shown as such.
std::string StatusHistorico(const json& v) {
  std::string s = Texto(v.value("status", json()));
  return s == "concluida" ? "salva" : s;
}

// produto must come already in lower case, since only the description is lowered here: "cafe"
// finds "CAFE TORRADO 500G". An empty produto accepts every sale, even one without items.
bool TemProduto(const json& v, const std::string& produto) {
  if (produto.empty()) return true;
  const json& itens = v.contains("itens") && v["itens"].is_array() ? v["itens"] : json::array();
  for (const auto& i : itens)
    if (i.is_object() && Minusculas(Texto(i.value("descricao", json()))).find(produto) != std::string::npos) return true;
  return false;
}

// A missing list, or one that is not an array, comes back empty, which the caller takes as no
// filter by empresa.
std::vector<int64_t> Empresas(const json& pedido) {
  std::vector<int64_t> r;
  const json e = pedido.value("empresas", json());
  if (!e.is_array()) return r;
  for (const auto& x : e) r.push_back(Inteiro(x));
  return r;
}

json LinhaHistorico(const TLoja& loja, const json& v, bool orcamento) {
  const int64_t cliente = Inteiro(v.value("cliente_id", json()));
  // The NFC test goes first, so a quotation that passes it reads "NFC" and not "ORC".
  json l = {{"abreviacao", NfcDoRelatorio(v) ? "NFC" : orcamento ? "ORC" : Texto(v.value("abreviacao", json("DAV")))},
            {"id", Inteiro(v.value("id", json()))},
            {"documento", Texto(v.value("documento", json()))},
            {"data_emissao", Texto(v.value("data_emissao", json()))},
            {"total_nota", v.value("total_nota", json(0))},
            {"status", StatusHistorico(v)},
            {"nome", Nome(loja, "pessoas", "nome", cliente)},
            {"fantasia", Nome(loja, "pessoas", "fantasia", cliente)},
            {"n_vendedor", Texto(v.value("n_vendedor", json()))},
            {"n_prazo", Texto(v.value("n_prazo", json()))},
            {"n_unidade", Nome(loja, "empresa", "nomeresumido", Inteiro(v.value("empresa_id", json())))},
            {"docfiscal", v.value("docfiscal", json(false)) == json(true)}};
  // The default "DAV" above covers a missing field only; this covers one that is present but
  // empty.
  if (Texto(l["abreviacao"]).empty()) l["abreviacao"] = "DAV";
  // A converted sale shows as fiscal even when its own docfiscal is false. Comparing with
  // json(true) makes any other kind of value, such as 1 or "true", count as false instead of
  // raising a type error.
  if (v.value("convertida", json(false)) == json(true)) l["docfiscal"] = true;
  if (orcamento) {
    l["orcamento_ganho"] = v.value("orcamento_ganho", json(false)) == json(true);
    l["orcamento_validade"] = Texto(v.value("orcamento_validade", json()));
  }
  return l;
}

// With exceptions off, malformed text gives a discarded value, for which is_object() is false. One
// test in the caller thus answers 400 both for broken JSON and for valid JSON of another kind,
// such as an array.
json Pedido(const std::string& corpo) { return json::parse(corpo, nullptr, false); }

}  // namespace

TRespostaHistorico AtenderHistoricoVendas(TLoja& loja, const std::string& pastaDados, const std::string& corpo,
                                          const std::string& dia) {
  json pedido = Pedido(corpo);
  if (!pedido.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
  // Seeding comes after the check of the request, so a refused one writes nothing, and before the
  // sales are read, so the first query already sees the demo rows.
  SemearDemo(loja, pastaDados, dia);
  const int64_t cliente = Inteiro(pedido.value("cliente_id", json()));
  const std::string tipo = Texto(pedido.value("tipo", json("venda")));
  const std::string desde = Texto(pedido.value("emissao_inicial", json()));
  const std::string produto = Minusculas(Aparar(Texto(pedido.value("n_produto", json()))));
  const int64_t limite = Inteiro(pedido.value("length", json(0)));
  std::vector<std::string> status;
  if (pedido.value("status", json()).is_array())
    for (const auto& s : pedido["status"]) status.push_back(Texto(s));
  const std::vector<int64_t> empresas = Empresas(pedido);
  const bool orcamento = tipo == "orcamento";

  std::vector<json> linhas;
  for (const json& v : RelatoriosVendasServidor(loja, pastaDados, orcamento ? "orcamento" : "venda")) {
    if (Inteiro(v.value("cliente_id", json())) != cliente) continue;
    // Only the day is compared, so a sale of any hour of the starting day stays. An empty
    // emissao_inicial keeps all, as no text sorts before it.
    if (Texto(v.value("data_emissao", json())).substr(0, 10) < desde) continue;
    if (tipo == "fiscal" && !NfcDoRelatorio(v)) continue;
    if (!status.empty() && std::find(status.begin(), status.end(), StatusHistorico(v)) == status.end()) continue;
    if (!empresas.empty() &&
        std::find(empresas.begin(), empresas.end(), Inteiro(v.value("empresa_id", json()))) == empresas.end())
      continue;
    if (!TemProduto(v, produto)) continue;
    linhas.push_back(LinhaHistorico(loja, v, orcamento));
  }
  // LinhaHistorico stores data_emissao as text even when the sale lacks it, which get<std::string>
  // relies on. Equal date-times keep the order in which the sales were read.
  std::stable_sort(linhas.begin(), linhas.end(), [](const json& a, const json& b) {
    return a["data_emissao"].get<std::string>() > b["data_emissao"].get<std::string>();
  });
  json resultado = json::array();
  for (json& l : linhas) {
    // A length of 0, negative or missing means no limit. The cut must follow the sort, or it would
    // drop newer sales.
    if (limite > 0 && static_cast<int64_t>(resultado.size()) >= limite) break;
    resultado.push_back(std::move(l));
  }
  return {200, {{"resultado", resultado}}};
}

TRespostaHistorico AtenderValesCreditoListar(TLoja& loja, const std::string& pastaDados, const std::string& corpo,
                                             const std::string& dia) {
  json pedido = Pedido(corpo);
  if (!pedido.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
  SemearDemo(loja, pastaDados, dia);
  std::vector<std::string> status;
  if (pedido.value("status", json()).is_array())
    for (const auto& s : pedido["status"]) status.push_back(Texto(s));
  TValesLoja vales(loja, pastaDados);
  json resultado = json::array();
  // Listar is handed the customer, the starting date and the statuses, so no filter follows here.
  // Each voucher is taken by value because the reply's extra fields are written into it, and
  // n_unidade is the name of empresa 1 for all of them.
  for (json v : vales.Listar(Inteiro(pedido.value("pessoa_id", json())),
                             Texto(pedido.value("emissao_inicial", json())), status)) {
    v["origem_id"] = 0;
    v["destino_id"] = 0;
    v["destino"] = "";
    v["n_unidade"] = Nome(loja, "empresa", "nomeresumido", 1);
    resultado.push_back(std::move(v));
  }
  return {200, {{"resultado", resultado}}};
}

namespace {

// The seeded settlements of financeiro.json: one row per instalment, paid
// at the receipt's date-time.
void LiquidadosSemeados(const std::string& pastaDados, int64_t pessoa, std::vector<json>& linhas) {
  json dados = LerObjetoDados(pastaDados + "/financeiro.json");
  for (const auto& l : dados.value("liquidacoes", json::array())) {
    if (!l.is_object() || Inteiro(l.value("pessoa_id", json())) != pessoa) continue;
    const std::string pagamento = Texto(l.value("datacriacao", json()));
    for (const auto& i : l.value("itens", json::array())) {
      if (!i.is_object()) continue;
      // The row starts as a copy of the instalment, so its own fields pass through; the fields set
      // next belong to the receipt and replace any of the same name.
      json r = i;
      r["baixa_id"] = l.value("id", json());
      // Positions 0 to 9 are the day and 11 to 18 the time, so the separator between them becomes
      // a space and fractions or a zone are dropped.
      r["pagamento"] = pagamento.substr(0, 10) + " " + pagamento.substr(11, 8);
      r["valor_pendente"] = 0;
      r["n_conta_corrente"] = l.value("n_conta_corrente", json(""));
      r["n_empresa_origem"] = l.value("unidade", json(""));
      r["n_empresa_destino"] = l.value("unidade", json(""));
      r["operacao"] = "Liquidação";
      linhas.push_back(std::move(r));
    }
  }
}

// The settlements the terminals posted: each instalment as the terminal
// sent it, what the settlement left of it, and the payment's date as the
// terminal wrote it (date-time or date only).
void LiquidadosPostados(const TLoja& loja, int64_t pessoa, std::vector<json>& linhas) {
  // Other kinds of settlement share this table, so tipo keeps the receipts only.
  for (const json& l : THistoricoLoja::Linhas(loja, "SELECT id, pdv_id, caixa_id, json, recebido_em FROM srv_liquidacoes"
                                   " WHERE tipo = 'recebimento' AND pessoa_id = ? ORDER BY id",
                                   {pessoa})) {
    const json corpo = json::parse(Texto(l["json"]), nullptr, false);
    if (!corpo.is_object() || !corpo.value("itens", json()).is_array()) continue;
    const int64_t id = Inteiro(l["id"]);
    std::string pagamento = Texto(corpo.value("data_quitacao", json()));
    // Without a payment date from the terminal, the time the settlement was received stands in, so
    // that the row can still be filtered and sorted by date.
    if (Aparar(pagamento).empty()) pagamento = Texto(l["recebido_em"]);
    // The unit that took the payment is found through the terminal that posted it; an unknown
    // terminal leaves n_empresa_destino empty.
    auto terminal = loja.TerminalPorId(Inteiro(l["pdv_id"]));
    const std::string destino = terminal ? Nome(loja, "empresa", "nomeresumido", terminal->empresaId) : "";
    for (const json& i : corpo["itens"]) {
      if (!i.is_object()) continue;
      json r = i;
      const int64_t financeiro = Inteiro(i.value("financeiro_id", json()));
      // What was left is recorded per settlement and instalment, so an instalment paid in two
      // parts shows a different rest in each row: 100 paid by 40 and then 60 reads 60, then 0.
      // Without a record the rest is 0.
      auto resto = THistoricoLoja::Linhas(loja, "SELECT restante FROM srv_liquidacao_parcelas WHERE liquidacao_id = ? AND financeiro_id = ?",
                               {id, financeiro});
      r["financeiro_id"] = financeiro;
      r["baixa_id"] = id;
      r["pagamento"] = pagamento;
      r["valor_pendente"] = resto.empty() ? 0.0 : Numero(resto[0]["restante"]);
      r["n_conta_corrente"] = "Caixa " + std::to_string(Inteiro(l["caixa_id"]));
      r["n_empresa_origem"] = Texto(i.value("n_unidade", json()));
      r["n_empresa_destino"] = destino;
      r["operacao"] = "Liquidação";
      linhas.push_back(std::move(r));
    }
  }
}

}  // namespace

TRespostaHistorico AtenderLiquidados(TLoja& loja, const std::string& pastaDados, const std::string& corpo) {
  json pedido = Pedido(corpo);
  if (!pedido.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
  const int64_t pessoa = Inteiro(pedido.value("pessoa_id", json()));
  const std::string desde = Texto(pedido.value("data_quitacao_inicio", json()));
  const int64_t limite = Inteiro(pedido.value("length", json(0)));
  std::vector<json> linhas;
  LiquidadosSemeados(pastaDados, pessoa, linhas);
  LiquidadosPostados(loja, pessoa, linhas);
  // Done on the merged rows, so both sources follow one rule: the day alone counts, since a
  // terminal may send no time. Rows of one day later keep this order, seeded before posted.
  std::erase_if(linhas, [&](const json& r) { return Texto(r["pagamento"]).substr(0, 10) < desde; });
  // Newest payment first; "yyyy-mm-dd" leads both forms of the date.
  std::stable_sort(linhas.begin(), linhas.end(), [](const json& a, const json& b) {
    return Texto(a["pagamento"]).substr(0, 10) > Texto(b["pagamento"]).substr(0, 10);
  });
  json resultado = json::array();
  for (json& l : linhas) {
    if (limite > 0 && static_cast<int64_t>(resultado.size()) >= limite) break;
    resultado.push_back(std::move(l));
  }
  return {200, {{"resultado", resultado}}};
}

namespace {

// The reply has the same keys whether or not the record exists, with empty text for what is not
// found. nome is the key that holds the name, and must match a column of the SQL to be filled.
// Columns outside this list, such as those SELECT * brings along, are left out.
json Endereco(const TLoja& loja, const char* sql, const char* nome, int64_t id) {
  json r = {{nome, ""}, {"endereco", ""}, {"numero", ""}, {"complemento", ""}, {"bairro", ""}, {"cidade", ""}, {"uf", ""}};
  auto linhas = THistoricoLoja::Linhas(loja, sql, {id});
  if (linhas.empty()) return r;
  for (auto& [chave, valor] : r.items())
    if (linhas[0].contains(chave)) valor = Texto(linhas[0][chave]);
  return r;
}

// The due date is cut to its day, and an instalment without a creation date takes the sale's issue
// date.
json ItemCarne(const json& parcela, const std::string& emissao) {
  const std::string criacao = Texto(parcela.value("datacriacao", json()));
  return {{"documento", Texto(parcela.value("documento", json()))},
          {"parcela", Inteiro(parcela.value("parcela", json()))},
          {"parcela_de", Inteiro(parcela.value("parcela_de", json()))},
          {"vencimento", Texto(parcela.value("vencimento", json())).substr(0, 10)},
          {"valor", Numero(parcela.value("valor", json()))},
          {"datacriacao", criacao.empty() ? emissao : criacao}};
}

}  // namespace

TRespostaHistorico AtenderCarne(TLoja& loja, const std::string& pastaDados, const std::string& venda,
                                const std::string& dia, const TParcelasDefinidas& definidas) {
  int64_t id = 0;
  // Holds the sale by value, as the list it is moved from is gone after the loop. Should two sales
  // share the id, the later one stays. Text that is not an id skips the search and ends in the
  // 404.
  std::optional<json> achada;
  if (IdDigitos(venda, id))
    for (json& v : RelatoriosVendasServidor(loja, pastaDados, "venda"))
      if (Inteiro(v.value("id", json())) == id) achada = std::move(v);
  if (!achada) return {404, {{"msg", "Venda não encontrada: " + venda}}};
  const json& v = *achada;
  json itens = json::array();
  const std::string emissao = Texto(v.value("data_emissao", json()));
  for (const json& p : v.value("desdobramento", json::array()))
    if (p.is_object()) itens.push_back(ItemCarne(p, emissao));
  // The instalments stored in the sale come first; ParcelasDaVenda is asked only when there are
  // none.
  if (itens.empty())
    for (const json& p : ParcelasDaVenda(loja, pastaDados, id, dia, definidas)) itens.push_back(ItemCarne(p, emissao));
  return {200,
          {{"itens", itens},
           {"empresa", Endereco(loja, "SELECT * FROM empresa WHERE CAST(id AS INTEGER) = ?", "empresa",
                                Inteiro(v.value("empresa_id", json())))},
           {"cliente", Endereco(loja,
                                "SELECT p.nome, e.* FROM pessoas p LEFT JOIN pessoas_endereco e ON e.pessoa_id = p.id"
                                " WHERE CAST(p.id AS INTEGER) = ? LIMIT 1",
                                "nome", Inteiro(v.value("cliente_id", json())))}}};
}

TRespostaHistorico AtenderHistoricoItem(const TLoja& loja, const std::string& pastaDados, const std::string& corpo) {
  json pedido = json::parse(corpo, nullptr, false);
  if (!pedido.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
  int64_t cliente = Inteiro(pedido.value("clienteID", json()));
  int64_t produto = Inteiro(pedido.value("produtoID", json()));
  std::string desde = Texto(pedido.value("dataEmissao", json()));
  // The product is required, unlike the starting date, which when empty lets every sale through.
  if (produto <= 0) return {400, {{"msg", "Produto não informado (produtoID)"}}};

  std::vector<json> vendas = VendasSemeadas(pastaDados);
  for (json& v : VendasRecebidas(loja)) vendas.push_back(std::move(v));

  std::vector<json> linhas;
  for (const json& v : vendas) {
    if (Inteiro(v.value("cliente_id", json())) != cliente) continue;
    if (Texto(v.value("status", json())) == "inutilizada") continue;
    std::string data = Texto(v.value("data_emissao", json()));
    if (data.substr(0, 10) < desde) continue;
    // The condition yields a value, not a reference into the sale, and binding it to itens keeps
    // it alive for the loop below.
    const json& itens = v.contains("itens") && v["itens"].is_array() ? v["itens"] : json::array();
    for (const json& i : itens) {
      if (!i.is_object() || Inteiro(i.value("produto_id", json())) != produto) continue;
      // Status is tested at two levels: an inutilizada sale is dropped whole above, while a
      // cancelada item drops just its own line. A sale holding the product on two lines gives two
      // rows.
      if (Texto(i.value("status", json())) == "cancelada") continue;
      linhas.push_back({{"id", Inteiro(v.value("id", json()))},
                        {"data_emissao", data},
                        {"documento", Texto(v.value("documento", json()))},
                        {"n_vendedor", Nome(loja, "pessoas", "nome", Inteiro(v.value("vendedor_id", json())))},
                        {"produto_id", produto},
                        {"descricao", Texto(i.value("descricao", json()))},
                        {"quantidade", i.value("quantidade", json(0))},
                        {"valor_final", i.value("valor_final", json(0))},
                        {"vl_produtos", i.value("vl_produtos", json(0))},
                        {"n_unidade", Nome(loja, "empresa", "nomeresumido", Inteiro(v.value("empresa_id", json())))}});
    }
  }
  std::stable_sort(linhas.begin(), linhas.end(), [](const json& a, const json& b) {
    return a["data_emissao"].get<std::string>() > b["data_emissao"].get<std::string>();
  });
  json resultado = json::array();
  for (json& l : linhas) resultado.push_back(std::move(l));
  return {200, {{"resultado", resultado}}};
}

}  // namespace devserver
