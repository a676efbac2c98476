// Closing a sale on a pre-sale terminal: the term, the discounts, the
// surcharge, the delivery fee and the note; F6 asks the comanda and sends
// the pre-sale to the server, Esc closes keeping the term and the note on
// the open sale. A thin form over TFechaPreVenda (model.fechamento.prevenda).
//
// Opened by name as "TfrmFechaPreVenda" with the arguments VendaId,
// TotalSemPromocao and TotalPromocao (an integer and two numbers); it
// leaves "true" in TSessao.RetornoId when the pre-sale was sent.
#ifndef SALE_UFRMFECHAPREVENDA_H
#define SALE_UFRMFECHAPREVENDA_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"
#include "model.fechamento.prevenda.h"

namespace Ui {
class TfrmFechaPreVenda;
}
class QAction;
class QLineEdit;

class TfrmFechaPreVenda : public QDialog {
  Q_OBJECT
 public:
  TfrmFechaPreVenda(int64_t vendaId, double totalSemPromocao, double totalPromocao,
                    QWidget* parent = nullptr);
  ~TfrmFechaPreVenda() override;

  bool Concluida() const { return preVenda_.Concluida; }
  TFechaPreVenda& PreVenda() { return preVenda_; }

  static void AbrirModal(const TJsonObject& argumentos);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void FormShow();
  void acConcluirExecute();
  void AplicarCampos();
  void CampoSaiu();
  void Mostrar();
  void Focar(TCampoFechamento campo);

  std::unique_ptr<Ui::TfrmFechaPreVenda> ui;
  TFechaPreVenda preVenda_;
  QAction* acConcluir = nullptr;
  QAction* acFechar = nullptr;
  bool exibido_ = false;
  bool mostrando_ = false;
};

#endif
