#include "form.principal.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QMenu>
#include <QScreen>

#include "dialogos.h"
#include "dialogos.qt.h"
#include "funcoes.h"
#include "gui.aplicacao.h"
#include "gui.entertab.h"
#include "model.login.h"
#include "model.sinc.down.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "uf_sql.h"
#include "ui_form.principal.h"

namespace {

// The screens of the other areas, opened by name once they exist.
const char* const kTelaVenda = "Tform_venda";
const char* const kTelaDevolucao = "Tf_devolucaoFiltrar";
const char* const kTelaCondicional = "Tfrm_CondicionalFIltrar";
const char* const kTelaConsultaPreco = "TfrmConsultaPreco";
const char* const kTelaImpressora = "Tf_configPrinter";

}  // namespace

TfrmPrincipal::TfrmPrincipal(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmPrincipal>()) {
  ui->setupUi(this);
  ui->lblLoja->installEventFilter(this);
  rodape_ = std::make_unique<TEntregaStatus>(this, [this](const TEntregaStatus::TLinhas& linhas) { ReceberLinhas(linhas); });
  quadro_.setSingleShot(true);
  connect(&quadro_, &QTimer::timeout, this, [this] { DesenharPendente(); });
  setAttribute(Qt::WA_StyledBackground, true);

  // The actions carry the captions and keys; buttons and menu run them.
  for (QAction* a : {ui->ac_venda, ui->ac_devolucao, ui->ac_condicional, ui->acConsultaPreco, ui->Action2,
                     ui->Action1, ui->ac_sair}) {
    a->setShortcutContext(Qt::WindowShortcut);
    a->setIconText(a->text());  // the buttons show the caption as it is, blanks included
    addAction(a);
  }
  ui->btVendas->setDefaultAction(ui->ac_venda);
  ui->btDevolucao->setDefaultAction(ui->ac_devolucao);
  ui->btCondicional->setDefaultAction(ui->ac_condicional);
  ui->btSair->setDefaultAction(ui->ac_sair);
  ui->btConsulta->setDefaultAction(ui->acConsultaPreco);
  for (QToolButton* b : {ui->btVendas, ui->btDevolucao, ui->btCondicional, ui->btSair, ui->btConsulta}) {
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(150, 56);
    QFont f = b->font();
    f.setPointSize(13);
    f.setBold(true);
    b->setFont(f);
    b->setFocusPolicy(Qt::StrongFocus);
    b->installEventFilter(this);  // Enter presses it, as Space does
  }
  setFocusPolicy(Qt::StrongFocus);  // holds the focus while no door is open

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu1->addAction(ui->ac_venda);
  PopupMenu1->addAction(ui->ac_condicional);
  PopupMenu1->addAction(ui->ac_devolucao);
  PopupMenu1->addAction(ui->Action2);
  PopupMenu1->addAction(ui->ac_sair);

  connect(ui->ac_venda, &QAction::triggered, this, [this] { ac_vendaExecute(); });
  connect(ui->ac_devolucao, &QAction::triggered, this, [this] { AbrirTela(kTelaDevolucao); });
  connect(ui->ac_condicional, &QAction::triggered, this, [this] { AbrirTela(kTelaCondicional); });
  connect(ui->acConsultaPreco, &QAction::triggered, this, [this] { AbrirTela(kTelaConsultaPreco); });
  connect(ui->Action2, &QAction::triggered, this, [this] { AbrirTela(kTelaImpressora); });
  connect(ui->Action1, &QAction::triggered, this, [this] { Action1Execute(); });
  connect(ui->ac_sair, &QAction::triggered, this, [this] { close(); });

  // A screen that is not part of this build yet keeps its button, disabled.
  ui->ac_venda->setEnabled(TDialogosQt::Registrado(kTelaVenda));
  ui->ac_devolucao->setEnabled(TDialogosQt::Registrado(kTelaDevolucao));
  ui->ac_condicional->setEnabled(TDialogosQt::Registrado(kTelaCondicional));
  ui->acConsultaPreco->setEnabled(TDialogosQt::Registrado(kTelaConsultaPreco));
  ui->Action2->setEnabled(TDialogosQt::Registrado(kTelaImpressora));
}

TfrmPrincipal::~TfrmPrincipal() {
  PararSincronizacao();
  rodape_.reset();
}

void TfrmPrincipal::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  // The whole screen also where no window manager maximises it.
  if (QScreen* tela = screen()) setGeometry(tela->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
  FormShow();
}

bool TfrmPrincipal::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == ui->lblLoja && e->type() == QEvent::Resize) AjustarTextoLoja();
  if (qobject_cast<QToolButton*>(alvo) && EnterApertaBotao(alvo, e)) return true;
  return QWidget::eventFilter(alvo, e);
}

// A long company name ends in "…" rather than being cut in the middle of a letter.
void TfrmPrincipal::AjustarTextoLoja() {
  QLabel* l = ui->lblLoja;
  int largura = l->contentsRect().width();
  QString texto = textoLoja_;
  if (largura > 0 && l->fontMetrics().horizontalAdvance(texto) > largura)
    texto = l->fontMetrics().elidedText(texto, Qt::ElideRight, largura);
  l->setText(texto);
}

void TfrmPrincipal::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::ActivationChange && isActiveWindow() && !(windowState() & Qt::WindowMaximized))
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmPrincipal::FormShow() {
  Sessao->GetEmpresaId();  // refreshes the company's name, CNPJ and short name
  IniciarSincronizacao();
  SincronizacaoPendente = true;
  std::string razao, cnpj, resumido, nomeUsuario;
  {
    std::lock_guard l(Sessao->Trava());
    razao = Sessao->RazaoSocial;
    cnpj = Sessao->Cnpj;
    resumido = Sessao->NomeResumido;
    nomeUsuario = Sessao->NomeUsuario;
  }
  textoLoja_ = QString::fromStdString("    " + razao);
  ui->lblLoja->setToolTip(QString::fromStdString(razao));
  AjustarTextoLoja();
  ui->lblCnpj->setText(QString::fromStdString(FormatarCNPJ(cnpj)));
  ui->lblUnidade->setText(QString::fromStdString(resumido));
  ui->lblUsuario->setText(QString::fromStdString(" Usuario: " + nomeUsuario + "  PDV: " + Sessao->GetApelido()));
  // The first door that is open takes the focus; never "Sair", where a
  // stray Enter would start closing the program.
  QWidget* foco = this;
  for (QToolButton* b : {ui->btVendas, ui->btDevolucao, ui->btCondicional})
    if (b->isEnabled()) {
      foco = b;
      break;
    }
  foco->setFocus();
}

void TfrmPrincipal::IniciarSincronizacao() {
  if (sinc_) return;
  sinc_ = std::make_unique<TSincDownload>(Sessao->GetTokenRemoto(),
                                          [this](const std::string& t, bool f) { PostarStatus(t, f); });
  sinc_->Iniciar();
}

void TfrmPrincipal::PararSincronizacao() {
  if (!sinc_) return;
  sinc_->Parar();  // its current step ends first
  sinc_.reset();
}

void TfrmPrincipal::MostrarStatus(const QString& texto, bool falha) {
  // Newer than anything still waiting for its frame.
  temPendente_ = false;
  quadro_.stop();
  emit statusMostrado(texto, falha);
  DesenharStatus(texto, falha);
}

// A burst of lines from the sync thread: every one is announced, only the
// newest is drawn, and not sooner than one frame after the last drawing.
void TfrmPrincipal::ReceberLinhas(const std::vector<std::pair<std::string, bool>>& linhas) {
  if (linhas.empty()) return;
  for (const auto& [texto, falha] : linhas) emit statusMostrado(QString::fromStdString(texto), falha);
  pendente_ = QString::fromStdString(linhas.back().first);
  pendenteFalha_ = linhas.back().second;
  temPendente_ = true;
  if (quadro_.isActive()) return;
  const qint64 passou = desdeDesenho_.isValid() ? desdeDesenho_.elapsed() : kIntervaloQuadroMs;
  if (passou >= kIntervaloQuadroMs)
    DesenharPendente();
  else
    quadro_.start(static_cast<int>(kIntervaloQuadroMs - passou));
}

void TfrmPrincipal::DesenharPendente() {
  if (!temPendente_) return;
  temPendente_ = false;
  DesenharStatus(pendente_, pendenteFalha_);
}

// The colour changes only when the state does: restyling a label costs far
// more than setting its text.
void TfrmPrincipal::DesenharStatus(const QString& texto, bool falha) {
  QLabel* l = ui->lblStatus;
  l->setText(texto + "  ");
  const int cor = falha ? 1 : 0;
  if (cor != corAtual_) {
    corAtual_ = cor;
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, falha ? kCorFalha : kCorTexto);
    l->setPalette(p);
    l->setStyleSheet(QString("color: %1;").arg((falha ? kCorFalha : kCorTexto).name()));
  }
  if (!l->isEnabled()) l->setEnabled(true);
  if (l->isHidden()) l->show();
  desdeDesenho_.start();
  emit statusDesenhado(texto, falha);
}

void TfrmPrincipal::PostarStatus(const std::string& texto, bool falha) { rodape_->Postar(texto, falha); }

void TfrmPrincipal::AplicarModoJanela(QWidget* tela, int janela) {
  switch (janela) {
    case 0:
      tela->setWindowState(Qt::WindowNoState);
      break;
    case 1:
      tela->setWindowState(Qt::WindowMaximized);
      break;
    case 2:
      tela->setWindowFlags(tela->windowFlags() | Qt::FramelessWindowHint);
      tela->setWindowState(Qt::WindowFullScreen);
      break;
    default:
      break;
  }
}

void TfrmPrincipal::ac_vendaExecute() {
  if (!ValidarAberturaVenda()) return;
  dialogos().AbrirModal(kTelaVenda, TJsonObject().Put("janela", Sessao->GetJanela()));
}

void TfrmPrincipal::AbrirTela(const char* nomeClasse) {
  try {
    dialogos().AbrirModal(nomeClasse);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    ApplicationProperties1Exception(e);
  }
}

void TfrmPrincipal::Action1Execute() {
  auto console = std::make_unique<Tf_sql>(this);
  console->exec();
}

void TfrmPrincipal::contextMenuEvent(QContextMenuEvent* e) { PopupMenu1->popup(e->globalPos()); }

void TfrmPrincipal::MostrarModal() {
  setWindowModality(Qt::ApplicationModal);
  QEventLoop laco;
  connect(this, &TfrmPrincipal::fechada, &laco, &QEventLoop::quit);
  show();
  laco.exec();
}

void TfrmPrincipal::closeEvent(QCloseEvent* e) {
  if (!fechando_) {
    if (!dialogos().Perguntar("Sair do Sistema?", TTipoMensagem::Aviso)) {
      e->ignore();
      return;
    }
    fechando_ = true;
    // The synchronisation ends its current step before the session and the
    // data module go away.
    PararSincronizacao();
  }
  e->accept();
  emit fechada();
  TerminarAplicacao();
}
