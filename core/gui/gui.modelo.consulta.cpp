/*
 * Holds a copy of a query's rows, rearranged into the declared columns, and serves it to a grid.
 * Carregar maps fields to columns and hands the rows to CarregarLinhas, which replaces the
 * contents within one model reset. After that the query is no longer needed, and views and proxies
 * read through data, where each role gives its own form of the same value.
 */
#include "gui.modelo.consulta.h"

#include <QHeaderView>
#include <QTableView>

#include "formatacao.h"

TModeloConsulta::TModeloConsulta(std::vector<TColunaGrid> colunas, QObject* pai)
    : QAbstractTableModel(pai), colunas_(std::move(colunas)) {}

void TModeloConsulta::Carregar(const TSQLQuery& q) {
  std::vector<int> origem;
  // Positions are resolved once per load, not per row. With columns nome and id over a result of
  // id, nome, origem is {1, 0}; a negative position yields a null cell.
  for (const auto& c : colunas_) origem.push_back(q.IndiceCampo(c.Campo.toStdString()));
  std::vector<std::vector<TValorSQL>> linhas;
  linhas.reserve(q.Linhas().size());
  for (const auto& registro : q.Linhas()) {
    std::vector<TValorSQL> linha;
    linha.reserve(origem.size());
    for (int i : origem) linha.push_back(i >= 0 ? registro[i] : TValorSQL{});
    linhas.push_back(std::move(linha));
  }
  CarregarLinhas(std::move(linhas));
}

void TModeloConsulta::CarregarLinhas(std::vector<std::vector<TValorSQL>> linhas) {
  beginResetModel();
  linhas_ = std::move(linhas);
  // Every row is made exactly as wide as the declared columns, filling up with nulls or cutting
  // the excess, so Valor's checked access holds for each declared column.
  for (auto& l : linhas_) l.resize(colunas_.size());
  // Set even when there are no rows: an open query with an empty result differs from a closed one,
  // which the grid sorting refuses.
  ativo_ = true;
  endResetModel();
}

void TModeloConsulta::Fechar() {
  beginResetModel();
  linhas_.clear();
  ativo_ = false;
  endResetModel();
}

int TModeloConsulta::ColunaDoCampo(const QString& campo) const {
  for (size_t i = 0; i < colunas_.size(); ++i)
    if (colunas_[i].Campo.compare(campo, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

// Works from the stored value and ignores the column's mask, so the text can differ from what the
// grid displays. An undeclared field or a row out of range gives "", the same as null.
std::string TModeloConsulta::Texto(int linha, const QString& campo) const {
  int c = ColunaDoCampo(campo);
  if (c < 0 || linha < 0 || linha >= rowCount()) return "";
  const TValorSQL& v = Valor(linha, c);
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) return FloatToStr(*d);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return "";
}

// A valid parent is a cell, and cells of a flat table have no children, hence 0.
int TModeloConsulta::rowCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int TModeloConsulta::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QVariant TModeloConsulta::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount()) return {};
  const TValorSQL& v = Valor(indice.row(), indice.column());
  const TColunaGrid& coluna = colunas_[indice.column()];
  switch (papel) {
    case Qt::DisplayRole: {
      if (auto d = std::get_if<double>(&v))
        return QString::fromStdString(coluna.Mascara.empty() ? FloatToStr(*d) : FormatFloat(coluna.Mascara, *d));
      if (auto i = std::get_if<int64_t>(&v))
        return QString::fromStdString(coluna.Mascara.empty() ? std::to_string(*i)
                                                              : FormatFloat(coluna.Mascara, static_cast<double>(*i)));
      if (auto s = std::get_if<std::string>(&v)) return QString::fromStdString(*s);
      return {};
    }
    // Sorting reads this role, so numbers must stay numbers here: as text, 10 would come before 9.
    case Qt::UserRole:
      if (auto i = std::get_if<int64_t>(&v)) return QVariant::fromValue<qlonglong>(*i);
      if (auto d = std::get_if<double>(&v)) return *d;
      if (auto s = std::get_if<std::string>(&v)) return QString::fromStdString(*s);
      return {};
    case Qt::TextAlignmentRole:
      // Alignment follows the declared type, not the value, so nulls and numbers in one column
      // agree.
      if (coluna.Tipo == TTipoColunaGrid::Numero) return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant TModeloConsulta::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < columnCount())
    return colunas_[secao].Titulo;
  return QAbstractTableModel::headerData(secao, orientacao, papel);
}

void ConfigurarGrid(QTableView* grid, QAbstractItemModel* modelo, const TModeloConsulta& consulta) {
  // The model goes in first because hiding and sizing act on the header sections it creates.
  grid->setModel(modelo);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
  grid->horizontalHeader()->setStretchLastSection(true);
  // Column numbers come from consulta but are applied to the grid's model, so a proxy in between
  // must keep the columns in the same order.
  for (size_t i = 0; i < consulta.Colunas().size(); ++i) {
    const TColunaGrid& c = consulta.Colunas()[i];
    grid->setColumnHidden(static_cast<int>(i), !c.Visivel);
    if (c.Largura > 0) grid->setColumnWidth(static_cast<int>(i), c.Largura);
  }
}
