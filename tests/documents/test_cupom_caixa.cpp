// The cash withdrawal and supply receipt, as text and as printed bytes.
#include <gtest/gtest.h>

#include "cupom_fixture.h"
#include "report.escpos.caixa.h"

namespace {

// Each call builds a new record, so a test may change one, as ImpressoEmTresLarguras does with the
// amount, without touching the others. The creation time, 17:07 UTC, is the same minute as the
// fixture's fixed clock.
TJsonObject Movimento() {
  TJsonObject m = TJsonObject::Parse(
      R"({"operador_id":1,"n_operador":"Maria Souza","caixa_id":12,"id":345,)"
      R"("datacriacao":"2024-03-05T17:07:00.000Z","valor":50,"obs":"troco do dia",)"
      R"("pessoa_id":8,"n_pessoa":"Joao Lima"})");
  m.Put("empresa", EmpresaCupom());
  return m;
}

// Splits at each CR LF and keeps blank lines as "", so the indexes in the test below count them
// too: "a\r\n\r\n" gives {"a", ""}. Text after the last CR LF is not returned; it leaves i short
// of the size and fails the expectation.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> r;
  size_t i = 0;
  for (size_t j; (j = texto.find("\r\n", i)) != std::string::npos; i = j + 2) r.push_back(texto.substr(i, j - i));
  EXPECT_EQ(i, texto.size()) << "every line ends in CR LF";
  return r;
}

}  // namespace

using CupomCaixa = TCupomTeste;

TEST_F(CupomCaixa, SangriaESuprimentoNoTexto) {
  DefinirColunas(48);
  std::string sangria, suprimento;
  MontarCupomSaidaCaixa(Movimento(), true, sangria);
  MontarCupomSaidaCaixa(Movimento(), false, suprimento);
  std::vector<std::string> l = Linhas(sangria);
  ASSERT_GE(l.size(), 20u);
  EXPECT_EQ(l[0], "</zera>");
  EXPECT_EQ(l[1], "</ce><e><n>Loja Exemplo</N></e>");
  EXPECT_EQ(l[4], "<c></ce>Rua das Flores,100</c>");
  EXPECT_EQ(l[6], "</ce><n>*** S A N G R I A ***</N>");
  // In expanded type a 48-column line holds 24 characters, and 4 + 16 + 4 fills it, so the
  // inverted band spans the paper.
  EXPECT_EQ(l[8], "<in><e></ce>    SEM VALOR FISCAL    </e></in>");
  EXPECT_EQ(l[10], "</fn><ae>Operador :1 Maria Souza</ae>");
  EXPECT_EQ(l[11], "</fn><n><ae>Caixa ID: 12</ae></n>");
  // 17:07 UTC is 14:07 in São Paulo; the date ends at column 48.
  EXPECT_EQ(l[12], "</fn><ae>N. Doc.:345             Emissão:05/03/2024 14:07</ae>");
  // 24 spaces, 6 for the label, 10 spaces and 8 for the amount make 48, which puts the last digit
  // in the last column.
  EXPECT_EQ(l[14], "<ad>" + std::string(24, ' ') + "Valor:" + std::string(10, ' ') + "R$ 50,00</ad>");
  EXPECT_EQ(l[16], "</ce><n>troco do dia</N>");
  EXPECT_EQ(l[17], "");
  // The barcode carries the movement's id, 345, filled with zeros to 12 digits.
  EXPECT_EQ(l[18], "<code128>000000000345</code128>");
  EXPECT_EQ(l[21], "</ce><c>(8)Joao Lima</c>");
  EXPECT_EQ(l[23], "</fb></ce>www.talmera.com.br");
  EXPECT_EQ(l[25], "</fb></ce>Usuario maria");
  EXPECT_EQ(l[26], "</fb></ce>Impresso em 05/03/2024 14:07 Term: 007 CAIXA 2");
  EXPECT_EQ(l.back(), "</corte_total>");
  // The line breaks on both sides prove that the title stands alone on its line. Only the second
  // argument differs between the two calls, so it is what selects the title.
  EXPECT_NE(suprimento.find("\r\n</ce><n>*** S U P R I M E N T O ***</N>\r\n"), std::string::npos);
  EXPECT_EQ(suprimento.find("S A N G R I A"), std::string::npos);
}

// A reply without the movement's keys still gives a receipt, with empty
// fields, zero amounts and no date (never today's).
TEST_F(CupomCaixa, RegistroVazio) {
  DefinirColunas(48);
  std::string texto;
  // The company is a string where an object is expected, and the date cannot be parsed; both must
  // end as empty fields.
  MontarCupomSaidaCaixa(TJsonObject::Parse(R"({"empresa":"texto","datacriacao":"ontem"})"), true, texto);
  // With no number and no date, their 16 columns each become padding before the second label: 8 +
  // 32 + 8 is still 48.
  EXPECT_NE(texto.find("</fn><ae>N. Doc.:" + std::string(32, ' ') + "Emissão:</ae>"), std::string::npos);
  EXPECT_NE(texto.find("R$ 0,00</ad>"), std::string::npos);
  EXPECT_NE(texto.find("<code128>000000000000</code128>"), std::string::npos);
  EXPECT_EQ(texto.find("05/03/2024 14:07\r\n</fb>"), std::string::npos);
  EXPECT_NE(texto.find("</ce><e><n></N></e>"), std::string::npos);
}

// The bytes on the printer at the three usual widths.
TEST_F(CupomCaixa, ImpressoEmTresLarguras) {
  for (int cols : {48, 42, 32}) {
    SCOPED_TRACE(cols);
    DefinirColunas(cols);
    TJsonObject m = Movimento();
    m.Put("valor", 1234567.5);
    std::string texto;
    MontarCupomSaidaCaixa(m, true, texto);
    // Cleared on each pass, so that the list compared below holds only the reprint question of
    // this width.
    dialogos_.Limpar();
    std::vector<std::string> t = Imprimir(texto, "Sangria", cols);
    // The footer with the nickname has 46 characters, while font B at 32 columns holds 32 * 4 / 3
    // = 42, so it is exempt from the width check.
    VerificarTranscricao(t, cols, {"Term: 007 CAIXA 2"});
    EXPECT_EQ(dialogos_.Textos(), std::vector<std::string>{"Reemprimir Sangria?"});
    EXPECT_EQ(Contar(t, "[corte total]"), 1);
    EXPECT_EQ(Contar(t, "[code128 B 000000000345]"), 1);
    TEstilo titulo = EstiloDe(t, "*** S A N G R I A ***");
    EXPECT_TRUE(titulo.achado && titulo.negrito && titulo.alinhamento == "centro");
    TEstilo faixa = EstiloDe(t, "SEM VALOR FISCAL");
    EXPECT_TRUE(faixa.achado && faixa.invertido && faixa.expandido && faixa.alinhamento == "centro");
    EXPECT_TRUE(EstiloDe(t, "www.talmera.com.br").fonteB);
    EXPECT_NE(LinhaCom(t, "Emissão:05/03/2024 14:07"), "");
    // The amount prints whole and ends the line at the last column.
    std::string valor = SemMarcas(LinhaCom(t, "Valor:"));
    EXPECT_EQ(TamanhoUtf8(valor), static_cast<size_t>(cols)) << valor;
    EXPECT_TRUE(TerminaCom(valor, "R$ 1.234.567,50")) << valor;
  }
}

// The last argument of Imprimir turns off cortarpapel in the printer settings, and no cut may then
// reach the port. ImpressoEmTresLarguras covers the opposite case, with exactly one cut.
TEST_F(CupomCaixa, SemCortePapel) {
  DefinirColunas(48);
  std::string texto;
  MontarCupomSaidaCaixa(Movimento(), false, texto);
  EXPECT_EQ(Contar(Imprimir(texto, "Sangria", 48, false), "[corte total]"), 0);
}
