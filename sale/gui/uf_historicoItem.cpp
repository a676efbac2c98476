/*
 * Searches a product's earlier sales in the background and shows them in a sortable grid. Buscar
 * empties the grid, numbers the search and starts a worker; Concluir turns the JSON reply into
 * typed cells, following the model's column list. The grid reads through a sorting proxy placed
 * over that model. The search number decides which reply counts, the shared flag stops the work
 * when the window is destroyed, and Aguardar keeps label and cursor in step.
 */
#include "uf_historicoItem.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QShowEvent>
#include <QTimer>

#include "dialogos.h"
#include "formularios.qt.h"
#include "funcoes.h"
#include "gui.grid.ordenacao.h"
#include "gui.modelo.consulta.h"
#include "gui.segundoplano.h"
#include "model.historicoItem.h"
#include "model.request.http.h"
#include "talmera_pdv.sessao.h"
#include "ui_uf_historicoItem.h"

namespace {

// The emission date is kept as a date-time value, so that its column sorts
// by time, and shown as the screen's dates are.
class TModeloHistoricoItem : public TModeloConsulta {
 public:
  using TModeloConsulta::TModeloConsulta;
  // Only the displayed text of data_emissao is replaced here; the other roles and columns come
  // from the base class.
  QVariant data(const QModelIndex& indice, int papel) const override {
    if (papel == Qt::DisplayRole && indice.isValid() && Coluna(indice.column()).Campo == "data_emissao") {
      const TValorSQL& v = Valor(indice.row(), indice.column());
      if (auto d = std::get_if<double>(&v)) return QString::fromStdString(FormatDateTime("dd/mm/yyyy hh:nn", *d));
      return {};
    }
    return TModeloConsulta::data(indice, papel);
  }
};

// This order is also the order of the cells, since Concluir asks ValorColuna for one value per
// column. The Campo names must match the keys of the reply. The last column has width 0 and gets
// the room left over, because the constructor stretches the last section.
std::vector<TColunaGrid> ColunasHistorico() {
  const std::string quantidade = Sessao->GetMascaraQuantidade();
  const std::string unitario = Sessao->GetMascaraUnitario(true);
  const std::string total = Sessao->GetMascaraTotalizador(true);
  return {{"id", "id", true, 60, TTipoColunaGrid::Numero},
          {"data_emissao", QString::fromUtf8("Emissão"), true, 125, TTipoColunaGrid::Numero},
          {"documento", "Documento", true, 90},
          {"n_vendedor", "Vendedor", true, 170},
          {"produto_id", "produto_id", false, 0, TTipoColunaGrid::Numero},
          {"descricao", "descricao", false},
          {"quantidade", "Qtde", true, 70, TTipoColunaGrid::Numero, quantidade},
          {"valor_final", "Unitario", true, 95, TTipoColunaGrid::Numero, unitario},
          {"vl_produtos", "SubTotal", true, 100, TTipoColunaGrid::Numero, total},
          {"n_unidade", "Loja", true, 0}};
}

TValorSQL ValorColuna(const TJsonObject& linha, const TColunaGrid& coluna) {
  std::string campo = coluna.Campo.toStdString();
  TJsonValor v = linha.Ler(campo);
  // A null becomes an empty value, not a zero or an empty text.
  if (v.IsNull()) return {};
  if (campo == "data_emissao") {
    TDateTime d = Sessao->DataServidorParaLocal(v.AsString());
    return d > 0 ? TValorSQL(d) : TValorSQL(v.AsString());
  }
  // This test must come before the numeric one: both ids are Numero columns too and would
  // otherwise be stored as floating-point numbers.
  if (campo == "id" || campo == "produto_id") return v.AsInteger();
  if (coluna.Tipo == TTipoColunaGrid::Numero) return v.AsNumber();
  return v.AsString();
}

}  // namespace

Tf_historicoItem::Tf_historicoItem(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tf_historicoItem>()) {
  ui->setupUi(this);
  qHitorico_ = new TModeloHistoricoItem(ColunasHistorico(), this);
  ordenacao_ = new TProxyOrdenacao(this);
  ordenacao_->setSourceModel(qHitorico_);
  // The grid shows the proxy, while the column settings come from the model beneath it.
  ConfigurarGrid(ui->gridHistorico, ordenacao_, *qHitorico_);
  ui->gridHistorico->horizontalHeader()->setStretchLastSection(true);
  LigarOrdenacaoGrid(ui->gridHistorico);
  ui->lblAguarde->setVisible(false);
  auto* buscar = new QAction(QStringLiteral("Buscar (F4)"), this);
  buscar->setObjectName("acBuscar");
  buscar->setShortcut(QKeySequence(Qt::Key_F4));
  buscar->setShortcutContext(Qt::WindowShortcut);
  addAction(buscar);
  connect(buscar, &QAction::triggered, this, [this] { Buscar(); });
  connect(ui->btBuscar, &QPushButton::clicked, this, [this] { Buscar(); });
}

Tf_historicoItem::~Tf_historicoItem() {
  *cancelar_ = true;
  // A window closed in mid-search gets no reply to end its wait, so the application-wide cursor is
  // put back here.
  if (aguardando_) QApplication::restoreOverrideCursor();
}

void Tf_historicoItem::AbrirModal(const TJsonObject& argumentos) {
  auto form = std::make_unique<Tf_historicoItem>();
  // An argument that isn't an integer is passed over and its id stays empty. Both ids have to be
  // set before exec(), because showing the window starts the first search.
  if (argumentos.Ler("ProdutoId").IsInteger()) form->ProdutoId = ArgumentoIdTexto(argumentos, "ProdutoId");
  if (argumentos.Ler("ClienteId").IsInteger()) form->ClienteId = ArgumentoIdTexto(argumentos, "ClienteId");
  CentralizarNaJanelaPrincipal(form.get());
  form->exec();
}

void Tf_historicoItem::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous shows come from the window system, as when a minimised window is restored. They
  // must not repeat the opening search.
  if (e->spontaneous() || exibido_) return;
  exibido_ = true;
  ui->edtData->setFocus();
  // The search waits for the event loop, so this show event finishes first.
  QTimer::singleShot(0, this, [this] { Buscar(); });
}

void Tf_historicoItem::Buscar() {
  // Old rows go first, so they are never taken for the result of the new date.
  qHitorico_->CarregarLinhas({});
  std::string data = ui->edtData->date().toString("yyyy-MM-dd").toStdString();
  TJsonObject corpo = CorpoHistoricoItem(ClienteId, ProdutoId, data);
  // The opening search is 1. If F4 starts search 2 before it ends, reply 1 finds busca_ at 2 and
  // is dropped, and reply 2 alone fills the grid and ends the wait.
  int busca = ++busca_;
  Aguardar(true);
  // The searches share one flag, set only by the destructor, so a new search doesn't cancel the
  // one before it. The copied pointer keeps the flag alive for a worker that outlasts the window.
  std::shared_ptr<std::atomic<bool>> cancelar = cancelar_;
  ExecutarEmSegundoPlano<TResultadoHistoricoItem>(
      this,
      [corpo, cancelar] {
        TCancelamentoDaThread parada(cancelar.get());
        return BuscarHistoricoItem(corpo);
      },
      [this, busca](const TResultadoHistoricoItem& r) {
        if (busca == busca_) Concluir(r);
      });
}

void Tf_historicoItem::Concluir(const TResultadoHistoricoItem& r) {
  // The wait ends before the message box opens, so the operator doesn't face it with a wait
  // cursor.
  Aguardar(false);
  if (!r.Ok) {
    dialogos().Informacao(r.Mensagem);
    emit buscaConcluida();
    return;
  }
  std::vector<std::vector<TValorSQL>> linhas;
  for (int i = 0; i < r.Linhas.Count(); ++i) {
    TJsonObject linha = r.Linhas.O(i);
    std::vector<TValorSQL> valores;
    for (const TColunaGrid& c : qHitorico_->Colunas()) valores.push_back(ValorColuna(linha, c));
    linhas.push_back(std::move(valores));
  }
  qHitorico_->CarregarLinhas(std::move(linhas));
  ordenacao_->AplicarIndice();
  emit buscaConcluida();
}

void Tf_historicoItem::Aguardar(bool sim) {
  // Override cursors stack, so a repeated call must do nothing: two searches in a row push one
  // cursor, and the single reply that counts removes it.
  if (sim == aguardando_) return;
  aguardando_ = sim;
  ui->lblAguarde->setVisible(sim);
  if (sim)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}
