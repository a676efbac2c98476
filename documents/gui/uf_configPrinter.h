// The printer settings form: the ESC/POS receipt printer, the default DAV
// model and the way windows open. It edits the session's ConfigImpressora,
// re-read from conf.ini when the form opens; "Gravar" (F6) copies the
// controls into it and saves it (TSessao.SalvarConfigImpressora), Esc closes
// with both the object and conf.ini as they were. A field the operator did
// not touch keeps its stored value, even one outside the field's range.
#ifndef DOCUMENTS_GUI_UF_CONFIGPRINTER_H
#define DOCUMENTS_GUI_UF_CONFIGPRINTER_H

#include <QDialog>
#include <QSet>
#include <memory>
#include <string>
#include <vector>

#include "jsonpack.h"

namespace Ui {
class Tf_configPrinter;
}

class Tf_configPrinter : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_configPrinter(QWidget* parent = nullptr);
  ~Tf_configPrinter() override;

  // The full path of the log file as typed: as it is when it holds a path
  // separator, else in the program folder.
  static std::string CaminhoArquivoLog(const std::string& texto);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ProcurarPortas();
  void PortasAchadas(const std::vector<std::string>& portas);
  void CarregarConfig();
  void Gravar();
  void ConfigurarSerial();
  void AbrirLog();
  void MarcarEditados();

  std::unique_ptr<Ui::Tf_configPrinter> ui;
  TJsonObject config_;
  std::string deviceParams_;
  QSet<QObject*> editados_;
  bool carregando_ = false;
};

#endif
