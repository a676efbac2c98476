// The failures a test can make the server play, and the record of what it
// received.
#include "servidor_teste.h"

using devserver::json;

namespace {

class Falhas : public TServidorTeste {
 protected:
  // Asks the version route with no token or login, so a test can watch an injected reply without
  // any other request coming first.
  httplib::Result Versao() { return Cli().Get("/api/pdv/general/pdv/app/version", {{"app", "pdv"}}); }
};

// Each case queues one fault, sees it replace the route's reply, then sees the real 200 return.
// The 502 case also shows that an empty body arrives empty, not filled with the route's usual
// text.
TEST_F(Falhas, RespostasInjetadas) {
  struct Caso {
    int status;
    std::string corpo;
    std::string tipo;
  };
  const Caso casos[] = {
      {502, "", "text/plain"},
      {500, R"({"msg":"Manutenção"})", "application/json"},
      {503, "Service Unavailable", "text/plain"},
  };
  for (const auto& c : casos) {
    devserver::TFalha f;
    // A fault names its route without the /api/pdv prefix that the client's path carries.
    f.rota = "general/pdv/app/version";
    f.status = c.status;
    f.corpo = c.corpo;
    f.tipoConteudo = c.tipo;
    // The second Versao() must reach the route itself, and the next case must start with no fault
    // left over.
    f.vezes = 1;
    Srv().DefinirFalha(f);
    auto r = Versao();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status);
    EXPECT_EQ(r->body, c.corpo);
    r = Versao();  // only once
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
  }

  // The route's own reply with a body that is not JSON.
  devserver::TFalha html;
  html.rota = "general/pdv/app/version";
  html.corpoNaoJson = true;
  html.status = 502;
  Srv().DefinirFalha(html);
  auto r = Versao();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 502);
  EXPECT_NE(r->body.substr(0, 1), "{");
  // This fault was given no count, so the test clears it rather than rely on its being used up.
  Srv().LimparFalhas();
  EXPECT_EQ(Versao()->status, 200);
}

TEST_F(Falhas, ConexaoFechadaEGzipTruncado) {
  devserver::TFalha fechar;
  fechar.rota = "auth/token";
  fechar.fecharConexao = true;
  fechar.vezes = 1;
  Srv().DefinirFalha(fechar);
  auto r = Cli().Get("/api/pdv/auth/token", CabecalhosLogin());
  // A false Result means that no HTTP reply arrived at all; an error status would still make it
  // true.
  EXPECT_FALSE(r);

  // The login goes through auth/token as well, so it has to come after the request that uses up
  // the closing fault.
  std::string jwt = Jwt(pdv1_);
  devserver::TFalha cortado;
  cortado.rota = "general/pdv/{token}/download";
  cortado.gzipTruncado = true;
  cortado.vezes = 1;
  Srv().DefinirFalha(cortado);
  httplib::Client semDescompactar(Srv().UrlBase());
  // With decompression on, httplib would unpack the body itself and stumble over the cut stream.
  // The raw bytes let the test see a 200 with a non-empty body that Descompactar then refuses.
  semDescompactar.set_decompress(false);
  r = semDescompactar.Get("/api/pdv/general/pdv/" + pdv1_.token + "/download", ComBearer(jwt));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  std::string texto;
  EXPECT_FALSE(r->body.empty());
  EXPECT_FALSE(devserver::Descompactar(r->body, texto));
  int status = 0;
  Baixar(pdv1_, jwt, status);  // whole again
  EXPECT_EQ(status, 200);
}

TEST_F(Falhas, RespostaLentaEFiltroPeloCorpo) {
  devserver::TFalha lenta;
  lenta.rota = "general/pdv/app/version";
  lenta.atrasoMs = 3000;
  lenta.vezes = 1;
  Srv().DefinirFalha(lenta);
  httplib::Client impaciente(Srv().UrlBase());
  // The arguments are seconds and microseconds: 0 s plus 200 * 1000 µs is 200 ms, far below the
  // 3000 ms delay, so the client gives up first and reports Read.
  impaciente.set_read_timeout(0, 200 * 1000);
  auto r = impaciente.Get("/api/pdv/general/pdv/app/version", {{"app", "pdv"}});
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error(), httplib::Error::Read);

  // Refuse the tills, accept everything else.
  devserver::TFalha recusa;
  recusa.rota = "hibrido/send-json";
  // The quotes are part of the text sought: {"caixa":{...}} contains it and gets the 422, while
  // {"venda":{...}} does not and reaches the route.
  recusa.corpoContem = "\"caixa\"";
  recusa.status = 422;
  recusa.corpo = R"({"msg":"Caixa recusado"})";
  Srv().DefinirFalha(recusa);
  httplib::Headers h = {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}};
  r = Cli().Post("/api/v1/cadastro/hibrido/send-json", h, R"({"caixa":{"hibrido_id":1}})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 422);
  EXPECT_EQ(Msg(r), "Caixa recusado");
  r = Cli().Post("/api/v1/cadastro/hibrido/send-json", h, R"({"venda":{"hibrido_id":1}})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The refused till left no record behind, so the sale is the only entry.
  ASSERT_EQ(Srv().Registros().size(), 1u);
  EXPECT_EQ(Srv().Registros()[0].tipo, "venda");
}

TEST_F(Falhas, RegistroDoQueFoiRecebido) {
  Jwt(pdv1_);
  Versao();
  auto recebidas = Srv().Recebidas("auth/token");
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(Srv().Contar("auth/token"), 1);
  EXPECT_EQ(Srv().Contar("general/pdv/app/version", "GET"), 1);
  const auto& t = recebidas[0];
  EXPECT_EQ(t.metodo, "GET");
  // The record keeps the full path with its final slash, though the lookup above used the bare
  // route name.
  EXPECT_EQ(t.caminho, "/api/pdv/auth/token/");
  EXPECT_EQ(t.status, 200);
  EXPECT_EQ(t.Cabecalho("PDV-TOKEN"), pdv1_.token);
  EXPECT_EQ(t.Cabecalho("canal-token"), canal_);
  EXPECT_EQ(t.Cabecalho("Authorization"), Basic("caixa", "caixa123"));
  EXPECT_EQ(t.ContarCabecalho("Authorization"), 1);

  // The same through the control route, which is not recorded itself.
  auto r = Cli().Get("/__controle/recebidas?rota=auth/token");
  ASSERT_TRUE(r);
  json lista = json::parse(r->body);
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["caminho"], "/api/pdv/auth/token/");
  r = Cli().Post("/__controle/falhas", R"({"rota":"auth/token","status":503,"vezes":1})", "application/json");
  ASSERT_EQ(r->status, 200);
  r = Cli().Get("/api/pdv/auth/token", CabecalhosLogin());
  EXPECT_EQ(r->status, 503);
  Cli().Delete("/__controle/recebidas");
  EXPECT_TRUE(Srv().Recebidas().empty());
}

class SemControle : public TServidorTeste {
  void AjustarOpcoes(devserver::TOpcoes& o) override { o.controle = false; }
};

TEST_F(SemControle, RotasDeControleNaoExistem) {
  auto r = Cli().Post("/__controle/tokens/expirar", "", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(Srv().Contar(""), 1);  // recorded as a request to no route
}

}  // namespace
