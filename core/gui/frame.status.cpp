/*
 * Passes the combo's text changes on as statusMudou and gives the current text in lower case.
 */
#include "frame.status.h"

#include "formatacao.h"
#include "ui_frame.status.h"

TFrame2::TFrame2(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrame2>()) {
  ui->setupUi(this);
  // The first item added to an empty combo becomes current, so filling it already emits
  // statusMudou.
  connect(ui->cb_status, &QComboBox::currentTextChanged, this, &TFrame2::statusMudou);
}

TFrame2::~TFrame2() = default;

QComboBox* TFrame2::Combo() const { return ui->cb_status; }

std::string TFrame2::GetStatus() const { return AnsiLowerCase(ui->cb_status->currentText().toStdString()); }
