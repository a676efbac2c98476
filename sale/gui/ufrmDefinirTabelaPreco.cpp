/*
 * Lets the operator pick one of the active price tables, passes its id to DevolverTabelaPreco and
 * accepts. List rows and tabelas_ share one order, so the row number is also the index of the
 * table.
 */
#include "ufrmDefinirTabelaPreco.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QShowEvent>

#include "dialogos.h"
#include "ui_ufrmDefinirTabelaPreco.h"

TfrmDefinirTabelaPreco::TfrmDefinirTabelaPreco(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDefinirTabelaPreco>()) {
  ui->setupUi(this);
  connect(ui->lstTabelas, &QListWidget::itemDoubleClicked, this, [this] { Escolher(); });
  ui->lstTabelas->installEventFilter(this);
}

TfrmDefinirTabelaPreco::~TfrmDefinirTabelaPreco() = default;

void TfrmDefinirTabelaPreco::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // There is no first-time flag: the list is read again each time the program shows the dialog.
  if (evento->spontaneous()) return;
  ui->lstTabelas->clear();
  try {
    tabelas_ = ListarTabelasPrecoAtivas();
  } catch (const std::exception& e) {
    // Drops the tables of an earlier showing, which would no longer match the emptied list.
    tabelas_.clear();
    dialogos().Erro(e.what());
  }
  for (const TTabelaPrecoAtiva& t : tabelas_) ui->lstTabelas->addItem(QString::fromStdString(t.Descricao));
  if (!tabelas_.empty()) ui->lstTabelas->setCurrentRow(0);
  ui->lstTabelas->setFocus();
}

bool TfrmDefinirTabelaPreco::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->lstTabelas && evento->type() == QEvent::KeyPress) {
    int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      Escolher();
      // The key is consumed, so it does not go on to the list or the dialog.
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

void TfrmDefinirTabelaPreco::Escolher() {
  int linha = ui->lstTabelas->currentRow();
  // With no current row currentRow() is -1, and the dialog stays open.
  if (linha < 0 || linha >= static_cast<int>(tabelas_.size())) return;
  DevolverTabelaPreco(tabelas_[linha].Id);
  accept();
}
