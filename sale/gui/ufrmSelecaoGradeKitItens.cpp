/*
 * Offers the variants of one product and returns the one picked. Carregar reads them and Mostrar
 * builds a new grid model for each list; Enter, a double-click or the confirm action all end in
 * acConfirmaExecute, which reads the hidden grade_id of the current row, stores it, hands it back
 * with the product id and accepts. A product has to be loaded before there is anything to confirm.
 */
#include "ufrmSelecaoGradeKitItens.h"

#include <QKeyEvent>

#include "formatacao.h"
#include "gui.modelo.consulta.h"
#include "model.produtos.pesquisa.h"
#include "model.selecao.grade.kit.h"
#include "talmera_pdv.sessao.h"
#include "ui_ufrmSelecaoGradeKitItens.h"

TfrmSelecaoGradeKitItens::TfrmSelecaoGradeKitItens(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSelecaoGradeKitItens>()) {
  ui->setupUi(this);
  setWindowTitle("Talmera :: Seleção Grade");
  // Added to the dialog itself so that their shortcuts work outside the buttons too.
  for (QAction* a : {ui->acConfirma, ui->acFechar}) addAction(a);
  connect(ui->acConfirma, &QAction::triggered, this, &TfrmSelecaoGradeKitItens::acConfirmaExecute);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btConfirma, &QPushButton::clicked, ui->acConfirma, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, ui->acFechar, &QAction::trigger);
  connect(ui->DBGrid1, &QTableView::doubleClicked, this, &TfrmSelecaoGradeKitItens::acConfirmaExecute);
  ui->DBGrid1->installEventFilter(this);
  ui->DBGrid1->setFocus();
  // An empty list still creates a model, so modelo_ is never null once construction ends and
  // acConfirmaExecute can ask for its row count.
  Mostrar(TJsonArray());
}

TfrmSelecaoGradeKitItens::TfrmSelecaoGradeKitItens(const std::string& produtoId, QWidget* parent)
    : TfrmSelecaoGradeKitItens(parent) {
  // The delegated constructor has finished by now, so if loading throws, the destructor still runs
  // before the error reaches the caller.
  Carregar(produtoId);
}

TfrmSelecaoGradeKitItens::~TfrmSelecaoGradeKitItens() = default;

void TfrmSelecaoGradeKitItens::Carregar(const std::string& produtoId) {
  // Read before anything is changed: if this throws, the former product and its grid remain as
  // they were.
  TJsonArray variantes = CarregarVariantes(produtoId);
  produtoId_ = produtoId;
  Mostrar(variantes);
}

void TfrmSelecaoGradeKitItens::Mostrar(TJsonArray variantes) {
  // The grade columns are titled after the last variant read.
  QString grade1, grade2;
  std::vector<std::vector<TValorSQL>> linhas;
  for (int i = 0; i < variantes.Count(); ++i) {
    TJsonObject v = variantes.O(i);
    // The values go in the order of the columns declared below; grade_id is last and hidden, but
    // is read back by name on confirming.
    linhas.push_back({v.S("descricao"), v.S("grade_1"), v.S("grade_2"), v.F("saldo"), v.I("grade_id")});
    grade1 = QString::fromStdString(v.S("text_grade_1"));
    grade2 = QString::fromStdString(v.S("text_grade_2"));
  }
  auto* anterior = modelo_;
  modelo_ = new TModeloConsulta({{"descricao", "Descrição", true, 260},
                                 {"grade_1", grade1, true, 90},
                                 {"grade_2", grade2, true, 90},
                                 {"saldo", "Estoque", true, 90, TTipoColunaGrid::Numero,
                                  Sessao->GetMascaraQuantidade()},
                                 {"grade_id", "grade_id", false, 0, TTipoColunaGrid::Numero}},
                                this);
  modelo_->CarregarLinhas(std::move(linhas));
  ConfigurarGrid(ui->DBGrid1, modelo_, *modelo_);
  // Deleted only after the grid has taken the new model, so the view is not left on a destroyed
  // one. On the first call it is null, which delete accepts.
  delete anterior;
  if (modelo_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(modelo_->index(0, 0));
}

void TfrmSelecaoGradeKitItens::acConfirmaExecute() {
  if (modelo_->rowCount() < 1) return;
  // Without a current cell the first row is taken; the check above has made sure that it exists.
  int linha = ui->DBGrid1->currentIndex().isValid() ? ui->DBGrid1->currentIndex().row() : 0;
  GradeSelecionada = static_cast<int>(StrToIntDef(modelo_->Texto(linha, "grade_id"), 0));
  DevolverProdutoSelecao(StrToIntDef(produtoId_, 0), GradeSelecionada);
  accept();
}

bool TfrmSelecaoGradeKitItens::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->DBGrid1 && evento->type() == QEvent::KeyPress) {
    int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      acConfirmaExecute();
      // Consumed here, so the same key press does not also reach the grid or the dialog.
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}
