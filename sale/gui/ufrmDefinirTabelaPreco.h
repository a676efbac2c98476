// Asks for a price table when the terminal has none: the active tables in
// a list; double-click or Enter chooses and closes.
#ifndef SALE_UFRMDEFINIRTABELAPRECO_H
#define SALE_UFRMDEFINIRTABELAPRECO_H

#include <QDialog>
#include <memory>
#include <vector>

#include "model.tabela.preco.h"

namespace Ui {
class TfrmDefinirTabelaPreco;
}

class TfrmDefinirTabelaPreco : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDefinirTabelaPreco(QWidget* parent = nullptr);
  ~TfrmDefinirTabelaPreco() override;

 protected:
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void Escolher();

  std::unique_ptr<Ui::TfrmDefinirTabelaPreco> ui;
  std::vector<TTabelaPrecoAtiva> tabelas_;
};

#endif
