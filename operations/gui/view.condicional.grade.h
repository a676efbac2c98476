// The grade pick of a conditional's item search: the candidates the server
// answered; Enter (or "Gravar") hands back the product and its grade
// through the session, Esc leaves both empty.
#ifndef OPERATIONS_GUI_VIEW_CONDICIONAL_GRADE_H
#define OPERATIONS_GUI_VIEW_CONDICIONAL_GRADE_H

#include <QDialog>
#include <memory>
#include <string>

class TModeloLinhasJson;

namespace Ui {
class TfrmCondicionalSeleciona;
}

class TfrmCondicionalSeleciona : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCondicionalSeleciona(std::string itensJson, QWidget* parent = nullptr);
  ~TfrmCondicionalSeleciona() override;

  std::string ItensJson;
  void CarregarItens();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Gravar();

  std::unique_ptr<Ui::TfrmCondicionalSeleciona> ui;
  TModeloLinhasJson* itens_;
};

#endif
