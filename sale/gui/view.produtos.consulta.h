// The full-screen price checker: the operator types or scans a code and
// Enter shows the product's description and its price in the terminal's
// price table. Every key comes to the form; only the code's characters,
// Backspace, Enter and Esc do anything.
#ifndef SALE_VIEW_PRODUTOS_CONSULTA_H
#define SALE_VIEW_PRODUTOS_CONSULTA_H

#include <QDialog>
#include <QString>
#include <memory>
#include <string>

#include "jsonpack.h"

namespace Ui {
class TfrmConsultaPreco;
}

class TfrmConsultaPreco : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmConsultaPreco(QWidget* parent = nullptr);
  ~TfrmConsultaPreco() override;

  // Shown maximised and modal, then freed.
  static void AbrirModal(const TJsonObject& argumentos);

  QString Codigo() const { return codigo_; }

 protected:
  void showEvent(QShowEvent* evento) override;
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  void Consultar();
  void MostrarCodigo();

  std::unique_ptr<Ui::TfrmConsultaPreco> ui;
  QString codigo_;
};

#endif
