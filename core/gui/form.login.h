// The login form: the program's first window. Its showing refreshes the
// background picture, fetches the missing support files and checks the
// program version; "Logar" runs the first synchronisation when it is still
// due, checks the operator against the local users and hands over to the
// main window.
#ifndef CORE_FORM_LOGIN_H
#define CORE_FORM_LOGIN_H

#include <QPointer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui.aplicacao.h"

class TSessao;
class TfrmPrincipal;
class TWaitCursor;
class TClassLogin;
struct TArquivoApoio;
class QImage;

namespace Ui {
class Tfrm_login;
}

class Tfrm_login : public QWidget {
  Q_OBJECT
 public:
  // FormCreate: creates the session object (Sessao) of the run.
  explicit Tfrm_login(QWidget* parent = nullptr);
  ~Tfrm_login() override;

  // The error box of any exception that reaches the application
  // (gui.aplicacao.h).
  static void ApplicationProperties1Exception(const std::exception& e) { ::ApplicationProperties1Exception(e); }

  // True once the showing's background work (version check, support files)
  // is done. "Logar" works before that: a version answer that arrives after
  // a login began is left for the next start.
  bool Pronto() const { return pronto_; }
  // A login is running (its first synchronisation, for one).
  bool Logando() const { return logando_; }
  TfrmPrincipal* Principal() const { return principal_.get(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void FormShow();
  void TrabalhoDeInicio(const std::vector<TArquivoApoio>& plano);
  void VersaoConsultada(const std::string& versaoServidor);
  void btLogarClick();
  // False when the login must stop here.
  bool ExecutarPrimeiraSincronizacao(TClassLogin& login);
  void ConfigurarFormPrincipal();
  void BaixarImagemFundo();
  void MostrarImagem(const QImage& imagem);
  void RealcarControleAtivo(QWidget* anterior, QWidget* atual);
  void InstalarRealce();
  void RemoverRealce();

  std::unique_ptr<Ui::Tfrm_login> ui;
  std::unique_ptr<TSessao> sessao_;
  std::unique_ptr<TfrmPrincipal> principal_;
  std::unique_ptr<TWaitCursor> cursor_;
  std::thread imagem_;
  std::thread inicio_;                  // version check and support files
  std::atomic<bool> cancelar_{false};   // the form closes: every worker stops
  std::atomic<bool> pararLogin_{false}; // Esc or closing: the running login stops
  QPointer<QWidget> realcado_;
  QMetaObject::Connection realce_;
  bool mostrado_ = false;
  bool pronto_ = false;
  bool logando_ = false;
  bool loginIniciado_ = false;
  bool encerrando_ = false;
  bool atualizando_ = false;     // the version check's update window is open
  bool inicioConcluido_ = false; // the start's background work has ended
};

#endif
