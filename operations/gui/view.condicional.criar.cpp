/*
 * Gathers what a new conditional or reservation needs and has the server create it. The screen has
 * two stages: at first only the operation buttons show, then EscolherOperacao fixes operacao_ and
 * reveals the fields. The customer and salesperson codes are looked up when the focus leaves them,
 * and a failed lookup brings the focus back. ac_iniciarExecute copies the choices into a
 * TCondicional and closes the dialog only if Criar succeeds.
 */
#include "view.condicional.criar.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "controller.condicional.h"
#include "dialogos.h"
#include "formatacao.h"
#include "frame.cliente.localiza.h"
#include "frame.tabelaPrecos.h"
#include "gui.condicional.h"
#include "gui.entertab.h"
#include "model.condicional.telas.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.condicional.criar.h"

TfrmCondicionalCriar::TfrmCondicionalCriar(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCondicionalCriar>()) {
  ui->setupUi(this);
  SemBotaoPadrao(this);
  setWindowTitle("Talmera");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Both panels stay hidden until EscolherOperacao shows them.
  ui->pnlCampos->hide();
  ui->pnlIniciar->hide();
  ui->frame_Cliente->Rotulo()->setText("Cliente");
  ui->frame_vendedor->Rotulo()->setText("Vendedor");
  ui->frame_vendedor->SetApenasColaboradores(true);
  addActions({ui->ac_iniciar, ui->Action1});
  // Enter on the operation buttons chooses, as Space does.
  auto* enterTab = new TEnterTab(this);
  for (QPushButton* b : {ui->btCondicional, ui->btReserva}) {
    enterTab->Ignorar(b);
    b->installEventFilter(this);
  }
  // Filtered for their FocusOut event, which is what starts the lookup in eventFilter.
  for (QLineEdit* e : {ui->frame_Cliente->CampoCodigo(), ui->frame_vendedor->CampoCodigo()}) e->installEventFilter(this);
  connect(ui->btCondicional, &QPushButton::clicked, this, [this] { EscolherOperacao(1); });
  connect(ui->btReserva, &QPushButton::clicked, this, [this] { EscolherOperacao(2); });
  connect(ui->ac_iniciar, &QAction::triggered, this, &TfrmCondicionalCriar::ac_iniciarExecute);
  connect(ui->btIniciar, &QPushButton::clicked, this, &TfrmCondicionalCriar::ac_iniciarExecute);
  // Each call places its second widget right after its first, so the calls must follow the chain
  // from the channel to the start button.
  QWidget::setTabOrder(ui->cbCanal, ui->frame_tabelasPrecos1->Combo());
  QWidget::setTabOrder(ui->frame_tabelasPrecos1->Combo(), ui->frame_Cliente->CampoCodigo());
  QWidget::setTabOrder(ui->frame_Cliente->CampoCodigo(), ui->frame_vendedor->CampoCodigo());
  QWidget::setTabOrder(ui->frame_vendedor->CampoCodigo(), ui->btIniciar);
}

TfrmCondicionalCriar::~TfrmCondicionalCriar() = default;

// Reads the channels again on each show. Each item carries its channel id as data, and
// ac_iniciarExecute reads that id, not the position in the list.
void TfrmCondicionalCriar::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  canais_ = ListarCanaisVendas();
  ui->cbCanal->clear();
  for (int i = 0; i < canais_.Count(); ++i)
    ui->cbCanal->addItem(QString::fromStdString(canais_.O(i).S("descricao")), QVariant::fromValue<qlonglong>(canais_.O(i).I("id")));
  ui->cbCanal->setCurrentIndex(0);
  // If an operation was chosen before the window was shown, its buttons are already hidden and the
  // focus stays with the fields.
  if (operacao_ == 0) ui->btCondicional->setFocus();
}

// Esc does nothing here (its action is off); the close box closes.
void TfrmCondicionalCriar::keyPressEvent(QKeyEvent* e) {
  // Accepting the event keeps it from QDialog, which would reject the dialog on Esc.
  if (e->key() == Qt::Key_Escape) return e->accept();
  QDialog::keyPressEvent(e);
}

void TfrmCondicionalCriar::done(int r) {
  parar_ = true;
  QDialog::done(r);
}

// The first choice is final: later calls return at once, and the buttons that make it are hidden.
void TfrmCondicionalCriar::EscolherOperacao(int operacao) {
  if (operacao_ != 0) return;
  operacao_ = operacao;
  ui->frame_tabelasPrecos1->CarregarTabelas();
  // Date() + 7 counts days, so 28/01 gives 04/02.
  ui->edtDataEntrega->setText(QString::fromStdString(FormatDateTime("dd/mm/yyyy", Date() + 7)));
  int altura = ui->pnlOperacao->height();
  ui->pnlOperacao->hide();
  ui->pnlCampos->show();
  ui->pnlIniciar->show();
  // Swaps the height of the hidden panel for that of the fields: a 300 pixel window with a 120
  // pixel panel and fields needing 260 becomes 440, but not less than the layout's minimum.
  resize(width(), std::max(minimumSizeHint().height(), height() - altura + ui->pnlCampos->sizeHint().height()));
  ui->cbCanal->setFocus();
}

bool TfrmCondicionalCriar::eventFilter(QObject* alvo, QEvent* evento) {
  if ((alvo == ui->btCondicional || alvo == ui->btReserva) && EnterApertaBotao(alvo, evento)) return true;
  auto* codigo = qobject_cast<QLineEdit*>(alvo);
  if (codigo && evento->type() == QEvent::FocusOut) {
    Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
    // Switching to another window or opening a popup does not count as leaving the field, and a
    // hidden or busy screen must not start a lookup. The focus is handed back through a zero timer
    // because the focus change is still under way during this event; with the field as context,
    // the call is dropped if the field is destroyed first.
    if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && isVisible() && !ocupado_ &&
        !SairDoCodigo(codigo))
      QTimer::singleShot(0, codigo, [codigo] { codigo->setFocus(); });
  }
  return QDialog::eventFilter(alvo, evento);
}

// Any field other than the customer's is taken as the salesperson's, so a third filtered line edit
// would need its own case.
bool TfrmCondicionalCriar::SairDoCodigo(QLineEdit* codigo) {
  TframePessoaGet* frame = codigo == ui->frame_Cliente->CampoCodigo() ? ui->frame_Cliente : ui->frame_vendedor;
  try {
    return frame->Localizar();
  } catch (const EAbortar&) {
    // An aborted lookup counts as a failed one, so the focus returns to the code.
    return false;
  }
}

void TfrmCondicionalCriar::ac_iniciarExecute() {
  if (operacao_ == 0 || ocupado_) return;
  int canal = static_cast<int>(ui->cbCanal->currentData().toLongLong());
  // Only the id -1 counts as no channel chosen.
  if (canal == -1) {
    dialogos().Informacao("Canal de Vendas não informado");
    return;
  }
  bool criada = false;
  {
    TRequisicaoEmCurso emCurso(ocupado_, {ui->btIniciar}, {ui->ac_iniciar});
    TCondicional c;
    c.Remoto = RemotoDaTela(&parar_);
    c.EmpresaId = Sessao->GetEmpresaId();
    // The same codes as operacao_, 1 conditional and 2 reservation; 0 was turned away at the top.
    c.TipoOperacao = operacao_;
    c.TabelaPrecoId = ui->frame_tabelasPrecos1->GetTabelaPrecoId();
    c.CanalVendaId = canal;
    // A blank or non-numeric code is sent as 0 and is not refused here; the same holds for the
    // customer below.
    c.VendedorId = static_cast<int>(StrToIntDef(Trim(ui->frame_vendedor->CampoCodigo()->text().toStdString()), 0));
    c.ClienteId = static_cast<int>(StrToIntDef(Trim(ui->frame_Cliente->CampoCodigo()->text().toStdString()), 0));
    c.OperadorId = Sessao->GetUsuarioId();
    try {
      criada = c.Criar();
    } catch (const EAbortar&) {
    } catch (const std::exception& e) {
      dialogos().Erro(e.what());
    }
  }
  // After a failure the dialog stays open with its fields filled, ready for another try.
  if (criada) accept();
}
