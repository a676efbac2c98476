// The file host: support files, the update with its signature, and a
// state folder kept between two runs.
#include <filesystem>

#include "servidor_teste.h"

using devserver::json;

namespace {

class Arquivos : public TServidorTeste {};

TEST_F(Arquivos, ArquivosDeApoio) {
  struct Caso {
    const char* nome;
    std::string inicio;
  };
  // Each prefix is the signature that opens its file format, so a placeholder text under the right
  // name would not pass.
  const Caso casos[] = {
      {"default.jpg", "\xff\xd8\xff"}, {"talmera.bmp", "BM"}, {"biblioteca.zip", "PK\x03\x04"},
      {"schemas.zip", "PK\x03\x04"},   {"logos.zip", "PK\x03\x04"}, {"bg.png", "\x89PNG"},
  };
  for (const auto& c : casos) {
    auto r = Cli().Get(std::string("/download/") + c.nome);
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(r->status, 200) << c.nome;
    // The expected prefix sets the length compared: two bytes for the bitmap, three for the JPEG,
    // four for the others.
    EXPECT_EQ(r->body.substr(0, c.inicio.size()), c.inicio) << c.nome;
  }
  EXPECT_EQ(Cli().Get("/download/outro.zip")->status, 404);
  EXPECT_EQ(Cli().Get("/imagens/100/nao_existe.png")->status, 404);
}

TEST_F(Arquivos, AtualizacaoAssinada) {
  std::string der;
  // The key is decoded once and used for each check below, so changing the program or the version
  // must not change the key.
  ASSERT_TRUE(devserver::Base64Decodificar(Srv().ChavePublicaAtualizacao(), der));
  // The signature file: the published version and the file's digest, signed together.
  auto verificar = [&](const std::string& arquivo, const std::string& versao = "1.22.09.11") {
    // The signature file is fetched again on each call, so it reflects the latest
    // DefinirAtualizacao or DefinirVersao.
    auto sig = Cli().Get("/atualizacao/new_pdv.exe.sig");
    EXPECT_EQ(sig->status, 200);
    const std::string& corpo = sig->body;
    // rfind with position 0 can match only at the start, which makes this a prefix test: the
    // version line comes first, then the signature line.
    EXPECT_EQ(corpo.rfind("versao=" + versao + "\nassinatura=", 0), 0u) << corpo;
    std::string assinatura;
    size_t p = corpo.find("assinatura=");
    if (p == std::string::npos) return false;
    // The 11 skips "assinatura=", and Aparar takes off the line end before the decoding.
    EXPECT_TRUE(devserver::Base64Decodificar(devserver::Aparar(corpo.substr(p + 11)), assinatura));
    EXPECT_EQ(assinatura.size(), 64u);
    // The signed text is rebuilt here line by line: the fixed heading, the version, then the
    // SHA-256 of the file in hexadecimal, each ended by a newline. A change to either value makes
    // the check false.
    return devserver::TChaveAssinatura::Verificar(
        der, "pdv-atualizacao\n" + versao + "\n" + devserver::Sha256Hex(arquivo) + "\n", assinatura);
  };
  auto exe = Cli().Get("/atualizacao/new_pdv.exe");
  ASSERT_TRUE(exe);
  EXPECT_EQ(exe->status, 200);
  EXPECT_FALSE(exe->body.empty());
  EXPECT_TRUE(verificar(exe->body));
  // One added byte changes the digest while the served signature stays the same.
  EXPECT_FALSE(verificar(exe->body + "x"));

  // Given only the program, the server signs it itself under the current version.
  Srv().DefinirAtualizacao("outro programa");
  EXPECT_EQ(Cli().Get("/atualizacao/new_pdv.exe")->body, "outro programa");
  EXPECT_TRUE(verificar("outro programa"));
  // The version is part of the signed text, so the unchanged program needs a new signature too.
  Srv().DefinirVersao("1.30.00.01");
  EXPECT_TRUE(verificar("outro programa", "1.30.00.01"));
  // A signature that does not match the file, for the terminal's refusal.
  Srv().DefinirAtualizacao("programa adulterado",
                           "versao=1.30.00.01\nassinatura=" + devserver::Base64(std::string(64, 'x')) + "\n");
  // The version line matches and the decoded signature has 64 bytes, so the checks inside the
  // lambda pass and only the verification fails.
  EXPECT_FALSE(verificar("programa adulterado", "1.30.00.01"));
}

TEST(EstadoDoServidor, PastaDeEstadoGuardaChaveESincronizacao) {
  // Declared before the servers, so the folder is removed only after they are destroyed.
  TPastaDoTeste pasta;
  devserver::TOpcoes o;
  o.pastaEstado = pasta.Arquivo("estado");
  std::string chave;
  int64_t pdv = 0;
  {
    // The inner block destroys the first server before the second one opens the same state folder.
    devserver::TServidor s(o);
    s.Iniciar();
    chave = s.ChavePublicaAtualizacao();
    pdv = s.Terminais()[0].id;
    httplib::Client c(s.UrlBase());
    // The token is issued directly for user 2 at this terminal, with no sign-in. Confirming
    // "first" is the state that the second run must still know.
    auto r = c.Put("/api/pdv/general/pdv/" + s.Terminais()[0].token + "/confirm-download/first",
                   {{"Authorization", "Bearer " + s.EmitirToken(2, pdv)}}, "", "application/json");
    ASSERT_EQ(r->status, 200);
    s.DefinirVersao("9.9.9");
  }
  EXPECT_TRUE(std::filesystem::exists(pasta.Arquivo("estado/devserver.db")));
  devserver::TServidor s(o);
  s.Iniciar();
  // A key generated again at the second start would differ, so equality shows that it was read
  // from the folder.
  EXPECT_EQ(s.ChavePublicaAtualizacao(), chave);
  httplib::Client c(s.UrlBase());
  auto r = c.Get("/api/pdv/general/pdv/" + s.Terminais()[0].token + "/download",
                 {{"Authorization", "Bearer " + s.EmitirToken(2, pdv)}});
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  std::string texto;
  ASSERT_TRUE(devserver::Descompactar(r->body, texto));
  EXPECT_EQ(texto.substr(0, 1), "{");  // a package: the first load stays confirmed
  EXPECT_EQ(json::parse(c.Get("/api/pdv/general/pdv/app/version", {{"app", "pdv"}})->body)["versao"], "9.9.9");
}

TEST(EstadoDoServidor, DadosInvalidosImpedemAPartida) {
  TPastaDoTeste pasta;
  namespace fs = std::filesystem;
  // The whole data folder is copied so that one table can be spoiled without touching the real
  // data.
  fs::copy(PDV_DEVSERVER_DADOS, pasta.Arquivo("dados"), fs::copy_options::recursive);
  pasta.Escrever("dados/tabelas/moeda.json", R"([{"id": 1, "simbolo": "R$", "coluna_errada": 1}])");
  devserver::TOpcoes o;
  o.pastaDados = pasta.Arquivo("dados");
  // Built outside the try block: the refusal is expected from Iniciar, not from the constructor.
  devserver::TServidor s(o);
  try {
    s.Iniciar();
    FAIL() << "partiu com uma coluna desconhecida";
  } catch (const std::runtime_error& e) {
    // The message must name table and column, so that whoever edits the data can find the mistake.
    EXPECT_NE(std::string(e.what()).find("moeda.coluna_errada"), std::string::npos) << e.what();
  }
}

}  // namespace
