/*
 * Searches products by the filter fields and hands the picked one back to the opener. Typing feeds
 * a timer whose signal runs the same search as the search button, and the result fills the model
 * behind the grid. Double-click or Enter in the grid returns the row's product and variant ids and
 * accepts the dialog; a separate action asks for that row's stock at the branches. An event filter
 * moves the focus between the fields and the grid by keyboard. Closing the dialog by any result
 * stops the timer first.
 */
#include "view.filtros.produtos.h"

#include <QKeyEvent>
#include <QLabel>
#include <QShowEvent>

#include "dialogos.h"
#include "formatacao.h"
#include "gui.estoque.filiais.h"
#include "gui.modelo.consulta.h"
#include "gui.timer.digitacao.h"
#include "model.produtos.pesquisa.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.filtros.produtos.h"
#include "zub.conexao.h"

namespace {

// Disables the list while it is rebuilt and enables it again on every path.
class TListaOcupada {
 public:
  // Keep the object in the scope that does the loading: its destructor enables the list again on
  // return and on exception alike.
  explicit TListaOcupada(QWidget* lista) : lista_(lista) { lista_->setEnabled(false); }
  ~TListaOcupada() { lista_->setEnabled(true); }

 private:
  QWidget* lista_;
};

}  // namespace

Tf_produtosPesquisa::Tf_produtosPesquisa(int tabelaPrecoId, QWidget* parent)
    : QDialog(parent),
      TabelaPrecoId(tabelaPrecoId),
      ui(std::make_unique<Ui::Tf_produtosPesquisa>()),
      Conexao(std::make_unique<TConexao>()) {
  ui->setupUi(this);
  setWindowTitle("Talmera :: Filtros de Produtos");

  // The picked row is read back by the names "id" and "gradeamento_id", so these two columns must
  // stay even though the second is hidden.
  modelo_ = new TModeloConsulta({{"id", "ID", true, 70, TTipoColunaGrid::Numero},
                                 {"descricao", "Descrição", true, 330},
                                 {"n_grade_1", "Grade", true, 80},
                                 {"n_grade_2", "Grade", true, 80},
                                 {"n_marca", "Marca", true, 130},
                                 {"saldo", "Saldo", true, 80, TTipoColunaGrid::Numero, Sessao->GetMascaraQuantidade()},
                                 {"n_unidade", "UN", true, 45},
                                 {"valor", "Valor", true, 110, TTipoColunaGrid::Numero,
                                  Sessao->GetMascaraUnitario(true)},
                                 {"gradeamento_id", "gradeamento_id", false, 0, TTipoColunaGrid::Numero}},
                                this);
  ConfigurarGrid(ui->DBGrid1, modelo_, *modelo_);

  lblRegistros_ = new QLabel(QString::fromStdString(TextoRegistrosEncontrados(0)), this);
  lblRegistros_->setObjectName("lblRegistros");
  lblDica_ = new QLabel("F1 - Estoque Outras Lojas", this);
  lblDica_->setObjectName("lblDica");
  ui->StatusBar1->addWidget(lblRegistros_, 1);
  ui->StatusBar1->addWidget(lblDica_, 1);

  timer_ = new TTimerDigitacao(this, 350);
  // The product code is not part of the summed length: a code typed alone
  // searches at the next tick.
  timer_->Vigiar({ui->edt_descricao, ui->edt_referencia, ui->edt_marca, ui->edt_GTIN});
  connect(ui->edt_CodigoProduto, &QLineEdit::textChanged, timer_, &TTimerDigitacao::Alterado);
  connect(timer_, &TTimerDigitacao::pesquisar, this, &Tf_produtosPesquisa::ac_buscarExecute);

  // The actions are added to the dialog itself so that their shortcuts work whichever child has
  // the focus.
  for (QAction* a : {ui->ac_buscar, ui->Action1, ui->ac_fechar}) addAction(a);
  connect(ui->ac_buscar, &QAction::triggered, this, &Tf_produtosPesquisa::ac_buscarExecute);
  connect(ui->ac_fechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btBuscar, &QPushButton::clicked, ui->ac_buscar, &QAction::trigger);
  connect(ui->btEstoque, &QPushButton::clicked, ui->Action1, &QAction::trigger);
  connect(ui->btFechar, &QPushButton::clicked, ui->ac_fechar, &QAction::trigger);
  connect(ui->DBGrid1, &QTableView::doubleClicked, this, &Tf_produtosPesquisa::DBGrid1DblClick);
  estoque_ = new TConsultaEstoqueFiliais(this);
  connect(ui->Action1, &QAction::triggered, this, &Tf_produtosPesquisa::Action1Execute);
  // The button is tied to the action only through its click, so it does not follow the action's
  // enabled state; both are switched while an answer is awaited, which blocks a second query by
  // key or by mouse.
  connect(estoque_, &TConsultaEstoqueFiliais::aguardandoMudou, this, [this](bool aguardando) {
    ui->Action1->setEnabled(!aguardando);
    ui->btEstoque->setEnabled(!aguardando);
  });

  for (QWidget* w : {static_cast<QWidget*>(ui->edt_descricao), static_cast<QWidget*>(ui->edt_marca),
                     static_cast<QWidget*>(ui->edt_referencia), static_cast<QWidget*>(ui->edt_GTIN),
                     static_cast<QWidget*>(ui->edt_CodigoProduto), static_cast<QWidget*>(ui->DBGrid1)})
    w->installEventFilter(this);
}

// Defined here because the unique_ptr members need the complete Ui and TConexao types, which the
// header only declares.
Tf_produtosPesquisa::~Tf_produtosPesquisa() = default;

void Tf_produtosPesquisa::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored; the focus and the timer are then left as they were.
  if (evento->spontaneous()) return;
  ui->edt_descricao->setFocus();
  // The first list comes at the first tick.
  timer_->Reiniciar();
}

// Both accept and reject end here, so no delayed search starts once the dialog has closed.
void Tf_produtosPesquisa::done(int resultado) {
  timer_->Parar();
  QDialog::done(resultado);
}

void Tf_produtosPesquisa::ac_buscarExecute() {
  TFiltroProdutos filtro;
  filtro.Descricao = ui->edt_descricao->text().toStdString();
  filtro.Marca = ui->edt_marca->text().toStdString();
  filtro.Referencia = ui->edt_referencia->text().toStdString();
  filtro.Gtin = ui->edt_GTIN->text().toStdString();
  filtro.CodigoProduto = ui->edt_CodigoProduto->text().toStdString();
  try {
    // Local to the try block on purpose: it is destroyed before a handler runs, so the list is
    // enabled again by the time the error is shown.
    TListaOcupada ocupada(ui->DBGrid1);
    PesquisarProdutos(*Conexao, filtro, TabelaPrecoId);
    modelo_->Carregar(Conexao->Query);
  } catch (const EAbortar&) {
    // An abort ends the search without a message; the count and the current row are not touched.
    return;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    return;
  }
  // Column 1 is the description. Selecting the first row gives Enter and the stock action a row to
  // work on at once.
  if (modelo_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(modelo_->index(0, 1));
  lblRegistros_->setText(QString::fromStdString(TextoRegistrosEncontrados(modelo_->rowCount())));
}

void Tf_produtosPesquisa::DBGrid1DblClick() {
  if (modelo_->rowCount() < 1) return;
  // Enter reaches this method too, when the grid may have no current row; the first row is then
  // taken.
  int linha = ui->DBGrid1->currentIndex().isValid() ? ui->DBGrid1->currentIndex().row() : 0;
  DevolverProdutoPesquisa(StrToIntDef(modelo_->Texto(linha, "id"), 0),
                          StrToIntDef(modelo_->Texto(linha, "gradeamento_id"), 0));
  accept();
}

// The stock of the current row's product (and variant) at the other
// branches.
void Tf_produtosPesquisa::Action1Execute() {
  if (modelo_->rowCount() < 1) return;
  int linha = ui->DBGrid1->currentIndex().isValid() ? ui->DBGrid1->currentIndex().row() : 0;
  estoque_->Consultar(StrToIntDef(modelo_->Texto(linha, "id"), 0),
                      StrToIntDef(modelo_->Texto(linha, "gradeamento_id"), 0));
}

// Gives the grid a current row if it has none, but keeps a row already chosen.
void Tf_produtosPesquisa::IrParaGrid() {
  ui->DBGrid1->setFocus();
  if (!ui->DBGrid1->currentIndex().isValid() && modelo_->rowCount() > 0)
    ui->DBGrid1->setCurrentIndex(modelo_->index(0, 1));
}

// The filter fields walk left and right in the order they are laid out;
// Down (and Enter in "Descrição") goes to the list; other keys pass.
bool Tf_produtosPesquisa::Navegar(QObject* alvo, int tecla) {
  bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
  // The neighbours of each filter for Left and Right. A null neighbour means that the key is not
  // consumed and goes on to the field, as with Left in the description.
  struct Vizinhos {
    QObject* campo;
    QWidget* esquerda;
    QWidget* direita;
  } vizinhos[] = {
      {ui->edt_descricao, nullptr, ui->edt_marca},
      {ui->edt_marca, ui->edt_descricao, ui->edt_referencia},
      {ui->edt_referencia, ui->edt_marca, ui->edt_GTIN},
      {ui->edt_GTIN, ui->edt_referencia, nullptr},
      {ui->edt_CodigoProduto, ui->edt_referencia, nullptr},
  };
  for (const auto& v : vizinhos) {
    if (v.campo != alvo) continue;
    QWidget* destino = nullptr;
    // Returning true keeps the key from the field and from the dialog, where Enter could otherwise
    // press a default button.
    if (tecla == Qt::Key_Down || (enter && alvo == ui->edt_descricao)) {
      IrParaGrid();
      return true;
    }
    if (tecla == Qt::Key_Left) destino = v.esquerda;
    if (tecla == Qt::Key_Right) destino = v.direita;
    if (!destino) return false;
    destino->setFocus();
    return true;
  }
  return false;
}

bool Tf_produtosPesquisa::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, evento);
  int tecla = static_cast<QKeyEvent*>(evento)->key();
  if (alvo == ui->DBGrid1) {
    // Up on the first row leaves the list upwards. Without a current row row() is -1, which the
    // same comparison covers; on lower rows the key moves the selection as usual.
    if (tecla == Qt::Key_Up && (modelo_->rowCount() == 0 || ui->DBGrid1->currentIndex().row() <= 0)) {
      ui->edt_descricao->setFocus();
      return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      DBGrid1DblClick();
      return true;
    }
    return QDialog::eventFilter(alvo, evento);
  }
  if (Navegar(alvo, tecla)) return true;
  return QDialog::eventFilter(alvo, evento);
}
