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

class TSessao;
class TfrmPrincipal;
class TWaitCursor;
class TClassLogin;
class QImage;

namespace Ui {
class Tfrm_login;
}

// Ends the run (the message loop); tests replace it to watch for it.
void TerminarAplicacao();
void DefinirTerminarAplicacao(std::function<void()> fim);

// Runs fn on a worker thread while the screen keeps answering, and returns
// once it has ended.
void ExecutarSemTravar(const std::function<void()>& fn);

// Status lines of a worker thread (the sync thread's sink) carried to the
// user-interface thread: Postar never blocks; the lines pending arrive in
// order, in one queued call per burst, to the entrega of the destination.
class TEntregaStatus {
 public:
  using TLinhas = std::vector<std::pair<std::string, bool>>;
  TEntregaStatus(QObject* destino, std::function<void(const TLinhas&)> entrega);
  // Lines still on their way are dropped.
  ~TEntregaStatus();
  TEntregaStatus(const TEntregaStatus&) = delete;
  TEntregaStatus& operator=(const TEntregaStatus&) = delete;
  void Postar(const std::string& texto, bool falha);
  // On the user-interface thread: what is pending now, at once.
  void Descarregar();

 private:
  struct TEstado {
    std::mutex m;
    TLinhas pendentes;
    bool agendado = false;
    bool ativo = true;
    std::function<void(const TLinhas&)> entrega;
  };
  static void Descarregar(const std::shared_ptr<TEstado>& e);
  QObject* destino_;
  std::shared_ptr<TEstado> estado_;
};

class Tfrm_login : public QWidget {
  Q_OBJECT
 public:
  // FormCreate: creates the session object (Sessao) of the run.
  explicit Tfrm_login(QWidget* parent = nullptr);
  ~Tfrm_login() override;

  // The error box of any exception that reaches the application: titled
  // "Exception " + the exception's class + " gerado", with its message.
  static void ApplicationProperties1Exception(const std::exception& e);

  // True once the showing's work (support files, version check, last user
  // name) is done and "Logar" can be used.
  bool Pronto() const { return pronto_; }
  TfrmPrincipal* Principal() const { return principal_.get(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void FormShow();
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
  std::atomic<bool> cancelar_{false};
  QPointer<QWidget> realcado_;
  QMetaObject::Connection realce_;
  bool mostrado_ = false;
  bool pronto_ = false;
  bool logando_ = false;
};

#endif
