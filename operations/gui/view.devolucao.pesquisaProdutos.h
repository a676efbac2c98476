// Finds the sale of a return by a product it held, its salesperson, period
// and company. Enter or a double click on a row hands its sale id back in
// TSessao.RetornoId and closes; Esc closes with nothing chosen.
#ifndef OPERATIONS_VIEW_DEVOLUCAO_PESQUISAPRODUTOS_H
#define OPERATIONS_VIEW_DEVOLUCAO_PESQUISAPRODUTOS_H

#include <QDialog>
#include <memory>
#include <string>

#include "jsonpack.h"

namespace Ui {
class Tf_devolucaoLocalizaVenda;
}

class Tf_devolucaoLocalizaVenda : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_devolucaoLocalizaVenda(const std::string& produto, QWidget* parent = nullptr);
  ~Tf_devolucaoLocalizaVenda() override;

  void Buscar();

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Escolher();

  std::unique_ptr<Ui::Tf_devolucaoLocalizaVenda> ui;
  TJsonArray linhas_;
};

#endif
