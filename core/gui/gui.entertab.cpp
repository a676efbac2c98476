/*
 * Catches Return and Enter before the focused control sees them and turns them into a Tab, or into
 * a click when the control is a button and the host uses EnterApertaBotao.
 */
#include "gui.entertab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// The filter sits on the whole application, so it sees the keys of every window and eventFilter
// has to narrow them to this form. As a child of the form it is destroyed with it.
TEnterTab::TEnterTab(QWidget* form) : QObject(form), form_(form) { qApp->installEventFilter(this); }

bool TEnterTab::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return false;
  auto* tecla = static_cast<QKeyEvent*>(evento);
  // The keypad's Enter carries KeypadModifier, so that flag is masked out; with Shift, Ctrl or Alt
  // held the key passes unchanged.
  if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) ||
      (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
    return false;
  auto* controle = qobject_cast<QWidget*>(alvo);
  if (!controle || controle->window() != form_ || ignorados_.contains(controle)) return false;
  if (qobject_cast<QAbstractButton*>(controle)) return false;
  // A combo box's list or an editor inside a control belongs to that control.
  for (QWidget* w = controle->parentWidget(); w && w != form_; w = w->parentWidget())
    if (ignorados_.contains(w)) return false;
  // Tab takes the focus along the form's tab order.
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  // sendEvent delivers before it returns, so the event can live on the stack. The Tab runs through
  // this filter too and passes, being neither Return nor Enter.
  QApplication::sendEvent(controle, &tab);
  return true;
}

bool EnterApertaBotao(QObject* alvo, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return false;
  int tecla = static_cast<QKeyEvent*>(evento)->key();
  auto* botao = qobject_cast<QAbstractButton*>(alvo);
  if (!botao || (tecla != Qt::Key_Return && tecla != Qt::Key_Enter)) return false;
  botao->click();
  return true;
}
