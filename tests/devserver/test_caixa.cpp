// The stand-in back end's till routes: movements and closing on the
// terminal's own open tills, the expected values, and the tills that the
// queue brings.
#include <gtest/gtest.h>

#include "servidor_teste.h"

using devserver::json;

namespace {

// Tills are opened and sales sent through the queue with Enviar, then handled over the checkout
// routes with Caixa. Caixa signs with the token of pdv1_, so a till of pdv2_ is always a foreign
// one to it.
class DevserverCaixa : public TServidorTeste {
 protected:
  void SetUp() override {
    // The base comes first, because Jwt needs the running server and the terminal that it fills
    // in.
    TServidorTeste::SetUp();
    jwt_ = Jwt(pdv1_);
  }

  // The queue identifies the sender by the headers for terminal, company and user, with no Bearer
  // token. The body is an object whose key names the kind of record, such as "caixa" or "venda".
  httplib::Result Enviar(const devserver::TTerminal& pdv, const json& corpo) {
    return Cli().Post("/api/v1/cadastro/hibrido/send-json",
                      {{"token-pdv", pdv.token}, {"empresa-id", "1"}, {"usuario-id", "2"}}, corpo.dump(),
                      "application/json");
  }

  // Opens a till through the queue, as the terminal does; its server id.
  int64_t AbrirCaixa(const devserver::TTerminal& pdv, int64_t hibrido, double saldo) {
    // A till has two numbers: hibrido_id, given by the terminal and used by its sales as caixa_id,
    // and the server's id returned here, which the checkout routes take in the path.
    auto r = Enviar(pdv, {{"caixa",
                           {{"hibrido_id", hibrido}, {"saldo_abertura", saldo}, {"operador_id", 2}, {"pdv_id", pdv.id},
                            {"empresa_id", 1}, {"status", "A"}, {"data_abertura", "2024-03-05T12:00:00.000Z"}}}});
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "");
    // An answer without an id gives 0, which callers can tell from a real till.
    return json::parse(r->body).value("id", int64_t(0));
  }

  httplib::Result Caixa(const std::string& metodo, int64_t id, const std::string& resto, const json& corpo = {}) {
    std::string caminho = "/api/v1/financeiro/checkout/" + std::to_string(id) + resto;
    // A GET ignores corpo, and any method other than GET and PUT is sent as POST.
    if (metodo == "GET") return Cli().Get(caminho, ComBearer(jwt_));
    if (metodo == "PUT") return Cli().Put(caminho, ComBearer(jwt_), corpo.dump(), "application/json");
    return Cli().Post(caminho, ComBearer(jwt_), corpo.dump(), "application/json");
  }

  // A failed request, or an answer without "resultado", gives a null JSON value.
  json Resultado(const httplib::Result& r) { return r ? json::parse(r->body).value("resultado", json()) : json(); }

  std::string jwt_;
};

}  // namespace

// Opening 100, a cash sale of 50 with change, a card sale, supply 20,
// withdrawal 30: cash expected 140; the movement comes back as recorded.
TEST_F(DevserverCaixa, MovimentosEEsperado) {
  int64_t id = AbrirCaixa(pdv1_, 7, 100);
  ASSERT_GT(id, 0);
  // Change is a payment line with a negative value: 60 received and 10 handed back leave the 50 of
  // the sale.
  json pagamentos = json::array({{{"tipo_liquidacao", "efetivo"}, {"valor", 60}},
                                 {{"tipo_liquidacao", "troco"}, {"valor", -10}}});
  ASSERT_EQ(Enviar(pdv1_, {{"venda", {{"hibrido_id", 1}, {"caixa_id", 7}, {"status", "salva"}, {"pagamento", pagamentos}}}})->status, 200);
  // The fiscal copy of the same sale is not counted twice.
  ASSERT_EQ(Enviar(pdv1_, {{"venda", {{"hibrido_id", 1}, {"caixa_id", 7}, {"status", "salva"}, {"pagamento", pagamentos}}}})->status, 200);
  // Each of these kinds has an expected value of its own, so none of them may raise the expected
  // cash.
  json cartoes = json::array({{{"tipo_liquidacao", "debito"}, {"valor", 25.5}},
                              {{"tipo_liquidacao", "credito"}, {"valor", 40}},
                              {{"tipo_liquidacao", "vale"}, {"valor", 5}}});
  ASSERT_EQ(Enviar(pdv1_, {{"venda", {{"hibrido_id", 2}, {"caixa_id", 7}, {"status", "salva"}, {"pagamento", cartoes}}}})->status, 200);
  // Another till's sale and a cancelled sale are not this till's money.
  ASSERT_EQ(Enviar(pdv1_, {{"venda", {{"hibrido_id", 3}, {"caixa_id", 8}, {"pagamento", pagamentos}}}})->status, 200);
  ASSERT_EQ(Enviar(pdv1_, {{"venda", {{"hibrido_id", 4}, {"caixa_id", 7}, {"status", "inutilizada"}, {"pagamento", pagamentos}}}})->status, 200);

  auto r = Caixa("POST", id, "/suprimento", {{"pessoa_id", 1}, {"valor", 20}, {"obs", "fundo"}, {"empresa_id", 1}});
  ASSERT_TRUE(r);
  // A recorded movement answers 201, while a closing answers 200.
  ASSERT_EQ(r->status, 201) << r->body;
  r = Caixa("POST", id, "/sangria", {{"pessoa_id", 1}, {"valor", 30}, {"obs", "deposito"}, {"empresa_id", 1}});
  ASSERT_EQ(r->status, 201) << r->body;
  json m = Resultado(r);
  EXPECT_GT(m["id"].get<int64_t>(), 0);
  EXPECT_EQ(m["caixa_id"], id);
  EXPECT_EQ(m["valor"], 30.0);
  EXPECT_EQ(m["obs"], "deposito");
  // The request names no operator. The server fills it in, as it does the names of operator,
  // person and company.
  EXPECT_EQ(m["operador_id"], 2);
  EXPECT_EQ(m["n_operador"].get<std::string>().empty(), false);
  EXPECT_EQ(m["pessoa_id"], 1);
  EXPECT_FALSE(m["n_pessoa"].get<std::string>().empty());
  EXPECT_EQ(m["empresa"]["fantasia"], "Loja Demo");
  EXPECT_TRUE(m["datacriacao"].get<std::string>().find('T') != std::string::npos);

  json e = Resultado(Caixa("GET", id, ""));
  // 100 + (60 - 10) + 20 - 30 = 140. The repeated sale 1, sale 3 of till 8 or the cancelled sale 4
  // would each add 50 if counted.
  EXPECT_DOUBLE_EQ(e["esperado_fechamento"].get<double>(), 140);
  EXPECT_DOUBLE_EQ(e["esperado_fechamentodebito"].get<double>(), 25.5);
  EXPECT_DOUBLE_EQ(e["esperado_fechamentocredito"].get<double>(), 40);
  EXPECT_DOUBLE_EQ(e["esperado_fechamentovale"].get<double>(), 5);

  // A test may set the figures.
  Srv().DefinirEsperadoCaixa(id, {{"esperado_fechamento", 100.004}});
  // The figure that was set replaces the calculated 140, and its fraction of a cent comes back
  // without rounding.
  EXPECT_DOUBLE_EQ(Resultado(Caixa("GET", id, ""))["esperado_fechamento"].get<double>(), 100.004);
}

TEST_F(DevserverCaixa, Recusas) {
  // Both terminals number their till 7, so the server must keep the two apart by terminal.
  int64_t id = AbrirCaixa(pdv1_, 7, 0);
  int64_t outro = AbrirCaixa(pdv2_, 7, 0);
  // A missing, zero or negative amount on an own till gives 422. A till of the other terminal
  // gives the same 404 as one that does not exist.
  struct Caso {
    const char* metodo;
    int64_t caixa;
    const char* resto;
    json corpo;
    int status;
    const char* msg;
  } casos[] = {
      {"POST", id, "/sangria", {{"valor", 0}}, 422, "Valor inválido"},
      {"POST", id, "/suprimento", {{"valor", -5}}, 422, "Valor inválido"},
      {"POST", id, "/sangria", {{"pessoa_id", 1}}, 422, "Valor inválido"},
      {"POST", outro, "/sangria", {{"valor", 10}}, 404, "Caixa não encontrado"},
      {"PUT", outro, "/fechar", {{"saldo_fechamento", 1}}, 404, "Caixa não encontrado"},
      {"GET", 0, "", {}, 404, "Caixa não encontrado"},
      {"POST", 9999, "/sangria", {{"valor", 10}}, 404, "Caixa não encontrado"},
  };
  for (const Caso& c : casos) {
    auto r = Caixa(c.metodo, c.caixa, c.resto, c.corpo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.status) << c.metodo << c.resto << " " << r->body;
    // Only the start of the message is compared, so the server may add details after it.
    EXPECT_EQ(Msg(r).rfind(c.msg, 0), 0u) << r->body;
  }
  // Sent without the Caixa helper, which would add the Bearer token.
  auto r = Cli().Post("/api/v1/financeiro/checkout/" + std::to_string(id) + "/sangria", "{}", "application/json");
  EXPECT_EQ(r->status, 401);  // no token
}

// The closing records the figures and marks the till changed, so the next
// package brings it back closed; after it, movements, a second closing and
// an opening sent again are refused or ignored.
TEST_F(DevserverCaixa, FechamentoVoltaNoPacote) {
  int status = 0;
  // The first load must be fetched and confirmed before the till is opened. Without that, the last
  // download here would be an SQL script and not the JSON package that is parsed.
  Baixar(pdv1_, jwt_, status);  // the first load
  ASSERT_EQ(Confirmar(pdv1_, jwt_, "first"), 200);
  int64_t id = AbrirCaixa(pdv1_, 7, 100);
  auto r = Caixa("PUT", id, "/fechar",
                 {{"saldo_fechamento", 140}, {"saldo_fechamentocredito", 40}, {"saldo_fechamentodebito", 25.5},
                  {"saldo_fechamentovale", 0}, {"inf_caixa", "sem ocorrencias"}});
  ASSERT_EQ(r->status, 200) << r->body;
  // Read straight from the store, so the check does not depend on the route's own answer. The
  // balance sent as 140 is held as a real number, hence "140.0".
  EXPECT_EQ(Srv().Consultar("select status || '|' || inf_caixa || '|' || saldo_fechamento from financeiro_caixa"
                            " where id = " + std::to_string(id)),
            "F|sem ocorrencias|140.0");
  json e = Resultado(Caixa("GET", id, ""));
  EXPECT_EQ(e["saldo_fechamentodebito"], 25.5);
  EXPECT_EQ(e["status"], "F");
  // The till still exists, so a second closing is 422 and not 404.
  EXPECT_EQ(Caixa("PUT", id, "/fechar", json::object())->status, 422);
  EXPECT_EQ(Caixa("POST", id, "/sangria", {{"valor", 5}})->status, 422);
  // Additional notes are still accepted once the till is closed.
  r = Caixa("PUT", id, "/dadosadicionais/", {{"obs", "faltou troco"}});
  EXPECT_EQ(r->status, 200) << r->body;

  AbrirCaixa(pdv1_, 7, 100);  // the opening's record sent again
  // The repeated record carries status "A", and taking it at its word would reopen the till. It
  // must also find the existing row by terminal and number, or the count below would be 2.
  EXPECT_EQ(Srv().Consultar("select status from financeiro_caixa where id = " + std::to_string(id)), "F");
  EXPECT_EQ(Srv().Consultar("select count(*) from financeiro_caixa"), "1");

  json p = json::parse(Baixar(pdv1_, jwt_, status));
  ASSERT_EQ(status, 200);
  bool achou = false;
  // If the package has no till rows, the loop runs over an empty array and achou stays false.
  for (const json& c : p["resultado"].value("financeiro_caixa", json::array()))
    achou = achou || (c["id"] == id && c["status"] == "F");
  EXPECT_TRUE(achou) << p.dump();
}
