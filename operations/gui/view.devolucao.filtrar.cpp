/*
 * Lists returns by customer, credit, company, status and dates, using the filter panel, button bar
 * and grid of TForm1. Typing in the customer or credit field searches after a 350 ms timer, while
 * dates and status search at once, but only after the timer has fired for the first time.
 * Pesquisar keeps the rows in linhas_ and draws them in that order, which lets IdSelecionado turn
 * the current row into the id that cancelling and printing need.
 */
#include "view.devolucao.filtrar.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "controller.devolucao.h"
#include "dialogos.h"
#include "gui.textos.h"
#include "formatacao.h"
#include "formularios.qt.h"
#include "frame.empresa.h"
#include "frame.status.h"
#include "funcoes.h"
#include "gui.entertab.h"
#include "gui.timer.digitacao.h"
#include "relogio.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.devolucao.filtrar.h"
#include "ufrmDevolucaoSemOrigem.h"

Tf_devolucaoFiltrar::Tf_devolucaoFiltrar(QWidget* parent)
    : TForm1(parent), ui(std::make_unique<Ui::Tf_devolucaoFiltrar>()) {
  // The filters are set up on a widget of their own, which then goes into the base form's panel,
  // so the base form keeps its own layout.
  filtros_ = new QWidget(this);
  ui->setupUi(filtros_);
  PainelFiltros()->addWidget(filtros_);
  setWindowTitle("Talmera : Devolução");
  ui->frameStatus->Combo()->addItems({"Ativo", "Cancelada"});
  // Pesquisar takes index 0 to mean active, so "Ativo" must stay first. The index is set before
  // statusMudou is connected, so this starts no search.
  ui->frameStatus->Combo()->setCurrentIndex(0);
  ui->Frame1_1->Rotulo()->setText("Empresa Devolução");
  ui->Frame1_1->CarregarEmpresas(false);

  bImprimir_ = new QPushButton("Imprimir", this);
  bImprimir_->setObjectName("b_localizar1");
  bSemOrigem_ = new QPushButton("Devolução sem Origem", this);
  bSemOrigem_->setObjectName("b_novo1");
  for (QPushButton* b : {bImprimir_, bSemOrigem_}) {
    // Without focus or auto-default, a click leaves the cursor where it was and Enter in a filter
    // does not press these buttons.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    BarraBotoes()->addWidget(b);
  }
  BarraBotoes()->addStretch();

  QTableWidget* g = Grade();
  g->setColumnCount(7);
  g->setHorizontalHeaderLabels(
      {"Documento", "Emissão", "Cliente", "Empresa Devolução", "Empresa Venda", "Vendedor", "Valor"});
  g->setWordWrap(false);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Has to come after the general mode, which would overwrite it. The customer column takes the
  // spare width while the others fit their contents.
  g->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

  // Creates an action owned by the form. Adding it to the form is what makes its shortcut work
  // without a menu or a toolbar.
  auto acao = [this](const char* nome, const QString& tecla, void (Tf_devolucaoFiltrar::*fn)()) {
    auto* a = new QAction(this);
    a->setObjectName(nome);
    if (!tecla.isEmpty()) a->setShortcut(QKeySequence(tecla));
    connect(a, &QAction::triggered, this, fn);
    addAction(a);
    return a;
  };
  QAction* buscar = acao("acBuscar", "F4", &Tf_devolucaoFiltrar::Pesquisar);
  QAction* novo = acao("acNovo", "F5", &Tf_devolucaoFiltrar::Novo);
  QAction* inativar = acao("acInativar", "F8", &Tf_devolucaoFiltrar::Inativar);
  QAction* imprimir = acao("acImprimir", "F9", &Tf_devolucaoFiltrar::Imprimir);
  QAction* semOrigem = acao("acDevolucaoSemOrigem", "F6", &Tf_devolucaoFiltrar::SemOrigem);
  const std::pair<QPushButton*, QAction*> botoes[] = {{BotaoLocalizar(), buscar},
                                                      {BotaoNovo(), novo},
                                                      {BotaoInativar(), inativar},
                                                      {bImprimir_, imprimir},
                                                      {bSemOrigem_, semOrigem}};
  for (const auto& [botao, a] : botoes) {
    // "Novo (F5)": the button tells its key.
    const QString nome = botao->text().section(" (", 0, 0);
    botao->setText(nome + " (" + a->shortcut().toString(QKeySequence::NativeText) + ")");
    // The click triggers the action, so button and key take the same path and a disabled action
    // would stop both.
    connect(botao, &QPushButton::clicked, a, &QAction::trigger);
  }

  timer_ = new TTimerDigitacao(this, 350);
  connect(ui->edt_nome, &QLineEdit::textChanged, timer_, &TTimerDigitacao::Alterado);
  connect(ui->edt_credito, &QLineEdit::textChanged, timer_, &TTimerDigitacao::Alterado);
  timer_->Vigiar({ui->edt_nome});
  connect(timer_, &TTimerDigitacao::pesquisar, this, [this] {
    // From the first firing on, changes of date and status may search by themselves.
    pronto_ = true;
    Pesquisar();
  });
  connect(ui->ed_emissao_inicial, &QLineEdit::textChanged, this, &Tf_devolucaoFiltrar::PesquisarSePronto);
  connect(ui->ed_emissao_final, &QLineEdit::textChanged, this, &Tf_devolucaoFiltrar::PesquisarSePronto);
  connect(ui->frameStatus, &TFrame2::statusMudou, this, &Tf_devolucaoFiltrar::PesquisarSePronto);
  new TEnterTab(this);
  for (QLineEdit* e : {ui->edt_nome, ui->edt_credito, ui->ed_emissao_inicial, ui->ed_emissao_final})
    e->installEventFilter(this);
  g->installEventFilter(this);
}

Tf_devolucaoFiltrar::~Tf_devolucaoFiltrar() = default;

void Tf_devolucaoFiltrar::showEvent(QShowEvent* e) {
  TForm1::showEvent(e);
  BotaoNovo()->setVisible(true);
  BotaoInativar()->setVisible(true);
  bImprimir_->setVisible(true);
  BotaoEditar()->setVisible(false);
  // Each show sets both dates back to today. On the first one pronto_ is still false, so filling
  // in the dates does not start two searches; the first search is left to the timer restarted
  // below.
  const QString hoje = Q(FormatDateTime("dd/mm/yyyy", Date()));
  ui->ed_emissao_inicial->setText(hoje);
  ui->ed_emissao_final->setText(hoje);
  ui->edt_nome->setFocus();
  timer_->Reiniciar();
}

bool Tf_devolucaoFiltrar::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    QTableWidget* g = Grade();
    // Down in a filter jumps to the first row, if there is one. Inside the grid the key passes
    // through and moves the row as usual.
    if (tecla == Qt::Key_Down && alvo != g && g->rowCount() > 0) {
      g->setFocus();
      g->selectRow(0);
      return true;
    }
    // currentRow is -1 when no row is current, so Up leaves the grid in that case as well as from
    // the first row.
    if (tecla == Qt::Key_Up && alvo == g && g->currentRow() <= 0) {
      ui->edt_nome->setFocus();
      return true;
    }
  }
  return TForm1::eventFilter(alvo, evento);
}

void Tf_devolucaoFiltrar::PesquisarSePronto() {
  if (pronto_) Pesquisar();
}

void Tf_devolucaoFiltrar::Pesquisar() {
  ++pesquisas_;
  // A new object for each search, so no filter or total of the previous one carries over.
  TDevolucao d;
  d.NomeCliente = ui->edt_nome->text().toStdString();
  d.Ativo = ui->frameStatus->Combo()->currentIndex() == 0;
  d.EmpresaDevolucao = ui->Frame1_1->GetEmpresaId();
  d.EmissaoInicial = ui->ed_emissao_inicial->text().toStdString();
  d.EmissaoFinal = ui->ed_emissao_final->text().toStdString();
  d.CreditoId = ui->edt_credito->text().toStdString();
  try {
    d.Listar(linhas_);
  } catch (const EConversao& e) {
    dialogos().Erro(e.what());
  }
  QTableWidget* g = Grade();
  g->setRowCount(linhas_.Count());
  const std::string mascara = Sessao->GetMascaraTotalizador(true);
  for (int i = 0; i < linhas_.Count(); ++i) {
    TJsonObject l = linhas_.O(i);
    // Seven cells, in the order of the headings set in the constructor. A new column needs a
    // change there, here and in the loop's limit.
    const QString celulas[] = {Q(TextoDe(l, "id")),          DataHoraLocal(TextoDe(l, "data_emissao")),
                               Q(TextoDe(l, "n_cliente")),   Q(TextoDe(l, "n_empresa_devolucao")),
                               Q(TextoDe(l, "n_empresa_venda")), Q(TextoDe(l, "n_vendedor")),
                               Q(FormatFloat(mascara, l.F("total_devolucao")))};
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(celulas[c]);
      if (c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the item and deletes the one that was in the cell, so
      // repeated searches do not pile items up.
      g->setItem(i, c, item);
    }
  }
  MostrarContagem(linhas_.Count());
  // The sum is the one d holds after Listar, not one added up from the rows here.
  PainelStatus(1)->setText(Q("Registro(s) devolução(s):" + FormatFloat(mascara, CurrencyParaDouble(d.TotalDevolucao))));
}

// Returns 0 when no row is current, and callers treat 0 or less as nothing to do. It relies on the
// grid and linhas_ having the same order, so sorting the grid alone would pick the wrong return.
int64_t Tf_devolucaoFiltrar::IdSelecionado() const {
  const int linha = Grade()->currentRow();
  if (linha < 0 || linha >= linhas_.Count()) return 0;
  return linhas_.O(linha).I("id");
}

void Tf_devolucaoFiltrar::Novo() {
  dialogos().AbrirModal("Tf_devolucaoCriar");
  ui->edt_nome->setFocus();
  // Searches again however the dialog ended, so a return just saved shows up if it fits the
  // filters.
  Pesquisar();
}

void Tf_devolucaoFiltrar::Inativar() {
  const int64_t id = IdSelecionado();
  if (id <= 0) return;
  TDevolucao d;
  // The id alone names the return; the other fields of this new object stay as constructed.
  d.Id = id;
  d.Cancelar();
  Pesquisar();
  ui->edt_nome->setFocus();
}

void Tf_devolucaoFiltrar::Imprimir() {
  const int64_t id = IdSelecionado();
  if (id <= 0) return;
  TDevolucao d;
  d.Id = id;
  d.Imprimir(true);
}

void Tf_devolucaoFiltrar::SemOrigem() { AbrirFormModal<TfrmDevolucaoSemOrigem>(); }
