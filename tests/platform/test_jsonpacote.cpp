// A package read without its tree gives the same members and rows as the
// tree parser, and refuses what the tree parser refuses, before any row is
// handed out.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "jsonpacote.h"

namespace {

// Tables of the tree, as text: "name=rows;" in order (a member that is not
// an array has no rows).
std::string TabelasDaArvore(const std::string& texto) {
  TJsonObject o = TJsonObject::Parse(texto);
  TJsonValor r = o.Ler("resultado");
  if (!r.IsObject()) return "";
  TJsonObject tabelas = r.AsObject();
  std::string s;
  for (int i = 0; i < tabelas.Count(); ++i) {
    TJsonValor v = tabelas.Valor(i);
    s += tabelas.Nome(i) + "=" + (v.IsArray() ? v.AsArray().Stringify() : "[]") + ";";
  }
  return s;
}

std::string TabelasDoPacote(const TJsonPacote& p) {
  std::string s;
  for (int i = 0; i < p.Tabelas(); ++i) {
    TJsonArray linhas;
    p.LerLinhas(i, 0, p.Linhas(i), linhas);
    s += p.NomeTabela(i) + "=" + linhas.Stringify() + ";";
  }
  return s;
}

}  // namespace

TEST(SincLimitePacote, MesmasLinhasEMembrosQueAArvore) {
  const std::vector<std::string> casos = {
      R"({"registro":2,"protocolo":"p1","resultado":{"produtos":[{"id":1,"gtin":"789"},{"id":2,"gtin":"790"}]}})",
      // Blanks everywhere, members in any order, the tables first.
      " \n{ \"resultado\" : { \"a\" : [ { \"x\" : 1 } , { \"x\" : 2 } ] , \"b\" : [ ] } ,\t\"protocolo\" : \"p\" , "
      "\"registro\" : 3 }\r\n",
      // Keys repeated in another case: first place, last value.
      R"({"Registro":1,"REGISTRO":5,"resultado":{"t":[{"id":1,"Nome":"a","nome":"b","ID":7}]}})",
      // Values of every kind, escapes, and numbers past 64 bits.
      R"({"resultado":{"t":[{"s":"a\"b\\","u":"\u00e9\ud83d\ude00","t":true,"f":false,"n":null,)"
      R"("r":0.25,"e":1e3,"neg":-12,"big":18446744073709551615,"maior":123456789012345678901234567890,)"
      R"("meio":9223372036854775808,"o":{"a":[1,{"b":[]}]},"a":[1,"2",null]}]}})",
      // Rows that are not objects, a table that is not an array, a table
      // named twice, the tables' member given twice.
      R"({"resultado":{"t":[1,"x",[2],null,{"a":1}],"u":{"nao":"array"},"T":[{"b":2}]}})",
      R"({"resultado":{"velho":[{"a":1}]},"resultado":{"novo":[{"b":2}]}})",
      R"({"resultado":[1,2],"registro":0})",
      R"({"registro":0})",
      "{}",
      R"({"resultado":{"com \"aspas\" e \\":[{"a":"]}{["}]}})",
  };
  for (const auto& texto : casos) {
    TJsonPacote p;
    std::string erro;
    ASSERT_TRUE(p.Indexar(std::string(texto), "resultado", &erro)) << texto << "\n" << erro;
    EXPECT_EQ(TabelasDoPacote(p), TabelasDaArvore(texto)) << texto;
    TJsonObject arvore = TJsonObject::Parse(texto);
    for (const char* m : {"registro", "protocolo"})
      EXPECT_EQ(p.Membro(m).Stringify(), arvore.Ler(m).Stringify()) << texto << " " << m;
  }
}

TEST(SincLimitePacote, BlocosDaTabelaSaoAsLinhasEmOrdem) {
  std::string texto = R"({"registro":1200,"resultado":{"produtos":[)";
  for (int i = 0; i < 1200; ++i) texto += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) + "}";
  texto += "]}}";
  TJsonPacote p;
  ASSERT_TRUE(p.Indexar(std::move(texto), "resultado"));
  ASSERT_EQ(p.Linhas(0), 1200);
  TJsonArray juntas;
  for (int inicio = 0; inicio < 1200; inicio += 500) p.LerLinhas(0, inicio, inicio + 500, juntas);
  ASSERT_EQ(juntas.Count(), 1200);
  for (int i = 0; i < 1200; i += 97) EXPECT_EQ(juntas.O(i).I("id"), i);
  EXPECT_EQ(p.TabelaPorNome("PRODUTOS"), 0);
  EXPECT_EQ(p.TabelaPorNome("outra"), -1);
  p.Limpar();
  EXPECT_EQ(p.Tabelas(), 0);
  EXPECT_TRUE(p.Membro("registro").IsNull());
}

TEST(SincLimitePacote, TextoInvalidoRecusadoInteiro) {
  const std::string fundo(600, '[');
  const std::vector<std::string> casos = {
      "",
      "nada",
      "[]",
      R"({"resultado":{"t":[{"a":1},{"a":2})",          // cut short
      R"({"resultado":{"t":[{"a":1},]}})",              // a comma with nothing after it
      R"({"resultado":{"t":[{"a":1},{"a":tru}]}})",     // a bad word in the last row
      R"({"resultado":{"t":[{"a":1}{"a":2}]}})",        // rows without a comma
      R"({"resultado":{"t":[{"a":"sem fim}]}})",
      R"({"resultado":{"t":[{"a":[1}]}})",              // brackets that do not match
      "{\"resultado\":{\"t\":[{\"a\":\"\xff\xfe\"}]}}",  // not UTF-8
      "{\"resultado\":{\"t\":[{\"a\":\"\x01\"}]}}",      // a control character in a text
      R"({"registro":1,"resultado":{}} {})",            // more after the end
      R"({"registro":01})",
      R"({"resultado":{"t":[)" + fundo + "]}}",       // nested past the limit
      R"({"outro":)" + fundo,
  };
  for (const auto& texto : casos) {
    TJsonObject arvore;
    ASSERT_FALSE(TJsonObject::TentarParse(texto, arvore)) << texto;
    TJsonPacote p;
    std::string erro;
    EXPECT_FALSE(p.Indexar(std::string(texto), "resultado", &erro)) << texto;
    EXPECT_FALSE(erro.empty()) << texto;
    EXPECT_EQ(p.Tabelas(), 0) << texto;
  }
}

// A large package has its rows checked on a second thread while the text is
// read: a good one gives every row, and a bad row anywhere refuses it whole,
// with the reason the first fault in the text gives on its own, however
// far it lies from the start and whatever is wrong after it.
namespace {

constexpr int kLinhasPacoteGrande = 12000;  // about 1.5 MB of text

// A package large enough to be checked on the second thread; row `ruim`
// (if any) is linhaRuim, and `depois` follows the table.
std::string PacoteGrande(int ruim, const std::string& linhaRuim, const std::string& depois = "") {
  std::string s = R"({"registro":1,"resultado":{"t":[)";
  for (int i = 0; i < kLinhasPacoteGrande; ++i) {
    if (i) s += ",";
    s += i == ruim ? linhaRuim
                   : R"({"id":)" + std::to_string(i) + R"(,"descricao":"PRODUTO )" + std::string(90, 'X') + R"("})";
  }
  return s + "]" + depois + "}}";
}

}  // namespace

TEST(SincLimitePacote, PacoteGrandeVerificadoInteiroComOPrimeiroMotivo) {
  constexpr int kLinhas = kLinhasPacoteGrande;
  auto pacote = [](int ruim, const std::string& linhaRuim, const std::string& depois = "") {
    return PacoteGrande(ruim, linhaRuim, depois);
  };
  TJsonPacote bom;
  ASSERT_TRUE(bom.Indexar(pacote(-1, ""), "resultado"));
  ASSERT_EQ(bom.Linhas(0), kLinhas);
  TJsonArray ultima;
  bom.LerLinhas(0, kLinhas - 1, kLinhas, ultima);
  EXPECT_EQ(ultima.O(0).I("id"), kLinhas - 1);

  struct Caso {
    int linha;
    std::string ruim, depois;
  } casos[] = {
      {3, R"({"a":tru})"},
      {6000, "{\"a\":\"\xff\xfe\"}"},
      {kLinhas - 1, R"({"a":01})"},
      {100, R"({"a":tru})", R"(,"u":[{"a":1}{"a":2}])"},  // and rows without a comma after it
      {kLinhas - 2, R"({"a":-})", " sobra"},
  };
  for (const Caso& c : casos) {
    std::string sozinho;
    TJsonPacote pequeno;
    ASSERT_FALSE(pequeno.Indexar(std::string(R"({"resultado":{"t":[)") + c.ruim + "]}}", "resultado", &sozinho));
    TJsonPacote p;
    std::string erro;
    EXPECT_FALSE(p.Indexar(pacote(c.linha, c.ruim, c.depois), "resultado", &erro)) << c.linha;
    EXPECT_EQ(erro, sozinho) << c.linha;
    EXPECT_EQ(p.Tabelas(), 0) << c.linha;
  }
}

// The second thread's check and the reading ahead of it, run where the
// thread checker watches them: good and bad packages, one after another
// and from two threads at once, each with its own result.
TEST(ConcorrenciaPacote, VerificacaoEmSegundoPlanoSemCorrida) {
  const std::string bom = PacoteGrande(-1, "");
  const std::string ruim = PacoteGrande(kLinhasPacoteGrande / 2, R"({"a":tru})");
  auto rodar = [&](int vezes, int* falhas) {
    for (int i = 0; i < vezes; ++i) {
      TJsonPacote p;
      const bool deveAceitar = i % 2 == 0;
      std::string erro;
      if (p.Indexar(deveAceitar ? bom : ruim, "resultado", &erro) != deveAceitar) ++*falhas;
      if (deveAceitar && p.Linhas(0) != kLinhasPacoteGrande) ++*falhas;
      if (!deveAceitar && erro.empty()) ++*falhas;
    }
  };
  int falhasA = 0, falhasB = 0;
  std::thread outra(rodar, 4, &falhasB);
  rodar(4, &falhasA);
  outra.join();
  EXPECT_EQ(falhasA, 0);
  EXPECT_EQ(falhasB, 0);
}
