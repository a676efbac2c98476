/*
 * Shows the candidate items held as JSON text in ItensJson and returns the one picked. Each show
 * parses the text again, fills the grid and puts the cursor on the first row. Enter, a double
 * click and the save action or button all end in Gravar, which writes the ids to the shared
 * session and accepts. Leaving through reject writes nothing to the session.
 */
#include "view.condicional.grade.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

#include "gui.condicional.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.condicional.grade.h"

namespace {

// Called once for the model and once for the grid set-up, so both work with the same columns in
// the same order.
std::vector<TColunaJson> Colunas() {
  using T = TTipoColunaJson;
  return {{"produto_id", "Produto ID", T::Numero, "", 80},
          {"descricao", "Descrição", T::Texto, "", 260},
          {"n_marca", "Marca", T::Texto, "", 110},
          {"referencia", "Referencia", T::Texto, "", 100},
          {"saldo_gerencial", "Saldo", T::Numero, Sessao->GetMascaraQuantidade(), 70},
          {"valor", "Valor", T::Numero, Sessao->GetMascaraUnitario(true), 90}};
}

}  // namespace

TfrmCondicionalSeleciona::TfrmCondicionalSeleciona(std::string itensJson, QWidget* parent)
    : QDialog(parent), ItensJson(std::move(itensJson)), ui(std::make_unique<Ui::TfrmCondicionalSeleciona>()) {
  ui->setupUi(this);
  SemBotaoPadrao(this);
  itens_ = new TModeloLinhasJson(Colunas(), this);
  ConfigurarGradeJson(ui->DBGrid1, itens_, Colunas());
  addActions({ui->ac_gravar, ui->ac_sair});
  ui->DBGrid1->installEventFilter(this);
  connect(ui->ac_gravar, &QAction::triggered, this, &TfrmCondicionalSeleciona::Gravar);
  connect(ui->btGravar, &QPushButton::clicked, this, &TfrmCondicionalSeleciona::Gravar);
  connect(ui->ac_sair, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btSair, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->DBGrid1, &QTableView::doubleClicked, this, &TfrmCondicionalSeleciona::Gravar);
}

TfrmCondicionalSeleciona::~TfrmCondicionalSeleciona() = default;

void TfrmCondicionalSeleciona::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  CarregarItens();
  ui->DBGrid1->setFocus();
}

void TfrmCondicionalSeleciona::CarregarItens() {
  TJsonArray itens;
  TJsonArray::TentarParse(ItensJson, itens);
  itens_->Carregar(itens);
  // An empty list gets no current row, so Gravar then returns at its first check and the dialog
  // stays open.
  if (itens_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(itens_->index(0, 0));
}

bool TfrmCondicionalSeleciona::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->DBGrid1 && evento->type() == QEvent::KeyPress) {
    int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      Gravar();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

void TfrmCondicionalSeleciona::Gravar() {
  QModelIndex atual = ui->DBGrid1->currentIndex();
  if (!atual.isValid()) return;
  TJsonObject linha = itens_->Linha(atual.row());
  {
    // One lock spans both writes, so a reader using the same lock cannot see a new product with an
    // old grade.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = linha.Ler("produto_id").AsString();
    Sessao->RetornoComplemento = linha.Ler("grade_id").AsString();
  }
  accept();
}
