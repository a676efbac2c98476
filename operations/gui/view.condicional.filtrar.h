// The list of conditional sales and reservations: filters by customer,
// salesperson, product, reference, status, dates and type, a search 750 ms
// after the customer text stops changing, and the actions on the selected
// conditional (new, edit, cancel, print, give back, report). Every request
// runs on a worker; an action is off while one runs.
#ifndef OPERATIONS_GUI_VIEW_CONDICIONAL_FILTRAR_H
#define OPERATIONS_GUI_VIEW_CONDICIONAL_FILTRAR_H

#include <atomic>
#include <memory>

#include "jsonpack.h"
#include "uf_base.h"

class TTimerDigitacao;
class TProxyOrdenacao;
class TModeloConsulta;
class QAction;

namespace Ui {
class Tfrm_CondicionalFIltrar;
}

class Tfrm_CondicionalFIltrar : public TForm1 {
  Q_OBJECT
 public:
  explicit Tfrm_CondicionalFIltrar(QWidget* parent = nullptr);
  ~Tfrm_CondicionalFIltrar() override;

  TTimerDigitacao* Timer() const { return timer_; }
  TJsonArray Linhas() const { return linhas_; }
  // The rows in the order the grid shows them (its sort), as the report prints them.
  TJsonArray LinhasNaOrdem() const;
  bool Ocupado() const { return ocupado_; }

  // Runs the search (acBuscar, the timer, the filters' changes).
  void ac_buscarExecute();

 signals:
  void pesquisaConcluida();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;
  void done(int r) override;

 private:
  void StatusMudou();
  void acNovoExecute();
  void acEditarExecute();
  void acInativarExecute();
  void acImprimirExecute();
  void acDevolverExecute();
  void acRelatorioExecute();
  int64_t IdSelecionado() const;
  void CarregarGrade();
  QList<QAction*> Acoes() const;

  std::unique_ptr<Ui::Tfrm_CondicionalFIltrar> ui;
  TTimerDigitacao* timer_;
  TModeloConsulta* modelo_;
  TProxyOrdenacao* proxy_;
  TJsonArray linhas_;
  bool ocupado_ = false;
  std::atomic<bool> parar_{false};
};

#endif
