/*
 * Offers a list of two document types and hands the choice back through the session. Enter and a
 * double click both reach Escolher, which sets TipoDocumento and accepts; AbrirModal then
 * publishes it.
 */
#include "uf_tipoDocumento.h"

#include <QKeyEvent>
#include <QListWidget>

#include "controller.venda.h"
#include "formularios.qt.h"
#include "talmera_pdv.sessao.h"
#include "ui_uf_tipoDocumento.h"

Tf_tipoDocumento::Tf_tipoDocumento(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tf_tipoDocumento>()) {
  ui->setupUi(this);
  ui->ListBox1->installEventFilter(this);
  connect(ui->ListBox1, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Escolher(ui->ListBox1->row(item)); });
}

Tf_tipoDocumento::~Tf_tipoDocumento() = default;

void Tf_tipoDocumento::AbrirModal(const TJsonObject&) {
  {
    // An earlier result is cleared first, so a cancelled choice can't be read as a new one. The
    // lock is held for each access only, not while the window is open.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  auto form = std::make_unique<Tf_tipoDocumento>();
  CentralizarNaJanelaPrincipal(form.get());
  form->exec();
  if (form->TipoDocumento > 0) {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = std::to_string(form->TipoDocumento);
  }
}

void Tf_tipoDocumento::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ui->ListBox1->setCurrentRow(0);
  ui->ListBox1->setFocus();
}

bool Tf_tipoDocumento::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == ui->ListBox1 && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      Escolher(ui->ListBox1->currentRow());
      return true;
    }
  }
  return QDialog::eventFilter(alvo, e);
}

// The list's order matters: row 0 and row 1 carry the types. Another value, such as -1 for no
// current row, keeps the dialog open.
void Tf_tipoDocumento::Escolher(int linha) {
  if (linha == 0)
    TipoDocumento = kTipoDAV;
  else if (linha == 1)
    TipoDocumento = kTipoOrcamento;
  else
    return;
  accept();
}
