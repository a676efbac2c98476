/*
 * Collects a code key by key and shows the price of the product it names. The form itself takes
 * the focus and the keys, codigo_ holds what has been typed and MostrarCodigo must follow each
 * change to it. Enter passes the code to Consultar, which empties it before asking.
 */
#include "view.produtos.consulta.h"

#include <QKeyEvent>
#include <QScreen>

#include "dialogos.h"
#include "model.produtos.consulta.h"
#include "ui_view.produtos.consulta.h"

TfrmConsultaPreco::TfrmConsultaPreco(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmConsultaPreco>()) {
  ui->setupUi(this);
  addAction(ui->escFechar);
  connect(ui->escFechar, &QAction::triggered, this, &QDialog::reject);
  setFocusPolicy(Qt::StrongFocus);
}

TfrmConsultaPreco::~TfrmConsultaPreco() = default;

void TfrmConsultaPreco::AbrirModal(const TJsonObject&) {
  TfrmConsultaPreco form;
  form.setWindowFlags(form.windowFlags() | Qt::WindowMaximizeButtonHint);
  form.exec();
}

void TfrmConsultaPreco::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // The whole screen also where no window manager maximises it.
  if (QScreen* tela = screen()) setGeometry(tela->availableGeometry());
  setWindowState(windowState() | Qt::WindowMaximized);
  setFocus();
}

void TfrmConsultaPreco::keyPressEvent(QKeyEvent* evento) {
  const int tecla = evento->key();
  if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
    if (!codigo_.isEmpty()) Consultar();
    return;
  }
  if (tecla == Qt::Key_Backspace) {
    // On an empty code chop does nothing, so Backspace needs no check.
    codigo_.chop(1);
    MostrarCodigo();
    return;
  }
  if (tecla == Qt::Key_Escape) {
    // The action's shortcut normally takes Esc first.
    if (!codigo_.isEmpty()) {
      codigo_.clear();
      MostrarCodigo();
    } else {
      reject();
    }
    return;
  }
  const QString texto = evento->text();
  // Keys without text, such as arrows, and characters outside ASCII stop here, before the
  // conversion to a single Latin-1 byte.
  if (texto.size() == 1 && texto[0].unicode() < 0x80 && CaractereCodigoConsultaPreco(texto[0].toLatin1())) {
    codigo_ += texto;
    MostrarCodigo();
  }
}

void TfrmConsultaPreco::Consultar() {
  const std::string codigo = codigo_.toStdString();
  // Emptied before the query, so the next scan starts a new code even if this one fails; the last
  // product shown then stays on the screen.
  codigo_.clear();
  MostrarCodigo();
  try {
    TResultadoConsultaPreco r = ConsultarPreco(codigo);
    ui->lblProduto->setText(QString::fromStdString(r.Descricao));
    ui->lblPreco->setText(QString::fromStdString(r.Preco));
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

void TfrmConsultaPreco::MostrarCodigo() { ui->lblCodigo->setText(codigo_); }
