// The sale screen's till actions and doors: the checks of each till action
// on each kind of terminal, the customer the history screens get, the
// screens the doors open, the cost view behind its release, and the cost
// analysis of a draft.
#include <gtest/gtest.h>

#include "controller.venda.portas.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "model.vendaCusto.h"
#include "venda_loja.h"

namespace {

// ------------------------------------------------------------ till checks

struct CasoCaixa {
  // Shown by SCOPED_TRACE when a check fails, since every row runs through the same three
  // expectations.
  const char* nome;
  TAcaoCaixa acao;
  TContextoCaixa contexto;
  const char* mensagem;  // nullptr: no message
  // Independent of recarregar: opening at the counter reloads without running anything, and a
  // sangria runs without a reload.
  bool executar;
  bool recarregar;
};

// Builds the context by hand, with no session or database, unlike TContextoCaixa::DaSessao used
// further down. The five flags are all bool, so two swapped arguments still compile; the column
// heading in the test gives their order.
TContextoCaixa Contexto(bool preVenda, bool checkout, bool balcao, bool caixaAberto, bool vendasAbertas) {
  TContextoCaixa c;
  c.PreVenda = preVenda;
  c.Checkout = checkout;
  c.Balcao = balcao;
  c.CaixaAberto = caixaAberto;
  c.VendasAbertas = vendasAbertas;
  return c;
}

// Exercises the decision alone: DecidirCaixa returns what should happen, and no till routine or
// screen is involved. Each row pairs an action with one terminal state.
TEST(VendaPortasCaixa, ChecagensDasAcoesDeCaixa) {
  const char* preVenda = "Ambiente Pré-venda não permite essa operação";
  //                                 preVenda checkout balcao caixa vendas
  const TContextoCaixa caixaSemVendas = Contexto(false, true, false, true, false);
  const TContextoCaixa caixaComVendas = Contexto(false, true, false, true, true);
  // The same state serves three actions: opening goes ahead, closing is refused for lack of a
  // till, and a suprimento passes, because this decision does not ask for an open till there.
  const TContextoCaixa semCaixa = Contexto(false, true, false, false, false);
  const TContextoCaixa naoCheckout = Contexto(false, false, false, false, false);
  // Closed till and open sales together, which on another checkout would give a message on
  // closing. At the counter closing does nothing and says nothing, so the counter is looked at
  // before those checks.
  const TContextoCaixa balcao = Contexto(false, true, true, false, true);
  // Differs from caixaSemVendas only in the pre-sale flag. Opening would otherwise answer that a
  // till is already open, so getting the pre-sale text shows that this check comes first.
  const TContextoCaixa terminalPreVenda = Contexto(true, true, false, true, false);
  const CasoCaixa casos[] = {
      {"abrir fora do checkout", TAcaoCaixa::Abrir, naoCheckout, "Não é permitido Abrir caixa neste terminal", false,
       false},
      {"abrir com caixa aberto", TAcaoCaixa::Abrir, caixaSemVendas, "Ja Existe um caixa aberto em andamento", false,
       false},
      {"abrir sem caixa", TAcaoCaixa::Abrir, semCaixa, nullptr, true, true},
      {"abrir no balcao so recarrega", TAcaoCaixa::Abrir, balcao, nullptr, false, true},
      {"abrir na pre-venda", TAcaoCaixa::Abrir, terminalPreVenda, preVenda, false, false},
      {"fechar com vendas", TAcaoCaixa::Fechar, caixaComVendas, "Existe vendas em andamento feche-as primeiro", false,
       false},
      {"fechar sem caixa", TAcaoCaixa::Fechar, semCaixa, "Este Checkout não possui caixa em aberto", false, false},
      {"fechar sem vendas", TAcaoCaixa::Fechar, caixaSemVendas, nullptr, true, true},
      {"fechar no balcao nada", TAcaoCaixa::Fechar, balcao, nullptr, false, false},
      {"fechar na pre-venda", TAcaoCaixa::Fechar, terminalPreVenda, preVenda, false, false},
      {"sangria", TAcaoCaixa::Sangria, caixaComVendas, nullptr, true, false},
      {"sangria na pre-venda", TAcaoCaixa::Sangria, terminalPreVenda, preVenda, false, false},
      {"suprimento", TAcaoCaixa::Suprimento, semCaixa, nullptr, true, false},
      {"suprimento na pre-venda", TAcaoCaixa::Suprimento, terminalPreVenda, preVenda, false, false},
  };
  for (const CasoCaixa& c : casos) {
    SCOPED_TRACE(c.nome);
    TDecisaoCaixa d = DecidirCaixa(c.acao, c.contexto);
    // Both sides fall back to an empty text, so a decision without a message matches a nullptr in
    // the table.
    EXPECT_EQ(d.Mensagem.value_or(""), c.mensagem ? c.mensagem : "");
    EXPECT_EQ(d.Executar, c.executar);
    EXPECT_EQ(d.Recarregar, c.recarregar);
  }
}

// Fixture for the tests that do reach the session, the database and the screens. Screens are
// replaced by handlers that note their arguments, so a test sees what was opened without any real
// window.
class VendaPortas : public ::testing::Test {
 protected:
  // Takes the text after "set" as it is, so one call can change several columns. Clearing the
  // cache is part of the job: the terminal's settings are changed behind the session's back, and
  // it could go on using the old ones.
  void Terminal(const std::string& sets) {
    loja.banco.Executar("update zub_pdv set " + sets);
    Sessao->LimparCache();
  }
  // Both customer arguments are pasted in as SQL, so "null" becomes a real null and a text value
  // must bring its own quotes. The row just inserted has the highest id, which is what gets
  // returned. Every sale made here carries document 42, so tests tell them apart by id.
  int64_t NovaVenda(const std::string& clienteId = "1", const std::string& codigooff = "null") {
    loja.banco.Executar(
        "insert into vendas (cliente_id, cliente_codigooff, vendedor_id, pdv_id, empresa_id, serie_id, documento, "
        "tabela_id, data_emissao, status) values (" + clienteId + ", " + codigooff +
        ", 8, 7, 1, 3, 42, 1, '2026-12-26T10:00:00.000Z', 'rascunho')");
    return StrToIntDef(loja.banco.Valor("select max(hibrido_id) from vendas"), 0);
  }
  // custoUnitario and status are SQL text, which allows "null", while descricao is quoted here.
  // The subtotal is stored as given and is not worked out from the quantity.
  void Item(int64_t venda, const char* descricao, double quantidade, const char* custoUnitario, double subtotal,
            const char* status = "'rascunho'") {
    loja.banco.Executar("insert into venda_itens (hibrido_venda_id, produto_id, descricao, quantidade, "
                        "custo_unitario, vl_produtos, status) values (" + std::to_string(venda) + ", 10, '" +
                        descricao + "', " + std::to_string(quantidade) + ", " + custoUnitario + ", " +
                        std::to_string(subtotal) + ", " + status + ")");
  }
  TJsonObject Cabecalho(int64_t venda) {
    TConexao c;
    c.Query.SQL.Add("select * from vendas where hibrido_id = " + std::to_string(venda));
    c.Query.Open();
    return TConexao::RegistroParaJson(c.Query);
  }
  // The arguments of each screen opened, by name.
  void Gravar(const std::string& tela) {
    // The handler keeps its own copy of the name because it runs after Gravar has returned. It
    // sets no answer in the session, so the screen looks closed without a choice. A second opening
    // of the same screen replaces the arguments of the first.
    dlg.AoAbrir(tela, [this, tela](const TJsonObject& a) { abertas[tela] = a; });
  }

  VendaLoja loja;
  TDialogosRoteiro dlg;
  // Reading with [] adds an empty entry for a screen that never opened, so tests of absence use
  // empty() or count() instead.
  std::map<std::string, TJsonObject> abertas;
};

// The till action runs the session's routine: the opening prompt writes the
// till; the others open their screens by name. A check that refuses
// changes nothing.
TEST_F(VendaPortas, AcoesDeCaixaChamamAsRotinasDaSessao) {
  Gravar("Tf_fechamentoCaixa");
  Gravar("Tf_saidaCaixa");
  // The caller supplies the state of the till and of the sales; the rest comes from the session,
  // which is why the calls to Terminal below change the outcome with the same arguments.
  auto contexto = [](bool caixaAberto, bool vendas) { return TContextoCaixa::DaSessao(caixaAberto, vendas); };

  EXPECT_THROW(ExecutarAcaoCaixa(TAcaoCaixa::Abrir, contexto(true, false)), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Ja Existe um caixa aberto em andamento");
  // The store starts with one open till, and the refused opening added no other.
  EXPECT_EQ(loja.banco.Contar("financeiro_caixa"), 1);

  // The result is the reload flag of the decision: true for closing and opening, false for sangria
  // and suprimento.
  EXPECT_TRUE(ExecutarAcaoCaixa(TAcaoCaixa::Fechar, contexto(true, false)));
  EXPECT_EQ(abertas.count("Tf_fechamentoCaixa"), 1u);
  EXPECT_THROW(ExecutarAcaoCaixa(TAcaoCaixa::Fechar, contexto(true, true)), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Existe vendas em andamento feche-as primeiro");

  EXPECT_FALSE(ExecutarAcaoCaixa(TAcaoCaixa::Sangria, contexto(true, true)));
  // Sangria and suprimento share one screen and differ only in Tipo, which is text and so appears
  // in quotes, while CaixaId is a number and does not.
  EXPECT_EQ(abertas["Tf_saidaCaixa"].Ler("Tipo").Stringify(), "\"sangria\"");
  EXPECT_EQ(abertas["Tf_saidaCaixa"].Ler("CaixaId").Stringify(), "55");
  EXPECT_FALSE(ExecutarAcaoCaixa(TAcaoCaixa::Suprimento, contexto(true, true)));
  EXPECT_EQ(abertas["Tf_saidaCaixa"].Ler("Tipo").Stringify(), "\"suprimento\"");

  // The closing screen is only a recorder here and closes nothing, so the till is closed by hand
  // before a new one can be opened.
  loja.banco.Executar("update financeiro_caixa set status = 'F'");
  // The answer is set before the call because the prompt appears while the till is being opened.
  // The typed "150,00" is stored as 150.
  dlg.ResponderTexto("150,00");
  EXPECT_TRUE(ExecutarAcaoCaixa(TAcaoCaixa::Abrir, contexto(false, false)));
  EXPECT_EQ(loja.banco.Valor("select saldo_abertura from financeiro_caixa where status = 'A'"), "150");
  // Opening the till also leaves exactly one row for it in the synchronisation table.
  EXPECT_EQ(loja.banco.Valor("select count(*) from sincronizacao where json like '{\"caixa\":%'"), "1");

  // On a pre-sale terminal nothing of the till is reached.
  Terminal("modelo_pre_venda = 'padrao'");
  // Drops the screens recorded above, so that the empty check after the loop speaks of these four
  // refusals only.
  abertas.clear();
  for (TAcaoCaixa a : {TAcaoCaixa::Abrir, TAcaoCaixa::Fechar, TAcaoCaixa::Sangria, TAcaoCaixa::Suprimento}) {
    dlg.Limpar();
    EXPECT_THROW(ExecutarAcaoCaixa(a, contexto(true, false)), EAbortar);
    EXPECT_EQ(dlg.Textos(), std::vector<std::string>{"Ambiente Pré-venda não permite essa operação"});
  }
  EXPECT_TRUE(abertas.empty());
  // The store's first till and the one opened above; the refused actions added none.
  EXPECT_EQ(loja.banco.Contar("financeiro_caixa"), 2);

  // The pre-sale model has to be switched off as well, or its message would come before the one
  // about the terminal.
  Terminal("modelo_pre_venda = 'nenhum', active_checkout = 'false'");
  EXPECT_THROW(ExecutarAcaoCaixa(TAcaoCaixa::Abrir, contexto(false, false)), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Não é permitido Abrir caixa neste terminal");
}

// The history screens get the sale header's customer, whatever its length;
// a customer registered offline (no id yet) and no sale at all give 1.
TEST_F(VendaPortas, HistoricosRecebemOClienteDoCabecalho) {
  // Both history screens are recorded because each has a door of its own, and both must pass on
  // the same customer that ClienteHistorico returns.
  Gravar("Tf_historico");
  Gravar("Tf_historicoItem");
  struct Caso {
    const char* nome;
    int64_t venda;
    int64_t cliente;
  } casos[] = {
      {"sete digitos", NovaVenda("1234567"), 1234567},
      {"cliente comum", NovaVenda("2"), 2},
      {"cadastrado offline", NovaVenda("null", "'260C0D0E0F10111213'"), 1},
      {"sem venda", 0, 1},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Without a sale the header is an empty object rather than the result of a query, so the
    // fallback to 1 must also cope with a missing customer field.
    TJsonObject cabecalho = c.venda ? Cabecalho(c.venda) : TJsonObject();
    EXPECT_EQ(ClienteHistorico(cabecalho), c.cliente);
    AbrirHistorico(cabecalho);
    EXPECT_EQ(abertas["Tf_historico"].Ler("ClienteId").Stringify(), std::to_string(c.cliente));
    AbrirHistoricoItem(cabecalho, 20);
    EXPECT_EQ(abertas["Tf_historicoItem"].Ler("ClienteId").Stringify(), std::to_string(c.cliente));
    EXPECT_EQ(abertas["Tf_historicoItem"].Ler("ProdutoId").Stringify(), "20");
  }
}

TEST_F(VendaPortas, PortasAbremSuasTelas) {
  // Handlers are found by screen name, so these must match the names the doors use letter by
  // letter, odd capitals included.
  for (const char* t : {"Tf_produtoInfo", "TfrmConsultaPreco", "Tfrm_CondicionalFIltrar", "Tf_devolucaoFiltrar",
                        "Tf_crediario", "Tf_pendente"})
    Gravar(t);
  // Product 0 means no item is selected, and the door then returns quietly instead of raising.
  AbrirInfoProduto(0);
  EXPECT_TRUE(abertas.empty()) << "no item, no product screen";
  AbrirInfoProduto(11);
  EXPECT_EQ(abertas["Tf_produtoInfo"].Ler("produto_id").Stringify(), "11");
  AbrirConsultaPreco();
  AbrirCondicional();
  AbrirDevolucao();
  AbrirRecebimento();
  AbrirPendente();
  // One entry per name, so six means that each door opened its own screen and none was opened in
  // place of another.
  EXPECT_EQ(abertas.size(), 6u);

  // Store credit and pending sales handle money: not on a pre-sale terminal.
  Terminal("modelo_pre_venda = 'padrao'");
  abertas.clear();
  EXPECT_THROW(AbrirRecebimento(), EAbortar);
  EXPECT_THROW(AbrirPendente(), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Ambiente Pré-venda não permite essa operação");
  EXPECT_TRUE(abertas.empty());
  // The conditional door carries no pre-sale check and still opens on the terminal that has just
  // refused the other two.
  AbrirCondicional();
  EXPECT_EQ(abertas.count("Tfrm_CondicionalFIltrar"), 1u);
}

// The import counts as confirmed only if the screen itself answers "true" during this call.
TEST_F(VendaPortas, ImportarPreVendaConfirmadoSoComOImportado) {
  bool importar = false;
  dlg.AoAbrir("TfrmImportarPreVenda", [&](const TJsonObject&) {
    std::lock_guard l(Sessao->Trava());
    if (importar) Sessao->RetornoId = "true";
  });
  {
    std::lock_guard l(Sessao->Trava());
    // ImportarPreVenda must drop this old value before it opens the screen; otherwise closing the
    // screen without importing would be read as a confirmation.
    Sessao->RetornoId = "true";  // left by an earlier pick
  }
  EXPECT_FALSE(ImportarPreVenda());
  importar = true;
  EXPECT_TRUE(ImportarPreVenda());
}

// The cost view asks the release of kind 8 for the sale; a grant logs its
// row and opens the analysis on the sale, a refusal opens nothing.
TEST_F(VendaPortas, VerCustoPedeLiberacaoOito) {
  Gravar("Tf_vendaCusto");
  TLiberacaoRoteiro liberacao(dlg);
  int64_t venda = NovaVenda();

  liberacao.Conceder = false;
  // Refused, the call simply returns: the release was asked for, but there is no analysis screen
  // and no log row.
  VerCustoVenda(venda);
  EXPECT_EQ(liberacao.Tipos, std::vector<int>{8});
  EXPECT_TRUE(abertas.empty());
  EXPECT_EQ(loja.banco.Contar("log_hibrido"), 0);

  liberacao.Conceder = true;
  VerCustoVenda(venda);
  EXPECT_EQ(liberacao.Referente, std::to_string(venda));
  ASSERT_FALSE(liberacao.Linhas.empty());
  // The blank at the end belongs to the expected text, so trimming it would break the comparison.
  EXPECT_EQ(liberacao.Linhas.back(), "Tipo: Analise Custos de Produto ");
  EXPECT_EQ(abertas["Tf_vendaCusto"].Ler("VendaId").Stringify(), std::to_string(venda));
  EXPECT_EQ(loja.banco.Valor("select referente from log_hibrido"), std::to_string(venda));
  EXPECT_NE(loja.banco.Valor("select text from log_hibrido").find("Analise Custos de Produto"), std::string::npos);

  abertas.clear();
  // Release would be granted at this point, so the unchanged count of 2, one refused and one
  // granted, shows that a missing sale stops the call before it asks.
  VerCustoVenda(0);
  EXPECT_EQ(liberacao.Aberturas, 2) << "no sale, no release";
  EXPECT_TRUE(abertas.empty());
}

TEST_F(VendaPortas, AnaliseDeCustoDaVenda) {
  int64_t venda = NovaVenda();
  // A second sale with an item of its own, to show that the analysis reads only the sale it is
  // given.
  int64_t outra = NovaVenda();
  // Inserted out of alphabetical order on purpose of the checks below: CAMISA goes in first and
  // comes out last, because the list is sorted by description.
  Item(venda, "CAMISA", 3, "10", 45);
  Item(venda, "BONE", 1, "null", 12.5);
  Item(venda, "CANCELADO", 2, "4", 20, "'cancelada'");
  // An item without a status still counts. In SQL a null compared with 'cancelada' gives neither
  // true nor false, so a plain "not equal" filter would lose this row along with the cancelled
  // one.
  Item(venda, "ABERTO SEM STATUS", 2, "1.1", 3.3, "null");
  Item(outra, "DE OUTRA VENDA", 1, "1", 1);

  TAnaliseCusto a = CarregarAnaliseCusto(venda);
  ASSERT_EQ(a.Itens.size(), 3u);
  EXPECT_EQ(a.Itens[0].Descricao, "ABERTO SEM STATUS");
  EXPECT_EQ(a.Itens[1].Descricao, "BONE");
  EXPECT_EQ(a.Itens[2].Descricao, "CAMISA");
  EXPECT_EQ(a.Itens[2].ProdutoId, 10);
  // Cost is quantity times unit cost, 3 x 10 = 30, and the profit is what remains of the 45.
  EXPECT_DOUBLE_EQ(a.Itens[2].Custo, 30);
  EXPECT_DOUBLE_EQ(a.Itens[2].ValorFinal, 45);
  EXPECT_DOUBLE_EQ(a.Itens[2].Lucro, 15);
  EXPECT_DOUBLE_EQ(a.Itens[1].Custo, 0) << "an item without cost counts 0";
  EXPECT_DOUBLE_EQ(a.Itens[1].Lucro, 12.5);
  // 45 + 12,50 + 3,30 against 30 + 0 + 2,20, summed exactly.
  EXPECT_EQ(a.TotalVenda, 608000);
  // Totals are integers in ten-thousandths: 32.20 is kept as 322000 and 60.80 as 608000, which
  // leaves 286000, or 28.60. That is why they are compared exactly, while the item values are
  // doubles.
  EXPECT_EQ(a.TotalCusto, 322000);
  EXPECT_EQ(a.TotalLucro(), 286000);

  // A sale without items gives an empty list and zero totals, not an error.
  TAnaliseCusto vazia = CarregarAnaliseCusto(NovaVenda());
  EXPECT_TRUE(vazia.Itens.empty());
  EXPECT_EQ(vazia.TotalVenda, 0);
  EXPECT_EQ(vazia.TotalLucro(), 0);
}

}  // namespace
