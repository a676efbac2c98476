/*
 * Answers the cost and stock routes by joining two sources: the store's database says whether a
 * product exists and how it and its grades are called, and produtos_servidor.json holds the costs
 * and the stock of the branches. AtenderProduto picks the route, and both routes check the product
 * in the database before they look into the file. Ids may come as numbers or as digit text, so
 * they pass through Id or IdDigitos before being compared or joined into SQL.
 */
#include "rotas.produto.h"


namespace devserver {

namespace {

json LerProdutosServidor(const std::string& pastaDados) { return LerObjetoDados(pastaDados + "/produtos_servidor.json"); }

// Takes 12 as well as "12". A negative number returns false although v has been written, so use v
// after a true result, or preset it as Estoque does.
bool Id(const json& j, int64_t& v) {
  if (j.is_number_integer() || j.is_number_unsigned()) {
    v = j.get<int64_t>();
    return v >= 0;
  }
  return j.is_string() && IdDigitos(j.get<std::string>(), v);
}

bool ProdutoExiste(const TLoja& loja, int64_t id) {
  return loja.Valor("SELECT count(*) FROM produtos WHERE id = " + std::to_string(id)) != "0";
}

TRespostaProduto Falha(int status, const std::string& msg) { return {status, json{{"msg", msg}}}; }

TRespostaProduto Custo(const TLoja& loja, const std::string& pastaDados, const std::string& idTexto) {
  int64_t id = 0;
  if (!IdDigitos(idTexto, id) || !ProdutoExiste(loja, id)) return Falha(404, "Produto não encontrado");
  json custo;
  // The loop does not stop at a match, so the last entry of a repeated product wins.
  for (const auto& c : LerProdutosServidor(pastaDados).value("custo_markup", json::array())) {
    int64_t produto = 0;
    if (c.is_object() && Id(c.value("produto_id", json()), produto) && produto == id)
      custo = c.value("custo_markup", json());
  }
  // A product without an entry, or whose entry has no numeric cost, falls back to preco_custo_g;
  // an empty value there becomes 0.
  if (!custo.is_number()) {
    std::string g = loja.Valor("SELECT preco_custo_g FROM produtos WHERE id = " + std::to_string(id) + " LIMIT 1");
    custo = g.empty() ? 0.0 : std::strtod(g.c_str(), nullptr);
  }
  return {200, {{"resultado", {{"produto_id", id}, {"custo_markup", custo}}}}};
}

// The grade name and value of one dimension (1 or 2) of a variant.
std::pair<std::string, std::string> Grade(const TLoja& loja, int64_t gradeamento, int dimensao) {
  // Zero stands for a product without variant, whose grade texts stay empty.
  if (gradeamento <= 0) return {};
  std::string coluna = dimensao == 1 ? "grade_item_id" : "grade_item2_id";
  // This subquery finds the grade item of the chosen dimension and serves both lookups below, one
  // for the grade's name and one for the item's.
  std::string item = "(SELECT " + coluna + " FROM produtos_gradeamento WHERE id = " + std::to_string(gradeamento) +
                     " LIMIT 1)";
  return {loja.Valor("SELECT g.descricao FROM produtos_grades_itens gi JOIN produtos_grades g ON g.id = gi.grade_id"
                     " WHERE gi.id = " + item + " LIMIT 1"),
          loja.Valor("SELECT descricao FROM produtos_grades_itens WHERE id = " + item + " LIMIT 1")};
}

TRespostaProduto Estoque(const TLoja& loja, const std::string& pastaDados, const std::string& corpoTexto) {
  json corpo = json::parse(corpoTexto, nullptr, false);
  int64_t produto = 0, gradeamento = 0;
  if (!corpo.is_object() || !Id(corpo.value("produtoID", json()), produto))
    return Falha(400, "Produto não informado (produtoID)");
  // An absent gradeamentoID leaves 0, which means no filter; one that is present but unreadable,
  // null included, is refused.
  if (corpo.contains("gradeamentoID") && !Id(corpo["gradeamentoID"], gradeamento))
    return Falha(400, "Grade inválida (gradeamentoID)");
  if (!ProdutoExiste(loja, produto)) return Falha(404, "Produto não encontrado");
  const std::string nome =
      loja.Valor("SELECT descricao FROM produtos WHERE id = " + std::to_string(produto) + " LIMIT 1");
  json resultado = json::array();
  for (const auto& e : LerProdutosServidor(pastaDados).value("estoque_filiais", json::array())) {
    int64_t p = 0, g = 0;
    if (!e.is_object() || !Id(e.value("produto_id", json()), p) || p != produto) continue;
    // The result is ignored on purpose: an entry without variant keeps g at 0.
    Id(e.value("gradeamento_id", json()), g);
    // With gradeamentoID 5 just the entries of variant 5 remain; with 0 the product's entries of
    // whatever variant pass.
    if (gradeamento > 0 && g != gradeamento) continue;
    auto [grade1, item1] = Grade(loja, g, 1);
    auto [grade2, item2] = Grade(loja, g, 2);
    resultado.push_back({{"n_produto", nome},
                         {"n_unidade", e.value("n_unidade", json(""))},
                         {"n_estoque", e.value("n_estoque", json(""))},
                         {"desc_grade", grade1},
                         {"desc_grade_item", item1},
                         {"desc_grade2", grade2},
                         {"desc_grade_item2", item2},
                         {"saldo", e.value("saldo", json(0))},
                         {"condicional", e.value("condicional", json(0))}});
  }
  if (resultado.empty()) return {204, json()};
  return {200, {{"resultado", resultado}}};
}

}  // namespace

TRespostaProduto AtenderProduto(const TLoja& loja, const std::string& pastaDados, const std::string& rota,
                                const std::map<std::string, std::string>& p, const std::string& corpo) {
  // Whatever is not the cost route is handled as stock, so the caller must pass one of the two
  // known routes. The cost route needs "id" in p, since at() throws without it.
  if (rota == "vendas/item/{id}/custo") return Custo(loja, pastaDados, p.at("id"));
  return Estoque(loja, pastaDados, corpo);
}

}  // namespace devserver
