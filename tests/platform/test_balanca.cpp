/*
 * Exercises the reading of 13-digit scale labels. A reader is built from a layout mask, reports
 * through Valido whether that mask is usable, and Ler cuts a label by it into a product code plus
 * either a weight or a total. The tests cover masks that agree on the same label, labels that must
 * be refused with an exact message, and masks that must be rejected.
 */
#include <gtest/gtest.h>

#include "balanca.h"

namespace {

// Labels with their real EAN-13 check digits.
struct Caso {
  const char* padrao;
  const char* etiqueta;
  const char* codigo;
  double peso;
  double total;
};

TEST(Balanca, LeEtiquetas) {
  // With 2CCCCCCPPPPPD, 2000789012506 splits into 2, 000789, 01250 and 6, so the weight is 1.250
  // kg. The short mask 20 leaves five code digits: 20, 12345, 01599, 9.
  const Caso casos[] = {
      {"2", "2001234015998", "001234", 0, 15.99},              // the usual layout: price
      {" 2 ", "2001234015998", "001234", 0, 15.99},
      {"2CCCCCCTTTTTD", "2001234015998", "001234", 0, 15.99},
      {"2CCCCCCPPPPPD", "2000789012506", "000789", 1.25, 0},  // weight in kg
      {"2cccccCppppPd", "2000789012506", "000789", 1.25, 0},
      {"2CCCC0TTTTTTD", "2123400015998", "1234", 0, 15.99},    // filler digit
      {"20", "2012345015999", "12345", 0, 15.99},
      {"2CCCCCCXTTTTD", "2001234015998", "001234", 0, 15.99},  // scale's own digit skipped
  };
  for (const auto& c : casos) {
    TLeitorBalanca leitor(c.padrao);
    ASSERT_TRUE(leitor.Valido()) << c.padrao;
    TEtiquetaBalanca e;
    // Starts non-empty to show that a successful read clears the message.
    std::string erro = "x";
    ASSERT_TRUE(leitor.Ler(c.etiqueta, e, &erro)) << c.padrao << " " << c.etiqueta << " " << erro;
    EXPECT_EQ(erro, "");
    EXPECT_EQ(e.Codigo, c.codigo) << c.padrao;
    EXPECT_DOUBLE_EQ(e.Peso, c.peso) << c.padrao;
    EXPECT_DOUBLE_EQ(e.Total, c.total) << c.padrao;
  }
  EXPECT_EQ(TLeitorBalanca("2").Layout(), "2CCCCCCTTTTTD");
  EXPECT_EQ(TLeitorBalanca("20").Prefixo(), "20");
}

TEST(Balanca, RecusaEtiquetasErradas) {
  TLeitorBalanca leitor("2");
  const std::pair<const char*, const char*> casos[] = {
      {"2001234015997", "Dígito verificador da etiqueta de balança inválido"},
      {"7891000315507", "A etiqueta não começa com o prefixo da balança"},
      {"200123401599", "A etiqueta de balança deve ter 13 dígitos"},
      {"20012340159A8", "A etiqueta de balança deve ter apenas dígitos"},
  };
  for (const auto& [etiqueta, motivo] : casos) {
    TEtiquetaBalanca e;
    // A refused label must leave the caller's structure as it was.
    e.Codigo = "intocado";
    std::string erro;
    EXPECT_FALSE(leitor.Ler(etiqueta, e, &erro)) << etiqueta;
    EXPECT_EQ(erro, motivo);
    EXPECT_EQ(e.Codigo, "intocado");
  }
}

// 2CCCCCCCCCCCD has no price or weight, 2TTTTTTTTTTTD no code, and 2CCCCCCPPPPP no final D.
TEST(Balanca, PadroesInvalidos) {
  for (const char* p : {"", "ABC", "2CCCCCCCCCCCD", "2CCCCCCPPPPP", "2CCCCCDPPPPPD", "CCCCCCCPPPPPD", "2TTTTTTTTTTTD",
                        "1234567"}) {
    TLeitorBalanca leitor(p);
    EXPECT_FALSE(leitor.Valido()) << p;
    TEtiquetaBalanca e;
    EXPECT_FALSE(leitor.Ler("2001234015998", e)) << p;
  }
}

}  // namespace
