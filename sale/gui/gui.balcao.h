// The counter grid on screen: a table model over TItensBalcao (the ten
// columns with their masks, the delivery check box) and the grid that takes
// the salesperson's keys. What is typed into a cell is kept as the cell's
// text until Enter or an arrow confirms it into the row, so a scanner's
// burst lands whole; the keys that drive the sale go to AoTeclar.
#ifndef SALE_GUI_BALCAO_H
#define SALE_GUI_BALCAO_H

#include <QAbstractTableModel>
#include <QTableView>
#include <functional>
#include <string>

#include "controller.balcao.h"

class TModeloBalcao : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TModeloBalcao(TItensBalcao& itens, QObject* pai = nullptr);

  // Quantity, unit price (no symbol), percentage (no symbol), totals (with symbol).
  void DefinirMascaras(std::string quantidade, std::string unitario, std::string percentual, std::string total);
  void Recarregar();

  // The text being typed into a cell of the current row; empty: none.
  void DefinirDigitacao(int coluna, const QString& texto);
  int ColunaDigitada() const { return colunaDigitada_; }
  const QString& TextoDigitado() const { return digitado_; }

  int rowCount(const QModelIndex& pai = {}) const override;
  int columnCount(const QModelIndex& pai = {}) const override;
  QVariant data(const QModelIndex& indice, int papel) const override;
  bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override;

  // The cell's text as shown (masked), without what is being typed.
  QString Texto(int linha, int coluna) const;

 private:
  TItensBalcao& itens_;
  std::string mascaraQuantidade_, mascaraUnitario_, mascaraPercentual_, mascaraTotal_;
  int colunaDigitada_ = -1;
  QString digitado_;
};

class TGradeBalcao : public QTableView {
  Q_OBJECT
 public:
  explicit TGradeBalcao(QWidget* pai = nullptr);

  void Ligar(TItensBalcao* itens, TModeloBalcao* modelo);
  // The keys of the sale (Enter, arrows, Delete, Ctrl+F2); true when taken.
  std::function<bool(TTeclaBalcao)> AoTeclar;
  // Runs a piece of the sale's work, showing its errors.
  std::function<void(const std::function<void()>&)> Executar;

  int ColunaSelecionada() const { return coluna_; }
  void SelecionarColuna(int coluna);
  // Puts the view's current cell on the dataset's row and the selected column.
  void Sincronizar();
  // Confirms what was typed into the cell; false (message shown) when it
  // is not a value of that column.
  bool ConfirmarDigitacao();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override;

 private:
  bool Digitar(QKeyEvent* e);
  void Mover(QKeyEvent* e, TTeclaBalcao tecla);

  TItensBalcao* itens_ = nullptr;
  TModeloBalcao* modelo_ = nullptr;
  int coluna_ = kBalcaoCodigo;
  bool sincronizando_ = false;
};

#endif
