// The server's open pre-sales of this company: F6 ("Confirmar (F6)")
// imports the current one into a local draft, Esc ("Fechar Janela") closes.
// A thin form over TImportarPreVenda (model.importar.prevenda); the list
// and the import run on a worker while the screen stays alive.
//
// Opened by name as "TfrmImportarPreVenda"; it leaves "true" in
// TSessao.RetornoId when a pre-sale was imported (Confirmado), and the sale
// screen then reloads its tabs.
#ifndef SALE_UFRMIMPORTARPREVENDA_H
#define SALE_UFRMIMPORTARPREVENDA_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"
#include "model.importar.prevenda.h"

namespace Ui {
class TfrmImportarPreVenda;
}
class QAction;

class TfrmImportarPreVenda : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmImportarPreVenda(QWidget* parent = nullptr);
  ~TfrmImportarPreVenda() override;

  bool Confirmado() const { return importar_.Confirmado; }
  TImportarPreVenda& Importar() { return importar_; }

  static void AbrirModal(const TJsonObject& argumentos);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ListarPreVendas();
  void acConfirmarExecute();

  std::unique_ptr<Ui::TfrmImportarPreVenda> ui;
  TImportarPreVenda importar_;
  QAction* acConfirmar = nullptr;
  QAction* acFechar = nullptr;
  bool exibido_ = false;
};

#endif
