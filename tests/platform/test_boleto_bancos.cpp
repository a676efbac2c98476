// The banks' boleto rules, each case checked against digits this file works
// out by itself from the banks' published layouts: the due-date factor from
// the calendar, the barcode's general digit, the digitable line's three
// mod-10 digits and each bank's own check digits.
#include <gtest/gtest.h>

#include <string>

#include "boleto.bancos.h"
#include "boleto_conferencia.h"

namespace {

using conferencia::Fator;
using conferencia::Mod10;
using conferencia::SomaPesos;

// A remainder of 0 or 1 would give 11 or 10, which do not fit one digit, so both become 0; a
// remainder of 2 gives 9.
int Mod11Zero(const std::string& d) {
  int r = 11 - SomaPesos(d, 2, 9) % 11;
  return r > 9 ? 0 : r;
}

// Zeros go on the left: "501" in 11 places is "00000000501". s must not be longer than n, because
// the unsigned difference would wrap to a huge length instead of cutting the text.
std::string Pad(const std::string& s, size_t n) { return std::string(n - s.size(), '0') + s; }

std::string DV(int d) { return std::to_string(d); }

// The free field as each bank publishes it, with its own digits.
struct TEsperado {
  // livre is the 25 digits that go into the barcode; nossoNumero is the punctuated form with its
  // check digit.
  std::string livre, nossoNumero;
};

// The digit covers carteira and number with weights 2 to 7 and appears only in the printed form,
// not in the free field. A remainder of 1 would give 10, hence the letter P. The field adds up as
// 4 + 2 + 11 + 7 + 1 = 25.
TEsperado Bradesco(const TContaBoleto& c, const std::string& nn) {
  std::string cart = Pad(c.carteira, 2), nosso = Pad(nn, 11);
  int r = SomaPesos(cart + nosso, 2, 7) % 11;
  std::string dv = r == 0 ? "0" : r == 1 ? "P" : DV(11 - r);
  return {Pad(c.agencia, 4) + cart + nosso + Pad(c.conta, 7) + "0", cart + "/" + nosso + "-" + dv};
}

// Five carteiras take their digit from carteira and number alone; the others put branch and
// account in front. That digit goes into both the free field and the printed number, and a second
// one covers just branch and account. Widths: 3 + 8 + 1 + 4 + 5 + 1 + 3 = 25.
TEsperado Itau(const TContaBoleto& c, const std::string& nn) {
  std::string ag = Pad(c.agencia, 4), conta = Pad(c.conta, 5), cart = Pad(c.carteira, 3), nosso = Pad(nn, 8);
  bool especial = cart == "126" || cart == "131" || cart == "146" || cart == "150" || cart == "168";
  std::string dac = DV(Mod10(especial ? cart + nosso : ag + conta + cart + nosso));
  return {cart + nosso + dac + ag + conta + DV(Mod10(ag + conta)) + "000", cart + "/" + nosso + "-" + dac};
}

// The number is cut in three with "1" and "4" set between the parts: 123456789012345 goes in as
// 123 1 456 4 789012345. The last digit covers the 24 before it, so it has to be computed once
// they are all in place. The printed form puts "14" in front of the whole number and has a digit
// of its own.
TEsperado Caixa(const TContaBoleto& c, const std::string& nn) {
  std::string ced = Pad(c.codigoCedente, 6), nosso = Pad(nn, 15);
  std::string f = ced + DV(Mod11Zero(ced)) + nosso.substr(0, 3) + "1" + nosso.substr(3, 3) + "4" + nosso.substr(6);
  return {f + DV(Mod11Zero(f)), "14" + nosso + "-" + DV(Mod11Zero("14" + nosso))};
}

// The number is built from the two-digit year, a "2" and five digits, so 501 in 2024 is 24200501
// plus a digit that also covers agency, post and beneficiary. It prints as 24/200501-d. comValor
// sets a flag inside the free field, so a zero amount changes the closing digit as well.
TEsperado Sicredi(const TContaBoleto& c, const std::string& nn, int ano, bool comValor) {
  std::string coop = Pad(c.agencia, 4), posto = Pad(c.digitoAgencia, 2), ced = Pad(c.codigoCedente, 5);
  std::string base = Pad(std::to_string(ano % 100), 2) + "2" + Pad(nn, 5);
  std::string nosso = base + DV(Mod11Zero(coop + posto + ced + base));
  std::string f = "11" + nosso + coop + posto + ced + (comValor ? "1" : "0") + "0";
  return {f + DV(Mod11Zero(f)), nosso.substr(0, 2) + "/" + nosso.substr(2, 6) + "-" + nosso.substr(8)};
}

// The weights 3, 1, 9, 7 repeat from the left, so the padding decides which weight each digit
// meets: the beneficiary takes 10 places in this sum but 7 in the free field. For kBancoob and
// number 501 the sum is 221, the remainder 1 and the digit 0.
TEsperado Bancoob(const TContaBoleto& c, const std::string& nn) {
  std::string coop = Pad(c.agencia, 4), cliente = Pad(c.codigoCedente, 10), nosso = Pad(nn, 7);
  std::string base = coop + cliente + nosso;
  const int pesos[] = {3, 1, 9, 7};
  int soma = 0;
  for (size_t i = 0; i < base.size(); ++i) soma += (base[i] - '0') * pesos[i % 4];
  int r = soma % 11;
  std::string dv = DV(r == 0 || r == 1 ? 0 : 11 - r);
  return {Pad(c.carteira, 1) + coop + Pad(c.modalidade, 2) + Pad(c.codigoCedente, 7) + nosso + dv + "001",
          nosso + "-" + dv};
}

// bancoBarras is kept apart from conta.banco because the two can differ: an account of bank 11 is
// expected to carry 237 in its barcode.
struct TCaso {
  const char* nome;
  TContaBoleto conta;
  std::string nossoNumero;
  TDataBoleto vencimento;
  int64_t centavos;
  const char* banco;
  int bancoBarras;
};

// The year 2024 has to match the issue date that TabelaPorBanco gives each title. A bank without a
// case here falls through to the Bancoob rules, so a new one needs its own case.
TEsperado Esperado(const TCaso& c) {
  switch (c.conta.banco) {
    case 11:
    case 237: return Bradesco(c.conta, c.nossoNumero);
    case 341: return Itau(c.conta, c.nossoNumero);
    case 104: return Caixa(c.conta, c.nossoNumero);
    case 748: return Sicredi(c.conta, c.nossoNumero, 2024, c.centavos > 0);
    default: return Bancoob(c.conta, c.nossoNumero);
  }
}

const TContaBoleto kBradesco{237, "1234", "0", "0012345", "7", "12345", "", "09"};
const TContaBoleto kItau{341, "0057", "", "12345", "7", "12345", "", "109"};
// The letters in this carteira do no harm to the expected digits, since Caixa() does not read the
// field.
const TContaBoleto kCaixa{104, "1234", "", "123456", "0", "123456", "", "RG"};
const TContaBoleto kSicredi{748, "0165", "02", "12345", "", "12345", "", "1"};
const TContaBoleto kBancoob{756, "4133", "", "12345", "6", "1234567", "01", "1"};

}  // namespace

// A table per bank, due before and after the factor began again; every
// digit checked against this file's own reckoning.
TEST(BoletoBancos, TabelaPorBanco) {
  TContaBoleto bradesco11 = kBradesco;
  bradesco11.banco = 11;
  // Carteira 175 is not among the five exceptions in Itau(), so its digit still covers branch and
  // account; itau126 is the one that takes the shorter sum.
  TContaBoleto itauEspecial = kItau;
  itauEspecial.carteira = "175";
  TContaBoleto itau126 = kItau;
  itau126.carteira = "126";
  // Besides dates on both sides of the restart, the rows fill fields to their limit, such as
  // eleven nines for 237 and ten digits of centavos for 756, and a zero amount turns the 748 flag
  // off.
  const TCaso casos[] = {
      {"237 antes", kBradesco, "501", {2024, 3, 5}, 10000, "237-2", 237},
      {"237 depois", kBradesco, "99999999999", {2025, 2, 22}, 123456, "237-2", 237},
      {"237 resto 1", kBradesco, "2", {2025, 3, 1}, 1, "237-2", 237},
      {"11 como 237", bradesco11, "502", {2025, 2, 21}, 3000, "237-2", 237},
      {"104 antes", kCaixa, "501", {2024, 2, 29}, 10000, "104-0", 104},
      {"104 depois", kCaixa, "123456789012345", {2027, 6, 30}, 999999, "104-0", 104},
      {"341 antes", kItau, "12345678", {2023, 12, 31}, 5050, "341-7", 341},
      {"341 depois", itauEspecial, "501", {2025, 2, 23}, 2000, "341-7", 341},
      {"341 carteira 126", itau126, "501", {2026, 1, 10}, 2000, "341-7", 341},
      {"748 antes", kSicredi, "501", {2024, 4, 4}, 2000, "748-X", 748},
      {"748 depois", kSicredi, "99999", {2025, 3, 10}, 0, "748-X", 748},
      {"756 antes", kBancoob, "501", {2025, 1, 31}, 2000, "756-0", 756},
      {"756 depois", kBancoob, "9999999", {2030, 12, 31}, 9999999999, "756-0", 756},
  };
  for (const TCaso& c : casos) {
    SCOPED_TRACE(c.nome);
    TTituloBoleto t{c.nossoNumero, c.vencimento, {2024, 1, 30}, c.centavos};
    TCodigoBoleto r;
    std::string erro;
    ASSERT_TRUE(CalcularBoleto(c.conta, t, r, erro)) << erro;
    TEsperado e = Esperado(c);
    // This checks the test's own reckoning first; the fixed offsets used on the barcode below hold
    // only with 25 digits here.
    ASSERT_EQ(e.livre.size(), 25u);
    EXPECT_EQ(r.campoLivre, e.livre);
    EXPECT_EQ(r.nossoNumero, e.nossoNumero);
    // With carteira 09 and number 2 the sum is 9*7 + 2*2 = 67, which leaves 1 when divided by 11.
    // The literal pins the P without relying on the helper.
    if (std::string(c.nome) == "237 resto 1") {
      EXPECT_EQ(r.nossoNumero, "09/00000000002-P");
    }
    EXPECT_EQ(r.banco, c.banco);
    const int fator = Fator(c.vencimento.ano, c.vencimento.mes, c.vencimento.dia);
    EXPECT_EQ(r.fator, fator);
    // These are the 43 digits without the general one: 3 + 1 + 4 + 10 + 25. The general digit is
    // reckoned over them and only then inserted at index 4, which makes 44.
    std::string sem = std::to_string(c.bancoBarras) + "9" + Pad(std::to_string(fator), 4) +
                      Pad(std::to_string(c.centavos), 10) + e.livre;
    const int geral = conferencia::DigitoGeral(sem);
    const std::string barras = sem.substr(0, 4) + DV(geral) + sem.substr(4);
    EXPECT_EQ(r.barras, barras);
    // The free field starts at index 19 and is split 5, 10 and 10 over the three groups, the first
    // led by bank and currency digits. Each group gets its mod-10 digit before the dots are
    // placed. The line ends with the general digit and the 14 digits of factor and amount, so its
    // order differs from the barcode's.
    std::string c1 = barras.substr(0, 4) + barras.substr(19, 5), c2 = barras.substr(24, 10),
                c3 = barras.substr(34, 10);
    c1 += DV(Mod10(c1));
    c2 += DV(Mod10(c2));
    c3 += DV(Mod10(c3));
    EXPECT_EQ(r.linhaDigitavel, c1.substr(0, 5) + "." + c1.substr(5) + " " + c2.substr(0, 5) + "." + c2.substr(5) +
                                    " " + c3.substr(0, 5) + "." + c3.substr(5) + " " + DV(geral) + " " +
                                    barras.substr(5, 14));
  }
}

TEST(BoletoBancos, FatorNaVirada) {
  EXPECT_EQ(FatorVencimento({2000, 7, 3}), 1000);
  EXPECT_EQ(FatorVencimento({2025, 2, 21}), 9999);
  // After 9999 the count goes back to 1000, so this date shares its factor with 2000-07-03; a
  // factor alone does not identify a due date.
  EXPECT_EQ(FatorVencimento({2025, 2, 22}), 1000);
  EXPECT_EQ(FatorVencimento({2025, 2, 23}), 1001);
  EXPECT_EQ(FatorVencimento({2000, 7, 2}), 0);
}

// A field wider than its bank's room, a letter where digits go, a bank
// without rules, a due date before the factor: refused, naming the field.
TEST(BoletoBancos, RecusasNomeiamOCampo) {
  // Each account below is a valid one with a single field spoiled, so the message can only come
  // from that field.
  TContaBoleto semAgencia = kBradesco;
  semAgencia.agencia = "";
  TContaBoleto agenciaLonga = kBradesco;
  agenciaLonga.agencia = "12345";
  TContaBoleto contaLetra = kItau;
  contaLetra.conta = "12A45";
  TContaBoleto bb = kBradesco;
  bb.banco = 1;
  TContaBoleto cedente = kCaixa;
  cedente.codigoCedente = "1234567";
  const struct {
    TContaBoleto conta;
    std::string nosso;
    TDataBoleto vencimento;
    int64_t centavos;
    const char* erro;
  } casos[] = {
      {kItau, "123456789012", {2025, 3, 1}, 100, "Nosso número \"123456789012\" não cabe em 8 dígitos"},
      {kSicredi, "100000", {2025, 3, 1}, 100, "Nosso número \"100000\" não cabe em 5 dígitos"},
      {semAgencia, "1", {2025, 3, 1}, 100, "Agência não informado"},
      {agenciaLonga, "1", {2025, 3, 1}, 100, "Agência \"12345\" não cabe em 4 dígitos"},
      {contaLetra, "1", {2025, 3, 1}, 100, "Conta \"12A45\" não é numérico"},
      {cedente, "1", {2025, 3, 1}, 100, "Beneficiário \"1234567\" não cabe em 6 dígitos"},
      {bb, "1", {2025, 3, 1}, 100, "Banco 1 sem boleto"},
      {kBancoob, "1", {1999, 3, 1}, 100, "Vencimento fora do período do boleto"},
      {kBancoob, "1", {2025, 3, 1}, 10000000000, "Valor não cabe no boleto"},
  };
  // The messages are compared whole, so the field's name, the quoted value and the width in them
  // are all part of what is tested.
  for (const auto& c : casos) {
    TCodigoBoleto r;
    std::string erro;
    EXPECT_FALSE(CalcularBoleto(c.conta, {c.nosso, c.vencimento, {2024, 1, 1}, c.centavos}, r, erro)) << c.erro;
    EXPECT_EQ(erro, c.erro);
  }
  // Leading zeros are not digits that count.
  TCodigoBoleto r;
  std::string erro;
  // This number is 12 characters long, like the one refused above, but only 8 of them count once
  // the zeros are dropped.
  EXPECT_TRUE(CalcularBoleto(kItau, {"000012345678", {2025, 3, 1}, {2024, 1, 1}, 100}, r, erro)) << erro;
}

// Start, 22 pairs of five bars and five spaces, stop; 2 wide of each five.
TEST(BoletoBancos, ElementosI2of5) {
  // An even count is needed because digits are encoded in pairs, one in the bars and the other in
  // the spaces.
  std::vector<int> e = ElementosI2of5(std::string(44, '0'));
  ASSERT_EQ(e.size(), 4u + 22 * 10 + 3);
  EXPECT_EQ(std::vector<int>(e.begin(), e.begin() + 4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(std::vector<int>(e.end() - 3, e.end()), (std::vector<int>{3, 1, 1}));
  // "0" is narrow narrow wide wide narrow, bars and spaces interleaved.
  EXPECT_EQ(std::vector<int>(e.begin() + 4, e.begin() + 14), (std::vector<int>{1, 1, 1, 1, 3, 3, 3, 3, 1, 1}));
  int largura = 0;
  for (int x : e) largura += x;
  // Each digit has three narrow elements of 1 and two wide of 3, which is 9, so a pair takes 18
  // whatever its digits are. The total is 4 + 22*18 + 5 = 405.
  EXPECT_EQ(largura, 4 + 22 * (2 * (3 * 1 + 2 * 3)) + 5);
}
