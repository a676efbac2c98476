// Program entry: regional formats, single instance, then the objects that
// live for the whole run and the message loop.
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QMessageBox>
#include <QTranslator>

#include <memory>

#include "dialogos.h"
#include "dialogos.qt.h"
#include "form.login.h"
#include "funcoes.h"
#include "gui.registro.documentos.h"
#include "gui.registro.h"
#include "gui.registro.operacoes.h"
#include "gui.registro.venda.h"
#include "model.request.http.h"
#include "registro.documentos.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "ufrmWait.h"
#include "zub.conexao.h"

namespace {

// Any exception that reaches the message loop ends in the error box of the
// login form instead of ending the program; EAbortar ends its action quietly.
class TAplicacao : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* alvo, QEvent* evento) override {
    try {
      return QApplication::notify(alvo, evento);
    } catch (const EAbortar&) {
    } catch (const std::exception& e) {
      Tfrm_login::ApplicationProperties1Exception(e);
    } catch (...) {
      Tfrm_login::ApplicationProperties1Exception(std::runtime_error("Erro desconhecido"));
    }
    return false;
  }
};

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
  TAplicacao app(argc, argv);
  // Plugins only from Qt's own folder, never from the program folder, where
  // the support archives are unpacked. Set once the application exists: it
  // adds its own folder to the paths when it is built.
  QCoreApplication::setLibraryPaths({QLibraryInfo::path(QLibraryInfo::PluginsPath)});
  QApplication::setApplicationName("Talmera PDV");
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  CarregarTraducoes(app);
  InstalarDialogosQt();
  RegistrarFormulariosCore();
  RegistrarFormulariosVenda();
  RegistrarFormulariosDocumentos();
  RegistrarFormulariosOperacoes();
  RegistrarRotinasDocumentos();
  DefinirPastaExecutavel(PastaDoPrograma(QCoreApplication::arguments()).toStdString());

  QLockFile instancia(CaminhoTravaInstancia());
  instancia.setStaleLockTime(0);
  if (!instancia.tryLock(0)) {
    dialogos().Informacao("Ja existe uma instância aberta");
    return 0;
  }

  // The login form first (its creation creates the session), then the data
  // module and the wait form; the login form is shown once all three exist.
  auto login = std::make_unique<Tfrm_login>();
  auto dados = std::make_unique<Tdm>(".");
  dm = dados.get();
  auto espera = std::make_unique<TfrmWait>();
  frmWait = espera.get();
  {
    TConexao c;  // a new database gets its own tables here
  }

  login->show();
  int r = app.exec();
  EncerrandoPrograma = true;  // any request still in flight stops at once

  // The login form owns the main window (whose close stopped the sync
  // thread) and the session; both go before the data module.
  login.reset();
  frmWait = nullptr;
  espera.reset();
  dm = nullptr;
  return r;
}
