/*
 * Checks the spelling of numbers and of amounts in reais as Portuguese words, comparing whole
 * strings so that plurals, connectives and rounding are all pinned.
 */
#include <gtest/gtest.h>

#include "extenso.h"

namespace {

TEST(Extenso, Moeda) {
  // The last group is joined with "e" when it is below 100 or an exact hundred: 1100 gives "mil e
  // cem", but 1250 gives "mil duzentos e cinquenta". "de" appears only when nothing follows the
  // millions or billions, so 2500000 goes without it. 0.999 rounds up to a full real and leaves no
  // cents.
  const std::pair<double, const char*> casos[] = {
      {1, "um real"},
      {2.5, "dois reais e cinquenta centavos"},
      {1000, "mil reais"},
      {1000000, "um milhão de reais"},
      {101, "cento e um reais"},
      {0.2, "vinte centavos"},
      {0.01, "um centavo"},
      {0, "zero reais"},
      {100, "cem reais"},
      {15, "quinze reais"},
      {21, "vinte e um reais"},
      {1001, "mil e um reais"},
      {1100, "mil e cem reais"},
      {1101, "mil cento e um reais"},
      {1250, "mil duzentos e cinquenta reais"},
      {200000, "duzentos mil reais"},
      {2000000, "dois milhões de reais"},
      {2500000, "dois milhões e quinhentos mil reais"},
      {1000001, "um milhão e um reais"},
      {1001000, "um milhão e mil reais"},
      {1000000000, "um bilhão de reais"},
      {1234567.89, "um milhão duzentos e trinta e quatro mil quinhentos e sessenta e sete reais e oitenta e nove centavos"},
      {1999.99, "mil novecentos e noventa e nove reais e noventa e nove centavos"},
      {1.005, "um real e um centavo"},  // rounded to cents on the decimal form
      {0.999, "um real"},
      {-3, "menos três reais"},
  };
  for (const auto& [v, esperado] : casos) EXPECT_EQ(ExtensoMoeda(v), esperado) << v;
}

TEST(Extenso, Numeros) {
  EXPECT_EQ(ExtensoNumero(0), "zero");
  EXPECT_EQ(ExtensoNumero(14), "quatorze");
  EXPECT_EQ(ExtensoNumero(110), "cento e dez");
  EXPECT_EQ(ExtensoNumero(2300), "dois mil e trezentos");
  EXPECT_EQ(ExtensoNumero(1000000000000), "um trilhão");
}

}  // namespace
