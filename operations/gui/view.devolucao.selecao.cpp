/*
 * Lets the operator tick items of a sale and set how much of each to return, then hands the choice
 * to the TDevolucao given to CarregarItens. Selecao holds the state and the grid mirrors it, row i
 * standing for Selecao.Itens[i]. An edit goes through CelulaMudou into Selecao, and MostrarLinha
 * then writes the row back as Selecao has it. The form's own writes emit cellChanged too, so
 * mostrando_ marks them to be ignored.
 */
#include "view.devolucao.selecao.h"

#include <QAction>
#include <QHeaderView>
#include <QTableWidget>

#include "controller.devolucao.h"
#include "formatacao.h"
#include "gui.textos.h"
#include "funcoes.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.devolucao.selecao.h"

namespace {

// Clears just the editable flag, so the cell can still be selected. The table owns the item once
// setItem receives it.
QTableWidgetItem* Fixo(const QString& texto, bool direita = false) {
  auto* item = new QTableWidgetItem(texto);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  if (direita) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return item;
}

}  // namespace

Tf_devolucaoSeleciona::Tf_devolucaoSeleciona(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_devolucaoSeleciona>()) {
  ui->setupUi(this);
  ui->gridSelecao->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
  ui->gridSelecao->setColumnWidth(0, 32);
  ui->gridDevolvidos->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
  addAction(ui->acConfirmar);
  connect(ui->acConfirmar, &QAction::triggered, this, &Tf_devolucaoSeleciona::Confirmar);
  connect(ui->bt_confirmar, &QPushButton::clicked, this, &Tf_devolucaoSeleciona::Confirmar);
  connect(ui->bt_sair, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->gridSelecao, &QTableWidget::cellChanged, this, &Tf_devolucaoSeleciona::CelulaMudou);
}

Tf_devolucaoSeleciona::~Tf_devolucaoSeleciona() = default;

void Tf_devolucaoSeleciona::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ui->abas->setCurrentIndex(0);
  ui->gridSelecao->setFocus();
  // Column 2 is the quantity to return, the one text cell of the row that MostrarLinha leaves
  // editable.
  if (ui->gridSelecao->rowCount() > 0) ui->gridSelecao->setCurrentCell(0, 2);
}

void Tf_devolucaoSeleciona::CarregarItens(TDevolucao& devolucao) {
  // Keeps the address, not a copy: the TDevolucao has to live until Confirmar has used it.
  devolucao_ = &devolucao;
  Selecao.Carregar(devolucao.Dados);
  // Stays set through both grids; without it each cell written would come back through CelulaMudou
  // as an edit.
  mostrando_ = true;
  ui->gridSelecao->setRowCount(static_cast<int>(Selecao.Itens.size()));
  for (int i = 0; i < static_cast<int>(Selecao.Itens.size()); ++i) MostrarLinha(i);
  const std::string qtde = Sessao->GetMascaraQuantidade(), unitario = Sessao->GetMascaraUnitario(true);
  ui->gridDevolvidos->setRowCount(Selecao.Devolvidos.Count());
  for (int i = 0; i < Selecao.Devolvidos.Count(); ++i) {
    TJsonObject d = Selecao.Devolvidos.O(i);
    const QString celulas[] = {DataHoraLocal(d.S("data_emissao")), QString::number(d.I("produto_id")),
                               Q(FormatFloat(qtde, d.F("quantidade"))), Q(d.S("n_unidade")), Q(d.S("descricao")),
                               Q(FormatFloat(unitario, d.F("valor_unitario"))), QString::number(d.I("devolucao_id"))};
    for (int c = 0; c < 7; ++c) ui->gridDevolvidos->setItem(i, c, Fixo(celulas[c], c == 2 || c == 5));
  }
  mostrando_ = false;
}

void Tf_devolucaoSeleciona::MostrarLinha(int i) {
  const TItemSelecao& s = Selecao.Itens[static_cast<size_t>(i)];
  // Restores the earlier value instead of clearing it: called from CarregarItens the flag must
  // stay true for the rows that follow, called from CelulaMudou it goes back to false.
  const bool antes = mostrando_;
  mostrando_ = true;
  auto* marca = new QTableWidgetItem();
  // No ItemIsEditable: the box can be toggled, but the cell takes no text.
  marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
  marca->setCheckState(s.Check ? Qt::Checked : Qt::Unchecked);
  ui->gridSelecao->setItem(i, 0, marca);
  ui->gridSelecao->setItem(i, 1, Fixo(QString::number(s.ProdutoId)));
  auto* devolver = new QTableWidgetItem(Q(FormatFloat(Sessao->GetMascaraQuantidade(), s.Devolver)));
  devolver->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ui->gridSelecao->setItem(i, 2, devolver);
  ui->gridSelecao->setItem(i, 3, Fixo(Q(FormatFloat(Sessao->GetMascaraQuantidade(), s.Quantidade)), true));
  ui->gridSelecao->setItem(i, 4, Fixo(Q(s.Unidade)));
  ui->gridSelecao->setItem(i, 5, Fixo(Q(s.Descricao)));
  ui->gridSelecao->setItem(i, 6, Fixo(Q(FormatFloat(Sessao->GetMascaraUnitario(true), s.ValorUnitario)), true));
  mostrando_ = antes;
}

void Tf_devolucaoSeleciona::CelulaMudou(int linha, int coluna) {
  if (mostrando_ || linha < 0 || linha >= static_cast<int>(Selecao.Itens.size())) return;
  const size_t i = static_cast<size_t>(linha);
  if (coluna == 0) {
    Selecao.Marcar(i, ui->gridSelecao->item(linha, 0)->checkState() == Qt::Checked);
  } else if (coluna == 2) {
    double v = 0;
    // Text that is no number and a negative one both count as 0, so "abc" and "-3" each store 0.
    if (!TryStrToFloat(ui->gridSelecao->item(linha, 2)->text().toStdString(), v) || v < 0) v = 0;
    Selecao.Itens[i].Devolver = v;
    // Postar works on the quantity just stored, so it comes after it; MostrarLinha below then
    // replaces the typed text with the resulting values.
    Selecao.Postar(i);
  } else {
    return;
  }
  MostrarLinha(linha);
}

void Tf_devolucaoSeleciona::Confirmar() {
  TJsonObject corpo;
  // With nothing loaded, or when Corpo returns false, no request is made; the dialog closes as
  // accepted either way.
  if (devolucao_ && Selecao.Corpo(corpo)) devolucao_->AdicionarItem(corpo);
  accept();
}
