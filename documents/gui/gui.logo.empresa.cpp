#include "gui.logo.empresa.h"

#include <QFileInfo>
#include <exception>

#include "funcoes.h"
#include "talmera_pdv.sessao.h"

// A logo that cannot be had is no reason to stop a printout.
QImage CarregarLogoEmpresa() {
  std::string arquivo;
  try {
    arquivo = Sessao->GetLogoEmpresa();
  } catch (const std::exception& e) {
    GravarLog(std::string("Logo da empresa indisponível para o relatório: ") + e.what());
    return QImage();
  }
  QString caminho = QString::fromStdString(arquivo);
  return !arquivo.empty() && QFileInfo(caminho).isFile() ? QImage(caminho) : QImage();
}
