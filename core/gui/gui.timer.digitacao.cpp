/*
 * Adds up the lengths of the watched fields on each textChanged and lets Tick compare that sum
 * with the one noted before.
 */
#include "gui.timer.digitacao.h"

#include <QLineEdit>

TTimerDigitacao::TTimerDigitacao(QObject* pai, int intervaloMs) : QObject(pai) {
  timer_.setInterval(intervaloMs);
  connect(&timer_, &QTimer::timeout, this, &TTimerDigitacao::Tick);
}

void TTimerDigitacao::Vigiar(const QList<QLineEdit*>& campos) {
  for (QLineEdit* campo : campos) {
    campos_.append(campo);
    connect(campo, &QLineEdit::textChanged, this, &TTimerDigitacao::Alterado);
  }
}

int TTimerDigitacao::Soma() const {
  int soma = 0;
  for (QLineEdit* campo : campos_) soma += static_cast<int>(campo->text().size());
  return soma;
}

void TTimerDigitacao::Alterado() {
  tamanhoFiltro_ = Soma();
  if (!timer_.isActive()) timer_.start();
}

void TTimerDigitacao::Reiniciar() {
  tamanhoFiltro_ = 0;
  tamanhoAnterior_ = 0;
  timer_.start();
}

// Typing Ana into an empty filter gives 3 against 0: the first tick only notes the 3, the second
// finds 3 and 3, stops and emits.
void TTimerDigitacao::Tick() {
  if (tamanhoFiltro_ == tamanhoAnterior_) {
    timer_.stop();
    emit pesquisar();
  } else {
    tamanhoAnterior_ = tamanhoFiltro_;
  }
}
