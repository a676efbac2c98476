// The indexes of the sale road's hot reads: the code lookup at the checkout
// (id, gtin, gtin_interno, gtin_grade), the product search by code and the
// joins of both seek instead of scanning; a table from an older database
// gets them at its next widening check; an index that cannot be made is an
// error on the sync's status, and the next pass makes it.
#include <gtest/gtest.h>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "loja_produtos.h"
#include "model.produtos.pesquisa.h"
#include "model.venda.h"
#include "sqlquery.h"
#include "test_sinc_base.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// The plan's lines that read a whole table (or a whole index) row by row.
std::vector<std::string> Varreduras(const std::string& sql) {
  TSQLQuery q(dm->Conector());
  q.SQL.SetText("explain query plan " + sql);
  q.Open();
  std::vector<std::string> linhas;
  for (q.First(); !q.Eof(); q.Next()) {
    std::string detalhe = q.FieldByName("detail").AsString();
    if (detalhe.rfind("SCAN ", 0) == 0) linhas.push_back(detalhe);
  }
  return linhas;
}

// The sale's product lookup in price table 1, as its statement text (the
// values it binds do not change the plan's shape).
std::string TextoProdutoVenda(const std::string& codigo, const std::string& grade = "", bool porId = false) {
  TSQLQuery q(dm->Conector());
  if (!MontarSQLProdutoVenda(q, codigo, "1", "1", grade, porId)) return "";
  return q.SQL.Text();
}

std::string Juntar(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

class SincLimiteIndices : public ::testing::Test {
 protected:
  void SetUp() override {
    TConexao c;
    CriarLojaProdutos(c);
    EXPECT_TRUE(c.ErrosIndice().empty()) << c.ErrosIndice().front();
  }
  TBancoTeste banco;
  TDialogosRoteiro dlg;
};

}  // namespace

TEST_F(SincLimiteIndices, ConsultaPorCodigoNaoVarreProdutosNemPrecos) {
  struct Caso {
    const char* oque;
    std::string sql;
    const char* varreduras = "";
  };
  TSQLQuery pesquisa(dm->Conector());
  TFiltroProdutos porCodigo;
  porCodigo.CodigoProduto = "100";
  MontarPesquisaProdutos(pesquisa, porCodigo, 1);
  std::string sqlPesquisa = pesquisa.SQL.Text();
  // The bound values do not change the plan's shape.
  for (const char* p : {":tabela_id", ":id"}) sqlPesquisa.replace(sqlPesquisa.find(p), std::strlen(p), "'1'");

  const Caso casos[] = {
      {"gtin de 13 dígitos", TextoProdutoVenda("7891234567895")},
      {"código curto (também o id)", TextoProdutoVenda("100")},
      {"código com a grade escolhida", TextoProdutoVenda("100", "12")},
      {"pelo id", TextoProdutoVenda("100", "", true)},
      // Only the few rows it chose are read in turn, to join their descriptions.
      {"pesquisa pelo código do produto", sqlPesquisa, "SCAN escolhidas\n"},
  };
  for (const auto& c : casos) {
    ASSERT_FALSE(c.sql.empty()) << c.oque;
    EXPECT_EQ(Juntar(Varreduras(c.sql)), c.varreduras) << c.oque << "\n" << c.sql;
  }
  // Each of the code's three columns on its own seeks by its own index.
  for (const char* coluna : {"gtin", "gtin_interno", "gtin_grade"})
    EXPECT_EQ(Juntar(Varreduras(std::string("select id from produtos where ") + coluna + " = '789'")), "") << coluna;
  // The package import's check of each row.
  for (const char* tabela : {"produtos", "produtos_preco_venda", "lista_ncm", "produtos_gradeamento"})
    EXPECT_EQ(Juntar(Varreduras(std::string("select id from ") + tabela + " where id = 1")), "") << tabela;
}

TEST_F(SincLimiteIndices, BancoAntigoGanhaOsIndicesNaVerificacaoSeguinte) {
  for (const char* indice : {"IDXC_produtos_gtin", "IDXC_produtos_gtin_interno", "IDXC_produtos_gtin_grade",
                             "IDXC_produtos_preco_venda_id"})
    banco.Executar(std::string("drop index ") + indice);
  ASSERT_NE(Juntar(Varreduras("select id from produtos where gtin = '789'")), "");

  TConexao c;
  TJsonArray nada;  // nothing new in the definition
  c.AtualizarTabela("produtos", nada);
  c.AtualizarTabela("produtos_preco_venda", nada);
  EXPECT_TRUE(c.ErrosIndice().empty());
  EXPECT_EQ(Juntar(Varreduras(TextoProdutoVenda("7891234567895"))), "");
  EXPECT_EQ(Juntar(Varreduras("select id from produtos_preco_venda where id = 1")), "");
  // Once there, checking again adds nothing.
  const std::string antes = banco.Valor("select count(*) from sqlite_master where type = 'index'");
  c.AtualizarTabela("produtos", nada);
  EXPECT_EQ(banco.Valor("select count(*) from sqlite_master where type = 'index'"), antes);
}

namespace {

class SincLimiteIndiceStatus : public TSincTeste {};

}  // namespace

TEST_F(SincLimiteIndiceStatus, IndiceQueNaoSeCriaApareceNoStatusEEFeitoNoPassoSeguinte) {
  PrimeiraSincronizacao();
  // Something already holds the index's name: CREATE INDEX fails.
  banco->Executar("drop index IDXC_produtos_gtin; create table IDXC_produtos_gtin (x text)");
  auto s = NovaSinc();
  status.Limpar();
  Passo(*s);
  const std::string erro = "Falha ao criar o índice IDXC_produtos_gtin: ";
  bool mostrado = false;
  for (const auto& [texto, falha] : status.Todas())
    if (texto.rfind(erro, 0) == 0) mostrado = falha;
  EXPECT_TRUE(mostrado) << Log("log_request");
  // The pass ends on it, in red, not on "Ultima Sicronização".
  EXPECT_EQ(status.Ultima().first.rfind(erro, 0), 0u) << status.Ultima().first;
  EXPECT_TRUE(status.Ultima().second);
  EXPECT_NE(Log("log_request").find(erro), std::string::npos);

  // The name is free again: the next pass makes the index and ends well.
  banco->Executar("drop table IDXC_produtos_gtin");
  status.Limpar();
  Passo(*s);
  EXPECT_EQ(banco->Valor("select count(*) from sqlite_master where type = 'index' and name = 'IDXC_produtos_gtin'"), "1");
  EXPECT_EQ(status.Ultima().first.rfind("Ultima Sicronização ", 0), 0u) << status.Ultima().first;
  EXPECT_FALSE(status.Ultima().second);
}
