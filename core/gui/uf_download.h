// The self-update window: downloads the new program with a progress bar,
// checks its signature and puts it in place of the running one. Opened
// modally by the login's version check; Baixado tells it the outcome.
#ifndef CORE_UF_DOWNLOAD_H
#define CORE_UF_DOWNLOAD_H

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "model.atualizacao.h"

namespace Ui {
class Tf_download;
}

class Tf_download : public QDialog {
  Q_OBJECT
 public:
  // Defaults: the update address of the installation, the program folder
  // and the running binary's names.
  explicit Tf_download(QWidget* parent = nullptr);
  Tf_download(std::string url, std::string pasta, TNomesExecutavel nomes, QWidget* parent = nullptr);
  ~Tf_download() override;

  // True only once the new program is in place of the old one.
  bool Baixado = false;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormActivate();
  void fACBrDownloadHookMonitor(const TProgressoDownload& p);
  void fACBrDownloadHookStatus(bool conectando, bool parado);
  void fACBrDownloadAfterDownload(const TResultadoDownload& r, const TResultadoDownload& rAssinatura,
                                  const std::string& assinatura);

  std::unique_ptr<Ui::Tf_download> ui;
  std::string url_;
  std::string pasta_;
  TNomesExecutavel nomes_;
  std::thread trabalho_;
  std::atomic<bool> cancelar_{false};
  bool iniciado_ = false;
};

#endif
