// Printer settings in conf.ini and the receipt footer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "pasta_temporaria.h"
#include "relogio.h"
#include "talmera_pdv.sessao.h"
#include "test_sessao_tabelas.h"

namespace {

// One expected setting. The default is kept as JSON text, so comparing it with Stringify checks
// the type as well as the value: 48 must be a number and "\"\"" an empty JSON string, not a
// missing value.
struct Padrao {
  const char* chave;
  const char* valor;  // the JSON text of the value
};

// Every key of the settings with its default.
const Padrao kPadroes[] = {
    {"porta", "\"\""},         {"modelo", "\"\""},         {"deviceparams", "\"\""},   {"colunas", "48"},
    {"espacoentrelinhas", "5"}, {"linhasbuffer", "0"},     {"linhaspular", "1"},       {"cortarpapel", "true"},
    {"controleporta", "false"}, {"traduzirtags", "true"},  {"ignorartags", "false"},   {"arqlog", "\"\""},
    {"paginadecodigo", "2"},    {"printDireto", "true"},   {"printModelo", "0"},       {"largura", "0"},
    {"altura", "0"},            {"hri", "true"},           {"tipo", "2"},              {"larguramodulo", "4"},
    {"errorlevel", "0"},        {"kc1", "3"},              {"kc2", "3"},               {"fatorx", "1"},
    {"fatory", "1"},            {"numero", "1"},           {"tempoon", "50"},          {"tempooff", "20"},
    {"sinalinvertido", "false"}, {"janela", "2"},
};

}  // namespace

// Nothing is written to the temporary folder, so what the session returns here can come from its
// defaults alone. The table is compared by position, which also fixes the order of the keys.
TEST(SessaoImpressora, PadroesSemConfIni) {
  TPastaTemporaria pasta;
  TSessao s;
  TJsonObject c = s.ConfigImpressora;
  // An assertion that ends the test, because the loop below indexes both lists up to 29 and must
  // not run on a shorter one.
  ASSERT_EQ(c.Count(), 30);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(c.Nome(i), kPadroes[i].chave);
    EXPECT_EQ(c.Valor(i).Stringify(), kPadroes[i].valor) << kPadroes[i].chave;
  }
  EXPECT_EQ(s.GetColunasImpressora(), 48);
  EXPECT_EQ(s.GetJanela(), 2);
  EXPECT_TRUE(s.GetImpressaoDireta());
  EXPECT_EQ(s.GetModeloImpressao(), "cupom");
  // The default of modelo is empty text, and reading it as an integer gives 0 instead of failing.
  EXPECT_EQ(c.I("modelo"), 0);
}

TEST(SessaoImpressora, LeituraDosValores) {
  TPastaTemporaria pasta;
  // Most values differ from their defaults, so a key that was not read shows up: Colunas=42
  // against 48, janela=0 against 2, CortarPapel=0 against true.
  pasta.Escrever("conf.ini",
                 "[geral]\nversao=1.2.3\n"
                 "[PosPrinter]\nPorta=TCP:192.168.0.9:9100\nModelo=3\nColunas=42\nCortarPapel=0\n"
                 "ControlePorta=1\nprintDireto=yes\nTraduzirTags=10\nEspacoEntreLinhas=abc\nprintModelo=2\n"
                 "[barras]\nhri=0\n"
                 "[Form]\njanela=0\nfrmprincipal=false\n");
  TSessao s;
  TJsonObject c = s.ConfigImpressora;
  EXPECT_EQ(c.S("porta"), "TCP:192.168.0.9:9100");
  EXPECT_EQ(c.Values("modelo").Stringify(), "\"3\"");  // read as text
  EXPECT_EQ(c.I("colunas"), 42);
  EXPECT_FALSE(c.B("cortarpapel"));
  EXPECT_TRUE(c.B("controleporta"));
  EXPECT_FALSE(c.B("printDireto"));   // not "1"
  EXPECT_TRUE(c.B("traduzirtags"));   // first character "1"
  // The file holds "abc", which is not a number, so the default 5 stays.
  EXPECT_EQ(c.I("espacoentrelinhas"), 5);
  EXPECT_FALSE(c.B("hri"));           // section and key in another case
  EXPECT_EQ(s.GetJanela(), 0);
  EXPECT_EQ(s.GetColunasImpressora(), 42);
  // Follows printDireto, which "yes" turned off although its default is true.
  EXPECT_FALSE(s.GetImpressaoDireta());
  EXPECT_EQ(s.GetModeloImpressao(), "espelhado");
}

// The numbers 0, 2 and 3 have names of their own. 1 gives "matricial", and so do 4 and -1, which
// lie outside the known range, so an odd value in conf.ini still yields a usable model.
TEST(SessaoImpressora, ModeloDeImpressao) {
  TPastaTemporaria pasta;
  TSessao s;
  struct Caso {
    int modelo;
    const char* nome;
  } casos[] = {{0, "cupom"}, {1, "matricial"}, {2, "espelhado"}, {3, "a4"}, {4, "matricial"}, {-1, "matricial"}};
  for (const Caso& c : casos) {
    // Put changes the session's own settings object, so the next call sees the new number without
    // saving or reading conf.ini again.
    s.ConfigImpressora.Put("printModelo", c.modelo);
    EXPECT_EQ(s.GetModeloImpressao(), c.nome) << c.modelo;
  }
}

// Saving writes every key in its section, keeps what else conf.ini holds,
// and reads back the same settings.
TEST(SessaoImpressora, GravarEReler) {
  TPastaTemporaria pasta;
  // The file mixes settings the session owns with entries it does not. The logo section matters
  // most: saving writes KC1, KC2, FatorX and FatorY under the same section name, so arquivoID and
  // fileName must survive a write into their own section.
  pasta.Escrever("conf.ini",
                 "[geral]\nversao=1.2.3\nteste=false\n"
                 "[PosPrinter]\nPorta=COM1\nModelo=5\n"
                 "[logo]\narquivoID=17\nfileName=logo.bmp\n"
                 "[liberacao]\ntipo=cartao\n");
  TSessao s;
  TJsonObject c = s.CarregarConfigImpressora();
  // The object returned by the load is the one the session holds: the Put calls below go through
  // c, yet s.SalvarConfigImpressora writes them.
  EXPECT_TRUE(c.Igual(s.ConfigImpressora));
  c.Put("porta", "impressora.prn");
  c.Put("modelo", "");
  c.Put("colunas", 40);
  c.Put("cortarpapel", false);
  c.Put("hri", false);
  c.Put("sinalinvertido", true);
  c.Put("janela", 1);
  c.Values("chave_extra");  // a read of a missing key: not saved
  s.SalvarConfigImpressora();

  EXPECT_EQ(LerConfIni("PosPrinter", "Porta"), "impressora.prn");
  // The empty model set above is written as 0, and booleans are written as 1 or 0, as the next
  // lines check.
  EXPECT_EQ(LerConfIni("PosPrinter", "Modelo"), "0");
  EXPECT_EQ(LerConfIni("PosPrinter", "CortarPapel"), "0");
  EXPECT_EQ(LerConfIni("PosPrinter", "TraduzirTags"), "1");
  EXPECT_EQ(LerConfIni("Barras", "HRI"), "0");
  EXPECT_EQ(LerConfIni("Gaveta", "SinalInvertido"), "1");
  EXPECT_EQ(LerConfIni("Form", "janela"), "1");
  EXPECT_EQ(LerConfIni("PosPrinter", "chave_extra"), "");
  EXPECT_EQ(LerConfIni("geral", "versao"), "1.2.3");
  EXPECT_EQ(LerConfIni("geral", "teste"), "false");
  EXPECT_EQ(LerConfIni("logo", "arquivoID"), "17");
  EXPECT_EQ(LerConfIni("Logo", "fileName"), "logo.bmp");
  EXPECT_EQ(LerConfIni("liberacao", "tipo"), "cartao");

  // A second session has to take its settings from the saved file, since it shares no object with
  // the first.
  TSessao outra;
  TJsonObject lida = outra.ConfigImpressora;
  ASSERT_EQ(lida.Count(), 30);
  for (int i = 0; i < 30; ++i) {
    std::string nome = lida.Nome(i);
    // The model is the one value that changes on the way: "" is saved as 0 and read back as the
    // text "0". The others are looked up by name in the first session and must match in type and
    // value.
    std::string esperado = nome == "modelo" ? "\"0\"" : s.ConfigImpressora.Ler(nome).Stringify();
    EXPECT_EQ(lida.Valor(i).Stringify(), esperado) << nome;
  }
}

// On a fresh conf.ini the keys of a section follow the order of the table.
TEST(SessaoImpressora, OrdemDasChavesGravadas) {
  TPastaTemporaria pasta;
  TSessao s;
  s.SalvarConfigImpressora();
  std::string ini = pasta.Ler("conf.ini");
  const char* ordem[] = {"[PosPrinter]", "Porta=",       "Modelo=0",     "DeviceParams=", "Colunas=48",
                         "EspacoEntreLinhas=5", "LinhasBuffer=0", "LinhasPular=1", "CortarPapel=1",
                         "ControlePorta=0", "TraduzirTags=1", "IgnorarTags=0", "ArqLog=", "PaginaDeCodigo=2",
                         "printDireto=1", "printModelo=0", "[Barras]", "Largura=0", "Altura=0", "HRI=1",
                         "[QRCode]", "Tipo=2", "LarguraModulo=4", "ErrorLevel=0", "[Logo]", "KC1=3", "KC2=3",
                         "FatorX=1", "FatorY=1", "[Gaveta]", "Numero=1", "TempoOn=50", "TempoOff=20",
                         "SinalInvertido=0", "[Form]", "janela=2"};
  // Each search starts one character after the previous match, so a text that exists but comes too
  // early is not found. The assertion must come before the step forward, because npos + 1 wraps
  // round to 0 and would restart the search from the top.
  size_t pos = 0;
  for (const char* t : ordem) {
    size_t achado = ini.find(t, pos);
    ASSERT_NE(achado, std::string::npos) << t << "\n" << ini;
    pos = achado + 1;
  }
}

TEST(SessaoImpressora, RodapeDoRecibo) {
  // The zone is set before the local date is turned into an instant. With another zone between the
  // two steps, the footer would show another hour than 14:07.
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
  TBancoTeste banco;
  CriarLojaSessao(banco);
  Relogio::Fixar(LocalParaInstante(EncodeDateTime({2024, 3, 5, 14, 7, 41})));
  // The footer drops the 41 seconds, pads terminal 7 to "007" and trims the stored name ' CAIXA 2
  // '.
  EXPECT_EQ(Sessao->GetRodapeImpressao(), "Impresso em 05/03/2024 14:07 Term: 007 CAIXA 2");
  banco.Executar("update zub_pdv set id = 1234");
  // An id longer than three digits is printed whole, not cut. No cache is cleared between the two
  // calls, so the footer has to pick up the changed row by itself.
  EXPECT_EQ(Sessao->GetRodapeImpressao(), "Impresso em 05/03/2024 14:07 Term: 1234 CAIXA 2");
  // The fixed clock is shared by the process, so it is released before later tests run.
  Relogio::Liberar();
}
