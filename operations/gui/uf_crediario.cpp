/*
 * Shows the controller's instalments in a sortable grid and sends the operator's actions back to
 * it; amounts and totals are read from its model. Entering a code loads the customer, fills the
 * grid and locks the customer frame. From then on each payment window or settlement attempt is
 * followed by a full refill. The controller's busy state governs the rest: it turns buttons off,
 * blocks payments and postpones closing until the settlement returns.
 */
#include "uf_crediario.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "dialogos.h"
#include "frame.cliente.localiza.h"
#include "talmera_pdv.sessao.h"
#include "ui_uf_crediario.h"
#include "uf_crediarioBaixa.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Moeda(Currency c, bool simbolo = false) {
  return Q(FormatFloat(Sessao->GetMascaraTotalizador(simbolo), CurrencyParaDouble(c)));
}
QString Data(const std::optional<TDateTime>& d) { return d ? Q(FormatDateTime("dd/mm/yyyy", *d)) : QString(); }

// A cell that sorts by its number, not by its text.
class TCelulaNumero : public QTableWidgetItem {
 public:
  // The sort value has its own role because Qt::UserRole on the first column already holds the
  // row's position in the model. Compared as text, "100,00" would come before "20,00".
  TCelulaNumero(const QString& texto, double valor) : QTableWidgetItem(texto) { setData(Qt::UserRole + 1, valor); }
  bool operator<(const QTableWidgetItem& outro) const override {
    return data(Qt::UserRole + 1).toDouble() < outro.data(Qt::UserRole + 1).toDouble();
  }
};

}  // namespace

Tf_crediario::Tf_crediario(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tf_crediario>()) {
  ui->setupUi(this);
  ui->framePessoa->Rotulo()->setText("Cliente");
  QTableWidget* g = ui->DBGrid1;
  g->setColumnCount(7);
  g->setHorizontalHeaderLabels({"ID", "Documento", "Parcela", "Vencimento", "T. Pagar", "T. Pago", "T. Pendente"});
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->setVisible(false);
  g->horizontalHeader()->setStretchLastSection(true);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  g->installEventFilter(this);
  // The detail panel stays hidden until the grid first receives focus, in eventFilter.
  ui->pnDetalhe->setVisible(false);
  CampoCodigo()->installEventFilter(this);
  addAction(ui->ac_concluir);
  connect(ui->ac_concluir, &QAction::triggered, this, &Tf_crediario::Concluir);
  connect(ui->bt_concluir, &QPushButton::clicked, this, &Tf_crediario::Concluir);
  connect(ui->bt_ImpVenda, &QPushButton::clicked, this, &Tf_crediario::ImprimirVenda);
  connect(ui->bt_pendencia, &QPushButton::clicked, this, &Tf_crediario::ImprimirPendencias);
  connect(ui->bt_sair, &QPushButton::clicked, this, &QDialog::reject);
  // The print buttons' keys press the button, so a button that is off stays off.
  for (const auto& [botao, tecla] : {std::pair{ui->bt_ImpVenda, Qt::Key_F8}, std::pair{ui->bt_pendencia, Qt::Key_F9}}) {
    auto* a = new QAction(this);
    a->setShortcut(tecla);
    connect(a, &QAction::triggered, botao, &QPushButton::click);
    addAction(a);
  }
  connect(g, &QTableWidget::currentCellChanged, this, [this] { MostrarDetalhe(); });
  connect(g, &QTableWidget::cellDoubleClicked, this, [this] { AbrirBaixa(); });
  // The controller calls this when its busy state changes, so the buttons follow it without
  // polling.
  crediario_.AoMudarOcupado = [this] { AtualizarAcoes(); };
  MostrarTotais();
  AtualizarAcoes();
}

Tf_crediario::~Tf_crediario() = default;

QLineEdit* Tf_crediario::CampoCodigo() const { return ui->framePessoa->CampoCodigo(); }

// Handles Enter for the code field and the grid. Returning true consumes the key, so it never
// reaches the dialog, where it could press a default button. The code present when the field gains
// focus is kept in IdAnterior before the operator types over it.
bool Tf_crediario::eventFilter(QObject* alvo, QEvent* evento) {
  const bool tecla = evento->type() == QEvent::KeyPress;
  const int k = tecla ? static_cast<QKeyEvent*>(evento)->key() : 0;
  const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
  if (alvo == CampoCodigo()) {
    if (evento->type() == QEvent::FocusIn) crediario_.IdAnterior = CampoCodigo()->text().toStdString();
    if (enter) {
      EditIDKeyDown();
      return true;
    }
  }
  if (alvo == ui->DBGrid1) {
    if (evento->type() == QEvent::FocusIn) {
      ui->pnDetalhe->setVisible(true);
      MostrarDetalhe();
    }
    if (enter) {
      AbrirBaixa();
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

// An EAbortar ends quietly and other exceptions show their message; both leave carregou false, so
// the screen is filled only after a successful load.
void Tf_crediario::EditIDKeyDown() {
  bool carregou = false;
  try {
    carregou = crediario_.EntrarCliente(CampoCodigo()->text().toStdString());
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  if (!carregou) {
    // Focus returns to the code only while no customer is loaded.
    if (!crediario_.ClienteCarregado()) CampoCodigo()->setFocus();
    return;
  }
  CampoCodigo()->setText(Q(crediario_.ClienteId));
  ui->framePessoa->CampoNome()->setText(Q(crediario_.ClienteNome));
  ui->framePessoa->setEnabled(false);  // one customer per settlement
  MostrarPendencias();
  ui->DBGrid1->setFocus();
  if (ui->DBGrid1->rowCount() > 0) ui->DBGrid1->setCurrentCell(0, 0);
  AtualizarAcoes();
}

// Rebuilds every row from the model. The current instalment is noted first, because replacing the
// cells discards the stored position that LinhaAtual reads.
void Tf_crediario::MostrarPendencias() {
  QTableWidget* g = ui->DBGrid1;
  const int atual = LinhaAtual();
  // With sorting on, setItem could move a row as soon as its cell is set, and the remaining cells
  // would land on another instalment.
  g->setSortingEnabled(false);
  const auto& linhas = crediario_.Modelo.Pendencias();
  g->setRowCount(static_cast<int>(linhas.size()));
  for (size_t i = 0; i < linhas.size(); ++i) {
    const TLinhaPendencia& l = linhas[i];
    const int r = static_cast<int>(i);
    auto* id = new TCelulaNumero(QString::number(l.financeiro_id), static_cast<double>(l.financeiro_id));
    // Ties the grid row to its place in the model's list, whatever the sort order becomes.
    id->setData(Qt::UserRole, r);
    g->setItem(r, 0, id);
    g->setItem(r, 1, new QTableWidgetItem(Q(l.documento)));
    g->setItem(r, 2, new QTableWidgetItem(Q(l.parcela)));
    // A missing due date shows blank and sorts as 0.
    g->setItem(r, 3, new TCelulaNumero(Data(l.vencimento), l.vencimento.value_or(0)));
    int c = 4;
    for (Currency v : {l.valor_pagar, l.valor_pago, l.valor_pendente}) {
      auto* item = new TCelulaNumero(Moeda(v), CurrencyParaDouble(v));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      g->setItem(r, c++, item);
    }
  }
  g->setSortingEnabled(true);
  // The row the operator was on stays current.
  for (int r = 0; r < g->rowCount(); ++r)
    if (g->item(r, 0)->data(Qt::UserRole).toInt() == atual) g->setCurrentCell(r, 0);
  MostrarTotais();
  // Called directly because the current cell may not have changed, in which case no signal would
  // refresh the new values.
  MostrarDetalhe();
}

void Tf_crediario::MostrarTotais() {
  const TTotaisCrediario& t = crediario_.Modelo.Totais();
  ui->edt_TotalGeral->setText(Moeda(t.Geral, true));
  ui->edt_TotalAcrescimos->setText(Moeda(t.Acrescimos, true));
  ui->edt_TotalPagar->setText(Moeda(t.Pagar, true));
  ui->edt_TotalPago->setText(Moeda(t.Pago, true));
  ui->edt_TotalPendente->setText(Moeda(t.Pendente, true));
}

// Translates the grid row into a model position, or -1 when none is current. If sorting puts the
// model's fourth instalment on top, grid row 0 returns 3. Use this, not currentRow, to index
// Pendencias.
int Tf_crediario::LinhaAtual() const {
  const int r = ui->DBGrid1->currentRow();
  if (r < 0 || !ui->DBGrid1->item(r, 0)) return -1;
  return ui->DBGrid1->item(r, 0)->data(Qt::UserRole).toInt();
}

void Tf_crediario::MostrarDetalhe() {
  const int i = LinhaAtual();
  const auto& linhas = crediario_.Modelo.Pendencias();
  // A refill can change the current cell while old positions remain: if the list shrinks from 5 to
  // 2, a leftover 4 is out of range and the panel is left alone.
  if (i < 0 || i >= static_cast<int>(linhas.size())) return;
  const TLinhaPendencia& l = linhas[i];
  ui->val_DiasAtraso->setText(QString::number(l.dias_atraso));
  ui->val_Valor->setText(Moeda(l.valor, true));
  ui->val_ValorDesconto->setText(Moeda(l.valor_desconto, true));
  ui->val_ValorMulta->setText(Moeda(l.valor_multa, true));
  ui->val_ValorJuros->setText(Moeda(l.valor_juros, true));
  ui->val_Loja->setText(Q(l.n_unidade));
  ui->val_FPagamento->setText(Q(l.n_meio_pagamento));
}

// The window's result is ignored; the grid is refilled however it closes.
void Tf_crediario::AbrirBaixa() {
  const int i = LinhaAtual();
  if (i < 0 || crediario_.Ocupado) return;
  Tf_crediarioBaixa baixa(crediario_, static_cast<size_t>(i), this);
  baixa.exec();
  MostrarPendencias();
  ui->DBGrid1->setFocus();
}

void Tf_crediario::ImprimirVenda() {
  const int i = LinhaAtual();
  try {
    // With no current row the argument is the largest size_t, which matches no list position.
    crediario_.ImprimirVenda(i < 0 ? static_cast<size_t>(-1) : static_cast<size_t>(i));
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

void Tf_crediario::ImprimirPendencias() {
  // F9 does not move the focus, so IdAnterior would still hold the text from before typing. With
  // an empty field and "25" typed, this makes it "25".
  if (!crediario_.ClienteCarregado()) crediario_.IdAnterior = CampoCodigo()->text().toStdString();
  try {
    crediario_.ImprimirPendencias();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

// The screen may be asked to close while the controller's call is still running; done then only
// records the wish, and it is carried out here. A successful settlement closes with Accepted even
// if the recorded result was a rejection; a failed one with no pending close leaves the screen
// open.
void Tf_crediario::Concluir() {
  if (crediario_.Ocupado) return;
  bool liquidado = false;
  try {
    liquidado = crediario_.Concluir();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  MostrarPendencias();
  if (liquidado || fecharAoTerminar_) done(liquidado ? QDialog::Accepted : resultadoFechar_);
}

// The exit button and Escape arrive here too, through reject, so no ordinary way of closing skips
// Fechar.
void Tf_crediario::done(int r) {
  // Closed while the settlement is being posted: the screen goes now, its
  // release logs are settled once the reply is in.
  if (crediario_.Ocupado) {
    fecharAoTerminar_ = true;
    resultadoFechar_ = r;
    hide();
    return;
  }
  crediario_.Fechar();
  QDialog::done(r);
}

// F8 and F9 click their buttons and need no switch of their own, but the conclude action triggers
// directly and must be disabled beside its button. The grid stays enabled, which is why AbrirBaixa
// checks Ocupado itself.
void Tf_crediario::AtualizarAcoes() {
  const bool livre = !crediario_.Ocupado;
  ui->bt_concluir->setEnabled(livre);
  ui->ac_concluir->setEnabled(livre);
  ui->bt_ImpVenda->setEnabled(livre);
  ui->bt_pendencia->setEnabled(livre);
}
