// The sale screen offscreen at the checkout: new drafts by F5 and by the
// first item, the CPF question, the till caption and its polling, the code
// line typed key by key, a scanner's burst, the main window's door, and
// pictures of the screen at the usual resolutions.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "dialogos.qt.h"
#include "dialogos_roteiro.h"
#include "f_venda.h"
#include "form.login.h"
#include "form.principal.h"
#include "funcoes.h"
#include "gui_base.h"
#include "tela_venda_fixture.h"
#include "venda_loja.h"

namespace {

// Each test prepares the database, the terminal row or the scripted dialog answers first, then
// opens the screen through the fixture, sends keys to the window itself and reads the result from
// labels, tabs, the item model or the vendas table. The order matters: answers given to dlg are
// queued before the key that raises the question, and settings are written before the step that
// reads them. The store, the session and the screen are shared through the fixture, so a change
// made halfway through a test holds for the rest of it.
class VendaGui : public TelaVendaTeste {
 protected:
  QString Texto(const char* nome) { return Achar<QLabel>(tela.get(), nome)->text(); }
  // The characters go to the window, not to an edit field, so the screen's own key handling builds
  // the code line. toLatin1 turns a character outside Latin-1 into 0, so keep to digits,
  // separators and plain letters.
  void Digitar(const QString& texto) {
    for (QChar c : texto) QTest::keyClick(tela.get(), c.toLatin1());
  }
  void Enter() { QTest::keyClick(tela.get(), Qt::Key_Return); }
  // Takes the highest hibrido_id as the newest sale, which holds while new drafts get rising ids.
  // An answer that is not a number becomes 0.
  int64_t UltimaVenda() { return StrToIntDef(loja.banco.Valor("select max(hibrido_id) from vendas"), 0); }
  // The text goes straight into the SET clause, and with no WHERE it reaches every row of zub_pdv.
  // The cache is cleared after the update so that the next read of the terminal does not reuse the
  // old setting.
  void Terminal(const std::string& sets) {
    loja.banco.Executar("update zub_pdv set " + sets);
    Sessao->LimparCache();
  }
};

TEST_F(VendaGui, F5IniciaVendaComNumeroDaSerieECaixa) {
  Abrir();
  EXPECT_EQ(Texto("lblCaixa"), "Caixa N: 55");
  EXPECT_EQ(Abas()->count(), 0);
  EXPECT_TRUE(Achar(tela.get(), "pnlDisponivel")->isVisible());
  // "Caixa Livre" fills the sale area, its text in the middle.
  QWidget* livre = Achar(tela.get(), "pnlDisponivel");
  // The panel's centre is converted to window coordinates before the comparison. At a width of
  // 1366 the middle is 683 and the tolerance 136 pixels.
  QPoint centro = livre->mapTo(tela.get(), livre->rect().center());
  EXPECT_NEAR(centro.x(), tela->width() / 2, tela->width() / 10);
  GuardarImagem(tela.get(), "venda_caixa_livre");
  EXPECT_TRUE(Texto("lblUsuario") == "Usuario: Maria Souza");
  EXPECT_TRUE(Texto("lblDadosEmpresa").startsWith("Curitiba  ")) << Texto("lblDadosEmpresa").toStdString();

  QTest::keyClick(tela.get(), Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  int64_t id = UltimaVenda();
  EXPECT_EQ(loja.banco.Valor("select documento from vendas where hibrido_id = " + std::to_string(id)), "42");
  // The caption pads the id to nine digits: sale 7 reads "DAV 000000007". The bare id is also kept
  // as the tab's data, and GetVendaId must agree with it.
  EXPECT_EQ(Abas()->tabText(0).toStdString(), "DAV " + FormatFloat("000000000", id));
  EXPECT_EQ(Abas()->tabData(0).toLongLong(), id);
  EXPECT_EQ(tela->GetVendaId(), id);
  EXPECT_TRUE(Achar(tela.get(), "pnlDireito")->isVisible());
  EXPECT_FALSE(Achar(tela.get(), "pnlDisponivel")->isVisible());
  EXPECT_EQ(Achar<QLineEdit>(tela.get(), "ed_cliente")->text(), "000001 CONSUMIDOR FINAL");
  // With no salesperson chosen the field shows code zero and an empty name, hence the trailing
  // space.
  EXPECT_EQ(Achar<QLineEdit>(tela.get(), "ed_vendedor")->text(), "000000 ");
}

// A new sale adds its own tab, selected; the others stay.
TEST_F(VendaGui, F5AcrescentaAAbaSemRefazerAsOutras) {
  Abrir();
  QTest::keyClick(tela.get(), Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  QString primeira = Abas()->tabText(0);
  SincronizacaoPendente = false;
  QTest::keyClick(tela.get(), Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 2);
  // The new tab is appended, so the first sale keeps index 0 and its caption while the selection
  // moves to index 1.
  EXPECT_EQ(Abas()->tabText(0), primeira);
  EXPECT_EQ(Abas()->currentIndex(), 1);
  EXPECT_EQ(tela->GetVendaId(), UltimaVenda());
}

// The totals take 35 % of their panel and the customer, salesperson and CPF
// fields 30 %.
TEST_F(VendaGui, PainelDoCabecalhoTemTrintaPorCento) {
  Abrir();
  QTest::keyClick(tela.get(), Qt::Key_F5);
  // Lets the layout settle, since the widths below are read from the laid-out panels.
  Processar();
  // The shares are measured against the panel's inside, without its frame and margins. The 0.03
  // tolerance accepts 27 to 33 % for the header and 32 to 38 % for the total.
  double total = Achar<QWidget>(tela.get(), "pnlTotalizador")->contentsRect().width();
  EXPECT_NEAR(Achar<QWidget>(tela.get(), "pnlCabecalho")->width() / total, 0.30, 0.03);
  EXPECT_NEAR(Achar<QWidget>(tela.get(), "pnlTotal")->width() / total, 0.35, 0.03);
  GuardarImagem(tela.get(), "venda_cabecalho_30");
}

// A code far too long for the line neither stretches the window nor pushes
// its fields off a 1366 screen; the line shows its end.
TEST_F(VendaGui, CodigoLongoNaoAlargaATela) {
  Abrir();
  QTest::keyClick(tela.get(), Qt::Key_F5);
  QString codigo(40, QChar('7'));
  Digitar(codigo);
  Processar();
  // A window's layout normally keeps it from going below its minimum hint, so a label that asked
  // for room for all 40 digits would force the window wider than the screen.
  EXPECT_LE(tela->minimumSizeHint().width(), 1366);
  EXPECT_EQ(tela->width(), 1366);
  auto* linha = Achar<QLabel>(tela.get(), "lblCodigo");
  // The tooltip keeps the complete code while the label holds only the part that fits its width.
  EXPECT_EQ(linha->toolTip(), codigo);
  EXPECT_LE(linha->fontMetrics().horizontalAdvance(linha->text()), linha->contentsRect().width());
  Enter();
  EXPECT_EQ(dlg.Ultimo(), "Produto Invalido");
  Processar();
  EXPECT_EQ(tela->width(), 1366);
  QWidget* sair = Achar<QWidget>(tela.get(), "btSair");
  // Maps the right edge of the exit button to window coordinates; beyond 1366 it would be cut off
  // on that screen.
  EXPECT_LE(sair->mapTo(tela.get(), QPoint(sair->width(), 0)).x(), 1366);
  GuardarImagem(tela.get(), "venda_codigo_longo");
}

// With the till closed only the exit is left, and Esc takes it.
TEST_F(VendaGui, EscSaiComOCaixaFechado) {
  // The till is closed before the screen opens, so the screen comes up without its sales panel.
  loja.banco.Executar("update financeiro_caixa set status = 'F'");
  Abrir();
  ASSERT_FALSE(Achar(tela.get(), "pnlBasePDV")->isVisible());
  QTest::keyClick(tela.get(), Qt::Key_Escape);
  EXPECT_TRUE(ProcessarAte([&] { return !tela->isVisible(); }, std::chrono::milliseconds(1000)));
}

// The two texts are answered in order. Nine ones give the check digits 11, so an ending of 12 is
// refused and the CPF is asked for again; the second number passes, and the draft gets conversion
// model 2 and the NFC-e mark on its tab.
TEST_F(VendaGui, CpfInvalidoDepoisValidoViraNfce) {
  Terminal("requisitar_cpf_nota = 'true'");
  Abrir();
  dlg.Responder({true});
  dlg.ResponderTexto("111.111.111-12");
  dlg.ResponderTexto("52998224725");
  QTest::keyClick(tela.get(), Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  EXPECT_TRUE(Abas()->tabText(0).endsWith(" **NFC-e**")) << Abas()->tabText(0).toStdString();
  int64_t id = UltimaVenda();
  EXPECT_EQ(loja.banco.Valor("select modelo_conversao_id from vendas where hibrido_id = " + std::to_string(id)), "2");
  EXPECT_EQ(Achar<QLineEdit>(tela.get(), "ed_cpf")->text(), "52998224725");
  EXPECT_TRUE(dlg.Mostrou("Informe CPF Novamente"));
}

// A till id of 0 means the server has not numbered it yet. Timer1 polls the table, and once it
// finds 55 it changes the caption and stops itself.
TEST_F(VendaGui, CaixaPendenteMostraIdQuandoChega) {
  loja.banco.Executar("update financeiro_caixa set id = 0");
  Abrir();
  EXPECT_EQ(Texto("lblCaixa"), "Caixa N: Sincronização com servidor pendente");
  EXPECT_TRUE(tela->Timer1()->isActive());
  loja.banco.Executar("update financeiro_caixa set id = 55");
  EXPECT_TRUE(ProcessarAte([&] { return Texto("lblCaixa") == "Caixa N: 55"; }, std::chrono::milliseconds(3500)));
  EXPECT_FALSE(tela->Timer1()->isActive());
}

TEST_F(VendaGui, CaixaDeOutroOperadorAvisaUmaVez) {
  loja.banco.Executar("update financeiro_caixa set id = 0");
  Abrir();
  ASSERT_TRUE(tela->Timer1()->isActive());
  loja.banco.Executar("update financeiro_caixa set operador_id = 2");
  EXPECT_TRUE(ProcessarAte([&] { return dlg.Mostrou("Ja Existe um Caixa aberto para usuario:joao"); },
                           std::chrono::milliseconds(3500)));
  EXPECT_FALSE(tela->Timer1()->isActive());
  // Waits longer than the limit allowed for the first notice, so a timer that kept running would
  // have time to show a second one.
  Processar(std::chrono::milliseconds(4500));
  int vezes = 0;
  // The comparison adds 1 for each matching text, so the sum is the number of times the notice was
  // shown.
  for (const std::string& t : dlg.Textos()) vezes += t == "Ja Existe um Caixa aberto para usuario:joao";
  EXPECT_EQ(vezes, 1);
}

TEST_F(VendaGui, LinhaDeCodigoDigitadaViraItem) {
  Abrir();
  Digitar("3.5");
  // The typed point is shown as a comma, the decimal sign of the screen, so three Backspaces are
  // needed to empty the line.
  EXPECT_EQ(Texto("lblCodigo"), "3,5");
  EXPECT_TRUE(Achar(tela.get(), "pnlCodigo")->isVisible()) << "typing with no sale shows the line";
  QTest::keyClick(tela.get(), Qt::Key_Backspace);
  QTest::keyClick(tela.get(), Qt::Key_Backspace);
  QTest::keyClick(tela.get(), Qt::Key_Backspace);
  EXPECT_EQ(Texto("lblCodigo"), "");
  // Here "x" separates quantity from code: 3 units of barcode 789100, which is product 11, at 8,00
  // each give 24,00.
  Digitar("3x789100");
  Enter();
  ASSERT_EQ(Abas()->count(), 1) << "the first item starts the sale";
  ASSERT_EQ(tela->ModeloItens()->rowCount(), 1);
  const TItemVendaTela& item = tela->ModeloItens()->Itens()[0];
  EXPECT_EQ(item.ProdutoId, 11);
  EXPECT_EQ(item.Quantidade, 3);
  EXPECT_EQ(Texto("lblCodigo"), "");
  EXPECT_EQ(Texto("lblSubTotal"), "R$ 24,00");
  EXPECT_EQ(Texto("lblPecas"), "Peças: 3,00");

  QTableView* grade = Achar<QTableView>(tela.get(), "dbGridItens");
  QAbstractItemModel* m = grade->model();
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Descrição");
  EXPECT_EQ(m->data(m->index(0, 3)).toString(), "3,00");
  EXPECT_EQ(m->data(m->index(0, 5)).toString(), "R$ 24,00");
  EXPECT_EQ(m->data(m->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 255));

  // Esc empties a line first; an Enter on an empty line does nothing.
  Digitar("99");
  QTest::keyClick(tela.get(), Qt::Key_Escape);
  EXPECT_EQ(Texto("lblCodigo"), "");
  EXPECT_TRUE(tela->isVisible());
  // No row is added and no message appears, so a stray Enter cannot disturb the sale.
  Enter();
  EXPECT_EQ(tela->ModeloItens()->rowCount(), 1);
  EXPECT_TRUE(dlg.Textos().empty());

  // Without a tab Esc closes at once; with one it asks.
  dlg.Responder({false});
  // The line is already empty here, so Esc now means leaving the screen. The queued "no" keeps it
  // open.
  QTest::keyClick(tela.get(), Qt::Key_Escape);
  EXPECT_TRUE(dlg.Mostrou("Fechar Janela?"));
  EXPECT_TRUE(tela->isVisible());
}

TEST_F(VendaGui, RajadaDoLeitorChegaInteiraEEmOrdem) {
  const char* codigos[] = {"10", "789100", "12", "7891000000014", "2*12", "20"};
  const int n = 50;
  Abrir();
  // Posts to the widget that has the focus, where real keys would arrive, or to the window if none
  // has it.
  QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : tela.get();
  std::vector<int64_t> esperados;
  for (int i = 0; i < n; ++i) {
    QString codigo = codigos[i % 6];
    // The expected product for each code, by the same i % 6 index: the 13-digit barcode finds
    // product 10, and "2*12" finds product 12 with quantity 2.
    esperados.push_back(std::vector<int64_t>{10, 11, 12, 10, 12, 20}[i % 6]);
    for (QChar c : codigo) {
      Qt::Key k = c == '*' ? Qt::Key_Asterisk : static_cast<Qt::Key>(c.toUpper().unicode());
      // Posted events wait in the queue, so the whole burst is pending before the first item is
      // handled. Qt takes ownership of a posted event and deletes it, so each must be created with
      // new.
      QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, QString(c)));
      QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, QString(c)));
    }
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r"));
    QCoreApplication::postEvent(alvo, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r"));
  }
  ASSERT_TRUE(ProcessarAte([&] { return tela->ModeloItens()->rowCount() == n; }, std::chrono::seconds(60)))
      << tela->ModeloItens()->rowCount();
  // Runs the loop once more and counts again, so that a line added after the fiftieth would be
  // noticed.
  Processar();
  ASSERT_EQ(tela->ModeloItens()->rowCount(), n);
  EXPECT_EQ(Abas()->count(), 1);
  for (int i = 0; i < n; ++i) {
    const TItemVendaTela& item = tela->ModeloItens()->Itens()[static_cast<size_t>(i)];
    EXPECT_EQ(item.ProdutoId, esperados[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(item.Quantidade, i % 6 == 4 ? 2 : 1) << i;
  }
  EXPECT_EQ(Texto("lblCodigo"), "");
  EXPECT_TRUE(dlg.Textos().empty());
}

TEST_F(VendaGui, TelaDeCaixaComVariosItens) {
  for (QSize tamanho : {QSize(1366, 768), QSize(1920, 1080)}) {
    Abrir(tamanho);
    // The lines are typed only if the screen opened without a tab. On the second size the draft
    // saved by the first pass may already be there, and typing again would double its rows.
    if (Abas()->count() == 0) {
      for (const char* linha : {"2*7891000000014", "789100", "2,5*20", "200", "3*12", "30"}) {
        Digitar(linha);
        Enter();
      }
    }
    // Six typed lines give seven rows because 200 is a kit with two components.
    ASSERT_EQ(tela->ModeloItens()->rowCount(), 7);
    QWidget* grade = Achar(tela.get(), "dbGridItens");
    // Every caption fits its control, and the grid takes the columns whole.
    for (const char* nome : {"lblTituloCodigo", "lblTituloTotal", "lblSubTotal", "lblPecas", "lblCaixa"}) {
      QLabel* l = Achar<QLabel>(tela.get(), nome);
      EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << nome;
    }
    for (const char* nome : {"btCliente", "btVendedor", "btCpf", "btSangria", "btSuprimento", "btRecebimento",
                             "btCondicional", "btPendente", "btDevolucao"}) {
      QPushButton* b = Achar<QPushButton>(tela.get(), nome);
      EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << nome;
    }
    auto* tabela = static_cast<QTableView*>(grade);
    int soma = 0;
    for (int c = 0; c < 6; ++c) soma += tabela->columnWidth(c);
    // If the six columns together were wider than the viewport, the grid would need to scroll
    // sideways.
    EXPECT_LE(soma, tabela->viewport()->width()) << tamanho.width();
    QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
    if (!pasta.isEmpty())
      SalvarImagem(tela.get(), QDir(pasta).filePath(QString("venda_%1x%2.png").arg(tamanho.width()).arg(tamanho.height())));
    // Leaving with a tab open asks for confirmation, so the yes is queued before done. The reset
    // then destroys this screen before the next size is opened.
    dlg.Responder({true});
    tela->done(0);
    tela.reset();
  }
}

TEST_F(VendaGui, F3PesquisaProdutoParaALinha) {
  Abrir();
  QTest::keyClick(tela.get(), Qt::Key_F5);
  TJsonObject argumentos;
  // Stands in for the search dialog: it keeps the arguments for the checks below and returns
  // product 12 through the session, holding the session's lock while it writes.
  dlg.AoAbrir("Tf_produtosPesquisa", [&](const TJsonObject& a) {
    argumentos = a;
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "12";
  });
  Digitar("4*");
  QTest::keyClick(tela.get(), Qt::Key_F3);
  EXPECT_EQ(argumentos.Ler("TabelaPrecoId").Stringify(), "1");
  ASSERT_EQ(tela->ModeloItens()->rowCount(), 1);
  EXPECT_EQ(tela->ModeloItens()->Itens()[0].ProdutoId, 12);
  EXPECT_EQ(tela->ModeloItens()->Itens()[0].Quantidade, 4) << "the quantity typed before F3 stays";

  Terminal("permitir_busca_produtos = 'false'");
  // With the search forbidden, F3 only shows the message; the row count proves that the handler
  // above added nothing.
  QTest::keyClick(tela.get(), Qt::Key_F3);
  EXPECT_EQ(dlg.Ultimo(), "Não Permitido uso de consulta para este terminal");
  EXPECT_EQ(tela->ModeloItens()->rowCount(), 1);
}

TEST_F(VendaGui, BotaoVendasDaJanelaPrincipalAbreATela) {
  RegistrarTelas();
  // Replaces the hook that ends the application with an empty one, so the main window cannot stop
  // the test run. The hook is cleared again at the end.
  DefinirTerminarAplicacao([] {});
  TfrmPrincipal principal;
  EXPECT_TRUE(Achar<QAction>(&principal, "ac_venda")->isEnabled());
  bool aberta = false;
  // The timer must be set before the action is triggered, because the modal screen blocks there.
  // Its callback runs inside the modal loop and closes the screen; without that, trigger would not
  // return.
  QTimer::singleShot(300, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<Tform_venda*>(w); v && v->isVisible()) {
        aberta = true;
        EXPECT_TRUE(v->windowState() & Qt::WindowMaximized);
        v->done(0);
      }
  });
  // The main window opens screens by name; here through the program's own registry.
  TJsonObject argumentos;
  dlg.AoAbrir("Tform_venda", [&](const TJsonObject& a) {
    argumentos = a;
    TDialogosQt().AbrirModal("Tform_venda", a);
  });
  // The value 1 put into the configuration must come back as the "janela" argument of the screen.
  Sessao->ConfigImpressora.Put("janela", 1);
  Achar<QAction>(&principal, "ac_venda")->trigger();
  EXPECT_TRUE(aberta);
  EXPECT_EQ(argumentos.Ler("janela").Stringify(), "1");
  DefinirTerminarAplicacao({});
}

}  // namespace
