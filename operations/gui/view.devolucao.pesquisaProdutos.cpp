/*
 * Asks TDevolucao for the sales that match the period, company, salesperson and product on the
 * form, and leaves the chosen one's venda_id in Sessao->RetornoId. linhas_ holds the last search
 * in grid order, so a grid row is also the index into linhas_: Buscar fills both and Escolher
 * relies on the match. The period is set on show, before the search that a product given to the
 * constructor starts there. RetornoId is written just before accept(); reject() leaves it as it
 * was.
 */
#include "view.devolucao.pesquisaProdutos.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>

#include "controller.devolucao.h"
#include "formatacao.h"
#include "gui.textos.h"
#include "frame.cliente.localiza.h"
#include "funcoes.h"
#include "model.devolucao.selecao.h"
#include "relogio.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.devolucao.pesquisaProdutos.h"
#include "wcursos.h"

Tf_devolucaoLocalizaVenda::Tf_devolucaoLocalizaVenda(const std::string& produto, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_devolucaoLocalizaVenda>()) {
  ui->setupUi(this);
  ui->frameVendedor->Rotulo()->setText("Vendedor");
  ui->frameVendedor->SetApenasColaboradores(true);
  ui->Frame1_1->CarregarEmpresas(true);
  ui->edtProduto->setText(Q(produto));
  ui->grid->setWordWrap(false);
  ui->grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Column 1 holds "nome" (see celulas in Buscar) and takes the width the other columns leave.
  ui->grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  ui->grid->installEventFilter(this);
  connect(ui->bt_buscar, &QPushButton::clicked, this, &Tf_devolucaoLocalizaVenda::Buscar);
  // F4 searches, as on the lists.
  auto* buscar = new QAction(this);
  buscar->setShortcut(Qt::Key_F4);
  connect(buscar, &QAction::triggered, ui->bt_buscar, &QPushButton::click);
  addAction(buscar);
  ui->bt_buscar->setText("Buscar (F4)");
  connect(ui->bt_fechar, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->grid, &QTableWidget::cellDoubleClicked, this, &Tf_devolucaoLocalizaVenda::Escolher);
  connect(ui->edtProduto, &QLineEdit::returnPressed, this, &Tf_devolucaoLocalizaVenda::Buscar);
}

Tf_devolucaoLocalizaVenda::~Tf_devolucaoLocalizaVenda() = default;

void Tf_devolucaoLocalizaVenda::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  const QDate hoje = QDate::currentDate();
  // The period ends today and starts GetDiasMaximoDevolucao days back: with 30, on 31 March it
  // starts on 1 March.
  ui->dt_inicial->setDate(hoje.addDays(-Sessao->GetDiasMaximoDevolucao()));
  ui->dt_final->setDate(hoje);
  ui->edtProduto->setFocus();
  // A blank product starts no search on show; the button, F4 and Enter in the field still search
  // without one.
  if (!ui->edtProduto->text().trimmed().isEmpty()) Buscar();
}

bool Tf_devolucaoLocalizaVenda::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->grid && evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    // Key_Return is the main key, Key_Enter the keypad's. Returning true consumes the press, which
    // would otherwise go on to the dialog, where Enter can press a default button.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      Escolher();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

void Tf_devolucaoLocalizaVenda::Buscar() {
  const TJsonObject corpo = CorpoLocalizarVenda(
      ui->dt_inicial->date().toString("yyyy-MM-dd").toStdString(), ui->dt_final->date().toString("yyyy-MM-dd").toStdString(),
      ui->Frame1_1->GetEmpresaId(), ui->frameVendedor->GetPessoaId(), ui->edtProduto->text().trimmed().toStdString());
  ui->grid->setRowCount(0);
  TDevolucao d;
  d.ListarVendas(corpo, linhas_);
  const std::string total = Sessao->GetMascaraTotalizador(true);
  ui->grid->setRowCount(linhas_.Count());
  for (int i = 0; i < linhas_.Count(); ++i) {
    TJsonObject l = linhas_.O(i);
    const QString emissao = DataHoraLocal(TextoDe(l, "data_emissao"));
    const QString celulas[] = {emissao, Q(TextoDe(l, "nome")), Q(TextoDe(l, "documento")), Q(TextoDe(l, "n_modelo")),
                               Q(FormatFloat(total, l.F("total_nota"))), Q(TextoDe(l, "n_vendedor")),
                               Q(TextoDe(l, "n_unidade"))};
    for (int c = 0; c < 7; ++c) ui->grid->setItem(i, c, new QTableWidgetItem(celulas[c]));
  }
  // selectRow also makes row 0 current, which is what Escolher reads, so Enter picks the first
  // sale at once.
  if (linhas_.Count() > 0) {
    ui->grid->selectRow(0);
    ui->grid->setFocus();
  }
}

void Tf_devolucaoLocalizaVenda::Escolher() {
  const int linha = ui->grid->currentRow();
  // currentRow is -1 with no row current; the dialog then stays open.
  if (linha < 0 || linha >= linhas_.Count()) return;
  {
    // The inner block releases the lock before accept(), so it is not held while the dialog
    // closes.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = std::to_string(linhas_.O(linha).I("venda_id"));
  }
  accept();
}
