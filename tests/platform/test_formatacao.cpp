/*
 * Pins the text conversions for numbers, dates and strings, with a decimal comma, a point for
 * thousands and Portuguese day and month names. Most tests walk a table of inputs and exact
 * results. The Try functions report failure by returning false, the plain ones throw EConversao,
 * and the Def ones return a fallback. Two rounding rules live side by side: FormatFloat takes
 * halves away from zero, while ParaCurrency takes them to the even neighbour.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "formatacao.h"

namespace {

struct CasoMascara {
  const char* mascara;
  double valor;
  const char* esperado;
};

TEST(FormatFloat, MascarasDoPrograma) {
  // In a mask the point marks the decimals and a comma anywhere, even at the end, turns on
  // thousands grouping; the output swaps both signs. A 0 forces a digit and a # drops it when it
  // is not needed, so "#" shows nothing for zero. Digits beyond the mask are kept: "000000" prints
  // 1234567 whole. The sign is decided after rounding, so -0.001 with two decimals loses it, while
  // -0.0005 with three becomes -0,001.
  const CasoMascara casos[] = {
      {"#,##0.00", 1234.5, "1.234,50"},
      {"#,##0.00", 0, "0,00"},
      {"#,##0.00", -1234.567, "-1.234,57"},
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"#,##0.00", 999.995, "1.000,00"},
      {"#,##0.00", 0.5, "0,50"},
      {"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
      {"#,##0.00", -0.001, "0,00"},  // rounds to zero: no sign
      {"#0.000", 0.5, "0,500"},
      {"#0.000", 12.3456, "12,346"},
      {"#0.000", -0.0005, "-0,001"},
      {"0.00,", 1234.5, "1.234,50"},
      {"###,###,##0", 1234567, "1.234.567"},
      {"###,###,##0", 1234567890, "1.234.567.890"},
      {"###,###,##0", 0, "0"},
      {"###,###,##0", 12.5, "13"},
      {"000000", 42, "000042"},
      {"000000", 1234567, "1234567"},
      {"000000", -42, "-000042"},
      {"R$ #,##0.00,", 1234.5, "R$ 1.234,50"},
      {"R$ #,##0.00,", -5, "R$ -5,00"},
      {"% #0.00,", 12.345, "% 12,35"},
      {"% #0.00,", 1234.5, "% 1.234,50"},
      {"0.00 KB/s", 1536.25, "1536,25 KB/s"},
      {"#0.0000000", 1234.5, "1234,5000000"},
      {"#0.0000000", 0.12345678, "0,1234568"},
      {"0.", 2.5, "3"},
      {"0.0000", 2.34565, "2,3457"},
      {"000", 7, "007"},
      {"#,##0.,", 1234.5, "1.235"},
      {"#,##0.000,", 1234.5, "1.234,500"},
      {"#.##", 0.5, ",5"},
      {"0.##", 5, "5"},
      {"0.##", 5.1, "5,1"},
      {"#", 0, ""},
      {"0", 1e20, "100000000000000000000"},
      {"\"Total: \"0.00", 3, "Total: 3,00"},
      {"'n. '000", 12, "n. 012"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatFloat(c.mascara, c.valor), c.esperado) << c.mascara << " " << c.valor;
}

TEST(FormatFloat, ArredondaMetadeParaLongeDoZeroNaFormaDecimal) {
  // Rounding works on the shortest decimal form of the value, not on its binary expansion, which
  // is why 1.005 goes up. It also happens in one step: 0.0049 gives 0,00, whereas going through
  // 0.005 first would give 0,01.
  const CasoMascara casos[] = {
      {"0.00", 1.005, "1,01"},   // 1.005 is 1.00499999999999989... in binary
      {"0.00", 2.345, "2,35"},
      {"0.00", 0.125, "0,13"},
      {"0.00", -1.005, "-1,01"},
      {"0.00", 0.005, "0,01"},
      {"0.00", 0.0049, "0,00"},
      {"0.00", 0.0096, "0,01"},
      {"0.00", 0.096, "0,10"},
      {"0", 0.5, "1"},
      {"0", 1.5, "2"},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
      {"0.00", 9.995, "10,00"},
      {"0.00", 1000000000000.005, "1000000000000,01"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatFloat(c.mascara, c.valor), c.esperado) << c.mascara << " " << c.valor;
}

TEST(FormatFloat, Secoes) {
  // The sections are positive, negative and zero, in that order. The zero section is chosen after
  // rounding, so 0.001 with two decimals prints "zero". A negative section supplies its own
  // marking and gets no minus sign. Without a third section, zero uses the first.
  const CasoMascara casos[] = {
      {"0.00;(0.00);zero", 5, "5,00"},
      {"0.00;(0.00);zero", -5, "(5,00)"},
      {"0.00;(0.00);zero", 0, "zero"},
      {"0.00;(0.00);zero", 0.001, "zero"},
      {"0.00;;zero", -5, "-5,00"},  // empty negative section: the positive one
      {"0.00;(0.00)", 0, "0,00"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatFloat(c.mascara, c.valor), c.esperado) << c.mascara << " " << c.valor;
  // Values that are not finite ignore the mask.
  EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
  EXPECT_EQ(FormatFloat("0.00", -INFINITY), "-INF");
}

TEST(FloatToStr, MaisCurtoQueVoltaAoMesmoValor) {
  // Exponent form begins at 1E15 on the large side and is already used for 0.000001 on the small
  // side; 123456789012345 and 0.00001 are still written out.
  const std::pair<double, const char*> casos[] = {
      {1234.56, "1234,56"}, {0.1, "0,1"},     {-2, "-2"},
      {0, "0"},             {1e20, "1E20"},   {0.00001, "0,00001"},
      {0.000001, "1E-6"},   {1.5e-7, "1,5E-7"}, {0.1 + 0.2, "0,30000000000000004"},
      {123456789012345, "123456789012345"}, {1e15, "1E15"},
  };
  for (const auto& [v, esperado] : casos) {
    EXPECT_EQ(FloatToStr(v), esperado);
    // Compared exactly, not approximately: 0.1 + 0.2 needs all seventeen digits to come back as
    // the same double.
    EXPECT_EQ(StrToFloat(FloatToStr(v)), v);
  }
}

TEST(TryStrToFloat, VirgulaDecimal) {
  const std::pair<const char*, double> bons[] = {
      {"1234,56", 1234.56}, {" 12,5 ", 12.5}, {"-3", -3}, {"+2", 2}, {"1,5E3", 1500},
      {"1,", 1},            {",5", 0.5},      {"0", 0},
  };
  for (const auto& [t, v] : bons) {
    double r = -99;
    EXPECT_TRUE(TryStrToFloat(t, r)) << t;
    EXPECT_DOUBLE_EQ(r, v) << t;
  }
  // A point is refused even as a thousands separator, so text made by FormatFloat with grouping,
  // such as 1.234,5, cannot be read back here. The words inf and nan are refused too.
  for (const char* t : {"12.5", "", "  ", "abc", "1 2", "inf", "nan", ",", "-", "1,5E", "1.234,5", "12a"}) {
    double r = -99;
    EXPECT_FALSE(TryStrToFloat(t, r)) << t;
    // The output variable keeps its old value on failure, so callers can preset a default.
    EXPECT_EQ(r, -99) << t;
  }
  EXPECT_THROW(StrToFloat("12.5"), EConversao);
  EXPECT_EQ(StrToFloatDef("x", 7), 7);
}

TEST(StrToInt, Inteiros) {
  int64_t v = 0;
  EXPECT_TRUE(TryStrToInt(" -7 ", v));
  EXPECT_EQ(v, -7);
  EXPECT_TRUE(TryStrToInt("+5", v));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(StrToInt("42"), 42);
  // The twenty-digit number does not fit in 64 bits and must be refused, not wrapped or clamped.
  for (const char* t : {"4.2", "4,2", "", "99999999999999999999", "+-5", "12a"}) EXPECT_FALSE(TryStrToInt(t, v)) << t;
  EXPECT_THROW(StrToInt("x"), EConversao);
  EXPECT_EQ(StrToIntDef("x", 3), 3);
}

TEST(Currency, VezesDezMilComEmpateParaOPar) {
  // Currency holds ten-thousandths as an integer. 0.00015 scales to 1.5 and 0.00025 to 2.5, and
  // both give 2, the even neighbour; 1.234651 is past the tie and goes up to 12347.
  const std::pair<double, Currency> casos[] = {
      {0.00005, 0}, {0.00015, 2}, {0.00025, 2}, {-0.00005, 0}, {-0.00015, -2},
      {1.5, 15000}, {1.23456789, 12346}, {0, 0}, {-12.34, -123400}, {1.23455, 12346},
      {1.23465, 12346}, {1.234651, 12347}, {0.1 + 0.2, 3000}, {123456789.12345, 1234567891234},
      {0.00004, 0}, {-0.00006, -1},
  };
  for (const auto& [v, c] : casos) EXPECT_EQ(ParaCurrency(v), c) << v;
  // NaN has no integer value, and casting it is undefined in C++, so it needs its own path to 0.
  EXPECT_EQ(ParaCurrency(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(CurrencyParaDouble(12345), 1.2345);
}

TEST(FormatDateTime, FormatosDoPrograma) {
  TDateTime d = EncodeDateTime({2024, 2, 5, 9, 7, 3, 45});
  // mm means minutes when it follows the hour and month otherwise: in hhmmssddmmyyyy the first mm
  // gives 07 and the second 02. nn is always minutes. Single letters drop the leading zero, and
  // text in either kind of quotes is copied as it stands.
  const std::pair<const char*, const char*> casos[] = {
      {"dd/mm/yyyy hh:nn:ss", "05/02/2024 09:07:03"},
      {"dd-mm-yyyy hh:nn:ss", "05-02-2024 09:07:03"},
      {"yyyy-mm-dd hh:nn:ss.zzz", "2024-02-05 09:07:03.045"},
      {"hhmmssddmmyyyy", "09070305022024"},
      {"ddmmyyhhmm", "0502240907"},
      {"dd/mm/yyyy hh:mm", "05/02/2024 09:07"},
      {"yyyy-mm-dd", "2024-02-05"},
      {"mm/yyyy", "02/2024"},
      {"d/m/yy h:n:s", "5/2/24 9:7:3"},
      {"DD/MM/YYYY HH:NN", "05/02/2024 09:07"},
      {"yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", "2024-02-05T09:07:03.045Z"},
      {"dddd, d 'de' mmmm", "segunda-feira, 5 de fevereiro"},
      {"ddd dd/mmm", "seg 05/fev"},
  };
  for (const auto& [f, esperado] : casos) EXPECT_EQ(FormatDateTime(f, d), esperado) << f;
}

TEST(TryStrToDate, DatasEHoras) {
  // Fixes today at 1 June 2024, so that the century chosen for two-digit years does not depend on
  // the day the test runs: 24 becomes 2024 and 90 becomes 1990.
  Relogio::Fixar(std::chrono::sys_days{std::chrono::year{2024} / 6 / 1});
  TDateTime d = 0;
  EXPECT_TRUE(TryStrToDate("05/02/2024", d));
  EXPECT_EQ(d, EncodeDate(2024, 2, 5));
  EXPECT_TRUE(TryStrToDate(" 5/2/2024 ", d));
  EXPECT_EQ(d, EncodeDate(2024, 2, 5));
  EXPECT_TRUE(TryStrToDate("05/02/24", d));
  EXPECT_EQ(d, EncodeDate(2024, 2, 5));
  EXPECT_TRUE(TryStrToDate("05/02/90", d));
  EXPECT_EQ(d, EncodeDate(1990, 2, 5));
  // Refuses days that do not exist, other separators or field orders, a trailing time and a
  // three-digit year.
  for (const char* t : {"31/02/2024", "05-02-2024", "2024-02-05", "", "05/02/2024 10:00", "5/2/202"})
    EXPECT_FALSE(TryStrToDate(t, d)) << t;

  EXPECT_TRUE(TryStrToDateTime("05/02/2024 09:07", d));
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", d), "05/02/2024 09:07:00");
  EXPECT_TRUE(TryStrToDateTime("05/02/2024 09:07:03.045", d));
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d), "2024-02-05 09:07:03.045");
  EXPECT_TRUE(TryStrToDateTime("05/02/2024", d));
  EXPECT_EQ(d, EncodeDate(2024, 2, 5));
  // The time is optional, but an hour without minutes is not enough.
  for (const char* t : {"05/02/2024 25:00", "05/02/2024 10:60", "05/02/2024T10:00", "05/02/2024 10"})
    EXPECT_FALSE(TryStrToDateTime(t, d)) << t;
}

TEST(Texto, CaixaEAcentos) {
  EXPECT_EQ(AnsiUpperCase("ação é útil: à â ê í ó ô õ ü ç"), "AÇÃO É ÚTIL: À Â Ê Í Ó Ô Õ Ü Ç");
  EXPECT_EQ(AnsiLowerCase("AÇÃO É ÚTIL: À Â Ê Í Ó Ô Õ Ü Ç"), "ação é útil: à â ê í ó ô õ ü ç");
  // These signs sit inside the Latin-1 letter ranges, 32 positions apart like a real pair, so a
  // plain offset would turn × into ÷.
  EXPECT_EQ(AnsiUpperCase("× ÷ ß"), "× ÷ ß");  // signs and ß have no other case
  // The versions without Ansi change only ASCII letters and leave accented ones alone.
  EXPECT_EQ(UpperCase("ação"), "AçãO");
  EXPECT_EQ(LowerCase("AÇÃO"), "aÇÃo");
  EXPECT_TRUE(SameText("Geral", "GERAL"));
  EXPECT_FALSE(SameText("Geral", "Gerais"));
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
}

TEST(Texto, SubstituicaoEUtf8) {
  EXPECT_EQ(StringReplaceAll("Olá Mundo mundo", "MUNDO", "X", true), "Olá X X");
  EXPECT_EQ(StringReplaceAll("Olá Mundo mundo", "mundo", "X"), "Olá Mundo X");
  EXPECT_EQ(StringReplaceAll("AÇÃO ação", "ação", "x", true), "x x");
  // Replaced text is not searched again; otherwise this call would never end.
  EXPECT_EQ(StringReplaceAll("aaa", "a", "aa"), "aaaaaa");
  // An empty search text matches nothing, so the input comes back unchanged.
  EXPECT_EQ(StringReplaceAll("abc", "", "x"), "abc");
  EXPECT_TRUE(ComecaCom("2001234", "20"));
  EXPECT_FALSE(ComecaCom("2", "20"));
  EXPECT_TRUE(TerminaCom("log.txt", ".txt"));
  EXPECT_EQ(TamanhoUtf8("ação"), 4u);
  // Positions count characters from zero, not bytes: ç is 1 and ã is 2. A length past the end is
  // cut, and a start past it gives an empty string.
  EXPECT_EQ(CopiaUtf8("ação", 1, 2), "çã");
  EXPECT_EQ(CopiaUtf8("ação", 3, 100), "o");
  EXPECT_EQ(CopiaUtf8("ação", 9, 1), "");
}

}  // namespace
