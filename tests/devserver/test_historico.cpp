// The item-history route of the stand-in back end: its answers to a request
// without a token and to filters it cannot read; a customer's numbers sent
// as texts or numbers read alike.
#include "servidor_teste.h"

namespace {

class HistoricoServidor : public TServidorTeste {
 protected:
  httplib::Result Pedir(const std::string& corpo, bool comToken = true) {
    httplib::Headers h = comToken ? ComBearer(Jwt(pdv1_)) : httplib::Headers{};
    return Cli().Post("/api/v1/vendas/item/historico", h, corpo, "application/json");
  }
};

TEST_F(HistoricoServidor, PedidosRecusadosEAceitos) {
  struct Caso {
    const char* corpo;
    int status;
    const char* msg;
    int linhas;  // when accepted
  } const casos[] = {
      {"{", 400, "Filtro inválido: JSON mal formado", 0},
      {"[1]", 400, "Filtro inválido: JSON mal formado", 0},
      {R"({"clienteID":"2","dataEmissao":"2021-08-26"})", 400, "Produto não informado (produtoID)", 0},
      {R"({"clienteID":"2","produtoID":"1","dataEmissao":"2021-08-26"})", 200, "", 1},
      {R"({"clienteID":2,"produtoID":1,"dataEmissao":"2021-08-26"})", 200, "", 1},
      {R"({"clienteID":"2","produtoID":"1"})", 200, "", 1},
      {R"({"clienteID":"2","produtoID":"1","dataEmissao":"2030-01-01"})", 200, "", 0},
      {R"({"clienteID":"3","produtoID":"1","dataEmissao":"2021-08-26"})", 200, "", 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.corpo);
    auto r = Pedir(c.corpo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << r->body;
    EXPECT_EQ(Msg(r), c.msg);
    if (c.status == 200) {
      EXPECT_EQ(devserver::json::parse(r->body)["resultado"].size(), size_t(c.linhas));
    }
  }
  auto r = Pedir(R"({"clienteID":"2","produtoID":"1"})", false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
}

}  // namespace
