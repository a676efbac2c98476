// The till's rules against a real database and the stand-in back end:
// opening with its queue record, withdrawal and supply bodies and replies,
// closing online, offline and refused, and the comparison of amounts.
#include <gtest/gtest.h>

#include "caixa_fixture.h"
#include "controller.caixa.h"
#include "dialogos.h"
#include "model.sinc.down.h"

using devserver::json;

namespace {

// Currency holds four decimal places as a whole number, so C(100.004) is 1000040. The tables below
// can then write their amounts as plain doubles.
Currency C(double v) { return ParaCurrency(v); }

}  // namespace

using Caixa = TCaixaTeste;

// Dots are read as thousands groups and the comma as the decimal mark. "1.000,00" is therefore
// 1000, while "1.5" and "1.23,00" are refused because their dots do not close groups of three.
// Spaces around the text are dropped, and an amount without dots, such as "1234", is also taken.
// An empty answer is accepted and opens the till with zero.
TEST_F(Caixa, AberturaLeOSaldo) {
  struct Caso {
    const char* digitado;
    const char* saldo;  // the row's saldo_abertura; "" no row
  } casos[] = {{"150,50", "150,5"}, {"1.000,00", "1000"}, {"", "0"},     {"abc", ""},   {"1,2,3", ""},
               {"1234", "1234"},     {" 1.234,56 ", "1234,56"}, {"1.5", ""}, {"1,234.5", ""}, {"-50", ""},
               {"1e20", ""},         {"100000000000000000000", ""},      {"1.000.000.000.000,01", ""},
               {"12,345", ""},       {"1.23,00", ""}};
  for (const Caso& c : casos) {
    // Each case starts with both tables empty. Otherwise a refused amount would read the till left
    // by the case before it, and the queue count would grow from case to case.
    banco->Executar("delete from financeiro_caixa; delete from sincronizacao");
    dialogos.Limpar();
    dialogos.ResponderTexto(std::string(c.digitado));
    Sessao->AbrirCaixa();
    EXPECT_EQ(banco->Valor("select saldo_abertura from financeiro_caixa"), c.saldo) << c.digitado;
    // The till and its queue record come as a pair: an accepted amount leaves one of each, a
    // refused one leaves neither.
    EXPECT_EQ(banco->Contar("sincronizacao"), std::string(c.saldo).empty() ? 0 : 1) << c.digitado;
    if (std::string(c.saldo).empty()) {
      EXPECT_EQ(dialogos.Ultimo(), std::string("Saldo de abertura inválido: ") + c.digitado);
    }
  }
  // Cancelled: nothing.
  banco->Executar("delete from financeiro_caixa; delete from sincronizacao");
  // nullopt is the prompt being cancelled, which differs from the empty string in the table above:
  // that one opens a till with balance 0, this one writes nothing.
  dialogos.ResponderTexto(std::nullopt);
  Sessao->AbrirCaixa();
  EXPECT_EQ(banco->Contar("financeiro_caixa"), 0);
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
}

// The queue record is the row just written, whatever else the table holds.
TEST_F(Caixa, AberturaEnfileiraAPropriaLinha) {
  // A closed till of operator 1 acts as a decoy. If the queue record were built from the wrong
  // row, the checks below would see status F or operador_id 1.
  banco->Executar("insert into financeiro_caixa (hibrido_id, status, operador_id) values (90, 'F', 1)");
  dialogos.ResponderTexto(std::string("75,00"));
  Sessao->AbrirCaixa();
  ASSERT_EQ(banco->Contar("sincronizacao"), 1);
  TJsonObject fila = TJsonObject::Parse(banco->Valor("select json from sincronizacao"));
  TJsonObject caixa = fila.O("caixa");
  // The new till is the one row with status A, so this finds its hibrido_id without assuming which
  // number the database gave it.
  EXPECT_EQ(caixa.I("hibrido_id"), std::stoll(banco->Valor("select max(hibrido_id) from financeiro_caixa where status = 'A'")));
  EXPECT_EQ(caixa.F("saldo_abertura"), 75);
  EXPECT_EQ(caixa.S("status"), "A");
  EXPECT_EQ(caixa.I("operador_id"), 2);
  EXPECT_EQ(caixa.I("pdv_id"), 1);
  EXPECT_EQ(caixa.I("empresa_id"), 1);
  // The queued opening time ends in Z, the ISO 8601 mark for UTC.
  EXPECT_TRUE(TerminaCom(caixa.S("data_abertura"), "Z"));
  EXPECT_TRUE(caixa.Contem("saldo_fechamento"));  // the whole row
}

// A queue that refuses the record leaves no till behind either.
TEST_F(Caixa, AberturaSemFilaNaoGravaCaixa) {
  // The queue table is rebuilt without its json column, so the till's own insert can succeed while
  // the queue's insert fails. Zero tills afterwards shows that the two writes stand or fall
  // together.
  banco->Executar("drop table sincronizacao; create table sincronizacao (id integer primary key, outra text)");
  dialogos.ResponderTexto(std::string("10,00"));
  EXPECT_ANY_THROW(Sessao->AbrirCaixa());
  EXPECT_EQ(banco->Contar("financeiro_caixa"), 0);
}

// Withdrawal and supply need an open till of the operator's, known to the
// server; otherwise their message and no screen.
TEST_F(Caixa, SaidaRecusadaSemCaixa) {
  // The stages build on one another: no till at all, then a till without a server id, then a till
  // of another operator, and last one that passes. A message seen at one stage means the earlier
  // checks were already satisfied.
  Sessao->SangriaCaixa();
  EXPECT_EQ(dialogos.Ultimo(), "Não possui caixa Aberto !!!!");
  dialogos.ResponderTexto(std::string("10,00"));
  Sessao->AbrirCaixa();
  dialogos.Limpar();
  Sessao->SuprimentoCaixa();
  EXPECT_EQ(dialogos.Ultimo(), "Caixa Não sincronizado com servidor tente mais tarde...");
  // The id column is the number the server gives, and filling it gets past the synchronisation
  // check. The same update hands the till to operator 1, so the ownership check is the one that
  // stops the call, this time with an exception after its message.
  banco->Executar("update financeiro_caixa set id = 44, operador_id = 1");
  dialogos.Limpar();
  EXPECT_THROW(Sessao->SangriaCaixa(), EAbortar);
  EXPECT_EQ(dialogos.Ultimo(), "Ja Existe um Caixa aberto para usuario:admin");
  banco->Executar("update financeiro_caixa set operador_id = 2");
  TJsonObject argumentos;
  // The hook takes the place of the screen and keeps the arguments it would be opened with.
  dialogos.AoAbrir("Tf_saidaCaixa", [&](const TJsonObject& a) { argumentos = a; });
  Sessao->SangriaCaixa();
  // The screen receives 44, the server's id for the till, not the local hibrido_id.
  EXPECT_EQ(argumentos.Stringify(), R"({"Tipo":"sangria","CaixaId":44})");
  // The checks rest on the local row alone: no request reached the server at any stage.
  EXPECT_EQ(servidor->Recebidas().size(), 0u);
}

TEST_F(Caixa, SangriaNoServidorEImpressa) {
  // The till is opened with a server id, which becomes part of the request path checked further
  // down.
  int64_t id = CaixaAberto("100,00");
  std::string porta = banco->Pasta().Arquivo("impressora.prn");
  // The printer port is a file in the test's folder, so what is printed can be read back as bytes.
  Sessao->ConfigImpressora.Put("porta", porta).Put("modelo", "1");
  TJsonObject corpo = CorpoSaidaCaixa("1", "30,00", "deposito");
  // The body is compared as text, so the order of the keys and the form 30.0 are part of what is
  // checked.
  EXPECT_EQ(corpo.Stringify(), R"({"pessoa_id":1,"valor":30.0,"obs":"deposito","empresa_id":1})");
  // A blank amount is refused here, though a blank person is accepted and sent as 0, as the next
  // check shows.
  EXPECT_THROW(CorpoSaidaCaixa("3", "", "x"), EConversao);
  EXPECT_EQ(CorpoSaidaCaixa("", "1.234,5", "").I("pessoa_id"), 0);
  EXPECT_EQ(CorpoSaidaCaixa("", "1.234,5", "").F("valor"), 1234.5);

  // Sending and concluding are separate steps: this one returns the reply, and ConcluirSaidaCaixa
  // turns it into a receipt or an error message.
  TRespostaCaixa r = EnviarSaidaCaixa(std::to_string(id), "sangria", corpo);
  ASSERT_TRUE(r.Ok) << r.Texto;
  dialogos.Limpar();
  // No to the reprint question, so the conclusion ends after the first copy.
  dialogos.Responder({false});
  EXPECT_TRUE(ConcluirSaidaCaixa("sangria", r));
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Reemprimir Sangria?"});
  std::string impresso = banco->Pasta().Ler("impressora.prn");
  EXPECT_NE(impresso.find("S A N G R I A"), std::string::npos);
  EXPECT_NE(impresso.find("(1)Consumidor Final"), std::string::npos);
  auto recebidas = servidor->Recebidas("financeiro/checkout/{id}/sangria");
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0].caminho, "/api/v1/financeiro/checkout/" + std::to_string(id) + "/sangria");
  EXPECT_TRUE(ComecaCom(recebidas[0].Cabecalho("Authorization"), "Bearer "));

  // The server's refusal or failure: its text, nothing printed.
  std::remove(porta.c_str());
  // A 422 is treated like a 500 here: both show the numbered text with the raw body after it,
  // although the body carries a msg. Closing the till tells the two apart.
  for (int status : {500, 422}) {
    servidor->LimparFalhas();
    Falhar("financeiro/checkout/{id}/suprimento", "", status, R"({"msg":"fora do ar"})");
    dialogos.Limpar();
    r = EnviarSaidaCaixa(std::to_string(id), "suprimento", corpo);
    EXPECT_FALSE(ConcluirSaidaCaixa("suprimento", r));
    EXPECT_EQ(dialogos.Ultimo(), R"(#004 Verifique sua conexão com internet: {"msg":"fora do ar"})");
  }
  // The file was removed before the loop, so an empty read means that neither failed supply
  // printed anything.
  EXPECT_EQ(banco->Pasta().Ler("impressora.prn"), "");
}

TEST_F(Caixa, ComparacaoDosValores) {
  Sessao->GetCasasDecimaisTotalizador();
  struct Caso {
    // Amounts are compared after rounding to the displayed decimals: 100.004 and 99.996 both
    // become 100,00 and match 100. The difference is the informed amount minus the expected one,
    // so 130 against 140 gives -10,00 and "Falta", and 100.5 against 100 gives 0,50 and "Sobra".
    double esperado, informado;
    bool igual;
    const char* status;
  } casos[] = {
      {100, 100, true, "OK "},
      {140, 130, false, "Falta R$ -10,00"},
      {100, 90, false, "Falta R$ -10,00"},
      {100.004, 100, true, "OK "},
      {99.996, 100, true, "OK "},
      {100, 100.5, false, "Sobra R$ 0,50"},
      {0, 0, true, "OK "},
  };
  for (const Caso& c : casos) {
    TComparacao r = CompararValores(C(c.esperado), C(c.informado));
    EXPECT_EQ(r.Igual, c.igual) << c.esperado << " " << c.informado;
    EXPECT_EQ(r.Status, c.status) << c.esperado << " " << c.informado;
  }
  // A blank closing field is refused, unlike the blank opening balance, which counts as zero.
  EXPECT_THROW(LerValoresFechamento("1,00", "", "0", "0", ""), EConversao);
  // Saturated amounts: the difference does not fit, and says so.
  TComparacao extremos = CompararValores(C(-1e308), C(1e308));
  // The result must not be equal, since two saturated amounts whose difference overflowed could
  // otherwise pass as a match.
  EXPECT_FALSE(extremos.Igual);
  EXPECT_EQ(extremos.Status, kDiferencaForaDoLimite);
  EXPECT_EQ(CompararValores(C(1e308), C(-1e308)).Status, kDiferencaForaDoLimite);
  // The third text is the debit amount and the fourth the credit. Distinct values make swapped
  // positions visible: "25,5" becomes 255000 and "40" becomes 400000 at four decimals.
  TValoresFechamento v = LerValoresFechamento("1.140,00", "0", "25,5", "40", "ok");
  EXPECT_EQ(v.Efetivo, 11400000);
  EXPECT_EQ(v.Debito, 255000);
  EXPECT_EQ(v.Credito, 400000);
}

// Opening 100, a cash sale of 50, supply 20, withdrawal 30: 140 expected;
// the till closes on both sides and nothing is queued.
TEST_F(Caixa, FechamentoNoServidor) {
  int64_t id = CaixaAberto("100,00");
  VendaNoCaixa(1, json::array({{{"tipo_liquidacao", "efetivo"}, {"valor", 50}}}));
  ASSERT_TRUE(EnviarSaidaCaixa(std::to_string(id), "suprimento", CorpoSaidaCaixa("3", "20,00", "")).Ok);
  ASSERT_TRUE(EnviarSaidaCaixa(std::to_string(id), "sangria", CorpoSaidaCaixa("3", "30,00", "")).Ok);

  // The result is empty when the till may not be closed. When present it carries both ids:
  // ServidorId for the request and LocalId for the local row.
  std::optional<TCaixaFechamento> caixa = CaixaParaFechar();
  ASSERT_TRUE(caixa);
  EXPECT_EQ(caixa->ServidorId, id);
  // The operator counts 130 against the 140 expected. The shortfall does not block the closing; it
  // only appears in the preview lines.
  TValoresFechamento v = LerValoresFechamento("130,00", "0", "0", "0", "conferido");
  // The server goes first: this call sends the closing and then fetches the preview, and the local
  // row changes only in ConcluirFechamento, once the outcome is known.
  TResultadoFechamento r = FecharCaixaServidor(caixa->ServidorId, v);
  ASSERT_EQ(r.Desfecho, TDesfechoFechamento::Fechado) << r.Fechamento.Texto << r.Previa.Texto;
  EXPECT_TRUE(ConcluirFechamento(*caixa, v, r));
  // Concatenating inside the query makes the database format the number, hence 130.0 and not the
  // decimal comma seen when the column is read by itself.
  EXPECT_EQ(banco->Valor("select status || ' ' || saldo_fechamento || ' ' || inf_caixa from financeiro_caixa"),
            "F 130.0 conferido");
  // The server already holds this closing, so there is nothing left for the queue to upload.
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
  EXPECT_EQ(servidor->Consultar("select status from financeiro_caixa where id = " + std::to_string(id)), "F");
  auto put = servidor->Recebidas("financeiro/checkout/{id}/fechar");
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].corpo,
            R"({"saldo_fechamento":130.0,"saldo_fechamentocredito":0.0,"saldo_fechamentodebito":0.0,)"
            R"("saldo_fechamentovale":0.0,"inf_caixa":"conferido"})");

  auto linhas = LinhasPrevia(r.Previa.Retorno.O("resultado"));
  // The first line compares the cash amounts, with the expected figure coming from the server: 100
  // + 50 + 20 - 30.
  EXPECT_EQ(linhas[0].Esperado, "R$ 140,00");
  EXPECT_EQ(linhas[0].Informado, "R$ 130,00");
  EXPECT_EQ(linhas[0].Comparacao.Status, "Falta R$ -10,00");
  EXPECT_TRUE(linhas[1].Comparacao.Igual);
}

// Server out of reach (no reply, 5xx): closed here, one queue record, the
// message; the upload then closes it on the server.
TEST_F(Caixa, FechamentoSemServidor) {
  // Status 0 stands for no reply at all. The two rounds share every check, because a 500 must lead
  // to the same offline closing as a dead connection.
  for (int status : {0, 500}) {
    SCOPED_TRACE(status);
    // The second round needs a clean start, as the first one leaves its closed till and its queue
    // record behind.
    banco->Executar("delete from financeiro_caixa; delete from sincronizacao");
    int64_t id = CaixaAberto("100,00");
    if (status == 0)
      ServidorForaDoAr();
    else
      Falhar("financeiro/checkout/{id}/fechar", "PUT", 500, R"({"msg":"erro interno"})");
    std::optional<TCaixaFechamento> caixa = CaixaParaFechar();
    ASSERT_TRUE(caixa);
    TValoresFechamento v = LerValoresFechamento("100,00", "0", "0", "0", "");
    TResultadoFechamento r = FecharCaixaServidor(caixa->ServidorId, v);
    EXPECT_EQ(r.Desfecho, TDesfechoFechamento::SemServidor);
    dialogos.Limpar();
    // False does not mean that the till stayed open: the row is F two checks below. True is kept
    // for a closing that also brought its preview.
    EXPECT_FALSE(ConcluirFechamento(*caixa, v, r));
    EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Caixa Fechado OFF Line Sem Conexão com servidor"});
    EXPECT_EQ(banco->Valor("select status from financeiro_caixa"), "F");
    ASSERT_EQ(banco->Contar("sincronizacao"), 1);
    EXPECT_NE(banco->Pasta().Ler("log.txt").find("erro fechar caixa "), std::string::npos);
    TJsonObject fila = TJsonObject::Parse(banco->Valor("select json from sincronizacao"));
    EXPECT_EQ(fila.O("caixa").S("status"), "F");
    // The queued closing carries the server's id for the till, since it was opened on the server
    // before contact was lost.
    EXPECT_EQ(fila.O("caixa").I("id"), id);
    EXPECT_EQ(fila.O("caixa").F("saldo_fechamento"), 100);

    // The record sent as the sync would: closed on the server too.
    EscreverConf(LinhasServidorLocal(*servidor));
    // With the configuration pointing at the server again and the planted 500 removed, the upload
    // can get through. The next round also depends on both to open its till.
    servidor->LimparFalhas();
    auto envio = Enviar(banco->Valor("select json from sincronizacao"));
    ASSERT_TRUE(envio && envio->status == 200);
    EXPECT_EQ(servidor->Consultar("select status from financeiro_caixa where id = " + std::to_string(id)), "F");
  }
}

// A refusal is the server's word: shown, the till stays open, nothing queued.
TEST_F(Caixa, FechamentoRecusado) {
  CaixaAberto("100,00");
  // A 422 is an answer about this till, so it gives Recusado. A 500 on the same route counts as
  // SemServidor and would close the till offline.
  Falhar("financeiro/checkout/{id}/fechar", "PUT", 422, R"({"msg":"Caixa com sangria pendente"})");
  std::optional<TCaixaFechamento> caixa = CaixaParaFechar();
  TValoresFechamento v = LerValoresFechamento("100,00", "0", "0", "0", "");
  TResultadoFechamento r = FecharCaixaServidor(caixa->ServidorId, v);
  EXPECT_EQ(r.Desfecho, TDesfechoFechamento::Recusado);
  EXPECT_FALSE(ConcluirFechamento(*caixa, v, r));
  EXPECT_EQ(dialogos.Ultimo(), "Caixa com sangria pendente");
  EXPECT_EQ(banco->Valor("select status from financeiro_caixa"), "A");
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);

  // Without a msg the reply itself.
  servidor->LimparFalhas();
  Falhar("financeiro/checkout/{id}/fechar", "PUT", 409, "conflito");
  // The same caixa and amounts can be sent again, because the refusal left the local till open.
  r = FecharCaixaServidor(caixa->ServidorId, v);
  ConcluirFechamento(*caixa, v, r);
  EXPECT_EQ(dialogos.Ultimo(), "conflito");
}

// The preview failing after the server closed: closed on both sides.
TEST_F(Caixa, FechamentoSemPrevia) {
  int64_t id = CaixaAberto("100,00");
  // Only the GET of the till fails. The PUT to its fechar route still succeeds, which puts the
  // failure after the server has closed the till.
  Falhar("financeiro/checkout/{id}", "GET", 500, "indisponivel");
  std::optional<TCaixaFechamento> caixa = CaixaParaFechar();
  TValoresFechamento v = LerValoresFechamento("100,00", "0", "0", "0", "");
  TResultadoFechamento r = FecharCaixaServidor(caixa->ServidorId, v);
  EXPECT_EQ(r.Desfecho, TDesfechoFechamento::SemPrevia);
  EXPECT_FALSE(ConcluirFechamento(*caixa, v, r));
  EXPECT_EQ(dialogos.Ultimo(), "Erro ao Gerar Previw do fechamento de caixa \rindisponivel");
  // The local row must follow the server even without a preview; left open, it would disagree with
  // a till the server has already closed.
  EXPECT_EQ(banco->Valor("select status from financeiro_caixa"), "F");
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
  EXPECT_EQ(servidor->Consultar("select status from financeiro_caixa where id = " + std::to_string(id)), "F");
}

TEST_F(Caixa, FechamentoRecusadoAntesDoServidor) {
  // The checks run in order: is there an open till, does it have a server id, is it this
  // operator's. The first two give an empty result with a message, the third throws.
  EXPECT_FALSE(CaixaParaFechar());
  EXPECT_EQ(dialogos.Ultimo(), "Não possui caixa Aberto !!!!");
  dialogos.ResponderTexto(std::string("10,00"));
  Sessao->AbrirCaixa();
  EXPECT_FALSE(CaixaParaFechar());
  EXPECT_EQ(dialogos.Ultimo(), "Caixa não sincronizado, tente mais tarde");
  // An id of 5 satisfies the synchronisation check, leaving the other operator as the reason for
  // the stop.
  banco->Executar("update financeiro_caixa set id = 5, operador_id = 1");
  EXPECT_THROW(CaixaParaFechar(), EAbortar);
  EXPECT_EQ(servidor->Recebidas().size(), 0u);
  EXPECT_EQ(banco->Contar("sincronizacao"), 1);  // only the opening
}

TEST_F(Caixa, ConsideracoesFinais) {
  int64_t id = CaixaAberto("100,00");
  TRespostaCaixa r = EnviarConsideracoes(std::to_string(id), "faltou troco");
  EXPECT_TRUE(r.Ok) << r.Status << r.Texto;
  auto recebidas = servidor->Recebidas("financeiro/checkout/{id}/dadosadicionais");
  ASSERT_EQ(recebidas.size(), 1u);
  // The path ends in a slash, although the route pattern used to look the request up does not.
  EXPECT_EQ(recebidas[0].caminho, "/api/v1/financeiro/checkout/" + std::to_string(id) + "/dadosadicionais/");
  EXPECT_EQ(recebidas[0].corpo, R"({"obs":"faltou troco"})");
  Falhar("financeiro/checkout/{id}/dadosadicionais", "PUT", 500, R"({"msg":"sem banco"})");
  // With a msg in the reply the operator sees just that; the plain "fora" below gets the numbered
  // text with the body behind it.
  EXPECT_EQ(MensagemFalhaConsideracoes(EnviarConsideracoes(std::to_string(id), "x")), "sem banco");
  // The earlier fault is lifted first, so that the plain-text one is what answers the next
  // request.
  servidor->LimparFalhas();
  Falhar("financeiro/checkout/{id}/dadosadicionais", "PUT", 500, "fora");
  EXPECT_EQ(MensagemFalhaConsideracoes(EnviarConsideracoes(std::to_string(id), "x")),
            "#003 Verifique sua conexão com internet: fora");
}

// Typed till amounts: a Brazilian amount within the field's range, never
// negative; anything else is refused with the text typed.
TEST_F(Caixa, ValoresDigitadosDoFechamentoEDaSaida) {
  struct Caso {
    const char* digitado;
    Currency fechamento;  // -1: refused
    Currency saida;       // -1: refused
  } casos[] = {
      {"1.234,56", 12345600, 12345600}, {"1234,56", 12345600, 12345600}, {"1234", 12340000, 12340000},
      {"0", 0, -1},                     {"1.5", -1, -1},                 {"1,234.5", -1, -1},
      {"-50", -1, -1},                  {"1e20", -1, -1},                {"abc", -1, -1},
      {"1.234,567", -1, -1},            {"9.999.999.999,99", 99999999999900, 99999999999900},
      {"10.000.000.000", -1, 100000000000000}, {"999.999.999.999", -1, 9999999999990000},
      {"1.000.000.000.000", -1, -1},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.digitado);
    if (c.fechamento < 0) {
      // The typed text goes in as the third amount, the debit one, with valid zeros around it, so
      // the exception can come only from that text.
      EXPECT_THROW(LerValoresFechamento("0", "0", c.digitado, "0", ""), EConversao);
    } else {
      EXPECT_EQ(LerValoresFechamento("0", "0", c.digitado, "0", "").Debito, c.fechamento);
    }
    if (c.saida < 0) {
      EXPECT_THROW(CorpoSaidaCaixa("1", c.digitado, ""), EConversao);
    } else {
      // The body carries the amount as a floating-point number; turning it back into Currency
      // allows an exact comparison.
      EXPECT_EQ(ParaCurrency(CorpoSaidaCaixa("1", c.digitado, "").F("valor")), c.saida);
    }
  }
}

// The server's preview with figures no till holds: shown as unreadable,
// never compared into "Sobra R$ 0,00".
TEST_F(Caixa, PreviaComValoresImpossiveisDoServidor) {
  Sessao->GetCasasDecimaisTotalizador();
  // Three lines are spoiled in different ways: figures too large for Currency, text in place of a
  // number, and 1e13, which is above the accepted range. The credit line is sound.
  TJsonObject resultado = TJsonObject::Parse(
      R"({"esperado_fechamento":-1e308,"saldo_fechamento":1e308,)"
      R"("esperado_fechamentodebito":"abc","saldo_fechamentodebito":10,)"
      R"("esperado_fechamentocredito":20,"saldo_fechamentocredito":20,)"
      R"("esperado_fechamentovale":1e13,"saldo_fechamentovale":0})");
  auto linhas = LinhasPrevia(resultado);
  for (int k : {0, 1, 3}) {
    SCOPED_TRACE(k);
    EXPECT_FALSE(linhas[k].Comparacao.Igual);
    EXPECT_EQ(linhas[k].Comparacao.Status, kValorInvalidoServidor);
  }
  // One unreadable line does not spoil the others: credit is still compared, 20 against 20.
  EXPECT_EQ(linhas[2].Comparacao.Status, "OK ");
}

// An amount past 500 million is kept locally as it was sent.
TEST_F(Caixa, FechamentoLocalGuardaValoresGrandes) {
  CaixaAberto("100,00");
  std::optional<TCaixaFechamento> caixa = CaixaParaFechar();
  ASSERT_TRUE(caixa);
  TValoresFechamento v = LerValoresFechamento("600.000.000,50", "0", "0", "9.999.999.999,99", "");
  // The local row is found by LocalId. The call also leaves the queue record that is read below.
  GravarFechamentoLocal(caixa->LocalId, v, true);
  EXPECT_EQ(banco->Valor("select saldo_fechamento || ' ' || saldo_fechamentocredito from financeiro_caixa"),
            "600000000.5 9999999999.99");
  // The newest queue record is the closing just written, and it must hold the same amount as the
  // row.
  TJsonObject fila = TJsonObject::Parse(banco->Valor("select json from sincronizacao order by id desc limit 1"));
  EXPECT_EQ(fila.O("caixa").F("saldo_fechamento"), 600000000.5);
}
