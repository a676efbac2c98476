// The release dialog offscreen, driven by its object names: the credentials
// page with Enter moving through the fields, the card reader, the
// confirmation page, Esc, and the waiting panel of a remote request. With
// PDV_IMAGENS_GUI set to a folder, each page is saved there as a PNG.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "gui_base.h"
#include "test_liberacao_loja.h"
#include "view.liberacao.h"

using namespace std::chrono_literals;

namespace {

TfrmLiberacao* Janela() { return qobject_cast<TfrmLiberacao*>(QApplication::activeModalWidget()); }

// Shows the window and makes it the active one, as a cashier would see it.
void Ativar(QWidget* w) {
  w->activateWindow();
  ProcessarAte([w] { return w->isActiveWindow(); }, 2s);
}

QString Texto(QObject* raiz, const char* nome) { return Achar<QLabel>(raiz, nome)->text(); }

class GuiLiberacao : public LiberacaoRemota {
 protected:
  void SetUp() override {
    LiberacaoRemota::SetUp();
    dlg.AoAbrir("TfrmLiberacao", TfrmLiberacao::AbrirModal);
  }

  // Runs the script once the dialog is on screen, then shows it modally.
  void Executar(tLiberacao& l, std::function<void(TfrmLiberacao*)> roteiro) {
    bool rodou = false;
    QTimer::singleShot(0, [&] {
      TfrmLiberacao* f = Janela();
      ASSERT_NE(f, nullptr);
      Ativar(f);
      rodou = true;
      roteiro(f);
      // A script that failed half-way must not leave the test hanging.
      if (Janela() == f) QTimer::singleShot(0, [f] { f->done(QDialog::Rejected); });
    });
    l.Executar();
    EXPECT_TRUE(rodou);
  }
};

}  // namespace

TEST_F(GuiLiberacao, SenhaComEnterEntreOsCampos) {
  tLiberacao l;
  Pedir(l);
  l.AdicionarLinha("Valor", "R$ 35,90", 15);
  Executar(l, [&](TfrmLiberacao* f) {
    EXPECT_EQ(f->windowTitle(), QString::fromUtf8("Talmera :: Liberação"));
    EXPECT_EQ(Texto(f, "lblTitulo"), QString::fromUtf8("Liberação"));
    EXPECT_EQ(Achar<QPlainTextEdit>(f, "memDetalhes")->toPlainText(),
              QString::fromUtf8("Tipo...........: Cancelar a venda 42\nValor..........: R$ 35,90"));
    EXPECT_TRUE(QFontInfo(Achar<QPlainTextEdit>(f, "memDetalhes")->font()).fixedPitch());
    EXPECT_TRUE(Achar<QRadioButton>(f, "rbUsuario")->isChecked());
    EXPECT_TRUE(Achar(f, "pnlUsuario")->isVisible());
    EXPECT_FALSE(Achar(f, "pnlCartao")->isVisible());
    EXPECT_FALSE(Achar(f, "pnlEspera")->isVisible());
    EXPECT_TRUE(Achar(f, "btRede")->isVisible());
    EXPECT_EQ(Achar<QPushButton>(f, "btLiberar")->text(), "Liberar");
    GuardarImagem(f, "liberacao_credenciais");

    auto* usuario = Achar<QLineEdit>(f, "edtUsuario");
    auto* senha = Achar<QLineEdit>(f, "edtSenha");
    EXPECT_EQ(f->focusWidget(), usuario);
    // Tab walks the visible inputs, then the buttons.
    std::vector<QString> ordem;
    for (int i = 0; i < 4; ++i) {
      Tecla(f->focusWidget(), Qt::Key_Tab);
      ordem.push_back(f->focusWidget()->objectName());
    }
    EXPECT_EQ(ordem, (std::vector<QString>{"edtSenha", "btLiberar", "btRede", "btFechar"}));
    usuario->setFocus();

    Digitar(usuario, "ana");
    Tecla(usuario, Qt::Key_Return);
    EXPECT_EQ(f->focusWidget(), senha);
    EXPECT_TRUE(dlg.Textos().empty());  // Enter in the user name checks nothing yet
    Digitar(senha, "errada");
    EXPECT_EQ(senha->displayText(), "******");
    Tecla(senha, Qt::Key_Return);
    EXPECT_EQ(dlg.Ultimo(), "Senha Invalida");
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(senha->text(), "");
    EXPECT_EQ(usuario->text(), "ana");
    EXPECT_EQ(f->focusWidget(), senha);
    Digitar(senha, "ana123");
    Tecla(senha, Qt::Key_F6);
  });
  EXPECT_TRUE(l.Liberado);
  EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{"Senha Invalida"}));
  EXPECT_EQ(Logs().size(), 1u);
  EXPECT_EQ(TextoLog(), "Tipo...........: Cancelar a venda 42\nValor..........: R$ 35,90\n\n\n"
                        "Forma Liberacao.....: Através de Usuario e Senha");
}

TEST_F(GuiLiberacao, CartaoPeloLeitor) {
  banco.Pasta().Escrever("conf.ini", banco.Pasta().Ler("conf.ini") + "[liberacao]\ntipo=cartao\n");
  tLiberacao l;
  l.Tipo = 1;
  Executar(l, [&](TfrmLiberacao* f) {
    auto* cartao = Achar<QLineEdit>(f, "edtCartao");
    EXPECT_TRUE(Achar<QRadioButton>(f, "rbCartao")->isChecked());
    EXPECT_TRUE(Achar(f, "pnlCartao")->isVisible());
    EXPECT_FALSE(Achar(f, "pnlUsuario")->isVisible());
    EXPECT_EQ(f->focusWidget(), cartao);
    GuardarImagem(f, "liberacao_cartao");

    // Switching the option empties the fields and focuses the other panel.
    Digitar(cartao, "55");
    Achar<QRadioButton>(f, "rbUsuario")->click();
    EXPECT_TRUE(Achar(f, "pnlUsuario")->isVisible());
    EXPECT_EQ(f->focusWidget(), Achar<QLineEdit>(f, "edtUsuario"));
    Achar<QRadioButton>(f, "rbCartao")->click();
    EXPECT_EQ(cartao->text(), "");
    EXPECT_EQ(f->focusWidget(), cartao);

    // The reader types the code and Enter.
    Digitar(cartao, "  7788  ");
    Tecla(cartao, Qt::Key_Return);
  });
  EXPECT_TRUE(l.Liberado);
  EXPECT_TRUE(dlg.Textos().empty());
  EXPECT_EQ(TextoLog(), "\n\nForma Liberacao.....: Através de cartão");
  EXPECT_EQ(LerConfIni("liberacao", "tipo"), "cartao");
}

TEST_F(GuiLiberacao, ConfirmacaoComEnter) {
  ExigirSenha(false);
  Sessao->SetUsuarioLogado("admin", "admin123", 2, "Joao Lima");
  tLiberacao l;
  Pedir(l);
  Executar(l, [&](TfrmLiberacao* f) {
    EXPECT_FALSE(Achar(f, "pnlCredenciais")->isVisible());
    EXPECT_FALSE(Achar(f, "btRede")->isVisible());
    auto* principal = Achar<QPushButton>(f, "btLiberar");
    EXPECT_EQ(principal->text(), QString::fromUtf8("Avançar"));
    EXPECT_TRUE(principal->isDefault());
    EXPECT_EQ(f->focusWidget(), principal);
    GuardarImagem(f, "liberacao_confirmacao");
    Tecla(f->focusWidget(), Qt::Key_Return);
  });
  EXPECT_TRUE(l.Liberado);
  EXPECT_EQ(TextoLog(), "Tipo...........: Cancelar a venda 42\nForma Liberacao.....: Automatica");
}

TEST_F(GuiLiberacao, EscNaoLibera) {
  tLiberacao l;
  Pedir(l);
  Executar(l, [&](TfrmLiberacao* f) {
    Digitar(Achar<QLineEdit>(f, "edtUsuario"), "ana");
    Tecla(f->focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
  });
  EXPECT_FALSE(l.Liberado);
  EXPECT_EQ(banco.Contar("log_hibrido"), 0);
  EXPECT_EQ(LerConfIni("liberacao", "tipo"), "senha");
}

// "Rede": the panel counts while the controls wait; Esc cancels the request
// and closes.
TEST_F(GuiLiberacao, PainelDeEsperaEEsc) {
  tLiberacao l;
  Pedir(l);
  l.Dialogo().IntervaloEspera = 20ms;
  bool viuContagem = false;
  Executar(l, [&](TfrmLiberacao* f) {
    QTimer::singleShot(0, [&, f] {
      // Runs inside the dialog's wait.
      auto* espera = Achar<QLabel>(f, "lblEspera");
      viuContagem = ProcessarAte([&] { return espera->text().contains("(1s)"); });
      EXPECT_TRUE(Achar(f, "pnlEspera")->isVisible());
      EXPECT_EQ(Texto(f, "lblAbortar"), QString::fromUtf8("Pressione \"ESC\" para abortar operação"));
      for (const char* nome : {"btLiberar", "btRede", "btFechar", "pnlCredenciais"})
        EXPECT_FALSE(Achar(f, nome)->isEnabled()) << nome;
      GuardarImagem(f, "liberacao_espera");
      Tecla(f->focusWidget() ? f->focusWidget() : f, Qt::Key_Escape);
    });
    Achar<QPushButton>(f, "btRede")->click();
  });
  EXPECT_TRUE(viuContagem);
  EXPECT_FALSE(l.Liberado);
  EXPECT_EQ(servidor->Contar("auth/permission/{id}", "PUT"), 1);
  EXPECT_TRUE(dlg.Textos().empty());
}
