// The choice of the items of a sale to return ("Seleção": a check box and
// the quantity to return per item; "Devolvidos": what earlier returns took
// from that sale). "Confirmar" (F6) adds the ticked items to the return on
// the server; Esc leaves without sending.
#ifndef OPERATIONS_VIEW_DEVOLUCAO_SELECAO_H
#define OPERATIONS_VIEW_DEVOLUCAO_SELECAO_H

#include <QDialog>
#include <memory>

#include "model.devolucao.selecao.h"

class TDevolucao;

namespace Ui {
class Tf_devolucaoSeleciona;
}

class Tf_devolucaoSeleciona : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_devolucaoSeleciona(QWidget* parent = nullptr);
  ~Tf_devolucaoSeleciona() override;

  void CarregarItens(TDevolucao& devolucao);
  TSelecaoDevolucao Selecao;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void MostrarLinha(int i);
  void CelulaMudou(int linha, int coluna);
  void Confirmar();

  std::unique_ptr<Ui::Tf_devolucaoSeleciona> ui;
  TDevolucao* devolucao_ = nullptr;
  bool mostrando_ = false;
};

#endif
