// The typing pause of the search screens: each change of a filter field
// records the summed length of the filter texts and starts the timer; at
// each tick the search runs (and the timer stops) when the sum is the one
// seen at the previous tick, otherwise the sum is noted for the next tick.
// So the search runs one to two intervals after the last keystroke. Only
// lengths are compared.
#ifndef CORE_GUI_TIMER_DIGITACAO_H
#define CORE_GUI_TIMER_DIGITACAO_H

#include <QList>
#include <QObject>
#include <QTimer>

class QLineEdit;

class TTimerDigitacao : public QObject {
  Q_OBJECT
 public:
  // 350 ms for the people and product searches; 750 ms for the
  // conditional-sale list.
  explicit TTimerDigitacao(QObject* pai = nullptr, int intervaloMs = 350);

  // The fields whose texts are summed; each change of one calls Alterado.
  void Vigiar(const QList<QLineEdit*>& campos);
  // A filter changed: note the sum and start the timer (a running timer
  // keeps its pace).
  void Alterado();
  // Both sums 0 and the timer on, so the first tick searches (screen shown).
  void Reiniciar();
  void Parar() { timer_.stop(); }
  // One tick of the timer (also callable directly, e.g. by a test).
  void Tick();

  int TamanhoFiltro() const { return tamanhoFiltro_; }
  int TamanhoAnterior() const { return tamanhoAnterior_; }
  bool Ativo() const { return timer_.isActive(); }
  int Intervalo() const { return timer_.interval(); }

 signals:
  // The pause is over: run the search.
  void pesquisar();

 private:
  int Soma() const;

  QTimer timer_;
  QList<QLineEdit*> campos_;
  int tamanhoFiltro_ = 0;
  int tamanhoAnterior_ = 0;
};

#endif
