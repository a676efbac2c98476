// Settling a customer's instalments and the pending checkout sales against
// the stand-in back end: the till that must be known to the server, the
// waiver's release and its log, the payment window, the body posted, the
// server's refusals, and the release log queued with the settlement.
#include <gtest/gtest.h>

#include "caixa_fixture.h"
#include "controller.crediario.h"
#include "controller.liberacao.h"
#include "sessao.ganchos.h"

using devserver::json;

namespace {

// Runs the two settlement controllers through their whole path, with window handlers standing in
// for the supervisor and the cashier. When a controller opens the release or payment window, the
// handler records what it was asked and acts as liberar and pagar say, so a test sets those before
// it calls Concluir or Baixar. Afterwards the tests compare three places: the body the server
// received, the log_hibrido table and the sincronizacao queue. The clock and the server's day are
// fixed together, which keeps dates and days overdue predictable.
const char* kTabelasCrediario = R"SQL(
create table log_hibrido (hibrido_id integer primary key autoincrement, id integer,
  usuario_requerente_id integer, usuario_liberacao_id integer, tabela text, text text, acao text,
  tipo_liberacao text, referencia text, referente text, hash text, flag text, datacriacao text);
alter table parametros_venda add column exigir_liberacao_senha text;
alter table moeda add column ativo text;
alter table zub_pdv add column conta_corrente_id integer;
update zub_pdv set conta_corrente_id = 3;
update moeda set ativo = 'true';
create table usuario_schema (hibrido_id integer primary key autoincrement, usuario_id integer, nivel_id integer,
  ativo text);
create table nivel (hibrido_id integer primary key autoincrement, id integer, permitir_venda_sem_saldo text,
  permitir_limite_excedido text, permitir_venda_inadimplente text, dispensar_juros text,
  permitir_divergencia_itens text, permitir_venda_sem_pre_venda text);
insert into usuario_schema (usuario_id, nivel_id, ativo) values (1, 2, 'true'), (2, 3, 'true');
insert into nivel (id, dispensar_juros) values (2, 'true'), (3, 'false');
insert into pessoas (id, nome, fantasia, ativo, cliente, colaborador, tipo_pessoa) values
  (2, 'João da Silva', 'João', 'true', 'true', 'false', 'f');
)SQL";

// By default each release is granted and each payment abandoned: liberar starts true and pagar
// starts empty. A test that expects a settlement has to set pagar.
class CrediarioLiquidacao : public TCaixaTeste {
 protected:
  void SetUp() override {
    TCaixaTeste::SetUp();
    // Has to follow the base SetUp, because the script alters and updates tables that it does not
    // create itself.
    banco->Executar(kTabelasCrediario);
    servidor->DefinirDia("2027-01-04");
    // 13:30 UTC on the day given to the server. The expected data_quitacao and the 5 days overdue
    // since 30/12/2026 both rest on this date.
    Relogio::Fixar(UTCParaInstante(EncodeDateTime({2027, 1, 4, 13, 30, 0, 0})));
    dialogos.AoAbrir("TfrmLiberacao", [this](const TJsonObject&) {
      tLiberacao* l = LiberacaoEmExibicao();
      ASSERT_NE(l, nullptr);
      liberacoes.push_back({l->Tipo, l->Hash, l->Linhas});
      // A refusal leaves the window without setting Liberado and without writing a log row.
      if (!liberar) return;
      l->Liberado = true;
      l->GravarLog("1");  // the supervisor's grant
    });
    dialogos.AoAbrir("Tf_liquidacao", [this](const TJsonObject&) {
      TLiquidacao* l = LiquidacaoEmExibicao();
      ASSERT_NE(l, nullptr);
      ++janelas;
      // Read before any payment is registered, so it holds the amount the controller asked for.
      pedido = l->ValorReceber;
      l->Iniciar();
      // With pagar empty the window ends without Receber, as when the cashier closes it.
      if (pagar) pagar(*l);
    });
    // The hook lives outside the fixture but captures this, so TearDown must clear it before the
    // fixture is destroyed. It records the id in place of printing.
    GanchosSessao().ImprimirReciboLiquidacao = [this](int64_t id) {
      recibos.push_back(id);
      return true;
    };
  }
  void TearDown() override {
    GanchosSessao().ImprimirReciboLiquidacao = nullptr;
    // Releases the fixed time so that it does not carry over into later tests.
    Relogio::Liberar();
    TCaixaTeste::TearDown();
  }

  static std::function<void(TLiquidacao&)> EmDinheiro(double v) {
    return [v](TLiquidacao& l) {
      l.Pagamento.RegistrarDinheiro(v, 1, "Real");
      l.Receber();
    };
  }

  // Customer 2 loaded: 100,00 overdue (107,00), 30,00 due today, 20,00 (19,00).
  void Carregar(TControllerCrediario& c) {
    // A failed ASSERT here leaves only this helper, and the calling test goes on; later failures
    // may just follow from this one.
    ASSERT_TRUE(c.EntrarCliente("2"));
    ASSERT_EQ(c.Modelo.Pendencias().size(), 3u);
  }

  // A settlement can be turned down by a false result or by EAbortar. Both become false here,
  // while any other exception still reaches the test.
  bool Concluir(TControllerCrediario& c) {
    try {
      return c.Concluir();
    } catch (const EAbortar&) {
      return false;
    }
  }

  int Liquidacoes() { return servidor->Contar("financeiro/receber/liquidar"); }

  json UltimoCorpo(const std::string& rota) {
    auto r = servidor->Recebidas(rota);
    // With no request on the route there is no last element to read, so a null json is returned
    // and the caller's comparisons fail instead.
    return r.empty() ? json() : json::parse(r.back().corpo);
  }

  // Copied while the release window is up, so that a test can still check type, hash and lines
  // after Concluir has returned.
  struct TPedidoLiberacao {
    int tipo;
    std::string hash;
    std::vector<std::string> linhas;
  };
  std::vector<TPedidoLiberacao> liberacoes;
  bool liberar = true;
  int janelas = 0;
  // Starts at -1 so that a payment window that never opened cannot be mistaken for one that asked
  // for 0.
  double pedido = -1;
  std::function<void(TLiquidacao&)> pagar;
  std::vector<int64_t> recibos;
};

}  // namespace

TEST_F(CrediarioLiquidacao, CodigoInvalidoEMesmoCodigoNaoRecarrega) {
  TControllerCrediario c;
  EXPECT_FALSE(c.EntrarCliente("abc"));
  EXPECT_TRUE(dialogos.Mostrou("Cliente Invalido"));
  Carregar(c);
  const int pedidos = servidor->Contar("financeiro/receber/{id}/pendencias");
  // Entering the code already loaded returns false too, but it is no error: the rows stay and the
  // request count does not move.
  EXPECT_FALSE(c.EntrarCliente("2"));
  EXPECT_EQ(servidor->Contar("financeiro/receber/{id}/pendencias"), pedidos);
}

// The till must be known to the server before any payment window.
TEST_F(CrediarioLiquidacao, CaixaSemIdDoServidor) {
  TControllerCrediario c;
  Carregar(c);
  // An amount is entered first, so the refusals below come from the till and not from an empty
  // selection.
  c.AlterarPago(1, ParaCurrency(30));
  EXPECT_FALSE(Concluir(c));
  EXPECT_TRUE(dialogos.Mostrou("Não possui caixa Aberto !!!!"));
  // The opening amount is queued before AbrirCaixa, which asks for it. The till is then open on
  // this terminal but has no server id, which gives a different message from having no till at
  // all.
  dialogos.ResponderTexto("100");
  Sessao->AbrirCaixa();  // not yet synchronised
  EXPECT_FALSE(Concluir(c));
  EXPECT_TRUE(dialogos.Mostrou("Caixa Não sincronizado com servidor tente mais tarde..."));
  EXPECT_EQ(janelas, 0);
  EXPECT_EQ(Liquidacoes(), 0);
}

TEST_F(CrediarioLiquidacao, NadaPagoNaoAbreAJanela) {
  CaixaAberto("100");
  TControllerCrediario c;
  Carregar(c);
  c.AlterarDispensa(0, true);  // ticked, but nothing paid on it
  EXPECT_FALSE(Concluir(c));
  EXPECT_TRUE(dialogos.Mostrou("Nenhum Registro Selecionado"));
  // The check for paid rows comes before the release, so no supervisor is called for a waiver that
  // would waive nothing.
  EXPECT_TRUE(liberacoes.empty());
  EXPECT_EQ(janelas, 0);
}

TEST_F(CrediarioLiquidacao, ImprimirVendaSoDeVenda) {
  TControllerCrediario c;
  Carregar(c);
  // The origin is changed by hand to reach the refusal, which comes as EAbortar after its message.
  c.Modelo.Pendencias()[0].origem = "avulso";
  EXPECT_THROW(c.ImprimirVenda(0), EAbortar);
  EXPECT_TRUE(dialogos.Mostrou("Este Registro não é uma venda"));
}

// The overdue instalment waived and paid with 30,00 due today: a kind-9
// release with its lines, the body posted, the receipt printed, and the
// release log queued with the settlement's id at once.
TEST_F(CrediarioLiquidacao, DispensaLiberadaPagaEFilaOLog) {
  const int64_t caixa = CaixaAberto("100");
  TControllerCrediario c;
  Carregar(c);
  // The waiver brings the first row from 107,00 to 100,00, so the 200 entered next is capped at
  // 100 and the total to receive is 100 + 30 = 130.
  c.AlterarDispensa(0, true);
  c.AlterarPago(0, ParaCurrency(200));  // capped at 100,00
  c.AlterarPago(1, ParaCurrency(30));
  EXPECT_EQ(c.Modelo.TotalReceber(), ParaCurrency(130));
  pagar = EmDinheiro(130);
  ASSERT_TRUE(Concluir(c)) << dialogos.Ultimo();

  ASSERT_EQ(liberacoes.size(), 1u);
  EXPECT_EQ(liberacoes[0].tipo, 9);
  // The release carries the hash of the loaded list. It is compared after the settlement, so
  // neither the waiver nor the payments may change it.
  EXPECT_EQ(liberacoes[0].hash, c.Modelo.HashPendencias());
  const std::vector<std::string> esperadas = {
      "Tipo: Dispensa de Juros e Multa", "Cliente: João da Silva", "", "Total Dispensa: R$ 7,00", "",
      "Vencimento: 30/12/2026", "Valor: R$ 100,00", "Valor Pago: R$ 100,00", "Valor Dispensa: R$ 7,00",
      "Dias Atraso: 5", ""};
  // Only the last eleven lines are compared, whatever precedes them. The second instalment is paid
  // but not waived, so it has no block of its own.
  std::vector<std::string> linhas(liberacoes[0].linhas.end() - esperadas.size(), liberacoes[0].linhas.end());
  EXPECT_EQ(linhas, esperadas);
  EXPECT_DOUBLE_EQ(pedido, 130);

  json corpo = UltimoCorpo("financeiro/receber/liquidar");
  EXPECT_EQ(corpo["caixa_id"], caixa);
  EXPECT_EQ(corpo["tipo_registro"], "recebimento");
  EXPECT_EQ(corpo["data_quitacao"], "2027-01-04T13:30:00.000Z");
  EXPECT_EQ(corpo["pdv_id"], terminal.id);
  EXPECT_EQ(corpo["conta_corrente_id"], 3);
  ASSERT_EQ(corpo["itens"].size(), 2u);
  EXPECT_DOUBLE_EQ(corpo["itens"][0]["dispensas_juros_multa"].get<double>(), 7);
  EXPECT_DOUBLE_EQ(corpo["itens"][0]["valor_pago"].get<double>(), 100);
  EXPECT_EQ(corpo["liquidacoes"][0]["tipo_liquidacao"], "efetivo");
  // The payment row has 0 here although the body around it carries the terminal's id.
  EXPECT_EQ(corpo["liquidacoes"][0]["pdv_id"], 0);

  ASSERT_EQ(recibos.size(), 1u);
  EXPECT_GE(recibos[0], 9001);
  EXPECT_TRUE(c.Liquidado);
  // The log went to the queue with the settlement's id, and left the table.
  EXPECT_EQ(banco->Valor("select count(*) from log_hibrido"), "0");
  json fila = json::parse(banco->Valor("select json from sincronizacao order by id desc limit 1"));
  EXPECT_EQ(fila["logFinanceiro"]["referencia"], std::to_string(recibos[0]));
  EXPECT_EQ(fila["logFinanceiro"]["hash"], c.Modelo.HashPendencias());
  c.Fechar();
  // Closing after a settlement must not queue the log again, so the count is still one.
  EXPECT_EQ(banco->Valor("select count(*) from sincronizacao where json like '%logFinanceiro%'"), "1");
  // The server lowered what is open.
  TControllerCrediario d;
  ASSERT_TRUE(d.EntrarCliente("2"));
  // Two of the three instalments were paid in full, so only the 20,00 one is still listed.
  EXPECT_EQ(d.Modelo.Pendencias().size(), 1u);
}

TEST_F(CrediarioLiquidacao, LiberacaoRecusadaNadaEnviado) {
  CaixaAberto("100");
  TControllerCrediario c;
  Carregar(c);
  c.AlterarDispensa(0, true);
  c.AlterarPago(0, ParaCurrency(100));
  // Read by the release handler when Concluir opens the window. The release comes before the
  // payment, so the refusal must stop everything after it.
  liberar = false;
  EXPECT_FALSE(Concluir(c));
  EXPECT_EQ(liberacoes.size(), 1u);
  EXPECT_EQ(janelas, 0);
  EXPECT_EQ(Liquidacoes(), 0);
}

// A grant whose settlement is abandoned: the log goes when the screen closes.
TEST_F(CrediarioLiquidacao, AbandonarApagaOLogDaLiberacao) {
  CaixaAberto("100");
  TControllerCrediario c;
  Carregar(c);
  c.AlterarDispensa(0, true);
  c.AlterarPago(0, ParaCurrency(100));
  pagar = nullptr;  // the payment window closed without receiving
  EXPECT_FALSE(Concluir(c));
  // The grant writes its row at once, before any payment, and the row is found by the hash of the
  // loaded list. Without the clean-up in Fechar it would outlive the abandoned settlement.
  EXPECT_EQ(banco->Valor("select count(*) from log_hibrido where hash = '" + c.Modelo.HashPendencias() + "'"), "1");
  EXPECT_EQ(Liquidacoes(), 0);
  c.Fechar();
  EXPECT_EQ(banco->Valor("select count(*) from log_hibrido"), "0");
  EXPECT_EQ(banco->Valor("select count(*) from sincronizacao where json like '%logFinanceiro%'"), "0");
}

// A voucher of 80,00 for 50,00: accepted, with a change row of -30,00.
TEST_F(CrediarioLiquidacao, ValeMaiorQueOValorComTroco) {
  CaixaAberto("100");
  TControllerCrediario c;
  Carregar(c);
  c.AlterarPago(1, ParaCurrency(30));
  c.AlterarPago(2, ParaCurrency(19));
  // 1 + 30 + 19 makes the 50,00 to receive. The voucher of 80,00 exceeds it by 30,00, which comes
  // back as the negative change row.
  c.AlterarPago(0, ParaCurrency(1));
  pagar = [this](TLiquidacao& l) {
    dialogos.Responder({true});
    // A failed ASSERT leaves this handler before Receber, so Concluir would then report that
    // nothing was settled.
    ASSERT_TRUE(l.Pagamento.ConferirNumeroVale("7007"));
    ASSERT_TRUE(l.Pagamento.RegistrarVale("7007", TModeloPagamento::ConsultarVale("7007")));
    EXPECT_TRUE(l.Receber());
  };
  ASSERT_TRUE(Concluir(c)) << dialogos.Ultimo();
  json liq = UltimoCorpo("financeiro/receber/liquidar")["liquidacoes"];
  ASSERT_EQ(liq.size(), 2u);
  EXPECT_EQ(liq[0]["tipo_liquidacao"], "vale");
  EXPECT_EQ(liq[1]["tipo_liquidacao"], "troco");
  EXPECT_DOUBLE_EQ(liq[1]["valor"].get<double>(), -30);
}

// A refusal shows the reply's text and keeps everything for another try.
TEST_F(CrediarioLiquidacao, RecusaDoServidorMantemTudo) {
  CaixaAberto("100");
  TControllerCrediario c;
  Carregar(c);
  c.AlterarDispensa(0, true);
  c.AlterarPago(0, ParaCurrency(100));
  pagar = EmDinheiro(100);
  Falhar("financeiro/receber/liquidar", "POST", 422, R"({"msg":"Parcela bloqueada"})");
  EXPECT_FALSE(Concluir(c));
  EXPECT_NE(dialogos.Ultimo().find("Parcela bloqueada"), std::string::npos);
  EXPECT_FALSE(c.Liquidado);
  EXPECT_EQ(c.Modelo.TotalReceber(), ParaCurrency(100));
  // The row from the first grant stays in the table after the refusal. The second try adds its
  // own, and success sends both to the queue, hence the two entries at the end.
  EXPECT_EQ(banco->Valor("select count(*) from log_hibrido"), "1");
  EXPECT_TRUE(recibos.empty());
  // Another try asks the release again: a second log row, same hash.
  servidor->LimparFalhas();
  ASSERT_TRUE(Concluir(c));
  EXPECT_EQ(liberacoes.size(), 2u);
  EXPECT_EQ(banco->Valor("select count(*) from sincronizacao where json like '%logFinanceiro%'"), "2");
}

// Once the server has taken the settlement it stands: a reply without the
// settlement's id, or a receipt that does not print, still ends as settled
// (the screen closes, the same rows cannot be paid twice), the release log
// is queued without a made-up reference, and no receipt of id 0 is asked.
TEST_F(CrediarioLiquidacao, AceitaPeloServidorFicaLiquidada) {
  struct Caso {
    const char* nome;
    const char* resposta;  // "" for the back end's own reply
    bool reciboFalha;
    const char* referencia;  // "" for the server's id
  };
  CaixaAberto("100");
  // The case answered by the back end itself comes last: a real settlement lowers what is open,
  // while Carregar needs all three instalments on every pass.
  for (const Caso& caso : {Caso{"sem id", R"({"resultado":{}})", false, "-"},
                           Caso{"id em texto", R"({"resultado":"ok"})", false, "-"},
                           Caso{"recibo falha", "", true, ""}}) {
    SCOPED_TRACE(caso.nome);
    servidor->LimparFalhas();
    // Cleared on each pass so that the newest queue row and the empty log table checked below
    // belong to this case alone.
    banco->Executar("delete from sincronizacao; delete from log_hibrido;");
    recibos.clear();
    TControllerCrediario c;
    Carregar(c);
    c.AlterarDispensa(0, true);
    c.AlterarPago(0, ParaCurrency(100));
    pagar = EmDinheiro(100);
    if (*caso.resposta) Falhar("financeiro/receber/liquidar", "POST", 200, caso.resposta);
    // Takes the place of the fixture's hook for this pass. The id is recorded before the failure,
    // so the printing case still shows that exactly one receipt was asked for.
    GanchosSessao().ImprimirReciboLiquidacao = [&](int64_t id) -> bool {
      recibos.push_back(id);
      if (caso.reciboFalha) MostrarErroAbortar("Impressora desligada");
      return true;
    };
    // True in all three cases, even when the receipt aborts: the abort may not escape Concluir and
    // turn an accepted settlement into a failed one.
    EXPECT_TRUE(Concluir(c)) << dialogos.Ultimo();
    EXPECT_TRUE(c.Liquidado);
    json fila = json::parse(banco->Valor("select json from sincronizacao order by id desc limit 1"));
    if (std::string(caso.referencia) == "-") {
      EXPECT_TRUE(recibos.empty());
      // With no id in the reply the operator is told so in a message, and no receipt is tried.
      EXPECT_NE(dialogos.Ultimo().find("protocolo"), std::string::npos) << dialogos.Ultimo();
      EXPECT_NE(fila["logFinanceiro"]["referencia"], "0");
    } else {
      ASSERT_EQ(recibos.size(), 1u);
      EXPECT_EQ(fila["logFinanceiro"]["referencia"], std::to_string(recibos[0]));
    }
    EXPECT_EQ(banco->Valor("select count(*) from log_hibrido"), "0");
    c.Fechar();
  }
}

// ------------------------------------------------------ pending sales

class VendasPendentesCaixa : public CrediarioLiquidacao {
 protected:
  void SetUp() override {
    CrediarioLiquidacao::SetUp();
    // Two saved sales of 30,00 and 45,50 are sent through the server's own upload route, so the
    // list under test is what the back end makes of them. If either is refused, the test body does
    // not run.
    for (auto [h, v] : {std::pair{1, 30.0}, std::pair{2, 45.5}})
      ASSERT_EQ(Enviar(json{{"venda",
                             {{"hibrido_id", h}, {"status", "salva"}, {"cliente_id", 2},
                              {"data_emissao", "2027-01-04T09:00:00.000Z"},
                              {"caixaBalcao", {{"hibrido_venda_id", h}, {"valor", v}}}}}}
                            .dump())
                    ->status,
                200);
  }
  bool Baixar(TControllerPendentes& p) {
    try {
      return p.Baixar(0);
    } catch (const EAbortar&) {
      return false;
    }
  }
};

TEST_F(VendasPendentesCaixa, DuasMarcadasPedemASomaEVaoAsDuas) {
  const int64_t caixa = CaixaAberto("100");
  TControllerPendentes p;
  ASSERT_TRUE(p.CarregarPendentes());
  ASSERT_EQ(p.Vendas.size(), 2u);
  p.Vendas[0].baixar = p.Vendas[1].baixar = true;
  // Taken before Baixar, because a successful settlement reloads the list and empties Vendas.
  const json ids = json::array({p.Vendas[0].venda_id, p.Vendas[1].venda_id});
  // 30 + 45.5, the exact sum, so no change is due.
  pagar = EmDinheiro(75.5);
  ASSERT_TRUE(Baixar(p)) << dialogos.Ultimo();
  EXPECT_DOUBLE_EQ(pedido, 75.5);
  json corpo = UltimoCorpo("financeiro/checkout/liquidar_vendas");
  EXPECT_EQ(corpo["vendas"], ids);
  EXPECT_EQ(corpo["caixa_id"], caixa);
  // Reloaded: the settled sales are gone.
  EXPECT_TRUE(p.Vendas.empty());
  // The message comes from the reload that finds nothing left; Baixar has still returned true.
  EXPECT_TRUE(dialogos.Mostrou("Nenhum Registro Encontrado"));
}

TEST_F(VendasPendentesCaixa, NadaMarcadoOuPagamentoCancelado) {
  CaixaAberto("100");
  TControllerPendentes p;
  ASSERT_TRUE(p.CarregarPendentes());
  // With nothing ticked the refusal comes before the payment window, so the single window counted
  // further down belongs to the second attempt.
  EXPECT_FALSE(Baixar(p));
  EXPECT_TRUE(dialogos.Mostrou("Nenhum Registro Selecionado"));
  EXPECT_EQ(janelas, 0);
  p.Vendas[1].baixar = true;
  pagar = nullptr;  // cancelled
  EXPECT_FALSE(Baixar(p));
  EXPECT_EQ(janelas, 1);
  EXPECT_EQ(servidor->Contar("financeiro/checkout/liquidar_vendas"), 0);
  // The tick survives a cancelled payment, so the operator can try again without selecting the
  // sale anew.
  EXPECT_TRUE(p.Vendas[1].baixar);
}

TEST_F(VendasPendentesCaixa, ListaQueFalhaMantemAsLinhas) {
  TControllerPendentes p;
  ASSERT_TRUE(p.CarregarPendentes());
  Falhar("financeiro/checkout/listagem_baixa", "GET", 500, "erro interno");
  EXPECT_FALSE(p.CarregarPendentes());
  EXPECT_EQ(dialogos.Ultimo(), "erro interno\r Falha Conexão");
  // The rows from the first load stay when the new request fails; an error must not look like an
  // empty list.
  EXPECT_EQ(p.Vendas.size(), 2u);
}
