// The country lookup, the GTIN and CPF/CNPJ checks with their messages, and
// the plain file download against the local back end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "banco_teste.h"
#include "dialogos.h"
#include "dialogos_roteiro.h"
#include "model.utilitarios.h"
#include "servidor_local.h"

namespace fs = std::filesystem;

namespace {

// Two styles of failure are pinned here: the lookups and checks show one message and throw
// EAbortar, while the download returns normally and leaves the target file as it was.
// TDialogosRoteiro records the messages, so an empty list proves a silent path. The country tests
// read a small ibge_pais table, and the download tests fetch from a local server into a subfolder
// of the test database's own folder.
class UtilitariosPais : public ::testing::Test {
 protected:
  TBancoTeste banco{false};
  TDialogosRoteiro dialogos;
  void SetUp() override {
    banco.Executar(
        "create table ibge_pais (hibrido_id integer primary key, id integer, pais text, codigo_pais text);"
        "insert into ibge_pais (id, pais, codigo_pais) values (1, 'BRASIL', '1058'), (2, 'ARGENTINA', '0639'),"
        " (3, 'MÉXICO', '4936'), (4, 'O''HIGGINS', '9999')");
  }
};

// Codes are stored as text and returned as numbers, so '0639' becomes 639. "méxico" has to find
// 'MÉXICO', which means the case folding must cover accented letters too, and the blanks around "
// brasil " must be dropped.
TEST_F(UtilitariosPais, NomeEmQualquerCaixaAchaOCodigo) {
  const struct {
    const char* nome;
    int codigo;
  } casos[] = {{"argentina", 639}, {"Argentina", 639}, {"BRASIL", 1058}, {"méxico", 4936}, {" brasil ", 1058},
               {"o'higgins", 9999}};
  for (const auto& c : casos) EXPECT_EQ(ValidaPais(c.nome), c.codigo) << c.nome;
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(UtilitariosPais, PaisDesconhecidoParaComMensagem) {
  for (const char* nome : {"Atlântida", "", "' or '1'='1"}) {
    // Without this the list would also hold the previous name's message and the comparison with a
    // single text would fail.
    dialogos.Limpar();
    EXPECT_THROW(ValidaPais(nome), EAbortar) << nome;
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Pais informado invalido"}) << nome;
  }
}

// Punctuation is ignored and the last digit is checked. For 7891000315507 the first twelve digits,
// weighted 1 and 3 in turn, add up to 73; 7 more reach 80, so a final 7 passes and a final 8
// fails. Thirteen zeros add up to 0 and pass as well.
TEST(UtilitariosGTIN, CodigosValidosEInvalidosSemMensagem) {
  TDialogosRoteiro dialogos;
  const struct {
    const char* codigo;
    bool valido;
  } casos[] = {{"7891000315507", true}, {"789.1000.31550-7", true}, {"96385074", true}, {"7891000315508", false},
               {"", false},           {"SEM GTIN", false},        {"123", false},      {"0000000000000", true}};
  for (const auto& c : casos) EXPECT_EQ(ValidarGTIN(c.codigo, false, 3), c.valido) << c.codigo;
  EXPECT_TRUE(dialogos.Textos().empty());
}

// A negative item number leaves the suffix out, while 0 counts as a real item and is shown.
TEST(UtilitariosGTIN, ComMensagemParaEIndicaOItem) {
  TDialogosRoteiro dialogos;
  EXPECT_THROW(ValidarGTIN("7891000315508", true, 3), EAbortar);
  EXPECT_THROW(ValidarGTIN("SEM GTIN", true, -1), EAbortar);
  EXPECT_THROW(ValidarGTIN("7891000315508", true, 0), EAbortar);
  EXPECT_EQ(dialogos.Textos(),
            (std::vector<std::string>{"GTIN inválido (item:3)", "GTIN inválido", "GTIN inválido (item:0)"}));
  EXPECT_TRUE(ValidarGTIN("7891000315507", true, 3));
}

TEST(UtilitariosDocumento, CpfECnpjComOuSemPontuacao) {
  TDialogosRoteiro dialogos;
  for (const char* doc : {"529.982.247-25", "52998224725", "11.222.333/0001-81", "11222333000181"})
    EXPECT_NO_THROW(ValidacaoDocumento(doc)) << doc;
  EXPECT_TRUE(dialogos.Textos().empty());
}

// The number of digits picks the check: 11 is a CPF, 14 a CNPJ, and the 0, 12 and 13 digits tried
// here get the general message. 111.111.111-11 has matching check digits, so repeated digits need
// a refusal of their own.
TEST(UtilitariosDocumento, TamanhoOuDigitoErradoParaComMensagem) {
  const struct {
    const char* doc;
    const char* mensagem;
  } casos[] = {{"529982247251", "Documento Invalido"}, {"", "Documento Invalido"},
               {"1234567890123", "Documento Invalido"}, {"529.982.247-24", "CPF inválido"},
               {"111.111.111-11", "CPF inválido"},      {"11.222.333/0001-80", "CNPJ inválido"}};
  for (const auto& c : casos) {
    TDialogosRoteiro dialogos;
    EXPECT_THROW(ValidacaoDocumento(c.doc), EAbortar) << c.doc;
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{c.mensagem}) << c.doc;
  }
}

class UtilitariosDownload : public ::testing::Test {
 protected:
  TBancoTeste banco{false};
  std::unique_ptr<devserver::TServidor> servidor = IniciarServidorLocal();
  // Built from banco's folder, so banco must stay declared above it: members are initialised in
  // declaration order. The final slash lets a file name be appended directly.
  std::string pasta = banco.Pasta().Caminho() + "/baixados/";

  void SetUp() override { fs::create_directories(pasta); }
  std::string Url(const std::string& arquivo) { return servidor->UrlBase() + "/download/" + arquivo; }
  void Antigo(const std::string& nome) { banco.Pasta().Escrever("baixados/" + nome, "antigo"); }
  std::string Ler(const std::string& nome) { return banco.Pasta().Ler("baixados/" + nome); }
};

TEST_F(UtilitariosDownload, RespostaCompletaSubstituiOArquivo) {
  Antigo("bg.png");
  BaixarArquivo(Url("bg.png"), "bg.png", pasta);
  // Only the file signature is compared, which is enough to tell the download from the old text
  // "antigo".
  EXPECT_EQ(Ler("bg.png").substr(0, 4), "\x89PNG");
  BaixarArquivo(Url("schemas.zip"), "novo.zip", pasta);
  EXPECT_EQ(Ler("novo.zip").substr(0, 4), "PK\x03\x04");
}

TEST_F(UtilitariosDownload, ErroOuCorteMantemOArquivoAnterior) {
  Antigo("cert.pfx");
  BaixarArquivo(Url("nao-existe.pfx"), "cert.pfx", pasta);
  EXPECT_EQ(Ler("cert.pfx"), "antigo");
  // With no earlier file, a failed download must not create an empty one either.
  BaixarArquivo(Url("nao-existe.pfx"), "nunca.pfx", pasta);
  EXPECT_FALSE(fs::exists(pasta + "nunca.pfx"));

  devserver::TFalha corte;
  corte.rota = "download/{arquivo}";
  corte.fecharConexao = true;
  servidor->DefinirFalha(corte);
  BaixarArquivo(Url("bg.png"), "cert.pfx", pasta);
  EXPECT_EQ(Ler("cert.pfx"), "antigo");

  // The third kind of failure: no connection at all, after an error reply and a connection cut by
  // the server.
  BaixarArquivo("http://127.0.0.1:1/x", "cert.pfx", pasta);
  EXPECT_EQ(Ler("cert.pfx"), "antigo");
  // Nothing half-written is left beside it.
  int arquivos = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(pasta)) ++arquivos;
  // The one file is cert.pfx itself; a leftover partial download would raise the count.
  EXPECT_EQ(arquivos, 1);
}

TEST_F(UtilitariosDownload, NomeComCaminhoERecusadoSemRequisicao) {
  banco.Pasta().Escrever("conf.ini", "[geral]\nteste=true\n");
  servidor->LimparRecebidas();
  // The address is valid in every call, so only the file name can be what stops the download
  // before a request is made.
  for (const char* nome : {"../conf.ini", "..", "sub/bg.png", "", "a\\b"}) BaixarArquivo(Url("bg.png"), nome, pasta);
  EXPECT_EQ(banco.Pasta().Ler("conf.ini"), "[geral]\nteste=true\n");
  EXPECT_EQ(servidor->Contar("download/{arquivo}"), 0);
}

}  // namespace
