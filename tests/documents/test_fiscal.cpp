// Item pricing and taxes, the spread of sale amounts over the items and the
// sale totals, first as arithmetic over JSON, then over a real database.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "model.fiscal.h"
#include "sqlconector.h"
#include "tabelas_loja.h"
#include "zub.conexao.h"

namespace {

// Reads a value as a number, which hides how it is stored. Checks that care about the stored form
// compare Stringify instead, where a floating zero reads "0.0".
double N(TJsonObject o, const char* chave) { return o.Ler(chave).AsNumber(); }

// ----------------------------------------------------------- CalcularItem

struct CasoPreco {
  // GoogleTest finds this function by argument lookup and names the case in failure messages;
  // without it the struct would be shown as raw bytes.
  friend void PrintTo(const CasoPreco& c, std::ostream* os) { *os << c.nome; }
  const char* nome;
  // Inputs are quantity, list price, final price, discount rate in percent and discount amount.
  // That amount goes in per unit but comes out for the whole line: 0.5 on 3 units is expected back
  // as 1.5.
  double q, vu, vf, ad, vd;
  bool promocional;
  // expected
  double eq, evu, evf, ead, evd, eprodutos, esubtotal;
};

const CasoPreco kCasosPreco[] = {
    {"taxa_sobre_9_99", 3, 9.99, 9.99, 10, 0, false, 3, 9.99, 8.99, 10, 3.00, 26.97, 29.97},
    {"quantidade_zero_vale_um", 0, 5, 5, 0, 0, false, 1, 5, 5, 0, 0, 5, 5},
    {"final_acima_da_lista_sobe_a_lista", 2, 10, 12, 5, 1, false, 2, 12, 12, 0, 0, 24, 24},
    {"promocional_usa_o_valor", 2, 10, 10, 5, 1, true, 2, 10, 9, 10, 2.00, 18.00, 20},
    {"promocional_sem_valor_fica_sem_desconto", 1, 10, 10, 5, 0, true, 1, 10, 10, 0, 0, 10, 10},
    {"valor_sem_taxa", 3, 10, 10, 0, 0.5, false, 3, 10, 9.5, 5, 1.5, 28.5, 30},
    {"sem_desconto_final_volta_a_lista", 2, 10, 7, 0, 0, false, 2, 10, 10, 0, 0, 20, 20},
    {"produtos_em_duas_casas", 0.333, 10, 10, 0, 0, false, 0.333, 10, 10, 0, 0, 3.33, 3.33},
};

class FiscalPreco : public ::testing::TestWithParam<CasoPreco> {};

TEST_P(FiscalPreco, CalculaPrecoDescontoEValores) {
  const CasoPreco& c = GetParam();
  TJsonObject item;
  item.Put("quantidade", c.q).Put("valor_unitario", c.vu).Put("valor_final", c.vf);
  // The promotional flag goes in as the text "true" or "false", not as a JSON Boolean.
  item.Put("aliq_desconto", c.ad).Put("vl_desconto", c.vd).Put("promocional", c.promocional ? "true" : "false");
  CalcularItem(item);
  EXPECT_DOUBLE_EQ(N(item, "quantidade"), c.eq);
  EXPECT_DOUBLE_EQ(N(item, "valor_unitario"), c.evu);
  // Final price and rate are compared with a small tolerance, as they may carry binary fractions;
  // the amounts below must match to double precision.
  EXPECT_NEAR(N(item, "valor_final"), c.evf, 1e-9);
  EXPECT_NEAR(N(item, "aliq_desconto"), c.ead, 1e-9);
  EXPECT_DOUBLE_EQ(N(item, "vl_desconto"), c.evd);
  EXPECT_DOUBLE_EQ(N(item, "vl_produtos"), c.eprodutos);
  EXPECT_DOUBLE_EQ(N(item, "sub_total"), c.esubtotal);
}

// Case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Casos, FiscalPreco, ::testing::ValuesIn(kCasosPreco),
                         [](const auto& info) { return std::string(info.param.nome); });

// The rate comes from dividing the discount by the price. With a price of zero that would yield
// infinity, which would spread into the final price, so the rate has to be 0.
TEST(FiscalItem, DescontoEmValorSobrePrecoZeroDaTaxaZero) {
  TJsonObject item;
  item.Put("quantidade", 2).Put("valor_unitario", 0).Put("valor_final", 0).Put("vl_desconto", 1);
  CalcularItem(item);
  EXPECT_TRUE(std::isfinite(N(item, "aliq_desconto")));
  EXPECT_EQ(N(item, "aliq_desconto"), 0);
  EXPECT_TRUE(std::isfinite(N(item, "valor_final")));
}

TEST(FiscalItem, OutrasDespesasCustoELucro) {
  TJsonObject item;
  item.Put("quantidade", 3).Put("valor_unitario", 9.99).Put("valor_final", 9.99).Put("aliq_desconto", 10);
  item.Put("aliq_outras_despesas", 10).Put("custo_unitario", 5.005).Put("custo_contabil", 4);
  CalcularItem(item);
  EXPECT_DOUBLE_EQ(N(item, "vl_outras_despesas"), 2.70);  // 2.697
  EXPECT_DOUBLE_EQ(N(item, "vl_custo"), 15.02);           // 15.015, half away from zero
  // Goods of 26.97 less the cost of 15.02; the other expenses of 2.70 are not counted as profit
  // here. The second profit, 14.97, uses the accounting cost of 3 × 4 = 12.
  EXPECT_DOUBLE_EQ(N(item, "lucro"), 11.95);
  EXPECT_DOUBLE_EQ(N(item, "custo_f"), 12);
  EXPECT_DOUBLE_EQ(N(item, "subcustof"), 12);
  EXPECT_DOUBLE_EQ(N(item, "lucro_f"), 14.97);

  // Calculates the same item again with the rate at zero: the 2.70 of the first pass must be
  // overwritten and not left standing.
  item.Put("aliq_outras_despesas", 0);
  CalcularItem(item);
  EXPECT_EQ(N(item, "vl_outras_despesas"), 0);
}

// ICMS and ICMS ST over goods of 100 (q 1, vu 100).
struct CasoIcms {
  friend void PrintTo(const CasoIcms& c, std::ostream* os) { *os << c.nome; }
  const char* nome;
  // The reductions give the percentage of the base that is kept, with 0 for no reduction: 60 turns
  // a base of 100 into 60, not 40.
  double aliq, reducao, frete, mva, reducaoSt, aliqDestino;
  double bc, icms, bcSt, st;
};

// An expected -1 means the ST fields must stay as they were. With a margin of 40 the ST base is
// 140; 18 % of it is 25.20, and less the 12 of the item's own ICMS leaves 13.20. Freight raises
// the ICMS base but not the ST base: 140 halved is 70, its 18 % is 12.60, below the 13.20 already
// due, so the ST is 0 and not negative.
const CasoIcms kCasosIcms[] = {
    {"base_reduzida_a_60", 18, 60, 0, 0, 0, 0, 60, 10.80, -1, -1},
    {"frete_entra_na_base", 18, 0, 10, 0, 0, 0, 110, 19.80, -1, -1},
    {"sem_aliquota_sem_base", 0, 60, 10, 0, 0, 0, 0, 0, -1, -1},
    {"st_com_mva_40", 12, 0, 0, 40, 0, 18, 100, 12, 140, 13.20},
    {"st_sem_frete_e_reduzida", 12, 0, 10, 40, 50, 18, 110, 13.20, 70, 0},
    {"st_nunca_negativo", 18, 0, 0, 10, 0, 12, 100, 18, 110, 0},
};

class FiscalIcms : public ::testing::TestWithParam<CasoIcms> {};

TEST_P(FiscalIcms, BaseEValor) {
  const CasoIcms& c = GetParam();
  TJsonObject item;
  item.Put("quantidade", 1).Put("valor_unitario", 100).Put("valor_final", 100);
  item.Put("aliq_icms", c.aliq).Put("aliq_redicms", c.reducao).Put("vl_frete", c.frete);
  item.Put("aliq_mva", c.mva).Put("aliq_redicmsst", c.reducaoSt).Put("aliq_icmsufdest", c.aliqDestino);
  item.Put("bc_icms_st", 77.0).Put("vl_icms_st", 5.0);  // what an earlier calculation left
  CalcularItem(item);
  EXPECT_DOUBLE_EQ(N(item, "bc_icms"), c.bc);
  EXPECT_DOUBLE_EQ(N(item, "vl_icms"), c.icms);
  // Without a margin the calculation must leave both ST fields alone, so the values put in
  // beforehand are expected back.
  EXPECT_DOUBLE_EQ(N(item, "bc_icms_st"), c.bcSt < 0 ? 77.0 : c.bcSt);
  EXPECT_DOUBLE_EQ(N(item, "vl_icms_st"), c.st < 0 ? 5.0 : c.st);
}

INSTANTIATE_TEST_SUITE_P(Casos, FiscalIcms, ::testing::ValuesIn(kCasosIcms),
                         [](const auto& info) { return std::string(info.param.nome); });

// ------------------------------------------------------------ defaults

TEST(FiscalPadrao, SoPreencheOQueEstaVazio) {
  TJsonObject item = TJsonObject::Parse(
      R"({"nulo": null, "branco": "  ", "zero": 0, "falso": false, "texto": "x", "depois": 1})");
  for (const char* chave : {"nulo", "branco", "zero", "falso", "texto", "ausente"}) {
    // Each setter gets its own copy, because it changes the object in place and the next one would
    // otherwise find the key already filled.
    TJsonObject v = item.Clonar(), t = item.Clonar(), b = item.Clonar();
    // The money default counts ten-thousandths, so 25000 is stored as 2.5.
    DefinirPadraoValor(v, chave, 25000);
    DefinirPadraoTexto(t, chave, "padrao");
    DefinirPadraoBooleano(b, chave, true);
    // Null, blanks only and a missing key count as empty. Zero and false are real values and must
    // survive, or a rate set to 0 on purpose would be replaced.
    bool vazio = std::string(chave) == "nulo" || std::string(chave) == "branco" || std::string(chave) == "ausente";
    EXPECT_EQ(v.Ler(chave).Stringify(), vazio ? "2.5" : item.Ler(chave).Stringify()) << chave;
    EXPECT_EQ(t.Ler(chave).Stringify(), vazio ? "\"padrao\"" : item.Ler(chave).Stringify()) << chave;
    EXPECT_EQ(b.Ler(chave).Stringify(), vazio ? "true" : item.Ler(chave).Stringify()) << chave;
    if (vazio) {
      EXPECT_EQ(b.Nome(b.Count() - 1), chave) << "the Boolean default is set anew, at the end";
    }
  }
}

TEST(FiscalPadrao, ZerarTributosZeraOsValoresEGuardaAsBases) {
  TJsonObject item;
  item.Put("vl_icms", 10.8).Put("vl_icms_st", 3).Put("vl_retprev", 1).Put("bc_icms", 60).Put("bc_ipi", 5);
  item.Put("vl_ibpt", 2.5);
  ZerarTributosItem(item);
  // The count shows that missing tax values are created as zeros and not merely cleared where
  // present.
  EXPECT_EQ(item.Count(), 27);  // 24 values (3 were present) and the 3 kept
  for (const char* chave : {"vl_icms", "vl_icms_st", "vl_ipi", "vl_cofins", "vl_iva", "vl_cred", "vl_retprev"})
    EXPECT_EQ(item.Ler(chave).Stringify(), "0.0") << chave;
  EXPECT_EQ(N(item, "bc_icms"), 60);
  EXPECT_EQ(N(item, "bc_ipi"), 5);
  EXPECT_EQ(N(item, "vl_ibpt"), 2.5);
}

// ------------------------------------------------------------ the spread

TJsonObject Item(TJsonArray itens, double q, double vu, double vd = 0, bool promocional = false) {
  TJsonObject i = itens.AddObject();
  // Final price is per unit, but the discount is stored for the whole line, as CalcularItem leaves
  // it. The per-unit amount that CalcularItem takes as input would be wrong here.
  i.Put("quantidade", q).Put("valor_unitario", vu).Put("valor_final", vu - vd).Put("vl_desconto", vd * q);
  i.Put("vl_produtos", (vu - vd) * q).Put("promocional", promocional ? "true" : "false").Put("custo_unitario", 10);
  return i;
}

TEST(FiscalRateio, DescontoEFreteEm60E40) {
  TJsonArray itens;
  TJsonObject a = Item(itens, 2, 30), b = Item(itens, 1, 40);
  // Arguments after the items are discount, freight and other expenses. The lines are worth 60 and
  // 40, so a discount of 10 is 10 %: 6 and 4. Freight is spread over the net 54 + 36 = 90, where 9
  // is again 10 %: 5.40 and 3.60.
  RatearItens(itens, 10, 9, 0);
  EXPECT_DOUBLE_EQ(N(a, "aliq_desconto"), 10);
  EXPECT_DOUBLE_EQ(N(a, "valor_final"), 27);
  EXPECT_DOUBLE_EQ(N(a, "vl_desconto"), 6);
  EXPECT_DOUBLE_EQ(N(a, "vl_produtos"), 54);
  EXPECT_DOUBLE_EQ(N(a, "vl_frete"), 5.40);
  EXPECT_DOUBLE_EQ(N(a, "aliq_frete"), 10);
  EXPECT_DOUBLE_EQ(N(b, "vl_desconto"), 4);
  EXPECT_DOUBLE_EQ(N(b, "vl_produtos"), 36);
  EXPECT_DOUBLE_EQ(N(b, "vl_frete"), 3.60);
  EXPECT_DOUBLE_EQ(N(a, "vl_custo"), 20);
  EXPECT_DOUBLE_EQ(N(a, "lucro"), 54 + 5.40 - 20);
  EXPECT_EQ(N(a, "aliq_outras_despesas"), 0);
}

TEST(FiscalRateio, OutrasDespesasSobreLiquidoEFreteSobreLiquidoMaisDespesas) {
  TJsonArray itens;
  TJsonObject a = Item(itens, 2, 30), b = Item(itens, 1, 40);
  RatearItens(itens, 10, 9.9, 9);  // net 90, other expenses 10 %; 99, freight 10 %
  // The order of the bases matters. The first item has 54 net and 5.40 of expenses, and freight is
  // 10 % of that 59.40, so 5.94. With the second item's 3.96 it adds up to the 9.90 charged.
  EXPECT_DOUBLE_EQ(N(a, "aliq_outras_despesas"), 10);
  EXPECT_DOUBLE_EQ(N(a, "vl_outras_despesas"), 5.40);
  EXPECT_DOUBLE_EQ(N(a, "vl_frete"), 5.94);
  EXPECT_DOUBLE_EQ(N(b, "vl_outras_despesas"), 3.60);
  EXPECT_DOUBLE_EQ(N(b, "vl_frete"), 3.96);
  EXPECT_DOUBLE_EQ(N(b, "lucro"), 36 + 3.60 + 3.96 - 10);
}

TEST(FiscalRateio, ItensComDescontoProprioOuPromocionaisNaoRecebemODescontoDaVenda) {
  TJsonArray itens;
  TJsonObject proprio = Item(itens, 1, 50, 5), promocional = Item(itens, 1, 50, 0, true);
  // No item can take the sale's discount, so its base is zero and the 10 goes nowhere: each line
  // keeps its own net value, 45 and 50.
  RatearItens(itens, 10, 0, 0);
  for (TJsonObject i : {proprio, promocional}) {
    EXPECT_EQ(N(i, "aliq_desconto"), 0);
    EXPECT_EQ(N(i, "vl_produtos"), i.Igual(proprio) ? 45 : 50);
    EXPECT_EQ(i.Ler("aliq_frete").Stringify(), "0.0");
    EXPECT_EQ(i.Ler("aliq_outras_despesas").Stringify(), "0.0");
  }

  TJsonArray mistos;
  TJsonObject livre = Item(mistos, 1, 50), comDesconto = Item(mistos, 1, 50, 5);
  // A discount of 5 over the one free item of 50 is 10 %, leaving 45. Freight counts both items,
  // 45 + 45 = 90, so the item barred from the discount still carries 4.50.
  RatearItens(mistos, 5, 9, 0);  // discount over 50 only; freight over 90 net
  EXPECT_DOUBLE_EQ(N(livre, "vl_produtos"), 45);
  EXPECT_DOUBLE_EQ(N(comDesconto, "vl_produtos"), 45);
  EXPECT_DOUBLE_EQ(N(comDesconto, "vl_frete"), 4.50);
}

// Each rate is an amount divided by what the lines are worth. Here that base is zero, or below
// zero when the discount of 80 exceeds goods of 50, and the rates for freight and other expenses
// must be 0 rather than infinite. With no items the inner loop checks nothing; the case only shows
// that the call returns.
TEST(FiscalRateio, BasesZeradasDaoTaxaZero) {
  struct {
    const char* nome;
    std::vector<double> precos;
    double desconto, frete, outras;
  } casos[] = {
      {"sem_valor", {0, 0}, 10, 5, 3},
      {"desconto_igual_ao_total", {30, 20}, 50, 5, 0},
      {"desconto_acima_do_total", {30, 20}, 80, 5, 3},
      {"sem_itens", {}, 10, 5, 3},
  };
  for (const auto& c : casos) {
    TJsonArray itens;
    for (double p : c.precos) Item(itens, 1, p);
    RatearItens(itens, c.desconto, c.frete, c.outras);
    for (int i = 0; i < itens.Count(); ++i) {
      TJsonObject it = itens.O(i);
      for (const char* k : {"aliq_desconto", "aliq_frete", "aliq_outras_despesas", "vl_frete", "vl_produtos", "lucro"})
        EXPECT_TRUE(std::isfinite(N(it, k))) << c.nome << " " << k;
      EXPECT_EQ(N(it, "aliq_frete"), 0) << c.nome;
      EXPECT_EQ(N(it, "aliq_outras_despesas"), 0) << c.nome;
    }
  }
}

// ---------------------------------------------------------------- totals

TEST(FiscalTotais, SemItensSoAChaveEOStatus) {
  // Null sums are what SQL returns when no row matches. They must stay out of the record, or the
  // update would overwrite the sale's stored totals.
  TJsonObject vazio = TJsonObject::Parse(R"({"tprodutos": null, "tdesconto": null})");
  EXPECT_EQ(MontarTotaisVenda(12, vazio, false, 0).Stringify(), R"({"hibrido_id":12})");
  EXPECT_EQ(MontarTotaisVenda(12, vazio, true, 0).Stringify(), R"({"hibrido_id":12,"status":"inutilizada"})");
}

// ------------------------------------------------------- on the database

class FiscalBanco : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each one starts on its own database
  // and no rows carry over.
  TBancoTeste banco;
  void SetUp() override {
    CriarTabelasLoja({"empresa", "parametros_venda", "regra_ncm", "regra_tributacao", "vendas", "venda_itens"});
    banco.Executar(
        "insert into empresa (id, parametros_venda_id) values (1, 1);"
        "insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade)"
        " values (1, 2, 2, 3)");
  }

  // The 90s are there to be noticed: a later check can tell whether the stored totals were
  // overwritten. The id is read back as the highest one, which holds because the tests insert one
  // sale at a time.
  std::string NovaVenda() {
    banco.Executar("insert into vendas (status, total_nota, total_produtos) values ('rascunho', 90, 90)");
    return banco.Valor("select max(hibrido_id) from vendas");
  }
  void NovoItem(const std::string& venda, const std::string& status, double q, double vu, double vd = 0,
                const std::string& extra = "") {
    TJsonObject i;
    i.Put("hibrido_venda_id", venda).Put("quantidade", q).Put("valor_unitario", vu).Put("valor_final", vu);
    i.Put("vl_desconto", vd).Put("promocional", "false").Put("custo_unitario", 10).Put("aliq_icms", 18);
    // An empty status is not written at all, which makes the row one without a status instead of
    // one holding an empty text.
    if (!status.empty()) i.Put("status", status);
    CalcularItem(i);
    TConexao c;
    c.Inserir("venda_itens", i);
    // Extra columns are set after the calculation and directly in SQL, so CalcularItem cannot
    // recompute or clear them. The row just inserted is found by its highest id.
    if (!extra.empty()) banco.Executar("update venda_itens set " + extra + " where hibrido_id = (select max(hibrido_id) from venda_itens)");
  }
  std::string Venda(const std::string& venda, const std::string& coluna) {
    return banco.Valor("select " + coluna + " from vendas where hibrido_id = " + venda);
  }
  double VendaN(const std::string& venda, const std::string& coluna) {
    // The cast gives stod plain text to read; stod throws when it finds no number, so an unusable
    // total ends the test instead of passing as 0.
    return std::stod(banco.Valor("select cast(" + coluna + " as text) from vendas where hibrido_id = " + venda));
  }
};

TEST_F(FiscalBanco, RegraMaisNovaDoNcmEPadroes) {
  // NCM 22030000 has two rows, and the newer, 2, has two rules, of which 12 is the newer: 5403 and
  // 201. Rule 14 has cfop 0, so its csosn 300 is dropped together with it and both take the
  // standard values. Rule 13 keeps its cfop and leaves the csosn empty instead of borrowing the
  // default.
  banco.Executar(
      "insert into regra_ncm (id, ncm) values (1, '22030000'), (2, '22030000'), (3, '19059090'), (4, '04012010');"
      "insert into regra_tributacao (id, regra_ncm_id, cfop, csosn) values"
      " (10, 1, '5101', '101'), (11, 2, '5405', '500'), (12, 2, '5403', '201'), (13, 3, '5102', null),"
      " (14, 4, '0', '300')");
  struct {
    const char* ncm;
    const char* cfop;
    const char* csosn;
  } casos[] = {
      {"22030000", "5403", "201"},        // the newest rule of the newest NCM row
      {"19059090", "5102", ""},           // a cfop without a csosn
      {"04012010", "5102", "102"},        // cfop 0 means the standard sale
      {"99999999", "5102", "102"},        // no rule
      {"' or ''='", "5102", "102"},       // the NCM is a value, never SQL
  };
  for (const auto& c : casos) {
    TJsonObject item;
    // The ICMS rate and PIS code are already set on the item, so they must come through unchanged
    // while the other codes and rates receive defaults.
    item.Put("ncm", c.ncm).Put("aliq_icms", 18).Put("cst_pis", "01");
    AplicarRegraTributacao(item);
    EXPECT_EQ(item.S("cfop"), c.cfop) << c.ncm;
    EXPECT_EQ(item.S("csosn"), c.csosn) << c.ncm;
    EXPECT_EQ(item.S("cst_ipi"), "99");
    EXPECT_EQ(item.S("cst_cofins"), "41");
    EXPECT_EQ(item.S("cst_pis"), "01");
    EXPECT_EQ(item.Ler("cst_icms").Stringify(), "\"\"");
    EXPECT_EQ(N(item, "aliq_icms"), 18);
    EXPECT_EQ(item.Ler("aliq_ibpt").Stringify(), "0.0");
    EXPECT_EQ(item.Ler("aliq_redicms").Stringify(), "0.0");
  }
  TJsonObject proprio;
  // The item's own cfop wins over the rule's, yet the csosn, which it lacks, still comes from rule
  // 12.
  proprio.Put("ncm", "22030000").Put("cfop", "5929");
  AplicarRegraTributacao(proprio);
  EXPECT_EQ(proprio.S("cfop"), "5929");
  EXPECT_EQ(proprio.S("csosn"), "201");
}

TEST_F(FiscalBanco, RateioGravaSoOsItensAbertos) {
  std::string v = NovaVenda(), outra = NovaVenda();
  NovoItem(v, "rascunho", 2, 30);
  NovoItem(v, "", 1, 40);  // no status: an open row too
  NovoItem(v, "cancelada", 1, 100);
  NovoItem(outra, "rascunho", 1, 100);
  // The open rows are worth 60 and 40, as in the arithmetic test above, so the same 10 % rates are
  // expected. Counting the cancelled row would make the base 200 and halve the discount rate.
  RatearValoresVenda(std::stoll(v), 10, 9, 0);
  // Joining a null with || gives null, and group_concat skips nulls, so without coalesce the
  // cancelled row would vanish from the result. The inner query sorts the rows so that they come
  // out in insertion order.
  EXPECT_EQ(banco.Valor("select group_concat(vl_desconto || '/' || coalesce(vl_frete, 'null') || '/' || coalesce(aliq_frete, 'null'), ' ') from "
                        "(select * from venda_itens where hibrido_venda_id = " + v + " order by hibrido_id)"),
            "6.0/5.4/10.0 4.0/3.6/10.0 0.0/null/null");
  EXPECT_EQ(banco.Valor("select count(*) from venda_itens where id is not null or promocao_id is not null"), "0")
      << "the spread writes its own columns only";
  EXPECT_EQ(banco.Valor("select vl_produtos || '/' || coalesce(aliq_frete, 'null') from venda_itens where "
                        "hibrido_venda_id = " + outra),
            "100.0/null");
}

TEST_F(FiscalBanco, TotalizaOsItensNaoCanceladosComEntrada) {
  std::string v = NovaVenda();
  NovoItem(v, "rascunho", 3, 9.99, 1, "vl_ipi = 1.5, vl_icms_st = 2, vl_acrescimo = 4, vl_seguro = 3, peso_bruto = 1.2");
  NovoItem(v, "", 1, 40);
  NovoItem(v, "cancelada", 1, 100);
  // The spread must run before the totals, which sum what it wrote on the items. With no discount
  // given, the first item's own discount of 3 is the only one.
  RatearValoresVenda(std::stoll(v), 0, 5, 2);
  TotalizarVenda(std::stoll(v), false, 250000);
  // goods 26.97 + 40, their discounts 3, freight 5, other expenses 2, IPI 1.5, ST 2
  EXPECT_DOUBLE_EQ(VendaN(v, "total_produtos"), 69.97);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_desconto"), 3.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_outras_despesas"), 2.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_frete"), 5.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_nota"), 77.47);  // insurance and additions stay out
  EXPECT_DOUBLE_EQ(VendaN(v, "total_acrescimo"), 4.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_seguro"), 3.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_entrada"), 25.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "meio_pagamento_id"), 1);
  // Net goods only: the bases were calculated when the items were entered, and the 5 of freight
  // spread afterwards does not enter them.
  EXPECT_DOUBLE_EQ(VendaN(v, "bc_icms"), 66.97);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_icms"), 12.05);  // 4.85 + 7.20
  EXPECT_DOUBLE_EQ(VendaN(v, "total_custo"), 40.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "peso_bruto"), 1.2);
  EXPECT_EQ(Venda(v, "status"), "rascunho");
}

// The only item is cancelled, so there is nothing to sum. The status changes, and the 90s stored
// by NovaVenda must not turn into zeros or nulls.
TEST_F(FiscalBanco, CancelarVendaSemItensSoMudaOStatus) {
  std::string v = NovaVenda();
  NovoItem(v, "cancelada", 1, 100);
  TotalizarVenda(std::stoll(v), true, 0);
  EXPECT_EQ(Venda(v, "status"), "inutilizada");
  EXPECT_DOUBLE_EQ(VendaN(v, "total_nota"), 90.0);
  EXPECT_DOUBLE_EQ(VendaN(v, "total_produtos"), 90.0);
}

// With the items table gone both functions must let the database error out. Swallowing it would
// look like a sale without items and let the caller go on with stale totals.
TEST_F(FiscalBanco, ConsultaQueFalhaChegaAoChamador) {
  banco.Executar("drop table venda_itens");
  EXPECT_THROW(TotalizarVenda(1, false, 0), ESQL);
  EXPECT_THROW(RatearValoresVenda(1, 1, 1, 1), ESQL);
}

}  // namespace
