/*
 * Draws a grid straight from a JSON array: each time the view asks for a cell, the row's value is
 * read by the column's field name and formatted by the column's type. A tick travels the other
 * way, through setData into the row object, and is then announced by marcaAlterada. The request
 * guard and the runner complement each other: the guard holds the busy flag and the disabled
 * controls for its scope, the runner carries the work.
 */
#include "gui.condicional.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include "form.login.h"
#include "formatacao.h"
#include "model.condicional.telas.h"

TModeloLinhasJson::TModeloLinhasJson(std::vector<TColunaJson> colunas, QObject* pai)
    : QAbstractTableModel(pai), colunas_(std::move(colunas)) {}

// The swap sits between the two reset calls so that views drop indexes into the old rows; a reset
// also clears their selection.
void TModeloLinhasJson::Carregar(TJsonArray linhas) {
  beginResetModel();
  linhas_ = std::move(linhas);
  endResetModel();
}

void TModeloLinhasJson::Atualizar() {
  // With no rows there is no valid last index, so nothing is emitted.
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TModeloLinhasJson::rowCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : linhas_.Count(); }
int TModeloLinhasJson::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

QVariant TModeloLinhasJson::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  const TColunaJson& c = colunas_[indice.column()];
  TJsonValor v = linhas_.O(indice.row()).Ler(c.Campo.toStdString());
  // A tick column answers only the check state, so no "true" or "false" text appears beside the
  // box.
  if (c.Tipo == TTipoColunaJson::Marca) {
    if (papel == Qt::CheckStateRole) return v.AsBoolean() ? Qt::Checked : Qt::Unchecked;
    return {};
  }
  if (papel == Qt::TextAlignmentRole && c.Tipo == TTipoColunaJson::Numero)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  if (papel != Qt::DisplayRole) return {};
  switch (c.Tipo) {
    case TTipoColunaJson::Numero:
      // A null stays an empty cell, while a zero goes through the mask and is shown.
      if (v.IsNull()) return {};
      return QString::fromStdString(c.Mascara.empty() ? v.AsString() : FormatFloat(c.Mascara, v.AsNumber()));
    case TTipoColunaJson::Data: return QString::fromStdString(DataServidorLocal(v.AsString()));
    default: return QString::fromStdString(v.AsString());
  }
}

bool TModeloLinhasJson::setData(const QModelIndex& indice, const QVariant& valor, int papel) {
  if (!indice.isValid() || papel != Qt::CheckStateRole) return false;
  const TColunaJson& c = colunas_[indice.column()];
  if (c.Tipo != TTipoColunaJson::Marca) return false;
  bool marcada = valor.toInt() == Qt::Checked;
  TJsonObject linha = linhas_.O(indice.row());
  // An unchanged tick counts as success but emits nothing, so marcaAlterada fires only on a real
  // change.
  if (linha.Ler(c.Campo.toStdString()).AsBoolean() == marcada) return true;
  linha.Put(c.Campo.toStdString(), marcada);
  emit dataChanged(indice, indice, {Qt::CheckStateRole});
  emit marcaAlterada(indice.row(), marcada);
  return true;
}

Qt::ItemFlags TModeloLinhasJson::flags(const QModelIndex& indice) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(indice);
  if (indice.isValid() && colunas_[indice.column()].Tipo == TTipoColunaJson::Marca) f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TModeloLinhasJson::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < columnCount())
    return colunas_[secao].Titulo;
  return QAbstractTableModel::headerData(secao, orientacao, papel);
}

void ConfigurarGradeJson(QTableView* grade, TModeloLinhasJson* modelo, const std::vector<TColunaJson>& colunas) {
  grade->setModel(modelo);
  grade->setSelectionBehavior(QAbstractItemView::SelectRows);
  grade->setSelectionMode(QAbstractItemView::SingleSelection);
  // This stops text editors from opening; ticking still works because Qt's delegate toggles a
  // checkable cell without an edit trigger.
  grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 8);
  grade->horizontalHeader()->setStretchLastSection(true);
  for (size_t i = 0; i < colunas.size(); ++i)
    if (colunas[i].Largura > 0) grade->setColumnWidth(static_cast<int>(i), colunas[i].Largura);
}

// States are recorded widgets first, then actions, in one list; the destructor must walk them in
// that order. The flag is held by reference and must outlive the guard.
TRequisicaoEmCurso::TRequisicaoEmCurso(bool& ocupado, QList<QWidget*> controles, QList<QAction*> acoes)
    : ocupado_(ocupado) {
  ocupado_ = true;
  for (QWidget* w : controles) {
    controles_.append(w);
    estados_.push_back(w->isEnabled());
    w->setEnabled(false);
  }
  for (QAction* a : acoes) {
    acoes_.append(a);
    estados_.push_back(a->isEnabled());
    a->setEnabled(false);
  }
}

TRequisicaoEmCurso::~TRequisicaoEmCurso() {
  size_t i = 0;
  for (auto& w : controles_) {
    // The position advances even when the control was destroyed meanwhile, otherwise later
    // controls would get their neighbour's state.
    bool antes = estados_[i++];
    if (w) w->setEnabled(antes);
  }
  for (auto& a : acoes_) {
    bool antes = estados_[i++];
    if (a) a->setEnabled(antes);
  }
  ocupado_ = false;
}

// Only the pointer is captured, so the flag must live as long as the returned runner.
std::function<void(const std::function<void()>&)> RemotoDaTela(const std::atomic<bool>* parar) {
  return [parar](const std::function<void()>& f) { ExecutarSemTravar(f, parar); };
}

// Reaches only buttons that already exist, so it belongs after the screen is built.
void SemBotaoPadrao(QWidget* tela) {
  for (QPushButton* b : tela->findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
}
