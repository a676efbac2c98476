// The return screens' rules without widgets: ticking and typing quantities
// in the item selection, what "Confirmar" sends, the find-sale body and
// the return screen's sizes.
#include <gtest/gtest.h>

#include "model.devolucao.selecao.h"

namespace {

// The two lines carry different quantities, 3 and 2, so an assertion shows which line's remaining
// quantity was used.
TJsonObject Dados() {
  return TJsonObject::Parse(R"({"disponivel":[
      {"descricao":"Camiseta","medida_descricao":"UN","produto_id":100,"venda_item_id":7,"quantidade":3,"valor_final":39.9},
      {"descricao":"Arroz","medida_descricao":"PC","produto_id":1,"venda_item_id":8,"quantidade":2,"valor_final":27.9}],
    "devolvidos":[{"devolucao_id":1,"venda_item_id":7,"quantidade":1}]})");
}

}  // namespace

// One selection is carried through the steps, so their order matters: each tick or typed quantity
// starts from the state the step before it left.
TEST(SelecaoDevolucao, MarcarDigitarEConfirmar) {
  TSelecaoDevolucao s;
  s.Carregar(Dados());
  ASSERT_EQ(s.Itens.size(), 2u);
  EXPECT_EQ(s.Devolvidos.Count(), 1);
  EXPECT_FALSE(s.Itens[0].Check);
  EXPECT_EQ(s.Itens[1].Unidade, "PC");
  EXPECT_DOUBLE_EQ(s.Itens[1].ValorUnitario, 27.9);
  TJsonObject corpo;
  EXPECT_FALSE(s.Corpo(corpo));  // nothing ticked: nothing to send

  s.Marcar(0, true);  // ticked at 0: all that is left
  EXPECT_DOUBLE_EQ(s.Itens[0].Devolver, 3);
  EXPECT_TRUE(s.Itens[0].Check);
  s.Marcar(0, false);
  EXPECT_DOUBLE_EQ(s.Itens[0].Devolver, 0);
  EXPECT_FALSE(s.Itens[0].Check);
  s.Itens[1].Devolver = 2;  // typed: ticked when posted
  s.Postar(1);
  EXPECT_TRUE(s.Itens[1].Check);
  s.Itens[0].Devolver = 1;
  s.Marcar(0, true);  // a typed quantity stays
  EXPECT_DOUBLE_EQ(s.Itens[0].Devolver, 1);
  ASSERT_TRUE(s.Corpo(corpo));
  // The body follows the order of the list, not of the ticking: item 8 was ticked first, yet item
  // 7 comes first. The comparison is on exact text, so key order and the decimal in 1.0 count too.
  EXPECT_EQ(corpo.Stringify(), R"({"itens":[{"venda_item_id":7,"quantidade":1.0},{"venda_item_id":8,"quantidade":2.0}]})");
}

TEST(SelecaoDevolucao, CorpoDaLocalizacaoDaVenda) {
  // Company "-1" and seller 0 leave their keys out of the body, while an empty product is still
  // sent as "", as the second call shows.
  EXPECT_EQ(CorpoLocalizarVenda("2024-02-04", "2024-03-05", "-1", 0, "100").Stringify(),
            R"({"emissao_inicial":"2024-02-04","emissao_final":"2024-03-05","produto_id":"100"})");
  EXPECT_EQ(CorpoLocalizarVenda("2024-02-04", "2024-03-05", "2", 4, "").Stringify(),
            R"({"emissao_inicial":"2024-02-04","emissao_final":"2024-03-05","empresas":["2"],"vendedor_id":4,"produto_id":""})");
}

TEST(SelecaoDevolucao, TamanhosDaTelaDeDevolucao) {
  struct Caso {
    int w, h, fonte;
  } casos[] = {{1366, 768, 12}, {1024, 600, 10}, {800, 600, 10}, {1920, 1080, 16}};
  for (const auto& c : casos) EXPECT_EQ(CalcularLayoutDevolucao(c.w, c.h, c.w, c.w).Fonte, c.fonte) << c.w;
  TLayoutDevolucao l = CalcularLayoutDevolucao(1366, 768, 1000, 1000);
  EXPECT_EQ(l.AlturaDados, 158);
  EXPECT_EQ(l.AlturaLinha, 79);
  EXPECT_EQ(l.AlturaCaixa, 47);
  EXPECT_EQ(l.LarguraCaixa1, 147);
  EXPECT_EQ(l.LarguraCaixa2, 302);
  EXPECT_EQ(l.Colunas[0], 86);
  // The description column takes what the others leave: they add up to 625, and 1000 - 625 - 30
  // gives 345.
  EXPECT_EQ(l.Descricao, 1000 - (86 + 70 + 50 + 89 + 90 + 50 + 90 + 100) - 30);
}
