// One instalment of the store-credit screen: its amounts, the waiver box
// and the amount paid now (focused on showing). Enter in it or "Confirmar"
// takes the amount and closes; Esc closes. The waiver box takes effect at
// once.
#ifndef OPERATIONS_UF_CREDIARIOBAIXA_H
#define OPERATIONS_UF_CREDIARIOBAIXA_H

#include <QDialog>
#include <cstddef>
#include <memory>

class TControllerCrediario;

namespace Ui {
class Tf_crediarioBaixa;
}

class Tf_crediarioBaixa : public QDialog {
  Q_OBJECT
 public:
  Tf_crediarioBaixa(TControllerCrediario& crediario, size_t linha, QWidget* parent = nullptr);
  ~Tf_crediarioBaixa() override;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Mostrar();
  void Confirmar();

  std::unique_ptr<Ui::Tf_crediarioBaixa> ui;
  TControllerCrediario& crediario_;
  size_t linha_;
};

#endif
