/*
 * Mirrors the state of a TDialogoLiberacao in widgets and passes the operator's actions back to
 * it. Edits are copied into the controller's fields at once, and actions call its Execute methods;
 * the controller answers through the TJanelaLiberacao overrides, with Atualizar rewriting the
 * widgets from its state and Fechar ending the dialog. The constructor attaches the window with
 * Ligar and the destructor detaches it, so the controller must outlive the window.
 */
#include "view.liberacao.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "formularios.qt.h"
#include "ui_view.liberacao.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QString TextoMemo(const std::vector<std::string>& linhas) {
  QStringList l;
  for (const auto& s : linhas) l << Q(s);
  return l.join('\n');
}

// setText moves the cursor to the end and emits textChanged. Skipping equal text leaves the cursor
// where the operator is typing and sends no echo back to the controller.
void Sincronizar(QLineEdit* campo, const std::string& texto) {
  QString t = Q(texto);
  if (campo->text() != t) campo->setText(t);
}

}  // namespace

TfrmLiberacao::TfrmLiberacao(TDialogoLiberacao& dialogo, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmLiberacao>()), dialogo_(dialogo) {
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

  // Fixed pitch, so that the colons of the detail lines line up.
  QFont fonte;
  fonte.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")});
  fonte.setStyleHint(QFont::TypeWriter);
  fonte.setFixedPitch(true);
  // Qt replaces a family that is not installed with the nearest match, which may be proportional;
  // QFontInfo tells what was really chosen.
  if (!QFontInfo(fonte).fixedPitch()) {
    fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonte.setFixedPitch(true);
  }
  fonte.setPointSize(10);
  ui->memDetalhes->setFont(fonte);
  ui->pnlEspera->hide();

  for (QAction* a : {ui->acLIberacao, ui->acFechar, ui->acRede, ui->acAvancar}) {
    // With the window context and the actions added to the dialog, the shortcuts work whichever
    // child has the focus.
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  connect(ui->acLIberacao, &QAction::triggered, this, [this] { dialogo_.acLIberacaoExecute(); });
  connect(ui->acAvancar, &QAction::triggered, this, [this] { dialogo_.acAvancarExecute(); });
  connect(ui->acRede, &QAction::triggered, this, [this] { dialogo_.acRedeExecute(); });
  connect(ui->acFechar, &QAction::triggered, this, [this] { dialogo_.acFecharExecute(); });
  connect(ui->btLiberar, &QPushButton::clicked, this, [this] { btLiberarClick(); });
  connect(ui->btRede, &QPushButton::clicked, ui->acRede, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, ui->acFechar, &QAction::trigger);

  // One radio button is enough to watch, since its state tells the choice both ways. atualizando_
  // holds back the toggles that Atualizar itself causes.
  connect(ui->rbCartao, &QRadioButton::toggled, this, [this](bool marcado) {
    if (!atualizando_) dialogo_.TrocarOpcao(marcado);
  });
  connect(ui->edtCartao, &QLineEdit::textChanged, this, [this](const QString& t) { dialogo_.Cartao = t.toStdString(); });
  connect(ui->edtUsuario, &QLineEdit::textChanged, this,
          [this](const QString& t) { dialogo_.Usuario = t.toStdString(); });
  connect(ui->edtSenha, &QLineEdit::textChanged, this, [this](const QString& t) { dialogo_.Senha = t.toStdString(); });
  // Enter: the card reader's and the password's end run "Liberar"; the user
  // name's moves on to the password.
  connect(ui->edtCartao, &QLineEdit::returnPressed, ui->acLIberacao, &QAction::trigger);
  connect(ui->edtSenha, &QLineEdit::returnPressed, ui->acLIberacao, &QAction::trigger);
  connect(ui->edtUsuario, &QLineEdit::returnPressed, this, [this] { ui->edtSenha->setFocus(Qt::TabFocusReason); });

  // The controller can call the window from here on, so the widgets must already be set up;
  // Atualizar then draws the state it holds.
  dialogo_.Ligar(this);
  Atualizar();
}

TfrmLiberacao::~TfrmLiberacao() { dialogo_.Ligar(nullptr); }

// The arguments are not used: the request comes from LiberacaoEmExibicao(), and when there is none
// nothing opens. The form lives on the stack for as long as exec() runs.
void TfrmLiberacao::AbrirModal(const TJsonObject&) {
  tLiberacao* liberacao = LiberacaoEmExibicao();
  if (!liberacao) return;
  TfrmLiberacao form(liberacao->Dialogo(), QApplication::activeWindow());
  CentralizarNaJanelaPrincipal(&form);
  form.exec();
}

void TfrmLiberacao::Atualizar() {
  atualizando_ = true;
  bool confirmacao = dialogo_.PaginaConfirmacao();
  bool aguardando = dialogo_.Aguardando();

  QString memo = TextoMemo(dialogo_.Memo);
  // setPlainText resets the cursor and the scroll position, so an unchanged memo is left alone.
  if (ui->memDetalhes->toPlainText() != memo) ui->memDetalhes->setPlainText(memo);

  ui->rbCartao->setChecked(dialogo_.OpcaoCartao);
  ui->rbUsuario->setChecked(!dialogo_.OpcaoCartao);
  ui->pnlCredenciais->setVisible(!confirmacao);
  ui->pnlCartao->setVisible(dialogo_.OpcaoCartao);
  ui->pnlUsuario->setVisible(!dialogo_.OpcaoCartao);
  Sincronizar(ui->edtCartao, dialogo_.Cartao);
  Sincronizar(ui->edtUsuario, dialogo_.Usuario);
  Sincronizar(ui->edtSenha, dialogo_.Senha);

  ui->btRede->setVisible(!confirmacao);
  ui->btLiberar->setText(confirmacao ? ui->acAvancar->text() : ui->acLIberacao->text());
  ui->btLiberar->setToolTip(confirmacao ? QString::fromUtf8("Avançar (Enter)") : QStringLiteral("Liberar (F6)"));
  // Enter on the confirmation page confirms; on the credentials page Enter
  // belongs to the fields.
  ui->btLiberar->setDefault(confirmacao);

  ui->pnlEspera->setVisible(aguardando);
  ui->lblEspera->setText(Q(dialogo_.StatusEspera.empty() ? "Aguardando Resposta " : dialogo_.StatusEspera));
  ui->pnlCredenciais->setEnabled(!aguardando);
  ui->btRede->setEnabled(!aguardando);
  ui->btLiberar->setEnabled(!aguardando);
  // Only the button is switched off during a wait. acFechar keeps its state, so Esc and the
  // window's close button still reach acFecharExecute.
  ui->btFechar->setEnabled(!aguardando);
  // The actions follow the page as well as the buttons, because a shortcut fires even when its
  // button is hidden or disabled.
  ui->acLIberacao->setEnabled(!aguardando && !confirmacao);
  ui->acAvancar->setEnabled(!aguardando && confirmacao);
  ui->acRede->setEnabled(!aguardando && !confirmacao);
  atualizando_ = false;
}

void TfrmLiberacao::Focar(TCampoLiberacao campo) {
  switch (campo) {
    case TCampoLiberacao::Cartao: ui->edtCartao->setFocus(Qt::OtherFocusReason); break;
    case TCampoLiberacao::Usuario: ui->edtUsuario->setFocus(Qt::OtherFocusReason); break;
    case TCampoLiberacao::Senha: ui->edtSenha->setFocus(Qt::OtherFocusReason); break;
    case TCampoLiberacao::Principal: ui->btLiberar->setFocus(Qt::OtherFocusReason); break;
  }
}

// Calls QDialog::done directly, since the overridden reject() would trigger acFechar and lead back
// into the controller.
void TfrmLiberacao::Fechar() { QDialog::done(dialogo_.Liberacao().Liberado ? Accepted : Rejected); }

// Holds the caller without freezing the window: a nested event loop goes on painting and taking
// input while pronto is asked again every 50 ms. Other handlers can therefore run before this call
// returns. When pronto is true at the start no loop is entered.
void TfrmLiberacao::Aguardar(const std::function<bool()>& pronto) {
  if (pronto()) return;
  QEventLoop laco;
  QTimer relogio;
  relogio.setInterval(50);
  connect(&relogio, &QTimer::timeout, &laco, [&] {
    if (pronto()) laco.quit();
  });
  relogio.start();
  laco.exec();
}

// Being queued, the call runs in a later pass of the window's own event loop, even when posted
// from the same thread.
void TfrmLiberacao::Postar(std::function<void()> chamada) {
  // Dropped by Qt when the window is gone before the call runs.
  QMetaObject::invokeMethod(this, std::move(chamada), Qt::QueuedConnection);
}

void TfrmLiberacao::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous() && !dialogo_.Exibido()) dialogo_.FormShow();
}

// Nothing is closed here: the controller decides, and the window ends only when it calls Fechar.
void TfrmLiberacao::reject() { ui->acFechar->trigger(); }

// One button serves both pages, so the page is looked up at each click. trigger() on a disabled
// action does nothing, which keeps this in line with the states set in Atualizar.
void TfrmLiberacao::btLiberarClick() {
  if (dialogo_.PaginaConfirmacao())
    ui->acAvancar->trigger();
  else
    ui->acLIberacao->trigger();
}
