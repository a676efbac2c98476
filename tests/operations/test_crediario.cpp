// The store-credit settlement's figures: what each instalment pays, the
// waiver, the totals, the hash and the body's items; the pending sales'
// ticked total and body.
#include <gtest/gtest.h>

#include "funcoes.h"
#include "model.crediario.h"

namespace {

// Exercises TModeloCrediario and the pending-sales functions directly, with no back end or dialog
// set up. The tests load rows, change a paid amount or a waiver by index, and call
// RecalcularPendencias before they read the rows, Totais or Itens again. The pending-sales test
// goes from a parsed reply to a list of rows, whose ticks then decide both the total and the body.
// Expected amounts pass through R so that both sides of a comparison are Currency.
Currency R(double v) { return ParaCurrency(v); }

// An instalment as the server lists it: charged with that interest, fine
// and discount.
TPendencia Parcela(int64_t id, double valor, double juros, double multa, double desconto = 0) {
  TPendencia p;
  p.financeiro_id = id;
  p.documento = "D" + std::to_string(id);
  p.parcela = "1/3";
  p.vencimento = EncodeDate(2027, 1, 1);
  p.valor = valor;
  p.valor_original = valor;
  p.valor_juros = juros;
  p.valor_multa = multa;
  p.valor_desconto = desconto;
  // 100,00 with 5,00 interest and 2,00 fine gives 107,00; 20,00 with 1,00 off gives 19,00. Nothing
  // is paid yet, so the whole of it is also pending.
  p.valor_pagar = valor + juros + multa - desconto;
  p.valor_pendente = p.valor_pagar;
  // These hold the full charges from the start, although no waiver is ticked yet.
  p.jurosDispensado = juros;
  p.multaDispensada = multa;
  p.origem = "venda";
  return p;
}

TEST(Crediario, PagoDeCadaParcelaLimitadoAoQueDeve) {
  struct Caso {
    double pago, esperadoPago, esperadoPendente;
    bool nosItens;
  } casos[] = {
      {150, 107, 0, true},    // above what it owes: capped
      {107, 107, 0, true},
      {10, 10, 97, true},
      {-5, 0, 107, false},    // negative and zero leave it out of the items
      {0, 0, 107, false},
  };
  // A new model for each case, so that no paid amount carries over to the next one.
  for (const Caso& c : casos) {
    TModeloCrediario m;
    m.Carregar({Parcela(1, 100, 5, 2)});
    EXPECT_EQ(m.Totais().Pagar, R(107));
    m.DefinirPago(0, R(c.pago));
    // The limits show after this call: against 107,00 owed, 150 becomes 107 with 0 pending, 10
    // leaves 97, and -5 becomes 0 with all 107 pending.
    m.RecalcularPendencias();
    EXPECT_EQ(m.Pendencias()[0].valor_pago, R(c.esperadoPago)) << c.pago;
    EXPECT_EQ(m.Pendencias()[0].valor_pendente, R(c.esperadoPendente)) << c.pago;
    EXPECT_EQ(m.Itens().Count(), c.nosItens ? 1 : 0) << c.pago;
  }
}

TEST(Crediario, DispensaTiraJurosEMultaEVoltaAoDesmarcar) {
  TModeloCrediario m;
  m.Carregar({Parcela(1, 100, 5, 2), Parcela(2, 20, 0, 0, 1)});
  EXPECT_EQ(m.Pendencias()[1].valor_pagar, R(19));  // the discount until its date
  // Ticking takes 107,00 down to 100,00 and zeroes both charges; unticking must bring back 5,00
  // and 2,00, so the waiver may not lose the original figures.
  m.DefinirDispensa(0, true);
  m.RecalcularPendencias();
  EXPECT_EQ(m.Pendencias()[0].valor_pagar, R(100));
  EXPECT_EQ(m.Pendencias()[0].valor_juros, 0);
  EXPECT_EQ(m.Pendencias()[0].valor_multa, 0);
  m.DefinirDispensa(0, false);
  m.RecalcularPendencias();
  EXPECT_EQ(m.Pendencias()[0].valor_pagar, R(107));
  EXPECT_EQ(m.Pendencias()[0].valor_juros, R(5));
  EXPECT_EQ(m.Pendencias()[0].valor_multa, R(2));
}

// Three instalments: 100,00 with 5,00 interest and 2,00 fine, 30,00 due
// today, 20,00 with 1,00 off; paid 107,00 / 0 / 10,00.
class CrediarioTres : public ::testing::Test {
 protected:
  void SetUp() override {
    m.Carregar({Parcela(1, 100, 5, 2), Parcela(2, 30, 0, 0), Parcela(3, 20, 0, 0, 1)});
    // Index 1 is left without a payment on purpose: its 30,00 stays pending and it must not appear
    // among the items.
    m.DefinirPago(0, R(107));
    m.DefinirPago(2, R(10));
    m.RecalcularPendencias();
  }
  TModeloCrediario m;
};

TEST_F(CrediarioTres, Totais) {
  const TTotaisCrediario& t = m.Totais();
  EXPECT_EQ(t.Geral, R(150));
  // The discount counts against the charges: 5 + 2 - 1 = 6, and 150 + 6 = 156 to pay. The 39
  // pending is the untouched 30 plus the 9 left of 19.
  EXPECT_EQ(t.Acrescimos, R(6));
  EXPECT_EQ(t.Pagar, R(156));
  EXPECT_EQ(t.Pago, R(117));
  EXPECT_EQ(t.Pendente, R(39));
  EXPECT_EQ(t.Dispensado(), 0);
  EXPECT_EQ(m.TotalReceber(), R(117));
}

TEST_F(CrediarioTres, PrimeiraDispensada) {
  m.DefinirDispensa(0, true);
  m.RecalcularPendencias();
  const TTotaisCrediario& t = m.Totais();
  // With 5 and 2 waived only the 1,00 discount remains, hence -1. The first payment of 107 is
  // capped again at the new 100, so the paid total drops from 117 to 110 while the pending 39 does
  // not move.
  EXPECT_EQ(t.Acrescimos, R(-1));
  EXPECT_EQ(t.Pagar, R(149));
  EXPECT_EQ(t.Pago, R(110));
  EXPECT_EQ(t.Pendente, R(39));
  EXPECT_EQ(t.Dispensado(), R(7));
  TJsonArray itens = m.Itens();
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.O(0).I("financeiro_id"), 1);
  EXPECT_DOUBLE_EQ(itens.O(0).F("dispensas_juros_multa"), 7);
  // An item without a waiver has no such key at all, rather than a zero. This is instalment 3,
  // since the unpaid second one was skipped.
  EXPECT_FALSE(itens.O(1).Contem("dispensas_juros_multa"));
  EXPECT_EQ(itens.O(1).I("financeiro_id"), 3);
}

TEST_F(CrediarioTres, DispensaDeParcelaNaoPagaNaoConta) {
  // The box ticked on an instalment nobody pays now waives nothing.
  m.DefinirDispensa(1, true);
  m.RecalcularPendencias();
  EXPECT_EQ(m.Totais().Dispensado(), 0);
}

TEST(Crediario, HashDaListaCarregadaEItensNaOrdemDosCampos) {
  TPendencia p = Parcela(7, 100, 5, 2);
  p.desconto_data_limite.reset();  // a missing date stays null
  TModeloCrediario a, b;
  a.Carregar({p});
  b.Carregar({p});
  ASSERT_EQ(a.HashPendencias().size(), 32u);
  // Two models loaded with equal rows must agree, so the hash depends on the data and not on the
  // instance; changing valor from 100 to 101 below must change it.
  EXPECT_EQ(a.HashPendencias(), b.HashPendencias());
  EXPECT_EQ(a.HashPendencias(), LowerCase(a.HashPendencias()));
  p.valor = 101;
  b.Carregar({p});
  EXPECT_NE(a.HashPendencias(), b.HashPendencias());

  a.DefinirPago(0, R(50));
  a.RecalcularPendencias();
  TJsonObject item = a.Itens().O(0);
  const char* ordem[] = {"competencia", "documento", "vencimento", "data_juros", "juros_modelo", "juros", "multa",
                         "desconto_data_limite", "desconto", "multa_apos", "financeiro_id", "valor", "origem",
                         "origem_id", "dias_atraso", "valor_original", "n_meio_pagamento", "n_pessoa", "n_unidade",
                         "valor_multa", "valor_juros", "valor_desconto", "valor_pagar", "valor_pago",
                         "valor_pendente", "dispensa_juros", "juros_diario", "parcela", "pessoa_id",
                         "jurosDispensado", "multaDispensada"};
  // The order is part of what is checked, so adding, removing or moving a field means changing
  // this list too. Null dates still count among the 31, and dispensas_juros_multa is absent
  // because nothing is waived here.
  ASSERT_EQ(item.Count(), 31);
  for (int i = 0; i < 31; ++i) EXPECT_EQ(item.Nome(i), ordem[i]);
  EXPECT_EQ(item.S("vencimento"), "2027-01-01 00:00:00.000");
  EXPECT_TRUE(item.Ler("desconto_data_limite").IsNull());
  EXPECT_TRUE(item.Ler("data_juros").IsNull());
  EXPECT_DOUBLE_EQ(item.F("valor_pago"), 50);
  EXPECT_DOUBLE_EQ(item.F("valor_pendente"), 57);

  TJsonArray pagamentos;
  // 41, 3 and 1 all differ, so swapping the till, the account and the terminal would show in the
  // checks below.
  TJsonObject corpo = a.CorpoLiquidacao(pagamentos, 41, 3, 1, "2027-01-04T10:00:00.000Z");
  EXPECT_EQ(corpo.I("caixa_id"), 41);
  EXPECT_EQ(corpo.I("conta_corrente_id"), 3);
  EXPECT_EQ(corpo.I("pdv_id"), 1);
  EXPECT_EQ(corpo.S("tipo_registro"), "recebimento");
  EXPECT_EQ(corpo.S("data_quitacao"), "2027-01-04T10:00:00.000Z");
  EXPECT_EQ(corpo.A("itens").Count(), 1);
}

TEST(VendasPendentes, TotalDasMarcadasECorpo) {
  TJsonObject resposta = TJsonObject::Parse(
      R"({"resultado": [{"venda_id": 11, "valor": 30, "n_cliente": "Ana", "data_emissao": "2027-01-04T12:00:00Z"},
                        {"venda_id": 12, "valor": 45.5, "n_cliente": "Bruno"},
                        {"venda_id": 13, "valor": 9.99}]})");
  std::vector<TVendaPendente> v = LerVendasPendentes(resposta);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_TRUE(v[0].data_emissao.has_value());
  // A row without the date is still read; its date is just left empty.
  EXPECT_FALSE(v[1].data_emissao.has_value());
  EXPECT_EQ(TotalSelecionado(v), 0);
  // Only the ticked rows count: 30 + 45.5 = 75.5, with the 9.99 of sale 13 left out of both the
  // total and the ids.
  v[0].baixar = v[1].baixar = true;
  EXPECT_EQ(TotalSelecionado(v), R(75.5));
  TJsonObject corpo = CorpoLiquidarVendas(v, TJsonArray(), 41, 3, 1);
  EXPECT_EQ(corpo.A("vendas").Stringify(), "[11,12]");
  EXPECT_EQ(corpo.I("caixa_id"), 41);
  // An object where the array is expected gives an empty list, not an exception.
  EXPECT_TRUE(LerVendasPendentes(TJsonObject::Parse(R"({"resultado": {"x": 1}})")).empty());
}

}  // namespace
