// The stand-in back end's charging rule of open instalments, its day and
// the overdue it reports, on instalments a test puts in place.
#include "servidor_teste.h"

using devserver::json;

namespace {

// Fixture for the charging rule. A test gives a customer its own instalments, sets the server's
// day and reads back the amounts the server works out, so the results do not rest on the seeded
// data.
class Receber : public TServidorTeste {
 protected:
  json Pendencias(int cliente) {
    auto r = cli_->Get("/api/v1/financeiro/receber/" + std::to_string(cliente) + "/pendencias", ComBearer(Jwt(pdv1_)));
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "sem resposta");
    return r ? json::parse(r->body)["resultado"]["itens"] : json();
  }
};

}  // namespace

TEST_F(Receber, RegraDeCobrancaPorDia) {
  // vence_em_dias counts from the server's day, negative when past due. Interest and fine are
  // percentages and the discount is an amount: 100 at 0.5 % for 10 days gives 5, and with the 2 %
  // fine 107. limite tells whether a discount deadline is reported, which holds even when the
  // discount has lapsed.
  const struct {
    const char* nome;
    json parcela;
    int atraso;
    double juros, multa, desconto, pagar;
    bool limite;
  } casos[] = {
      {"dez dias de atraso", {{"valor", 100}, {"vence_em_dias", -10}, {"juros_diario", 0.5}, {"multa", 2}}, 10, 5, 2, 0, 107, false},
      {"multa só depois de 12 dias", {{"valor", 100}, {"vence_em_dias", -10}, {"juros_diario", 0.5}, {"multa", 2}, {"multa_apos", 12}}, 10, 5, 0, 0, 105, false},
      {"desconto vencido", {{"valor", 50}, {"vence_em_dias", -1}, {"desconto", 1}, {"desconto_ate_dias", -1}, {"multa", 2}}, 1, 0, 1, 0, 51, true},
      {"desconto até hoje", {{"valor", 50}, {"vence_em_dias", 0}, {"desconto", 1}, {"desconto_ate_dias", 0}, {"multa", 2}}, 0, 0, 0, 1, 49, true},
      {"a vencer", {{"valor", 33.33}, {"vence_em_dias", 3}, {"juros_diario", 1}, {"multa", 2}}, 0, 0, 0, 0, 33.33, false},
  };
  json parcelas = json::array();
  for (const auto& c : casos) parcelas.push_back(c.parcela);
  srv_->DefinirParcelas(4, parcelas);
  srv_->DefinirDia("2024-12-30");
  json itens = Pendencias(4);
  // Rows are matched to cases by position. The cases run from the earliest due date to the latest,
  // and a new one should keep to that order so that the match does not depend on how the server
  // sorts.
  ASSERT_EQ(itens.size(), std::size(casos));
  for (size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].nome);
    const json& p = itens[i];
    EXPECT_EQ(p["dias_atraso"], casos[i].atraso);
    EXPECT_DOUBLE_EQ(p["valor_juros"].get<double>(), casos[i].juros);
    EXPECT_DOUBLE_EQ(p["valor_multa"].get<double>(), casos[i].multa);
    EXPECT_DOUBLE_EQ(p["valor_desconto"].get<double>(), casos[i].desconto);
    EXPECT_DOUBLE_EQ(p["valor_pagar"].get<double>(), casos[i].pagar);
    EXPECT_EQ(p["desconto_data_limite"].is_null(), !casos[i].limite);
    EXPECT_EQ(p["pessoa_id"], 4);
  }
  // The day crosses the year; the due date follows it.
  EXPECT_EQ(itens[0]["vencimento"], "2024-12-20");
  EXPECT_EQ(itens[4]["vencimento"], "2025-01-02");
  // Interest starts the day after the due date.
  EXPECT_EQ(itens[4]["data_juros"], "2025-01-03 00:00:00");

  // What is overdue: the open amount of the instalments past due.
  auto r = cli_->Get("/api/v1/cadastro/pessoa/4/crediario", ComBearer(Jwt(pdv1_)));
  ASSERT_TRUE(r && r->status == 200);
  // The charges are included, and the instalment due today and the one still to come are left out.
  EXPECT_DOUBLE_EQ(json::parse(r->body)["resultado"]["vencido"].get<double>(), 107 + 105 + 51);

  // Through the control route, as the demo's tests would.
  auto d = cli_->Post("/__controle/dia", R"({"data":"2025-01-01"})", "application/json");
  ASSERT_TRUE(d && d->status == 200);
  // The due date is worked out again from the new day: ten days before 2025-01-01. An empty list
  // then clears the customer's instalments.
  EXPECT_EQ(Pendencias(4)[0]["vencimento"], "2024-12-22");
  srv_->DefinirParcelas(4, json::array());
  EXPECT_TRUE(Pendencias(4).empty());
}

// Refusals of the receivables routes: an unknown customer or receipt is 404 and a missing token is
// 401. The boleto bodies are broken JSON, an empty document list and an unknown carteira, and each
// must still be answered with JSON that has a msg, which a client can show.
TEST_F(Receber, PedidosInvalidos) {
  auto h = ComBearer(Jwt(pdv1_));
  auto semCliente = cli_->Get("/api/v1/financeiro/receber/999/pendencias", h);
  ASSERT_TRUE(semCliente);
  EXPECT_EQ(semCliente->status, 404);
  auto semLiquidacao = cli_->Get("/api/v1/financeiro/receber/liquidacao/1", h);
  ASSERT_TRUE(semLiquidacao);
  EXPECT_EQ(semLiquidacao->status, 404);
  for (const char* corpo : {"{", R"({"documentos":[]})", R"({"documentos":[501],"carteira_id":99})"}) {
    auto b = cli_->Post("/api/v1/financeiro/receber/boleto_pdf", h, corpo, "application/json");
    ASSERT_TRUE(b);
    EXPECT_GE(b->status, 400) << corpo;
    EXPECT_TRUE(json::parse(b->body).contains("msg")) << corpo;
  }
  auto semToken = cli_->Get("/api/v1/financeiro/receber/2/pendencias");
  ASSERT_TRUE(semToken);
  EXPECT_EQ(semToken->status, 401);
}
