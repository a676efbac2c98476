/*
 * Places windows and controls on screen and resets the models behind the grids.
 */
#include "formularios.qt.h"

#include <QAbstractItemModel>
#include <QSortFilterProxyModel>

void CentralizarNaJanelaPrincipal(QWidget* janela) {
  QWidget* principal = nullptr;
  // The main window is recognised by its "janelaPrincipal" property and must be visible; if
  // several qualify, the last one found wins.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != janela && w->isVisible() && w->property("janelaPrincipal").toBool()) principal = w;
  QRect area = principal ? principal->frameGeometry()
                         : (janela->screen() ? janela->screen()->availableGeometry() : QRect(0, 0, 1366, 768));
  // Sized first, because centring on the old size would leave the window off centre once it grew.
  janela->adjustSize();
  QRect r = janela->frameGeometry();
  r.moveCenter(area.center());
  janela->move(r.topLeft());
}

void CentralizarControle(QWidget* container, QWidget* controle) {
  controle->move(container->width() / 2 - controle->width() / 2, 10);
  controle->update();
  container->update();
}

void ApagarTodosRegistros(QAbstractItemModel* modelo) {
  if (modelo->rowCount() > 0) modelo->removeRows(0, modelo->rowCount());
}

void LimparOrdenacao(QSortFilterProxyModel* modelo) { modelo->sort(-1); }
