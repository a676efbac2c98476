// The item-history route of the stand-in back end: its answers to a request
// without a token and to filters it cannot read; a customer's numbers sent
// as texts or numbers read alike. The booklet's data of an uploaded and of a
// seeded sale, and of sales it does not hold.
#include "servidor_teste.h"

using devserver::json;

namespace {

class HistoricoServidor : public TServidorTeste {
 protected:
  // Without the token the request carries no headers at all, which is what the 401 check needs.
  httplib::Result Pedir(const std::string& corpo, bool comToken = true) {
    httplib::Headers h = comToken ? ComBearer(Jwt(pdv1_)) : httplib::Headers{};
    return Cli().Post("/api/v1/vendas/item/historico", h, corpo, "application/json");
  }
};

// The accepted cases vary one filter at a time around a request that finds one row: ids as numbers
// change nothing, leaving the date out still finds it, and a date in 2030 or another customer
// finds none. "[1]" is valid JSON but not an object, and is refused like broken text.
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
    // An accepted request must carry no message, so `msg` is empty in those cases.
    EXPECT_EQ(Msg(r), c.msg);
    // `linhas` has a meaning only here; a refused case holds 0 in it just to fill the field.
    if (c.status == 200) {
      EXPECT_EQ(devserver::json::parse(r->body)["resultado"].size(), size_t(c.linhas));
    }
  }
  auto r = Pedir(R"({"clienteID":"2","produtoID":"1"})", false);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 401);
}

class CarneServidor : public TServidorTeste {
 protected:
  void SetUp() override {
    TServidorTeste::SetUp();
    jwt_ = Jwt(pdv1_);
    // Fixes the server's day, because the seeded instalments have dates relative to it; with the
    // real clock the dates expected below would move.
    Srv().DefinirDia("2027-01-04");
  }
  httplib::Result Carne(const std::string& venda, bool comToken = true) {
    return Cli().Get("/api/v1/financeiro/carne/" + venda, comToken ? ComBearer(jwt_) : httplib::Headers{});
  }
  // Uploads a closed sale of customer 2 and returns the id the server gave it.
  int64_t EnviarVenda(const json& desdobramento, int documento) {
    // The document number serves as hibrido_id too, so two sales sent by one test differ in both.
    json venda = {{"hibrido_id", documento}, {"cliente_id", 2}, {"empresa_id", 1}, {"documento", documento},
                  {"status", "salva"}, {"data_emissao", "2027-01-04T11:00:00.000Z"}, {"total_nota", 90},
                  {"itens", json::array()}, {"desdobramento", desdobramento}};
    auto r = Cli().Post("/api/v1/cadastro/hibrido/send-json",
                        {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}},
                        json{{"venda", venda}}.dump(), "application/json");
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "");
    // The id is looked up in the sales history, not taken from the upload's answer. The filter
    // must let the new sale through: customer 2, status "salva", issued on or after 2027-01-01,
    // while the sale is dated 2027-01-04.
    auto h = Cli().Post("/api/v1/vendas/historico", ComBearer(jwt_),
                        R"({"cliente_id":2,"tipo":"venda","status":["salva"],"emissao_inicial":"2027-01-01"})",
                        "application/json");
    EXPECT_TRUE(h && h->status == 200);
    const json lista = json::parse(h->body)["resultado"];
    // The history gives the document as text, hence the conversion. The first match wins, so each
    // call needs a number of its own.
    for (const json& l : lista)
      if (l["documento"] == std::to_string(documento)) return l["id"].get<int64_t>();
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded by hand
    // and 0 is returned.
    ADD_FAILURE() << "venda " << documento << " fora do histórico: " << h->body;
    return 0;
  }
  std::string jwt_;
};

TEST_F(CarneServidor, ParcelasDaVendaEnviadaComEmpresaECliente) {
  json parcelas = json::array();
  // Instalments 1 to 3 fall due in months 02 to 04; the fixed "0" before the month holds only
  // while 1 + n has one digit.
  for (int n = 1; n <= 3; ++n)
    parcelas.push_back({{"documento", "3000042"}, {"parcela", n}, {"parcela_de", 3}, {"valor", 30},
                        {"vencimento", "2027-0" + std::to_string(1 + n) + "-04 00:00:00.000"}, {"status", "A"}});
  // Only the second instalment gets a creation time of its own, five seconds after the sale, so
  // the two sources can be told apart below.
  parcelas[1]["datacriacao"] = "2027-01-04T11:00:05.000Z";
  const int64_t id = EnviarVenda(parcelas, 3000042);
  auto r = Carne(std::to_string(id));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  json d = json::parse(r->body);
  ASSERT_EQ(d["itens"].size(), 3u);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(d["itens"][n]["documento"], "3000042");
    EXPECT_EQ(d["itens"][n]["parcela"], n + 1);
    EXPECT_EQ(d["itens"][n]["parcela_de"], 3);
    // Here n starts at 0, so the first is 2027-02-04; the time sent with the date must be gone
    // from the answer.
    EXPECT_EQ(d["itens"][n]["vencimento"], "2027-0" + std::to_string(2 + n) + "-04");
    EXPECT_DOUBLE_EQ(d["itens"][n]["valor"].get<double>(), 30);
  }
  // A row without its creation takes the sale's; one with it keeps it.
  EXPECT_EQ(d["itens"][0]["datacriacao"], "2027-01-04T11:00:00.000Z");
  EXPECT_EQ(d["itens"][1]["datacriacao"], "2027-01-04T11:00:05.000Z");
  EXPECT_EQ(d["empresa"]["empresa"], "Loja Demonstração Comércio de Roupas e Alimentos Ltda");
  EXPECT_EQ(d["empresa"]["complemento"], "Loja 1");
  // The whole object is compared, so a field too many fails the test just as a missing one does.
  EXPECT_EQ(d["cliente"], json({{"nome", "João da Silva"}, {"endereco", "Rua das Flores"}, {"numero", "25"},
                                {"complemento", "Apto 12"}, {"bairro", "Centro"}, {"cidade", "São Paulo"},
                                {"uf", "SP"}}));

  // A sale paid at once has no coupon.
  auto vazia = Carne(std::to_string(EnviarVenda(json::array(), 3000043)));
  ASSERT_TRUE(vazia);
  // A known sale without instalments is answered with 200 and an empty list, unlike an unknown
  // one, which gives 404.
  EXPECT_EQ(vazia->status, 200);
  EXPECT_TRUE(json::parse(vazia->body)["itens"].empty()) << vazia->body;
}

TEST_F(CarneServidor, ParcelasSemeadasEVendasQueNaoExistem) {
  auto r = Carne("9201");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  json itens = json::parse(r->body)["itens"];
  ASSERT_EQ(itens.size(), 3u);
  EXPECT_EQ(itens[0]["documento"], "9201-1");
  EXPECT_EQ(itens[0]["vencimento"], "2026-12-30");  // due five days before the server's day
  EXPECT_EQ(itens[2]["parcela"], 3);
  // Thirty days after the server's day: 2027-01-04 plus 30 is 2027-02-03.
  EXPECT_EQ(itens[2]["vencimento"], "2027-02-03");
  // The creation lies 35 days before the server's day, 30 before the first due date.
  EXPECT_EQ(itens[0]["datacriacao"], "2026-11-30T12:00:00.000Z");

  for (const char* venda : {"99999", "abc", "9101"}) {  // 9101 is a budget
    SCOPED_TRACE(venda);
    auto x = Carne(venda);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->status, 404);
    // The message repeats the id as it was asked for, even when it is not a number.
    EXPECT_EQ(Msg(x), std::string("Venda não encontrada: ") + venda);
  }
  // Sale 9201 was found above, so the missing token alone explains the 401.
  auto semToken = Carne("9201", false);
  ASSERT_TRUE(semToken);
  EXPECT_EQ(semToken->status, 401);
}

}  // namespace
