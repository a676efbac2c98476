// The wait window that long operations show while they load: a white,
// fixed-size box with "Aguarde Processando !!!".
#ifndef CORE_UFRMWAIT_H
#define CORE_UFRMWAIT_H

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmWait;
}

class TfrmWait : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmWait(QWidget* parent = nullptr);
  ~TfrmWait() override;
  // Show and paint at once, before the long work starts.
  void Mostrar();
  void Esconder();

 private:
  std::unique_ptr<Ui::TfrmWait> ui;
};

extern TfrmWait* frmWait;

#endif
