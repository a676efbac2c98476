// Click-to-sort on a grid: a proxy over the grid's query model that holds
// the sort state (grid.ordenacao) and orders the rows by it with a stable
// sort, so rows that compare equal keep the order of the query. Title
// images show each sorted column's direction.
//
// A host grid calls OrdenarGridPorTitulo from its title click (with the
// clicked column's field, 0 and 1) and LimparOrdenacaoGrid from a click on
// the row indicator; LigarOrdenacaoGrid wires both.
#ifndef CORE_GUI_GRID_ORDENACAO_H
#define CORE_GUI_GRID_ORDENACAO_H

#include <QIcon>
#include <QList>
#include <QSortFilterProxyModel>
#include <vector>

#include "grid.ordenacao.h"

class QTableView;
class TModeloConsulta;

class TProxyOrdenacao : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit TProxyOrdenacao(QObject* pai = nullptr);

  // The dataset's sort: index name and the definitions added so far.
  TOrdenacaoDataset Ordenacao;

  // The query model below, or nullptr.
  TModeloConsulta* Consulta() const;
  // Orders the rows by Ordenacao.IndexName (empty: the query's order).
  void AplicarIndice();
  // The title image list (by default an up and a down arrow) and each
  // column's image index (-1: none).
  void DefinirImagens(QList<QIcon> imagens);
  void DefinirImagensTitulo(std::vector<int> imagens);
  int ImagemTitulo(int coluna) const;

  QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

 protected:
  bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;

 private:
  struct TChave {
    int Coluna;
    bool Descendente;
  };
  std::vector<TChave> chaves_;
  std::vector<int> imagensTitulo_;
  QList<QIcon> imagens_;
};

// A title click on the column of campo: Shift (read from the keyboard
// unless given) adds the field to the sort. Does nothing unless the grid
// shows an open query through a TProxyOrdenacao and the field can be
// sorted (not a memo, image or binary column).
void OrdenarGridPorTitulo(QTableView* grid, const QString& campo, int imagemAsc, int imagemDesc);
void OrdenarGridPorTitulo(QTableView* grid, const QString& campo, int imagemAsc, int imagemDesc, bool shift);
// Back to the query's own order; every title image cleared.
void LimparOrdenacaoGrid(QTableView* grid);
void AtualizarImagensTitulo(QTableView* grid, const TListaOrdenacao& lista, int imagemAsc, int imagemDesc);
// Title clicks sort (images 0 and 1); a click on the row indicator clears.
void LigarOrdenacaoGrid(QTableView* grid);

#endif
