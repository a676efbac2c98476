// The serial parameters of the receipt printer's port. They are kept in the
// printer settings (deviceparams) only: the port layer leaves a serial
// port's speed, parity and flow control as the system has set them.
#ifndef DOCUMENTS_GUI_UF_CONFIGPORTASERIAL_H
#define DOCUMENTS_GUI_UF_CONFIGPORTASERIAL_H

#include <QDialog>
#include <memory>
#include <string>

namespace Ui {
class Tf_configPortaSerial;
}

class Tf_configPortaSerial : public QDialog {
  Q_OBJECT
 public:
  // parametros as Parametros() writes them ("BAUD=9600 DATA=8 PARITY=N
  // STOP=1 HANDSHAKE=Nenhum"); unknown or missing parts keep the defaults.
  Tf_configPortaSerial(const std::string& porta, const std::string& parametros, QWidget* parent = nullptr);
  ~Tf_configPortaSerial() override;

  std::string Porta() const;
  std::string Parametros() const;

 private:
  std::unique_ptr<Ui::Tf_configPortaSerial> ui;
};

#endif
