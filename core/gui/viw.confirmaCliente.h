// The confirmation asked before a second registration for a phone that
// known people already have: the operator sees them and types DUPLICAR to
// go on.
#ifndef CORE_VIW_CONFIRMACLIENTE_H
#define CORE_VIW_CONFIRMACLIENTE_H

#include <QDialog>
#include <memory>

#include "jsonpack.h"

class TModeloConsulta;

namespace Ui {
class TfrmConfirmaCliente;
}

class TfrmConfirmaCliente : public QDialog {
  Q_OBJECT
 public:
  // pessoas: objects with id, razao, fantasia and apelido.
  explicit TfrmConfirmaCliente(TJsonArray pessoas, QWidget* parent = nullptr);
  ~TfrmConfirmaCliente() override;

  bool Confirmado() const { return Confirmado_; }

 protected:
  void showEvent(QShowEvent* evento) override;

 private:
  void edtDuplicarChange();
  void acConfirmarExecute();

  std::unique_ptr<Ui::TfrmConfirmaCliente> ui;
  TModeloConsulta* cdsCliente;
  bool Confirmado_ = false;
};

#endif
