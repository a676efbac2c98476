/*
 * Checks the shared helper functions, mostly through tables of input and expected result:
 * rounding, conversions, documents, scale labels, dates, conf.ini, logs and unzipping. Results
 * that depend on the session's parameters are tested with a fixture that rewrites those parameters
 * and clears the session's cache. The clock and the time zone belong to the whole process, so a
 * test that depends on one sets it before its first check. The file tests work in a temporary
 * folder, where the helpers find conf.ini and leave their logs, and messages are captured by a
 * scripted dialog.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "pasta_temporaria.h"

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Changing TZ alone is not enough: tzset makes the C library read it again. The zone stays set for
// the tests that follow, so each test that depends on it has to call this itself.
void DefinirFuso(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

// A database with the sale parameters the session reads: totals and
// quantity decimals, and the scale pattern.
class ComParametros : public ::testing::Test {
 protected:
  // May be called more than once in a test: the tables are created only if missing, and the old
  // rows are replaced. The parameters are reached through the company, whose row points at the id
  // 7 used below.
  void Parametros(int totalizador, int quantidade, const std::string& balanca) {
    banco.Executar(
        "create table if not exists parametros_venda (hibrido_id integer primary key autoincrement, id integer,"
        " casadecimal_totalizador integer, casadecimal_unitario integer, casadecimal_quantidade integer,"
        " codigo_balanca text);"
        "create table if not exists empresa (hibrido_id integer primary key autoincrement, id integer,"
        " parametros_venda_id integer);"
        "delete from parametros_venda; delete from empresa;"
        "insert into empresa (id, parametros_venda_id) values (1, 7);");
    banco.Executar(
        "insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade,"
        " codigo_balanca) values (7, " +
        std::to_string(totalizador) + ", 2, " + std::to_string(quantidade) + ", " + QuotedStr(balanca) + ")");
    // The session keeps the parameters it has read. Without this, a second call in the same test
    // would go on using the decimals of the first.
    Sessao->LimparCache();
  }
  TBancoTeste banco;
};

// ------------------------------------------------------------- rounding

TEST(Arredondar, CasasDecimais) {
  // Ties move away from zero, so -1.005 becomes -1.01. Fewer than two places are raised to two,
  // which is why 0 and 1 still give hundredths. A literal such as 1.005 is stored slightly below
  // the tie, so rounding its binary value directly would give 1.00.
  struct {
    int casas;
    double valor, esperado;
  } const casos[] = {
      {2, 1.005, 1.01},    {0, 2.345, 2.35},   {3, 2.3456, 2.346},  {2, -1.005, -1.01}, {2, 0.125, 0.13},
      {1, 0.125, 0.13},    {4, 1.23456, 1.2346}, {2, 0, 0},         {2, 2.675, 2.68},   {2, 1.115, 1.12},
      {2, 1000000000000.005, 1000000000000.01}, {6, 0.1234565, 0.123457},
  };
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(Arredondar(c.casas, c.valor), c.esperado) << c.casas << " " << c.valor;
  EXPECT_DOUBLE_EQ(ArredondarQuantidade(3, 1.2345), 1.235);
  // The two-place minimum applies to quantities as well.
  EXPECT_DOUBLE_EQ(ArredondarQuantidade(0, 1.2345), 1.23);
}

// A product computed in binary lands a hair below its decimal tie; the value
// is rounded as its 15 significant digits read, so the tie goes up as typed
// ones do.
TEST(Arredondar, EmpatesCalculadosSobemComoOsDigitados) {
  // 1.42 * 6.75 is 9.585 on paper but about 9.584999999999999 as a double; read with 15 digits it
  // is 9.585 again and goes to 9.59. The last two cases guard the other side: 9.5849 must stay
  // 9.58, which it would not if it were first rounded to 9.585.
  struct {
    const char* conta;
    double valor, esperado;
  } const casos[] = {
      {"1,42 x 6,75", 1.42 * 6.75, 9.59},
      {"0,155 x 3", 0.155 * 3, 0.47},
      {"0,375 x 55,80", 0.375 * 55.80, 20.93},
      {"-1,42 x 6,75", -1.42 * 6.75, -9.59},
      {"1,005", 1.005, 1.01},
      {"2,675", 2.675, 2.68},
      {"0,125", 0.125, 0.13},
      {"9,584", 9.584, 9.58},
      {"9,5849", 9.5849, 9.58},
  };
  for (const auto& c : casos) EXPECT_DOUBLE_EQ(Arredondar(2, c.valor), c.esperado) << c.conta;
  EXPECT_DOUBLE_EQ(ArredondarQuantidade(2, 1.42 * 6.75), 9.59);
}

TEST(Arredondar, SemSessaoUsaDuasCasas) {
  // The test is about having no session at all, so it stops at once if one has been left behind.
  ASSERT_EQ(Sessao, nullptr);
  // A count of -1 asks for the decimals of the session. With no session to ask, two places are
  // used.
  EXPECT_DOUBLE_EQ(Arredondar(-1, 2.3456), 2.35);
  EXPECT_DOUBLE_EQ(ArredondarQuantidade(-1, 2.3456), 2.35);
}

TEST_F(ComParametros, ArredondarComAsCasasDaSessao) {
  // Totals and quantities have separate settings: 3 places turn 2.3456 into 2.346, and 4 places
  // turn 1.23456 into 1.2346.
  Parametros(3, 4, "");
  EXPECT_DOUBLE_EQ(Arredondar(-1, 2.3456), 2.346);
  EXPECT_DOUBLE_EQ(ArredondarQuantidade(-1, 1.23456), 1.2346);
  Parametros(0, 1, "");
  EXPECT_DOUBLE_EQ(Arredondar(-1, 2.345), 2.35);  // never fewer than two places
  EXPECT_DOUBLE_EQ(ArredondarQuantidade(-1, 1.23456), 1.23);
}

// The two functions are inverse: 25 is 12.5 per cent of 200, and 12.5 per cent of 200 is 25. A
// zero total has no percentage and gives 0, so that no NaN or infinity reaches a stored value or a
// screen.
TEST(Calculos, AliquotaEPercentual) {
  EXPECT_DOUBLE_EQ(CalcularAliquota(25, 200), 12.5);
  EXPECT_DOUBLE_EQ(CalcularAliquota(-5, 200), -2.5);
  for (double parte : {1.0, 0.0, -5.0}) {
    double r = CalcularAliquota(parte, 0);
    EXPECT_EQ(r, 0) << parte;  // never NaN or infinity
    EXPECT_TRUE(std::isfinite(r));
  }
  EXPECT_DOUBLE_EQ(CalcularPercentual(200, 12.5), 25);
  EXPECT_DOUBLE_EQ(CalcularPercentual(0, 12.5), 0);
}

TEST(Conversoes, TextoParaFloat) {
  // The dot only groups thousands and the comma marks the decimals, so "-1.000" is minus one
  // thousand. Blank text counts as zero here.
  const std::pair<const char*, double> casos[] = {
      {"1.234,56", 1234.56}, {"", 0}, {"   ", 0}, {"12,5", 12.5}, {"-1.000", -1000}, {" 7 ", 7}, {"1.000.000", 1000000},
  };
  for (const auto& [t, v] : casos) EXPECT_DOUBLE_EQ(TextoParaFloat(t), v) << t;
  for (const char* t : {"abc", "12,5x", "1,2,3"}) EXPECT_THROW(TextoParaFloat(t), EConversao) << t;
  EXPECT_DOUBLE_EQ(TextoParaFloatEstrito("1.234,56"), 1234.56);
  // The strict form differs in this one point: an empty text is an error instead of zero.
  EXPECT_THROW(TextoParaFloatEstrito(""), EConversao);
  EXPECT_THROW(TextoParaFloatEstrito("abc"), EConversao);
}

TEST(Conversoes, FloatParaTextoPonto) {
  // Seven decimals with a point, or "0" once the value is out of range. Two limits show: 600000000
  // would also fit in 17 characters but lies above 500000000, as does 500000000.5, while
  // -123456789.5 is small enough and fails by its length.
  const std::pair<double, const char*> casos[] = {
      {1234.5, "1234.5000000"},
      {600000000, "0"},
      {500000000, "500000000.0000000"},  // 17 characters: still written
      {500000000.5, "0"},
      {0, "0.0000000"},
      {-1.5, "-1.5000000"},
      {0.12345678, "0.1234568"},
      {-123456789.5, "0"},  // 18 characters
      {NAN, "0"},
  };
  for (const auto& [v, t] : casos) EXPECT_EQ(FloatParaTextoPonto(v), t) << v;
  EXPECT_EQ(InteiroParaTexto(-42), "-42");
  EXPECT_EQ(BoolParaTexto(true), "true");
  EXPECT_EQ(BoolParaTexto(false), "false");
}

TEST(Conversoes, TamanhoPaginaPorOpcao) {
  // An option outside 0 to 5 falls back to the smallest page, 75, so a bad setting cannot ask for
  // everything.
  const std::pair<int, int> casos[] = {{0, 75}, {1, 150}, {2, 300}, {3, 600}, {4, 900},
                                       {5, 999999}, {6, 75}, {-1, 75}};
  for (const auto& [opcao, tamanho] : casos) EXPECT_EQ(TamanhoPaginaPorOpcao(opcao), tamanho) << opcao;
}

// --------------------------------------------------- text and documents

TEST(Texto, LimpezaECNPJ) {
  // The digits are taken from the whole text, so the extension number 2 ends up behind the
  // telephone number.
  EXPECT_EQ(SomenteNumeros("(11) 9.8765-4321 ramal 2"), "119876543212");
  EXPECT_EQ(RemoverPontuacao("12.345.678/0001-90"), "12345678000190");
  // Quotes and commas go, but spaces stay.
  EXPECT_EQ(RemoverPontuacao("a\"b,c d"), "abc d");
  // All occurrences are replaced, whatever their case, and the replacement is written as given.
  EXPECT_EQ(SubstituirTexto("Venda VENDA venda", "venda", "Pedido"), "Pedido Pedido Pedido");
  EXPECT_EQ(FormatarCNPJ("12345678000190"), "12.345.678/0001-90");
  // Existing punctuation is removed before the mask is applied, so formatting twice does no harm.
  EXPECT_EQ(FormatarCNPJ("12.345.678/0001-90"), "12.345.678/0001-90");
  // Too few digits are not refused: the separators of the mask stay, with nothing between them.
  EXPECT_EQ(FormatarCNPJ("1234"), "12.34./-");
}

TEST(Texto, MascaraTelefone) {
  // The number of digits selects the mask, from 8 to 13. With 12 digits the first one decides as
  // well: 551133334444 has a country code, while 011933334444 is an 11-digit number with a leading
  // 0.
  const std::pair<const char*, const char*> casos[] = {
      {"33334444", "3333-4444"},
      {"933334444", "9 3333-4444"},
      {"1133334444", "(11) 3333-4444"},
      {"11933334444", "(11) 9 3333-4444"},
      {"551133334444", "55(11)3333-4444"},
      {"5511933334444", "55(11)9 3333-4444"},
      {"011933334444", "0(11) 9 3333-4444"},  // 12 digits with a 0: the 11-digit mask, 0 in front
      {"01133334444", "0(11) 3333-4444"},
      {"(11) 3333-4444", "(11) 3333-4444"},
      {"3334444", "3334444"},  // other counts: as given
      {"ramal 12", "ramal 12"},
      {"", ""},
  };
  for (const auto& [fone, esperado] : casos) EXPECT_EQ(MascaraTelefone(fone), esperado) << fone;
}

TEST(Documentos, ValidarCPFCNPJ) {
  // Two kinds of error behave differently. With the right length but a wrong check digit, the
  // message always appears; with a length that fits neither document, such as these 13 digits, it
  // appears only when mostrar is true.
  struct {
    const char* documento;
    bool mostrar;
    bool valido;
    const char* mensagem;  // "" when nothing is shown
  } const casos[] = {
      {"529.982.247-25", false, true, ""},
      {"529.982.247-25", true, true, ""},
      {"11.222.333/0001-81", true, true, ""},
      {"529.982.247-24", false, false, "CPF inválido"},  // shown whatever mostrar says
      {"529.982.247-24", true, false, "CPF inválido"},
      {"11.222.333/0001-82", false, false, "CNPJ inválido"},
      {"1122233300018", false, false, ""},
      {"1122233300018", true, false, "Documento Invalido"},
      {"", true, false, "Documento Invalido"},
  };
  for (const auto& c : casos) {
    // A new script for each case, so the messages counted below are only those of this document.
    TDialogosRoteiro roteiro;
    EXPECT_EQ(ValidarCPFCNPJ(c.documento, c.mostrar), c.valido) << c.documento;
    auto registros = roteiro.Registros();
    if (c.mensagem[0] == 0) {
      EXPECT_TRUE(registros.empty()) << c.documento;
    } else {
      ASSERT_EQ(registros.size(), 1u) << c.documento;
      EXPECT_EQ(registros[0].texto, c.mensagem);
      EXPECT_EQ(registros[0].tipo, TTipoMensagem::Erro);
    }
  }
}

TEST(Documentos, GUIDeMD5) {
  // Braces, capital letters, the version digit 4 and a variant digit from 8 to B: the form of a
  // random GUID.
  std::regex forma("^\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}$");
  std::set<std::string> vistos;
  for (int i = 0; i < 50; ++i) {
    std::string g = GerarGUID();
    EXPECT_TRUE(std::regex_match(g, forma)) << g;
    vistos.insert(g);
  }
  EXPECT_EQ(vistos.size(), 50u);
  EXPECT_EQ(MD5Texto("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(MD5Texto(""), "d41d8cd98f00b204e9800998ecf8427e");
  // MD5 works on bytes, so this value holds for one encoding of the accented letters only.
  EXPECT_EQ(MD5Texto("ação"), "ce762a2c8073e0b6ad5d9bc99283af67");
  EXPECT_EQ(ValorPorExtenso(2.5), "dois reais e cinquenta centavos");
}

// ------------------------------------------------- codes and scale labels

struct CasoCodigo {
  const char* digitado;
  const char* codigo;
  // When porTotal is true this is the total price read from the label, not a quantity.
  double quantidade;
  bool porTotal;
};

void ConferirCodigos(const std::vector<CasoCodigo>& casos) {
  for (const auto& c : casos) {
    std::string codigo = c.digitado;
    // Start values that a plain code does not give back, so an output the function forgets to set
    // shows up as a failure.
    double quantidade = -1;
    bool porTotal = true;
    SepararQuantidadeCodigo(codigo, quantidade, porTotal);
    EXPECT_EQ(codigo, c.codigo) << c.digitado;
    EXPECT_DOUBLE_EQ(quantidade, c.quantidade) << c.digitado;
    EXPECT_EQ(porTotal, c.porTotal) << c.digitado;
  }
}

TEST_F(ComParametros, SepararQuantidadeCodigo) {
  Parametros(2, 2, "");
  // The prefix is split off only when it has nothing but digits and commas, or is empty. "A*789"
  // and "-2*789" therefore stay whole with quantity 1, while "1,2,3*789" is split although its
  // prefix is no number. The code is put in capitals and cut to 20 characters.
  ConferirCodigos({
      {"3*789", "789", 3, false},
      {"2,5X123", "123", 2.5, false},
      {"2,5x123", "123", 2.5, false},
      {"A*789", "A*789", 1, false},
      {"-2*789", "-2*789", 1, false},
      {"789", "789", 1, false},
      {"abc", "ABC", 1, false},
      {"*789", "789", 1, false},
      {"3*", "", 3, false},
      {"1,2,3*789", "789", 1, false},  // a prefix that is not a number counts 1
      {"2*123456789012345678901234", "12345678901234567890", 2, false},
      {"2001234015998", "2001234015998", 1, false},  // no scale pattern defined
  });
}

TEST_F(ComParametros, EtiquetaDeBalancaPorTotal) {
  Parametros(2, 2, "2");
  // The label reads as 2, then the code 001234, then 01599 as a total of 15.99, then the check
  // digit 8. The digit is the usual EAN one: the weighted sum of the first twelve is 72, and 8
  // brings it to 80. Anything that fails the length, the first digit or the check is kept as an
  // ordinary code.
  ConferirCodigos({
      {"2001234015998", "001234", 15.99, true},
      {"2001234015997", "2001234015997", 1, false},  // wrong check digit: left as typed
      {"7891000315507", "7891000315507", 1, false},  // an ordinary EAN
      {"3*2001234015998", "2001234015998", 3, false},  // a quantity: no label reading
      {"200123401599", "200123401599", 1, false},     // 12 digits
      {"20012340159980", "20012340159980", 1, false}, // 14 digits
  });
}

TEST_F(ComParametros, EtiquetaDeBalancaPorPeso) {
  // This pattern spells out the places: six for the code, five for the weight and one check digit.
  // In 2000789012506 the weight is 01250, read in thousandths as 1.25, so porTotal is false.
  Parametros(2, 3, "2CCCCCCPPPPPD");
  ConferirCodigos({{"2000789012506", "000789", 1.25, false}});
  std::string codigo;
  double quantidade = 0;
  bool porTotal = true;
  // The same label read directly, without the step that looks for a quantity prefix; porTotal
  // starts true to show that it is cleared.
  LerCodigoBalanca("2000789012506", codigo, quantidade, porTotal);
  EXPECT_EQ(codigo, "000789");
  EXPECT_DOUBLE_EQ(quantidade, 1.25);
  EXPECT_FALSE(porTotal);
}

// ------------------------------------------------------------------ dates

TEST(Datas, TextoParaDataHora) {
  DefinirFuso("America/Sao_Paulo");
  Relogio::Fixar(sys_days{year{2024} / 3 / 10} + 15h + 30min);  // 12:30 in São Paulo
  const TDateTime agora = EncodeDateTime({2024, 3, 10, 12, 30, 0, 0});
  ASSERT_EQ(Now(), agora);
  const TDateTime esperado = EncodeDateTime({2021, 9, 1, 10, 23, 45, 0});
  // Text that is not a complete valid date gives the current time instead of an error, which is
  // why the clock is pinned. This covers impossible dates such as 30 February, an hour of 25 and a
  // wrong separator.
  const std::pair<const char*, TDateTime> casos[] = {
      {"2021-09-01 10:23:45", esperado},
      {"2021-09-01T10:23:45", esperado},
      {"2021-09-01T10:23:45.678Z", esperado},  // to the second
      {"2021-09-01 10:23", EncodeDateTime({2021, 9, 1, 10, 23, 0, 0})},
      {"2021-09-01", EncodeDate(2021, 9, 1)},
      {"não é data", agora},
      {"", agora},
      {"2021-13-01 10:23:45", agora},
      {"2021-02-30 10:23:45", agora},
      {"2021-09-01X10:23:45", agora},
      {"2021-09-01 25:00:00", agora},
  };
  for (const auto& [t, d] : casos) EXPECT_EQ(TextoParaDataHora(t), d) << t;
  // With the second argument true the time of day is dropped.
  EXPECT_EQ(TextoParaDataHora("2021-09-01 10:23:45", true), EncodeDate(2021, 9, 1));
  EXPECT_EQ(TextoParaData("2021-09-01T10:23:45"), EncodeDate(2021, 9, 1));
  EXPECT_EQ(TextoParaData("xx"), agora);
}

TEST(Datas, DataPorDia) {
  const TDateTime fevereiro = EncodeDateTime({2024, 2, 10, 14, 0, 0, 0});
  // The day is placed in the month of the reference date, without its time. A day the month does
  // not have is brought back to its last one: 31 in February 2024 gives the 29th.
  const std::pair<const char*, TDateTime> casos[] = {
      {"31", EncodeDate(2024, 2, 29)},
      {"29", EncodeDate(2024, 2, 29)},
      {"1", EncodeDate(2024, 2, 1)},
      {" 5 ", EncodeDate(2024, 2, 5)},
  };
  for (const auto& [dia, d] : casos) EXPECT_EQ(DataPorDia(dia, fevereiro), d) << dia;
  EXPECT_EQ(DataPorDia("31", EncodeDate(2023, 4, 3)), EncodeDate(2023, 4, 30));
  EXPECT_EQ(DataPorDia("31", EncodeDate(2023, 2, 3)), EncodeDate(2023, 2, 28));
  // Days outside 1 to 31 and text that is no number are not adjusted: exactly one message is shown
  // and the operation is aborted.
  for (const char* dia : {"32", "0", "-1", "abc", ""}) {
    TDialogosRoteiro roteiro;
    EXPECT_THROW(DataPorDia(dia, fevereiro), EAbortar) << dia;
    EXPECT_EQ(roteiro.Textos(), std::vector<std::string>{"Dia Invalido"}) << dia;
  }
}

TEST(Datas, AgoraISO8601UTC) {
  // A zone other than UTC is set on purpose: local time would read 10:05 here, so 13:05 in the
  // result shows that UTC was used.
  DefinirFuso("America/Sao_Paulo");
  Relogio::Fixar(sys_days{year{2024} / 2 / 15} + 13h + 5min + 9s + 120ms);
  EXPECT_EQ(AgoraISO8601UTC(), "2024-02-15T13:05:09.120Z");
  // The last millisecond of the year must be written as it is; rounding it up would move the text
  // into the next year.
  Relogio::Fixar(sys_days{year{2024} / 12 / 31} + 23h + 59min + 59s + 999ms);
  EXPECT_EQ(AgoraISO8601UTC(), "2024-12-31T23:59:59.999Z");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", ISO8601ParaData(AgoraISO8601UTC())),
            FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", NowUTC()));
}

TEST(Datas, ISO8601ParaData) {
  const TDateTime treze = EncodeDateTime({2024, 1, 15, 13, 0, 0, 0});
  // An offset is subtracted to reach UTC: 15:30 at +02:30 is 13:00, and 01:00 at +03:00 falls on
  // the day before. A fraction is read as a decimal part of the second, so .5 is 500 ms, and
  // digits beyond the third are cut.
  const std::pair<const char*, TDateTime> casos[] = {
      {"2024-01-15T13:00:00.000Z", treze},
      {"2024-01-15T13:00:00Z", treze},
      {"2024-01-15T13:00:00", treze},  // no zone: UTC
      {"2024-01-15 13:00:00", treze},
      {"2024-01-15T13:00Z", treze},
      {"2024-01-15T10:00:00-03:00", treze},
      {"2024-01-15T15:30:00+0230", treze},
      {"2024-01-15T13:00:00.5Z", EncodeDateTime({2024, 1, 15, 13, 0, 0, 500})},
      {"2024-01-15T13:00:00.123456Z", EncodeDateTime({2024, 1, 15, 13, 0, 0, 123})},
      {"2024-01-15", EncodeDate(2024, 1, 15)},
      {"2024-01-15T01:00:00+03:00", EncodeDateTime({2024, 1, 14, 22, 0, 0, 0})},
  };
  for (const auto& [t, d] : casos) {
    TDateTime r = 0;
    ASSERT_TRUE(TryISO8601ParaData(t, r)) << t;
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", r), FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d)) << t;
  }
  // Unlike TextoParaDataHora, this reader refuses bad text with an exception and does not fall
  // back to the current time.
  for (const char* t : {"", "abc", "2024-02-30T00:00:00Z", "2024-01-15T13:00:00Q", "15/01/2024", "2024-01-15T25:00"})
    EXPECT_THROW(ISO8601ParaData(t), EConversao) << t;
}

TEST(Datas, ConverterUTCParaLocalComOFusoDoInstante) {
  struct {
    const char* fuso;
    TPartesData utc, local;
  } const casos[] = {
      // Brazil has kept -03:00 all year since 2019.
      {"America/Sao_Paulo", {2024, 1, 15, 13, 0, 0, 0}, {2024, 1, 15, 10, 0, 0, 0}},
      {"America/Sao_Paulo", {2024, 7, 15, 13, 0, 0, 0}, {2024, 7, 15, 10, 0, 0, 0}},
      // Summer time of 2018 (-02:00): the offset of that instant, not today's.
      {"America/Sao_Paulo", {2018, 1, 15, 13, 0, 0, 0}, {2018, 1, 15, 11, 0, 0, 0}},
      {"America/Sao_Paulo", {2024, 1, 15, 2, 0, 0, 0}, {2024, 1, 14, 23, 0, 0, 0}},
      {"America/New_York", {2024, 1, 15, 13, 0, 0, 0}, {2024, 1, 15, 8, 0, 0, 0}},
      {"America/New_York", {2024, 7, 15, 13, 0, 0, 0}, {2024, 7, 15, 9, 0, 0, 0}},
      {"America/New_York", {2024, 3, 10, 6, 59, 59, 0}, {2024, 3, 10, 1, 59, 59, 0}},
      {"America/New_York", {2024, 3, 10, 7, 0, 0, 0}, {2024, 3, 10, 3, 0, 0, 0}},
  };
  for (const auto& c : casos) {
    DefinirFuso(c.fuso);
    TDateTime local = ConverterUTCParaLocal(EncodeDateTime(c.utc));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", local), FormatDateTime("yyyy-mm-dd hh:nn:ss", EncodeDateTime(c.local)))
        << c.fuso << " " << FormatDateTime("yyyy-mm-dd hh:nn", EncodeDateTime(c.utc));
  }
}

// -------------------------------------------------------- conf.ini, logs

TEST(ConfIni, LeituraEGravacao) {
  TPastaTemporaria pasta;
  // Reading a missing file gives an empty text and must not create the file.
  EXPECT_EQ(LerConfIni("geral", "versao"), "");
  EXPECT_FALSE(fs::exists(pasta.Arquivo("conf.ini")));
  GravarConfIni("geral", "versao", "1.2.3");
  EXPECT_EQ(pasta.Ler("conf.ini"), "[geral]\nversao=1.2.3\n");
  // Section and key are found without regard to case, although the file keeps the spelling it was
  // written with.
  EXPECT_EQ(LerConfIni("GERAL", "Versao"), "1.2.3");
  EXPECT_EQ(LerConfIni("geral", "teste"), "");
}

TEST(ConfIni, RegravarMantemOutrasSecoes) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini",
                 "; impressora da loja\n[PosPrinter]\nModelo=1\n\n[geral]\nversao=1.0\nteste=false\n");
  // Only the value changes. The line keeps its place and its own spelling, versao, and the
  // comment, the blank lines and the other sections must come through untouched; a new section
  // goes to the end after a blank line.
  GravarConfIni("Geral", "VERSAO", "2.0");
  GravarConfIni("autenticacao", "usuario", "joao");
  EXPECT_EQ(pasta.Ler("conf.ini"),
            "; impressora da loja\n[PosPrinter]\nModelo=1\n\n[geral]\nversao=2.0\nteste=false\n"
            "\n[autenticacao]\nusuario=joao\n");
  EXPECT_EQ(LerConfIni("posprinter", "modelo"), "1");
}

TEST(ConfIni, FalhaDeGravacaoVaiParaOLog) {
  TPastaTemporaria pasta;
  fs::create_directories(pasta.Arquivo("conf.ini"));  // a folder in its place: it cannot be replaced
  // The failure is logged and not thrown, so a caller has to read the value back to know whether
  // it was saved.
  GravarConfIni("geral", "versao", "1");
  EXPECT_EQ(LerConfIni("geral", "versao"), "");
  EXPECT_NE(pasta.Ler("log.txt").find("Falha ao gravar conf.ini"), std::string::npos);
  for (const auto& e : fs::directory_iterator(pasta.Caminho()))  // no temporary file left behind
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(Log, LinhasCarimbadas) {
  TPastaTemporaria pasta;
  DefinirFuso("America/Sao_Paulo");
  // 13:05 UTC is 10:05 in São Paulo, and the stamps expected below are in local time.
  Relogio::Fixar(sys_days{year{2024} / 2 / 15} + 13h + 5min + 9s);
  pasta.Escrever("log.txt", "linha antiga\n");
  GravarLog("primeira");
  // An empty name means the default log.txt; any other name becomes a text file of its own. Lines
  // are appended, so the old one stays first.
  GravarLog("segunda", "");
  GravarLog("item alterado", "vendaitens");
  GravarLogRequisicao("falha na sincronização");
  EXPECT_EQ(pasta.Ler("log.txt"), "linha antiga\n15-02-2024 10:05:09 primeira\n15-02-2024 10:05:09 segunda\n");
  EXPECT_EQ(pasta.Ler("vendaitens.txt"), "15-02-2024 10:05:09 item alterado\n");
  EXPECT_EQ(pasta.Ler("log_request.txt"), "15-02-2024 10:05:09 falha na sincronização\n");
}

TEST(ConcorrenciaFuncoes, GravarLogDuasThreads) {
  TPastaTemporaria pasta;
  auto escrever = [](const std::string& quem) {
    // Both threads write to the same file. A line mixed with another would fail the pattern below,
    // and a lost one would lower the count of 600.
    for (int i = 0; i < 300; ++i) GravarLog(quem + " " + std::to_string(i), "log_conexao");
  };
  std::thread a(escrever, "ui"), b(escrever, "sinc");
  a.join();
  b.join();
  std::istringstream linhas(pasta.Ler("log_conexao.txt"));
  std::regex forma("^\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d (ui|sinc) \\d+$");
  std::set<std::string> vistas;
  std::string linha;
  while (std::getline(linhas, linha)) {
    EXPECT_TRUE(std::regex_match(linha, forma)) << linha;
    // The stamp and its space take 20 characters. Cutting them leaves the name and number, which
    // are unique to each line.
    vistas.insert(linha.substr(20));
  }
  EXPECT_EQ(vistas.size(), 600u);
}

TEST(ConcorrenciaFuncoes, ConfIniDuasThreads) {
  TPastaTemporaria pasta;
  auto escrever = [](const std::string& secao) {
    // Saving one key rewrites the whole file, so two writers without a common lock could each save
    // a copy that lacks the other's latest key. Each thread has a section of its own, and all 80
    // keys must be there at the end.
    for (int i = 0; i < 40; ++i) {
      GravarConfIni(secao, "chave" + std::to_string(i), std::to_string(i));
      LerConfIni(secao, "chave0");
    }
  };
  std::thread a(escrever, "a"), b(escrever, "b");
  a.join();
  b.join();
  for (const char* secao : {"a", "b"})
    for (int i = 0; i < 40; ++i) EXPECT_EQ(LerConfIni(secao, "chave" + std::to_string(i)), std::to_string(i));
}

// ------------------------------------------------------------------ unzip

TEST(Descompactar, ExtraiERecusaSaidaDaPasta) {
  TPastaTemporaria pasta;
  // Each entry contains its own name as text, which makes the extracted files easy to check. An
  // ASSERT in here only leaves the lambda.
  auto criar = [&](const std::string& nome, const std::vector<std::string>& entradas) {
    int erro = 0;
    zip_t* z = zip_open(pasta.Arquivo(nome).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    ASSERT_NE(z, nullptr);
    for (const auto& e : entradas) {
      // The final 0 leaves the buffer with the caller, and libzip reads it only on closing. The
      // entries must therefore live until zip_close, as they do here.
      zip_source_t* s = zip_source_buffer(z, e.data(), e.size(), 0);
      ASSERT_GE(zip_file_add(z, e.c_str(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
  };
  criar("bom.zip", {"imagens/logo.txt", "script.txt"});
  EXPECT_TRUE(DescompactarArquivo(pasta.Arquivo("bom.zip"), pasta.Arquivo("suporte")));
  EXPECT_EQ(pasta.Ler("suporte/imagens/logo.txt"), "imagens/logo.txt");
  EXPECT_EQ(pasta.Ler("suporte/script.txt"), "script.txt");

  // A harmless entry comes before the one that would land outside the folder. Since the target
  // folder may not exist afterwards, one bad name rejects the whole archive and leaves nothing
  // extracted.
  criar("mal.zip", {"ok.txt", "../../fora.txt"});
  EXPECT_FALSE(DescompactarArquivo(pasta.Arquivo("mal.zip"), pasta.Arquivo("outro")));
  EXPECT_FALSE(fs::exists(pasta.Arquivo("outro")));
  EXPECT_NE(pasta.Ler("log.txt").find("Falha ao descompactar"), std::string::npos);
}

}  // namespace
