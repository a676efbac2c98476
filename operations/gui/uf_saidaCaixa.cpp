/*
 * Collects a person, an amount and a remark, and sends them as one cash movement in the
 * background. Confirmar builds the request body and starts the call; Concluir handles the reply
 * and closes the dialog if the movement was recorded. The person field is checked on leaving it,
 * through eventFilter and SairDoCodigo, with UltimoCodigo telling whether the code changed.
 */
#include "uf_saidaCaixa.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "controller.caixa.h"
#include "dialogos.h"
#include "formularios.qt.h"
#include "frame.cliente.localiza.h"
#include "gui.entertab.h"
#include "gui.segundoplano.h"
#include "ui_uf_saidaCaixa.h"

Tf_saidaCaixa::Tf_saidaCaixa(const std::string& tipo, const std::string& caixaId, QWidget* parent)
    : QDialog(parent), Tipo(tipo), CaixaId(caixaId), ui(std::make_unique<Ui::Tf_saidaCaixa>()) {
  ui->setupUi(this);
  // Any tipo other than "sangria" gets the supply title.
  setWindowTitle(Tipo == "sangria" ? "Sangria de Caixa" : "Suprimento de Caixa");
  ui->framePessoa->Rotulo()->setText("Relacionado");
  // A number with "," for decimals, up to 999999999999.
  ui->edt_valor->setValidator(
      new QRegularExpressionValidator(QRegularExpression("^[0-9]{0,12}(,[0-9]{0,2})?$"), ui->edt_valor));
  ui->lbl_aguarde->setVisible(false);
  addAction(ui->ac_confirma);
  new TEnterTab(this);
  ui->framePessoa->CampoCodigo()->installEventFilter(this);
  connect(ui->ac_confirma, &QAction::triggered, this, &Tf_saidaCaixa::Confirmar);
  connect(ui->bt_confirma, &QPushButton::clicked, this, &Tf_saidaCaixa::Confirmar);
  connect(ui->bt_cancelar, &QPushButton::clicked, this, &QDialog::reject);
  QWidget::setTabOrder(ui->framePessoa->CampoCodigo(), ui->edt_valor);
}

Tf_saidaCaixa::~Tf_saidaCaixa() {
  // Takes back the cursor pushed by Aguardar(true) if the dialog goes away during a wait.
  if (aguardando_) QApplication::restoreOverrideCursor();
}

void Tf_saidaCaixa::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ui->mm_obs->clear();
  ui->framePessoa->CampoCodigo()->setFocus();
}

bool Tf_saidaCaixa::eventFilter(QObject* alvo, QEvent* evento) {
  QLineEdit* codigo = ui->framePessoa->CampoCodigo();
  if (alvo == codigo && evento->type() == QEvent::FocusIn) UltimoCodigo = codigo->text().toStdString();
  if (alvo == codigo && evento->type() == QEvent::FocusOut) {
    // Leaving for another window (the search itself, a message) is not
    // leaving the field.
    Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
    if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && isVisible() && !SairDoCodigo())
      QTimer::singleShot(0, codigo, [codigo] { codigo->setFocus(); });
  }
  return QDialog::eventFilter(alvo, evento);
}

// Tells whether the focus may leave the code field. Entered with "12" and left with "12", it
// passes without a search; changed to "15", or left empty, it goes through Localizar. An aborted
// search counts as not found.
bool Tf_saidaCaixa::SairDoCodigo() {
  std::string codigo = ui->framePessoa->CampoCodigo()->text().toStdString();
  if (codigo == UltimoCodigo && !UltimoCodigo.empty()) return true;
  bool achou = false;
  try {
    achou = ui->framePessoa->Localizar();
  } catch (const EAbortar&) {
  }
  // Read again after the search, so leaving once more with this same code doesn't repeat it.
  UltimoCodigo = ui->framePessoa->CampoCodigo()->text().toStdString();
  return achou;
}

void Tf_saidaCaixa::Confirmar() {
  if (aguardando_) return;
  TJsonObject corpo;
  try {
    corpo = CorpoSaidaCaixa(ui->framePessoa->CampoCodigo()->text().toStdString(),
                            ui->edt_valor->text().toStdString(), ui->mm_obs->toPlainText().toStdString());
  } catch (const EAbortar&) {
    return;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    ui->edt_valor->setFocus();
    return;
  }
  Aguardar(true);
  // Copies for the worker, which must not touch the dialog's members.
  std::string caixa = CaixaId, tipo = Tipo;
  ExecutarEmSegundoPlano<TRespostaCaixa>(
      this, [caixa, tipo, corpo] { return EnviarSaidaCaixa(caixa, tipo, corpo); },
      [this](const TRespostaCaixa& r) { Concluir(r); });
}

void Tf_saidaCaixa::Concluir(const TRespostaCaixa& resposta) {
  Aguardar(false);
  // Stays false on an abort, so the dialog remains open with its fields for another try.
  bool registrado = false;
  try {
    registrado = ConcluirSaidaCaixa(Tipo, resposta);
  } catch (const EAbortar&) {
  }
  emit respostaTratada();
  if (registrado) accept();
}

void Tf_saidaCaixa::Aguardar(bool sim) {
  aguardando_ = sim;
  ui->bt_confirma->setEnabled(!sim);
  ui->ac_confirma->setEnabled(!sim);
  ui->lbl_aguarde->setVisible(sim);
  if (sim)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}
