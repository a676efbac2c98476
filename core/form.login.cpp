/*
 * Drives the start of the program: the constructor creates the session, the first showing queues
 * FormShow, and btLogarClick leads from the typed credentials to the main window. Slow work runs
 * on other threads and hands its results back to the user-interface thread as queued calls, so the
 * widgets are touched only there. pronto_ and logando_ gate the login, because nested event loops
 * can deliver further events while a step is still running. cancelar_ is shared with the
 * background downloads; the destructor sets it before it joins the picture thread.
 */
#include "form.login.h"

#include <cxxabi.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>
#include <typeinfo>

#include "dialogos.h"
#include "form.principal.h"
#include "formularios.qt.h"
#include "funcoes.h"
#include "model.login.h"
#include "model.sinc.down.h"
#include "talmera_pdv.sessao.h"
#include "uf_download.h"
#include "ui_form.login.h"
#include "wcursos.h"

namespace {

// The look of the input that has the focus.
const char* const kRealce = "background-color: #fff4c2;";

std::function<void()>& FimAplicacao() {
  // A static inside the function exists from the first call on, whatever the initialisation order
  // of other globals. DefinirTerminarAplicacao replaces it through the returned reference.
  static std::function<void()> fim = [] {
    // Like the platform's Terminate: the loop ends once the running handler returns.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  };
  return fim;
}

std::string NomeDaClasse(const std::exception& e) {
  // typeid on a reference to a polymorphic type gives the class of the object thrown, not
  // std::exception. The raw name is compiler-mangled, hence the demangling; if that fails, the
  // mangled name is still better than none.
  const char* bruto = typeid(e).name();
  int estado = 0;
  char* legivel = abi::__cxa_demangle(bruto, nullptr, nullptr, &estado);
  std::string nome = estado == 0 && legivel ? legivel : bruto;
  // __cxa_demangle allocates with malloc, so free is the matching release; on failure the pointer
  // is null and free does nothing.
  std::free(legivel);
  return nome;
}

bool EhEntradaDeTexto(QWidget* w) {
  if (qobject_cast<QLineEdit*>(w)) return true;
  auto* memo = qobject_cast<QPlainTextEdit*>(w);
  // A read-only memo takes the focus too but accepts no typing, so it gets no highlight.
  return memo && !memo->isReadOnly();
}

bool EhEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  // The cast is valid only because the event type was checked first. Key_Return is the main key,
  // Key_Enter the one on the numeric keypad.
  int tecla = static_cast<QKeyEvent*>(e)->key();
  return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

}  // namespace

void TerminarAplicacao() {
  // An empty function may have been installed; then the call does nothing.
  if (FimAplicacao()) FimAplicacao()();
}

void DefinirTerminarAplicacao(std::function<void()> fim) { FimAplicacao() = std::move(fim); }

// An exception thrown by fn is carried over and thrown again in the caller, so callers handle
// errors as if fn had run in place. User input is held back during the wait, while timers,
// painting and queued calls go on.
void ExecutarSemTravar(const std::function<void()>& fn) {
  QEventLoop laco;
  std::exception_ptr erro;
  std::atomic<bool> fim{false};
  std::thread trabalho([&] {
    try {
      fn();
    } catch (...) {
      erro = std::current_exception();
    }
    // Set after erro and before the quit is posted. If the worker ends before the check below, the
    // loop is not entered at all; if it ends between the check and exec, the queued quit is
    // delivered inside the loop.
    fim = true;
    QMetaObject::invokeMethod(&laco, "quit", Qt::QueuedConnection);
  });
  if (!fim) laco.exec(QEventLoop::ExcludeUserInputEvents);
  // Joined before laco, erro and fim leave scope, since the worker refers to all three; after the
  // join erro can be read without a lock.
  trabalho.join();
  if (erro) std::rethrow_exception(erro);
}

TEntregaStatus::TEntregaStatus(QObject* destino, std::function<void(const TLinhas&)> entrega)
    : destino_(destino), estado_(std::make_shared<TEstado>()) {
  estado_->entrega = std::move(entrega);
}

TEntregaStatus::~TEntregaStatus() {
  // Queued calls may still hold the state, so it is switched off rather than destroyed: a call
  // arriving later finds ativo false and does not touch entrega, whose captures may be gone by
  // then.
  std::lock_guard l(estado_->m);
  estado_->ativo = false;
  estado_->pendentes.clear();
}

void TEntregaStatus::Postar(const std::string& texto, bool falha) {
  std::lock_guard l(estado_->m);
  if (!estado_->ativo) return;
  estado_->pendentes.emplace_back(texto, falha);
  // One queued call serves a whole burst. Three lines posted before the user-interface thread gets
  // round to it make one call that delivers all three in order.
  if (estado_->agendado) return;
  estado_->agendado = true;
  // The call holds the state, so it may arrive after this object is gone.
  QMetaObject::invokeMethod(destino_, [e = estado_] { Descarregar(e); }, Qt::QueuedConnection);
}

void TEntregaStatus::Descarregar() { Descarregar(estado_); }

void TEntregaStatus::Descarregar(const std::shared_ptr<TEstado>& e) {
  TLinhas linhas;
  {
    std::lock_guard l(e->m);
    // The lines are taken out under the lock but delivered after it is released, so a worker in
    // Postar does not wait for the screen to paint them. Clearing agendado here lets the next line
    // queue a new call.
    linhas.swap(e->pendentes);
    e->agendado = false;
    if (!e->ativo) return;
  }
  // A direct Descarregar may have emptied the list before the queued call arrives; that call then
  // has nothing to deliver.
  if (!linhas.empty()) e->entrega(linhas);
}

// -------------------------------------------------------------- Tfrm_login

Tfrm_login::Tfrm_login(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::Tfrm_login>()) {
  ui->setupUi(this);
  setAttribute(Qt::WA_StyledBackground, true);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(size());

  // FormCreate: the session of the run, nobody logged in yet.
  sessao_ = std::make_unique<TSessao>();
  Sessao = sessao_.get();
  Sessao->SetLogado(false);
  InstalarRealce();

  ui->edtEmail->installEventFilter(this);
  ui->edtSenha->installEventFilter(this);
  ui->btLogar->installEventFilter(this);
  ui->btLogar->setEnabled(false);  // until the showing's checks are done
  connect(ui->btLogar, &QPushButton::clicked, this, [this] { btLogarClick(); });
}

Tfrm_login::~Tfrm_login() {
  // The flag goes up before the join, so that a running download can be told to stop. The join
  // must come before the members are destroyed, because the thread uses this object.
  cancelar_ = true;
  if (imagem_.joinable()) imagem_.join();
  RemoverRealce();
  principal_.reset();  // stops the synchronisation while the session still exists
  // The global is cleared only if it still points to this form's session, so a session set by
  // someone else is left alone.
  if (Sessao == sessao_.get()) Sessao = nullptr;
}

void Tfrm_login::ApplicationProperties1Exception(const std::exception& e) {
  dialogos().Mensagem(TTipoMensagem::Erro, e.what(), "Exception " + NomeDaClasse(e) + " gerado");
}

void Tfrm_login::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A window can be shown more than once; the start-up work belongs to the first showing only.
  if (mostrado_) return;
  mostrado_ = true;
  if (QScreen* tela = screen()) {  // centred on the screen
    QRect r = frameGeometry();
    r.moveCenter(tela->availableGeometry().center());
    move(r.topLeft());
  }
  activateWindow();
  raise();
  // Deferred to the event loop, so the showing itself finishes first. Exceptions are caught inside
  // the callback because Qt does not support them passing through its event loop; EAbortar ends
  // the work silently.
  QTimer::singleShot(0, this, [this] {
    try {
      FormShow();
    } catch (const EAbortar&) {
    } catch (const std::exception& e) {
      ApplicationProperties1Exception(e);
    }
  });
}

void Tfrm_login::FormShow() {
  imagem_ = std::thread([this] { BaixarImagemFundo(); });

  // The version recorded in conf.ini wins over the built-in one, which serves only when the entry
  // is blank.
  std::string versao = Trim(LerConfIni("geral", "versao"));
  VersaoAtual = versao.empty() ? kVersaoPrograma : versao;
  ModoTeste = LowerCase(Trim(LerConfIni("geral", "teste"))) == "true";
  ui->lblVersao->setText(QString::fromStdString(VersaoAtual));

  // Network work runs beside the screen, which keeps painting meanwhile.
  std::vector<TArquivoApoio> plano = ArquivosApoioFaltando();
  if (!plano.empty()) ExecutarSemTravar([&] { BaixarArquivosApoio(plano, &cancelar_); });

  auto consultar = [](std::string& servidor) {
    bool ok = false;
    ExecutarSemTravar([&] { ok = ConsultarVersao(servidor); });
    return ok;
  };
  auto atualizar = [this] {
    Tf_download janela(this);
    CentralizarNaJanelaPrincipal(&janela);
    janela.exec();
    return janela.Baixado;
  };
  std::string nova = VersaoAtual;
  // On this path pronto_ stays false and the button disabled, so no login can start while the
  // program is ending.
  if (VerificarVersao(nova, atualizar, consultar)) {
    VersaoAtual = nova;
    GravarConfIni("geral", "versao", VersaoAtual);
    dialogos().Informacao("Feche a Aplicação e Abra novamente");
    TerminarAplicacao();
    return;
  }

  InstalarRealce();
  cursor_ = std::make_unique<TWaitCursor>();
  ui->edtEmail->setText(QString::fromStdString(LerConfIni("autenticacao", "usuario")));
  // btLogarClick tests this flag itself, because Enter reaches it through the event filter without
  // passing the button's enabled state.
  pronto_ = true;
  ui->btLogar->setEnabled(true);
  if (ui->edtEmail->text().isEmpty())
    ui->edtEmail->setFocus();
  else
    ui->edtSenha->setFocus();
}

// Runs on the imagem_ thread. It loads a QImage, which may be used outside the user-interface
// thread, and leaves the QPixmap to MostrarImagem, which is queued to the form.
void Tfrm_login::BaixarImagemFundo() {
  const QString pasta = QString::fromStdString(PastaExecutavel());
  auto mostrar = [this, pasta] {
    QImage imagem;
    if (!imagem.load(pasta + "bg.png")) return;
    QMetaObject::invokeMethod(this, [this, imagem] { MostrarImagem(imagem); }, Qt::QueuedConnection);
  };
  mostrar();  // the picture of the last start, while the new one comes
  if (::BaixarImagemFundo(&cancelar_)) mostrar();
}

void Tfrm_login::MostrarImagem(const QImage& imagem) {
  // Fills the panel keeping the picture's proportions (the excess is cut).
  QSize area = ui->Image1->size();
  if (area.isEmpty() || imagem.isNull()) {
    ui->Image1->setPixmap(QPixmap::fromImage(imagem));
    return;
  }
  // For a panel of 400 x 300 and a picture of 1000 x 500, the picture is scaled to 600 x 300 and
  // 100 pixels are cut from each side.
  QImage ajustada = imagem.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QRect corte(QPoint((ajustada.width() - area.width()) / 2, (ajustada.height() - area.height()) / 2), area);
  ui->Image1->setPixmap(QPixmap::fromImage(ajustada.copy(corte)));
}

void Tfrm_login::btLogarClick() {
  // The first synchronisation runs a nested loop that accepts keys, so a second Enter could arrive
  // here in the middle of a login; logando_ turns it away.
  if (!pronto_ || logando_) return;
  logando_ = true;
  ui->btLogar->setEnabled(false);
  try {
    TClassLogin login;
    login.Usuario = ui->edtEmail->text().toStdString();
    login.Senha = ui->edtSenha->text().toStdString();
    IniciarTentativaLogin(login.Usuario, login.Senha);
    // The synchronisation runs before Logar and only when it is pending; if it returns false,
    // Logar is not called.
    const bool segue = !login.PrimeiraSincronizacaoPendente() || ExecutarPrimeiraSincronizacao(login);
    if (segue && login.Logar()) {
      principal_ = std::make_unique<TfrmPrincipal>();
      Sessao->SetLogado(true);
      ConfigurarFormPrincipal();
      if (PrincipalModal()) {
        principal_->MostrarModal();
        close();  // the login form is still the main form: this ends the run
        TerminarAplicacao();
      } else {
        principal_->show();
        close();  // only hidden: the main window took over
      }
    } else {
      // Another try starts at the password, ready to be typed over.
      ui->edtSenha->setFocus();
      ui->edtSenha->selectAll();
    }
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    ApplicationProperties1Exception(e);
  }
  logando_ = false;
  ui->btLogar->setEnabled(pronto_);
}

bool Tfrm_login::ExecutarPrimeiraSincronizacao(TClassLogin& login) {
  // Without the terminal's token there is nothing the server could send.
  if (!TerminalIdentificado(login.TokenRemoto)) return false;
  QPlainTextEdit* memo = ui->mProcesso;
  // In every case, also on an error: default cursor, the memo emptied and hidden.
  struct TAoFim {
    // Declared before entrega and therefore destroyed after it: by the time the memo is emptied,
    // no queued line can be added to it any more.
    QPlainTextEdit* memo;
    ~TAoFim() {
      TWaitCursor::CursorPadrao();
      memo->clear();
      memo->setVisible(false);
    }
  } aoFim{memo};
  TWaitCursor::CursorEspera();
  PrimeiraSincronizacaoConfirmada = false;
  ui->btLogar->setEnabled(false);
  if (!CriarTabelasServidor()) return false;  // it has shown its message
  memo->setVisible(true);
  memo->clear();
  memo->appendPlainText("Iniciando Download");
  Sessao->SetLogado(false);  // the thread takes the first-synchronisation path

  TEntregaStatus entrega(this, [memo](const TEntregaStatus::TLinhas& linhas) {
    for (const auto& l : linhas) memo->appendPlainText(QString::fromStdString(l.first));
  });
  bool comErro = false;
  {
    // The inner block destroys sinc before entrega, which its callback uses by reference.
    TSincDownload sinc(login.TokenRemoto, [&entrega](const std::string& t, bool f) { entrega.Postar(t, f); });
    sinc.Iniciar();
    // The screen keeps answering (and the memo filling) while it runs.
    QEventLoop laco;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &laco, [&] {
      if (sinc.Terminou()) laco.quit();
    });
    vigia.start(20);
    // The timer asks every 20 ms whether the thread has ended. Unlike ExecutarSemTravar, this loop
    // lets user input through.
    if (!sinc.Terminou()) laco.exec();
    if (!sinc.Terminou()) {
      sinc.Parar();  // the loop ended from outside: the program is closing
      return false;
    }
    sinc.Aguardar();
    comErro = sinc.TerminouComErro();
  }
  // The last lines may still be waiting in a queued call; they are shown now, before the memo is
  // cleared.
  entrega.Descarregar();
  login.ConcluirPrimeiraSincronizacao(PrimeiraSincronizacaoConfirmada);
  if (comErro) {
    dialogos().Erro("Aplicação Sera Finalizada");
    TerminarAplicacao();
    return false;
  }
  return true;
}

void Tfrm_login::ConfigurarFormPrincipal() {
  if (!PrincipalModal()) principal_->setProperty("janelaPrincipal", true);
}

void Tfrm_login::closeEvent(QCloseEvent* e) {
  RemoverRealce();
  // FormShow reads this name back at the next start and puts the focus on the password. The
  // password itself is not stored here.
  GravarConfIni("autenticacao", "usuario", ui->edtEmail->text().toStdString());
  QWidget::closeEvent(e);
}

bool Tfrm_login::eventFilter(QObject* alvo, QEvent* e) {
  if (EhEnter(e)) {
    // Enter moves on like Tab, and on the password (or the button) logs in.
    if (alvo == ui->edtEmail) {
      ui->edtSenha->setFocus();
      // Returning true consumes the key, so the field does not handle it a second time.
      return true;
    }
    if (alvo == ui->edtSenha || alvo == ui->btLogar) {
      btLogarClick();
      return true;
    }
  }
  return QWidget::eventFilter(alvo, e);
}

void Tfrm_login::InstalarRealce() {
  if (realce_) return;
  realce_ = connect(qApp, &QApplication::focusChanged, this,
                    [this](QWidget* anterior, QWidget* atual) { RealcarControleAtivo(anterior, atual); });
  // focusChanged reports only later changes, so the control that already has the focus is
  // highlighted by hand.
  RealcarControleAtivo(nullptr, QApplication::focusWidget());
}

void Tfrm_login::RemoverRealce() {
  if (realce_) disconnect(realce_);
  realce_ = {};
  // realcado_ is a QPointer and turns null when its widget is destroyed, so a highlighted field of
  // a window since closed is not touched.
  if (realcado_) realcado_->setStyleSheet("");
  realcado_ = nullptr;
}

// The signal covers the whole application, so text inputs of other windows are highlighted too
// while the connection lasts.
void Tfrm_login::RealcarControleAtivo(QWidget*, QWidget* atual) {
  if (realcado_) realcado_->setStyleSheet("");
  realcado_ = nullptr;
  if (atual && EhEntradaDeTexto(atual)) {
    atual->setStyleSheet(kRealce);
    realcado_ = atual;
  }
}
