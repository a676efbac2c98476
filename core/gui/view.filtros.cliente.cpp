/*
 * Searches people by name, phone and document and lets the operator pick one. Typing feeds the
 * timer, whose pesquisar signal runs ac_filtrarExecute, the same search the filter button
 * triggers; it runs on the window's own connection and fills the grid's model. In selection mode a
 * double click or Enter on the grid leaves the choice in Sessao->RetornoId and accepts the dialog.
 * The quick registration feeds its new name back into the same filter.
 */
#include "view.filtros.cliente.h"

#include <QKeyEvent>
#include <QShowEvent>

#include "dialogos.h"
#include "formatacao.h"
#include "formularios.qt.h"
#include "gui.modelo.consulta.h"
#include "gui.timer.digitacao.h"
#include "model.pessoa.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.filtros.cliente.h"
#include "view.cliente.h"
#include "zub.conexao.h"

TfrmFiltroCliente::TfrmFiltroCliente(bool modoSelecao, bool apenasColaboradores, QWidget* parent)
    : QDialog(parent),
      ui(std::make_unique<Ui::TfrmFiltroCliente>()),
      Conexao(std::make_unique<TConexao>()),
      ModoSelecao(modoSelecao),
      ApenasColaboradores(apenasColaboradores) {
  ui->setupUi(this);
  setWindowTitle("Store :: Filtro de Pessoas");
  ui->lbl_tempo->clear();

  // DBGrid1DblClick reads id and codigooff by these names, and the code that sets the current cell
  // counts on nome being column 1.
  modelo_ = new TModeloConsulta({{"id", "ID", true, 70, TTipoColunaGrid::Numero},
                                 {"nome", "NOME", true, 300},
                                 {"fantasia", "FANTASIA", true, 220},
                                 {"cpf_cnpj", "DOCUMENTO", true, 140},
                                 {"telefone", "TELEFONE", false},
                                 {"codigooff", "CODIGOOFF", false}},
                                this);
  ConfigurarGrid(ui->DBGrid1, modelo_, *modelo_);

  timer_ = new TTimerDigitacao(this, 350);
  timer_->Vigiar({ui->edt_razao, ui->edt_telefone, ui->edt_CNPJ});
  connect(timer_, &TTimerDigitacao::pesquisar, this, &TfrmFiltroCliente::ac_filtrarExecute);

  // Adding the actions to the dialog makes their shortcuts work whichever field has the focus.
  for (QAction* a : {ui->acFechar, ui->ac_filtrar, ui->acNovoRapido}) addAction(a);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->ac_filtrar, &QAction::triggered, this, &TfrmFiltroCliente::ac_filtrarExecute);
  connect(ui->acNovoRapido, &QAction::triggered, this, &TfrmFiltroCliente::acNovoRapidoExecute);
  connect(ui->btFiltrar, &QPushButton::clicked, ui->ac_filtrar, &QAction::trigger);
  connect(ui->btNovoRapido, &QPushButton::clicked, ui->acNovoRapido, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, ui->acFechar, &QAction::trigger);
  connect(ui->DBGrid1, &QTableView::doubleClicked, this, &TfrmFiltroCliente::DBGrid1DblClick);

  // The filter sees these widgets' keys before they do, which is what allows eventFilter to move
  // the focus between them.
  for (QWidget* w : {static_cast<QWidget*>(ui->edt_razao), static_cast<QWidget*>(ui->edt_telefone),
                     static_cast<QWidget*>(ui->edt_CNPJ), static_cast<QWidget*>(ui->DBGrid1)})
    w->installEventFilter(this);
}

TfrmFiltroCliente::~TfrmFiltroCliente() = default;

void TfrmFiltroCliente::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // Restoring a minimised window must not start the search again or move the focus.
  if (evento->spontaneous()) return;
  ui->btNovo->setVisible(!ApenasColaboradores);
  ui->btNovoRapido->setVisible(!ApenasColaboradores);
  // Hiding a button does not stop its action's shortcut, so the action is disabled as well.
  ui->acNovoRapido->setEnabled(!ApenasColaboradores);
  // The first tick lists every active person (or staff member).
  timer_->Reiniciar();
  ui->edt_razao->setFocus();
}

void TfrmFiltroCliente::ac_filtrarExecute() {
  TPessoa pessoa;
  pessoa.Nome = ui->edt_razao->text().toStdString();
  pessoa.Fone = ui->edt_telefone->text().toStdString();
  pessoa.CpfCnpj = ui->edt_CNPJ->text().toStdString();
  pessoa.Colaborador = ApenasColaboradores;
  pessoa.Pesquisar(Conexao.get());
  // When the search leaves the query closed, the model keeps its earlier rows and the count below
  // refers to those.
  if (Conexao->Query.Active()) modelo_->Carregar(Conexao->Query);
  if (modelo_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(modelo_->index(0, 1));
  ui->StatusBar1->showMessage("Registro(s) Encontrado(s):" + QString::number(modelo_->rowCount()));
}

void TfrmFiltroCliente::acNovoRapidoExecute() {
  if (ApenasColaboradores) return;
  std::string nome;
  {
    // The phone is set before exec because the show event clears the other fields but leaves this
    // one. The inner block destroys the dialog before the filters change.
    Tf_clienteRapido cadastro(this);
    cadastro.DefinirWhatsApp(ui->edt_telefone->text());
    cadastro.exec();
    nome = Trim(cadastro.Nome().toStdString());
  }
  if (nome.empty()) return;
  // A phone or document left from the earlier search would be passed to Pesquisar along with the
  // new name.
  ui->edt_CNPJ->clear();
  ui->edt_telefone->clear();
  // The name starts the typing pause, so the new customer is listed.
  ui->edt_razao->setText(QString::fromStdString(nome));
  ui->edt_razao->setFocus();
}

// Serves both the double click and Enter. It does nothing on an empty grid or outside selection
// mode, and takes row 0 when no row is current.
void TfrmFiltroCliente::DBGrid1DblClick() {
  if (modelo_->rowCount() < 1 || !ModoSelecao) return;
  int linha = ui->DBGrid1->currentIndex().isValid() ? ui->DBGrid1->currentIndex().row() : 0;
  {
    // The session is written under its lock, which the inner block releases before accept closes
    // the dialog.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = RetornoPessoa(modelo_->Texto(linha, "id"), modelo_->Texto(linha, "codigooff"));
  }
  accept();
}

void TfrmFiltroCliente::IrParaGrid() {
  ui->DBGrid1->setFocus();
  if (!ui->DBGrid1->currentIndex().isValid() && modelo_->rowCount() > 0)
    ui->DBGrid1->setCurrentIndex(modelo_->index(0, 1));
}

// Gives the screen its keyboard path: Left and Right step through name, phone and document instead
// of moving the text cursor, and Down or Enter goes to the grid. Keys handled here return true, so
// Enter does not also press a default button of the dialog.
bool TfrmFiltroCliente::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
  int tecla = static_cast<QKeyEvent*>(evento)->key();
  bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
  if (alvo == ui->edt_razao || alvo == ui->edt_telefone || alvo == ui->edt_CNPJ) {
    if (tecla == Qt::Key_Down || enter) {
      IrParaGrid();
      return true;
    }
    if (alvo == ui->edt_razao && tecla == Qt::Key_Right) {
      ui->edt_telefone->setFocus();
      return true;
    }
    if (alvo == ui->edt_telefone && tecla == Qt::Key_Left) {
      ui->edt_razao->setFocus();
      return true;
    }
    if (alvo == ui->edt_telefone && tecla == Qt::Key_Right) {
      ui->edt_CNPJ->setFocus();
      return true;
    }
    if (alvo == ui->edt_CNPJ && tecla == Qt::Key_Left) {
      ui->edt_telefone->setFocus();
      return true;
    }
  } else if (alvo == ui->DBGrid1) {
    // Up leaves the grid only from its first row. Without a current cell row() is -1, which passes
    // the same test, so the operator can always get back to the name.
    if (tecla == Qt::Key_Up && (modelo_->rowCount() == 0 || ui->DBGrid1->currentIndex().row() <= 0)) {
      ui->edt_razao->setFocus();
      return true;
    }
    if (enter) {
      DBGrid1DblClick();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}
