// What every screen of the program shares about the run itself: ending
// it, the error box of an exception that reaches it, waiting for a worker
// without freezing the screen, and status lines carried from a worker
// thread to the screen.
#ifndef CORE_GUI_GUI_APLICACAO_H
#define CORE_GUI_GUI_APLICACAO_H

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Ends the run (the message loop); tests replace it to watch for it.
void TerminarAplicacao();
void DefinirTerminarAplicacao(std::function<void()> fim);

// Runs fn on a worker thread while the screen keeps answering (keys go to
// the input that has the focus, the window can be closed), and returns once
// it has ended. The worker's requests stop as soon as parar turns true.
void ExecutarSemTravar(const std::function<void()>& fn, const std::atomic<bool>* parar = nullptr);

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

// The error box of any exception that reaches the application: titled
// "Exception " + the exception's class + " gerado", with its message.
void ApplicationProperties1Exception(const std::exception& e);

#endif
