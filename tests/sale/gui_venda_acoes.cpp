// The sale screen's actions offscreen: the action list with its captions
// and keys, the doors that stay shut until their screen exists, the button
// bar and the pop-up menu, and the actions driven by their keys on a real
// sale (remove a kit, change a price, cancel, close).
#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "dialogos_roteiro.h"
#include "f_venda.h"
#include "funcoes.h"
#include "gui_base.h"
#include "talmera_pdv.sessao.h"
#include "tela_venda_fixture.h"
#include "venda_loja.h"

namespace {

// Tests type on the sale window and follow each action through to the item model, the tabs and the
// tables. Dialogs are scripted: texts and yes/no answers are queued before the key that needs
// them, and a screen opened by name is replaced by a handler that returns its choice in the
// session's RetornoId. TLiberacaoRoteiro, built before the keys are sent, records the type of each
// release asked for, so a test can tell both that an action asked and that a refused one did not.
class VendaAcoesGui : public TelaVendaTeste {
 protected:
  // Sends key codes rather than characters. For digits and letters the Qt code equals the
  // upper-case Unicode value, so '2' gives Key_2.
  void Digitar(const QString& texto) {
    for (QChar c : texto) {
      Qt::Key k = c == '*' ? Qt::Key_Asterisk : static_cast<Qt::Key>(c.toUpper().unicode());
      QTest::keyClick(tela.get(), k, Qt::NoModifier);
    }
  }
  // The final Return submits the line, and with no sale on screen the first item also starts one.
  void Lancar(const QString& linha) {
    Digitar(linha);
    QTest::keyClick(tela.get(), Qt::Key_Return);
  }
  // Writes a picture only when the environment variable names a folder, so ordinary runs leave no
  // files.
  void Imagem(const char* nome) {
    QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
    if (!pasta.isEmpty()) SalvarImagem(tela.get(), QDir(pasta).filePath(nome));
  }
  std::string Valor(const std::string& sql) { return loja.banco.Valor(sql); }
};

TEST_F(VendaAcoesGui, ListaDeAcoesComLegendasETeclas) {
  // An empty key in the table is a check too: that action must have no shortcut.
  struct {
    const char* nome;
    const char* legenda;
    QKeySequence tecla;
  } const casos[] = {
      {"ac_sair", "Sair", {}},
      {"ac_fechaCaixa", "Fecha Caixa (F12)", QKeySequence(Qt::Key_F12)},
      {"ac_sangria", "Sangria", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"ac_suprimento", "Suprimento", QKeySequence(Qt::CTRL | Qt::Key_U)},
      {"ac_condicional", "Condicional", QKeySequence(Qt::Key_F9)},
      {"ac_devolucao", "Devolução", QKeySequence(Qt::CTRL | Qt::Key_D)},
      {"ac_recebimento", "Recebimento", QKeySequence(Qt::CTRL | Qt::Key_R)},
      {"ac_novaAba", "Nova Aba", QKeySequence(Qt::Key_F5)},
      {"ac_cancelamento", "Cancelamento", QKeySequence(Qt::Key_F7)},
      {"ac_alterarVendedor", "Alterar Vendedor (Ctrl + F2)", QKeySequence(Qt::CTRL | Qt::Key_F2)},
      {"ac_alterarCPF", "Alterar CPF", QKeySequence(Qt::CTRL | Qt::Key_F1)},
      {"ac_remover", "Remover  Item", QKeySequence(Qt::Key_F2)},
      {"ac_fechavenda", "Fecha Venda", QKeySequence(Qt::Key_F6)},
      {"ac_filtroProdutos", "Filtrar Produtos", QKeySequence(Qt::Key_F3)},
      {"ac_alteraPreco", "Alterar Preço", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {"ac_pendente", "(Pendente)", QKeySequence(Qt::CTRL | Qt::Key_P)},
      {"ac_CondcionalImportar", "Importar Condicional (Reserva)", QKeySequence(Qt::CTRL | Qt::Key_I)},
      {"ac_historico", "Historico ( F8 )", QKeySequence(Qt::Key_F8)},
      {"ac_dadosAdicionais", "Dados Adicionais", {}},
      {"ac_historicoItens", "Hist. Item(Ctrl + F8)", QKeySequence(Qt::CTRL | Qt::Key_F8)},
      {"ac_infoProduto", "Inf. Produto( F10 )", QKeySequence(Qt::Key_F10)},
      {"ac_AlteraTabela", "", {}},
      {"ac_verCusto", "Ver Custo", QKeySequence(Qt::Key_F11)},
      {"acConsultaPreco", "Consulta Preço", QKeySequence(Qt::Key_F4)},
      {"acTrocaVenda", "Troca Na Venda", QKeySequence(Qt::CTRL | Qt::Key_T)},
      {"acImportarPreVenda", "Importar Pré-Venda", QKeySequence(Qt::CTRL | Qt::Key_F10)},
  };
  Abrir();
  for (const auto& c : casos) {
    QAction* a = Acao(c.nome);
    // Stops the test when a name is not found, since the next lines use the pointer.
    ASSERT_NE(a, nullptr) << c.nome;
    EXPECT_EQ(a->text(), QString::fromUtf8(c.legenda)) << c.nome;
    EXPECT_EQ(a->shortcut(), c.tecla) << c.nome;
  }
  // F1 opens the till while no sale is on screen, and changes the customer
  // once one is.
  EXPECT_EQ(Acao("ac_abreCaixa")->text(), "Abre Caixa");
  EXPECT_EQ(Acao("ac_alterarCliente")->text(), "Alterar Cliente");
  EXPECT_EQ(Acao("ac_abreCaixa")->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(Acao("ac_alterarCliente")->shortcut(), QKeySequence(Qt::Key_Plus));
  // Starting a sale swaps F1 and Plus between the two actions. They must change together: Qt
  // treats a key held by two enabled actions as ambiguous and triggers neither.
  QTest::keyClick(tela.get(), Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  EXPECT_EQ(Acao("ac_abreCaixa")->shortcut(), QKeySequence(Qt::Key_Plus));
  EXPECT_EQ(Acao("ac_alterarCliente")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(VendaAcoesGui, PortasFicamFechadasAteATelaExistir) {
  Abrir();
  // The screens behind these actions have no handler yet, so the action and its button must both
  // be disabled rather than fail when used.
  for (const char* nome : {"ac_condicional", "ac_devolucao", "ac_recebimento", "ac_pendente", "ac_historico",
                           "ac_historicoItens", "ac_infoProduto", "ac_verCusto", "acConsultaPreco",
                           "ac_CondcionalImportar"})
    EXPECT_FALSE(Acao(nome)->isEnabled()) << nome;
  for (const char* nome : {"btCondicional", "btDevolucao", "btRecebimento", "btPendente", "btHistorico"})
    EXPECT_FALSE(Achar<QPushButton>(tela.get(), nome)->isEnabled()) << nome;
  // The customer and salesperson picks open once their screens exist.
  EXPECT_FALSE(Acao("ac_alterarCliente")->isEnabled());
  EXPECT_FALSE(Achar<QPushButton>(tela.get(), "btCliente")->isEnabled());
  // The handlers do nothing; being registered is enough to open the doors. They are added after
  // the screen opened, so the F5 below is what makes the change show.
  dlg.AoAbrir("TfrmFiltroCliente", [](const TJsonObject&) {});
  dlg.AoAbrir("TfrmVendedorListar", [](const TJsonObject&) {});
  QTest::keyClick(tela.get(), Qt::Key_F5);
  EXPECT_TRUE(Acao("ac_alterarCliente")->isEnabled());
  EXPECT_TRUE(Achar<QPushButton>(tela.get(), "btCliente")->isEnabled());
  EXPECT_TRUE(Acao("ac_alterarVendedor")->isEnabled());
  for (const char* nome : {"ac_novaAba", "ac_cancelamento", "ac_remover", "ac_fechavenda", "ac_alteraPreco",
                           "ac_alterarCPF", "acTrocaVenda", "ac_filtroProdutos"})
    EXPECT_TRUE(Acao(nome)->isEnabled()) << nome;

  // The pop-up menu holds its entries in order.
  QMenu* menu = Achar<QMenu>(tela.get(), "PopupMenu1");
  QStringList legendas;
  // Keeps the text before the tab character, which in a menu entry separates the caption from its
  // shortcut.
  for (QAction* a : menu->actions()) legendas << a->text().section('\t', 0, 0);
  EXPECT_EQ(legendas, (QStringList{"Abrir Caixa", QString::fromUtf8("Consulta Preço"), "Fecha Caixa",
                                   "Importar Condicional (Reserva)", "Remover  Item", QString::fromUtf8("Alterar Preço"),
                                   "Fecha Venda", "Cancelamento", "Nova Aba", QString::fromUtf8("Importar Pré-Venda"),
                                   "Filtrar Produtos"}));
  // The Menu button pops it up.
  QTest::mouseClick(Achar<QPushButton>(tela.get(), "btMenu"), Qt::LeftButton);
  // The menu appears through the event loop, so the test waits for it instead of checking at once.
  EXPECT_TRUE(ProcessarAte([&] { return menu->isVisible(); }, std::chrono::seconds(2)));
  QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
  if (!pasta.isEmpty()) SalvarImagem(menu, QDir(pasta).filePath("venda_acoes_menu.png"));
  // An open pop-up captures mouse and keyboard input, so it is closed before the test ends.
  menu->close();
}

// The columns the first synchronisation adds after the definitions (the
// queue packs them).
void ColunasTardias() {
  // Call this before a test that sends a sale to the queue, as the cancellation with F7 does.
  TConexao c;
  for (const char* t : {"vendas", "venda_itens", "financeiro", "financeiro_baixa", "financeiro_baixa_itens",
                        "financeiro_liquidacao", "log_hibrido"})
    c.VerificarColunas(t);
}

// Removing asks for release type 1 and changing a price for type 0. The kit costs 24,90 and
// product 12 costs 5,00, which gives the 29,90 at the start.
TEST_F(VendaAcoesGui, F2RemoveOKitInteiroECtrlAAlteraOPreco) {
  TLiberacaoRoteiro liberacao(dlg);
  Abrir();
  Lancar("200");  // KIT CAFE: ARROZ + 2 FEIJAO
  Lancar("12");
  ASSERT_EQ(tela->ModeloItens()->rowCount(), 3);
  EXPECT_EQ(Achar<QLabel>(tela.get(), "lblSubTotal")->text(), "R$ 29,90");

  // Sequence 2 is only one component, yet both rows of the kit must go, leaving product 12 alone
  // with its 5,00.
  dlg.ResponderTexto("2");  // a row of the kit
  QTest::keyClick(tela.get(), Qt::Key_F2);
  EXPECT_EQ(liberacao.Tipos, std::vector<int>{1});
  ASSERT_EQ(tela->ModeloItens()->rowCount(), 1);
  EXPECT_EQ(tela->ModeloItens()->Itens()[0].ProdutoId, 12);
  EXPECT_EQ(Achar<QLabel>(tela.get(), "lblSubTotal")->text(), "R$ 5,00");

  // The remaining item was third and now answers to sequence 1, so the number asked for is its
  // current position. The answers are read in order: first the sequence, then the price with a
  // decimal comma.
  dlg.ResponderTexto("1");
  dlg.ResponderTexto("4,50");
  QTest::keyClick(tela.get(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(liberacao.Tipos.back(), 0);
  const TItemVendaTela& item = tela->ModeloItens()->Itens()[0];
  EXPECT_DOUBLE_EQ(item.ValorUnitario, 4.5);
  EXPECT_EQ(Achar<QLabel>(tela.get(), "lblSubTotal")->text(), "R$ 4,50");
  QAbstractItemModel* m = tela->ModeloItens();
  // A row whose price was changed gets its own background; an ordinary first row is white.
  EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(239, 168, 163));
  Imagem("venda_acoes_preco_alterado.png");

  // A bad sequence changes nothing and asks for no release.
  dlg.ResponderTexto("7");
  QTest::keyClick(tela.get(), Qt::Key_F2);
  EXPECT_EQ(dlg.Ultimo(), "Sequencia Invalida");
  EXPECT_EQ(tela->ModeloItens()->rowCount(), 1);
  // Still the two releases from the removal and the price change: the sequence is checked before
  // any release is asked for.
  EXPECT_EQ(liberacao.Aberturas, 2);
}

TEST_F(VendaAcoesGui, CtrlTTrocaEF7Cancela) {
  ColunasTardias();
  TLiberacaoRoteiro liberacao(dlg);
  Abrir();
  Lancar("2*10");
  // Exchange mode covers one item only. The next product goes in with quantity -1 and the mode
  // switches itself off, with Shape1 returning to white. Two units minus one, at 20,00 each, leave
  // 20,00.
  QTest::keyClick(tela.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(tela->Venda().ModoTroca);
  EXPECT_EQ(Achar(tela.get(), "Shape1")->palette().color(QPalette::Window), QColor(233, 133, 133));
  Imagem("venda_acoes_troca.png");
  Lancar("10");
  EXPECT_FALSE(tela->Venda().ModoTroca);
  EXPECT_EQ(Achar(tela.get(), "Shape1")->palette().color(QPalette::Window), QColor(255, 255, 255));
  ASSERT_EQ(tela->ModeloItens()->rowCount(), 2);
  EXPECT_EQ(tela->ModeloItens()->Itens()[1].Quantidade, -1);
  EXPECT_EQ(Achar<QLabel>(tela.get(), "lblSubTotal")->text(), "R$ 20,00");

  // The id is read now because F7 removes the tab, and the queries below still need it.
  int64_t venda = tela->GetVendaId();
  // Cancelling takes a yes and then a reason, queued in that order.
  dlg.Responder({true});
  dlg.ResponderTexto("cliente desistiu");
  QTest::keyClick(tela.get(), Qt::Key_F7);
  // The list holds only type 2, so the exchange above asked for no release.
  EXPECT_EQ(liberacao.Tipos, std::vector<int>{2});
  EXPECT_EQ(Abas()->count(), 0);
  // The cancelled sale leaves vendas, and one row in the synchronisation queue remains in its
  // place.
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "1");
  EXPECT_EQ(Valor("select count(*) from vendas where hibrido_id = " + std::to_string(venda)), "0");
}

TEST_F(VendaAcoesGui, F6EntregaAoFechamentoERefazAsAbas) {
  Abrir();
  Lancar("3*12");
  int64_t venda = tela->GetVendaId();
  QTest::keyClick(tela.get(), Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 2);
  // F5 selected the new empty sale, so the first tab is chosen again; F6 closes the sale of the
  // current tab.
  Abas()->setCurrentIndex(0);
  ASSERT_EQ(tela->GetVendaId(), venda);

  TJsonObject argumentos;
  dlg.AoAbrir("Tf_fechamento", [&](const TJsonObject& a) {
    // The arguments are copied so that they can be checked after the handler has returned.
    argumentos = a;
    // What concluding does to the tables: the sale leaves them.
    loja.banco.Executar("delete from venda_itens where hibrido_venda_id = " + a.Ler("VendaId").Stringify());
    loja.banco.Executar("delete from vendas where hibrido_id = " + a.Ler("VendaId").Stringify());
    std::lock_guard l(Sessao->Trava());
    // The answer "true" tells the sale screen that the closing was concluded, and it then rebuilds
    // its tabs.
    Sessao->RetornoId = "true";
  });
  QTest::keyClick(tela.get(), Qt::Key_F6);
  EXPECT_EQ(argumentos.Ler("VendaId").Stringify(), std::to_string(venda));
  // Checks the type first, so that a missing or textual total stops the test with the arguments
  // printed. Three units at 5,00 make the 15.
  ASSERT_TRUE(argumentos.Ler("TotalSemPromocao").IsNumber()) << argumentos.Stringify();
  EXPECT_DOUBLE_EQ(argumentos.Ler("TotalSemPromocao").AsNumber(), 15);
  EXPECT_DOUBLE_EQ(argumentos.Ler("DescontoPrazo").AsNumber(), 0);
  ASSERT_EQ(Abas()->count(), 1) << "the tabs are rebuilt without the closed sale";
  EXPECT_NE(tela->GetVendaId(), venda);

  // The empty one has nothing to charge.
  argumentos = TJsonObject();
  QTest::keyClick(tela.get(), Qt::Key_F6);
  EXPECT_EQ(dlg.Ultimo(), "Sem valor para finalizar venda");
  // The arguments were emptied before this F6, so a count of 0 proves that the closing dialog was
  // not opened again.
  EXPECT_EQ(argumentos.Count(), 0);
  EXPECT_EQ(Abas()->count(), 1);
}

TEST_F(VendaAcoesGui, NovaVendaPedeOVendedorQuandoOTerminalExige) {
  // The setting is written and the cache cleared before the screen opens, so the first F5 already
  // sees it.
  loja.banco.Executar("update zub_pdv set requisitar_vendedor = 'true'");
  Sessao->LimparCache();
  int aberturas = 0;
  dlg.AoAbrir("TfrmVendedorListar", [&](const TJsonObject&) {
    ++aberturas;
    std::lock_guard l(Sessao->Trava());
    // The chosen id comes back as text, and the field shows it padded to six digits with the name.
    Sessao->RetornoId = "8";
  });
  Abrir();
  QTest::keyClick(tela.get(), Qt::Key_F5);
  EXPECT_EQ(aberturas, 1);
  EXPECT_EQ(Achar<QLineEdit>(tela.get(), "ed_vendedor")->text(), "000008 VENDEDOR JOSE");
  Lancar("10");
  EXPECT_EQ(aberturas, 1) << "only a new sale asks";
  // Ctrl+F2 opens the list even though the sale already has a salesperson, so the count goes to 2.
  QTest::keyClick(tela.get(), Qt::Key_F2, Qt::ControlModifier);
  EXPECT_EQ(aberturas, 2);
}

}  // namespace
