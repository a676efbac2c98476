/*
 * Lists the grade variants of one product and returns the chosen one. Carregar turns the JSON
 * array into grid rows, selects the first and gives the grid the focus, so Enter alone can confirm
 * it. Double-click and Enter share one handler, which passes on the product and variant ids and
 * accepts the dialog.
 */
#include "view.filtros.produtos.selecao.h"

#include <QKeyEvent>
#include <QLabel>

#include "formatacao.h"
#include "gui.modelo.consulta.h"
#include "model.produtos.pesquisa.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.filtros.produtos.selecao.h"

Tf_produtosPesquisaSelecao::Tf_produtosPesquisaSelecao(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_produtosPesquisaSelecao>()) {
  ui->setupUi(this);
  setWindowTitle("Talmera :: Selecção de Grade");
  // Carregar fills these columns by position, so a column added, removed or moved here needs the
  // same change in its rows.
  modelo_ = new TModeloConsulta({{"id", "ID", true, 70, TTipoColunaGrid::Numero},
                                 {"descricao", "Descrição", true, 290},
                                 {"grade_1", "Grade", true, 80},
                                 {"grade_2", "Grade", true, 80},
                                 {"n_marca", "Marca", true, 130},
                                 {"saldo", "Saldo", true, 80, TTipoColunaGrid::Numero, Sessao->GetMascaraQuantidade()},
                                 {"un_medida", "UN", true, 45},
                                 {"valor", "Valor", true, 110, TTipoColunaGrid::Numero,
                                  Sessao->GetMascaraUnitario(true)},
                                 {"grade_id", "grade_id", false, 0, TTipoColunaGrid::Numero}},
                                this);
  ConfigurarGrid(ui->DBGrid1, modelo_, *modelo_);
  lblRegistros_ = new QLabel(this);
  lblRegistros_->setObjectName("lblRegistros");
  ui->StatusBar1->addWidget(lblRegistros_, 1);

  addAction(ui->ac_fechar);
  connect(ui->ac_fechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->DBGrid1, &QTableView::doubleClicked, this, &Tf_produtosPesquisaSelecao::DBGrid1DblClick);
  ui->DBGrid1->installEventFilter(this);
  modelo_->CarregarLinhas({});
}

// The delegated constructor builds the model, the grid and the label first; Carregar needs them.
Tf_produtosPesquisaSelecao::Tf_produtosPesquisaSelecao(TJsonArray variantes, QWidget* parent)
    : Tf_produtosPesquisaSelecao(parent) {
  Carregar(std::move(variantes));
}

Tf_produtosPesquisaSelecao::~Tf_produtosPesquisaSelecao() = default;

void Tf_produtosPesquisaSelecao::Carregar(TJsonArray variantes) {
  std::vector<std::vector<TValorSQL>> linhas;
  for (int i = 0; i < variantes.Count(); ++i) {
    TJsonObject v = variantes.O(i);
    // The order is that of the constructor's columns, not of the JSON names: saldo_gerencial lands
    // under "saldo", medida_descricao under "un_medida" and gradeamento_id under the hidden
    // "grade_id".
    linhas.push_back({v.I("produto_id"), v.S("descricao"), v.S("n_grade_1"), v.S("n_grade_2"), v.S("n_marca"),
                      v.F("saldo_gerencial"), v.S("medida_descricao"), v.F("valor"), v.I("gradeamento_id")});
  }
  modelo_->CarregarLinhas(std::move(linhas));
  if (modelo_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(modelo_->index(0, 1));
  lblRegistros_->setText(QString::fromStdString(TextoRegistrosEncontrados(modelo_->rowCount())));
  ui->DBGrid1->setFocus();
}

// An empty list returns nothing and keeps the dialog open; without a current row the first variant
// is taken.
void Tf_produtosPesquisaSelecao::DBGrid1DblClick() {
  if (modelo_->rowCount() < 1) return;
  int linha = ui->DBGrid1->currentIndex().isValid() ? ui->DBGrid1->currentIndex().row() : 0;
  DevolverProdutoSelecao(StrToIntDef(modelo_->Texto(linha, "id"), 0),
                         StrToIntDef(modelo_->Texto(linha, "grade_id"), 0));
  accept();
}

bool Tf_produtosPesquisaSelecao::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == ui->DBGrid1 && evento->type() == QEvent::KeyPress) {
    int tecla = static_cast<QKeyEvent*>(evento)->key();
    // Enter is consumed here, so neither the grid nor the dialog's default button handles it as
    // well.
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      DBGrid1DblClick();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}
