// The DAV model chooser: "Cupom" (the ESC/POS receipt), "Matricial" or
// "Laser", and whether to see the report first. Remembers the last choice in
// conf.ini [default_print] (printer, visualizar "-1"/"0"), written only by
// "Imprimir".
#ifndef DOCUMENTS_GUI_UF_ESCOLHAPRINTER_H
#define DOCUMENTS_GUI_UF_ESCOLHAPRINTER_H

#include <QDialog>
#include <memory>

#include "jsonpack.h"

namespace Ui {
class Tf_escolhaPrinter;
}

class Tf_escolhaPrinter : public QDialog {
  Q_OBJECT
 public:
  // modeloPadrao: the printer settings' printModelo, shown until the form
  // opens with the position conf.ini remembers.
  explicit Tf_escolhaPrinter(int modeloPadrao = 0, QWidget* parent = nullptr);
  ~Tf_escolhaPrinter() override;

  int ModeloEscolhido() const { return modelo_; }  // -1 when closed without choosing
  bool Visualizar() const { return visualizar_; }
  // {modelo, visualizar} as TSessao.EscolherModeloImpressao returns it.
  TJsonObject Escolha() const;

  // Shows the chooser modally and returns its choice.
  static TJsonObject Escolher(int modeloPadrao);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ModeloSelecionado(int posicao);
  void Imprimir();

  std::unique_ptr<Ui::Tf_escolhaPrinter> ui;
  int modelo_ = -1;
  bool visualizar_ = false;
};

#endif
