#include "form.login.h"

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

#include "dialogos.h"
#include "form.principal.h"
#include "formularios.qt.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.login.h"
#include "model.request.http.h"
#include "model.sinc.down.h"
#include "talmera_pdv.sessao.h"
#include "uf_download.h"
#include "ui_form.login.h"
#include "wcursos.h"

namespace {

// The look of the input that has the focus.
const char* const kRealce = "background-color: #fff4c2;";

bool EhEntradaDeTexto(QWidget* w) {
  if (qobject_cast<QLineEdit*>(w)) return true;
  auto* memo = qobject_cast<QPlainTextEdit*>(w);
  return memo && !memo->isReadOnly();
}

bool EhEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  int tecla = static_cast<QKeyEvent*>(e)->key();
  return tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
}

}  // namespace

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
  cancelar_ = true;
  pararLogin_ = true;
  if (imagem_.joinable()) imagem_.join();
  if (inicio_.joinable()) inicio_.join();
  RemoverRealce();
  principal_.reset();  // stops the synchronisation while the session still exists
  if (Sessao == sessao_.get()) Sessao = nullptr;
}

void Tfrm_login::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (mostrado_) return;
  mostrado_ = true;
  if (QScreen* tela = screen()) {  // centred on the screen
    QRect r = frameGeometry();
    r.moveCenter(tela->availableGeometry().center());
    move(r.topLeft());
  }
  activateWindow();
  raise();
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

  std::string versao = Trim(LerConfIni("geral", "versao"));
  VersaoAtual = versao.empty() ? kVersaoPrograma : versao;
  ModoTeste = LowerCase(Trim(LerConfIni("geral", "teste"))) == "true";
  ui->lblVersao->setText(QString::fromStdString(VersaoAtual));

  InstalarRealce();
  cursor_ = std::make_unique<TWaitCursor>();
  ui->edtEmail->setText(QString::fromStdString(LerConfIni("autenticacao", "usuario")));
  ui->btLogar->setEnabled(true);
  if (ui->edtEmail->text().isEmpty())
    ui->edtEmail->setFocus();
  else
    ui->edtSenha->setFocus();

  // The network work of the start runs beside the screen: the operator types
  // meanwhile, and closing the window stops it.
  inicio_ = std::thread([this, plano = ArquivosApoioFaltando()] { TrabalhoDeInicio(plano); });
}

void Tfrm_login::TrabalhoDeInicio(const std::vector<TArquivoApoio>& plano) {
  TCancelamentoDaThread cancelamento(&cancelar_);
  std::string servidor;
  if (ConsultarVersao(servidor))
    QMetaObject::invokeMethod(this, [this, servidor] { VersaoConsultada(servidor); }, Qt::QueuedConnection);
  if (!plano.empty()) BaixarArquivosApoio(plano, &cancelar_);
  QMetaObject::invokeMethod(
      this,
      [this] {
        inicioConcluido_ = true;
        pronto_ = !encerrando_ && !atualizando_;
      },
      Qt::QueuedConnection);
}

void Tfrm_login::VersaoConsultada(const std::string& versaoServidor) {
  // Once a login began the update waits for the next start.
  if (loginIniciado_ || encerrando_) return;
  auto atualizar = [this] {
    Tf_download janela(this);
    CentralizarNaJanelaPrincipal(&janela);
    janela.exec();
    return janela.Baixado;
  };
  auto consultado = [&versaoServidor](std::string& servidor) {
    servidor = versaoServidor;
    return true;
  };
  std::string nova = VersaoAtual;
  bool atualizado = false;
  atualizando_ = true;  // the update window's own loop may see the start end
  try {
    atualizado = VerificarVersao(nova, atualizar, consultado);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    ApplicationProperties1Exception(e);
  }
  atualizando_ = false;
  if (!atualizado) {
    pronto_ = inicioConcluido_ && !encerrando_;
    return;
  }
  encerrando_ = true;
  cancelar_ = true;
  VersaoAtual = nova;  // the installation wrote it to conf.ini
  dialogos().Informacao("Feche a Aplicação e Abra novamente");
  TerminarAplicacao();
}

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
  QImage ajustada = imagem.scaled(area, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QRect corte(QPoint((ajustada.width() - area.width()) / 2, (ajustada.height() - area.height()) / 2), area);
  ui->Image1->setPixmap(QPixmap::fromImage(ajustada.copy(corte)));
}

void Tfrm_login::btLogarClick() {
  if (logando_ || encerrando_) return;
  logando_ = true;
  loginIniciado_ = true;
  pararLogin_ = false;
  ui->btLogar->setEnabled(false);
  ui->btLogar->setText("Aguarde…");
  try {
    TClassLogin login;
    login.Usuario = ui->edtEmail->text().toStdString();
    login.Senha = ui->edtSenha->text().toStdString();
    IniciarTentativaLogin(login.Usuario, login.Senha);
    const bool segue = !login.PrimeiraSincronizacaoPendente() || ExecutarPrimeiraSincronizacao(login);
    if (segue && !pararLogin_ && login.Logar()) {
      principal_ = std::make_unique<TfrmPrincipal>();
      Sessao->SetLogado(true);
      ConfigurarFormPrincipal();
      ui->btLogar->setText("Logar");
      if (PrincipalModal()) {
        principal_->MostrarModal();
        close();  // the login form is still the main form: this ends the run
        TerminarAplicacao();
      } else {
        principal_->show();
        close();  // only hidden: the main window took over
      }
    } else if (!cancelar_) {
      // Another try starts at the password, ready to be typed over.
      ui->edtSenha->setFocus();
      ui->edtSenha->selectAll();
    }
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    ApplicationProperties1Exception(e);
  }
  logando_ = false;
  ui->btLogar->setText("Logar");
  ui->btLogar->setEnabled(!encerrando_);
}

bool Tfrm_login::ExecutarPrimeiraSincronizacao(TClassLogin& login) {
  // Without the terminal's token there is nothing the server could send.
  if (!TerminalIdentificado(login.TokenRemoto)) return false;
  QPlainTextEdit* memo = ui->mProcesso;
  // In every case, also on an error: default cursor, the memo emptied and hidden.
  struct TAoFim {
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
  memo->setVisible(true);
  memo->clear();
  memo->appendPlainText("Aguarde…");
  bool definicoes = false;
  std::string falha;
  ExecutarSemTravar([&] { definicoes = CriarTabelasServidor(&falha); }, &pararLogin_);
  if (pararLogin_) return false;
  if (!definicoes) {
    dialogos().Erro(falha);
    return false;
  }
  memo->clear();
  memo->appendPlainText("Iniciando Download");
  Sessao->SetLogado(false);  // the thread takes the first-synchronisation path

  TEntregaStatus entrega(this, [memo](const TEntregaStatus::TLinhas& linhas) {
    for (const auto& l : linhas) memo->appendPlainText(QString::fromStdString(l.first));
  });
  bool comErro = false;
  {
    TSincDownload sinc(login.TokenRemoto, [&entrega](const std::string& t, bool f) { entrega.Postar(t, f); });
    sinc.Iniciar();
    // The screen keeps answering (and the memo filling) while it runs.
    QEventLoop laco;
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, &laco, [&] {
      if (sinc.Terminou() || pararLogin_) laco.quit();
    });
    vigia.start(20);
    if (!sinc.Terminou() && !pararLogin_) laco.exec();
    if (!sinc.Terminou()) {
      // Stopped by the operator (Esc), or the program is closing: the
      // request in flight is aborted and nothing is recorded.
      sinc.Parar();
      return false;
    }
    sinc.Aguardar();
    comErro = sinc.TerminouComErro();
  }
  entrega.Descarregar();
  login.ConcluirPrimeiraSincronizacao(PrimeiraSincronizacaoConfirmada);
  if (comErro) {
    // The run ends: no other login starts while the loop winds down.
    encerrando_ = true;
    cancelar_ = true;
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
  // Whatever runs stops now: the start's downloads, a first synchronisation.
  if (!principal_) {
    cancelar_ = true;
    pararLogin_ = true;
  }
  RemoverRealce();
  GravarConfIni("autenticacao", "usuario", ui->edtEmail->text().toStdString());
  QWidget::closeEvent(e);
}

bool Tfrm_login::eventFilter(QObject* alvo, QEvent* e) {
  if (logando_ && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    pararLogin_ = true;  // Esc gives up the login that waits on the server
    return true;
  }
  if (EhEnter(e)) {
    // Enter moves on like Tab, and on the password (or the button) logs in.
    if (alvo == ui->edtEmail) {
      ui->edtSenha->setFocus();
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
  RealcarControleAtivo(nullptr, QApplication::focusWidget());
}

void Tfrm_login::RemoverRealce() {
  if (realce_) disconnect(realce_);
  realce_ = {};
  if (realcado_) realcado_->setStyleSheet("");
  realcado_ = nullptr;
}

void Tfrm_login::RealcarControleAtivo(QWidget*, QWidget* atual) {
  if (realcado_) realcado_->setStyleSheet("");
  realcado_ = nullptr;
  if (atual && EhEntradaDeTexto(atual)) {
    atual->setStyleSheet(kRealce);
    realcado_ = atual;
  }
}
