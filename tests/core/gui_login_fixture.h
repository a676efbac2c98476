// Fixture of the login form's offscreen tests: the stand-in back end
// in-process, a fresh program folder with its conf.ini pointing at it, the
// data module (the form creates the session), scripted dialogs, and the
// end of the run recorded instead of performed.
#ifndef TESTS_CORE_GUI_LOGIN_FIXTURE_H
#define TESTS_CORE_GUI_LOGIN_FIXTURE_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <memory>
#include <string>

#include "servidor_local.h"
#include "banco_teste.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "form.login.h"
#include "form.principal.h"
#include "funcoes.h"
#include "gui_base.h"
#include "model.login.h"
#include "utilitarios.h"
#include "zub.conexao.h"

class TLoginGui : public ::testing::Test {
 public:
  void SetUp() override {
    servidor = IniciarServidorLocal();
    terminal = servidor->Terminais().at(0);
    banco = std::make_unique<TBancoTeste>(false);
    EscreverConf();
    { TConexao c; }  // as the program does before showing the form
    DefinirTerminarAplicacao([this] { ++terminou; });
  }

  void TearDown() override {
    FecharJanelas();
    form.reset();
    banco.reset();
    servidor.reset();
    DefinirTerminarAplicacao({});
  }

  // conf.ini of a development installation on the test's server, with the
  // published version and the update key; mais is appended.
  void EscreverConf(const std::string& mais = "", bool comTerminal = true, bool comChave = true) {
    banco->Pasta().Escrever("conf.ini", "[geral]\nteste=true\nversao=1.22.09.11\n[servidor]\n" +
                                            LinhasServidorLocal(*servidor) +
                                            (comChave ? "chave_atualizacao=" + servidor->ChavePublicaAtualizacao() + "\n"
                                                      : std::string()) +
                                            (comTerminal ? SecaoTerminal(terminal) : std::string()) + mais);
  }

  // Creates and shows the form, and waits for its showing's work.
  void Abrir() {
    const int antes = terminou;
    form = std::make_unique<Tfrm_login>();
    form->show();
    ASSERT_TRUE(ProcessarAte([&] { return form->Pronto() || terminou > antes; }));
  }

  // The server answers that route (a route name of the devserver) with this
  // status and body from now on.
  void Falhar(const std::string& rota, int status, const std::string& corpo,
              const std::string& tipo = "application/json") {
    devserver::TFalha f;
    f.rota = rota;
    f.status = status;
    f.corpo = corpo;
    f.tipoConteudo = tipo;
    servidor->DefinirFalha(f);
  }

  QLineEdit* Email() { return Achar<QLineEdit>(form.get(), "edtEmail"); }
  QLineEdit* Senha() { return Achar<QLineEdit>(form.get(), "edtSenha"); }

  // Types the user and password and presses Enter in the password.
  void Logar(const QString& usuario, const QString& senha) {
    Email()->clear();
    Senha()->clear();
    QTest::keyClicks(Email(), usuario);
    QTest::keyClicks(Senha(), senha);
    QTest::keyClick(Senha(), Qt::Key_Return);
    Processar(std::chrono::milliseconds(20));
  }

  // Closes what a test left open (the main window asks first: Yes).
  void FecharJanelas() {
    if (form && form->Principal() && form->Principal()->isVisible()) {
      dlg.Responder({true});
      form->Principal()->close();
    }
  }

  std::unique_ptr<devserver::TServidor> servidor;
  devserver::TTerminal terminal;
  std::unique_ptr<TBancoTeste> banco;
  TDialogosRoteiro dlg;
  std::unique_ptr<Tfrm_login> form;
  int terminou = 0;
};

#endif
