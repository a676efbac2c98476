// The login form offscreen against the in-process back end: its showing
// (support files, version, last user), the operator's messages, the hand
// over to the main window in both modes, Enter and the highlighted input.
#include <QPlainTextEdit>
#include <filesystem>

#include "gui_login_fixture.h"
#include "sqlconector.h"
#include "test_sessao_tabelas.h"

namespace fs = std::filesystem;

namespace {

class LoginGui : public TLoginGui {
 protected:
  // A terminal whose first synchronisation is done: its users are local.
  void TerminalSincronizado() {
    banco->Executar("drop table zub_pdv");
    banco->Executar(kTabelasSessao);
    banco->Executar("insert into zub_pdv (token_remoto, apelido, primeira_sinc, id, active_checkout) values (" +
                    QuotedStr(terminal.token) + ", 'CAIXA 01', 'N', 1, 'true')");
    banco->Executar(R"SQL(
      insert into empresa (id, empresa, nomeresumido, cnpj) values (1, 'LOJA DEMO LTDA', 'MATRIZ', '11222333000181');
      insert into usuarios (id, usuario, nome_completo, senha, ativo) values
        (1, 'maria', 'Maria Souza', ')SQL" + MD5Texto("segredo") + R"SQL(', 'true'),
        (3, 'pedro', 'Pedro Alves', ')SQL" + MD5Texto("pedro1") + R"SQL(', 'false');
    )SQL");
  }
};

}  // namespace

TEST_F(LoginGui, MostrarBaixaArquivosEPreencheUsuario) {
  EscreverConf("[autenticacao]\nusuario=maria\n");
  Abrir();
  EXPECT_EQ(terminou, 0);
  const std::string pasta = banco->Pasta().Caminho() + "/";
  for (const char* f : {"imagem/default.jpg", "talmera.bmp", "biblioteca.zip", "schemas.zip", "logos.zip",
                        "logos/logo.png"})
    EXPECT_TRUE(fs::exists(pasta + f)) << f;
  EXPECT_EQ(Email()->text(), "maria");
  EXPECT_TRUE(Achar<QPushButton>(form.get(), "btLogar")->isEnabled());
  EXPECT_EQ(Achar<QLabel>(form.get(), "lblVersao")->text(), "1.22.09.11");
  EXPECT_EQ(Senha()->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(Achar<QPlainTextEdit>(form.get(), "mProcesso")->isVisible());
  EXPECT_EQ(servidor->Contar("general/pdv/app/version"), 1);
  // The background picture arrives on its own thread.
  EXPECT_TRUE(ProcessarAte([&] { return !Achar<QLabel>(form.get(), "Image1")->pixmap().isNull(); }));
  EXPECT_TRUE(fs::exists(pasta + "bg.png"));
  EXPECT_TRUE(dlg.Textos().empty());
}

TEST_F(LoginGui, SemUsuarioGuardadoOCampoFicaVazio) {
  Abrir();
  EXPECT_EQ(Email()->text(), "");
}

TEST_F(LoginGui, EnterAvancaEDestacaOCampoAtivo) {
  TerminalSincronizado();
  Abrir();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  Email()->setFocus();
  Processar();
  EXPECT_FALSE(Email()->styleSheet().isEmpty());
  EXPECT_TRUE(Senha()->styleSheet().isEmpty());
  QTest::keyClicks(Email(), "maria");
  QTest::keyClick(Email(), Qt::Key_Return);  // Enter moves on to the password
  Processar();
  EXPECT_TRUE(Senha()->hasFocus());
  EXPECT_TRUE(Email()->styleSheet().isEmpty());
  EXPECT_FALSE(Senha()->styleSheet().isEmpty());
  // The tab order: user, password, button.
  QTest::keyClick(Senha(), Qt::Key_Tab);
  EXPECT_TRUE(Achar<QPushButton>(form.get(), "btLogar")->hasFocus());
  QTest::keyClick(Achar<QPushButton>(form.get(), "btLogar"), Qt::Key_Tab);
  EXPECT_TRUE(Email()->hasFocus());
  QTest::keyClick(Email(), Qt::Key_Tab);
  EXPECT_TRUE(Senha()->hasFocus());
  QTest::keyClicks(Senha(), "errada");
  QTest::keyClick(Senha(), Qt::Key_Enter);
  EXPECT_EQ(dlg.Ultimo(), "Senha Invalida");
}

TEST_F(LoginGui, MensagensDoOperador) {
  TerminalSincronizado();
  Abrir();
  struct Caso {
    const char* usuario;
    const char* senha;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"maria", "errada", "Senha Invalida"},
      {"pedro", "pedro1", "Usuario Inativo"},
      {"ninguem", "segredo", "Usuario não encontrado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.usuario);
    dlg.Limpar();
    Logar(c.usuario, c.senha);
    EXPECT_EQ(dlg.Ultimo(), c.mensagem);
    EXPECT_EQ(form->Principal(), nullptr);
    EXPECT_TRUE(form->isVisible());  // the form stays for another try
    EXPECT_TRUE(Achar<QPushButton>(form.get(), "btLogar")->isEnabled());
  }
  // The terminal was synchronised: the login asked the server nothing.
  EXPECT_EQ(servidor->Contar("general/pdv/table/all-ddl"), 0);
  EXPECT_EQ(servidor->Contar("general/pdv/{token}/download"), 0);
}

TEST_F(LoginGui, LoginEntregaAJanelaPrincipal) {
  TerminalSincronizado();
  Abrir();
  // A synchronised terminal does not ask for the definitions: were it to,
  // this failure would stop the login with its message.
  Falhar("general/pdv/table/all-ddl", 503, "fora do ar");
  Logar("  Maria ", "segredo");
  ASSERT_NE(form->Principal(), nullptr);
  EXPECT_TRUE(form->Principal()->isVisible());
  EXPECT_FALSE(form->isVisible());  // hidden, still alive
  EXPECT_TRUE(form->Principal()->property("janelaPrincipal").toBool());
  EXPECT_TRUE(Sessao->GetLogado());
  EXPECT_EQ(Sessao->GetUsuarioId(), 1);
  EXPECT_EQ(terminou, 0);
  // The user name is remembered for the next start.
  EXPECT_EQ(LerConfIni("autenticacao", "usuario"), "Maria");
  EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
}

TEST_F(LoginGui, FrmPrincipalFalseMostraModalEEncerraDepois) {
  TerminalSincronizado();
  EscreverConf("[Form]\nfrmprincipal=false\n");
  Abrir();
  bool estavaModal = false;
  // While the main window runs modally, answer Yes to "Sair do Sistema?" and close it.
  QTimer::singleShot(300, [&] {
    ASSERT_NE(form->Principal(), nullptr);
    estavaModal = form->Principal()->isVisible() && form->Principal()->isModal() && form->isVisible();
    dlg.Responder({true});
    form->Principal()->close();
  });
  Logar("maria", "segredo");
  ASSERT_TRUE(ProcessarAte([&] { return terminou > 0; }));
  EXPECT_TRUE(estavaModal);
  EXPECT_FALSE(form->Principal()->property("janelaPrincipal").toBool());
  EXPECT_FALSE(form->isVisible());  // closed after the main window
  EXPECT_TRUE(dlg.Mostrou("Sair do Sistema?"));
}

TEST_F(LoginGui, FrmPrincipalComMaiusculaNaoEFalse) {
  TerminalSincronizado();
  EscreverConf("[Form]\nfrmprincipal=False\n");
  Abrir();
  Logar("maria", "segredo");
  ASSERT_NE(form->Principal(), nullptr);
  EXPECT_TRUE(form->Principal()->property("janelaPrincipal").toBool());
  EXPECT_FALSE(form->Principal()->isModal());
}

TEST_F(LoginGui, CaixaDeErroDaAplicacao) {
  Abrir();
  Tfrm_login::ApplicationProperties1Exception(ESQL("no such table: usuarios"));
  auto r = dlg.Registros().back();
  EXPECT_EQ(r.titulo, "Exception ESQL gerado");
  EXPECT_EQ(r.texto, "no such table: usuarios");
  EXPECT_EQ(r.tipo, TTipoMensagem::Erro);
  Tfrm_login::ApplicationProperties1Exception(std::runtime_error("x"));
  EXPECT_EQ(dlg.Registros().back().titulo, "Exception std::runtime_error gerado");
}
