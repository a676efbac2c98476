// The components of a kit being sold, one row per component and kit unit:
// each grade component gets its variant here ("..." or Enter), and the kit
// is confirmed with F6 once every row passes ValidarKit. The rows (JSON
// objects) are edited in place, so the opener reads the choices from them.
#ifndef SALE_UFRMSELECAOGRADEKIT_H
#define SALE_UFRMSELECAOGRADEKIT_H

#include <QDialog>
#include <memory>

#include "jsonpack.h"

class TModeloKit;

namespace Ui {
class TfrmSelecaoGradeKit;
}

class TfrmSelecaoGradeKit : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSelecaoGradeKit(TJsonArray itens, QWidget* parent = nullptr);
  ~TfrmSelecaoGradeKit() override;

  // Set once the kit was confirmed; closing any other way leaves it false.
  bool Confirmado = false;

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void acButtonExecute();
  void acConfirmarExecute();
  void CriarBotoes();

  std::unique_ptr<Ui::TfrmSelecaoGradeKit> ui;
  TJsonArray itens_;
  TModeloKit* modelo_;
};

#endif
