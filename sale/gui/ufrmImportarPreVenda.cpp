/*
 * Lists the pre-sales waiting on the server and imports the one chosen. The first show schedules
 * the listing, which fills importar_.Lista and then the grid row by row; confirming hands the
 * current row number back to importar_. Grid rows and Lista must therefore keep the same order,
 * and sorting the grid alone would import the wrong pre-sale. The dialog accepts only when
 * importar_ reports Confirmado.
 */
#include "ufrmImportarPreVenda.h"

#include <QAction>
#include <QHeaderView>
#include <QShowEvent>
#include <QTimer>

#include "dialogos.h"
#include "funcoes.h"
#include "gui.aplicacao.h"
#include "talmera_pdv.sessao.h"
#include "ui_ufrmImportarPreVenda.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QTableWidgetItem* Celula(const std::string& texto, bool direita = false) {
  auto* item = new QTableWidgetItem(Q(texto));
  if (direita) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

TfrmImportarPreVenda::TfrmImportarPreVenda(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmImportarPreVenda>()) {
  ui->setupUi(this);
  // Set in the constructor so that it is in place before the first listing, which comes after the
  // dialog is shown.
  importar_.Remoto = [](const std::function<void()>& f) { ExecutarSemTravar(f); };
  acConfirmar = new QAction(QStringLiteral("Confirmar (F6)"), this);
  // Enter on the list imports the current row, as F6 does.
  acConfirmar->setShortcuts({QKeySequence(Qt::Key_F6), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  acFechar = new QAction(QStringLiteral("Fechar Janela"), this);
  acFechar->setShortcut(QKeySequence(Qt::Key_Escape));
  for (QAction* a : {acConfirmar, acFechar}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  connect(acConfirmar, &QAction::triggered, this, [this] { acConfirmarExecute(); });
  connect(acFechar, &QAction::triggered, this, [this] { reject(); });
  connect(ui->btConfirmar, &QPushButton::clicked, acConfirmar, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, acFechar, &QAction::trigger);
  connect(ui->grid, &QTableWidget::cellDoubleClicked, acConfirmar, &QAction::trigger);
  ui->grid->verticalHeader()->hide();
  ui->grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Must follow the call above, which sets the mode of all sections and would undo this one.
  // Section 2 is the name.
  ui->grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
}

TfrmImportarPreVenda::~TfrmImportarPreVenda() = default;

void TfrmImportarPreVenda::AbrirModal(const TJsonObject&) {
  {
    // Clearing first keeps an earlier answer from being read as this dialog's. The lock ends with
    // the block; held through exec() it would block its other users for as long as the dialog is
    // open.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  auto form = std::make_unique<TfrmImportarPreVenda>();
  form->exec();
  if (form->Confirmado()) {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "true";
  }
}

void TfrmImportarPreVenda::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous() || exibido_) return;
  exibido_ = true;
  importar_.Confirmado = false;
  // Deferred to the event loop, so the dialog can appear before the wait for the server begins.
  QTimer::singleShot(0, this, [this] { ListarPreVendas(); });
}

void TfrmImportarPreVenda::ListarPreVendas() {
  importar_.ListarPreVendas();
  const TJsonArray& lista = importar_.Lista;
  std::string mascara = Sessao->GetMascaraTotalizador(true);
  ui->grid->setRowCount(lista.Count());
  for (int i = 0; i < lista.Count(); ++i) {
    TJsonObject p = lista.O(i);
    TDateTime data = Sessao->DataServidorParaLocal(p.S("data_emissao"));
    ui->grid->setItem(i, 0, Celula(p.S("documento"), true));
    // A date that converts to zero or less leaves the cell blank instead of showing a meaningless
    // day.
    ui->grid->setItem(i, 1, Celula(data > 0 ? FormatDateTime("dd/mm/yyyy hh:nn", data) : ""));
    ui->grid->setItem(i, 2, Celula(p.S("nome")));
    ui->grid->setItem(i, 3, Celula(p.S("n_prazo")));
    ui->grid->setItem(i, 4, Celula(p.S("n_vendedor")));
    ui->grid->setItem(i, 5, Celula(FormatFloat(mascara, p.F("total_nota")), true));
    ui->grid->setItem(i, 6, Celula(p.S("comanda")));
  }
  if (lista.Count()) ui->grid->setCurrentCell(0, 0);
  ui->grid->setFocus(Qt::OtherFocusReason);
}

void TfrmImportarPreVenda::acConfirmarExecute() {
  // With three pre-sales and no current cell, currentRow() gives -1 and the next line turns it
  // into 0, the first row. With an empty list -1 itself goes to Confirmar.
  int linha = importar_.Lista.Count() ? ui->grid->currentRow() : -1;
  if (importar_.Lista.Count() && linha < 0) linha = 0;
  try {
    importar_.Confirmar(linha);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(std::string("Erro :") + e.what());
  }
  // After an abort or an error the list stays open for another choice.
  if (importar_.Confirmado) accept();
}
