// The customer history's requests and choices without widgets: the lists'
// bodies in the server's key order, the start date and the tabs of the
// walk-in consumer and of a registered customer, the totals as fixed point,
// the settled instalments' dates, the reprint branch with the printer's
// real bytes, and the checks before an NFC-e of a past sale.
#include "model.historico.cliente.h"

#include "dialogos.h"
#include "escpos_decodificador.h"
#include "funcoes.h"
#include "model.relatorios.servidor.h"
#include "sessao.ganchos.h"
#include "venda_fixture.h"

namespace {

class HistoricoCliente : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
  }
  void TearDown() override {
    // The reprint test installs lambdas that capture its local variables by reference. They would
    // dangle once the test body ends, so the hooks are cleared here.
    GanchosSessao().ImprimirNFCe = nullptr;
    GanchosSessao().EscolherModeloImpressao = nullptr;
    GanchosSessao().ImprimirDav = nullptr;
    TVendaTeste::TearDown();
  }
  TDialogosRoteiro roteiro;
  // Decodes everything in the printer file into lines of text; an emptied file gives an empty
  // string, which the tests use to prove that nothing was printed.
  std::string Impresso() {
    std::string tudo;
    for (const auto& l : DecodificarEscPos(banco->Pasta().Ler("impressora.prn"))) tudo += l + "\n";
    return tudo;
  }
};

// The hour is there on purpose: it shows that the walk-in consumer's history starts at midnight
// and not at the moment of the query.
const TDateTime k05032024 = EncodeDate(2024, 3, 5) + EncodeTime(10, 0, 0);

}  // namespace

TEST_F(HistoricoCliente, CorposNaOrdemDoServidor) {
  const TDateTime inicio = EncodeDate(2024, 2, 4);
  // Whole JSON texts are compared, so a key out of order fails like a wrong value. The cases fix
  // what varies: "length" goes out for customer 1 but not for 2, "empresas" is left out when the
  // company is "-1", "tipo" changes to "fiscal" with the flag, and the voucher flag widens the
  // status list from P to P, B and U.
  struct Caso {
    TJsonObject corpo;
    const char* esperado;
  } casos[] = {
      {CorpoHistoricoVendas("cafe", 1, false, "1", inicio),
       R"({"cliente_id":1,"tipo":"venda","status":["salva","autorizada"],"emissao_inicial":"2024-02-04",)"
       R"("length":100,"n_produto":"cafe","empresas":["1"]})"},
      {CorpoHistoricoVendas("", 2, true, "-1", inicio),
       R"({"cliente_id":2,"tipo":"fiscal","status":["salva","autorizada"],"emissao_inicial":"2024-02-04",)"
       R"("n_produto":""})"},
      {CorpoHistoricoOrcamentos("arroz", 1, inicio),
       R"({"cliente_id":1,"tipo":"orcamento","status":["salva","autorizada"],"emissao_inicial":"2024-02-04",)"
       R"("length":100,"n_produto":"arroz"})"},
      {CorpoHistoricoOrcamentos("", 2, inicio),
       R"({"cliente_id":2,"tipo":"orcamento","status":["salva","autorizada"],"emissao_inicial":"2024-02-04",)"
       R"("n_produto":""})"},
      {CorpoRecebimentosLiquidados(1, inicio), R"({"pessoa_id":1,"data_quitacao_inicio":"2024-02-04","length":100})"},
      {CorpoRecebimentosLiquidados(2, inicio), R"({"pessoa_id":2,"data_quitacao_inicio":"2024-02-04"})"},
      {CorpoValesCredito(2, true, inicio), R"({"pessoa_id":2,"emissao_inicial":"2024-02-04","status":["P","B","U"]})"},
      {CorpoValesCredito(2, false, inicio), R"({"pessoa_id":2,"emissao_inicial":"2024-02-04","status":["P"]})"},
  };
  for (auto& c : casos) EXPECT_EQ(c.corpo.Stringify(), c.esperado);
}

TEST_F(HistoricoCliente, ConsumidorEClienteCadastrado) {
  // The walk-in consumer starts today and sees three tabs; a customer 30
  // days back and every tab.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", InicioHistorico("1", k05032024)), "05/03/2024 00:00");
  // February 2024 has 29 days, so 30 days back from 5 March is 4 February.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", InicioHistorico("2", k05032024)), "04/02/2024");
  EXPECT_EQ(ClienteDoCodigo("1"), 1);
  // Spaces around the code are ignored.
  EXPECT_EQ(ClienteDoCodigo(" 2 "), 2);
  // Text that is not a number gives 0, not an exception.
  EXPECT_EQ(ClienteDoCodigo("abc"), 0);
  const TAbaHistorico abas[] = {TAbaHistorico::Vendas,    TAbaHistorico::Condicionais, TAbaHistorico::Devolucoes,
                                TAbaHistorico::Pendentes, TAbaHistorico::Quitados,     TAbaHistorico::Orcamentos,
                                TAbaHistorico::Vales};
  // Runs parallel to abas: position i here is the answer for tab i, so sales, returns and budgets
  // are the three shown to the consumer. A tab added to one array needs its entry in the other.
  const bool consumidor[] = {true, false, true, false, false, true, false};
  for (size_t i = 0; i < std::size(abas); ++i) {
    EXPECT_EQ(AbaHistoricoVisivel(abas[i], 1), consumidor[i]) << i;
    EXPECT_TRUE(AbaHistoricoVisivel(abas[i], 2)) << i;
  }
  // The sales total is hidden for the walk-in consumer, customer 1, even though the sales tab
  // itself is visible.
  EXPECT_FALSE(TotalVendaVisivel(1));
  EXPECT_TRUE(TotalVendaVisivel(2));
}

TEST_F(HistoricoCliente, TotaisEmPontoFixoEStatusDosVales) {
  TJsonArray vales = TJsonArray::Parse(R"([{"status":"P","valor":10},{"status":"P","valor":20},)"
                                       R"({"status":"B","valor":5},{"status":"U","valor":7},{"status":"C","valor":3}])");
  // Does two jobs in one pass: it adds the values by status and rewrites each status in the list
  // as the word to display. The caller's array is changed, so the codes P, B and U are gone after
  // this call.
  TTotaisVales t = TotalizarVales(vales);
  EXPECT_EQ(TextoTotalHistorico("Disponivel: ", t.Disponivel), "Disponivel: R$ 30,00");
  EXPECT_EQ(TextoTotalHistorico("Bloqueado: ", t.Bloqueado), "Bloqueado: R$ 5,00");
  EXPECT_EQ(TextoTotalHistorico("Utilizado: ", t.Utilizado), "Utilizado: R$ 7,00");
  std::vector<std::string> status;
  for (int i = 0; i < vales.Count(); ++i) status.push_back(vales.O(i).S("status"));
  // An unknown code such as C keeps its text, and its value of 3 goes into none of the totals
  // checked above.
  EXPECT_EQ(status, (std::vector<std::string>{"Disponivel", "Disponivel", "Bloqueado", "Utilizado", "C"}));

  // Ten times 0,1 adds up to exactly 1,00 as fixed point.
  TJsonArray dez;
  for (int i = 0; i < 10; ++i) dez.AddObject().Put("total_nota", 0.1);
  // Amounts are integers with four decimal places, so 0.1 is 1000 and ten of them make 10000.
  // Adding the doubles themselves would give slightly less than 1.
  EXPECT_EQ(SomarHistorico(dez, "total_nota"), 10000);
  EXPECT_EQ(SomarHistorico(TJsonArray(), "total_nota"), 0);

  // Open instalments: 107,00 overdue, 30,00 due today, 19,00 later.
  const TDateTime hoje = EncodeDate(2024, 3, 5) + EncodeTime(15, 0, 0);
  std::vector<TPendencia> p(4);
  p[0].vencimento = EncodeDate(2024, 2, 1), p[0].valor_pagar = 100;
  // One hour before midnight of the day before still counts as overdue, which gives 100 + 7 = 107.
  p[1].vencimento = EncodeDate(2024, 3, 4) + EncodeTime(23, 0, 0), p[1].valor_pagar = 7;
  p[2].vencimento = EncodeDate(2024, 3, 5), p[2].valor_pagar = 30;
  // Together with the 30 due today this makes 49 still to fall due, and 107 + 49 = 156 in total.
  p[3].vencimento = EncodeDate(2024, 4, 5), p[3].valor_pagar = 19;
  TTotaisPendencias tp = TotalizarPendencias(p, hoje);
  EXPECT_EQ(TextoTotalHistorico("Vencido: ", tp.Vencido), "Vencido: R$ 107,00");
  EXPECT_EQ(TextoTotalHistorico("Vencer: ", tp.Vencer), "Vencer: R$ 49,00");
  EXPECT_EQ(TextoTotalHistorico("Total: ", tp.Total()), "Total: R$ 156,00");
}

TEST_F(HistoricoCliente, HoraSoNaDataSemHora) {
  TJsonArray l = TJsonArray::Parse(R"([{"vencimento":"2024-03-01","pagamento":"2024-03-01 10:20:00"},)"
                                   R"({"vencimento":null,"pagamento":"2024-03-02"}])");
  // Changes the list in place. A bare date such as "2024-03-01" gains " 00:00:00", so both columns
  // reach the formatter with a date and a time.
  CompletarHorasLiquidados(l);
  EXPECT_EQ(l.O(0).S("vencimento"), "2024-03-01 00:00:00");
  EXPECT_EQ(l.O(0).S("pagamento"), "2024-03-01 10:20:00") << "a time is kept";
  EXPECT_TRUE(l.O(1).Ler("vencimento").IsNull()) << "null stays null";
  EXPECT_EQ(l.O(1).S("pagamento"), "2024-03-02 00:00:00");
  EXPECT_EQ(FormatarDataHoraHistorico(l.O(0).S("vencimento")), "01/03/2024 00:00");
  EXPECT_EQ(FormatarDataHoraHistorico(l.O(0).S("pagamento")), "01/03/2024 10:20");
  EXPECT_EQ(FormatarDataHoraHistorico(""), "");
  // Text that cannot be read as a date becomes an empty cell instead of raising an error.
  EXPECT_EQ(FormatarDataHoraHistorico("amanhã"), "");
}

TEST_F(HistoricoCliente, RamosDaReimpressao) {
  // Where no question is expected, escolhido is -1 and the result is still a printout, so the
  // choice is ignored there. Direct "cupom" prints at once, as NFC-e or DAV. Without direct
  // printing, "cupom" skips the question for an NFC-e alone. In the remaining rows the chooser
  // decides: 0 is the DAV receipt, 1 or 2 a layout, -1 nothing.
  struct Caso {
    bool direta;
    const char* modelo;
    bool nfc;
    int64_t escolhido;
    bool pergunta;
    TReimpressao esperado;
  } casos[] = {
      {true, "cupom", false, -1, false, TReimpressao::CupomDav},
      {true, "cupom", true, -1, false, TReimpressao::NFCe},
      {true, "matricial", true, 1, true, TReimpressao::Layout},
      {true, "a4", false, 2, true, TReimpressao::Layout},
      {true, "a4", false, -1, true, TReimpressao::Nada},
      {false, "cupom", true, -1, false, TReimpressao::NFCe},
      {false, "cupom", false, 0, true, TReimpressao::CupomDav},
      {false, "a4", false, 1, true, TReimpressao::Layout},
      {false, "cupom", false, -1, true, TReimpressao::Nada},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.modelo) + (c.direta ? " direta" : "") + (c.nfc ? " NFC" : ""));
    // The two functions have to agree: this one tells whether the chooser must open, and the next
    // receives its result or, when it was not opened, a value it must not use.
    EXPECT_EQ(PrecisaEscolherModelo(c.direta, c.modelo, c.nfc), c.pergunta);
    EXPECT_EQ(DecidirReimpressao(c.direta, c.modelo, c.nfc, c.escolhido), c.esperado);
  }
  // Spaces and letter case do not matter.
  EXPECT_TRUE(VendaNFC(" nfc "));
  EXPECT_FALSE(VendaNFC("DAV"));
}

TEST_F(HistoricoCliente, ReimpressaoImprimeOQueORamoDiz) {
  std::string porta = banco->Pasta().Arquivo("impressora.prn");
  int nfce = 0, layouts = 0, escolhas = 0;
  // Captured by reference, so each step below sets the chooser's next answer by assigning it.
  int64_t modelo = 0;
  GanchosSessao().ImprimirNFCe = [&](const TJsonObject& doc, const TJsonObject*) {
    ++nfce;
    // The document handed to the NFC-e hook must carry this flag as true on every call.
    EXPECT_TRUE(doc.Ler("xmlEncode").AsBoolean());
    return true;
  };
  GanchosSessao().EscolherModeloImpressao = [&] {
    ++escolhas;
    TJsonObject e;
    e.Put("modelo", modelo).Put("visualizar", false);
    return e;
  };
  GanchosSessao().ImprimirDav = [&](const TJsonObject& venda, const TJsonObject&) {
    EXPECT_EQ(venda.Ler("id").AsInteger(), 9201);
    // Counts the call and returns true in the same expression, since the counter is at least 1
    // after the increment.
    return ++layouts > 0;
  };
  // Empties the printer file and zeroes the counters, so each step is judged on its own calls and
  // bytes. printModelo 0 is the "cupom" setting and 1 the "matricial" one.
  auto configurar = [&](bool direta, int printModelo) {
    Sessao->ConfigImpressora.Put("porta", porta).Put("modelo", "1").Put("printDireto", direta).Put("printModelo",
                                                                                                 printModelo);
    banco->Pasta().Escrever("impressora.prn", "");
    nfce = layouts = escolhas = 0;
  };

  // Direct, "cupom", a DAV: the DAV receipt on the printer, nothing asked.
  configurar(true, 0);
  roteiro.Responder({false});
  EXPECT_TRUE(ReimprimirHistorico(9201, false));
  EXPECT_NE(Impresso().find("*** DAV ***"), std::string::npos) << Impresso();
  EXPECT_NE(Impresso().find("N. DAV:55"), std::string::npos);
  // No counter can be negative, so a sum of 0 proves that none of the three hooks ran.
  EXPECT_EQ(escolhas + nfce + layouts, 0);

  // Same settings, but the sale is now an NFC-e. It goes through the hook, which writes nothing to
  // the port, so the file has to stay empty.
  configurar(true, 0);
  EXPECT_TRUE(ReimprimirHistorico(9201, true));
  EXPECT_EQ(nfce, 1);
  EXPECT_EQ(Impresso(), "");

  configurar(true, 1);  // matricial
  modelo = 1;
  // The sale is still an NFC-e, yet with a model other than "cupom" the chosen layout wins and the
  // NFC-e hook is not called.
  EXPECT_TRUE(ReimprimirHistorico(9201, true));
  EXPECT_EQ(layouts, 1);
  EXPECT_EQ(nfce, 0);

  configurar(false, 0);
  // Stands for a cancelled choice: the chooser is asked once, and the result is false with nothing
  // on the printer.
  modelo = -1;
  EXPECT_FALSE(ReimprimirHistorico(9201, false)) << "a cancelled choice prints nothing";
  EXPECT_EQ(escolhas, 1);
  EXPECT_EQ(Impresso(), "");

  // A failed fetch prints nothing and shows the server's words.
  configurar(true, 0);
  devserver::TFalha f;
  f.rota = "vendas/{id}/report";
  f.status = 500;
  f.corpo = R"({"msg":"Venda indisponível"})";
  f.vezes = 1;
  // Set after configurar, which leaves the printer file empty, so an empty file below means that
  // the failed fetch stopped before printing.
  servidor->DefinirFalha(f);
  EXPECT_FALSE(ReimprimirHistorico(9201, false));
  EXPECT_EQ(roteiro.Ultimo(), "Venda indisponível");
  EXPECT_EQ(Impresso(), "");
}

TEST_F(HistoricoCliente, ChecagensAntesDaNFCe) {
  // The abbreviation is compared without spaces or letter case. "NFC" is already fiscal, and so is
  // a call with no row selected, whatever the other fields hold. A DAV goes on unless docfiscal
  // says that its document was already generated, as for " Dav " with true.
  struct Caso {
    bool semLinha;
    const char* abreviacao;
    bool docfiscal;
    TChecagemNFCe esperado;
  } casos[] = {
      {false, "NFC", false, TChecagemNFCe::JaFiscal}, {true, "", false, TChecagemNFCe::JaFiscal},
      {false, " Dav ", true, TChecagemNFCe::JaGerado}, {false, "dav", false, TChecagemNFCe::Seguir},
      {false, "DAV", false, TChecagemNFCe::Seguir},
  };
  for (const Caso& c : casos) EXPECT_EQ(ChecarGerarNFCe(c.semLinha, c.abreviacao, c.docfiscal), c.esperado) << c.abreviacao;
}

namespace {

class HistoricoServidor : public HistoricoCliente {
 protected:
  void SetUp() override {
    HistoricoCliente::SetUp();
    // Fixes the server's day, so the results do not depend on when the tests run.
    servidor->DefinirDia("2024-03-05");
  }
  // Keeps the order of the list, so one comparison checks both which sales came back and how they
  // are sorted.
  std::vector<int64_t> Documentos(const TJsonArray& l) {
    std::vector<int64_t> r;
    for (int i = 0; i < l.Count(); ++i) r.push_back(l.O(i).I("documento"));
    return r;
  }
  // Returns the body of the latest request on that route. With no request it gives an empty text,
  // so the comparison fails cleanly instead of reading the back of an empty list.
  std::string UltimoCorpo(const std::string& rota) {
    auto r = servidor->Recebidas(rota);
    return r.empty() ? "" : r.back().corpo;
  }
};

// The start date a registered customer gets on 5 March 2024, 30 days earlier.
const TDateTime k04022024 = EncodeDate(2024, 2, 4);

}  // namespace

TEST_F(HistoricoServidor, VendasDoClienteComOsFiltros) {
  // One list serves all the queries: each call replaces its content, as the last one shows by
  // leaving it empty.
  TJsonArray l;
  // Saved and authorised sales of every company, newest first; the
  // cancelled one and the other customers' are left out.
  ASSERT_TRUE(ListarHistoricoVendas(l, "", 2, false, "-1", k04022024));
  EXPECT_EQ(UltimoCorpo("vendas/historico"),
            R"({"cliente_id":2,"tipo":"venda","status":["salva","autorizada"],"emissao_inicial":"2024-02-04",)"
            R"("n_produto":""})");
  EXPECT_EQ(Documentos(l), (std::vector<int64_t>{55, 301, 305, 302, 303}));
  // Positions follow the order just checked: index 1 is document 301, index 3 is 302 and index 4
  // is 303.
  TJsonObject dav = l.O(1);
  EXPECT_EQ(dav.S("abreviacao"), "DAV");
  EXPECT_EQ(dav.S("n_vendedor"), "Ana Souza");
  EXPECT_EQ(dav.S("n_unidade"), "Matriz Centro");
  EXPECT_FALSE(dav.B("docfiscal"));
  EXPECT_EQ(l.O(3).S("abreviacao"), "Dav");
  EXPECT_TRUE(l.O(3).B("docfiscal")) << "the converted Dav";
  EXPECT_EQ(l.O(4).S("abreviacao"), "NFC");
  EXPECT_EQ(TextoTotalHistorico("Total Venda: ", SomarHistorico(l, "total_nota")),
            "Total Venda: R$ 163,60");

  ASSERT_TRUE(ListarHistoricoVendas(l, "", 2, false, "1", k04022024));
  // Document 305 drops out, so it belongs to another company.
  EXPECT_EQ(Documentos(l), (std::vector<int64_t>{55, 301, 302, 303})) << "one company";
  ASSERT_TRUE(ListarHistoricoVendas(l, "", 2, true, "-1", k04022024));
  // Document 302 is not here although its docfiscal is true: a converted Dav still counts as a
  // sale, and just the NFC is listed.
  EXPECT_EQ(Documentos(l), (std::vector<int64_t>{303})) << "fiscal only";
  ASSERT_TRUE(ListarHistoricoVendas(l, "cAfE", 2, false, "-1", k04022024));
  EXPECT_EQ(Documentos(l), (std::vector<int64_t>{301, 305, 303})) << "any letter case";
  ASSERT_TRUE(ListarHistoricoVendas(l, "arroz", 2, false, "-1", EncodeDate(2024, 3, 1)));
  EXPECT_EQ(Documentos(l), (std::vector<int64_t>{55, 301})) << "from the start date";
  // Finding nothing is a success with an empty list, not a failure.
  ASSERT_TRUE(ListarHistoricoVendas(l, "", 1, false, "-1", k04022024));
  EXPECT_EQ(l.Count(), 0);
}

TEST_F(HistoricoServidor, OrcamentosValesELiquidados) {
  TJsonArray l;
  ASSERT_TRUE(ListarHistoricoOrcamentos(l, "", 2, EncodeDate(2020, 1, 1)));
  // The following lines index the list, so the test must stop here if a budget is absent.
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.O(0).I("id"), 9101);
  EXPECT_FALSE(l.O(0).B("orcamento_ganho"));
  EXPECT_EQ(l.O(1).I("id"), 9102);
  EXPECT_TRUE(l.O(1).B("orcamento_ganho"));

  ASSERT_TRUE(ListarValesCredito(l, 2, true, k04022024));
  EXPECT_EQ(UltimoCorpo("financeiro/vale_credito/listar"),
            R"({"pessoa_id":2,"emissao_inicial":"2024-02-04","status":["P","B","U"]})");
  // Totals the list exactly as it came from the server, while the statuses are still codes: 10 +
  // 20 available, 5 blocked and 7 used in the expected texts.
  TTotaisVales t = TotalizarVales(l);
  EXPECT_EQ(TextoTotalHistorico("Disponivel: ", t.Disponivel), "Disponivel: R$ 30,00");
  EXPECT_EQ(TextoTotalHistorico("Bloqueado: ", t.Bloqueado), "Bloqueado: R$ 5,00");
  EXPECT_EQ(TextoTotalHistorico("Utilizado: ", t.Utilizado), "Utilizado: R$ 7,00");
  ASSERT_TRUE(ListarValesCredito(l, 2, false, k04022024));
  // With the flag false the request asks for status P alone, so the blocked and used vouchers stay
  // out.
  EXPECT_EQ(l.Count(), 2) << "available only";

  ASSERT_TRUE(ListarRecebimentosLiquidados(l, 2, EncodeDate(2024, 1, 1)));
  ASSERT_EQ(l.Count(), 2);
  // The due date already has its midnight time when the list is returned, so callers can format it
  // without completing it first.
  EXPECT_EQ(l.O(0).S("vencimento"), "2024-04-10 00:00:00");
  EXPECT_EQ(FormatarDataHoraHistorico(l.O(0).S("vencimento")), "10/04/2024 00:00");
  EXPECT_EQ(FormatarDataHoraHistorico(l.O(0).S("pagamento")), "10/05/2024 17:30");
  EXPECT_EQ(l.O(0).I("baixa_id"), 8001);
  EXPECT_EQ(TextoTotalHistorico("Total Pago: ", SomarHistorico(l, "valor_pago")), "Total Pago: R$ 105,00");
  // Both settlements come before June, so a later start date gives an empty list and still returns
  // true.
  ASSERT_TRUE(ListarRecebimentosLiquidados(l, 2, EncodeDate(2024, 6, 1)));
  EXPECT_EQ(l.Count(), 0);
}

TEST_F(HistoricoServidor, FalhaMostraAMensagemEDeixaAListaVazia) {
  TJsonArray l;
  ASSERT_TRUE(ListarHistoricoVendas(l, "", 2, false, "-1", k04022024));
  // The list must hold rows before the failure; otherwise finding it empty afterwards would prove
  // nothing about it being cleared.
  ASSERT_GT(l.Count(), 0);
  // When the error body has a "msg", that text is shown alone. Without one, the user sees the
  // general connection message followed by the raw body.
  struct Caso {
    const char* corpo;
    const char* mensagem;
  } casos[] = {{R"({"msg":"Cliente bloqueado"})", "Cliente bloqueado"},
               {R"({"erro":1})", "#019 Verifique sua conexão com internet: {\"erro\":1}"}};
  for (const Caso& c : casos) {
    devserver::TFalha f;
    f.rota = "vendas/historico";
    f.status = 500;
    f.corpo = c.corpo;
    f.vezes = 1;
    servidor->DefinirFalha(f);
    EXPECT_FALSE(ListarHistoricoVendas(l, "", 2, false, "-1", k04022024));
    EXPECT_EQ(roteiro.Ultimo(), c.mensagem);
    EXPECT_EQ(l.Count(), 0);
    // Totals are taken from the same list, so after a failure they fall to zero and do not keep
    // the earlier customer's sum.
    EXPECT_EQ(SomarHistorico(l, "total_nota"), 0);
  }
  devserver::TFalha f;
  f.rota = "financeiro/vale_credito/listar";
  f.status = 500;
  f.corpo = R"({"msg":"Fora do ar"})";
  f.vezes = 1;
  servidor->DefinirFalha(f);
  EXPECT_FALSE(ListarValesCredito(l, 2, true, k04022024));
  EXPECT_EQ(roteiro.Ultimo(), "Fora do ar");
  EXPECT_EQ(TotalizarVales(l).Disponivel, 0);
}

TEST_F(HistoricoServidor, CopiaEConversao) {
  // Returns the number of drafts as text, enough to compare before and after.
  auto rascunhos = [&] { return Valor("select count(*) from vendas where status = 'rascunho'"); };
  const std::string antes = rascunhos();
  // The chooser cancelled: nothing is imported.
  roteiro.AoAbrir("Tf_tipoDocumento", [](const TJsonObject&) {});
  EXPECT_FALSE(CopiarHistorico(9201));
  EXPECT_EQ(rascunhos(), antes);
  // Type 4: a budget draft with the sale's items, not tied to the original.
  roteiro.AoAbrir("Tf_tipoDocumento", [](const TJsonObject&) {
    // RetornoId belongs to the shared session, so it is written while holding the session's lock,
    // which is released when the callback ends.
    std::lock_guard l(Sessao->Trava());
    // The chooser answers through this field. The earlier callback leaves it untouched, and the
    // copy treats that as a cancel.
    Sessao->RetornoId = "4";
  });
  ASSERT_TRUE(CopiarHistorico(9201)) << roteiro.Ultimo();
  // The highest id is taken as the draft just created, so no other sale may be inserted between
  // the copy and this query.
  const std::string copia = Valor("select max(hibrido_id) from vendas");
  EXPECT_EQ(Valor("select count(*) from venda_itens where hibrido_venda_id = " + copia), "1");
  // coalesce makes a null link and a blank one compare alike, since either means that the copy is
  // not tied to a budget.
  EXPECT_EQ(Valor("select coalesce(orcamento_id, '') from vendas where hibrido_id = " + copia), "");

  // The second argument says whether the budget was already won, as the list shows for 9102. It is
  // refused with a message, and 9101, still open, is converted below.
  EXPECT_FALSE(ConverterOrcamento(9102, true));
  EXPECT_EQ(roteiro.Ultimo(), "Orçamento ja convertido");
  ASSERT_TRUE(ConverterOrcamento(9101, false)) << roteiro.Ultimo();
  const std::string dav = Valor("select max(hibrido_id) from vendas");
  EXPECT_EQ(Valor("select modalidade_id from vendas where hibrido_id = " + dav), "5");
  // Unlike the copy above, a conversion keeps the link to the budget it came from.
  EXPECT_EQ(Valor("select orcamento_id from vendas where hibrido_id = " + dav), "9101");
}
