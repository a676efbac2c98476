/*
 * Offers the price tables in a combo box, with each table's id as the item's data, and reads the
 * id of the current item back.
 */
#include "frame.tabelaPrecos.h"

#include <QSignalBlocker>

#include "model.selecao.h"
#include "ui_frame.tabelaPrecos.h"

Tframe_tabelasPrecos::Tframe_tabelasPrecos(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::Tframe_tabelasPrecos>()) {
  ui->setupUi(this);
  connect(ui->DBLookupComboBox1, &QComboBox::currentIndexChanged, this, &Tframe_tabelasPrecos::tabelaMudou);
}

Tframe_tabelasPrecos::~Tframe_tabelasPrecos() = default;

void Tframe_tabelasPrecos::CarregarTabelas() {
  TListaSelecao lista = CarregarTabelasPreco();
  // Refilling stays silent: tabelaMudou reports changes made after the list is loaded, not the
  // preselection.
  QSignalBlocker quieto(ui->DBLookupComboBox1);
  ui->DBLookupComboBox1->clear();
  for (const auto& item : lista.Itens)
    ui->DBLookupComboBox1->addItem(QString::fromStdString(item.Descricao), QVariant::fromValue<qlonglong>(item.Id));
  // findData gives -1 when the preset table is not in the list; the combo then shows no choice and
  // GetTabelaPrecoId returns 0.
  ui->DBLookupComboBox1->setCurrentIndex(ui->DBLookupComboBox1->findData(QVariant::fromValue<qlonglong>(lista.Selecionado)));
}

int Tframe_tabelasPrecos::GetTabelaPrecoId() const {
  if (ui->DBLookupComboBox1->currentIndex() < 0) return 0;
  return static_cast<int>(ui->DBLookupComboBox1->currentData().toLongLong());
}

QComboBox* Tframe_tabelasPrecos::Combo() const { return ui->DBLookupComboBox1; }
