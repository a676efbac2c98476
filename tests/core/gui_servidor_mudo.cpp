// The login form and the main window against a server that is slow or
// silent: the screen keeps taking keys into the input that has the focus,
// a login that waits on the server shows it and can be given up (Esc) or
// the window closed, and closing the main window with a download in
// flight ends at once. The time limits here are a minute, far above the
// time a stop takes.
#include <QPlainTextEdit>
#include <QPushButton>

#include "gui_login_fixture.h"
#include "servidor_mudo.h"
#include "test_sinc_base.h"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr auto kParadaRapida = std::chrono::seconds(2);
const char* const kLimitesLongos = "tempo_total=60\ntempo_parado=60\n";

class LoginServidorMudoGui : public TLoginGui {
 protected:
  // conf.ini of the test's terminal, every address on url.
  void ConfEm(const std::string& url) {
    banco->Pasta().Escrever("conf.ini", "[geral]\nteste=true\nversao=1.22.09.11\n[servidor]\n" + std::string(kLimitesLongos) +
                                            LinhasServidorLocal(*servidor, url) + SecaoTerminal(terminal));
  }
  QPushButton* Botao() { return Achar<QPushButton>(form.get(), "btLogar"); }
  QPlainTextEdit* Memo() { return Achar<QPlainTextEdit>(form.get(), "mProcesso"); }

  // Types into whatever input has the focus, as a keyboard would.
  void TeclarNoFoco(const QString& texto) {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClicks(foco, texto);
  }
  void TeclaNoFoco(Qt::Key tecla) {
    QWidget* foco = QApplication::focusWidget();
    ASSERT_NE(foco, nullptr);
    QTest::keyClick(foco, tecla);
  }

  TServidorMudo mudo;
};

TEST_F(LoginServidorMudoGui, TeclasVaoAoCampoComFocoEAJanelaFechaNaHora) {
  ConfEm(mudo.UrlBase());
  form = std::make_unique<Tfrm_login>();
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  // The version check and the support files wait on the server meanwhile.
  ASSERT_TRUE(ProcessarAte([&] { return mudo.Conexoes() >= 2; }));
  EXPECT_FALSE(form->Pronto());
  EXPECT_TRUE(Botao()->isEnabled());

  EXPECT_EQ(QApplication::focusWidget(), Email());
  TeclarNoFoco("maria");
  TeclaNoFoco(Qt::Key_Return);
  TeclarNoFoco("segredo");
  Processar(std::chrono::milliseconds(200));
  EXPECT_EQ(Email()->text(), "maria");
  EXPECT_EQ(Senha()->text(), "segredo");
  EXPECT_TRUE(Senha()->hasFocus());

  const auto inicio = Relogio::now();
  form->close();
  form.reset();  // every worker of the form has ended
  EXPECT_LT(Relogio::now() - inicio, kParadaRapida);
  EXPECT_EQ(LerConfIni("autenticacao", "usuario"), "maria");
  EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
}

// The first synchronisation waits on the server: the form says so, and Esc
// or closing the window ends the wait at once, with nothing recorded. The
// definitions wait on the silent server; the download on a back end that
// holds its reply.
TEST_F(LoginServidorMudoGui, PrimeiraSincronizacaoEsperandoPodeSerInterrompida) {
  enum class Onde { Definicoes, Download };
  enum class Como { Esc, FecharJanela };
  for (Onde onde : {Onde::Definicoes, Onde::Download}) {
    for (Como como : {Como::Esc, Como::FecharJanela}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(onde)) + "/" + std::to_string(static_cast<int>(como)));
      servidor->LimparFalhas();
      if (onde == Onde::Definicoes) {
        ConfEm(mudo.UrlBase());
      } else {
        ConfEm("");
        devserver::TFalha f;
        f.rota = "general/pdv/{token}/download";
        f.atrasoMs = 60000;
        servidor->DefinirFalha(f);
      }
      dlg.Limpar();
      form = std::make_unique<Tfrm_login>();
      form->show();
      ASSERT_TRUE(ProcessarAte([&] { return Botao()->isEnabled(); }));
      bool esperando = false;
      QString memo;
      Relogio::time_point pedido{}, visto{};
      const int conexoesAntes = mudo.Conexoes();
      const int downloadsAntes = servidor->Contar("general/pdv/{token}/download");
      // Looks while the login waits, then gives it up (nothing here may
      // block: the login's own wait runs these ticks).
      QTimer vigia;
      QObject::connect(&vigia, &QTimer::timeout, form.get(), [&] {
        const bool chegou = onde == Onde::Definicoes
                                ? mudo.Conexoes() > conexoesAntes
                                : servidor->Contar("general/pdv/{token}/download") > downloadsAntes;
        if (!chegou || !form->Logando()) return;
        if (visto == Relogio::time_point{}) visto = Relogio::now();
        if (Relogio::now() - visto < std::chrono::milliseconds(200)) return;
        vigia.stop();
        esperando = !Botao()->isEnabled() && Botao()->text() == "Aguarde…" && Memo()->isVisible();
        memo = Memo()->toPlainText();
        // With PDV_IMAGENS_GUI set to a folder the waiting form is saved there.
        QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
        if (!pasta.isEmpty() && como == Como::Esc)
          SalvarImagem(form.get(), pasta + QString("/login_aguardando_%1.png").arg(static_cast<int>(onde)));
        pedido = Relogio::now();
        if (como == Como::Esc)
          QTest::keyClick(Senha(), Qt::Key_Escape);
        else
          form->close();
      });
      vigia.start(20);
      Logar("admin", "admin123");  // returns once the login has ended
      EXPECT_LT(Relogio::now() - pedido, kParadaRapida);
      EXPECT_TRUE(esperando);
      EXPECT_TRUE(memo.contains(onde == Onde::Definicoes ? "Aguarde…" : "Conectando ao Servidor"))
          << memo.toStdString();
      EXPECT_EQ(form->Principal(), nullptr);
      EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
      EXPECT_NE(banco->Valor("select coalesce(primeira_sinc, '') from zub_pdv"), "N");
      EXPECT_EQ(terminou, 0);
      EXPECT_FALSE(Memo()->isVisible());
      if (como == Como::Esc) {
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(Botao()->isEnabled());
        EXPECT_EQ(Botao()->text(), "Logar");
      } else {
        EXPECT_FALSE(form->isVisible());
      }
      const auto fim = Relogio::now();
      form.reset();
      EXPECT_LT(Relogio::now() - fim, kParadaRapida);
    }
  }
}

class PrincipalServidorMudoGui : public TSincTeste {
 protected:
  void SetUp() override {
    TSincTeste::SetUp();
    DefinirTerminarAplicacao([] {});
    PrimeiraSincronizacao();
  }
  void TearDown() override {
    janela.reset();
    TSincTeste::TearDown();
    DefinirTerminarAplicacao({});
  }
  TDialogosRoteiro dlg;
  std::unique_ptr<TfrmPrincipal> janela;
};

TEST_F(PrincipalServidorMudoGui, SairComDownloadParadoTerminaNaHora) {
  devserver::TFalha f;
  f.rota = "general/pdv/{token}/download";
  f.atrasoMs = 60000;
  servidor->DefinirFalha(f);
  banco->Pasta().Escrever("conf.ini", "[servidor]\n" + std::string(kLimitesLongos) + LinhasServidorLocal(*servidor) +
                                          SecaoTerminal(terminal));
  janela = std::make_unique<TfrmPrincipal>();
  janela->show();
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("general/pdv/{token}/download") > 0; }));
  Processar(std::chrono::milliseconds(200));
  dlg.Responder({true});
  const auto inicio = Relogio::now();
  janela->close();
  EXPECT_LT(Relogio::now() - inicio, kParadaRapida);
  EXPECT_FALSE(janela->isVisible());
  EXPECT_EQ(dlg.Ultimo(), "Sair do Sistema?");
}

}  // namespace
