#include "frame.cliente.localiza.h"

#include <QEvent>

#include "formatacao.h"
#include "model.pessoa.h"
#include "ui_frame.cliente.localiza.h"

TframePessoaGet::TframePessoaGet(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TframePessoaGet>()) {
  ui->setupUi(this);
  ui->edt_name->installEventFilter(this);
  connect(ui->bt_localizar, &QToolButton::clicked, this, [this] {
    ui->edt_codigo->setFocus();
    Localizar();
  });
}

TframePessoaGet::~TframePessoaGet() = default;

bool TframePessoaGet::Localizar() {
  std::string codigo = ui->edt_codigo->text().toStdString();
  std::string nome;
  bool ok = LocalizarPessoa(codigo, nome, apenasColaboradores_);
  ui->edt_codigo->setText(QString::fromStdString(codigo));
  ui->edt_name->setText(QString::fromStdString(nome));
  if (ok)
    emit pessoaLocalizada();
  else if (!codigo.empty())
    ui->edt_codigo->selectAll();
  return ok;
}

int64_t TframePessoaGet::GetPessoaId() const {
  const std::string codigo = Trim(ui->edt_codigo->text().toStdString());
  if (EhCodigoOffline(codigo)) return 0;  // a key of this terminal, not a server id
  int64_t id = 0;
  return TryStrToInt(codigo, id) && id > 0 ? id : 0;
}

QLineEdit* TframePessoaGet::CampoCodigo() const { return ui->edt_codigo; }
QLineEdit* TframePessoaGet::CampoNome() const { return ui->edt_name; }
QLabel* TframePessoaGet::Rotulo() const { return ui->lbl_pessoa; }

bool TframePessoaGet::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->edt_name && evento->type() == QEvent::FocusIn) edt_nameEnter();
  return QWidget::eventFilter(alvo, evento);
}

void TframePessoaGet::edt_nameEnter() { ui->edt_codigo->setFocus(); }
