// What the stand-in back end checks before it answers: Basic user and
// password, the terminal's token, the channel key and the Bearer token.
#include "servidor_teste.h"

using devserver::json;

namespace {

class Autenticacao : public TServidorTeste {};

TEST_F(Autenticacao, TokenAbreAsRotasDeNegocio) {
  auto r = Cli().Get("/api/pdv/auth/token", CabecalhosLogin());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  std::string jwt = json::parse(r->body).value("jwt_token", "");
  // A JWT is three parts, header, payload and signature, joined by two dots.
  EXPECT_EQ(std::count(jwt.begin(), jwt.end(), '.'), 2);

  int status = 0;
  std::string script = Baixar(pdv1_, jwt, status);
  EXPECT_EQ(status, 200);
  // A terminal that has not confirmed its first load receives an SQL script. After the
  // confirmation the same route gives a JSON package.
  EXPECT_NE(script.find("insert into usuarios"), std::string::npos);

  // The same user signs in at the other terminal with a token of its own.
  EXPECT_NE(Jwt(pdv2_), jwt);
}

TEST_F(Autenticacao, PedidoDeTokenRecusado) {
  struct Caso {
    const char* nome;
    httplib::Headers cabecalhos;
    int status;
    const char* msg;
  };
  // Each row spoils one thing and keeps the rest valid, so the message shows which check refused
  // the request. A wrong password and an unknown user get the same answer, which does not reveal
  // whether the name exists. Failed user checks give 401, while a wrong channel or terminal gives
  // 403.
  const std::vector<Caso> casos = {
      {"senha errada", {{"Authorization", Basic("caixa", "errada")}, {"pdv-token", pdv1_.token}, {"canal-token", canal_}},
       401, "Usuário ou senha inválidos"},
      {"usuário desconhecido", {{"Authorization", Basic("ninguem", "caixa123")}, {"pdv-token", pdv1_.token}, {"canal-token", canal_}},
       401, "Usuário ou senha inválidos"},
      {"usuário inativo", {{"Authorization", Basic("bloqueado", "bloqueado123")}, {"pdv-token", pdv1_.token}, {"canal-token", canal_}},
       401, "Usuário inativo"},
      {"sem Basic", {{"pdv-token", pdv1_.token}, {"canal-token", canal_}}, 401, "Usuário e senha não informados"},
      {"Basic que não é base64", {{"Authorization", "Basic %%%"}, {"pdv-token", pdv1_.token}, {"canal-token", canal_}},
       401, "Autorização Basic inválida"},
      {"canal errado", {{"Authorization", Basic("caixa", "caixa123")}, {"pdv-token", pdv1_.token}, {"canal-token", std::string(32, '0')}},
       403, "Canal não autorizado"},
      {"sem canal", {{"Authorization", Basic("caixa", "caixa123")}, {"pdv-token", pdv1_.token}}, 403,
       "Canal não informado (canal-token)"},
      {"terminal desconhecido", {{"Authorization", Basic("caixa", "caixa123")}, {"pdv-token", "token-que-nao-existe"}, {"canal-token", canal_}},
       403, "PDV não autorizado"},
  };
  for (const auto& c : casos) {
    auto r = Cli().Get("/api/pdv/auth/token/", c.cabecalhos);
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(r->status, c.status) << c.nome;
    EXPECT_EQ(Msg(r), c.msg) << c.nome;
    // A refusal must still be a JSON body, and must carry no token.
    EXPECT_EQ(json::parse(r->body).count("jwt_token"), 0u) << c.nome;
  }
  // The user name is matched trimmed and without regard to case, the
  // terminal's token too.
  auto r = Cli().Get("/api/pdv/auth/token", {{"Authorization", Basic(" CAIXA ", "caixa123")},
                                             {"pdv-token", devserver::Minusculas(pdv1_.token)},
                                             {"canal-token", canal_}});
  ASSERT_TRUE(r);
  // Here " CAIXA " signs in as caixa, while the password is sent exactly as stored.
  EXPECT_EQ(r->status, 200) << r->body;
}

TEST_F(Autenticacao, BearerRecusado) {
  // The altered tokens below start from this valid one, so each differs from an accepted token
  // only in the part under test.
  std::string jwt = Jwt(pdv1_);
  std::string adulterado = jwt;
  // The replacement always differs from the old character: A becomes B, anything else becomes A.
  // The third character from the end holds signature bits only, so the decoded signature really
  // changes, which a change in the last character would not guarantee.
  adulterado[adulterado.size() - 3] = adulterado[adulterado.size() - 3] == 'A' ? 'B' : 'A';
  // A token whose payload names the administrator, signed by someone else.
  std::string forjado = jwt.substr(0, jwt.find('.') + 1) +
                        devserver::Base64Url(R"({"usuario_id":1,"pdv_id":1,"exp":9999999999,"ger":1})") + "." +
                        devserver::Base64Url(devserver::HmacSha256("outra-chave", "x"));
  // The same signature bytes in another spelling: a changed padding bit of
  // the last character (43 characters carry 256 bits and 2 spare ones), and
  // a trailing "=".
  const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string outroBit = jwt;
  // Flipping the lowest bit of the index swaps neighbours, such as A (0) and B (1), or 8 (60) and
  // 9 (61). In the last character that bit is a spare one, so a lenient decoder would yield the
  // same 32 bytes. The server must refuse the spelling all the same.
  outroBit.back() = alfabeto[alfabeto.find(outroBit.back()) ^ 1];
  struct Caso {
    const char* nome;
    httplib::Headers cabecalhos;
    int status;
    const char* msg;
  };
  // The last row is the only token with a valid signature. It passes the 401 checks and is refused
  // with 403 because the path names pdv1_ while the token was issued at pdv2_.
  const std::vector<Caso> casos = {
      {"bit de preenchimento mudado", ComBearer(outroBit), 401, "Token de acesso inválido"},
      {"com '=' no fim", ComBearer(jwt + "="), 401, "Token de acesso inválido"},
      {"sem Authorization", {}, 401, "Token de acesso não informado"},
      {"só Basic", {{"Authorization", Basic("caixa", "caixa123")}}, 401, "Token de acesso não informado"},
      {"assinatura adulterada", ComBearer(adulterado), 401, "Token de acesso inválido"},
      {"forjado", ComBearer(forjado), 401, "Token de acesso inválido"},
      {"lixo", ComBearer("abc"), 401, "Token de acesso inválido"},
      {"token de outro terminal", ComBearer(Jwt(pdv2_)), 403, "Token de acesso emitido para outro PDV"},
  };
  for (const auto& c : casos) {
    auto r = Cli().Get("/api/pdv/general/pdv/" + pdv1_.token + "/download", c.cabecalhos);
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(r->status, c.status) << c.nome;
    EXPECT_EQ(Msg(r), c.msg) << c.nome;
  }

  int status = 0;
  // The unaltered token still opens the route, so the refusals above came from the alterations and
  // not from the route or the user.
  Baixar(pdv1_, jwt, status);
  EXPECT_EQ(status, 200);
  // The signature stays valid and only the lifetime ends, hence the message "expirado" instead of
  // "inválido" for the token accepted a moment ago.
  Srv().ExpirarTokens();
  auto r = Cli().Get("/api/pdv/general/pdv/" + pdv1_.token + "/download", ComBearer(jwt));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
  EXPECT_EQ(Msg(r), "Token de acesso expirado");
  // A new token works again.
  Baixar(pdv1_, Jwt(pdv1_), status);
  EXPECT_EQ(status, 200);
}

TEST_F(Autenticacao, RaizesBarraFinalEMetodos) {
  // Three roots with two endings make six spellings of one route, and all must give the same
  // version.
  for (const char* raiz : {"/api/v1/", "/api/v1/cadastro/", "/api/pdv/"}) {
    for (const char* fim : {"", "/"}) {
      auto r = Cli().Get(std::string(raiz) + "general/pdv/app/version" + fim, {{"app", "pdv"}});
      ASSERT_TRUE(r);
      EXPECT_EQ(r->status, 200) << raiz << fim;
      EXPECT_EQ(json::parse(r->body).value("versao", ""), "1.22.09.11");
    }
  }
  // The version check asks for the header app and nothing else.
  auto r = Cli().Get("/api/pdv/general/pdv/app/version");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(Msg(r), "Aplicação não informada (app)");
  // The new version is served at once, without a restart.
  Srv().DefinirVersao("1.23.01.01");
  r = Cli().Get("/api/pdv/general/pdv/app/version/", {{"app", "pdv"}});
  EXPECT_EQ(json::parse(r->body).value("versao", ""), "1.23.01.01");

  // A known path with the wrong method gives 405, unlike the unknown path below, which gives 404.
  r = Cli().Post("/api/pdv/auth/token", CabecalhosLogin(), "", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 405);
  r = Cli().Get("/api/pdv/rota/que/nao/existe");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  // Even an unknown route under an API root answers in JSON with a msg, which a terminal can show.
  EXPECT_FALSE(Msg(r).empty());
  // Outside the API roots only the file host's paths exist.
  r = Cli().Get("/auth/token", CabecalhosLogin());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
}

TEST_F(Autenticacao, JsonDasRespostasVemCompactadoQuandoPedido) {
  // This route takes the sign-in headers instead of a Bearer token, and CabecalhosLogin already
  // asks for gzip.
  auto r = Cli().Get("/api/pdv/general/pdv/table/all-ddl", CabecalhosLogin());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // The client unpacks the body but leaves this header in place, so it still shows how the answer
  // travelled.
  EXPECT_EQ(r->get_header_value("Content-Encoding"), "gzip");
  EXPECT_TRUE(json::parse(r->body).is_array());  // the client has unpacked it
}

}  // namespace
