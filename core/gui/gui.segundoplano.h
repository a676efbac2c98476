// Work a screen hands to a worker thread: the screen stays live while it
// runs, and the result comes back on the screen's thread. A screen closed
// meanwhile simply does not get it (the work itself runs to its end).
#ifndef CORE_GUI_SEGUNDOPLANO_H
#define CORE_GUI_SEGUNDOPLANO_H

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <thread>

// Works started and not yet handed back (or dropped).
inline std::atomic<int>& TrabalhosEmSegundoPlano() {
  static std::atomic<int> n{0};
  return n;
}

template <class TResultado>
void ExecutarEmSegundoPlano(QObject* receptor, std::function<TResultado()> trabalho,
                            std::function<void(const TResultado&)> entrega) {
  QPointer<QObject> destino(receptor);
  ++TrabalhosEmSegundoPlano();
  std::thread([destino = std::move(destino), trabalho = std::move(trabalho), entrega = std::move(entrega)]() mutable {
    TResultado r = trabalho();
    QMetaObject::invokeMethod(
        qApp,
        [destino = std::move(destino), entrega = std::move(entrega), r = std::move(r)] {
          --TrabalhosEmSegundoPlano();
          if (destino) entrega(r);
        },
        Qt::QueuedConnection);
  }).detach();
}

#endif
