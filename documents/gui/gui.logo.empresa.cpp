#include "gui.logo.empresa.h"

#include <QFileInfo>

#include "funcoes.h"

QImage CarregarLogoEmpresa() {
  std::string nome = LerConfIni("logo", "fileName");
  if (nome.empty()) return QImage();
  QString arquivo = QString::fromStdString(PastaExecutavel() + nome);
  return QFileInfo(arquivo).isFile() ? QImage(arquivo) : QImage();
}
