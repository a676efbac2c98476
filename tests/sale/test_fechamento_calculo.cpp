// Closing arithmetic: the term's discount, the manual discount as a rate or
// a value, surcharge, delivery fee and down payment; the plan lines and the
// store-credit instalments.
#include "model.fechamento.calculo.h"

#include <gtest/gtest.h>

#include "dialogos_roteiro.h"

namespace {

// Gives TCalculoFechamento the item totals and a term, enters what an operator would type and
// checks the derived amounts, with no database or form. CalcularDescontoAcrescimo has to run after
// the entries: it works out the totals and returns the refused field, or Nenhum. LinhaPlano and
// GerarParcelas are then asked on the same object. Terms are built in memory, with id 5 for store
// credit and 1 otherwise, and scripted dialogs catch the refusal messages.
TPrazoFechamento Prazo(double desconto, double acrescimo, bool crediario = false, int parcelas = 1,
                       const std::string& nome = "À Vista") {
  TPrazoFechamento p;
  p.Id = crediario ? 5 : 1;
  p.DisplayResumo = p.Descricao = nome;
  p.AliqDesconto = desconto;
  p.AliqAcrescimo = acrescimo;
  p.Crediario = crediario;
  p.NParcelas = parcelas;
  p.VenciveisDe = 30;
  return p;
}

class CalculoFechamento : public ::testing::Test {
 protected:
  TCalculoFechamento Novo(double semPromocao, double promocao = 0) {
    TCalculoFechamento c;
    c.TotalSemPromocao = semPromocao;
    c.TotalPromocao = promocao;
    return c;
  }
  // A new fixture is made for each test, so the messages start out empty.
  TDialogosRoteiro dlg;
};

}  // namespace

TEST_F(CalculoFechamento, Totais) {
  struct Caso {
    const char* nome;
    double semPromocao, promocao;
    TPrazoFechamento prazo;
    // Applies the operator's entries to the object before the calculation runs.
    std::function<void(TCalculoFechamento&)> digitar;
    double descontoPrazo, desconto, crediario, pagar, totalGeral;
  } casos[] = {
      {"prazo 10% e taxa 5", 100, 0, Prazo(10, 0), [](auto& c) { c.DigitarAliquotaDesconto(5); }, 10, 4.5, 85.5, 85.5,
       85.5},
      {"valor de desconto", 100, 0, Prazo(0, 0), [](auto& c) { c.DigitarDesconto(12.5); }, 0, 12.5, 87.5, 87.5, 87.5},
      {"promocionais fora do desconto", 80, 20, Prazo(10, 0), [](auto&) {}, 8, 0, 92, 92, 92},
      {"entrega", 50, 0, Prazo(0, 0), [](auto& c) { c.Entrega = 7.9; }, 0, 0, 57.9, 57.9, 57.9},
      {"crediario com entrada", 300, 0, Prazo(0, 0, true, 3), [](auto& c) { c.CampoEntrada = 100; }, 0, 0, 200, 100,
       300},
      {"entrada fora do crediario", 300, 0, Prazo(0, 0), [](auto& c) { c.CampoEntrada = 100; }, 0, 0, 300, 300, 300},
      {"crediario sem entrada", 300, 0, Prazo(0, 0, true, 3), [](auto&) {}, 0, 0, 300, 0, 300},
      {"desconto do prazo antes do acrescimo", 100, 0, Prazo(10, 5), [](auto&) {}, 10, 0, 94.5, 94.5, 94.5},
  };
  // Discounts chain: 100 less the term's 10% is 90, and a typed 5% of that is 4.5, leaving 85.5.
  // Promotional items stay out: 10% of 80 is 8, so 80 and 20 come to 92. A surcharge follows the
  // term's discount: 5% of 90 makes 94.5. A down payment of 100 on 300 leaves 200 financed and 100
  // to pay now, but without store credit it is ignored.
  for (const auto& c : casos) {
    TCalculoFechamento calc = Novo(c.semPromocao, c.promocao);
    c.digitar(calc);
    EXPECT_EQ(calc.CalcularDescontoAcrescimo(c.prazo), TCampoFechamento::Nenhum) << c.nome;
    EXPECT_DOUBLE_EQ(calc.DescontoPrazo, c.descontoPrazo) << c.nome;
    EXPECT_DOUBLE_EQ(calc.ValorDesconto, c.desconto) << c.nome;
    EXPECT_DOUBLE_EQ(calc.ValorCrediario, c.crediario) << c.nome;
    EXPECT_DOUBLE_EQ(calc.ValorPagar, c.pagar) << c.nome;
    EXPECT_DOUBLE_EQ(calc.TotalGeral, c.totalGeral) << c.nome;
  }
  EXPECT_TRUE(dlg.Textos().empty());
}

TEST_F(CalculoFechamento, TaxaDoDescontoEDoAcrescimoMostradas) {
  TCalculoFechamento c = Novo(200);
  c.DigitarAcrescimo(10);
  c.DigitarDesconto(30);
  c.CalcularDescontoAcrescimo(Prazo(0, 0));
  // Typed values are turned back into rates on the 200: 10 is 5% and 30 is 15%. The total is 200 -
  // 30 + 10 = 180.
  EXPECT_DOUBLE_EQ(c.AliqAcrescimo, 5);
  EXPECT_DOUBLE_EQ(c.AliqDesconto, 15);
  EXPECT_DOUBLE_EQ(c.TotalGeral, 180);
}

TEST_F(CalculoFechamento, TrocaDePrazoEOAcrescimo) {
  TCalculoFechamento c = Novo(100);
  // Both terms are applied to the same object in turn, so whatever the first leaves behind would
  // show in the second's amounts.
  TPrazoFechamento crediario = Prazo(0, 2.5, true, 3), vista = Prazo(0, 0);
  c.CalcularDescontoAcrescimo(crediario);
  EXPECT_DOUBLE_EQ(c.Acrescimo, 2.5);
  // The term's surcharge goes with the term...
  c.CalcularDescontoAcrescimo(vista);
  EXPECT_DOUBLE_EQ(c.Acrescimo, 0);
  EXPECT_DOUBLE_EQ(c.ValorPagar, 100);
  // ...one the operator typed stays.
  c.DigitarAliquotaAcrescimo(10);
  c.CalcularDescontoAcrescimo(vista);
  EXPECT_DOUBLE_EQ(c.Acrescimo, 10);
  c.CalcularDescontoAcrescimo(Prazo(5, 0));
  EXPECT_DOUBLE_EQ(c.Acrescimo, 10);
  // The typed surcharge keeps its value of 10 although the term now takes 5 off: 100 - 5 + 10 =
  // 105. Taken again as 10% of 95 it would be 9.5.
  EXPECT_DOUBLE_EQ(c.ValorPagar, 105);
}

TEST_F(CalculoFechamento, Recusas) {
  struct Caso {
    const char* nome;
    double semPromocao, promocao;
    TPrazoFechamento prazo;
    std::function<void(TCalculoFechamento&)> digitar;
    std::string mensagem;
    // The field the calculation must return. It can differ from the one typed in: a rate of 150%
    // is reported against the discount value.
    TCampoFechamento campo;
  } casos[] = {
      {"taxa sem itens a preco cheio", 0, 50, Prazo(0, 0), [](auto& c) { c.DigitarAliquotaDesconto(5); },
       "Aliquota Desconto Invalido", TCampoFechamento::AliqDesconto},
      {"valor sem itens a preco cheio", 0, 50, Prazo(0, 0), [](auto& c) { c.DigitarDesconto(1); },
       "Valor Desconto Invalido", TCampoFechamento::ValorDesconto},
      {"acima do descontavel", 100, 0, Prazo(10, 0), [](auto& c) { c.DigitarDesconto(95); },
       "Valor Desconto Invalido", TCampoFechamento::ValorDesconto},
      {"taxa acima de 100", 100, 0, Prazo(0, 0), [](auto& c) { c.DigitarAliquotaDesconto(150); },
       "Valor Desconto Invalido", TCampoFechamento::ValorDesconto},
      {"desconto negativo", 100, 0, Prazo(0, 0), [](auto& c) { c.DigitarDesconto(-5); }, "Valor Desconto Invalido",
       TCampoFechamento::ValorDesconto},
      {"taxa negativa", 100, 0, Prazo(0, 0), [](auto& c) { c.DigitarAliquotaDesconto(-5); },
       "Aliquota Desconto Invalido", TCampoFechamento::AliqDesconto},
      {"entrada acima do total", 100, 0, Prazo(0, 0, true, 3), [](auto& c) { c.CampoEntrada = 100.01; },
       "Valor Entrada Invalido", TCampoFechamento::ValorEntrada},
      {"entrega negativa", 100, 0, Prazo(0, 0), [](auto& c) { c.Entrega = -1; }, "Taxa Entrega Invalida",
       TCampoFechamento::Entrega},
      {"acrescimo negativo", 100, 0, Prazo(0, 0), [](auto& c) { c.DigitarAcrescimo(-3); }, "Valor Acrescimo Invalido",
       TCampoFechamento::Acrescimo},
  };
  // Edges of the refusals: a sale of promotional items only has nothing to discount; 95 fails
  // because the term's 10% leaves 90 of the 100; a down payment fails by a single cent over the
  // total.
  for (const auto& c : casos) {
    TCalculoFechamento calc = Novo(c.semPromocao, c.promocao);
    c.digitar(calc);
    dlg.Limpar();
    EXPECT_EQ(calc.CalcularDescontoAcrescimo(c.prazo), c.campo) << c.nome;
    EXPECT_EQ(dlg.Ultimo(), c.mensagem) << c.nome;
    // Whatever was refused, no sale closes below zero or above its items.
    EXPECT_GE(calc.ValorCrediario, 0) << c.nome;
    EXPECT_GE(calc.ValorPagar, 0) << c.nome;
    // The bound leaves out the promotional items, so in the first two cases, where it is 0, the
    // discount has to be exactly 0.
    EXPECT_LE(calc.ValorDesconto, c.semPromocao) << c.nome;
    EXPECT_GE(calc.ValorDesconto, 0) << c.nome;
  }
}

TEST_F(CalculoFechamento, LinhasDoPlano) {
  TCalculoFechamento c = Novo(100);
  TPrazoFechamento crediario = Prazo(0, 0, true, 3, "Crediario");
  c.CalcularDescontoAcrescimo(crediario);
  EXPECT_EQ(c.LinhaPlano(crediario), "Crediario     (03 x R$ 33,33)");
  // LinhaPlano works the amount out for the term it is given, although the object was last
  // calculated for another one. That lets one calculation serve a whole list of plans.
  EXPECT_EQ(c.LinhaPlano(Prazo(10, 0)), "À Vista     (01 x R$ 90,00)");
  // 100 plus 2.5% is 102.50, and a third of it rounds to 34,17.
  EXPECT_EQ(c.LinhaPlano(Prazo(0, 2.5, true, 3, "Crediário 30/60/90")),
            "Crediário 30/60/90     (03 x R$ 34,17)  Acresc: 2,50%");
  // A term with zero instalments is shown as one payment, so the amount is not divided by zero.
  TPrazoFechamento semParcelas = Prazo(0, 0, false, 0, "Boleto");
  EXPECT_EQ(c.LinhaPlano(semParcelas), "Boleto     (01 x R$ 100,00)");

  c.CampoEntrada = 40;
  c.CalcularDescontoAcrescimo(crediario);
  // 100 less the 40 paid down leaves 60, or three times 20.
  EXPECT_EQ(c.LinhaPlano(crediario), "Crediario ==>  Entrada: R$ 40,00  (03 x R$ 20,00)");
}

TEST_F(CalculoFechamento, Parcelas) {
  TCalculoFechamento c = Novo(100);
  TPrazoFechamento p = Prazo(0, 0, true, 3);
  p.PrimeiroVencimento = 0;
  c.CalcularDescontoAcrescimo(p);
  // The added 0.6 is a time in the afternoon; rounding the date instead of cutting it would put
  // the due dates a day later.
  auto parcelas = c.GerarParcelas(p, EncodeDate(2026, 3, 1) + 0.6, "1", "42");
  ASSERT_EQ(parcelas.size(), 3u);
  // With no initial wait the first one falls due the next day. The later ones follow at 31 days,
  // not on the same day of the month: 02/04 plus 31 days is 03/05.
  const char* datas[] = {"02/03/2026", "02/04/2026", "03/05/2026"};
  // Three times 33.33 is 99.99, so the missing cent goes to the first instalment.
  const double valores[] = {33.34, 33.33, 33.33};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", parcelas[i].Vencimento), datas[i]);
    EXPECT_DOUBLE_EQ(parcelas[i].Valor, valores[i]);
    EXPECT_EQ(parcelas[i].Parcela, i + 1);
    // The two text arguments are padded with zeros to three and six digits and joined by a dash.
    EXPECT_EQ(parcelas[i].Documento, "001-000042");
  }
  // A first due date 30 days on falls 31 days after today.
  p.PrimeiroVencimento = 30;
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", c.GerarParcelas(p, EncodeDate(2026, 3, 1), "1", "42")[0].Vencimento),
            "01/04/2026");
  // Only a store-credit term has instalments; 2,00 in 3 still sums right.
  EXPECT_TRUE(c.GerarParcelas(Prazo(0, 0), EncodeDate(2026, 3, 1), "1", "42").empty());
  // A third of 2,00 rounds to 0,67, and three of those make 2,01, so here a cent has to be taken
  // off.
  TCalculoFechamento pouco = Novo(2);
  pouco.CalcularDescontoAcrescimo(p);
  double soma = 0;
  for (const auto& x : pouco.GerarParcelas(p, EncodeDate(2026, 3, 1), "1", "1")) soma += x.Valor;
  EXPECT_NEAR(soma, 2, 1e-9);
}
