/*
 * Shows a product's stock by unit and location from data handed in by the caller. The first show
 * turns dados_ into rows of a TModeloConsulta, and the grid reads them through a sorting proxy
 * that also colours the quantities. The view works with the proxy, so row positions used on the
 * grid must come from the proxy and not from the model.
 */
#include "view.filtros.estoque.filiais.h"

#include <QBrush>
#include <QShowEvent>
#include <QTableView>

#include "dialogos.h"
#include "formularios.qt.h"
#include "gui.grid.ordenacao.h"
#include "gui.modelo.consulta.h"
#include "model.estoque.filiais.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.filtros.estoque.filiais.h"

namespace {

// Shared by the column definitions and the colouring, which finds its columns by field name and
// not by position.
const QString kSaldo = "saldo";
const QString kCondicional = "condicional";

// The balance and conditional cells red when not above zero, black
// otherwise; blank cells as the grid draws them.
class TProxyEstoque : public TProxyOrdenacao {
 public:
  using TProxyOrdenacao::TProxyOrdenacao;
  QVariant data(const QModelIndex& indice, int papel) const override {
    // Only the text colour is altered. The proxy exists before it has a source model, hence the
    // test of Consulta().
    if (papel != Qt::ForegroundRole || !Consulta()) return TProxyOrdenacao::data(indice, papel);
    const QString& campo = Consulta()->Coluna(indice.column()).Campo;
    if (campo != kSaldo && campo != kCondicional) return TProxyOrdenacao::data(indice, papel);
    // The colour is decided on the UserRole value, not on the text shown through the mask. An
    // invalid value marks a blank cell and keeps the usual colour.
    QVariant valor = TProxyOrdenacao::data(indice, Qt::UserRole);
    if (!valor.isValid()) return TProxyOrdenacao::data(indice, papel);
    return QBrush(QuantidadeEmVermelho(valor.toDouble()) ? Qt::red : Qt::black);
  }
};

// A missing quantity becomes an empty value rather than 0, so the cell stays blank instead of
// showing a red zero.
TValorSQL Quantidade(const std::optional<double>& v) { return v ? TValorSQL(*v) : TValorSQL(); }

}  // namespace

TfrmFiltroEstoqueFiliais::TfrmFiltroEstoqueFiliais(TJsonObject dados, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmFiltroEstoqueFiliais>()), dados_(std::move(dados)) {
  ui->setupUi(this);
  proxy_ = new TProxyEstoque(this);
  addAction(ui->ac_fechar);
  connect(ui->ac_fechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btFechar, &QPushButton::clicked, this, &QDialog::reject);
  LigarOrdenacaoGrid(ui->DBGrid1);
}

TfrmFiltroEstoqueFiliais::~TfrmFiltroEstoqueFiliais() = default;

void TfrmFiltroEstoqueFiliais::AbrirModal(const TJsonObject& argumentos) {
  AbrirFormModal<TfrmFiltroEstoqueFiliais>(ArgumentoObjeto(argumentos, "dados"));
}

void TfrmFiltroEstoqueFiliais::showEvent(QShowEvent* evento) {
  QDialog::showEvent(evento);
  // The flag alone stops a second filling, whatever the source of a later show event.
  if (preenchido_) return;
  preenchido_ = true;
  Preencher();
}

void TfrmFiltroEstoqueFiliais::Preencher() {
  TEstoqueFiliais e = LerEstoqueFiliais(dados_);
  const std::string mascara = Sessao->GetMascaraQuantidade();
  // Grade columns that are not in use are hidden, not left out, so every row has the same six
  // values in this order.
  modelo_ = new TModeloConsulta({{"n_unidade", "Unidade", true, 220},
                                 {"n_estoque", "Local", true, 150},
                                 {"desc_grade_item", QString::fromStdString(e.TituloGrade1), e.MostrarGrade1, 90},
                                 {"desc_grade_item2", QString::fromStdString(e.TituloGrade2), e.MostrarGrade2, 90},
                                 {kSaldo, "Saldo", true, 100, TTipoColunaGrid::Numero, mascara},
                                 {kCondicional, "Condicional", true, 100, TTipoColunaGrid::Numero, mascara}},
                                this);
  std::vector<std::vector<TValorSQL>> linhas;
  for (const TLinhaEstoqueFilial& l : e.Linhas)
    linhas.push_back({l.Unidade, l.Local, l.Grade1, l.Grade2, Quantidade(l.Saldo), Quantidade(l.Condicional)});
  modelo_->CarregarLinhas(std::move(linhas));
  // The source has to be set before the grid is configured, as the view takes its rows from the
  // proxy and its column definitions from modelo_.
  proxy_->setSourceModel(modelo_);
  ConfigurarGrid(ui->DBGrid1, proxy_, *modelo_);
  ui->lblProduto->setText(QString::fromStdString(e.Produto));
  // An index made by modelo_ would not belong to the view's model; the proxy's row 0 is the first
  // row as sorted.
  if (proxy_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(proxy_->index(0, 0));
  ui->DBGrid1->setFocus();
}
