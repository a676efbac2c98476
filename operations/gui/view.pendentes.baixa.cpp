/*
 * Shows the pending sales in a sortable grid and has pendentes_ load, pay and print them. Sorting
 * moves rows but not pendentes_.Vendas, so column 0 carries each sale's index in Qt::UserRole, and
 * ticks and the current row are translated through it. While pendentes_.Ocupado is set, loading
 * and paying return at once, the action buttons are off, and closing only hides the window; the
 * load or payment that was running then finishes the close.
 */
#include "view.pendentes.baixa.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "dialogos.h"
#include "talmera_pdv.sessao.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Sorts by the number kept in UserRole + 1 instead of the shown text, by which "10" would come
// before "9". The cells it is compared with need the same role filled, since a missing one reads
// as 0.
class TCelulaNumero : public QTableWidgetItem {
 public:
  TCelulaNumero(const QString& texto, double valor) : QTableWidgetItem(texto) { setData(Qt::UserRole + 1, valor); }
  bool operator<(const QTableWidgetItem& outro) const override {
    return data(Qt::UserRole + 1).toDouble() < outro.data(Qt::UserRole + 1).toDouble();
  }
};

// The key belongs to an action of the form, which clicks the button only while it is enabled, so
// both obey AtualizarAcoes. NoFocus keeps the focus in the grid after a click, where Space works.
// An empty sequence, as for "Sair", sets no shortcut and leaves Esc to the dialog.
QPushButton* Botao(QHBoxLayout* barra, const QString& texto, const QKeySequence& tecla, QWidget* dono) {
  auto* b = new QPushButton(texto, dono);
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  barra->addWidget(b);
  auto* a = new QAction(dono);
  a->setShortcut(tecla);
  dono->addAction(a);
  QObject::connect(a, &QAction::triggered, b, [b] {
    if (b->isEnabled()) b->click();
  });
  return b;
}

}  // namespace

Tf_pendente::Tf_pendente(QWidget* parent) : TForm1(parent) {
  setWindowTitle("Talmera : Vendas Pendentes de Pagamentos");
  resize(900, 480);
  for (QPushButton* b : {BotaoNovo(), BotaoEditar(), BotaoInativar(), BotaoLocalizar()}) b->setVisible(false);
  atualizar_ = Botao(BarraBotoes(), "Atualizar (F5)", Qt::Key_F5, this);
  imprimir_ = Botao(BarraBotoes(), "Imprimir Venda (F8)", Qt::Key_F8, this);
  baixar_ = Botao(BarraBotoes(), "Baixar (F6)", Qt::Key_F6, this);
  sair_ = Botao(BarraBotoes(), "Sair (Esc)", QKeySequence(), this);
  connect(atualizar_, &QPushButton::clicked, this, &Tf_pendente::CarregarPendentes);
  connect(imprimir_, &QPushButton::clicked, this, &Tf_pendente::ImprimirVenda);
  connect(baixar_, &QPushButton::clicked, this, &Tf_pendente::Baixar);
  connect(sair_, &QPushButton::clicked, this, &QDialog::reject);
  QTableWidget* g = Grade();
  g->setColumnCount(9);
  g->setHorizontalHeaderLabels({"", "Venda", "Modelo", "Documento", "Data Emissão", "Cliente", "Vendedor", "Valor", "PDV"});
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  g->horizontalHeader()->setStretchLastSection(true);
  g->installEventFilter(this);
  connect(g, &QTableWidget::itemChanged, this, [this] { LerMarcas(); });
  pendentes_.AoMudarOcupado = [this] { AtualizarAcoes(); };
}

void Tf_pendente::showEvent(QShowEvent* e) {
  TForm1::showEvent(e);
  Grade()->setFocus();
  // Loads on the first show only; later shows keep the list until F5.
  if (carregado_) return;
  carregado_ = true;
  // After the window is up, so that it shows while the list is asked for.
  QTimer::singleShot(0, this, [this] { CarregarPendentes(); });
}

bool Tf_pendente::eventFilter(QObject* alvo, QEvent* evento) {
  if (alvo == Grade() && evento->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Space) {
    // Toggles the box of the current row whichever column is current. Returning true matters on
    // column 0, where the grid's own handling of Space would toggle the box back.
    const int r = Grade()->currentRow();
    if (QTableWidgetItem* marca = r >= 0 ? Grade()->item(r, 0) : nullptr)
      marca->setCheckState(marca->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    return true;
  }
  return TForm1::eventFilter(alvo, evento);
}

// Returns an index into pendentes_.Vendas, not a grid row: if sorting brought sale 3 to the top,
// row 0 gives 3. It is -1 with no current row.
int Tf_pendente::LinhaAtual() const {
  const int r = Grade()->currentRow();
  if (r < 0 || !Grade()->item(r, 0)) return -1;
  return Grade()->item(r, 0)->data(Qt::UserRole).toInt();
}

void Tf_pendente::CarregarPendentes() {
  if (pendentes_.Ocupado) return;
  if (pendentes_.CarregarPendentes()) MostrarVendas();
  // A close asked for during the load was put off by done(); it is carried out here.
  if (fecharAoTerminar_) QDialog::done(QDialog::Rejected);
}

void Tf_pendente::MostrarVendas() {
  QTableWidget* g = Grade();
  // Each setItem would emit itemChanged and run LerMarcas, and old rows not yet replaced would
  // write their ticks onto the new sales.
  QSignalBlocker b(g);
  // With sorting on, a row could move as soon as its sort column is written, and its remaining
  // cells would land in another row.
  g->setSortingEnabled(false);
  g->setRowCount(static_cast<int>(pendentes_.Vendas.size()));
  const std::string mascara = Sessao->GetMascaraTotalizador(true);
  for (size_t i = 0; i < pendentes_.Vendas.size(); ++i) {
    const TVendaPendente& v = pendentes_.Vendas[i];
    const int r = static_cast<int>(i);
    auto* marca = new QTableWidgetItem();
    marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    marca->setCheckState(v.baixar ? Qt::Checked : Qt::Unchecked);
    marca->setData(Qt::UserRole, r);
    g->setItem(r, 0, marca);
    g->setItem(r, 1, new TCelulaNumero(QString::number(v.venda_id), static_cast<double>(v.venda_id)));
    g->setItem(r, 2, new QTableWidgetItem(Q(v.modelo)));
    g->setItem(r, 3, new QTableWidgetItem(Q(v.documento)));
    // A sale with no date shows blank and sorts as 0.
    g->setItem(r, 4, new TCelulaNumero(v.data_emissao ? Q(FormatDateTime("dd/mm/yyyy hh:nn", *v.data_emissao)) : "",
                                       v.data_emissao.value_or(0)));
    g->setItem(r, 5, new QTableWidgetItem(Q(v.n_cliente)));
    g->setItem(r, 6, new QTableWidgetItem(Q(v.n_vendedor)));
    auto* valor = new TCelulaNumero(Q(FormatFloat(mascara, v.valor)), v.valor);
    valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->setItem(r, 7, valor);
    g->setItem(r, 8, new QTableWidgetItem(Q(v.n_pdv)));
  }
  g->setSortingEnabled(true);
  if (g->rowCount() > 0) g->setCurrentCell(0, 1);
  MostrarContagem(g->rowCount());
}

void Tf_pendente::LerMarcas() {
  QTableWidget* g = Grade();
  for (int r = 0; r < g->rowCount(); ++r) {
    QTableWidgetItem* marca = g->item(r, 0);
    if (!marca) continue;
    const int i = marca->data(Qt::UserRole).toInt();
    if (i >= 0 && i < static_cast<int>(pendentes_.Vendas.size()))
      pendentes_.Vendas[i].baixar = marca->checkState() == Qt::Checked;
  }
}

void Tf_pendente::Baixar() {
  if (pendentes_.Ocupado) return;
  LerMarcas();
  const int atual = LinhaAtual();
  bool baixou = false;
  try {
    baixou = pendentes_.Baixar(atual < 0 ? 0 : static_cast<size_t>(atual));
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    // EAbortar, caught first, ends the payment without a box; other errors are shown.
    dialogos().Erro(e.what());
  }
  if (fecharAoTerminar_) return QDialog::done(QDialog::Rejected);
  if (baixou) MostrarVendas();
}

void Tf_pendente::ImprimirVenda() {
  const int i = LinhaAtual();
  if (i < 0) return;
  try {
    pendentes_.ImprimirVenda(static_cast<size_t>(i));
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

void Tf_pendente::done(int r) {
  if (pendentes_.Ocupado) {
    // r is not kept: the postponed close ends as Rejected.
    fecharAoTerminar_ = true;
    hide();
    return;
  }
  TForm1::done(r);
}

void Tf_pendente::AtualizarAcoes() {
  const bool livre = !pendentes_.Ocupado;
  // "Sair" is left out, so the form can be left during an operation, through done().
  for (QPushButton* b : {atualizar_, imprimir_, baixar_}) b->setEnabled(livre);
}
