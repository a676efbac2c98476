/*
 * Fills a combo box from a selection list, with each company's key as the item's data, and gives
 * the key of the current item back as text.
 */
#include "frame.empresa.h"

#include <QSignalBlocker>

#include "model.selecao.h"
#include "ui_frame.empresa.h"

TFrame1::TFrame1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFrame1>()) {
  ui->setupUi(this);
  connect(ui->RxDBLookupCombo1, &QComboBox::currentIndexChanged, this, &TFrame1::empresaMudou);
}

TFrame1::~TFrame1() = default;

void TFrame1::CarregarEmpresas(bool comConsolidado) {
  TListaSelecao lista = ::CarregarEmpresas(comConsolidado);
  // With the combo's signals blocked, refilling emits no empresaMudou, so a host that needs the
  // starting company reads it after this call.
  QSignalBlocker quieto(ui->RxDBLookupCombo1);
  ui->RxDBLookupCombo1->clear();
  for (const auto& item : lista.Itens)
    ui->RxDBLookupCombo1->addItem(QString::fromStdString(item.Descricao), QVariant::fromValue<qlonglong>(item.Id));
  // A Selecionado of 0 leaves the combo without a choice (index -1), and GetEmpresaId then returns
  // "".
  ui->RxDBLookupCombo1->setCurrentIndex(
      lista.Selecionado == 0 ? -1 : ui->RxDBLookupCombo1->findData(QVariant::fromValue<qlonglong>(lista.Selecionado)));
}

std::string TFrame1::GetEmpresaId() const {
  if (ui->RxDBLookupCombo1->currentIndex() < 0) return "";
  return TextoChaveSelecao(ui->RxDBLookupCombo1->currentData().toLongLong());
}

QComboBox* TFrame1::Combo() const { return ui->RxDBLookupCombo1; }
QLabel* TFrame1::Rotulo() const { return ui->lbl_empresa; }
