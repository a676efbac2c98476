// The remote release requests: created pending, polled, answered by a
// supervisor (here by the test), cancelled by the terminal.
#include "servidor_teste.h"

using devserver::json;

namespace {

class LiberacaoRemota : public TServidorTeste {
 protected:
  // Creates a request and returns the server's id for it, or 0 when there is no reply or no id in
  // it. Checks are EXPECT because googletest's ASSERT macros cannot be used in a function that
  // returns a value; callers test the id where it matters.
  int64_t Solicitar(const std::string& jwt) {
    json corpo = {{"empresa_id", 1},
                  {"tabela", "vendas"},
                  {"requerente_id", 2},
                  {"text", "Loja: Matriz Centro\n\nTipo : Cancelar Venda"},
                  {"acao", "A"},
                  {"tipo_liberacao", "Cancelar Venda"},
                  {"status", "pendente"},
                  {"schemaInfoID", "loja-demo"}};
    auto r = Cli().Post("/api/pdv/auth/permission", ComBearer(jwt), corpo.dump(), "application/json");
    EXPECT_TRUE(r);
    if (!r) return 0;
    EXPECT_EQ(r->status, 201) << r->body;
    return json::parse(r->body).value("id", int64_t(0));
  }

  // Reads a request back and checks the status on the way. The body is parsed for error replies
  // too, so a caller that expects 404 can still look at its msg.
  json Consultar(const std::string& jwt, int64_t id, int esperado = 200) {
    auto r = Cli().Get("/api/pdv/auth/permission/" + std::to_string(id), ComBearer(jwt));
    EXPECT_TRUE(r);
    if (!r) return json();
    EXPECT_EQ(r->status, esperado) << r->body;
    return json::parse(r->body);
  }
};

TEST_F(LiberacaoRemota, CicloDeVida) {
  std::string jwt = Jwt(pdv1_);
  int64_t id = Solicitar(jwt);
  ASSERT_GT(id, 0);
  EXPECT_EQ(Consultar(jwt, id)["status"], "pendente");

  auto lista = Srv().Liberacoes();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].pdvId, 1);
  EXPECT_EQ(lista[0].corpo["tipo_liberacao"], "Cancelar Venda");
  EXPECT_EQ(lista[0].corpo["schemaInfoID"], "loja-demo");

  // Answered as a real server might write it.
  ASSERT_TRUE(Srv().ResponderLiberacao(0, "AUTORIZADO", "Paulo Gerente", "aplicativo"));
  // The answer above was given for id 0 and still reached the one pending request. Its status
  // comes back in capitals, just as it was written.
  json j = Consultar(jwt, id);
  EXPECT_EQ(j["status"], "AUTORIZADO");
  EXPECT_EQ(j["n_autorizador"], "Paulo Gerente");
  EXPECT_EQ(j["meio_liberacao"], "aplicativo");

  // A second request, refused through the control route.
  int64_t id2 = Solicitar(jwt);
  auto r = Cli().Post("/__controle/liberacoes/" + std::to_string(id2),
                      R"({"status":"negado","n_autorizador":"Paulo Gerente"})", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(Consultar(jwt, id2)["status"], "negado");

  // A third one, cancelled by the terminal while it waits.
  int64_t id3 = Solicitar(jwt);
  // The reason travels in the motivo header, not in the JSON body, which carries only the new
  // status.
  r = Cli().Put("/api/pdv/auth/permission/" + std::to_string(id3) + "/",
                {{"Authorization", "Bearer " + jwt}, {"motivo", "cancelamento via api "}}, R"({"status":"cancelado"})",
                "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Consultar(jwt, id3)["status"], "cancelado");
  lista = Srv().Liberacoes();
  ASSERT_EQ(lista.size(), 3u);
  // The list is in order of creation: index 2 is the third request, the cancelled one, and index 0
  // is the first, which has no cancellation counted.
  EXPECT_EQ(lista[2].cancelamentos, 1);
  EXPECT_EQ(lista[2].motivo, "cancelamento via api");  // HTTP drops the blank at the end
  EXPECT_EQ(lista[0].cancelamentos, 0);
  EXPECT_EQ(Srv().Contar("auth/permission/{id}", "PUT"), 1);
  // Nothing is pending any more.
  EXPECT_FALSE(Srv().ResponderLiberacao(0, "autorizado", "x", "y"));
}

TEST_F(LiberacaoRemota, SoOTerminalQuePediuVe) {
  std::string jwt = Jwt(pdv1_);
  int64_t id = Solicitar(jwt);
  // Another terminal with a valid token gets the same 404 as for an id that does not exist, so the
  // reply does not reveal that the request is there.
  EXPECT_EQ(Consultar(Jwt(pdv2_), id, 404).value("msg", ""), "Solicitação de liberação não encontrada");
  Consultar(jwt, id + 100, 404);
  auto r = Cli().Get("/api/pdv/auth/permission/" + std::to_string(id));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
  r = Cli().Post("/api/pdv/auth/permission", ComBearer(jwt), "não é json", "application/json");
  EXPECT_EQ(r->status, 400);
  // The malformed post was refused without adding an entry.
  EXPECT_EQ(Srv().Liberacoes().size(), 1u);
}

}  // namespace
