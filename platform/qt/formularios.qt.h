// Small helpers every screen uses: opening a form modally the program's way,
// centring a control, emptying a result model, clearing a grid's sort.
#ifndef PLATFORM_QT_FORMULARIOS_QT_H
#define PLATFORM_QT_FORMULARIOS_QT_H

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QWidget>
#include <memory>

class QAbstractItemModel;
class QSortFilterProxyModel;

// Centres the window on the main window (or the screen when there is none).
void CentralizarNaJanelaPrincipal(QWidget* janela);

// Creates the form without owner, sizeable, with no minimise or maximise
// button, centred on the main window, in its normal state; shows it
// modally and frees it afterwards.
template <class TForm, class... Args>
int AbrirFormModal(Args&&... args) {
  auto form = std::make_unique<TForm>(std::forward<Args>(args)...);
  form->setWindowFlags((form->windowFlags() | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                       ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  form->setSizeGripEnabled(true);
  form->setWindowState(Qt::WindowNoState);
  CentralizarNaJanelaPrincipal(form.get());
  return form->exec();
}

// Control's left := half the container's width minus half its own; top := 10.
void CentralizarControle(QWidget* container, QWidget* controle);
// Removes every row of the model.
void ApagarTodosRegistros(QAbstractItemModel* modelo);
// Back to the natural order of the rows.
void LimparOrdenacao(QSortFilterProxyModel* modelo);

#endif
