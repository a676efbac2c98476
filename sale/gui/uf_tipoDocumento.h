// The document type of a new counter sale: "DAV( Doc. Auxiliar de Vendas)"
// or "ORÇAMENTO". Enter or a double click chooses (TipoDocumento 3 or 4)
// and closes; Esc closes with 0.
//
// Opened by name as "Tf_tipoDocumento"; the type goes back in
// TSessao.RetornoId (empty when none was chosen).
#ifndef SALE_UF_TIPODOCUMENTO_H
#define SALE_UF_TIPODOCUMENTO_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"

class QListWidgetItem;

namespace Ui {
class Tf_tipoDocumento;
}

class Tf_tipoDocumento : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_tipoDocumento(QWidget* parent = nullptr);
  ~Tf_tipoDocumento() override;

  int TipoDocumento = 0;

  static void AbrirModal(const TJsonObject& argumentos);

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* e) override;

 private:
  void Escolher(int linha);

  std::unique_ptr<Ui::Tf_tipoDocumento> ui;
};

#endif
