/*
 * Builds one return from a sale. A typed number or a product search leads to CarregarVenda, which
 * loads the sale into Devolucao, swaps the top panel for the sale's panels and has the items
 * chosen. Devolucao.Dados is the state behind the screen: Incluir and Remover work through
 * Devolucao, and CarregarTela then redraws the fields and the grid from it. carregada_ is set by
 * the first successful load and is required for removing and confirming.
 */
#include "view.devolucao.criar.h"

#include <QAction>
#include <QHeaderView>
#include <QLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

#include "dialogos.h"
#include "gui.textos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "gui.entertab.h"
#include "model.devolucao.selecao.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.devolucao.criar.h"

Tf_devolucaoCriar::Tf_devolucaoCriar(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tf_devolucaoCriar>()) {
  ui->setupUi(this);
  for (QWidget* w : {static_cast<QWidget*>(ui->lbl_banner), static_cast<QWidget*>(ui->pnlDados),
                     static_cast<QWidget*>(ui->pnlItens)})
    w->setVisible(false);
  // The button calls Confirmar directly and not through the action, so both must be switched off
  // here and on again after a load.
  ui->ac_confirmar->setEnabled(false);
  ui->bt_confirmar->setEnabled(false);
  auto* enter = new TEnterTab(this);
  // Enter keeps its own use in these fields: it loads the sale, searches by product, or breaks a
  // line in the remark.
  enter->Ignorar(ui->ed_protocolo);
  enter->Ignorar(ui->ed_produtoID);
  enter->Ignorar(ui->mm_obs);
  ui->ed_protocolo->installEventFilter(this);
  ui->ed_produtoID->installEventFilter(this);
  ui->gridItens->installEventFilter(this);
  addAction(ui->ac_confirmar);
  addAction(ui->ac_remover);
  connect(ui->ac_confirmar, &QAction::triggered, this, &Tf_devolucaoCriar::Confirmar);
  connect(ui->bt_confirmar, &QPushButton::clicked, this, &Tf_devolucaoCriar::Confirmar);
  connect(ui->ac_remover, &QAction::triggered, this, &Tf_devolucaoCriar::Remover);
  connect(ui->bt_cancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->bt_incluir, &QPushButton::clicked, this, &Tf_devolucaoCriar::Incluir);
  connect(ui->bt_produto, &QPushButton::clicked, this, &Tf_devolucaoCriar::LocalizarPorProduto);
}

Tf_devolucaoCriar::~Tf_devolucaoCriar() = default;

void Tf_devolucaoCriar::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ui->ed_protocolo->setFocus();
  AjustarTamanhos();
}

void Tf_devolucaoCriar::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  AjustarTamanhos();
}

// Runs on show, on resize and once more when a load reveals the panels, because their real widths
// count only while they are visible.
void Tf_devolucaoCriar::AjustarTamanhos() {
  // Hidden panels have no width of their own yet: they will take the window's.
  const int largura = width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
  const int painel = ui->pnlDados->isVisible() ? ui->pnlDados->width() : largura;
  const int grade = ui->gridItens->isVisible() ? ui->gridItens->viewport()->width() : largura - 4;
  const TLayoutDevolucao l = CalcularLayoutDevolucao(width(), height(), painel, grade);
  QFont f = font();
  f.setPointSize(l.Fonte);
  for (QWidget* w : {static_cast<QWidget*>(ui->lbl_banner), static_cast<QWidget*>(ui->pnlDados),
                     static_cast<QWidget*>(ui->gridItens)})
    w->setFont(f);
  // The minimums here and below keep the banner and the columns readable when a small window
  // yields tiny or negative sizes.
  ui->lbl_banner->setFixedHeight(std::max(l.AlturaBanner, 20));
  // Column 3, the description, is left out because its width is computed apart. From there on the
  // indexes shift by one: computed width 3 goes to grid column 4.
  static const int kColunas[8] = {0, 1, 2, 4, 5, 6, 7, 8};  // the grid column of each computed width
  for (int i = 0; i < 8; ++i) ui->gridItens->setColumnWidth(kColunas[i], std::max(l.Colunas[static_cast<size_t>(i)], 40));
  ui->gridItens->setColumnWidth(3, std::max(l.Descricao, 120));
}

bool Tf_devolucaoCriar::eventFilter(QObject* alvo, QEvent* evento) {
  // Remembers the number as it was on entering the field, so that Enter loads only a changed one.
  // With "15" already loaded, Enter on "15" does nothing, while "16" loads.
  if (alvo == ui->ed_protocolo && evento->type() == QEvent::FocusIn)
    protocoloAoEntrar_ = ui->ed_protocolo->text().toStdString();
  if (evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && alvo == ui->ed_protocolo) {
      if (ui->ed_protocolo->text().toStdString() != protocoloAoEntrar_) CarregarVenda();
      // The key is consumed even when nothing is loaded, so it does not go on to the dialog's own
      // handling of Enter.
      return true;
    }
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && alvo == ui->ed_produtoID) {
      LocalizarPorProduto();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

void Tf_devolucaoCriar::CarregarVenda() {
  const std::string venda = ui->ed_protocolo->text().toStdString();
  protocoloAoEntrar_ = venda;
  // After a failed load both the field and the remembered number are emptied. Typing the same
  // number again then differs from the empty text, and Enter tries it once more.
  if (!Devolucao.CarregarVenda(venda)) {
    ui->ed_protocolo->clear();
    protocoloAoEntrar_.clear();
    ui->ed_protocolo->setFocus();
    return;
  }
  // Draws the sale before the items are chosen; the second call, after SelecionarItens, shows the
  // choice.
  CarregarTela();
  ui->pnlTopo->setVisible(false);
  for (QWidget* w : {static_cast<QWidget*>(ui->lbl_banner), static_cast<QWidget*>(ui->pnlDados),
                     static_cast<QWidget*>(ui->pnlItens)})
    w->setVisible(true);
  carregada_ = true;
  // Must follow the setVisible calls, or the sizes would still be computed from the window's width
  // instead of the panels'.
  AjustarTamanhos();
  ui->ac_confirmar->setEnabled(true);
  ui->bt_confirmar->setEnabled(true);
  Devolucao.SelecionarItens();
  CarregarTela();
  ui->gridItens->setFocus();
}

void Tf_devolucaoCriar::LocalizarPorProduto() {
  {
    std::lock_guard l(Sessao->Trava());
    // Emptied first, so that closing the search without a pick reads back as empty and not as an
    // earlier result. The lock is let go before the dialog opens, so other users of the session do
    // not wait for the operator.
    Sessao->RetornoId.clear();
  }
  dialogos().AbrirModal("Tf_devolucaoLocalizaVenda", TJsonObject().Put("produto", ui->ed_produtoID->text().toStdString()));
  std::string venda;
  {
    std::lock_guard l(Sessao->Trava());
    venda = Trim(Sessao->RetornoId);
  }
  if (venda.empty()) return;
  ui->ed_protocolo->setText(Q(venda));
  protocoloAoEntrar_.clear();
  CarregarVenda();
}

void Tf_devolucaoCriar::Incluir() {
  Devolucao.CarregarVenda(ui->ed_protocolo->text().toStdString());
  Devolucao.SelecionarItens();
  CarregarTela();
}

void Tf_devolucaoCriar::Remover() {
  const int linha = ui->gridItens->currentRow();
  TJsonArray itens = Devolucao.Dados.A("selecionado");
  // Grid row n shows entry n of "selecionado", so the row serves as index. With no current row it
  // is -1, which is refused like a row past the end.
  if (!carregada_ || linha < 0 || linha >= itens.Count()) return;
  TJsonObject item = itens.O(linha);
  if (!dialogos().Perguntar("Remover Item " + item.S("descricao"), TTipoMensagem::Aviso)) return;
  // The removal goes by the sale item's id, not by the row, so it does not depend on the position
  // in the grid.
  Devolucao.RemoverItem(std::to_string(item.I("venda_item_id")));
  CarregarTela();
}

void Tf_devolucaoCriar::Confirmar() {
  // salvando_ turns away a second F6 or click that arrives while Salvar is still running, which
  // would otherwise save again.
  if (!carregada_ || salvando_) return;
  salvando_ = true;
  Devolucao.Obs = ui->mm_obs->toPlainText().toStdString();
  const bool salvo = Devolucao.Salvar();
  salvando_ = false;
  // When Salvar returns false the dialog stays open, with the chosen items and the remark still in
  // place.
  if (salvo) accept();
}

void Tf_devolucaoCriar::CarregarTela() {
  TJsonObject& d = Devolucao.Dados;
  const std::string total = Sessao->GetMascaraTotalizador(true), qtde = Sessao->GetMascaraQuantidade(),
                    unitario = Sessao->GetMascaraUnitario(true), perc = Sessao->GetMascaraPercentual(false);
  ui->ed_data->setText(DataHoraLocal(TextoDe(d, "data_emissao")));
  ui->ed_documento->setText(Q(TextoDe(d, "documento")));
  ui->ed_tipo->setText(Q(TextoDe(d, "n_modelo_documento")));
  ui->ed_prazo->setText(Q(TextoDe(d, "n_prazo")));
  ui->ed_meio->setText(Q(TextoDe(d, "n_meio_pagamento")));
  ui->ed_valor->setText(Q(FormatFloat(total, d.F("total_nota"))));
  ui->ed_cliente->setText(Q(TextoDe(d, "n_cliente")));
  ui->ed_vendedor->setText(Q(TextoDe(d, "n_vendedor")));
  ui->ed_loja->setText(Q(TextoDe(d, "n_unidade")));
  TJsonValor totais = d.Ler("total");
  // A total that is missing or not an object is replaced by an empty object, so the reads below
  // still have an object to work on.
  TJsonObject t = totais.IsObject() ? totais.AsObject() : TJsonObject();
  ui->ed_total->setText(Q(FormatFloat(total, t.F("selecionado"))));
  ui->ed_totalItens->setText(Q(FormatFloat(qtde, t.F("registro"))));

  TJsonArray itens = d.A("selecionado");
  ui->gridItens->setUpdatesEnabled(false);
  ui->gridItens->setRowCount(itens.Count());
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject l = itens.O(i);
    // In grid column order, 0 to 8. The loop's limit, the alignment test and the width table in
    // AjustarTamanhos all depend on these positions.
    const QString celulas[] = {QString::number(l.I("produto_id")), Q(FormatFloat(qtde, l.F("quantidade"))),
                               Q(l.S("n_unidade")), Q(l.S("descricao")), Q(l.S("n_marca")),
                               Q(FormatFloat(unitario, l.F("valor_unitario"))),
                               Q(FormatFloat(perc, l.F("aliq_desconto"))), Q(FormatFloat(unitario, l.F("valor_final"))),
                               Q(FormatFloat(total, l.F("sub_total")))};
    for (int c = 0; c < 9; ++c) {
      auto* item = new QTableWidgetItem(celulas[c]);
      // Right-aligns the figures: the quantity in column 1 and, from column 5 on, prices, discount
      // and subtotal.
      if (c == 1 || c >= 5) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      ui->gridItens->setItem(i, c, item);
    }
  }
  // Each redraw goes back to the first row, also after a removal, so Delete has a target as long
  // as an item remains.
  if (itens.Count() > 0) ui->gridItens->selectRow(0);
  ui->gridItens->setUpdatesEnabled(true);
}
