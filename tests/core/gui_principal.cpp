// The main window offscreen: the store, operator and terminal it shows, its
// band colour, the buttons and menu with their captions (screens not in
// this build disabled), F12 and "Sair do Sistema?", Ctrl+Shift+F12 and the
// SQL console, the footer's status colours and the sale screen's window
// modes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "form.login.h"
#include "form.principal.h"
#include "gui_base.h"
#include "talmera_pdv.sessao.h"
#include "test_sessao_tabelas.h"
#include "udm.h"
#include "uf_sql.h"

namespace {

class PrincipalGui : public ::testing::Test {
 protected:
  void SetUp() override {
    CriarLojaSessao(banco);
    Sessao->SetLogado(false);
    DefinirTerminarAplicacao([this] { ++terminou; });
    janela = std::make_unique<TfrmPrincipal>();
    janela->show();
    janela->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    (void)QTest::qWaitForWindowActive(janela.get());  // offscreen windows may never report active
    // With nobody logged in and no server the window's sync thread makes one
    // pass and ends; after its last line the footer belongs to the test.
    ASSERT_TRUE(ProcessarAte(
        [&] { return Achar<QLabel>(janela.get(), "lblStatus")->text() == "Sincronismo encerrado  "; }));
  }
  void TearDown() override {
    if (janela && janela->isVisible()) {
      dlg.Responder({true});
      janela->close();
    }
    janela.reset();
    DefinirTerminarAplicacao({});
  }
  QString Texto(const char* nome) { return Achar<QLabel>(janela.get(), nome)->text(); }

  TBancoTeste banco;
  TDialogosRoteiro dlg;
  std::unique_ptr<TfrmPrincipal> janela;
  int terminou = 0;
};

}  // namespace

TEST_F(PrincipalGui, MostraLojaOperadorETerminal) {
  EXPECT_EQ(janela->windowTitle(), "Talmera");
  EXPECT_EQ(Texto("lblLoja"), "    LOJA EXEMPLO LTDA");
  EXPECT_EQ(Texto("lblCnpjTitulo"), "CNPJ:");
  EXPECT_EQ(Texto("lblCnpj"), "12.345.678/0001-99");
  EXPECT_EQ(Texto("lblUnidadeTitulo"), "Unidade:");
  EXPECT_EQ(Texto("lblUnidade"), "LOJA 1");
  EXPECT_EQ(Texto("lblUsuario"), " Usuario: Maria Souza  PDV: CAIXA 2");
  EXPECT_TRUE(janela->windowState() & Qt::WindowMaximized);

  // Header and footer in the band colour.
  QImage imagem = janela->grab().toImage();
  for (const char* painel : {"pnlLoja", "pnlRodape"}) {
    QWidget* p = Achar(janela.get(), painel);
    QPoint ponto = p->mapTo(janela.get(), QPoint(p->width() - 3, p->height() / 2));
    EXPECT_EQ(QColor(imagem.pixel(ponto)), QColor(0, 95, 140)) << painel;
  }
}

TEST_F(PrincipalGui, BotoesEMenuComSuasLegendas) {
  const char* botoes[][2] = {{"btVendas", "Vendas"},
                             {"btDevolucao", "Devolução"},
                             {"btCondicional", "Condicional"},
                             {"btSair", "Sair"},
                             {"btConsulta", "Consulta "}};
  QToolButton* anterior = nullptr;
  for (const auto& b : botoes) {
    QToolButton* bt = Achar<QToolButton>(janela.get(), b[0]);
    EXPECT_EQ(bt->text(), QString::fromUtf8(b[1]));
    // The caption fits the button.
    EXPECT_GE(bt->width(), bt->fontMetrics().horizontalAdvance(bt->text()));
    if (anterior) {
      EXPECT_LT(anterior->x(), bt->x());  // in this order, left to right
    }
    anterior = bt;
  }
  // The screens of the other areas are not in this build: their buttons stay, disabled.
  for (const char* a : {"ac_venda", "ac_devolucao", "ac_condicional", "acConsultaPreco", "Action2"})
    EXPECT_FALSE(Achar<QAction>(janela.get(), a)->isEnabled()) << a;
  EXPECT_TRUE(Achar<QAction>(janela.get(), "ac_sair")->isEnabled());
  EXPECT_EQ(Achar<QAction>(janela.get(), "ac_sair")->shortcut(), QKeySequence(Qt::Key_F12));
  EXPECT_EQ(Achar<QAction>(janela.get(), "Action1")->shortcut(), QKeySequence("Ctrl+Shift+F12"));
  EXPECT_EQ(Achar<QAction>(janela.get(), "Action1")->text(), "Comando Sql");

  QStringList menu;
  for (QAction* a : Achar<QMenu>(janela.get(), "PopupMenu1")->actions()) menu << a->text();
  EXPECT_EQ(menu, QStringList({"Vendas", "Condicional", "Devolução", "Configuração Impressora", "Sair"}));
}

TEST_F(PrincipalGui, EnterOuEspacoSoltosNaoComecamASaida) {
  // With only "Sair" open it must not hold the focus: a stray Enter or space
  // would ask to close the program.
  EXPECT_FALSE(Achar<QToolButton>(janela.get(), "btSair")->hasFocus());
  QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : janela.get();
  QTest::keyClick(foco, Qt::Key_Return);
  QTest::keyClick(foco, Qt::Key_Space);
  EXPECT_TRUE(dlg.Registros().empty());
  EXPECT_TRUE(janela->isVisible());
}

// Enter on a focused door presses it, as Space does.
TEST_F(PrincipalGui, EnterNoBotaoComFocoAbreSuaTela) {
  int apertos = 0;
  auto* acao = Achar<QAction>(janela.get(), "ac_venda");
  acao->setEnabled(true);  // nobody is logged in here
  QObject::connect(acao, &QAction::triggered, [&] { ++apertos; });
  auto* vendas = Achar<QToolButton>(janela.get(), "btVendas");
  vendas->setFocus();
  QTest::keyClick(vendas, Qt::Key_Return);
  EXPECT_EQ(apertos, 1);
  QTest::keyClick(vendas, Qt::Key_Enter);
  EXPECT_EQ(apertos, 2);
}

TEST_F(PrincipalGui, F12PerguntaAntesDeSair) {
  dlg.Responder({false});
  QTest::keyClick(janela.get(), Qt::Key_F12);
  ASSERT_EQ(dlg.Ultimo(), "Sair do Sistema?");
  EXPECT_TRUE(janela->isVisible());  // No: the program goes on
  EXPECT_EQ(terminou, 0);

  dlg.Responder({true});
  QTest::keyClick(janela.get(), Qt::Key_F12);
  EXPECT_FALSE(janela->isVisible());
  EXPECT_EQ(terminou, 1);
  EXPECT_EQ(dlg.PerguntasSemResposta(), 0);
}

TEST_F(PrincipalGui, CtrlShiftF12AbreOConsoleSql) {
  QString aberta;
  QTimer::singleShot(200, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      aberta = w->metaObject()->className();
      w->close();
    }
  });
  QTest::keyClick(janela.get(), Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(aberta, "Tf_sql");
  EXPECT_FALSE(dlg.Mostrou("Sair do Sistema?"));
  EXPECT_TRUE(janela->isVisible());
}

TEST_F(PrincipalGui, RodapeVermelhoNaFalhaEBrancoDepois) {
  QLabel* status = Achar<QLabel>(janela.get(), "lblStatus");
  janela->MostrarStatus("Falha Ao enviar Consulte log", true);
  EXPECT_EQ(status->text(), "Falha Ao enviar Consulte log  ");
  EXPECT_EQ(status->palette().color(QPalette::WindowText), TfrmPrincipal::kCorFalha);
  janela->MostrarStatus("Sincronizado", false);
  EXPECT_EQ(status->text(), "Sincronizado  ");
  EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(Qt::white));

  // From another thread the status arrives through the event loop.
  std::thread t([&] { janela->PostarStatus("Enviando Dados para Servidor", true); });
  t.join();
  ASSERT_TRUE(ProcessarAte([&] { return status->text() == "Enviando Dados para Servidor  "; }));
  EXPECT_EQ(status->palette().color(QPalette::WindowText), TfrmPrincipal::kCorFalha);
}

TEST_F(PrincipalGui, ModoDaJanelaDeVenda) {
  struct Caso {
    int janela;
    Qt::WindowStates estado;
    bool semBorda;
  };
  const Caso casos[] = {
      {0, Qt::WindowNoState, false},
      {1, Qt::WindowMaximized, false},
      {2, Qt::WindowFullScreen, true},
      {7, Qt::WindowNoState, false},  // left as designed
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.janela);
    QWidget tela;
    TfrmPrincipal::AplicarModoJanela(&tela, c.janela);
    EXPECT_EQ(tela.windowState(), c.estado);
    EXPECT_EQ(bool(tela.windowFlags() & Qt::FramelessWindowHint), c.semBorda);
  }
}
