/*
 * Shows one instalment, found by its index linha_ in crediario_.Modelo.Pendencias(), and writes
 * the operator's choices back through the controller. The waiver box changes the controller as it
 * is toggled and Mostrar reads the row again; the paid amount reaches it in Confirmar, just before
 * the dialog accepts. The controller is held by reference, so it must outlive the dialog, and at()
 * throws if the index is out of range.
 */
#include "uf_crediarioBaixa.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>

#include "controller.crediario.h"
#include "dialogos.h"
#include "talmera_pdv.sessao.h"
#include "ui_uf_crediarioBaixa.h"
#include "valores.h"

namespace {
QString Valor(Currency c) {
  return QString::fromStdString(FormatFloat(Sessao->GetMascaraTotalizador(false), CurrencyParaDouble(c)));
}
}  // namespace

Tf_crediarioBaixa::Tf_crediarioBaixa(TControllerCrediario& crediario, size_t linha, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_crediarioBaixa>()), crediario_(crediario), linha_(linha) {
  ui->setupUi(this);
  QFont f = ui->edt_valor_pagar->font();
  f.setBold(true);
  ui->edt_valor_pagar->setFont(f);
  ui->edt_valor_pagar->setStyleSheet("QLineEdit { background: #fff4c2; }");
  ui->edt_valor_pago->installEventFilter(this);
  connect(ui->ck_dispensa_juros, &QCheckBox::toggled, this, [this](bool marcado) {
    crediario_.AlterarDispensa(linha_, marcado);
    Mostrar();
  });
  connect(ui->bt_confirmar, &QPushButton::clicked, this, &Tf_crediarioBaixa::Confirmar);
  connect(ui->bt_sair, &QPushButton::clicked, this, &QDialog::reject);
  Mostrar();
  // Filled here and not in Mostrar, so toggling the waiver keeps what was already typed.
  ui->edt_valor_pago->setText(Valor(crediario_.Modelo.Pendencias().at(linha_).valor_pago));
}

Tf_crediarioBaixa::~Tf_crediarioBaixa() = default;

void Tf_crediarioBaixa::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  ui->edt_valor_pago->setFocus();
  ui->edt_valor_pago->selectAll();
}

bool Tf_crediarioBaixa::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->edt_valor_pago && evento->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      Confirmar();
      // Consumes the key; passed on, Enter could also press the dialog's default button.
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

void Tf_crediarioBaixa::Mostrar() {
  const TLinhaPendencia& l = crediario_.Modelo.Pendencias().at(linha_);
  ui->edt_valor->setText(Valor(l.valor));
  ui->edt_valor_juros->setText(Valor(l.valor_juros));
  ui->edt_valor_multa->setText(Valor(l.valor_multa));
  ui->edt_valor_desconto->setText(Valor(l.valor_desconto));
  ui->edt_valor_pagar->setText(Valor(l.valor_pagar));
  // Without the blocker, setChecked could emit toggled, which would call AlterarDispensa and come
  // back into this method.
  QSignalBlocker b(ui->ck_dispensa_juros);
  ui->ck_dispensa_juros->setChecked(l.dispensa_juros);
}

void Tf_crediarioBaixa::Confirmar() {
  const std::string texto = ui->edt_valor_pago->text().trimmed().toStdString();
  // An empty text or "-5" skips the parser, so this zero is what AlterarPago receives.
  Currency valor = 0;
  // Negative or empty leaves the instalment out; anything else must read.
  if (!texto.empty() && texto[0] != '-' && !LerValorDigitado(texto, TSinal::NaoNegativo, kValorMaximo, valor)) {
    dialogos().Erro("Valor inválido: " + texto);
    ui->edt_valor_pago->setFocus();
    return;
  }
  crediario_.AlterarPago(linha_, valor);
  accept();
}
