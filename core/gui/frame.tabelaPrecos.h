// The price-table drop-down ("Tabela Preço") preset to the terminal's
// table; only active tables are offered.
#ifndef CORE_FRAME_TABELAPRECOS_H
#define CORE_FRAME_TABELAPRECOS_H

#include <QWidget>
#include <memory>

class QComboBox;

namespace Ui {
class Tframe_tabelasPrecos;
}

class Tframe_tabelasPrecos : public QWidget {
  Q_OBJECT
 public:
  explicit Tframe_tabelasPrecos(QWidget* parent = nullptr);
  ~Tframe_tabelasPrecos() override;

  // Fills the list and preselects TSessao.GetTabelaPrecoId (which opens the
  // chooser when the terminal has no table); nothing is shown when that
  // table is not an active one.
  void CarregarTabelas();
  // The chosen table's id; 0 when none is chosen.
  int GetTabelaPrecoId() const;

  QComboBox* Combo() const;

 signals:
  void tabelaMudou();

 private:
  std::unique_ptr<Ui::Tframe_tabelasPrecos> ui;
};

#endif
