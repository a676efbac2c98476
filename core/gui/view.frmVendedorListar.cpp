/*
 * Runs a TPessoa query over a connection that exists only while the dialog is open and shows the
 * rows in the grid through modelo_. Changes of code, name or company all land in Pesquisar; a
 * double click or Enter on a row lands in RxDBGrid1DblClick, which stores the row's id in the
 * session and accepts. showEvent opens the connection before the first search and done drops it,
 * so outside that span Pesquisar returns without doing anything.
 */
#include "view.frmVendedorListar.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QSignalBlocker>

#include "frame.empresa.h"
#include "funcoes.h"
#include "gui.entertab.h"
#include "gui.modelo.consulta.h"
#include "model.pessoa.h"
#include "talmera_pdv.sessao.h"
#include "ufrmWait.h"
#include "ui_view.frmVendedorListar.h"
#include "zub.conexao.h"

TfrmVendedorListar::TfrmVendedorListar(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmVendedorListar>()) {
  ui->setupUi(this);
  setWindowTitle("Talmera :: Vendedor ");
  modelo_ = new TModeloConsulta({{"id", "ID", true, 70, TTipoColunaGrid::Numero},
                                 {"nome", "Nome", true, 380},
                                 {"empresa_registro_id", "Registro", false}},
                                this);
  ConfigurarGrid(ui->RxDBGrid1, modelo_, *modelo_);
  enterTab_ = new TEnterTab(this);
  // Enter on the grid picks a row in eventFilter, so the grid is kept out of enterTab_'s handling.
  enterTab_->Ignorar(ui->RxDBGrid1);

  connect(ui->edtCodigo, &QLineEdit::textChanged, this, &TfrmVendedorListar::Pesquisar);
  connect(ui->edtVendedor, &QLineEdit::textChanged, this, &TfrmVendedorListar::Pesquisar);
  connect(ui->frameEmpresa, &TFrame1::empresaMudou, this, [this] {
    try {
      Pesquisar();
    } catch (const std::exception& e) {
      GravarLog(std::string("Lista de vendedores: ") + e.what());
    } catch (...) {
      GravarLog("Lista de vendedores: erro desconhecido ao pesquisar");
    }
  });
  connect(ui->RxDBGrid1, &QTableView::doubleClicked, this, &TfrmVendedorListar::RxDBGrid1DblClick);
  addAction(ui->acFechar);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  for (QWidget* w : {static_cast<QWidget*>(ui->edtCodigo), static_cast<QWidget*>(ui->edtVendedor),
                     static_cast<QWidget*>(ui->RxDBGrid1)})
    w->installEventFilter(this);
}

TfrmVendedorListar::~TfrmVendedorListar() = default;

void TfrmVendedorListar::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // A spontaneous show comes from the window system, such as a restore after minimising; filters,
  // connection and rows then stay as they were.
  if (evento->spontaneous()) return;
  // On the first show Conexao is still null here, so an empresaMudou raised by the loading ends at
  // Pesquisar's first check and costs no query.
  ui->frameEmpresa->CarregarEmpresas(true);
  Conexao = std::make_unique<TConexao>();
  {
    // Without the blockers, clearing a filled field would start a search of its own; the one
    // Pesquisar below serves both.
    QSignalBlocker c(ui->edtCodigo), v(ui->edtVendedor);
    ui->edtCodigo->clear();
    ui->edtVendedor->clear();
  }
  Pesquisar();
  ui->edtCodigo->setFocus();
}

// accept() and reject() both end in done(), so the connection is released whichever way the dialog
// closes.
void TfrmVendedorListar::done(int resultado) {
  Conexao.reset();
  QDialog::done(resultado);
}

void TfrmVendedorListar::Pesquisar() {
  if (!Conexao) return;
  TPessoa pessoa;
  pessoa.Colaborador = true;
  pessoa.Id = ui->edtCodigo->text().toStdString();
  pessoa.Nome = ui->edtVendedor->text().toStdString();
  std::string empresa = ui->frameEmpresa->GetEmpresaId();
  if (empresa != "-1") pessoa.EmpresaRegistroId = EmpresaFiltroVendedor(empresa);
  pessoa.Pesquisar(Conexao.get());
  if (Conexao->Query.Active()) modelo_->Carregar(Conexao->Query);
  // Making the first row current lets Enter take the best placed match as soon as the focus
  // reaches the grid.
  if (modelo_->rowCount() > 0) ui->RxDBGrid1->setCurrentIndex(modelo_->index(0, 1));
}

void TfrmVendedorListar::RxDBGrid1DblClick() {
  if (frmWait) frmWait->Mostrar();
  if (modelo_->rowCount() > 0) {
    int linha = ui->RxDBGrid1->currentIndex().isValid() ? ui->RxDBGrid1->currentIndex().row() : 0;
    {
      // The id is written under the session's lock, and before accept(), so the caller finds it
      // when exec() returns.
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = modelo_->Texto(linha, "id");
    }
    accept();
  }
  if (frmWait) frmWait->Esconder();
}

bool TfrmVendedorListar::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
  int tecla = static_cast<QKeyEvent*>(evento)->key();
  if (alvo == ui->edtCodigo || alvo == ui->edtVendedor) {
    if (tecla == Qt::Key_Down) {
      ui->RxDBGrid1->setFocus();
      return true;
    }
    // Right in the code field and Left in the name field change fields wherever the text cursor
    // stands, so these keys do not move inside the text there.
    if (alvo == ui->edtCodigo && tecla == Qt::Key_Right) {
      ui->edtVendedor->setFocus();
      return true;
    }
    if (alvo == ui->edtVendedor && tecla == Qt::Key_Left) {
      ui->edtCodigo->setFocus();
      return true;
    }
  } else if (alvo == ui->RxDBGrid1) {
    // row() is -1 when there is no current row, so <= 0 covers that case as well as the first row.
    if (tecla == Qt::Key_Up && (modelo_->rowCount() == 0 || ui->RxDBGrid1->currentIndex().row() <= 0)) {
      ui->edtCodigo->setFocus();
      return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      RxDBGrid1DblClick();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}
