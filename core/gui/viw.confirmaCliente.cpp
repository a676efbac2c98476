/*
 * Lists the people given to the constructor and lets the dialog be accepted only while the typed
 * text passes ConfirmaDuplicar. Each edit updates the confirm action and its button together;
 * confirming sets the flag that the caller reads through Confirmado() after exec(), and closing in
 * another way leaves it false.
 */
#include "viw.confirmaCliente.h"

#include <QShowEvent>

#include "gui.modelo.consulta.h"
#include "model.pessoa.h"
#include "ui_viw.confirmaCliente.h"

TfrmConfirmaCliente::TfrmConfirmaCliente(TJsonArray pessoas, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmConfirmaCliente>()) {
  ui->setupUi(this);
  setWindowTitle("Talmera :: Confirmar");
  cdsCliente = new TModeloConsulta({{"id", "ID", true, 70, TTipoColunaGrid::Numero},
                                    {"razao", "Razão", true, 260},
                                    {"fantasia", "Fantasia", true, 200},
                                    {"apelido", "Apelido", true, 140}},
                                   this);
  // The values go in the order of the columns declared above, so a change to one list must be made
  // in the other.
  std::vector<std::vector<TValorSQL>> linhas;
  for (int i = 0; i < pessoas.Count(); ++i) {
    TJsonObject p = pessoas.O(i);
    linhas.push_back({TValorSQL(p.Ler("id").AsInteger()), TValorSQL(p.Ler("razao").AsString()),
                      TValorSQL(p.Ler("fantasia").AsString()), TValorSQL(p.Ler("apelido").AsString())});
  }
  cdsCliente->CarregarLinhas(std::move(linhas));
  ConfigurarGrid(ui->DBGrid1, cdsCliente, *cdsCliente);
  if (cdsCliente->rowCount() > 0) ui->DBGrid1->setCurrentIndex(cdsCliente->index(0, 0));

  ui->edtDuplicar->clear();
  // Set by hand, because the field's signal is connected only further down and clear() on an empty
  // field emits nothing.
  ui->acConfirmar->setEnabled(false);
  ui->btConfirmar->setEnabled(false);
  for (QAction* a : {ui->acConfirmar, ui->acFechar}) addAction(a);
  connect(ui->edtDuplicar, &QLineEdit::textChanged, this, &TfrmConfirmaCliente::edtDuplicarChange);
  connect(ui->acConfirmar, &QAction::triggered, this, &TfrmConfirmaCliente::acConfirmarExecute);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btConfirmar, &QPushButton::clicked, ui->acConfirmar, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, ui->acFechar, &QAction::trigger);
}

TfrmConfirmaCliente::~TfrmConfirmaCliente() = default;

void TfrmConfirmaCliente::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  if (!evento->spontaneous()) ui->edtDuplicar->setFocus();
}

// The button is tied to the action only by its click, not by its enabled state, so both have to be
// set.
void TfrmConfirmaCliente::edtDuplicarChange() {
  bool pode = ConfirmaDuplicar(ui->edtDuplicar->text().toStdString());
  ui->acConfirmar->setEnabled(pode);
  ui->btConfirmar->setEnabled(pode);
}

void TfrmConfirmaCliente::acConfirmarExecute() {
  if (!ui->acConfirmar->isEnabled()) return;
  // Set before accept(), which ends the exec() the caller is waiting in.
  Confirmado_ = true;
  accept();
}
