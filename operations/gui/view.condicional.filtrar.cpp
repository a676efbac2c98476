/*
 * Lists conditionals and reservations by filter and starts the other operations on the selected
 * one. A search puts the reply in linhas_, and CarregarGrade turns it into typed rows for modelo_,
 * which the grid shows through the sorting proxy_. linhas_ and modelo_ share row numbers but the
 * grid does not, so a grid row must go through mapToSource before either is read. Operations that
 * refresh the list must release ocupado_ first, because ac_buscarExecute returns at once while it
 * is set.
 */
#include "view.condicional.filtrar.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "controller.condicional.h"
#include "dialogos.h"
#include "formatacao.h"
#include "formularios.qt.h"
#include "frame.status.h"
#include "funcoes.h"
#include "gui.condicional.h"
#include "gui.entertab.h"
#include "gui.grid.ordenacao.h"
#include "gui.modelo.consulta.h"
#include "gui.timer.digitacao.h"
#include "model.condicional.telas.h"
#include "talmera_pdv.sessao.h"
#include "ui_view.condicional.filtrar.h"
#include "view.condicional.criar.h"
#include "view.condicional.lista.h"

namespace {

// Decides both how ValorDaLinha stores a field and how data() shows it, so a new date column has
// to be added here as well.
const char* const kCamposData[] = {"data_emissao", "data_conclusao", "dataatualizacao"};

// The list's rows: dates kept as sortable local "yyyy-mm-dd hh:nn" and shown
// "dd/mm/yyyy hh:mm"; the status "andamento" in red.
class TModeloListaCondicional : public TModeloConsulta {
 public:
  using TModeloConsulta::TModeloConsulta;
  QVariant data(const QModelIndex& indice, int papel) const override {
    const QString campo = Coluna(indice.column()).Campo;
    // The row count is checked before the cell's text is read, so an empty list does not reach
    // Texto.
    if (papel == Qt::ForegroundRole && campo == "status" && rowCount() > 0 &&
        StatusEmDestaque(Texto(indice.row(), campo)))
      return QColor(Qt::red);
    if (papel == Qt::DisplayRole && EhData(campo)) {
      std::string t = Texto(indice.row(), campo);
      // A null date reads as short text and shows as blank; the length check also keeps the substr
      // calls below within the string.
      if (t.size() < 16) return {};
      // "2025-03-07 14:30" gives "07", "03" and "2025", then " 14:30" from position 10.
      return QString::fromStdString(t.substr(8, 2) + "/" + t.substr(5, 2) + "/" + t.substr(0, 4) + t.substr(10, 6));
    }
    return TModeloConsulta::data(indice, papel);
  }
  // Static so that ValorDaLinha applies the same test when it stores the value.
  static bool EhData(const QString& campo) {
    for (const char* c : kCamposData)
      if (campo == c) return true;
    return false;
  }
};

// The mask does more than format: ValorDaLinha stores a numeric column without one as an integer
// and with one as a decimal number.
std::vector<TColunaGrid> ColunasLista() {
  std::string total = Sessao->GetMascaraTotalizador(true);
  using T = TTipoColunaGrid;
  // Up to "Total Vendido" the columns fit the screen's 1100 pixels, with
  // "Conclusão" shown too.
  return {{"id", "Documento", true, 80, T::Numero},
          {"old_id", "OLD ID", true, 55, T::Numero},
          {"data_emissao", "Emissão", true, 115},
          {"data_conclusao", "Conclusão", true, 115},
          {"dataatualizacao", "Atualização", true, 115},
          {"cli_nome", "Cliente", true, 140},
          {"vend_nome", "Vendedor", true, 95},
          {"status", "Status", true, 80},
          {"dias", "Dias", true, 40, T::Numero},
          {"total_pendente", "Total Pendente", true, 110, T::Numero, total},
          {"total_vendido", "Total Vendido", true, 105, T::Numero, total},
          {"n_operacao", "Operação", true, 100},
          {"nomeresumido", "Empresa", false},
          {"n_operador", "Operador", true, 140}};
}

// Turns one JSON field into the typed value its column sorts by; nulls and dates that convert to
// nothing become empty cells.
TValorSQL ValorDaLinha(TJsonObject linha, const TColunaGrid& c) {
  TJsonValor v = linha.Ler(c.Campo.toStdString());
  if (v.IsNull()) return std::monostate{};
  if (TModeloListaCondicional::EhData(c.Campo)) {
    std::string local = DataServidorLocal(v.AsString());  // dd/mm/yyyy hh:nn
    if (local.empty()) return std::monostate{};
    // Puts the year first so that text order is time order: "07/03/2025 14:30" becomes "2025-03-07
    // 14:30". TModeloListaCondicional::data turns it back for display.
    return local.substr(6, 4) + "-" + local.substr(3, 2) + "-" + local.substr(0, 2) + local.substr(10);
  }
  if (c.Tipo == TTipoColunaGrid::Numero) {
    // Documento and Dias have no mask and are read as integers; the two totals have one and keep
    // their decimals.
    if (c.Mascara.empty()) return v.AsInteger();
    return v.AsNumber();
  }
  return v.AsString();
}

// "Novo (F5)": the caption with the action's key, as the buttons show it.
QString ComTecla(const QAction* a) {
  // Without a shortcut the caption stays plain, with no empty brackets.
  if (a->shortcut().isEmpty()) return a->text();
  return a->text() + " (" + a->shortcut().toString(QKeySequence::NativeText) + ")";
}

}  // namespace

Tfrm_CondicionalFIltrar::Tfrm_CondicionalFIltrar(QWidget* parent)
    : TForm1(parent), ui(std::make_unique<Ui::Tfrm_CondicionalFIltrar>()) {
  // The form is set up on an inner widget, since the base class has already laid out this window;
  // that widget then goes into the base's filter panel.
  QWidget* conteudo = new QWidget(this);
  ui->setupUi(conteudo);
  // The list has its own sortable grid in place of the base's.
  Grade()->hide();
  PainelFiltros()->addWidget(conteudo);
  setWindowTitle("Talmera : Condicional ");
  resize(1100, 640);
  for (QToolButton* b : {ui->b_localizar1, ui->b_localizar2, ui->b_localizar3}) BarraBotoes()->addWidget(b);
  // A tool button shows its action's icon text: the key goes there, the
  // pop-up menu keeps the plain caption beside its own key column.
  for (QAction* a : {ui->acImprimir, ui->acDevolver, ui->acRelatorio}) a->setIconText(ComTecla(a));
  ui->pnlBotoesExtras->hide();
  addActions(Acoes());
  // Added apart from Acoes(), whose actions are disabled during requests, so closing stays
  // possible.
  addAction(ui->acFechar);

  // The three combos are filled before their signals are connected further down, so filling them
  // does not start searches.
  ui->Frame2_1->Combo()->addItems({"Pendente", "Cancelado", "Faturado", "Andamento"});
  ui->Frame2_1->Combo()->setCurrentIndex(0);
  ui->cbTipoOperacao->addItems({"Condicional", "Reserva"});
  ui->cbRegistro->addItems({"Registros - 75", "Registros - 150", "Registros - 300", "Registros - 600",
                            "Registros - 900", "Todos os Registros"});
  // Start disabled; StatusMudou enables them when the chosen status calls for conclusion dates.
  for (QLineEdit* e : {ui->ed_conclusao_inicial, ui->ed_conclusao_final}) e->setEnabled(false);

  modelo_ = new TModeloListaCondicional(ColunasLista(), this);
  proxy_ = new TProxyOrdenacao(this);
  // The grid sees only the proxy, so sorting reorders the view and leaves modelo_ in the order of
  // linhas_.
  proxy_->setSourceModel(modelo_);
  ConfigurarGrid(ui->DBGrid1, proxy_, *modelo_);
  // No row numbers: the room goes to the columns.
  ui->DBGrid1->verticalHeader()->hide();
  LigarOrdenacaoGrid(ui->DBGrid1);

  timer_ = new TTimerDigitacao(this, 750);
  // Only the customer text's length counts; the other texts start the timer.
  timer_->Vigiar({ui->edt_nome});
  for (QLineEdit* e : {ui->edt_vendedor, ui->edt_produto, ui->edt_referencia})
    connect(e, &QLineEdit::textChanged, timer_, &TTimerDigitacao::Alterado);
  connect(timer_, &TTimerDigitacao::pesquisar, this, &Tfrm_CondicionalFIltrar::ac_buscarExecute);

  new TEnterTab(this);
  // These fields and the grid are filtered so that the Up and Down keys move between them in
  // eventFilter.
  for (QLineEdit* e : {ui->edt_nome, ui->edt_vendedor, ui->edt_produto, ui->edt_referencia}) e->installEventFilter(this);
  ui->DBGrid1->installEventFilter(this);

  connect(ui->acBuscar, &QAction::triggered, this, &Tfrm_CondicionalFIltrar::ac_buscarExecute);
  connect(ui->acNovo, &QAction::triggered, this, &Tfrm_CondicionalFIltrar::acNovoExecute);
  connect(ui->acEditar, &QAction::triggered, this, &Tfrm_CondicionalFIltrar::acEditarExecute);
  connect(ui->acInativar, &QAction::triggered, this, &Tfrm_CondicionalFIltrar::acInativarExecute);
  connect(ui->acImprimir, &QAction::triggered, this, &Tfrm_CondicionalFIltrar::acImprimirExecute);
  connect(ui->acDevolver, &QAction::triggered, this, &Tfrm_CondicionalFIltrar::acDevolverExecute);
  connect(ui->acFechar, &QAction::triggered, this, &QDialog::reject);
  connect(ui->acRelatorio, &QAction::triggered, this, &Tfrm_CondicionalFIltrar::acRelatorioExecute);
  connect(ui->Frame2_1, &TFrame2::statusMudou, this, &Tfrm_CondicionalFIltrar::StatusMudou);
  connect(ui->cbTipoOperacao, &QComboBox::currentIndexChanged, this, &Tfrm_CondicionalFIltrar::ac_buscarExecute);
  connect(ui->cbRegistro, &QComboBox::currentIndexChanged, this, &Tfrm_CondicionalFIltrar::ac_buscarExecute);
  // editingFinished comes on Enter or on leaving the field, so a half-typed date does not start a
  // search.
  for (QLineEdit* e : {ui->ed_conclusao_inicial, ui->ed_conclusao_final})
    connect(e, &QLineEdit::editingFinished, this, &Tfrm_CondicionalFIltrar::ac_buscarExecute);

  const std::pair<QPushButton*, QAction*> botoes[] = {
      {BotaoNovo(), ui->acNovo}, {BotaoEditar(), ui->acEditar}, {BotaoInativar(), ui->acInativar}, {BotaoLocalizar(), ui->acBuscar}};
  for (const auto& [botao, acao] : botoes) {
    // The button tells its key, as "Novo (F5)" does.
    botao->setText(ComTecla(acao));
    // The base's buttons do no work themselves: a click triggers the action, and the next
    // connection copies the action's enabled state, so disabling the actions during a request
    // disables the buttons too. The captures copy the pointers because they must outlive the loop.
    connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
    connect(acao, &QAction::changed, botao, [botao = botao, acao = acao] { botao->setEnabled(acao->isEnabled()); });
  }
  // With this policy the grid's own action list is its pop-up menu, so the line below sets what
  // the menu holds.
  ui->DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
  ui->DBGrid1->addActions({ui->acNovo, ui->acEditar, ui->acInativar, ui->acBuscar, ui->acImprimir});
}

Tfrm_CondicionalFIltrar::~Tfrm_CondicionalFIltrar() = default;

// The actions blocked during a request. acFechar is left out, so the screen can still be closed
// while one is pending, and done then raises parar_.
QList<QAction*> Tfrm_CondicionalFIltrar::Acoes() const {
  return {ui->acBuscar, ui->acNovo, ui->acEditar, ui->acInativar, ui->acImprimir, ui->acDevolver, ui->acRelatorio};
}

void Tfrm_CondicionalFIltrar::showEvent(QShowEvent* e) {
  TForm1::showEvent(e);
  // Comes after the base's showEvent, so its effect on these buttons is the last one.
  for (QPushButton* b : {BotaoNovo(), BotaoEditar(), BotaoInativar()}) b->setVisible(true);
  ui->b_localizar1->setDefaultAction(ui->acImprimir);
  ui->b_localizar2->setDefaultAction(ui->acDevolver);
  ui->b_localizar3->setDefaultAction(ui->acRelatorio);
  ui->edt_nome->setFocus();
  // No search is called directly here; the timer's pesquisar signal leads to ac_buscarExecute.
  timer_->Reiniciar();
}

void Tfrm_CondicionalFIltrar::done(int r) {
  parar_ = true;
  // Stops a search that typing has scheduled, so it does not start after the window has closed.
  timer_->Parar();
  TForm1::done(r);
}

bool Tfrm_CondicionalFIltrar::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(evento);
    // Up leaves the grid only from its first row, or when no row is current, in which case row()
    // is -1. On other rows the key moves the selection as usual.
    if (alvo == ui->DBGrid1 && k->key() == Qt::Key_Up && proxy_->rowCount() > 0 &&
        ui->DBGrid1->currentIndex().row() <= 0) {
      ui->edt_nome->setFocus();
      return true;
    }
    // Down from any of the filtered text fields enters the grid, and row 0 is selected only if no
    // row is current, so an earlier selection is kept.
    if (alvo != ui->DBGrid1 && k->key() == Qt::Key_Down) {
      ui->DBGrid1->setFocus();
      if (proxy_->rowCount() > 0 && !ui->DBGrid1->currentIndex().isValid())
        ui->DBGrid1->setCurrentIndex(proxy_->index(0, 0));
      return true;
    }
  }
  return TForm1::eventFilter(alvo, evento);
}

// A search asked for while another request runs is dropped, not queued. The filters are read at
// the moment of the call, so a later search picks up whatever was typed in between.
void Tfrm_CondicionalFIltrar::ac_buscarExecute() {
  if (ocupado_) return;
  // Only the actions are disabled; the filter fields stay usable while the request runs.
  TRequisicaoEmCurso emCurso(ocupado_, {}, Acoes());
  TCondicional c;
  c.Remoto = RemotoDaTela(&parar_);
  c.NomeCliente = ui->edt_nome->text().toStdString();
  c.NomeVendedor = ui->edt_vendedor->text().toStdString();
  try {
    // In both date pairs the final date goes before the initial one. The operation type is the
    // combo index plus one, so Condicional goes as "1" and Reserva as "2".
    c.Listar(linhas_, ui->Frame2_1->GetStatus(), "", ui->cbRegistro->currentIndex(),
             ui->edt_referencia->text().toStdString(), ui->edt_produto->text().toStdString(),
             ui->ed_conclusao_final->text().toStdString(), ui->ed_conclusao_inicial->text().toStdString(),
             ui->ed_emissao_final->text().toStdString(), ui->ed_emissao_inicial->text().toStdString(),
             std::to_string(Sessao->GetEmpresaId()), std::to_string(ui->cbTipoOperacao->currentIndex() + 1));
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  // Also runs after an abort or an error, drawing whatever linhas_ then holds, and
  // pesquisaConcluida follows in those cases too.
  CarregarGrade();
  emit pesquisaConcluida();
}

void Tfrm_CondicionalFIltrar::CarregarGrade() {
  std::vector<std::vector<TValorSQL>> linhas;
  for (int i = 0; i < linhas_.Count(); ++i) {
    std::vector<TValorSQL> l;
    // Values are pushed in the order of Colunas(), which is what lines each one up with its
    // column.
    for (const TColunaGrid& c : modelo_->Colunas()) l.push_back(ValorDaLinha(linhas_.O(i), c));
    linhas.push_back(std::move(l));
  }
  modelo_->CarregarLinhas(std::move(linhas));
  // Columns are found by field name, so changing their order in ColunasLista does not break this.
  ui->DBGrid1->setColumnHidden(modelo_->ColunaDoCampo("data_emissao"), false);
  // The conclusion date shows only for the status "faturado", compared without regard to case or
  // outer blanks.
  ui->DBGrid1->setColumnHidden(modelo_->ColunaDoCampo("data_conclusao"),
                               LowerCase(Trim(ui->Frame2_1->GetStatus())) != "faturado");
  // Selects the first row in sorted order, which need not be the first one the server sent.
  if (proxy_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(proxy_->index(0, 0));
  // Covers every row of linhas_, not just the selected one, and is summed as Currency; the double
  // is used only for formatting.
  Currency total = SomarCampo(linhas_, "total_pendente");
  QString registros = QString("Registro(s) Encontrado(s):%1").arg(linhas_.Count());
  ui->lRegistroEncontado->setText(registros);
  MostrarContagem(linhas_.Count());
  ui->lTotalPendente->setText(QString::fromStdString(
      "Total Pendente(s):" + FormatFloat(Sessao->GetMascaraTotalizador(true), CurrencyParaDouble(total))));
}

void Tfrm_CondicionalFIltrar::StatusMudou() {
  QLineEdit* inicial = ui->ed_conclusao_inicial;
  QLineEdit* final = ui->ed_conclusao_final;
  // The status, the dates already typed and today's date decide both whether the fields are
  // enabled and what they hold.
  TDatasConclusao d = DatasConclusao(ui->Frame2_1->GetStatus(), inicial->text().toStdString(),
                                     final->text().toStdString(), Date());
  for (QLineEdit* e : {inicial, final}) {
    // Disabling a field that has the focus makes it emit editingFinished, which is connected to
    // the search. Blocking its signals leaves a single search, the one at the end, made with both
    // dates already set.
    QSignalBlocker bloqueio(e);
    e->setEnabled(d.Habilitadas);
  }
  {
    QSignalBlocker b1(inicial), b2(final);
    inicial->setText(QString::fromStdString(d.Inicial));
    final->setText(QString::fromStdString(d.Final));
  }
  ac_buscarExecute();
}

// Gives 0 when no row is current, and the operations below pass that on as the id.
int64_t Tfrm_CondicionalFIltrar::IdSelecionado() const {
  QModelIndex i = ui->DBGrid1->currentIndex();
  if (!i.isValid()) return 0;
  // The current index belongs to the proxy: if sorting brings source row 5 to the top, the grid
  // says row 0 and mapToSource gives back 5.
  return StrToIntDef(modelo_->Texto(proxy_->mapToSource(i).row(), "id"), 0);
}

void Tfrm_CondicionalFIltrar::acNovoExecute() {
  if (ocupado_) return;
  TfrmCondicionalCriar criar(this);
  criar.exec();
  ui->edt_nome->setFocus();
  // Searches again whether the dialog created something or was closed.
  ac_buscarExecute();
}

void Tfrm_CondicionalFIltrar::acEditarExecute() {
  if (ocupado_) return;
  {
    // The guard lives only inside this block. If it lasted until the search below,
    // ac_buscarExecute would find ocupado_ set and return without refreshing the list.
    TRequisicaoEmCurso emCurso(ocupado_, {}, Acoes());
    TCondicional c;
    c.Remoto = RemotoDaTela(&parar_);
    c.Id = IdSelecionado();
    c.Carregar(true);
  }
  ac_buscarExecute();
}

void Tfrm_CondicionalFIltrar::acInativarExecute() {
  if (ocupado_) return;
  {
    TRequisicaoEmCurso emCurso(ocupado_, {}, Acoes());
    TCondicional c;
    c.Remoto = RemotoDaTela(&parar_);
    c.Id = IdSelecionado();
    c.Cancelar();
  }
  // Outside the block for the same reason, so the list is read again after the cancellation call.
  ac_buscarExecute();
  ui->edt_nome->setFocus();
}

void Tfrm_CondicionalFIltrar::acImprimirExecute() {
  if (ocupado_) return;
  // No search follows, so this guard can last until the method ends.
  TRequisicaoEmCurso emCurso(ocupado_, {}, Acoes());
  TCondicional c;
  c.Remoto = RemotoDaTela(&parar_);
  c.Id = IdSelecionado();
  c.Imprimir();
}

void Tfrm_CondicionalFIltrar::acDevolverExecute() {
  // With nothing listed there is no conditional to return items from.
  if (ocupado_ || linhas_.Count() == 0) return;
  {
    TRequisicaoEmCurso emCurso(ocupado_, {}, Acoes());
    TCondicional c;
    c.Remoto = RemotoDaTela(&parar_);
    c.Id = IdSelecionado();
    c.Extornar();
  }
  ac_buscarExecute();
  ui->edt_nome->setFocus();
}

// Gives the original JSON rows in the order on screen: if ids 10, 20 and 30 are sorted downwards,
// proxy rows 0, 1 and 2 map to 2, 1 and 0, and the result is 30, 20, 10.
TJsonArray Tfrm_CondicionalFIltrar::LinhasNaOrdem() const {
  TJsonArray r;
  for (int i = 0; i < proxy_->rowCount(); ++i) r.Add(linhas_.O(proxy_->mapToSource(proxy_->index(i, 0)).row()));
  return r;
}

void Tfrm_CondicionalFIltrar::acRelatorioExecute() {
  if (ocupado_) return;
  TRequisicaoEmCurso emCurso(ocupado_, {}, Acoes());
  // The report follows the grid's current sorting. The temporary dialog lives until Visualizar
  // returns.
  TfrmCondicionalLista().Visualizar(LinhasNaOrdem());
}
