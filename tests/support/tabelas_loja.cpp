/*
 * Turns the published JSON definitions into column lists and has TConexao create each requested
 * table. The file is parsed once, on first use, and ordered_json keeps the columns in file order.
 */
#include "tabelas_loja.h"

#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "zub.conexao.h"

namespace {

const nlohmann::ordered_json& Definicoes() {
  static const nlohmann::ordered_json definicoes = [] {
    std::ifstream arquivo(std::string(PDV_DEVSERVER_DADOS) + "/definicoes.json");
    return nlohmann::ordered_json::parse(arquivo);
  }();
  return definicoes;
}

}  // namespace

void CriarTabelasLoja(const std::vector<std::string>& tabelas) {
  const auto& d = Definicoes();
  TConexao c;
  for (const auto& tabela : tabelas) {
    auto def = d["tabelas"].find(tabela);
    // A failed ASSERT returns from this function only: later tables are skipped, and the calling
    // test goes on unless it checks.
    ASSERT_NE(def, d["tabelas"].end()) << tabela;
    TJsonArray colunas;
    for (const auto& [nome, tipo] : def->items()) {
      TJsonObject col = colunas.AddObject();
      col.Put("column_name", nome);
      col.Put("data_type", tipo.get<std::string>());
    }
    ASSERT_TRUE(c.CriarTabela(tabela, colunas)) << tabela;
  }
}
