// Fixture of the stand-in back end's own tests: the server in-process on a
// free port (control routes on), a plain HTTP client, and the demo store's
// identities.
#ifndef TESTS_DEVSERVER_SERVIDOR_TESTE_H
#define TESTS_DEVSERVER_SERVIDOR_TESTE_H

#include <gtest/gtest.h>
#include <httplib.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "devserver.h"
#include "utilitarios.h"

// A temporary folder of its own (the current folder is left alone).
class TPastaDoTeste {
 public:
  // mkdtemp fills in the XXXXXX inside the buffer itself, so the path is kept only after the call
  // succeeds. If it fails, caminho_ stays empty.
  TPastaDoTeste() {
    std::string modelo = (std::filesystem::temp_directory_path() / "teste-devserver-XXXXXX").string();
    if (mkdtemp(modelo.data())) caminho_ = modelo;
  }
  // An empty path means no folder was made, so nothing is removed. The error_code form keeps a
  // failed removal from throwing out of the destructor.
  ~TPastaDoTeste() {
    std::error_code ec;
    if (!caminho_.empty()) std::filesystem::remove_all(caminho_, ec);
  }
  std::string Arquivo(const std::string& nome) const { return caminho_ + "/" + nome; }
  // Replaces a file of the same name and writes the bytes unchanged. The stream creates no
  // folders, so any folder in nome must already exist.
  void Escrever(const std::string& nome, const std::string& conteudo) const {
    std::ofstream(Arquivo(nome), std::ios::binary) << conteudo;
  }

 private:
  std::string caminho_;
};

// Each test gets a server and client of its own, with the first two terminals kept as pdv1_ and
// pdv2_. A derived SetUp must call this one before it uses any of them.
class TServidorTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    devserver::TOpcoes o;
    o.controle = true;
    // The hook runs before the server is built from these options, and after controle is set, so
    // an override can also turn that off.
    AjustarOpcoes(o);
    srv_ = std::make_unique<devserver::TServidor>(o);
    srv_->Iniciar();
    // The client takes its address from the server, which must be started by then.
    cli_ = std::make_unique<httplib::Client>(srv_->UrlBase());
    cli_->set_read_timeout(10, 0);
    canal_ = srv_->CanalToken();
    auto t = srv_->Terminais();
    // A fatal failure here leaves before t[0] and t[1] are read, and the test body is then not
    // run.
    ASSERT_GE(t.size(), 2u);
    pdv1_ = t[0];
    pdv2_ = t[1];
  }
  void TearDown() override {
    // The client goes first, so its connection is closed before the server ends.
    cli_.reset();
    srv_.reset();
  }
  virtual void AjustarOpcoes(devserver::TOpcoes&) {}

  devserver::TServidor& Srv() { return *srv_; }
  httplib::Client& Cli() { return *cli_; }

  static std::string Basic(const std::string& usuario, const std::string& senha) {
    return "Basic " + devserver::Base64(usuario + ":" + senha);
  }

  // The headers of the token and table-definition requests.
  httplib::Headers CabecalhosLogin(const std::string& usuario = "caixa", const std::string& senha = "caixa123",
                                   const devserver::TTerminal* pdv = nullptr) const {
    return {{"Authorization", Basic(usuario, senha)},
            {"pdv-token", (pdv ? *pdv : pdv1_).token},
            {"canal-token", canal_},
            {"Accept-Encoding", "gzip"}};
  }

  std::string Jwt(const devserver::TTerminal& pdv, const std::string& usuario = "caixa",
                  const std::string& senha = "caixa123") {
    auto r = cli_->Get("/api/pdv/auth/token/", CabecalhosLogin(usuario, senha, &pdv));
    EXPECT_TRUE(r);
    // A failed request gives an empty token. A refusal is recorded by the check below but does not
    // stop the test, and a JSON object without jwt_token also gives an empty string.
    if (!r) return "";
    EXPECT_EQ(r->status, 200) << r->body;
    return devserver::json::parse(r->body).value("jwt_token", "");
  }

  static httplib::Headers ComBearer(const std::string& jwt) { return {{"Authorization", "Bearer " + jwt}}; }

  // The download as the terminal asks for it (token in upper case); the
  // body unpacked. Status 0 when the request failed.
  std::string Baixar(const devserver::TTerminal& pdv, const std::string& jwt, int& status) {
    std::string token = pdv.token;
    // toupper is undefined for negative values, hence the cast to unsigned char.
    for (char& c : token) c = char(std::toupper(static_cast<unsigned char>(c)));
    auto r = cli_->Get("/api/pdv/general/pdv/" + token + "/download/", ComBearer(jwt));
    status = r ? r->status : 0;
    // A refused download returns its body as received, so callers must look at status before they
    // use the text.
    if (!r || r->status != 200) return r ? r->body : "";
    std::string texto;
    EXPECT_TRUE(devserver::Descompactar(r->body, texto)) << "resposta não é gzip";
    return texto;
  }

  int Confirmar(const devserver::TTerminal& pdv, const std::string& jwt, const std::string& protocolo) {
    // Lower case here and upper case in Baixar: the path's token is exercised in both spellings.
    std::string token = devserver::Minusculas(pdv.token);
    auto r = cli_->Put("/api/pdv/general/pdv/" + token + "/confirm-download/" + protocolo + "/", ComBearer(jwt),
                       "", "application/json");
    return r ? r->status : 0;
  }

  static std::string Msg(const httplib::Result& r) {
    if (!r) return "";
    // With exceptions off, a body that is not JSON becomes a discarded value, which is no object
    // and so gives an empty message.
    auto j = devserver::json::parse(r->body, nullptr, false);
    return j.is_object() ? j.value("msg", "") : "";
  }

  std::unique_ptr<devserver::TServidor> srv_;
  std::unique_ptr<httplib::Client> cli_;
  std::string canal_;
  devserver::TTerminal pdv1_, pdv2_;
};

#endif
