/*
 * Tests reading and rewriting of INI files on real files in a temporary folder. Each write reaches
 * the disk at once, so the tests compare the file's full text or open it again with a second
 * object. Lookups ignore case, and a rewrite touches only the line concerned, keeping comments,
 * blank lines, line endings and byte order mark.
 */
#include <gtest/gtest.h>

#include "inifile.h"
#include "pasta_temporaria.h"

namespace {

// Holds both comment signs, spaces around an equals sign and a comment after the last key, the
// details that a careless rewrite would lose.
const char* const kConf =
    "; configuração do terminal\n"
    "[PosPrinter]\n"
    "Porta = COM1\n"
    "# comentário dentro da seção\n"
    "Colunas=48\n"
    "\n"
    "[geral]\n"
    "versao=1.0\n"
    "\n"
    "; fim\n";

TEST(IniFile, LeSemDiferencaDeCaixa) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini", kConf);
  TIniFile ini(pasta.Arquivo("conf.ini"));
  EXPECT_EQ(ini.ReadString("POSPRINTER", "porta"), "COM1");
  EXPECT_EQ(ini.ReadString("Geral", "VERSAO"), "1.0");
  EXPECT_EQ(ini.ReadString("geral", "teste"), "");
  EXPECT_EQ(ini.ReadString("outra", "versao", "padrao"), "padrao");
  EXPECT_EQ(ini.ReadInteger("posprinter", "colunas", 0), 48);
  // Text that is not a number falls back to the default, as a missing key does.
  EXPECT_EQ(ini.ReadInteger("posprinter", "porta", 7), 7);
  EXPECT_TRUE(ini.SectionExists("GERAL"));
  EXPECT_TRUE(ini.ValueExists("posprinter", "COLUNAS"));
  EXPECT_FALSE(ini.ValueExists("geral", "colunas"));  // keys belong to their section
}

TEST(IniFile, RegravarMantemOResto) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini", kConf);
  TIniFile ini(pasta.Arquivo("conf.ini"));
  ASSERT_TRUE(ini.WriteString("GERAL", "Versao", "2.0"));
  ASSERT_TRUE(ini.WriteString("geral", "teste", "true"));
  ASSERT_TRUE(ini.WriteString("autenticacao", "usuario", "maria"));
  // The existing key keeps its own spelling, versao, although the write said Versao. The new key
  // goes right after the last one of its section, before the blank line and the final comment, and
  // a new section is added at the end behind a blank line.
  EXPECT_EQ(pasta.Ler("conf.ini"),
            "; configuração do terminal\n"
            "[PosPrinter]\n"
            "Porta = COM1\n"
            "# comentário dentro da seção\n"
            "Colunas=48\n"
            "\n"
            "[geral]\n"
            "versao=2.0\n"
            "teste=true\n"
            "\n"
            "; fim\n"
            "\n"
            "[autenticacao]\n"
            "usuario=maria\n");
  TIniFile outra(pasta.Arquivo("conf.ini"));
  EXPECT_EQ(outra.ReadString("geral", "versao"), "2.0");
  EXPECT_EQ(outra.ReadString("AUTENTICACAO", "USUARIO"), "maria");
  EXPECT_EQ(outra.ReadString("posprinter", "porta"), "COM1");
}

TEST(IniFile, MantemQuebraWindowsEMarcaUtf8) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini", "\xEF\xBB\xBF[Form]\r\nfrmprincipal=false\r\n");
  TIniFile ini(pasta.Arquivo("conf.ini"));
  EXPECT_EQ(ini.ReadString("form", "frmprincipal"), "false");
  ASSERT_TRUE(ini.WriteString("Form", "janela", "1"));
  // The added line takes the file's CRLF ending, and the mark stays in front without becoming part
  // of the first section name.
  EXPECT_EQ(pasta.Ler("conf.ini"), "\xEF\xBB\xBF[Form]\r\nfrmprincipal=false\r\njanela=1\r\n");
}

TEST(IniFile, ArquivoNovoNaPrimeiraGravacao) {
  TPastaTemporaria pasta;
  TIniFile ini(pasta.Arquivo("conf.ini"));
  EXPECT_EQ(ini.ReadString("geral", "versao"), "");
  // Reading from a file that is not there gives defaults and writes nothing.
  EXPECT_EQ(pasta.Ler("conf.ini"), "");
  ASSERT_TRUE(ini.WriteBool("Gaveta", "Ativa", true));
  ASSERT_TRUE(ini.WriteInteger("Gaveta", "Tempo", 200));
  EXPECT_EQ(pasta.Ler("conf.ini"), "[Gaveta]\nAtiva=1\nTempo=200\n");
  ASSERT_TRUE(ini.DeleteKey("gaveta", "tempo"));
  EXPECT_EQ(pasta.Ler("conf.ini"), "[Gaveta]\nAtiva=1\n");
}

TEST(IniFile, Booleanos) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini", "[a]\num=1\nzero=0\ndez=10\ntexto=true\nvazio=\n");
  TIniFile ini(pasta.Arquivo("conf.ini"));
  EXPECT_TRUE(ini.ReadBool("a", "um", false));
  EXPECT_FALSE(ini.ReadBool("a", "zero", true));
  EXPECT_TRUE(ini.ReadBool("a", "dez", false));
  // Any other text is false even when the default is true, while an empty value counts as missing
  // and returns the default.
  EXPECT_FALSE(ini.ReadBool("a", "texto", true));  // only a leading "1" is true
  EXPECT_TRUE(ini.ReadBool("a", "vazio", true));
  EXPECT_TRUE(ini.ReadBool("a", "falta", true));
}

TEST(IniFile, ValorNaoCriaLinhas) {
  TPastaTemporaria pasta;
  TIniFile ini(pasta.Arquivo("conf.ini"));
  ASSERT_TRUE(ini.WriteString("autenticacao", "usuario", "x\n[geral]\r\nteste=true"));
  TIniFile outra(pasta.Arquivo("conf.ini"));
  EXPECT_FALSE(outra.SectionExists("geral"));
  EXPECT_EQ(outra.ReadString("geral", "teste"), "");
  // Each CR and each LF becomes one space, so the CRLF leaves two. Written raw, the value would
  // have opened a [geral] section of its own.
  EXPECT_EQ(outra.ReadString("autenticacao", "usuario"), "x [geral]  teste=true");
}

TEST(IniFile, FalhaDeGravacao) {
  TPastaTemporaria pasta;
  // The parent folders do not exist, so the write must fail with false and a message in Erro, not
  // with an exception.
  TIniFile ini(pasta.Arquivo("nao/existe/conf.ini"));
  EXPECT_FALSE(ini.WriteString("a", "b", "c"));
  EXPECT_FALSE(ini.Erro().empty());
}

}  // namespace
