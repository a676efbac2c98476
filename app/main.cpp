// Program entry: regional formats, single instance, then the objects that
// live for the whole run and the message loop.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QTranslator>

#include <memory>

#include "dialogos.h"
#include "dialogos.qt.h"
#include "funcoes.h"
#include "gui.registro.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "ufrmWait.h"
#include "zub.conexao.h"

namespace {

void CarregarTraducoes(QApplication& app) {
  // Qt's own texts ("Sim", "Não", "Cancelar") in Brazilian Portuguese.
  auto* qt = new QTranslator(&app);
  if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), "qtbase", "_",
               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(qt);
}

QString CaminhoTravaInstancia() {
  QByteArray definido = qgetenv("PDV_TRAVA_INSTANCIA");
  if (!definido.isEmpty()) return QString::fromLocal8Bit(definido);
  QString usuario = qEnvironmentVariable("USER", "pdv");
  return QDir::temp().filePath("talmera-pdv-" + usuario + ".lock");
}

QString PastaDoPrograma(const QStringList& argumentos) {
  int i = argumentos.indexOf("--pasta");
  if (i >= 0 && i + 1 < argumentos.size()) return QDir(argumentos[i + 1]).absolutePath();
  return QCoreApplication::applicationDirPath();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Talmera PDV");
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  CarregarTraducoes(app);
  InstalarDialogosQt();
  RegistrarFormularios();
  DefinirPastaExecutavel(PastaDoPrograma(QCoreApplication::arguments()).toStdString());

  QLockFile instancia(CaminhoTravaInstancia());
  instancia.setStaleLockTime(0);
  if (!instancia.tryLock(0)) {
    dialogos().Informacao("Ja existe uma instância aberta");
    return 0;
  }

  auto sessao = std::make_unique<TSessao>();
  Sessao = sessao.get();
  auto dados = std::make_unique<Tdm>(".");
  dm = dados.get();
  auto espera = std::make_unique<TfrmWait>();
  frmWait = espera.get();
  {
    TConexao c;  // a new database gets its own tables here
  }

  QLabel provisorio("Talmera PDV");
  provisorio.show();
  int r = app.exec();

  frmWait = nullptr;
  dm = nullptr;
  Sessao = nullptr;
  return r;
}
