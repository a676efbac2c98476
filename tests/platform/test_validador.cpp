/*
 * Runs tables of document numbers through the CPF, CNPJ and GTIN validators and compares each
 * returned text with the expected one, empty for a valid number.
 */
#include <gtest/gtest.h>

#include "validador.h"

namespace {

struct Caso {
  const char* documento;
  const char* erro;  // "" when valid
};

TEST(Validador, CPF) {
  // For 529982247 the weighted sums are 295 and 347; their remainders by 11, 9 and 6, give the
  // digits 2 and 5.
  const Caso casos[] = {
      {"52998224725", ""},
      {"12345678909", ""},
      {"52998224724", "CPF inválido"},  // second digit wrong
      {"52998224715", "CPF inválido"},  // first digit wrong
      {"11111111111", "CPF inválido"},  // passes the arithmetic, never issued
      {"00000000000", "CPF inválido"},
      {"5299822472", "CPF inválido"},
      {"529.982.247-25", "CPF inválido"},  // digits only
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarCPF(c.documento), c.erro) << c.documento;
}

TEST(Validador, CNPJ) {
  const Caso casos[] = {
      {"11222333000181", ""},
      {"12345678000195", ""},
      {"11222333000182", "CNPJ inválido"},
      {"11222333000171", "CNPJ inválido"},
      {"00000000000000", "CNPJ inválido"},
      {"1122233300018", "CNPJ inválido"},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarCNPJ(c.documento), c.erro) << c.documento;
}

TEST(Validador, GTIN) {
  // 789100031550 is the first code without its last digit: twelve digits is an accepted length,
  // but its check digit would be 7, not 0.
  const Caso casos[] = {
      {"7891000315507", ""}, {"7891000315508", "GTIN inválido"}, {"96385074", ""},
      {"036000291452", ""},  {"17891000315504", ""},             {"789100031550", "GTIN inválido"},
      {"", "GTIN inválido"}, {"SEM GTIN", "GTIN inválido"},
  };
  for (const auto& c : casos) EXPECT_EQ(ValidarGTIN(c.documento), c.erro) << c.documento;
  // Weights 1 and 3 alternate: 18 + 3 * 18 = 72, and 8 more reach 80.
  EXPECT_EQ(DigitoGTIN("200123401599"), 8);
  // A character that is not a digit yields -1.
  EXPECT_EQ(DigitoGTIN("20012340159x"), -1);
}

}  // namespace
