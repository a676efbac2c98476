/*
 * Turns title clicks into a row order. OrdenarGridPorTitulo has OrdenarPorCampo update the proxy's
 * Ordenacao, AplicarIndice parses its IndexName into column keys, and lessThan compares rows by
 * those keys. The title images are then derived from the same IndexName, so arrows and rows agree.
 * Nothing watches Ordenacao: code that changes it directly must call AplicarIndice and refresh the
 * images itself.
 */
#include "gui.grid.ordenacao.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include "gui.modelo.consulta.h"

namespace {

// Gives nullptr for a null grid, a grid without this proxy or a query that is closed, which makes
// sorting and clearing do nothing there.
TProxyOrdenacao* ProxyDoGrid(QTableView* grid) {
  auto* proxy = grid ? qobject_cast<TProxyOrdenacao*>(grid->model()) : nullptr;
  if (!proxy || !proxy->Consulta() || !proxy->Consulta()->Ativo()) return nullptr;
  return proxy;
}

bool Ordenavel(TTipoColunaGrid tipo) {
  return tipo == TTipoColunaGrid::Texto || tipo == TTipoColunaGrid::Numero;
}

// These are the two numeric types that TModeloConsulta::data gives under Qt::UserRole; a new one
// there needs adding here, or it is compared as text.
bool Numerico(const QVariant& v) {
  return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// Null first, numbers by value, texts by their characters.
int Comparar(const QVariant& a, const QVariant& b) {
  // Null against a value gives 0 - 1 = -1, and two nulls give 0, so the next key decides between
  // them.
  if (!a.isValid() || !b.isValid()) return int(a.isValid()) - int(b.isValid());
  if (Numerico(a) && Numerico(b)) {
    // Two integers are compared without going through double, which is exact only up to 2^53:
    // 9007199254740993 would tie with 9007199254740992.
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
      qlonglong x = a.toLongLong(), y = b.toLongLong();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return a.toString().compare(b.toString(), Qt::CaseSensitive);
}

}  // namespace

TProxyOrdenacao::TProxyOrdenacao(QObject* pai) : QSortFilterProxyModel(pai) {
  QStyle* estilo = QApplication::style();
  imagens_ = {estilo->standardIcon(QStyle::SP_ArrowUp), estilo->standardIcon(QStyle::SP_ArrowDown)};
}

TModeloConsulta* TProxyOrdenacao::Consulta() const { return qobject_cast<TModeloConsulta*>(sourceModel()); }

void TProxyOrdenacao::AplicarIndice() {
  chaves_.clear();
  if (TModeloConsulta* consulta = Consulta())
    for (const auto& par : LerListaOrdenacao(Ordenacao.IndexName)) {
      int coluna = consulta->ColunaDoCampo(QString::fromStdString(par.Campo));
      // A field the grid does not declare is skipped, and the remaining keys keep their order of
      // priority.
      if (coluna >= 0) chaves_.push_back({coluna, par.Direcao == 'D'});
    }
  if (chaves_.empty()) {
    // Column -1 puts the proxy back in the order of the source model.
    sort(-1);
    return;
  }
  // The direction of each field is in the keys; the proxy's own order
  // stays ascending.
  sort(0, Qt::AscendingOrder);
  // After the first sort, another sort(0) with the same column and order returns without sorting.
  // Changed keys take effect only because invalidate forces a new pass.
  invalidate();
}

void TProxyOrdenacao::DefinirImagens(QList<QIcon> imagens) { imagens_ = std::move(imagens); }

void TProxyOrdenacao::DefinirImagensTitulo(std::vector<int> imagens) {
  imagensTitulo_ = std::move(imagens);
  // Without columns the last section would be -1, which is no valid range to announce.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int TProxyOrdenacao::ImagemTitulo(int coluna) const {
  return coluna >= 0 && coluna < static_cast<int>(imagensTitulo_.size()) ? imagensTitulo_[coluna] : -1;
}

QVariant TProxyOrdenacao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao == Qt::Horizontal && papel == Qt::DecorationRole) {
    int imagem = ImagemTitulo(secao);
    if (imagem >= 0 && imagem < imagens_.size()) return imagens_[imagem];
    return {};
  }
  return QSortFilterProxyModel::headerData(secao, orientacao, papel);
}

// The indexes belong to the source model and only their rows matter, since each key brings its own
// column. The first key that differs decides: with city ascending and price descending, two rows
// of the same city are ordered by price, the higher first. A tie on every key returns false both
// ways, which leaves the rows in query order.
bool TProxyOrdenacao::lessThan(const QModelIndex& a, const QModelIndex& b) const {
  const QAbstractItemModel* fonte = sourceModel();
  for (const auto& chave : chaves_) {
    int r = Comparar(fonte->index(a.row(), chave.Coluna).data(Qt::UserRole),
                     fonte->index(b.row(), chave.Coluna).data(Qt::UserRole));
    if (r != 0) return chave.Descendente ? r > 0 : r < 0;
  }
  return false;
}

void OrdenarGridPorTitulo(QTableView* grid, const QString& campo, int imagemAsc, int imagemDesc) {
  OrdenarGridPorTitulo(grid, campo, imagemAsc, imagemDesc,
                       QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
}

void OrdenarGridPorTitulo(QTableView* grid, const QString& campo, int imagemAsc, int imagemDesc, bool shift) {
  TProxyOrdenacao* proxy = ProxyDoGrid(grid);
  if (!proxy) return;
  int coluna = proxy->Consulta()->ColunaDoCampo(campo);
  if (coluna < 0 || !Ordenavel(proxy->Consulta()->Coluna(coluna).Tipo)) return;
  // ColunaDoCampo ignores case, so the declared spelling is passed on rather than the caller's;
  // the sort state then holds one spelling per field.
  if (!OrdenarPorCampo(proxy->Ordenacao, proxy->Consulta()->Coluna(coluna).Campo.toStdString(), shift)) return;
  proxy->AplicarIndice();
  AtualizarImagensTitulo(grid, LerListaOrdenacao(proxy->Ordenacao.IndexName), imagemAsc, imagemDesc);
}

void LimparOrdenacaoGrid(QTableView* grid) {
  TProxyOrdenacao* proxy = ProxyDoGrid(grid);
  if (!proxy) return;
  proxy->Ordenacao.IndexName.clear();
  proxy->AplicarIndice();
  // With an empty list ImagemTitulo returns -1 for every column, so no title has an image.
  proxy->DefinirImagensTitulo({});
}

void AtualizarImagensTitulo(QTableView* grid, const TListaOrdenacao& lista, int imagemAsc, int imagemDesc) {
  auto* proxy = grid ? qobject_cast<TProxyOrdenacao*>(grid->model()) : nullptr;
  if (!proxy || !proxy->Consulta()) return;
  std::vector<std::string> campos;
  // Fields are collected in column order, because the resulting images are looked up by column
  // number.
  for (const auto& c : proxy->Consulta()->Colunas()) campos.push_back(c.Campo.toStdString());
  proxy->DefinirImagensTitulo(ImagensTitulo(lista, campos, imagemAsc, imagemDesc));
}

void LigarOrdenacaoGrid(QTableView* grid) {
  grid->horizontalHeader()->setSectionsClickable(true);
  grid->horizontalHeader()->setSortIndicatorShown(false);
  // The model is looked up at each click, so a model set on the grid later is respected. With the
  // grid as context, the connection ends when the grid is destroyed.
  QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, grid, [grid](int secao) {
    auto* proxy = qobject_cast<TProxyOrdenacao*>(grid->model());
    if (!proxy || !proxy->Consulta() || secao < 0 || secao >= proxy->Consulta()->columnCount()) return;
    OrdenarGridPorTitulo(grid, proxy->Consulta()->Coluna(secao).Campo, 0, 1);
  });
  QObject::connect(grid->verticalHeader(), &QHeaderView::sectionClicked, grid,
                   [grid](int) { LimparOrdenacaoGrid(grid); });
}
