#include "uf_configPortaSerial.h"

#include <QStringList>

#include "ui_uf_configPortaSerial.h"

namespace {

// The value of "CHAVE=valor" in the text, "" when absent.
QString Parte(const QString& parametros, const QString& chave) {
  for (const QString& p : parametros.split(u' ', Qt::SkipEmptyParts))
    if (p.section(u'=', 0, 0).compare(chave, Qt::CaseInsensitive) == 0) return p.section(u'=', 1);
  return QString();
}

void Escolher(QComboBox* lista, const QString& valor) {
  int i = lista->findText(valor, Qt::MatchFixedString);
  if (i >= 0) lista->setCurrentIndex(i);
}

}  // namespace

Tf_configPortaSerial::Tf_configPortaSerial(const std::string& porta, const std::string& parametros, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_configPortaSerial>()) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui->edPorta->setText(QString::fromStdString(porta));
  ui->cbBaud->setCurrentText(QStringLiteral("9600"));
  ui->cbDados->setCurrentText(QStringLiteral("8"));
  QString p = QString::fromStdString(parametros);
  Escolher(ui->cbBaud, Parte(p, QStringLiteral("BAUD")));
  Escolher(ui->cbDados, Parte(p, QStringLiteral("DATA")));
  Escolher(ui->cbParidade, Parte(p, QStringLiteral("PARITY")));
  Escolher(ui->cbParada, Parte(p, QStringLiteral("STOP")));
  Escolher(ui->cbControle, Parte(p, QStringLiteral("HANDSHAKE")));
  connect(ui->botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui->botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

Tf_configPortaSerial::~Tf_configPortaSerial() = default;

std::string Tf_configPortaSerial::Porta() const { return ui->edPorta->text().trimmed().toStdString(); }

std::string Tf_configPortaSerial::Parametros() const {
  return QStringLiteral("BAUD=%1 DATA=%2 PARITY=%3 STOP=%4 HANDSHAKE=%5")
      .arg(ui->cbBaud->currentText(), ui->cbDados->currentText(), ui->cbParidade->currentText(),
           ui->cbParada->currentText(), ui->cbControle->currentText())
      .toStdString();
}
