/*
 * A small fixed window, without a close button, that paints itself immediately.
 */
#include "ufrmWait.h"

#include <QApplication>

#include "formularios.qt.h"
#include "ui_ufrmWait.h"

TfrmWait* frmWait = nullptr;

TfrmWait::TfrmWait(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmWait>()) {
  ui->setupUi(this);
  setFixedSize(367, 144);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

TfrmWait::~TfrmWait() = default;

void TfrmWait::Mostrar() {
  CentralizarNaJanelaPrincipal(this);
  show();
  raise();
  repaint();
  // Pending paint events run here, while clicks and keys stay queued until later.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmWait::Esconder() { hide(); }
