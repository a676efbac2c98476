/*
 * Shows messages, questions and text prompts as modal Qt boxes, and opens forms through factories
 * registered by class name. Each box first passes the test hook and then a thread check, since
 * widgets may only be used on the application's thread: a message from elsewhere is queued to it,
 * while calls that need an answer return their negative result. The factory map is shared and
 * guarded by a mutex. A form must be registered before it can be opened.
 */
#include "dialogos.qt.h"

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include <mutex>

namespace {

const char* kTituloPadrao = "Talmera";

std::mutex travaRegistro;
// Built on first use, so a registration made during static initialisation finds the map ready.
// Callers hold travaRegistro while they use it.
std::map<std::string, TFabricaModal>& Fabricas() {
  static std::map<std::string, TFabricaModal> f;
  return f;
}

bool NaThreadDaTela() { return qApp && QThread::currentThread() == qApp->thread(); }

QString Titulo(const std::string& t) { return QString::fromStdString(t.empty() ? kTituloPadrao : t); }

// Test hook: with PDV_DIALOGOS_REGISTRO set, texts are appended to that file
// instead of being shown, and every question is answered No.
bool RegistrarParaTeste(const char* tipo, const std::string& texto) {
  QByteArray arquivo = qgetenv("PDV_DIALOGOS_REGISTRO");
  if (arquivo.isEmpty()) return false;
  QFile f(QString::fromLocal8Bit(arquivo));
  if (f.open(QIODevice::Append)) f.write(QByteArray(tipo) + ": " + QByteArray::fromStdString(texto) + "\n");
  // True even when the file could not be opened, so a test run never stops at a box.
  return true;
}

}  // namespace

void TDialogosQt::Mensagem(TTipoMensagem tipo, const std::string& texto, const std::string& titulo) {
  if (RegistrarParaTeste("mensagem", texto)) return;
  if (!NaThreadDaTela()) {
    // Never block a worker thread on the screen: show it when the screen is free.
    std::string t = texto, ti = titulo;
    // The strings are captured by value because the caller's may be gone when the queued call
    // runs; the caller continues before the user has seen the message.
    QMetaObject::invokeMethod(qApp, [this, tipo, t, ti] { Mensagem(tipo, t, ti); }, Qt::QueuedConnection);
    return;
  }
  QMessageBox::Icon icone = QMessageBox::Information;
  if (tipo == TTipoMensagem::Erro) icone = QMessageBox::Critical;
  if (tipo == TTipoMensagem::Aviso) icone = QMessageBox::Warning;
  if (tipo == TTipoMensagem::Pergunta) icone = QMessageBox::Question;
  QMessageBox caixa(icone, Titulo(titulo), QString::fromStdString(texto), QMessageBox::Ok,
                    QApplication::activeWindow());
  caixa.exec();
}

bool TDialogosQt::Perguntar(const std::string& texto, TTipoMensagem tipo, const std::string& titulo) {
  if (RegistrarParaTeste("pergunta", texto)) return false;
  if (!NaThreadDaTela()) return false;
  QMessageBox caixa(tipo == TTipoMensagem::Aviso ? QMessageBox::Warning : QMessageBox::Question, Titulo(titulo),
                    QString::fromStdString(texto), QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  caixa.setDefaultButton(QMessageBox::Yes);
  // Only Yes gives true; closing the box counts as No.
  return caixa.exec() == QMessageBox::Yes;
}

std::optional<std::string> TDialogosQt::PedirTexto(const std::string& titulo, const std::string& rotulo,
                                                   const std::string& inicial, bool oculto) {
  if (RegistrarParaTeste("texto", rotulo)) return std::nullopt;
  if (!NaThreadDaTela()) return std::nullopt;
  bool ok = false;
  QString r = QInputDialog::getText(QApplication::activeWindow(), Titulo(titulo), QString::fromStdString(rotulo),
                                    oculto ? QLineEdit::Password : QLineEdit::Normal,
                                    QString::fromStdString(inicial), &ok);
  // Cancel gives nullopt, while an accepted empty field gives "".
  if (!ok) return std::nullopt;
  return r.toStdString();
}

bool TDialogosQt::AbrirModal(const std::string& nomeClasse, const TJsonObject& argumentos) {
  TFabricaModal f;
  {
    std::lock_guard l(travaRegistro);
    auto it = Fabricas().find(nomeClasse);
    if (it == Fabricas().end()) return false;
    // Copied so that the factory runs after the lock is released: the mutex is not recursive, and
    // a form that registers or opens another would deadlock.
    f = it->second;
  }
  if (!NaThreadDaTela()) return false;
  f(argumentos);
  return true;
}

void TDialogosQt::Registrar(const std::string& nomeClasse, TFabricaModal fabrica) {
  std::lock_guard l(travaRegistro);
  Fabricas()[nomeClasse] = std::move(fabrica);
}

bool TDialogosQt::Registrado(const std::string& nomeClasse) {
  std::lock_guard l(travaRegistro);
  return Fabricas().count(nomeClasse) > 0;
}

void InstalarDialogosQt() {
  // Static because InstalarDialogos receives its address and queued messages keep a pointer to it.
  static TDialogosQt dialogosQt;
  InstalarDialogos(&dialogosQt);
  TGanchosCursor g;
  g.atual = [] {
    // Only the hourglass is ever set; anything else is the default cursor.
    return QApplication::overrideCursor() ? -11 : 0;
  };
  g.definir = [](int cursor) {
    auto aplicar = [cursor] {
      if (cursor == -11) {
        // Override cursors stack, so one is pushed only when none is set: -11 twice and then 0
        // restores the default.
        if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
      } else {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
      }
    };
    if (NaThreadDaTela())
      aplicar();
    else if (qApp)
      QMetaObject::invokeMethod(qApp, aplicar, Qt::QueuedConnection);
  };
  InstalarGanchosCursor(std::move(g));
}
