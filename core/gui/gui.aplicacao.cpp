#include "gui.aplicacao.h"

#include <cxxabi.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <typeinfo>

#include "dialogos.h"
#include "model.request.http.h"

namespace {

std::function<void()>& FimAplicacao() {
  static std::function<void()> fim = [] {
    // Like the platform's Terminate: the loop ends once the running handler returns.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  };
  return fim;
}

std::string NomeDaClasse(const std::exception& e) {
  const char* bruto = typeid(e).name();
  int estado = 0;
  char* legivel = abi::__cxa_demangle(bruto, nullptr, nullptr, &estado);
  std::string nome = estado == 0 && legivel ? legivel : bruto;
  std::free(legivel);
  return nome;
}

}  // namespace

void TerminarAplicacao() {
  if (FimAplicacao()) FimAplicacao()();
}

void DefinirTerminarAplicacao(std::function<void()> fim) { FimAplicacao() = std::move(fim); }

void ExecutarSemTravar(const std::function<void()>& fn, const std::atomic<bool>* parar) {
  QEventLoop laco;
  std::exception_ptr erro;
  std::atomic<bool> fim{false};
  std::thread trabalho([&] {
    TCancelamentoDaThread cancelamento(parar);
    try {
      fn();
    } catch (...) {
      erro = std::current_exception();
    }
    fim = true;
    QMetaObject::invokeMethod(&laco, "quit", Qt::QueuedConnection);
  });
  // Every event, the operator's keys included, is handled meanwhile: they
  // reach the input that has the focus now, not one that has it later.
  while (!fim) {
    laco.exec();
    // A loop that returns at once (the program is quitting) must not spin.
    if (!fim) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  trabalho.join();
  if (erro) std::rethrow_exception(erro);
}

TEntregaStatus::TEntregaStatus(QObject* destino, std::function<void(const TLinhas&)> entrega)
    : destino_(destino), estado_(std::make_shared<TEstado>()) {
  estado_->entrega = std::move(entrega);
}

TEntregaStatus::~TEntregaStatus() {
  std::lock_guard l(estado_->m);
  estado_->ativo = false;
  estado_->pendentes.clear();
}

void TEntregaStatus::Postar(const std::string& texto, bool falha) {
  std::lock_guard l(estado_->m);
  if (!estado_->ativo) return;
  estado_->pendentes.emplace_back(texto, falha);
  if (estado_->agendado) return;
  estado_->agendado = true;
  // The call holds the state, so it may arrive after this object is gone.
  QMetaObject::invokeMethod(destino_, [e = estado_] { Descarregar(e); }, Qt::QueuedConnection);
}

void TEntregaStatus::Descarregar() { Descarregar(estado_); }

void TEntregaStatus::Descarregar(const std::shared_ptr<TEstado>& e) {
  TLinhas linhas;
  {
    std::lock_guard l(e->m);
    linhas.swap(e->pendentes);
    e->agendado = false;
    if (!e->ativo) return;
  }
  if (!linhas.empty()) e->entrega(linhas);
}

void ApplicationProperties1Exception(const std::exception& e) {
  dialogos().Mensagem(TTipoMensagem::Erro, e.what(), "Exception " + NomeDaClasse(e) + " gerado");
}
