// The list of returns over the list-screen base: filters (customer, status,
// company, issue period, voucher number), the returns found with their
// total, and the actions new (F5), deactivate, print, return without sale
// and search (F4). The first search runs once the screen has been shown and
// the typing pause is over; date and status changes search only after it.
#ifndef OPERATIONS_VIEW_DEVOLUCAO_FILTRAR_H
#define OPERATIONS_VIEW_DEVOLUCAO_FILTRAR_H

#include <memory>

#include "jsonpack.h"
#include "uf_base.h"

class QAction;
class QLineEdit;
class QPushButton;
class TTimerDigitacao;

namespace Ui {
class Tf_devolucaoFiltrar;
}

class Tf_devolucaoFiltrar : public TForm1 {
  Q_OBJECT
 public:
  explicit Tf_devolucaoFiltrar(QWidget* parent = nullptr);
  ~Tf_devolucaoFiltrar() override;

  bool Pronto() const { return pronto_; }
  int Pesquisas() const { return pesquisas_; }
  TTimerDigitacao* Timer() const { return timer_; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Pesquisar();
  void PesquisarSePronto();
  void Novo();
  void Inativar();
  void Imprimir();
  void SemOrigem();
  int64_t IdSelecionado() const;

  std::unique_ptr<Ui::Tf_devolucaoFiltrar> ui;
  QWidget* filtros_ = nullptr;
  QPushButton* bImprimir_ = nullptr;
  QPushButton* bSemOrigem_ = nullptr;
  TTimerDigitacao* timer_ = nullptr;
  TJsonArray linhas_;
  bool pronto_ = false;
  int pesquisas_ = 0;
};

#endif
