// The closing wizard: payment term, discounts and down payment (step 1),
// payments (step 2, the payment frame), summary and instalments (step 3).
// F6 moves on ("Proximo (F6)", then "Concluir (F6)"), Esc leaves without
// recording anything. A thin form over TFechamento (model.fechamento).
//
// Opened by the sale screen with the sale's local id and its two discount
// bases; opened by name as "Tf_fechamento" with the arguments VendaId,
// TotalSemPromocao and TotalPromocao (an integer and two numbers), it
// leaves "true" in TSessao.RetornoId when the sale was concluded.
#ifndef SALE_UF_VENDA_FECHAMENTO_H
#define SALE_UF_VENDA_FECHAMENTO_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"
#include "model.fechamento.h"

namespace Ui {
class Tf_fechamento;
}
class QAction;
class QLineEdit;
class TframePagamento;

class Tf_fechamento : public QDialog {
  Q_OBJECT
 public:
  Tf_fechamento(int64_t vendaId, double totalSemPromocao, double totalPromocao, QWidget* parent = nullptr);
  ~Tf_fechamento() override;

  bool Concluida() const { return fechamento_.Concluida; }
  TFechamento& Fechamento() { return fechamento_; }
  TframePagamento* FramePagamento() { return framePagamento_; }

  static void AbrirModal(const TJsonObject& argumentos);

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void FormShow();
  void ac_fecharExecute();
  void CampoSaiu(QLineEdit* campo);
  void AplicarCampos();
  void Mostrar();
  void MostrarPagina();
  void MostrarResumo();
  void Focar(TCampoFechamento campo);
  void btAlteraDiaClick();
  void ck_receberEntregaChange();

  std::unique_ptr<Ui::Tf_fechamento> ui;
  TFechamento fechamento_;
  TframePagamento* framePagamento_ = nullptr;
  QAction* ac_fechar = nullptr;
  QAction* ac_sair = nullptr;
  bool exibido_ = false;
  bool mostrando_ = false;
};

#endif
