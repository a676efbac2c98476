/*
 * Checks the lists behind the company and price table selectors: the rows offered, their order and
 * the key selected at first. The lists are loaded from the test store, and the terminal's row in
 * zub_pdv decides the selected price table. When that row names none, the operator is asked
 * through a window that answers in Sessao->RetornoId.
 */
#include <gtest/gtest.h>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "model.selecao.h"
#include "test_pessoa_tabelas.h"

namespace {

class Selecao : public ::testing::Test {
 protected:
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  void SetUp() override { CriarLojaPessoa(banco); }
};

// Pairs compare and print directly in gtest, and they keep the list order under test.
std::vector<std::pair<int64_t, std::string>> Itens(const TListaSelecao& l) {
  std::vector<std::pair<int64_t, std::string>> v;
  for (const auto& i : l.Itens) v.emplace_back(i.Id, i.Descricao);
  return v;
}

}  // namespace

TEST_F(Selecao, EmpresasComESemConsolidado) {
  using V = std::vector<std::pair<int64_t, std::string>>;
  TListaSelecao com = CarregarEmpresas(true);
  EXPECT_EQ(Itens(com), (V{{-1, "Consolidado"}, {3, "CENTRO"}, {5, "BAIRRO"}}));
  EXPECT_EQ(com.Selecionado, 3);  // the first company, never "Consolidado"
  TListaSelecao sem = CarregarEmpresas(false);
  EXPECT_EQ(Itens(sem), (V{{3, "CENTRO"}, {5, "BAIRRO"}}));
  EXPECT_EQ(sem.Selecionado, 3);

  banco.Executar("delete from empresa");
  TListaSelecao vazia = CarregarEmpresas(true);
  EXPECT_EQ(Itens(vazia), (V{{-1, "Consolidado"}}));
  // With no company left, the selection is 0 and does not fall back to the -1 row.
  EXPECT_EQ(vazia.Selecionado, 0);
}

TEST_F(Selecao, TextoDaChave) {
  // 0 stands for no selection and becomes empty text, while -1 is a real key and keeps its digits.
  EXPECT_EQ(TextoChaveSelecao(0), "");
  EXPECT_EQ(TextoChaveSelecao(-1), "-1");
  EXPECT_EQ(TextoChaveSelecao(3), "3");
}

TEST_F(Selecao, TabelasAtivasComADoTerminal) {
  using V = std::vector<std::pair<int64_t, std::string>>;
  TListaSelecao l = CarregarTabelasPreco();
  // Rows are in name order, not id order.
  EXPECT_EQ(Itens(l), (V{{6, "ATACADO"}, {4, "VAREJO"}}));
  EXPECT_EQ(l.Selecionado, 4);

  // The terminal's table inactive: not offered (the frame then shows nothing).
  banco.Executar("update zub_pdv set tabela_preco_id = 8");
  l = CarregarTabelasPreco();
  EXPECT_EQ(Itens(l), (V{{6, "ATACADO"}, {4, "VAREJO"}}));
  EXPECT_EQ(l.Selecionado, 8);
}

TEST_F(Selecao, TerminalSemTabelaPerguntaAoOperador) {
  banco.Executar("update zub_pdv set tabela_preco_id = 0");
  dialogos.AoAbrir("TfrmDefinirTabelaPreco", [](const auto&) { Sessao->RetornoId = "6"; });
  EXPECT_EQ(CarregarTabelasPreco().Selecionado, 6);
  EXPECT_EQ(dialogos.ModaisAbertos(), std::vector<std::string>{"TfrmDefinirTabelaPreco"});
}
