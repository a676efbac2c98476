// The plain base of the list screens: a white window with a bar of buttons
// on top (new, edit, deactivate — hidden until a screen shows it — and
// search), a place for the screen's filters, the read-only grid of whole
// rows, and a status bar whose first panel counts the rows. It has no
// behaviour of its own; each list screen fills and wires it.
#ifndef OPERATIONS_UF_BASE_H
#define OPERATIONS_UF_BASE_H

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QHBoxLayout;

namespace Ui {
class TForm1;
}

class TForm1 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  QPushButton* BotaoNovo() const;
  QPushButton* BotaoEditar() const;
  QPushButton* BotaoInativar() const;
  QPushButton* BotaoLocalizar() const;
  // The bar of buttons, for a screen's own ones (after the base's).
  QHBoxLayout* BarraBotoes() const;
  // Where a screen puts its filters.
  QVBoxLayout* PainelFiltros() const;
  QTableWidget* Grade() const;
  // The status bar's panels: 0 the row count, 1 free for the screen.
  QLabel* PainelStatus(int i) const;
  // "Registro(s) Encontrado(s):" and the count, in the first panel.
  void MostrarContagem(int linhas);

 private:
  std::unique_ptr<Ui::TForm1> ui;
};

#endif
