// The shared receipt pieces: padding, columns that never cut a value,
// document numbers, dates and titles that fit the line.
#include <gtest/gtest.h>

#include "cupom_fixture.h"
#include "report.escpos.h"

using CupomComum = TCupomTeste;

// Widths count characters, not bytes: "ção" takes five bytes in UTF-8 but gets one space in a
// field of 4. Text that is too long keeps its beginning on either side, and a zero or negative
// width gives "".
TEST_F(CupomComum, Alinhamento) {
  struct Caso {
    const char* texto;
    int largura;
    const char* direita;
    const char* esquerda;
  } casos[] = {
      {"abc", 5, "  abc", "abc  "},  {"abcdef", 3, "abc", "abc"}, {"ção", 4, " ção", "ção "},
      {"abc", 0, "", ""},            {"abc", -4, "", ""},         {"", 2, "  ", "  "},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(AlinharDireita(c.texto, c.largura), c.direita) << c.texto << " " << c.largura;
    EXPECT_EQ(AlinharEsquerda(c.texto, c.largura), c.esquerda) << c.texto << " " << c.largura;
  }
}

// A value wider than its field takes the padding of the fields before it
// (the nearest first); a label is cut; with no padding left the line grows.
TEST_F(CupomComum, ColunasNuncaCortamValores) {
  // The value needs 11 columns and has 7; the 4 missing ones come from the label's padding, 10 - 6
  // = 4, so nothing is left between them.
  EXPECT_EQ(Colunas({{"Total:", 10, false}, {"R$ 1.234,56", 7}}), "Total:R$ 1.234,56");
  EXPECT_EQ(Colunas({{"Total:", 12, false}, {"R$ 1,00", 4}}), "   Total:R$ 1,00");
  EXPECT_EQ(Colunas({{"Sub-Total", 7, false}}), "Sub-Tot");
  // The last value lacks 11 columns: the empty field gives its 10 and "R$ 10,00" gives 1 of its 8,
  // leaving 7. The padding of "1,5" is not touched.
  EXPECT_EQ(Colunas({{"1,5", 10}, {" x ", 3, false}, {"R$ 10,00", 16}, {"", 10}, {"R$ 123.456,00", 2}}),
            "       1,5 x        R$ 10,00R$ 123.456,00");
  // No field has padding to give, so both values print whole and the line grows, even with a
  // negative width.
  EXPECT_EQ(Colunas({{"12345", 3}, {"99", -1}}), "1234599");
  // The fourth member puts the padding after the text: "ab" and two spaces, then "1" aligned right
  // in 2.
  EXPECT_EQ(Colunas({{"ab", 4, false, true}, {"1", 2}}), "ab   1");
}

TEST_F(CupomComum, NumerosEDatas) {
  EXPECT_EQ(NumeroDocumento(3, 42), "003000000042");
  // The fields are 3 digits for the series and 9 for the document; larger numbers stay whole, and
  // the result grows to 14 digits instead of losing any.
  EXPECT_EQ(NumeroDocumento(1234, 1234567890), "1234" "1234567890");
  EXPECT_EQ(ComZeros(345, 12), "000000000345");
  // The sign is not counted in the width: three digits follow the minus.
  EXPECT_EQ(ComZeros(-5, 3), "-005");
  struct Caso {
    const char* texto;
    const char* vencimento;
    const char* local;
  } casos[] = {
      // A server date-time without a zone is UTC: 21:00 of the day before here.
      {"2024-04-05", "05/04/2024", "04/04/2024 21:00"},
      {"2024-04-05 00:00:00.000", "05/04/2024", "04/04/2024 21:00"},
      {"2024-03-05T17:07:00.000Z", "05/03/2024", "05/03/2024 14:07"},
      {"", "", ""},
      {"amanhã", "", ""},
      {"2024-13-40", "", ""},
  };
  // A due date keeps the day as written, while ComoDataLocal moves the instant to the fixture's
  // zone, three hours behind UTC. An instalment shown through the latter would fall due a day
  // early.
  for (const Caso& c : casos) {
    EXPECT_EQ(ComoVencimento(c.texto), c.vencimento) << c.texto;
    EXPECT_EQ(ComoDataLocal(c.texto), c.local) << c.texto;
  }
}

// The helpers take no width, so DefinirColunas must come first. At 32 columns the DEVOLUÇÃO title,
// 34 characters when spaced, loses its letter spacing; CONTRA-VALE, with 29, keeps it. Expanded
// type leaves 16 characters: SEM VALOR FISCAL fits exactly without its padding, and the 22 of the
// exchange band force normal type. The paragraph flows again across its pieces, so "duplicata"
// joins the next line.
TEST_F(CupomComum, TitulosCabemNaLinha) {
  for (int cols : {48, 32}) {
    DefinirColunas(cols);
    TLinhasCupom l;
    TituloCupom(l, "*** D E V O L U Ç Ã O  (TROCA) ***");
    TituloCupom(l, "*** C O N T R A - V A L E ***");
    LinhaSemValorFiscal(l);
    FaixaInvertida(l, "COMPROVANTE PARA TROCA", 0);
    ParagrafoCentrado(l, {"Reconheço(emos) a exatidão desta duplicata", "ou a sua ordem."});
    std::vector<std::string> esperado;
    if (cols == 48)
      esperado = {"</ce><n>*** D E V O L U Ç Ã O  (TROCA) ***</N>", "</ce><n>*** C O N T R A - V A L E ***</N>",
                  "<in><e></ce>    SEM VALOR FISCAL    </e></in>", "<in><e></ce>COMPROVANTE PARA TROCA</e></in>",
                  "</ce><n>Reconheço(emos) a exatidão desta duplicata</N>", "</ce><n>ou a sua ordem.</N>"};
    else
      esperado = {"</ce><n>*** DEVOLUÇÃO (TROCA) ***</N>", "</ce><n>*** C O N T R A - V A L E ***</N>",
                  "<in><e></ce>SEM VALOR FISCAL</e></in>", "<in></ce>COMPROVANTE PARA TROCA</in>",
                  "</ce><n>Reconheço(emos) a exatidão desta</N>", "</ce><n>duplicata ou a sua ordem.</N>"};
    EXPECT_EQ(l.Linhas(), esperado) << cols;
  }
}
