/*
 * Puts a payment frame over liquidacao_.Pagamento, the same object that liquidacao_.Receber()
 * settles, so the frame and the settlement share one state. The TLiquidacao is held by reference
 * and must outlive the window.
 */
#include "uf_liquidacao.h"

#include <QAction>
#include <QPushButton>

#include "controller.crediario.h"
#include "frame.pagamento.h"
#include "ui_uf_liquidacao.h"

Tf_liquidacao::Tf_liquidacao(TLiquidacao& liquidacao, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_liquidacao>()), liquidacao_(liquidacao) {
  ui->setupUi(this);
  frame_ = new TframePagamento(ui->areaPagamento, &liquidacao_.Pagamento);
  ui->layoutPagamento->addWidget(frame_);
  addAction(ui->ac_receber);
  connect(ui->ac_receber, &QAction::triggered, this, &Tf_liquidacao::Receber);
  connect(ui->bt_receber, &QPushButton::clicked, this, &Tf_liquidacao::Receber);
  connect(ui->bt_fechar, &QPushButton::clicked, this, &QDialog::reject);
}

Tf_liquidacao::~Tf_liquidacao() = default;

void Tf_liquidacao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Each showing starts unconfirmed, with the frame loaded again from the customer and the amount
  // due.
  liquidacao_.Confirmado = false;
  frame_->Iniciar(1, liquidacao_.ClienteId, liquidacao_.ValorReceber);
  frame_->FocarFormas();
}

void Tf_liquidacao::Receber() {
  // A false result keeps the window open.
  if (liquidacao_.Receber()) accept();
}
