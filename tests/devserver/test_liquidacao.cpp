// The stand-in back end's settlements: store-credit instalments paid at an
// open till (what is left of each, the waiver, the receipt, the release log
// that joins it, the till's expected cash, the customer's settled list) and
// the pending checkout sales, with their refusals.
#include "servidor_teste.h"

using devserver::json;

namespace {

// Fixture for settlement tests: a test opens a till by uploading it as a terminal would (Enviar,
// with the terminal's token headers), settles instalments or sales against it (Post, with a bearer
// token), and reads the effect back through Get. The two helpers authenticate differently because
// the upload route takes the terminal's token.
class Liquidacao : public TServidorTeste {
 protected:
  void SetUp() override {
    TServidorTeste::SetUp();
    jwt_ = Jwt(pdv1_);
    // The server's day is pinned so that lateness, interest and fines come out the same whenever
    // the tests run. The till's opening date and the payment dates below use the same day.
    Srv().DefinirDia("2027-01-04");
  }

  httplib::Result Enviar(const json& corpo) {
    return Cli().Post("/api/v1/cadastro/hibrido/send-json",
                      {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}}, corpo.dump(),
                      "application/json");
  }

  // Uploads an open till and returns the id the server gave it, which settlements quote as
  // caixa_id. The opening balance of 100 is part of each expected closing amount checked below. A
  // second till in one test is given another hibrido, as RecusasNaoMudamNada does with 8.
  int64_t AbrirCaixa(int64_t hibrido = 7) {
    auto r = Enviar({{"caixa",
                      {{"hibrido_id", hibrido}, {"saldo_abertura", 100}, {"operador_id", 2}, {"pdv_id", pdv1_.id},
                       {"empresa_id", 1}, {"status", "A"}, {"data_abertura", "2027-01-04T08:00:00.000Z"}}}});
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "");
    return json::parse(r->body).value("id", int64_t(0));
  }

  httplib::Result Post(const std::string& rota, const json& corpo) {
    return Cli().Post("/api/v1/" + rota, ComBearer(jwt_), corpo.dump(), "application/json");
  }
  // Returns the whole parsed body, so callers pick out "resultado" themselves, or a null json when
  // there was no answer. It uses EXPECT because the ASSERT macros need a function that returns
  // void.
  json Get(const std::string& rota) {
    auto r = Cli().Get("/api/v1/" + rota, ComBearer(jwt_));
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "sem resposta");
    return r ? json::parse(r->body) : json();
  }
  json Pendencias() { return Get("financeiro/receber/2/pendencias")["resultado"]["itens"]; }

  static json Dinheiro(double v) { return {{"tipo_liquidacao", "efetivo"}, {"valor", v}}; }
  // One instalment to pay. With dispensa the interest and fine are waived, so 501, which stands at
  // 107 with its charges, is paid off by 100.
  static json Item(int64_t id, double pago, bool dispensa = false) {
    return {{"financeiro_id", id}, {"valor_pago", pago}, {"dispensa_juros", dispensa}};
  }
  // The body of a settlement: liquidacoes says how the money came in, itens says which instalments
  // it pays. The two must add up to the same total or the server refuses the whole request.
  static json Corpo(int64_t caixa, const json& liquidacoes, const json& itens) {
    return {{"liquidacoes", liquidacoes}, {"caixa_id", caixa}, {"conta_corrente_id", 1},
            {"data_quitacao", "2027-01-04T10:00:00.000Z"}, {"tipo_registro", "recebimento"}, {"pdv_id", pdv_id_},
            {"itens", itens}};
  }

  std::string jwt_;
  // Static because Corpo is static and cannot read the fixture's pdv1_.
  static inline int64_t pdv_id_ = 1;
};

}  // namespace

// The overdue 100,00 waived and 10,00 of the 30,00 due today, in cash.
TEST_F(Liquidacao, BaixaParcelasNoCaixa) {
  const int64_t caixa = AbrirCaixa();
  ASSERT_GT(caixa, 0);
  ASSERT_EQ(Pendencias().size(), 3u);
  // Read before the settlement so that the later check is on the difference, whatever else the
  // customer has overdue. Paying 501 takes off 107, the 100 plus the 7 of waived charges, though
  // just 100 was received.
  const double vencido = Get("cadastro/pessoa/2/crediario")["resultado"]["vencido"].get<double>();
  // The cash covers both items: 100 for the waived instalment and 10 towards 502 give 110.
  auto r = Post("financeiro/receber/liquidar",
                Corpo(caixa, json::array({Dinheiro(110)}), json::array({Item(501, 100, true), Item(502, 10)})));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  const int64_t id = json::parse(r->body)["resultado"]["id"].get<int64_t>();
  // Posted settlements are numbered from 9001 up, clear of the demo receipt 8001 that the end of
  // this test reads again.
  EXPECT_GE(id, 9001);

  json itens = Pendencias();
  ASSERT_EQ(itens.size(), 2u);  // the waived one is paid in full
  EXPECT_EQ(itens[0]["financeiro_id"], 502);
  // 30 less the 10 just paid. A part payment leaves the instalment in the list with its remainder,
  // while a full one removes it.
  EXPECT_DOUBLE_EQ(itens[0]["valor_pagar"].get<double>(), 20);
  EXPECT_DOUBLE_EQ(itens[0]["valor_juros"].get<double>(), 0);
  EXPECT_EQ(itens[1]["financeiro_id"], 503);
  // What is overdue follows.
  EXPECT_DOUBLE_EQ(Get("cadastro/pessoa/2/crediario")["resultado"]["vencido"].get<double>(), vencido - 107);

  // The till expects the cash.
  json esperado = Get("financeiro/checkout/" + std::to_string(caixa))["resultado"];
  // The opening 100 plus the 110 in cash.
  EXPECT_DOUBLE_EQ(esperado["esperado_fechamento"].get<double>(), 210);

  // The receipt serves what was posted, and the release log uploaded later
  // joins it by its referencia.
  ASSERT_EQ(Enviar({{"logFinanceiro", {{"referencia", std::to_string(id)}, {"hash", "abc"}, {"tipo_liberacao", " Dispensa de Juros e Multa"}}}})->status, 200);
  json recibo = Get("financeiro/receber/liquidacao/" + std::to_string(id))["resultado"];
  EXPECT_EQ(recibo["itens"].size(), 2u);
  EXPECT_EQ(recibo["pessoa_id"], 2);
  EXPECT_EQ(recibo["cliente"]["id"], 2);
  // The log was uploaded after the settlement and carries the id as text in referencia, so the
  // receipt has to look its logs up when it is read.
  ASSERT_EQ(recibo["logs"].size(), 1u);
  EXPECT_EQ(recibo["logs"][0]["hash"], "abc");
  // The demo receipt is still there.
  EXPECT_EQ(Get("financeiro/receber/liquidacao/8001")["resultado"]["id"], 8001);
}

// Each case breaks one rule and must get a 422 with its own message. The counts after the loop
// then show that no refused request left a trace, and a final valid payment shows that the till
// and the instalment were usable all along.
TEST_F(Liquidacao, RecusasNaoMudamNada) {
  const int64_t caixa = AbrirCaixa();
  const int64_t fechado = AbrirCaixa(8);
  // The second till has to be closed before the cases run, since "caixa fechado" needs an id that
  // exists but no longer takes payments.
  ASSERT_EQ(Cli().Put("/api/v1/financeiro/checkout/" + std::to_string(fechado) + "/fechar", ComBearer(jwt_), "{}",
                      "application/json")->status, 200);
  // Exactly 30 in cash, matching the 30 of the items it is used with, so those cases fail on the
  // till or the instalment and not on the totals.
  const json ok = json::array({Dinheiro(30)});
  // msg is a fragment looked for inside the server's message, not the whole text. Where an
  // instalment or voucher is at fault the fragment includes its number, so naming the wrong one
  // fails too.
  const struct {
    const char* nome;
    json corpo;
    const char* msg;
  } casos[] = {
      {"caixa desconhecido", Corpo(9999, ok, json::array({Item(502, 30)})), "Caixa não está aberto"},
      {"caixa fechado", Corpo(fechado, ok, json::array({Item(502, 30)})), "Caixa não está aberto"},
      {"parcela inexistente", Corpo(caixa, ok, json::array({Item(777, 30)})), "Parcela não está em aberto: 777"},
      {"parcela repetida", Corpo(caixa, json::array({Dinheiro(40)}), json::array({Item(502, 20), Item(502, 20)})), "Parcela não está em aberto: 502"},
      {"acima do pendente", Corpo(caixa, json::array({Dinheiro(31)}), json::array({Item(502, 31)})), "acima do pendente"},
      {"acima do pendente dispensado", Corpo(caixa, json::array({Dinheiro(107)}), json::array({Item(501, 107, true)})), "acima do pendente"},
      {"pagamento a menor", Corpo(caixa, json::array({Dinheiro(20)}), json::array({Item(502, 30)})), "não conferem"},
      {"vale usado", Corpo(caixa, json::array({{{"tipo_liquidacao", "vale"}, {"valor", 30}, {"vale_id", 7003}}}), json::array({Item(502, 30)})), "Vale crédito não disponível: 7003"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    auto r = Post("financeiro/receber/liquidar", c.corpo);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422);
    EXPECT_NE(Msg(r).find(c.msg), std::string::npos) << Msg(r);
  }
  EXPECT_EQ(Pendencias().size(), 3u);
  // The table is read directly, because a stored settlement with no effect on the instalments
  // would not show in the open list. Consultar gives the value as text, hence "0".
  EXPECT_EQ(Srv().Consultar("select count(*) from srv_liquidacoes"), "0");

  // A paid instalment is no longer open.
  ASSERT_EQ(Post("financeiro/receber/liquidar", Corpo(caixa, ok, json::array({Item(502, 30)})))->status, 201);
  // The same body that was accepted a line earlier: 502 is now paid in full, so a repeat is
  // refused instead of being paid twice.
  auto de_novo = Post("financeiro/receber/liquidar", Corpo(caixa, ok, json::array({Item(502, 30)})));
  EXPECT_EQ(de_novo->status, 422);
}

// A voucher of 80,00 for 50,00 with a change row of -30,00: accepted, the
// voucher used.
TEST_F(Liquidacao, ValeComTroco) {
  const int64_t caixa = AbrirCaixa();
  // The change row is negative, so the payments are worth 80 - 30 = 50, and the items must come to
  // that figure.
  json pagamentos = json::array({{{"tipo_liquidacao", "vale"}, {"valor", 80}, {"vale_id", 7007}},
                                 {{"tipo_liquidacao", "troco"}, {"valor", -30}}});
  auto r = Post("financeiro/receber/liquidar", Corpo(caixa, pagamentos, json::array({Item(502, 30), Item(503, 19)})));
  ASSERT_TRUE(r);
  // 49,00 owed: the payments must match what is paid.
  EXPECT_EQ(r->status, 422);
  // One more unit on 501 brings the items to 30 + 19 + 1 = 50. The same voucher is accepted here,
  // which also shows that the refused attempt before it did not use it up.
  r = Post("financeiro/receber/liquidar", Corpo(caixa, pagamentos, json::array({Item(502, 30), Item(503, 19), Item(501, 1)})));
  ASSERT_EQ(r->status, 201) << r->body;
  EXPECT_EQ(Get("cadastro/financeiro/vale_credito/7007")["resultado"]["status"], "U");
}

TEST_F(Liquidacao, VendasPendentesDoCheckout) {
  const int64_t caixa = AbrirCaixa();
  // Uploads a sale, adding the caixaBalcao block when balcao is set. That block is what puts a
  // sale in the checkout's pending list: sale 3 has none and must not appear. The body names
  // pdv_id 2 although the upload goes out under pdv1_'s token.
  auto venda = [&](int64_t hibrido, double valor, bool balcao) {
    json v = {{"hibrido_id", hibrido}, {"status", "salva"}, {"cliente_id", 2}, {"documento", std::to_string(hibrido)},
              {"data_emissao", "2027-01-04T09:00:00.000Z"}, {"pdv_id", 2}, {"empresa_id", 1}};
    if (balcao) v["caixaBalcao"] = {{"hibrido_venda_id", hibrido}, {"valor", valor}, {"delivery", true}};
    ASSERT_EQ(Enviar({{"venda", v}})->status, 200);
  };
  venda(1, 30, true);
  venda(2, 45.5, true);
  venda(3, 99, false);
  json lista = Get("financeiro/checkout/listagem_baixa")["resultado"];
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_DOUBLE_EQ(lista[0]["valor"].get<double>(), 30);
  EXPECT_DOUBLE_EQ(lista[1]["valor"].get<double>(), 45.5);
  EXPECT_EQ(lista[0]["cliente_id"], 2);
  EXPECT_EQ(lista[0]["n_pdv"], "CAIXA 01");  // the terminal that uploaded it
  EXPECT_FALSE(lista[0]["n_cliente"].get<std::string>().empty());
  // These are the server's own sale ids, not the hibrido_id values 1 and 2 that were uploaded.
  // Both the report route and the settlement take the server's ids.
  const int64_t a = lista[0]["venda_id"], b = lista[1]["venda_id"];
  // The id is the one the server's sale is printed by.
  EXPECT_EQ(Get("vendas/" + std::to_string(a) + "/report").value("documento", json()), "1");

  // 80 in cash less 4.5 of change is 75.5, the sum of the two sales, 30 + 45.5. The two refused
  // bodies below are copies of this one with a single field changed.
  json corpo = {{"liquidacoes", json::array({Dinheiro(80), {{"tipo_liquidacao", "troco"}, {"valor", -4.5}}})},
                {"vendas", json::array({a, b})}, {"caixa_id", caixa}, {"conta_corrente_id", 1}, {"pdv_id", 1}};
  json semCaixa = corpo;
  semCaixa["caixa_id"] = 0;
  EXPECT_EQ(Post("financeiro/checkout/liquidar_vendas", semCaixa)->status, 422);
  json inexistente = corpo;
  // One pending sale next to an unknown one. The request is refused as a whole: sale a is still
  // pending, or the valid settlement that follows would fail.
  inexistente["vendas"] = json::array({a, 99999});
  EXPECT_EQ(Post("financeiro/checkout/liquidar_vendas", inexistente)->status, 422);
  auto r = Post("financeiro/checkout/liquidar_vendas", corpo);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  EXPECT_TRUE(Get("financeiro/checkout/listagem_baixa")["resultado"].empty());
  // The sales left the pending list with the first settlement, so the same body is refused the
  // second time. The till total below confirms that it was counted once: 100 + 75.5.
  EXPECT_EQ(Post("financeiro/checkout/liquidar_vendas", corpo)->status, 422);
  EXPECT_DOUBLE_EQ(Get("financeiro/checkout/" + std::to_string(caixa))["resultado"]["esperado_fechamento"].get<double>(),
                   175.5);
}

// A store-credit sale uploaded by a terminal brings its instalments to the
// customer's open list, charged for the server's day; a settlement pays
// them off and gives the credit limit back. A sale on another term, a
// cancelled one and the fiscal copy bring none.
TEST_F(Liquidacao, ParcelasDaVendaEnviadaEmCrediario) {
  const int64_t caixa = AbrirCaixa();
  // Asks the server afresh at each call, so the limit can be compared before the sales, after them
  // and after the payment.
  auto limite = [&] { return Get("cadastro/pessoa/2/crediario")["resultado"]["limiteDisponivel"].get<double>(); };
  const double limiteAntes = limite();
  // Builds a sale with three instalments of 40, 120 in all. The variants differ in number, term
  // and status: term 5 is store credit and 6 is boleto.
  auto venda = [](int64_t hibrido, int prazo, const char* status) {
    json d = json::array();
    const char* vencimentos[] = {"2027-02-03", "2027-03-05", "2027-04-04"};
    for (int k = 0; k < 3; ++k)
      d.push_back({{"hibrido_id", hibrido * 10 + k}, {"pessoa_id", 2}, {"valor", 40}, {"valor_original", 40},
                   {"vencimento", vencimentos[k]}, {"parcela", k + 1}, {"parcela_de", 3},
                   {"documento", "3-" + std::to_string(hibrido)}, {"status", "A"}, {"meio_pagamento_id", 5},
                   {"origem", "venda"}, {"origem_id", hibrido}});
    return json{{"venda",
                 {{"hibrido_id", hibrido}, {"status", status}, {"cliente_id", 2}, {"prazo_id", prazo},
                  {"empresa_id", 1}, {"documento", hibrido}, {"data_emissao", "2027-01-04T09:00:00.000Z"},
                  {"pdv_id", 1}, {"desdobramento", d}}}};
  };
  ASSERT_EQ(Enviar(venda(11, 5, "salva"))->status, 200);
  json copia = venda(11, 5, "salva");
  // The copy repeats the number, term, status and instalments of the sale before it, so failing to
  // leave it out would double the three instalments or the 120 taken from the limit.
  copia["venda"]["convertida"] = true;
  ASSERT_EQ(Enviar(copia)->status, 200);
  ASSERT_EQ(Enviar(venda(12, 6, "salva"))->status, 200);        // boleto
  ASSERT_EQ(Enviar(venda(13, 5, "inutilizada"))->status, 200);  // cancelled

  json itens = Pendencias();
  ASSERT_EQ(itens.size(), 6u);  // the three seeded first
  // The sale's id on the server, read from the first new row. Instalment ids are built from it as
  // id * 1000 + number, so a sale with id 12 would have 12001, 12002 and 12003.
  const int64_t origem = itens[3]["origem_id"].get<int64_t>();
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const json& p = itens[3 + k];
    EXPECT_EQ(p["financeiro_id"], origem * 1000 + k + 1);
    EXPECT_EQ(p["origem_id"], origem);
    EXPECT_EQ(p["origem"], "venda");
    EXPECT_EQ(p["parcela"], k + 1);
    EXPECT_EQ(p["dias_atraso"], 0);
    EXPECT_DOUBLE_EQ(p["valor_pagar"].get<double>(), 40);
    EXPECT_EQ(p["n_meio_pagamento"], "Crediário");
    EXPECT_EQ(p["n_pessoa"], "João da Silva");
    EXPECT_EQ(p["pessoa_id"], 2);
  }
  EXPECT_EQ(itens[3]["vencimento"], "2027-02-03");
  EXPECT_EQ(itens[5]["vencimento"], "2027-04-04");
  // The sale they come from prints by that id.
  EXPECT_EQ(Get("vendas/" + std::to_string(origem) + "/report").value("documento", json()), 11);
  // The boleto sale's 120,00 counts as before; the store-credit one's too.
  EXPECT_DOUBLE_EQ(limite(), limiteAntes - 240);

  // Ten days past the first due date: 0,2 % of 40,00 a day and a 2 % fine.
  Srv().DefinirDia("2027-02-13");
  itens = Pendencias();
  ASSERT_EQ(itens.size(), 6u);
  // Refers into itens, so it must not be read once itens is loaded again after the payment. Its
  // charges are 40 * 0.2 % * 10 days = 0.8 of interest and 0.8 of fine, which make 41.6.
  const json& vencida = itens[3];
  EXPECT_EQ(vencida["dias_atraso"], 10);
  EXPECT_DOUBLE_EQ(vencida["valor_juros"].get<double>(), 0.8);
  EXPECT_DOUBLE_EQ(vencida["valor_multa"].get<double>(), 0.8);
  EXPECT_DOUBLE_EQ(vencida["valor_pagar"].get<double>(), 41.6);
  EXPECT_EQ(itens[4]["dias_atraso"], 0);
  // Taken after the day was moved, because the move itself changes what is overdue.
  const double vencidoAntes = Get("cadastro/pessoa/2/crediario")["resultado"]["vencido"].get<double>();

  // The first in full, 10,00 of the second.
  const int64_t primeira = origem * 1000 + 1, segunda = origem * 1000 + 2;
  auto r = Post("financeiro/receber/liquidar", Corpo(caixa, json::array({Dinheiro(51.6)}),
                                                     json::array({Item(primeira, 41.6), Item(segunda, 10)})));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  itens = Pendencias();
  ASSERT_EQ(itens.size(), 5u);
  EXPECT_EQ(itens[3]["financeiro_id"], segunda);
  EXPECT_DOUBLE_EQ(itens[3]["valor_pagar"].get<double>(), 30);
  EXPECT_EQ(itens[4]["financeiro_id"], origem * 1000 + 3);
  // The overdue total drops by the first instalment alone. The 10 paid on the second does not
  // count here, as that one falls due on 2027-03-05.
  EXPECT_DOUBLE_EQ(Get("cadastro/pessoa/2/crediario")["resultado"]["vencido"].get<double>(), vencidoAntes - 41.6);
  // Still held are the boleto sale's 120 and 70 of store credit, 30 on the second instalment and
  // 40 on the third. The payment of 51.6 gives back 50, since the 1.6 of charges never used up any
  // limit.
  EXPECT_DOUBLE_EQ(limite(), limiteAntes - 120 - 70);
  EXPECT_DOUBLE_EQ(Get("financeiro/checkout/" + std::to_string(caixa))["resultado"]["esperado_fechamento"].get<double>(),
                   151.6);

  auto de_novo = Post("financeiro/receber/liquidar",
                      Corpo(caixa, json::array({Dinheiro(41.6)}), json::array({Item(primeira, 41.6)})));
  ASSERT_TRUE(de_novo);
  EXPECT_EQ(de_novo->status, 422);
  EXPECT_NE(Msg(de_novo).find("Parcela não está em aberto"), std::string::npos) << Msg(de_novo);
}

// Each instalment a settlement paid lists among the customer's settled ones
// with the settlement as baixa_id, what is left of it, and the payment's
// date as the terminal sent it; the start date and length filter them.
TEST_F(Liquidacao, BaixasPostadasListadasNosLiquidados) {
  const int64_t caixa = AbrirCaixa();
  // The extra fields describe the instalment as the terminal knows it. The settled list must give
  // them back unchanged, down to the format of the due date.
  json parcial = Item(502, 10);
  parcial["documento"] = "9201-2";
  parcial["vencimento"] = "2027-01-04 00:00:00.000";
  parcial["valor_original"] = 30;
  parcial["n_unidade"] = "Matriz Centro";
  auto r = Post("financeiro/receber/liquidar",
                Corpo(caixa, json::array({Dinheiro(110)}), json::array({Item(501, 100, true), parcial})));
  ASSERT_EQ(r->status, 201) << r->body;
  const int64_t primeira = json::parse(r->body)["resultado"]["id"];
  // Pays the remaining 20 of the same instalment a day later, with a date that has no time part,
  // so that the list is tried with both forms of data_quitacao.
  json soData = Corpo(caixa, json::array({Dinheiro(20)}), json::array({Item(502, 20)}));
  soData["data_quitacao"] = "2027-01-05";
  r = Post("financeiro/receber/liquidar", soData);
  ASSERT_EQ(r->status, 201) << r->body;
  const int64_t segunda = json::parse(r->body)["resultado"]["id"];

  auto listar = [&](const json& filtro) {
    auto x = Post("financeiro/receber/liquidados", filtro);
    EXPECT_TRUE(x && x->status == 200) << (x ? x->body : "");
    return x ? json::parse(x->body)["resultado"] : json();
  };
  // Three rows for two settlements, because the list has one row per instalment paid: 502 from the
  // second, then 501 and 502 from the first.
  json l = listar({{"pessoa_id", 2}, {"data_quitacao_inicio", "2027-01-01"}});
  ASSERT_EQ(l.size(), 3u) << l.dump();
  // The newest payment first.
  EXPECT_EQ(l[0]["baixa_id"], segunda);
  EXPECT_EQ(l[0]["pagamento"], "2027-01-05");
  EXPECT_EQ(l[0]["financeiro_id"], 502);
  EXPECT_DOUBLE_EQ(l[0]["valor_pendente"].get<double>(), 0);
  EXPECT_EQ(l[1]["baixa_id"], primeira);
  EXPECT_EQ(l[1]["pagamento"], "2027-01-04T10:00:00.000Z");
  EXPECT_EQ(l[1]["financeiro_id"], 501);
  EXPECT_EQ(l[2]["financeiro_id"], 502);
  EXPECT_EQ(l[2]["documento"], "9201-2");
  EXPECT_EQ(l[2]["vencimento"], "2027-01-04 00:00:00.000");
  EXPECT_DOUBLE_EQ(l[2]["valor_pago"].get<double>(), 10);
  // What was left after that payment, not what is left now: instalment 502 shows 20 here and 0 in
  // the row of the later settlement.
  EXPECT_DOUBLE_EQ(l[2]["valor_pendente"].get<double>(), 20);
  EXPECT_EQ(l[2]["n_empresa_origem"], "Matriz Centro");
  EXPECT_EQ(l[2]["n_empresa_destino"], "Matriz Centro");
  EXPECT_EQ(l[2]["operacao"], "Liquidação");

  // The seeded receipt of 2024 joins with an older start; length cuts.
  EXPECT_EQ(listar({{"pessoa_id", 2}, {"data_quitacao_inicio", "2024-01-01"}}).size(), 5u);
  EXPECT_EQ(listar({{"pessoa_id", 2}, {"data_quitacao_inicio", "2024-01-01"}, {"length", 2}}).size(), 2u);
  // The start date is inclusive. It keeps the payment of 2027-01-05 and drops the two rows of the
  // day before.
  EXPECT_EQ(listar({{"pessoa_id", 2}, {"data_quitacao_inicio", "2027-01-05"}}).size(), 1u);
  EXPECT_TRUE(listar({{"pessoa_id", 3}, {"data_quitacao_inicio", "2024-01-01"}}).empty());
}
