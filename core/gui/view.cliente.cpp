/*
 * Collects a customer's data in a dialog and hands it to TPessoa::CadastroRapido. Each opening
 * starts with empty fields except the phone, which the opener may set before exec. The dialog
 * closes as accepted only when the registration returns true, and the typed name can still be read
 * afterwards through Nome.
 */
#include "view.cliente.h"

#include <QShowEvent>

#include "dialogos.h"
#include "funcoes.h"
#include "gui.entertab.h"
#include "model.pessoa.h"
#include "ui_view.cliente.h"

Tf_clienteRapido::Tf_clienteRapido(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_clienteRapido>()) {
  ui->setupUi(this);
  setWindowTitle("Talmera Store :: Cadastro Cliente");
  for (const auto& p : PaisesFone()) ui->cbCodigoPais->addItem(QString::fromUtf8(p.Nome));
  ui->edtNascimento->setInputMask("99/99/9999;_");
  enterTab_ = new TEnterTab(this);
  ui->edtWhatsApp->installEventFilter(this);

  for (QAction* a : {ui->acSalvar, ui->acFechar}) addAction(a);
  connect(ui->acSalvar, &QAction::triggered, this, &Tf_clienteRapido::acSalvarExecute);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btSalvar, &QPushButton::clicked, ui->acSalvar, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, ui->acFechar, &QAction::trigger);
}

Tf_clienteRapido::~Tf_clienteRapido() = default;

void Tf_clienteRapido::DefinirWhatsApp(const QString& fone) { ui->edtWhatsApp->setText(fone); }

QString Tf_clienteRapido::Nome() const { return ui->edtNome->text(); }

void Tf_clienteRapido::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // A spontaneous show comes from the window system, such as a restore after minimising; clearing
  // then would lose what was typed.
  if (evento->spontaneous()) return;
  ui->edtNome->clear();
  ui->edtApelido->clear();
  ui->edtCPF->clear();
  ui->edtNascimento->clear();
  ui->cbCodigoPais->setCurrentText("Brasil");
  ui->edtNome->setFocus();
}

// The phone is edited as bare digits and shown masked once the focus leaves. The event still goes
// on to the field, which needs it for its own focus handling.
bool Tf_clienteRapido::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->edtWhatsApp) {
    std::string texto = ui->edtWhatsApp->text().toStdString();
    if (evento->type() == QEvent::FocusIn)
      ui->edtWhatsApp->setText(QString::fromStdString(SomenteNumeros(texto)));
    else if (evento->type() == QEvent::FocusOut)
      ui->edtWhatsApp->setText(QString::fromStdString(MascaraTelefone(texto)));
  }
  return QDialog::eventFilter(alvo, evento);
}

void Tf_clienteRapido::acSalvarExecute() {
  TPessoa pessoa;
  pessoa.Ativo = true;
  pessoa.Nome = ui->edtNome->text().toStdString();
  pessoa.Apelido = ui->edtApelido->text().toStdString();
  pessoa.Cpf = ui->edtCPF->text().toStdString();
  pessoa.Fone = ui->edtWhatsApp->text().toStdString();
  pessoa.CodigoPais = CodigoPaisPorNome(ui->cbCodigoPais->currentText().toStdString());
  // displayText keeps the mask's blanks, so an untouched date arrives as __/__/____, where text()
  // would give only the two slashes.
  pessoa.Nascimento = ui->edtNascimento->displayText().toStdString();
  try {
    // A false result or an EAbortar leaves the dialog open with its data and no message from here;
    // other exceptions show their text.
    if (pessoa.CadastroRapido()) accept();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}
