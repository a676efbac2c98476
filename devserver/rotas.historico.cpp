/*
 * Lists the past sales of one product to one customer, newest first. AtenderHistoricoItem joins
 * the seeded sales of the data folder with those the terminals uploaded, filters them by customer,
 * status and date, and then emits one line for each matching item, so a sale holding the product
 * twice gives two lines. Names of the seller and the company are looked up in the store line by
 * line.
 */
#include "rotas.historico.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "utilitarios.h"

namespace devserver {

namespace {

// A name of the store's tables by its integer key.
std::string Nome(const TLoja& loja, const char* tabela, const char* coluna, int64_t id) {
  // Missing keys read as 0 and skip the query. The table and column go into the SQL as they are,
  // so callers must pass fixed names, never request text.
  if (id <= 0) return "";
  return loja.Valor(std::string("SELECT ") + coluna + " FROM " + tabela + " WHERE id = " + std::to_string(id));
}

// A missing or malformed file gives an empty list, and the history then rests on the received
// sales alone.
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
    json v = r.conteudo;
    if (!v.is_object()) continue;
    // A sale without an id of its own takes that of its upload record, so its lines still carry
    // one.
    if (Inteiro(v.value("id", json())) <= 0) v["id"] = r.id;
    vendas.push_back(std::move(v));
  }
  return vendas;
}

}  // namespace

TRespostaHistorico AtenderHistoricoItem(const TLoja& loja, const std::string& pastaDados, const std::string& corpo) {
  json pedido = json::parse(corpo, nullptr, false);
  if (!pedido.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
  int64_t cliente = Inteiro(pedido.value("clienteID", json()));
  int64_t produto = Inteiro(pedido.value("produtoID", json()));
  std::string desde = Texto(pedido.value("dataEmissao", json()));
  // Only the product is required. A request without clienteID reads as 0 and matches the sales
  // that have no customer.
  if (produto <= 0) return {400, {{"msg", "Produto não informado (produtoID)"}}};

  std::vector<json> vendas = VendasSemeadas(pastaDados);
  for (json& v : VendasRecebidas(loja)) vendas.push_back(std::move(v));

  std::vector<json> linhas;
  for (const json& v : vendas) {
    if (Inteiro(v.value("cliente_id", json())) != cliente) continue;
    if (Texto(v.value("status", json())) == "inutilizada") continue;
    std::string data = Texto(v.value("data_emissao", json()));
    // Dates with the year first compare correctly as text. Cutting to ten characters drops the
    // time, so a sale of 2024-03-05T10:00 passes a filter of 2024-03-05; an empty filter keeps
    // every date.
    if (data.substr(0, 10) < desde) continue;
    const json& itens = v.contains("itens") && v["itens"].is_array() ? v["itens"] : json::array();
    for (const json& i : itens) {
      if (!i.is_object() || Inteiro(i.value("produto_id", json())) != produto) continue;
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
  // The stable sort keeps lines with equal dates in their order of arrival, seeded sales before
  // received ones.
  std::stable_sort(linhas.begin(), linhas.end(), [](const json& a, const json& b) {
    return a["data_emissao"].get<std::string>() > b["data_emissao"].get<std::string>();
  });
  // Starting from an explicit array makes an empty history answer [] instead of null.
  json resultado = json::array();
  for (json& l : linhas) resultado.push_back(std::move(l));
  return {200, {{"resultado", resultado}}};
}

}  // namespace devserver
