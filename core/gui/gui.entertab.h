// Enter as Tab: on the watched form, Return or Enter in an input moves the
// focus to the next control of the tab order instead of pressing the
// dialog's default button. Controls that handle Enter themselves (a grid
// that picks, a button) are left out with Ignorar.
#ifndef CORE_GUI_ENTERTAB_H
#define CORE_GUI_ENTERTAB_H

#include <QObject>
#include <QSet>

class QWidget;

class TEnterTab : public QObject {
  Q_OBJECT
 public:
  explicit TEnterTab(QWidget* form);
  void Ignorar(QWidget* controle) { ignorados_.insert(controle); }

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  QWidget* form_;
  QSet<QWidget*> ignorados_;
};

// For an event filter on buttons: Return or Enter on one presses it, as
// Space does (a tool button, or a push button that is no dialog default,
// would let it pass). True when the key was taken.
bool EnterApertaBotao(QObject* alvo, QEvent* evento);

#endif
