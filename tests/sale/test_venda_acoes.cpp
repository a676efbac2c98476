// The sale screen's actions against a real database: cancelling (reason,
// release, one queue record, all or nothing), removing an item or a whole
// kit unit, changing a price, the closing checks and hand-over, and the
// customer, salesperson, CPF and notes of the header.
#include <gtest/gtest.h>

#include "controller.venda.acoes.h"
#include "controller.venda.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "venda_loja.h"

namespace {

// These tests run the sale screen's actions against a test shop's database, with scripted answers
// in place of the operator and the supervisor. A test sells through the checkout's own entry,
// queues the answers in the order in which the dialogs will ask for them, calls one action, and
// then checks the database, the last message and what the supervisor release was asked for. The
// release script can grant or refuse and keeps its types, lines and number of openings, so a test
// can also show that a release was never requested. Settings changed in SQL need the session cache
// cleared before the next action.
class VendaAcoes : public ::testing::Test {
 protected:
  void SetUp() override {
    DefinirPastaExecutavel(loja.banco.Pasta().Caminho());
    // The columns that the first synchronisation adds after the definitions.
    TConexao c;
    for (const char* t : {"vendas", "venda_itens", "financeiro", "financeiro_baixa", "financeiro_baixa_itens",
                          "financeiro_liquidacao", "log_hibrido"})
      c.VerificarColunas(t);
  }

  // A sale with one row per code line, through the checkout's own entry.
  int64_t Vender(std::initializer_list<const char*> linhas) {
    // A line may carry a quantity before the code, as in 2*10 for two units of product 10. An
    // empty list never reaches AdicionarItem, so a test that needs a sale with no rows opens it
    // with IniciarVenda.
    TVendaTela tela;
    for (const char* l : linhas) {
      tela.Codigo = l;
      tela.AdicionarItem("");
    }
    return tela.VendaId;
  }
  std::vector<TItemVendaTela> Itens(int64_t venda) {
    // The loader fills the totals as well; they are dropped here, and the Totais helper does the
    // reverse.
    TTotaisVenda totais;
    return CarregarItensVenda(venda, false, totais);
  }
  TTotaisVenda Totais(int64_t venda) {
    TTotaisVenda totais;
    CarregarItensVenda(venda, false, totais);
    return totais;
  }
  std::string Valor(const std::string& sql) { return loja.banco.Valor(sql); }
  // A result that is not an integer comes back as -1, so a query that yields nothing cannot pass
  // for a count of 0.
  int Contar(const std::string& sql) { return static_cast<int>(StrToIntDef(Valor(sql), -1)); }
  // A number of one item row of the sale, to four decimals.
  double Item(const char* coluna, int64_t venda) {
    // The value is scaled and rounded inside SQL and divided again here, so 18.9 travels as 189000
    // and float noise is gone before the comparison. It suits a sale with one row: with more,
    // nothing in the query says which row is read.
    return static_cast<double>(StrToIntDef(Valor(std::string("select cast(round(") + coluna +
                                                 " * 10000) as integer) from venda_itens where hibrido_venda_id = " +
                                                 Id(venda)),
                                           -1)) /
           10000;
  }
  std::string Id(int64_t v) { return std::to_string(v); }
  void Terminal(const std::string& sets) {
    // There is no where clause, so the change applies to every terminal row in the table.
    loja.banco.Executar("update zub_pdv set " + sets);
    // The session keeps the terminal's settings in a cache; without this the next action would
    // still work with the old ones.
    Sessao->LimparCache();
  }

  VendaLoja loja;
  TDialogosRoteiro dlg;
  // Members are built in the order in which they are declared, and this one takes dlg in its
  // constructor, so it has to stay below it.
  TLiberacaoRoteiro liberacao{dlg};
};

// ---------------------------------------------------------- cancelling

TEST_F(VendaAcoes, CancelarEnfileiraUmaVezComOMotivo) {
  // The second line is one row with a quantity of 2, not two rows, which is why the queue record
  // is expected to hold two items.
  int64_t venda = Vender({"10", "2*789100"});
  int64_t outra = Vender({"12"});
  // A row without a product in another draft is that draft's business.
  loja.banco.Executar("insert into venda_itens (hibrido_venda_id, quantidade, status) values (" + Id(outra) +
                      ", 1, 'rascunho')");
  // The cancel asks for a confirmation first and for the reason after it; both answers have to be
  // queued before the call.
  dlg.Responder({true});
  dlg.ResponderTexto("cliente desistiu");
  ASSERT_TRUE(CancelarVendaTela(venda));

  EXPECT_EQ(liberacao.Tipos, std::vector<int>{2});
  EXPECT_EQ(liberacao.Referente, Id(venda));
  ASSERT_EQ(Contar("select count(*) from sincronizacao"), 1);
  TJsonObject fila = TJsonObject::Parse(Valor("select json from sincronizacao")).O("venda");
  EXPECT_EQ(fila.S("motivo_inativo"),
            "Cancelado Direto PDV\rCancelamento de venda em andamento Motivo > : cliente desistiu");
  // The sale and its items get different words in the queue: the sale is inutilizada, its items
  // are cancelada.
  EXPECT_EQ(fila.S("status"), "inutilizada");
  TJsonArray itens = fila.A("itens");
  ASSERT_EQ(itens.Count(), 2);
  for (int i = 0; i < itens.Count(); ++i) EXPECT_EQ(itens.O(i).S("status"), "cancelada");

  // The local rows are deleted once the record is queued. From then on the JSON in sincronizacao
  // is all that is left of the sale, so it must already hold the reason, the statuses and the
  // items.
  EXPECT_EQ(Contar("select count(*) from vendas where hibrido_id = " + Id(venda)), 0);
  EXPECT_EQ(Contar("select count(*) from venda_itens where hibrido_venda_id = " + Id(venda)), 0);
  // The other draft keeps both its rows, even the one without a product: any clean-up has to be
  // limited to the sale being cancelled.
  EXPECT_EQ(Contar("select count(*) from venda_itens where hibrido_venda_id = " + Id(outra)), 2);
  std::vector<TAbaVenda> abas = CarregarVendasAbertas();
  ASSERT_EQ(abas.size(), 1u);
  EXPECT_EQ(abas[0].HibridoId, outra);
}

TEST_F(VendaAcoes, CancelarQueFalhaNoMeioDeixaAVendaComoEstava) {
  int64_t venda = Vender({"10", "789100"});
  // In SQLite raise(abort) undoes only the statement that failed; earlier writes of the same
  // transaction stay until it is rolled back. The checks below therefore show that the cancel
  // itself takes back the status and the reason.
  loja.banco.Executar(
      "create trigger falha_fila before insert on sincronizacao begin select raise(abort, 'disco cheio'); end");
  dlg.Responder({true});
  dlg.ResponderTexto("motivo");
  EXPECT_ANY_THROW(CancelarVendaTela(venda));

  EXPECT_EQ(Contar("select count(*) from sincronizacao"), 0);
  EXPECT_EQ(Valor("select status from vendas where hibrido_id = " + Id(venda)), "rascunho");
  EXPECT_EQ(Valor("select coalesce(motivo_inativo, '') from vendas where hibrido_id = " + Id(venda)), "");
  EXPECT_EQ(Contar("select count(*) from venda_itens where status = 'rascunho' and hibrido_venda_id = " + Id(venda)), 2);

  // Once the disk has room again, the same cancel queues it once.
  loja.banco.Executar("drop trigger falha_fila");
  // The first attempt used up its answers, so the second one needs its own.
  dlg.Responder({true});
  dlg.ResponderTexto("motivo");
  ASSERT_TRUE(CancelarVendaTela(venda));
  EXPECT_EQ(Contar("select count(*) from sincronizacao"), 1);
}

TEST_F(VendaAcoes, CancelarSemConfirmarSemMotivoOuSemLiberacaoNaoMudaNada) {
  int64_t venda = Vender({"10"});
  dlg.Responder({false});
  EXPECT_FALSE(CancelarVendaTela(venda));
  EXPECT_EQ(liberacao.Aberturas, 0);

  dlg.Responder({true});
  // std::nullopt stands for a dialog closed without an answer, which is not the same as an empty
  // text.
  dlg.ResponderTexto(std::nullopt);
  EXPECT_FALSE(CancelarVendaTela(venda));
  EXPECT_EQ(dlg.Ultimo(), "Motivo Não informado");
  EXPECT_EQ(liberacao.Aberturas, 0);

  liberacao.Conceder = false;
  dlg.Responder({true});
  // The reason contains a quote and SQL. The sale must still be there as a draft afterwards, and
  // the refused release must leave the queue empty.
  dlg.ResponderTexto("x'); delete from vendas; --");
  EXPECT_FALSE(CancelarVendaTela(venda));
  EXPECT_EQ(liberacao.Aberturas, 1);
  EXPECT_EQ(Valor("select status from vendas where hibrido_id = " + Id(venda)), "rascunho");
  EXPECT_EQ(Contar("select count(*) from sincronizacao"), 0);
}

// ------------------------------------------------------------ the items

TEST_F(VendaAcoes, SequenciaInvalidaNaoPedeLiberacao) {
  int64_t venda = Vender({"10"});
  // Sequences count from 1 and the sale has one row, so 2 is just past the end and 0 just before
  // the start. The others are not whole numbers.
  for (const char* texto : {"2", "0", "a", "-1", "", "1,5"}) {
    dlg.Limpar();
    dlg.ResponderTexto(texto);
    EXPECT_THROW(RemoverItem(venda, Itens(venda)), EAbortar) << texto;
    EXPECT_EQ(dlg.Ultimo(), "Sequencia Invalida") << texto;
    dlg.ResponderTexto(texto);
    dlg.ResponderTexto("3");
    EXPECT_THROW(AlterarPrecoItem(venda, Itens(venda)), EAbortar) << texto;
  }
  // Releases are counted over both actions and all six texts: the sequence is checked before a
  // supervisor is called.
  EXPECT_EQ(liberacao.Aberturas, 0);
  EXPECT_EQ(Itens(venda).size(), 1u);
}

TEST_F(VendaAcoes, RemoverLinhaDeKitLevaAUnidadeInteira) {
  int64_t venda = Vender({"12", "2*200"});
  std::vector<TItemVendaTela> itens = Itens(venda);
  ASSERT_EQ(itens.size(), 5u);  // sugar, then two units of coffee kit (rice + 2 beans each)
  ASSERT_FALSE(itens[2].HashKit.empty());
  std::string unidade = itens[2].HashKit;
  int daUnidade = 0;
  // The comparison adds 1 for each row that shares the hash. The result is 2 and not 4, because
  // each unit of the kit has a hash of its own.
  for (const TItemVendaTela& i : itens) daUnidade += i.HashKit == unidade;
  ASSERT_EQ(daUnidade, 2);

  // The operator types a sequence that counts from 1, so 3 is itens[2], the row whose hash was
  // taken above.
  dlg.ResponderTexto("3");
  ASSERT_TRUE(RemoverItem(venda, itens));
  EXPECT_EQ(liberacao.Tipos, std::vector<int>{1});
  int produtos = 0;
  // rfind with position 0 matches only at the start of the line, so a line such as "Codigo
  // Produto:" is not counted.
  for (const std::string& l : liberacao.Linhas) produtos += l.rfind("Produto:", 0) == 0;
  EXPECT_EQ(produtos, 2) << "one release lists the whole unit";

  std::vector<TItemVendaTela> depois = Itens(venda);
  // Of the 5 rows, the 2 of the chosen unit are gone. The sugar and the other unit of the same kit
  // remain.
  ASSERT_EQ(depois.size(), 3u);
  for (const TItemVendaTela& i : depois) EXPECT_NE(i.HashKit, unidade);
  EXPECT_EQ(depois[0].ProdutoId, 12);
}

TEST_F(VendaAcoes, RemoverLinhaSimplesOuRecusado) {
  int64_t venda = Vender({"10", "789100", "12"});
  liberacao.Conceder = false;
  dlg.ResponderTexto("2");
  EXPECT_FALSE(RemoverItem(venda, Itens(venda)));
  EXPECT_EQ(Itens(venda).size(), 3u);

  liberacao.Conceder = true;
  // Spaces around the number are accepted: the same row that was refused a moment ago is now
  // removed.
  dlg.ResponderTexto(" 2 ");
  ASSERT_TRUE(RemoverItem(venda, Itens(venda)));
  std::vector<TItemVendaTela> depois = Itens(venda);
  ASSERT_EQ(depois.size(), 2u);
  EXPECT_EQ(depois[0].ProdutoId, 10);
  EXPECT_EQ(depois[1].ProdutoId, 12);
  // The row was sold by the code 789100, while the release shows the id of the product it belongs
  // to, 11.
  EXPECT_NE(std::find(liberacao.Linhas.begin(), liberacao.Linhas.end(), "Codigo Produto: 11"), liberacao.Linhas.end());

  dlg.ResponderTexto(std::nullopt);
  // Closing the question is a plain no and returns false, whereas an invalid sequence throws
  // EAbortar.
  EXPECT_FALSE(RemoverItem(venda, Itens(venda)));
}

TEST_F(VendaAcoes, AlterarPreco) {
  int64_t venda = Vender({"2*10"});
  struct {
    const char* digitado;
    const char* mensagem;  // nullptr: written
    // This is the row's price after the case has run. The cases share one row and run in order, so
    // a refused one must show the price left by the case before it.
    double valor;
  } const casos[] = {
      {"20,00", "Valor Informado Identico valor atual", 20},
      {"20", "Valor Informado Identico valor atual", 20},
      {"-5", "Valor Informado Invalido", 20},
      {"0", nullptr, 0},  // a price of 0 the supervisor released is written
      {"1.234,50", nullptr, 1234.50},
      {"18,9", nullptr, 18.90},
  };
  for (const auto& c : casos) {
    dlg.Limpar();
    int antes = liberacao.Aberturas;
    dlg.ResponderTexto("1");
    dlg.ResponderTexto(c.digitado);
    if (c.mensagem) {
      EXPECT_THROW(AlterarPrecoItem(venda, Itens(venda)), EAbortar) << c.digitado;
      EXPECT_EQ(dlg.Ultimo(), c.mensagem) << c.digitado;
      EXPECT_EQ(liberacao.Aberturas, antes) << "refused before any release: " << c.digitado;
    } else {
      EXPECT_TRUE(AlterarPrecoItem(venda, Itens(venda))) << c.digitado;
      // Type 0 is the release for a price change; the removal of an item asks for 1 and the cancel
      // for 2.
      EXPECT_EQ(liberacao.Tipos.back(), 0);
    }
    EXPECT_DOUBLE_EQ(Item("valor_unitario", venda),
                     c.valor)
        << c.digitado;
  }
  EXPECT_EQ(Valor("select promocional from venda_itens where hibrido_venda_id = " + Id(venda)), "true");
  // 2 units at 18.90 make 37.80: the row value follows the new unit price.
  EXPECT_DOUBLE_EQ(Item("vl_produtos", venda), 37.8);
  EXPECT_DOUBLE_EQ(Item("tributavel_valor", venda),
                   18.9);
  EXPECT_NE(std::find(liberacao.Linhas.begin(), liberacao.Linhas.end(), "Novo Valor: 18,90"), liberacao.Linhas.end());
  // The last change went from 1.234,50 to 18,90, and the release lists both the old and the new
  // price.
  EXPECT_NE(std::find(liberacao.Linhas.begin(), liberacao.Linhas.end(), "Valor: 1.234,50"), liberacao.Linhas.end());
  // The price now counts as promotional in the totals.
  TTotaisVenda t = Totais(venda);
  EXPECT_DOUBLE_EQ(t.TotalPromocao, 37.8);
  EXPECT_DOUBLE_EQ(t.TotalSemPromocao, 0);

  liberacao.Conceder = false;
  dlg.ResponderTexto("1");
  dlg.ResponderTexto("10");
  EXPECT_FALSE(AlterarPrecoItem(venda, Itens(venda)));
  EXPECT_DOUBLE_EQ(Item("valor_unitario", venda),
                   18.9);
}

// ------------------------------------------------------------- closing

class VendaAcoesFechamento : public VendaAcoes {
 protected:
  bool Fechar(int64_t venda) {
    TVendaTela tela;
    tela.VendaId = venda;
    // This has to come before the rows are loaded: whether they are checked against a pre-sale
    // depends on pre_venda_id in the header that it reads.
    tela.CarregarVenda();
    TTotaisVenda totais;
    std::vector<TItemVendaTela> itens =
        CarregarItensVenda(venda, tela.CabecalhoVenda.I("pre_venda_id") != 0 && Sessao->GetConferenciaPreVenda(), totais);
    return FecharVenda(tela, totais, itens);
  }
  void AoFechar(const char* tela, bool concluir) {
    dlg.AoAbrir(tela, [this, concluir](const TJsonObject& a) {
      argumentos = a;
      if (!concluir) return;
      std::lock_guard l(Sessao->Trava());
      // The closing screen reports success through this session field. When the script leaves it
      // alone, FecharVenda returns false, as for an operator who walks away.
      Sessao->RetornoId = "true";
    });
  }
  // It stays empty until the scripted closing screen opens, so a Count of 0 proves that the screen
  // was never reached.
  TJsonObject argumentos;
};

TEST_F(VendaAcoesFechamento, EntregaAoFechamentoComOsTotais) {
  int64_t venda = Vender({"10", "3*12"});
  AoFechar(kTelaFechamentoVenda, true);
  EXPECT_TRUE(Fechar(venda));
  EXPECT_EQ(argumentos.Ler("VendaId").Stringify(), Id(venda));
  // The type is checked first, because the totals must be handed over as JSON numbers and not as
  // formatted text.
  ASSERT_TRUE(argumentos.Ler("TotalSemPromocao").IsNumber()) << argumentos.Stringify();
  // One unit at 20 plus three at 5 make 35, all of it outside promotions.
  EXPECT_DOUBLE_EQ(argumentos.Ler("TotalSemPromocao").AsNumber(), 35);
  EXPECT_DOUBLE_EQ(argumentos.Ler("TotalPromocao").AsNumber(), 0);
  EXPECT_DOUBLE_EQ(argumentos.Ler("DescontoPrazo").AsNumber(), 0);

  AoFechar(kTelaFechamentoVenda, false);
  EXPECT_FALSE(Fechar(venda)) << "left without concluding";
}

TEST_F(VendaAcoesFechamento, ChecagensNaOrdem) {
  int64_t vazia = Vender({});
  TVendaTela t;
  // Vender with no lines opens no sale, so the id that it returned is replaced by that of a sale
  // really started and left empty.
  vazia = t.IniciarVenda();
  int64_t venda = Vender({"10"});
  AoFechar(kTelaFechamentoVenda, true);

  EXPECT_THROW(Fechar(vazia), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Sem valor para finalizar venda");

  loja.banco.Executar("update parametros_venda set informar_vendedor = 'true'");
  Sessao->LimparCache();
  EXPECT_THROW(Fechar(venda), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Vendedor não informado");

  // The sale still has no salesperson, so two checks would now refuse it. The message shows that
  // the terminal's permission is looked at first.
  Terminal("permitir_vendas = 'false'");
  EXPECT_THROW(Fechar(venda), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Não Permitido Fechar venda neste terminal");

  Terminal("permitir_vendas = 'true'");
  loja.banco.Executar("update vendas set vendedor_id = 8 where hibrido_id = " + Id(venda));
  EXPECT_TRUE(Fechar(venda));
  EXPECT_EQ(dlg.ModaisAbertos().back(), kTelaFechamentoVenda);
}

TEST_F(VendaAcoesFechamento, TerminalDePreVendaEntregaAoFechamentoDaPreVenda) {
  Terminal("modelo_pre_venda = 'padrao', active_checkout = 'false'");
  int64_t venda = Vender({"10"});
  ASSERT_GT(venda, 0);
  AoFechar(kTelaFechamentoPreVenda, true);
  EXPECT_TRUE(Fechar(venda));
  EXPECT_EQ(argumentos.Ler("VendaId").Stringify(), Id(venda));

  Terminal("modelo_pre_venda = 'padrao', active_checkout = 'false', permitir_vendas = 'false'");
  // The terminal is also barred from selling at this point, yet the message expected is the one
  // about the negative value.
  loja.banco.Executar("update venda_itens set valor_final = -5, valor_unitario = -5, vl_produtos = -5");
  EXPECT_THROW(Fechar(venda), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Valor da Operação não pode ser negativo");
}

TEST_F(VendaAcoesFechamento, DivergenciaDePreVendaPedeLiberacao) {
  Terminal("conferencia_pre_venda = 'true'");
  int64_t venda = Vender({"10", "789100"});
  // Rows are compared with a pre-sale only when the terminal setting is on and the sale has a
  // pre_venda_id; Fechar needs both.
  loja.banco.Executar("update vendas set pre_venda_id = 900 where hibrido_id = " + Id(venda));
  loja.banco.Executar("update venda_itens set esperado = quantidade where hibrido_venda_id = " + Id(venda));
  // Product 11 was sold once, so 3 expected against 1 registered is the only difference left.
  loja.banco.Executar("update venda_itens set esperado = 3 where produto_id = 11");
  AoFechar(kTelaFechamentoVenda, true);

  liberacao.Conceder = false;
  EXPECT_FALSE(Fechar(venda));
  EXPECT_EQ(liberacao.Tipos, std::vector<int>{10});
  EXPECT_EQ(argumentos.Count(), 0) << "refused: the closing never opens";
  EXPECT_NE(std::find(liberacao.Linhas.begin(), liberacao.Linhas.end(), "Esperado: 3,00"), liberacao.Linhas.end());
  EXPECT_NE(std::find(liberacao.Linhas.begin(), liberacao.Linhas.end(), "Registrado: 1,00"), liberacao.Linhas.end());

  liberacao.Conceder = true;
  EXPECT_TRUE(Fechar(venda));
  // Nothing differs: nothing is asked.
  loja.banco.Executar("update venda_itens set esperado = quantidade");
  EXPECT_TRUE(Fechar(venda));
  // Three closings, but only two releases: the refused one and the granted one. The last closing
  // had no difference to show.
  EXPECT_EQ(liberacao.Aberturas, 2);
}

TEST_F(VendaAcoesFechamento, BalcaoRecalculaAsLinhasAntesDoFechamento) {
  int64_t venda = Vender({"10"});
  // A final price typed below the list price, not yet worked into the row.
  loja.banco.Executar("update venda_itens set valor_final = 15 where hibrido_venda_id = " + Id(venda));
  std::string descontoNaEntrega;
  dlg.AoAbrir(kTelaFechamentoVenda, [&](const TJsonObject& a) {
    argumentos = a;
    // The value is read while the closing screen is open, so it shows the row as it was at the
    // hand-over and not after FecharVenda has returned. Since this script never sets RetornoId,
    // both closings return false.
    descontoNaEntrega = Valor("select vl_desconto from venda_itens where hibrido_venda_id = " + Id(venda));
  });
  EXPECT_FALSE(Fechar(venda));
  EXPECT_EQ(descontoNaEntrega, "0") << "the checkout hands the rows over as they are";

  Terminal("layout = 'balcao'");
  EXPECT_FALSE(Fechar(venda));
  // The list price of 20 less the typed 15 gives a discount of 5. Only the counter layout works it
  // out at this point.
  EXPECT_EQ(Item("vl_desconto", venda), 5);
  EXPECT_EQ(Item("vl_produtos", venda), 15);
  EXPECT_NE(descontoNaEntrega, "0") << "recalculated before the wizard opens";
  // The totals handed over are the recalculated ones: a discounted row.
  EXPECT_DOUBLE_EQ(argumentos.Ler("TotalSemPromocao").AsNumber(), 0);
  EXPECT_DOUBLE_EQ(argumentos.Ler("TotalPromocao").AsNumber(), 15);
}

// ------------------------------------------------------------ the header

TEST_F(VendaAcoes, ClienteEscolhido) {
  int64_t venda = Vender({"10"});
  std::string escolha;
  dlg.AoAbrir("TfrmFiltroCliente", [&](const TJsonObject& a) {
    EXPECT_EQ(a.Ler("ModoSelecao").Stringify(), "true");
    std::lock_guard l(Sessao->Trava());
    // escolha is captured by reference, so this one script serves every case with the value the
    // loop has just set.
    Sessao->RetornoId = escolha;
  });
  struct {
    std::string escolha;
    const char* id;
    const char* codigooff;
  } const casos[] = {
      {"123456789012345678", "", "123456789012345678"},
      {"1234567", "", "1234567"},
      {"8", "8", ""},
      {"123456", "123456", ""},
  };
  for (const auto& c : casos) {
    escolha = c.escolha;
    TJsonObject cabecalho = CarregarCabecalhoVenda(venda);
    EXPECT_TRUE(AlterarCliente(venda, cabecalho)) << c.escolha;
    EXPECT_EQ(Valor("select coalesce(cliente_id, '') from vendas where hibrido_id = " + Id(venda)), c.id);
    EXPECT_EQ(Valor("select coalesce(cliente_codigooff, '') from vendas where hibrido_id = " + Id(venda)), c.codigooff);
  }
  // An empty return means that nobody was chosen, which is not an error: the result is false and
  // the header stays as it is.
  escolha = "";
  EXPECT_FALSE(AlterarCliente(venda, CarregarCabecalhoVenda(venda)));

  loja.banco.Executar("update vendas set modalidade_id = 3");
  escolha = "8";
  EXPECT_THROW(AlterarCliente(venda, CarregarCabecalhoVenda(venda)), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Cliente não pode ser alterado em conversão de condicional/reserva");
  // The refused choice of 8 leaves the customer written by the last case of the loop.
  EXPECT_EQ(Valor("select cliente_id from vendas where hibrido_id = " + Id(venda)), "123456");
}

TEST_F(VendaAcoes, VendedorCpfEObservacao) {
  int64_t venda = Vender({"10"});
  dlg.AoAbrir("TfrmVendedorListar", [](const TJsonObject&) {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "8";
  });
  EXPECT_TRUE(AlterarVendedor(venda));
  EXPECT_EQ(GetVendedorId(venda), 8);
  EXPECT_EQ(CarregarCabecalhoVenda(venda).S("n_vendedor"), "VENDEDOR JOSE");

  // The first answer has wrong check digits and the second is not a number. The question is
  // repeated until the third passes, within a single call.
  dlg.ResponderTexto("111.111.111-12");
  dlg.ResponderTexto("abc");
  dlg.ResponderTexto("529.982.247-25");
  EXPECT_TRUE(AlterarCPF(venda, ""));
  EXPECT_TRUE(dlg.Mostrou("Informe CPF Novamente"));
  EXPECT_EQ(Valor("select cpf from vendas where hibrido_id = " + Id(venda)), "529.982.247-25");

  dlg.ResponderTexto(std::nullopt);
  EXPECT_FALSE(AlterarCPF(venda, "529.982.247-25"));
  EXPECT_EQ(Valor("select cpf from vendas where hibrido_id = " + Id(venda)), "529.982.247-25");
  // An empty text is an answer: it clears the CPF and counts as a change. Closing the dialog, just
  // above, keeps the stored one.
  dlg.ResponderTexto("");
  EXPECT_TRUE(AlterarCPF(venda, "529.982.247-25"));
  EXPECT_EQ(Valor("select cpf from vendas where hibrido_id = " + Id(venda)), "");

  GravarDadosAdicionais(venda, "entregar após 18h; 'fundos'");
  // The quotes and the accent must come back exactly as typed.
  EXPECT_EQ(Valor("select dados_adicionais from vendas where hibrido_id = " + Id(venda)), "entregar após 18h; 'fundos'");
}

}  // namespace
