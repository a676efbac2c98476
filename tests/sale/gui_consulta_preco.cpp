// The price checker and the price-table chooser, driven offscreen by keys
// on the small catalogue.
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "dialogos.qt.h"
#include "gui_base.h"
#include "loja_produtos_teste.h"
#include "model.produtos.consulta.h"
#include "telas_produtos.h"
#include "ufrmDefinirTabelaPreco.h"
#include "view.produtos.consulta.h"

namespace {

using TelaConsultaPreco = LojaProdutosTeste;

// Types codes into the price checker and picks a table in the chooser, checking labels, result and
// session after the keys. A window the test builds itself gets its keys directly. One opened
// modally blocks its caller, so its keys are queued on a zero timer beforehand and run inside the
// dialog's event loop.
QString Texto(QObject* form, const char* nome) { return Achar<QLabel>(form, nome)->text(); }

}  // namespace

TEST_F(TelaConsultaPreco, LeitorDeCodigoMostraNomeEPrecoELimpaOCodigo) {
  TfrmConsultaPreco form;
  EXPECT_EQ(form.windowTitle(), "Consulta Preço");
  Mostrar(form);
  EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
  EXPECT_EQ(Texto(&form, "lblTitulo"), "Informe Codigo do Produto");

  // A scanner's burst, then Enter.
  QTest::keyClicks(&form, "7896000001102");
  // The keys go to the window itself, and the label echoes what has been gathered so far.
  EXPECT_EQ(Texto(&form, "lblCodigo"), "7896000001102");
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(Texto(&form, "lblProduto"), "BONE BRANCO");
  EXPECT_EQ(Texto(&form, "lblPreco"), "R$ 19,90");
  EXPECT_EQ(Texto(&form, "lblCodigo"), "");
  Imagem(form, "consulta_preco.png");

  QTest::keyClicks(&form, "12");
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(Texto(&form, "lblProduto"), QString::fromUtf8(kMsgProdutoNaoEncontrado));
  // The price is emptied along with the code, so BONE BRANCO's 19,90 does not stay beside the
  // message.
  EXPECT_EQ(Texto(&form, "lblPreco"), "");
  EXPECT_EQ(Texto(&form, "lblCodigo"), "");
  Imagem(form, "consulta_preco_nao_encontrado.png");

  // Enter with no code does nothing.
  QTest::keyClick(&form, Qt::Key_Return);
  EXPECT_EQ(Texto(&form, "lblProduto"), QString::fromUtf8(kMsgProdutoNaoEncontrado));
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(TelaConsultaPreco, SoAsTeclasDoCodigoEscFecha) {
  TfrmConsultaPreco form;
  Mostrar(form);
  QTest::keyClicks(&form, "a-b.c*,Z9 /'");
  // Hyphen, point, space, slash and apostrophe are dropped; letters, digits, asterisk and comma
  // are kept, with their case.
  EXPECT_EQ(form.Codigo(), "abc*,Z9");
  QTest::keyClick(&form, Qt::Key_Backspace);
  QTest::keyClick(&form, Qt::Key_Backspace);
  EXPECT_EQ(Texto(&form, "lblCodigo"), "abc*,");
  QTest::keyClick(&form, Qt::Key_F5);
  QTest::keyClick(&form, Qt::Key_Delete);
  EXPECT_EQ(form.Codigo(), "abc*,");
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(TelaConsultaPreco, EscolhaDaTabelaPeloNome) {
  // With table 0 the terminal has no price table, which makes the session ask for one. Table 3 is
  // inactive and must not be listed.
  banco.Executar("update zub_pdv set tabela_preco_id = 0;"
                 "insert into tabela_preco (id, prioridade, descricao, ativo) values (3, 3, 'VELHA', 'false');");
  RegistrarTelas();
  TDialogosQt qt;
  // The scripted dialogs show no window, so the Qt ones take over while the chooser is needed. qt
  // is local to the test, hence the switch back before the checks.
  InstalarDialogos(&qt);
  // Runs the keys in the chooser once it is up and active; saves its picture.
  auto Responder = [](std::vector<Qt::Key> teclas, QStringList* linhas = nullptr) {
    // The keys run after Responder has returned, so the lambda copies its captures; the list
    // behind the pointer must live until the chooser closes.
    QTimer::singleShot(0, [teclas, linhas] {
      QWidget* tela = EsperarModal();
      ASSERT_NE(tela, nullptr);
      EXPECT_EQ(tela->windowTitle(), QString::fromUtf8("Talmera :: Definir Tabela de Preços"));
      auto* lista = Achar<QListWidget>(tela, "lstTabelas");
      EXPECT_TRUE(lista->hasFocus());
      EXPECT_EQ(lista->currentRow(), 0);
      if (linhas)
        for (int i = 0; i < lista->count(); ++i) *linhas << lista->item(i)->text();
      Imagem(*tela, "definir_tabela_preco.png");
      for (Qt::Key t : teclas) QTest::keyClick(lista, t);
    });
  };
  QStringList linhas;
  Responder({Qt::Key_Down, Qt::Key_Return}, &linhas);
  int escolhida = Sessao->GetTabelaPrecoId();
  Responder({Qt::Key_Escape});
  // The earlier choice was not kept as the terminal's table, so the session asks again; Esc gives
  // 0.
  int semEscolha = Sessao->GetTabelaPrecoId();
  InstalarDialogos(&dialogos);
  EXPECT_EQ(linhas, (QStringList{"VAREJO", "ATACADO"}));
  EXPECT_EQ(escolhida, 2);
  EXPECT_EQ(semEscolha, 0);
  EXPECT_EQ(Sessao->RetornoId, "");
}

// The main window's and the sale screen's door: the checker by its name,
// maximised and modal.
TEST_F(TelaConsultaPreco, AbertaPeloNome) {
  RegistrarTelas();
  EXPECT_TRUE(TDialogosQt::Registrado("TfrmConsultaPreco"));
  bool maximizada = false, modal = false;
  QString produto;
  QTimer::singleShot(0, [&] {
    QWidget* tela = EsperarModal();
    ASSERT_NE(tela, nullptr);
    // State is copied while the window is up and checked after AbrirModal returns, when it has
    // closed.
    maximizada = tela->windowState() & Qt::WindowMaximized;
    modal = tela->isModal();
    // The short code 110 finds the same product as the barcode in the first test, here confirmed
    // with the keypad's Enter.
    QTest::keyClicks(tela, "110");
    QTest::keyClick(tela, Qt::Key_Enter);
    produto = Texto(tela, "lblProduto");
    // Without this Esc the modal loop would not end and AbrirModal would not return.
    QTest::keyClick(tela, Qt::Key_Escape);
  });
  EXPECT_TRUE(TDialogosQt().AbrirModal("TfrmConsultaPreco", {}));
  EXPECT_TRUE(maximizada);
  EXPECT_TRUE(modal);
  EXPECT_EQ(produto, "BONE BRANCO");
}
