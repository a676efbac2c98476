/*
 * Fetches a file and its signature on a worker thread and then has the pair installed. The first
 * show starts FormActivate, whose thread posts progress and the final result back as queued calls,
 * so the widgets are touched on the window's thread alone. cancelar_ is the one flag both threads
 * use: closing or destroying the window sets it, and both transfers receive its address.
 */
#include "uf_download.h"

#include <QCloseEvent>
#include <QTimer>

#include "funcoes.h"
#include "ui_uf_download.h"

namespace {

// The bar counts kilobytes, so that large files fit its int range.
int EmKB(int64_t bytes) { return static_cast<int>(bytes / 1024); }

}  // namespace

Tf_download::Tf_download(QWidget* parent)
    : Tf_download(UrlAtualizacao(), PastaExecutavel(), NomesExecutavel(NomeExecutavelEmExecucao()), parent) {}

Tf_download::Tf_download(std::string url, std::string pasta, TNomesExecutavel nomes, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::Tf_download>()),
      url_(std::move(url)),
      pasta_(std::move(pasta)),
      nomes_(std::move(nomes)) {
  ui->setupUi(this);
  setFixedSize(412, 64);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
}

// The worker uses this, url_ and cancelar_, so it has to end before the members go. The flag is
// set first to keep the join short, and destroying a thread that is still joinable would terminate
// the program.
Tf_download::~Tf_download() {
  cancelar_ = true;
  if (trabalho_.joinable()) trabalho_.join();
}

void Tf_download::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // A window can be shown more than once, but assigning a new thread to a trabalho_ that is still
  // joinable would terminate the program. The zero timer lets the show event finish before the
  // work begins.
  if (!iniciado_) {
    iniciado_ = true;
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
}

void Tf_download::closeEvent(QCloseEvent* e) {
  // Closing in the middle stops the transfer; nothing is installed.
  cancelar_ = true;
  QDialog::closeEvent(e);
}

void Tf_download::FormActivate() {
  if (url_.empty() || url_.front() == '/') {  // no host of the update configured
    GravarLog("Atualização: endereço do arquivo não configurado ([servidor] url_arquivos)");
    close();
    return;
  }
  fACBrDownloadHookStatus(true, false);
  const std::string destino = pasta_ + (pasta_.empty() || pasta_.back() == '/' ? "" : "/") + nomes_.Novo;
  trabalho_ = std::thread([this, destino] {
    TResultadoDownload r = BaixarParaArquivo(
        url_, destino,
        [this](const TProgressoDownload& p) {
          QMetaObject::invokeMethod(this, [this, p] { fACBrDownloadHookMonitor(p); }, Qt::QueuedConnection);
        },
        &cancelar_, TLimite::Atualizacao);
    std::string assinatura;
    TResultadoDownload rAssinatura;
    // The signature lives at the file's address plus .sig and is requested only after the file
    // arrived whole; otherwise rAssinatura keeps its default state.
    if (r.Ok) rAssinatura = BaixarTexto(url_ + ".sig", assinatura, &cancelar_);
    QMetaObject::invokeMethod(
        this, [this, r, rAssinatura, assinatura] { fACBrDownloadAfterDownload(r, rAssinatura, assinatura); },
        Qt::QueuedConnection);
  });
}

void Tf_download::fACBrDownloadHookMonitor(const TProgressoDownload& p) {
  // The maximum is set before the value because the value is clamped to it. A total of 10485760
  // bytes gives a maximum of 10240; with no known total the maximum stays as it was.
  if (p.Total > 0 && ui->ProgressBar1->maximum() != EmKB(p.Total)) ui->ProgressBar1->setMaximum(EmKB(p.Total));
  ui->ProgressBar1->setValue(std::min(EmKB(p.Baixados), ui->ProgressBar1->maximum()));
  ui->lConnectionInfo->setText(QString::fromStdString(FormatarProgresso(p)));
}

void Tf_download::fACBrDownloadHookStatus(bool conectando, bool parado) {
  if (conectando) {
    ui->ProgressBar1->setValue(0);
    return;
  }
  if (parado) {
    ui->ProgressBar1->setValue(0);
    ui->lConnectionInfo->setText("Download Encerrado...");
  } else {
    ui->lConnectionInfo->setText("Download Pausado...");
  }
}

// Runs on the window's thread as the last call the worker posts. Baixado becomes true for the
// result Instalado alone, and is set before close so that the opener finds it ready.
void Tf_download::fACBrDownloadAfterDownload(const TResultadoDownload& r, const TResultadoDownload& rAssinatura,
                                             const std::string& assinatura) {
  if (!r.Ok) {
    GravarLog("Atualização: download de " + nomes_.Novo + " falhou: " + r.Erro);
    if (!r.Iniciou || r.Cancelado) {
      close();  // it could not start (or the operator closed it): the program starts as usual
      return;
    }
    fACBrDownloadHookStatus(false, true);  // stopped midway: the window stays until closed
    return;
  }
  ui->ProgressBar1->setValue(ui->ProgressBar1->maximum());
  if (!rAssinatura.Ok) GravarLog("Atualização: assinatura não obtida: " + rAssinatura.Erro);
  TResultadoInstalacao i =
      InstalarAtualizacao(pasta_, nomes_, rAssinatura.Ok ? assinatura : std::string(), GetChaveAtualizacao(),
                          VersaoInstalada());
  Baixado = i == TResultadoInstalacao::Instalado;
  close();
}
