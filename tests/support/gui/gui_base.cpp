#include "gui_base.h"

#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPixmap>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <memory>

#include "gui.registro.documentos.h"
#include "gui.registro.h"
#include "gui.registro.operacoes.h"
#include "gui.registro.venda.h"
#include "registro.documentos.h"

void RegistrarTelas() {
  RegistrarFormulariosCore();
  RegistrarFormulariosVenda();
  RegistrarFormulariosDocumentos();
  RegistrarFormulariosOperacoes();
  RegistrarRotinasDocumentos();
}

bool ProcessarAte(const std::function<bool()>& cond, std::chrono::milliseconds limite) {
  QElapsedTimer t;
  t.start();
  // The condition is tested before the clock, so one that already holds returns true without
  // running events, even with a limit of 0.
  while (!cond()) {
    if (t.elapsed() > limite.count()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

void Processar(std::chrono::milliseconds tempo) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < tempo.count()) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

void Digitar(QWidget* w, const QString& texto) {
  for (QChar c : texto) {
    // Key code 0 leaves the text as the event's content, so inputs insert the character while
    // handlers comparing key codes find no match.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mod) {
  QKeyEvent press(QEvent::KeyPress, tecla, mod);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, tecla, mod);
  QApplication::sendEvent(w, &release);
}

void Disparar(QObject* raiz, const char* nomeAcao) {
  QAction* a = raiz->findChild<QAction*>(QString::fromLatin1(nomeAcao));
  ASSERT_NE(a, nullptr) << "sem a ação " << nomeAcao;
  a->trigger();
}

bool Mostrar(QWidget* w) {
  w->show();
  w->activateWindow();
  return ProcessarAte([w] { return w->isActiveWindow(); }, std::chrono::seconds(2));
}

QWidget* EsperarModal(std::chrono::milliseconds limite) {
  QWidget* tela = nullptr;
  if (!ProcessarAte([&] { return (tela = QApplication::activeModalWidget()) != nullptr; }, limite)) return nullptr;
  tela->activateWindow();
  (void)ProcessarAte([tela] { return tela->isActiveWindow(); }, std::chrono::seconds(2));
  return tela;
}

void AoAbrirJanelaModal(std::function<bool(QWidget*)> serve, std::function<void(QWidget*)> acao,
                        std::chrono::milliseconds limite) {
  auto* timer = new QTimer(qApp);
  auto relogio = std::make_shared<QElapsedTimer>();
  relogio->start();
  QWidget* antes = QApplication::activeModalWidget();
  QObject::connect(timer, &QTimer::timeout, [=] {
    QWidget* m = QApplication::activeModalWidget();
    bool chegou = m && m != antes && m->isVisible() && serve(m);
    if (!chegou && relogio->elapsed() <= limite.count()) return;
    timer->stop();
    timer->deleteLater();
    if (!chegou) return;
    // On a loaded machine the window manager may not have made it active
    // yet; keys and focus checks of the action need it to be.
    m->activateWindow();
    (void)ProcessarAte([m] { return m->isActiveWindow(); }, std::chrono::seconds(2));
    acao(m);
  });
  timer->start(20);
}

bool SalvarImagem(QWidget* w, const QString& arquivo) { return w->grab().save(arquivo, "PNG"); }

void GuardarImagem(QWidget* w, const char* nome) {
  QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
  if (!pasta.isEmpty()) SalvarImagem(w, QDir(pasta).filePath(QString(nome) + ".png"));
}

void TeclarNoFoco(int tecla) {
  QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
  ASSERT_NE(alvo, nullptr);
  QTest::keyClick(alvo, static_cast<Qt::Key>(tecla));
  Processar(std::chrono::milliseconds(20));
}
