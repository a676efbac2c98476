/*
 * Runs the sale window, a modal dialog with one tab for each open draft, in two layouts told apart
 * by Sessao->GetLayout(): the checkout with its code line and the "balcao" counter with its
 * editable grid. The selected tab carries the draft's id; CarregarVenda reads that draft into
 * venda_, fills header, items and totals, and AjustarLayout then sets visibility and shortcuts.
 * The commands are QActions built from kAcoes, run inside Executar, and reload the sale or the
 * tabs after a change. While code fills tabs or price lists, carregandoTabela_ keeps their signals
 * from loading or changing a sale.
 */
#include "f_venda.h"

#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include "controller.venda.acoes.h"
#include "controller.venda.portas.h"
#include "dialogos.h"
#include "form.principal.h"
#include "formularios.qt.h"
#include "funcoes.h"
#include "gui.balcao.h"
#include "model.tabela.preco.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "ui_f_venda.h"
#include "zub.conexao.h"

namespace {

// The order is the column order of the grid: the titles in headerData follow it, and data() aligns
// everything from kQtde onwards to the right. A new column goes before kColunas, which serves as
// the count.
enum TColunaItem { kSeq, kCodigo, kDescricao, kQtde, kUnitario, kSubTotal, kColunas };

const QColor kBranco{255, 255, 255};
const QColor kVerdePreVenda{211, 252, 238};
const QColor kCpfPreenchido{0, 128, 0};
const QColor kCpfVazio{255, 0, 0};

QString Q(const std::string& s) { return QString::fromStdString(s); }

void Fonte(QWidget* w, int pontos, bool negrito) {
  QFont f = w->font();
  f.setPointSize(pontos);
  f.setBold(negrito);
  w->setFont(f);
}

// Pads a code to six digits for display: "42" gives "000042". Empty or non-numeric text counts as
// 0 and gives "000000".
std::string Codigo6(const TJsonValor& id) {
  return FormatFloat("000000", static_cast<double>(StrToIntDef(Trim(id.AsString()), 0)));
}

}  // namespace

// ----------------------------------------------------- TModeloItensVenda

void TModeloItensVenda::Carregar(std::vector<TItemVendaTela> itens) {
  // The reset pair makes attached views drop their current row and selection, so after a reload
  // ProdutoAtual falls back to the last item until the operator picks a row.
  beginResetModel();
  itens_ = std::move(itens);
  endResetModel();
}

// No signal is sent, so rows already on screen are not repainted by this call. CarregarVenda sets
// the masks first and lets the reset in Carregar redraw with them.
void TModeloItensVenda::DefinirMascaras(std::string quantidade, std::string unitario, std::string total) {
  mascaraQuantidade_ = std::move(quantidade);
  mascaraUnitario_ = std::move(unitario);
  mascaraTotal_ = std::move(total);
}

int TModeloItensVenda::rowCount(const QModelIndex& pai) const {
  // The table is flat: a valid parent is a cell, and a cell has no children. Qt expects 0 for it
  // here and in columnCount.
  return pai.isValid() ? 0 : static_cast<int>(itens_.size());
}

int TModeloItensVenda::columnCount(const QModelIndex& pai) const { return pai.isValid() ? 0 : kColunas; }

QColor TModeloItensVenda::Cor(TCorItem cor) {
  switch (cor) {
    case TCorItem::AcimaDe:
      return {150, 200, 247};
    case TCorItem::Promocao:
      return {156, 243, 156};
    case TCorItem::Alternativo:
      return {255, 253, 180};
    case TCorItem::Desconto:
      return {239, 168, 163};
    default:
      return kBranco;
  }
}

QVariant TModeloItensVenda::data(const QModelIndex& indice, int papel) const {
  // Views may still ask for an index from before a reload; a row past the end gets an empty value
  // instead of reading outside the vector.
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  const TItemVendaTela& i = itens_[static_cast<size_t>(indice.row())];
  switch (papel) {
    case Qt::DisplayRole:
      switch (indice.column()) {
        case kSeq:
          return i.Sequencia;
        case kCodigo:
          return QString::number(i.ProdutoId);
        case kDescricao:
          return Q(i.Descricao);
        case kQtde:
          return Q(FormatFloat(mascaraQuantidade_, i.Quantidade));
        case kUnitario:
          return Q(FormatFloat(mascaraUnitario_, i.ValorUnitario));
        case kSubTotal:
          return Q(FormatFloat(mascaraTotal_, i.SubTotal));
      }
      return {};
    case Qt::BackgroundRole:
      return Cor(CorItemVenda(i));
    case Qt::ForegroundRole:
      // Fixed to black because the backgrounds from Cor are all light; text coloured by a dark
      // desktop theme would be hard to read on them.
      return QColor(Qt::black);
    case Qt::DecorationRole:
      // The validation icon belongs to the sequence column alone; without this test it would be
      // repeated in all six cells of the row.
      if (indice.column() != kSeq) return {};
      return QApplication::style()->standardIcon(i.Validado ? QStyle::SP_DialogApplyButton
                                                            : QStyle::SP_MessageBoxWarning);
    case Qt::TextAlignmentRole:
      return indice.column() >= kQtde ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                      : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TModeloItensVenda::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) return {};
  static const char* const titulos[] = {"Seq", "Codigo", "Descrição", "Qtde", "Unitario", "SubTotal"};
  return secao >= 0 && secao < kColunas ? QString::fromUtf8(titulos[secao]) : QVariant();
}

// ----------------------------------------------------------- Tform_venda

Tform_venda::Tform_venda(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Tform_venda>()) {
  // Creates the widgets behind every ui pointer, so it has to come before any other use of ui.
  ui->setupUi(this);
  setFocusPolicy(Qt::StrongFocus);  // no control takes the keys: they build the code line

  modelo_ = new TModeloItensVenda(this);
  ui->dbGridItens->setModel(modelo_);
  ui->dbGridItens->verticalHeader()->hide();
  ui->dbGridItens->verticalHeader()->setDefaultSectionSize(30);
  ui->dbGridItens->horizontalHeader()->setHighlightSections(false);
  ui->dbGridItens->setIconSize(QSize(16, 16));
  // The viewport can change width while the dialog does not, for instance when the vertical scroll
  // bar appears. eventFilter watches it to fit the columns again.
  ui->dbGridItens->viewport()->installEventFilter(this);
  // A selected row keeps the colour of its price reason (white when none).
  QPalette paleta = ui->dbGridItens->palette();
  paleta.setColor(QPalette::Highlight, QColor(0, 0, 0, 0));
  paleta.setColor(QPalette::HighlightedText, Qt::black);
  ui->dbGridItens->setPalette(paleta);
  Fonte(ui->dbGridItens, 12, false);

  Fonte(ui->lblCodigo, 26, true);
  ui->lblCodigo->setMinimumHeight(48);
  // Ignored keeps the label's text from dictating its width. AtualizarLinhaCodigo relies on this
  // when it cuts the code to the width the label has.
  ui->lblCodigo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  Fonte(ui->lblTituloCodigo, 11, false);
  Fonte(ui->lblSubTotal, 30, true);
  Fonte(ui->lblTituloTotal, 12, true);
  Fonte(ui->lblPecas, 12, false);
  Fonte(ui->lblCaixa, 13, true);
  Fonte(ui->lblUsuario, 12, true);
  Fonte(ui->pnlDisponivel, 28, true);
  ui->pnlDisponivel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);  // the whole sale area
  Fonte(ui->Image3, 28, true);
  ui->Shape1->setAutoFillBackground(true);
  ui->Image2->setMinimumSize(120, 120);
  // The pixmap must not decide the label's size either: ExibirImagemProduto scales the picture to
  // the label, not the label to the picture.
  ui->Image2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  ui->pnlCabecalho->setMinimumWidth(0);  // 30 % of the totals bar, whatever its contents ask
  ui->TabControl1->setExpanding(false);
  Fonte(ui->TabControl1, 12, true);
  for (QPushButton* b : ui->pnlBotoes->findChildren<QPushButton*>()) b->setMinimumHeight(32);

  // The order matters: CriarAcoes fills acoes_, and LigarBotoes and CriarMenu look the actions up
  // there by name and use the pointers without a null test.
  CriarAcoes();
  LigarBotoes();
  CriarMenu();
  connect(ui->btSair, &QPushButton::clicked, this, [this] { ac_sairExecute(); });

  // QTabBar also sends this signal when code adds or removes tabs. The flag separates those from
  // the operator's own choice, so that a rebuild does not load a sale for every tab it touches.
  connect(ui->TabControl1, &QTabBar::currentChanged, this, [this](int) {
    if (!carregandoTabela_) Executar([this] { CarregarVenda(); });
  });
  connect(ui->cb_tabela_pdv, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int i) { cb_tabela_pdvChange(i); });
  connect(ui->ed_cpf, &QLineEdit::textChanged, this, [this] { ed_cpfChange(); });
  // No textChanged has arrived for the empty field yet, so the first colour is painted by hand.
  ed_cpfChange();

  timer1_.setInterval(2000);
  connect(&timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Comes after CriarAcoes, since LigarBotaoBalcao finds the actions among the dialog's children
  // and disables a button whose action is not there.
  PrepararBalcao();
}

// Defined here because the generated Ui class is complete in this file, which the unique_ptr
// holding it needs in order to delete it.
Tform_venda::~Tform_venda() = default;

void Tform_venda::Abrir(int janela) {
  Tform_venda tela;
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    QSize disponivel = s->availableGeometry().size();
    // Shrinks the window to the free desktop area but never enlarges it: 1920 x 1080 on a free
    // area of 1366 x 728 becomes 1366 x 728.
    tela.resize(tela.size().boundedTo(disponivel));
  }
  TfrmPrincipal::AplicarModoJanela(&tela, janela);
  CentralizarNaJanelaPrincipal(&tela);
  tela.exec();
}

// The boundary between the handlers and Qt's event loop, which exceptions must not cross. EAbortar
// means the operation was given up, so it ends silently; any other standard exception becomes an
// error box. Nothing is rolled back here: what the action did before throwing remains.
void Tform_venda::Executar(const std::function<void()>& acao) {
  try {
    acao();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
}

void Tform_venda::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Qt sends a show event each time the window is shown again, such as after being minimised. The
  // flag lets FormShow run once, so later ones do not rebuild the tabs under the operator.
  if (mostrado_) return;
  mostrado_ = true;
  setFocus();
  Executar([this] { FormShow(); });
}

void Tform_venda::FormShow() {
  QPalette p = ui->pnlVendas->palette();
  p.setColor(QPalette::Window, Sessao->IsPreVendaPadrao() ? kVerdePreVenda : kBranco);
  ui->pnlVendas->setPalette(p);
  AtualizarStatusCaixa();
  // The price tables have to be listed before the first sale is loaded: MostrarCabecalho looks for
  // the sale's table among these entries and would select nothing in an empty list.
  CarregarTabelasPreco();
  ui->lblUsuario->setText(Q("Usuario: " + Sessao->Ler(Sessao->NomeUsuario)));
  Sessao->GetEmpresaId();  // refreshes the city and the short name
  QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
  QString data = brasil.toString(QDate::currentDate(), "dddd, dd 'de' MMMM 'de' yyyy");
  ui->lblDadosEmpresa->setText(Q(Sessao->Ler(Sessao->Cidade)) + "  " + data + "   (" +
                               Q(Sessao->Ler(Sessao->NomeResumido)) + ")");
  CarregarVendasAbertas(false);
}

void Tform_venda::CarregarTabelasPreco() {
  // Clearing the list and adding its first entry both change the current index. Unguarded,
  // cb_tabela_pdvChange would take that for a choice and change the price table of the sale on
  // screen.
  carregandoTabela_ = true;
  ui->cb_tabela_pdv->clear();
  for (const TTabelaPrecoAtiva& t : ListarTabelasPrecoAtivas())
    ui->cb_tabela_pdv->addItem(Q(t.Descricao), QVariant::fromValue<qlonglong>(t.Id));
  carregandoTabela_ = false;
}

// The id lives in the tab's data, so the selected tab alone says which draft the commands act on.
// No tab gives 0, which callers take as "no sale".
int64_t Tform_venda::GetVendaId() const {
  int i = ui->TabControl1->currentIndex();
  return i < 0 ? 0 : ui->TabControl1->tabData(i).toLongLong();
}

bool Tform_venda::CaixaAberto() {
  try {
    // Asks with false where CaixaAbertoNoServidor asks with true. An abort during the question
    // counts as no till open, so callers can use the answer directly to show or hide panels.
    return Sessao->GetCaixaAberto(false) > 0;
  } catch (const EAbortar&) {
    return false;
  }
}

// The operator's till as the server knows it (its server id above 0).
bool Tform_venda::CaixaAbertoNoServidor() {
  try {
    return Sessao->GetCaixaAberto(true) > 0;
  } catch (const EAbortar&) {
    return false;
  }
}

void Tform_venda::LimparTela() {
  if (LayoutBalcao()) return LimparTelaBalcao();
  ui->ed_cliente->setText("Consumidor");
  ui->ed_vendedor->setText(QString::fromUtf8("Não Definido"));
  ui->ed_cpf->clear();
  venda_.Codigo.clear();
  AtualizarLinhaCodigo();
  ui->pnlBasePDV->setVisible(CaixaAberto());
  // Image3 takes the place of the checkout panel, so one is shown exactly when the other is not.
  // isVisibleTo tells the panel's state relative to this dialog, even while the dialog itself is
  // not on screen.
  ui->Image3->setVisible(!ui->pnlBasePDV->isVisibleTo(this));
  // Removing the selected tab selects a neighbour and sends currentChanged; without the flag each
  // step would load a sale that is about to disappear.
  carregandoTabela_ = true;
  while (ui->TabControl1->count() > 0) ui->TabControl1->removeTab(0);
  carregandoTabela_ = false;
  ui->pnlCodigo->hide();
  ui->pnlEsquerdo->hide();
  ui->pnlImagem->hide();
  ui->pnlDireito->hide();
  SincronizacaoPendente = true;
}

// Rebuilds all tabs from the stored drafts and loads one sale. With drafts 10, 20 and 30,
// selecionar 20 picks index 1, while selecionarUltima picks index 2 whatever selecionar says. An
// id that is not in the list leaves the first tab selected.
void Tform_venda::CarregarVendasAbertas(bool selecionarUltima, int64_t selecionar) {
  LimparTela();
  // The leading :: reaches the free function that lists the drafts; without it the name would mean
  // this method.
  std::vector<TAbaVenda> abas = ::CarregarVendasAbertas();
  carregandoTabela_ = true;
  int escolhida = 0;
  for (const TAbaVenda& a : abas) {
    int i = ui->TabControl1->addTab(Q(a.Legenda));
    ui->TabControl1->setTabData(i, QVariant::fromValue<qlonglong>(a.HibridoId));
    if (a.HibridoId == selecionar) escolhida = i;
  }
  if (selecionarUltima && !abas.empty()) escolhida = static_cast<int>(abas.size()) - 1;
  if (!abas.empty()) ui->TabControl1->setCurrentIndex(escolhida);
  carregandoTabela_ = false;
  // Called explicitly because the signals were held back above. The sale is thus read once, after
  // the final tab is selected, and also when no tab is left.
  CarregarVenda();
  // Has to follow CarregarVenda, whose AjustarLayout sets the same panel from the server's view of
  // the till; this line replaces that with the answer of CaixaAberto.
  ui->pnlDisponivel->setVisible(abas.empty() && CaixaAberto());
  AtualizarStatusCaixa();
}

// A sale just started gets its tab, selected; the other tabs stay as they are.
void Tform_venda::AdicionarAbaVenda(int64_t id) {
  // The list is read again to get the caption of the new draft. If the id is not in it, no tab is
  // added and the call below just reloads the selected sale.
  for (const TAbaVenda& a : ::CarregarVendasAbertas()) {
    if (a.HibridoId != id) continue;
    carregandoTabela_ = true;
    int i = ui->TabControl1->addTab(Q(a.Legenda));
    ui->TabControl1->setTabData(i, QVariant::fromValue<qlonglong>(a.HibridoId));
    ui->TabControl1->setCurrentIndex(i);
    carregandoTabela_ = false;
    break;
  }
  CarregarVenda();
}

void Tform_venda::CarregarVenda() {
  if (LayoutBalcao()) return CarregarVendaBalcao();
  // Set before venda_.CarregarVenda, so that the load works on the draft of the selected tab.
  venda_.VendaId = GetVendaId();
  if (ui->TabControl1->count() == 0) {
    // Without a tab the id is 0 and the load still runs, so that venda_ does not keep the previous
    // sale. Rows and totals are emptied by hand, as CarregarItens is not called on this path.
    venda_.CarregarVenda();
    modelo_->Carregar({});
    totais_ = {};
    AtualizarTotais();
    AjustarLayout();
    return;
  }
  // The masks are read from the session at every load, before the items arrive, so that the rows
  // are drawn with the current formats.
  modelo_->DefinirMascaras(Sessao->GetMascaraQuantidade(), Sessao->GetMascaraUnitario(true),
                           Sessao->GetMascaraTotalizador(true));
  venda_.CarregarVenda();
  // Header and items both read venda_.CabecalhoVenda, which is why they come after the load;
  // AjustarLayout comes last because it tests the number of rows.
  MostrarCabecalho();
  CarregarItens();
  AjustarLayout();
}

void Tform_venda::MostrarCabecalho() {
  // A sale without cliente_id shows the offline customer's name behind "000000"; with an id of 42
  // the field starts with "000042" and the registered name follows.
  TJsonObject& c = venda_.CabecalhoVenda;
  if (Trim(c.S("cliente_id")).empty())
    ui->ed_cliente->setText(Q("000000 " + c.S("n_cliente_off")));
  else
    ui->ed_cliente->setText(Q(Codigo6(c["cliente_id"]) + " " + Trim(c.S("n_cliente"))));
  ui->ed_vendedor->setText(Q(Codigo6(c["vendedor_id"]) + " " + Trim(c.S("n_vendedor"))));
  ui->ed_cpf->setText(Q(Trim(c.S("cpf"))));
  // The fields are narrow: each shows its beginning, the whole text on hover.
  for (QLineEdit* e : {ui->ed_cliente, ui->ed_vendedor, ui->ed_cpf}) {
    e->setCursorPosition(0);
    e->setToolTip(e->text());
  }
  // Showing the sale's own table is not a choice by the operator; the flag keeps it from being
  // written back to the sale. A table that is not in the list gives index -1, which leaves the
  // list without a selection.
  carregandoTabela_ = true;
  ui->cb_tabela_pdv->setCurrentIndex(ui->cb_tabela_pdv->findData(QVariant::fromValue<qlonglong>(c.I("tabela_id"))));
  carregandoTabela_ = false;
}

void Tform_venda::CarregarItens() {
  // Checking items applies just to a sale tied to a pre-sale, and then only when the session asks
  // for it. The && spares other sales the session call.
  bool conferir = venda_.CabecalhoVenda.I("pre_venda_id") != 0 && Sessao->GetConferenciaPreVenda();
  std::vector<TItemVendaTela> itens;
  // totais_ is filled by the call itself, so it may hold part of the sum when an exception
  // arrives. The items go into a local list first, which means the model keeps its old rows in
  // that case. The rethrow lets Executar report the failure.
  try {
    itens = CarregarItensVenda(venda_.VendaId, conferir, totais_);
  } catch (...) {
    AtualizarTotais();  // the totals summed before the failure
    throw;
  }
  // Runs in the counter layout too, though its grid shows itensBalcao_: closing, removing and
  // repricing take their items from this model in both layouts.
  modelo_->Carregar(std::move(itens));
  if (modelo_->rowCount() > 0) ui->dbGridItens->scrollToBottom();
  // Comes after the model is filled, because the price list is enabled or disabled by its row
  // count.
  AtualizarTotais();
}

void Tform_venda::AtualizarTotais() {
  if (LayoutBalcao()) return AtualizarTotaisBalcao();
  ui->lblSubTotal->setText(Q(FormatFloat(Sessao->GetMascaraTotalizador(true), totais_.TotalPagar())));
  ui->lblPecas->setText(QString::fromUtf8("Peças: ") + Q(FormatFloat(Sessao->GetMascaraQuantidade(), totais_.TotalPecas)));
  // The price table can be changed only while the sale has no items, and only where the session
  // permits it.
  ui->cb_tabela_pdv->setEnabled(Sessao->GetUpdateTableSell() && modelo_->rowCount() == 0);
}

void Tform_venda::AjustarLayout() {
  if (LayoutBalcao()) return AjustarLayoutBalcao();
  bool temVenda = ui->TabControl1->count() > 0;
  ui->pnlCodigo->setVisible(temVenda);
  ui->pnlEsquerdo->setVisible(temVenda);  // empty, it would push "Caixa Livre" aside
  ui->pnlImagem->setVisible(temVenda);
  ui->pnlDireito->setVisible(temVenda);
  // F1 changes the customer while a sale is on screen, else opens the till.
  ac_alterarCliente->setShortcut(temVenda ? QKeySequence(Qt::Key_F1) : QKeySequence(Qt::Key_Plus));
  // Both keys are set together because Qt fires neither action when two enabled ones share a
  // shortcut in the same window. With a sale on screen F1 is the customer and "+" the till;
  // without one they trade places.
  ac_abreCaixa->setShortcut(temVenda ? QKeySequence(Qt::Key_Plus) : QKeySequence(Qt::Key_F1));
  AtualizarAcoes();
  // Without a sale the free-till banner follows the server's answer here, and not the one from
  // CaixaAberto.
  ui->pnlDisponivel->setVisible(!temVenda && CaixaAbertoNoServidor());
  AtualizarStatusCaixa();
  ui->cb_tabela_pdv->setEnabled(Sessao->GetUpdateTableSell() && modelo_->rowCount() == 0);
  AjustarColunas();
}

void Tform_venda::AtualizarStatusCaixa() {
  // Stopped first: a refusal (another operator's till) must not come back
  // every two seconds.
  timer1_.stop();
  ui->btAbreCaixa->hide();
  TStatusCaixa s;
  try {
    s = ConsultarStatusCaixa();
  } catch (const EAbortar&) {
    // Leaves with the button hidden and the timer stopped; the caption keeps its last text and the
    // checkout panel its last state.
    return;
  }
  ui->lblCaixa->setText(Q(s.Texto));
  ui->btAbreCaixa->setVisible(s.MostrarAbrirCaixa);
  // An optional with three outcomes: show, hide, or, when empty, leave the panel as it is.
  if (s.MostrarBasePdv) ui->pnlBasePDV->setVisible(*s.MostrarBasePdv);
  // Polling lasts as long as the answer asks for it: every timeout comes back to this method,
  // which stops the timer and starts it again only if the server is still awaited.
  if (s.AguardarServidor) timer1_.start();
}

void Tform_venda::Timer1Timer() { AtualizarStatusCaixa(); }

void Tform_venda::IniciarVenda() {
  if (LayoutBalcao()) return IniciarVendaBalcao();
  int64_t id = venda_.IniciarVenda();
  // An id of 0 means no sale was started, so there is no tab to add and no salesperson to ask for.
  if (id == 0) return;
  AdicionarAbaVenda(id);
  // Asked after the tab exists, since the salesperson is stored in the draft that GetVendaId takes
  // from the selected tab.
  PedirVendedor();
}

void Tform_venda::PedirVendedor() {
  if (!Sessao->GetRequisitarVendedor()) return;
  // The enabled state is tested by hand because the handler is called directly; the action is
  // disabled when the salesperson screen is not registered.
  QAction* a = Acao("ac_alterarVendedor");
  if (a && a->isEnabled()) ac_alterarVendedorExecute();
}

void Tform_venda::AdicionarItem(const std::string& codigo, int tabelaId, int64_t itemId) {
  // Dialogs opened while the item is added run their own event loop, so keys can reach this window
  // in the middle of the work. The flag makes FormKeyPress queue them instead of changing the code
  // line being processed.
  ocupado_ = true;
  Executar([&] {
    TVendaTela::TResultadoItem r = venda_.AdicionarItem(codigo, tabelaId, itemId);
    // A new sale needs a tab, and AdicionarAbaVenda loads the sale as well; a second reload for
    // the same item would be wasted.
    if (r.NovaVenda) {
      AdicionarAbaVenda(r.NovaVenda);  // its salesperson was asked before the item
    } else if (r.Recarregar) {
      CarregarVenda();
    }
    if (r.Imagem) ExibirImagemProduto(*r.Imagem);
  });
  // Reached after a failed item too, because Executar has already dealt with the exception;
  // otherwise the window would go on queueing keys.
  AtualizarLinhaCodigo();
  ocupado_ = false;
  emit itemProcessado();
  // Replays the waiting keys in order. Enter may start a nested AdicionarItem, which empties the
  // rest of the queue itself: with 7, 8, Enter, 9 waiting, the first two extend the code, Enter
  // adds the item, and the nested call handles the 9. Each key leaves the queue before it is
  // handled, since the handler can change the queue.
  while (!teclasPendentes_.empty() && !ocupado_) {
    std::unique_ptr<QKeyEvent> tecla = std::move(teclasPendentes_.front());
    teclasPendentes_.pop_front();
    FormKeyPress(tecla.get());
  }
}

void Tform_venda::ExibirImagemProduto(const std::string& codigo) {
  QPixmap imagem;
  // Falls back to the default picture when the product's own cannot be loaded; if that one fails
  // as well, the label is cleared so that the previous product's picture does not stay.
  if (!imagem.load(Q(CaminhoImagemProduto(codigo))))
    imagem.load(Q(PastaExecutavel() + "imagem/default.jpg"));
  if (imagem.isNull()) {
    ui->Image2->clear();
    return;
  }
  ui->Image2->setPixmap(imagem.scaled(ui->Image2->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void Tform_venda::AtualizarLinhaCodigo() {
  // A long line never widens the window: its end (what was typed last) shows.
  QString codigo = Q(venda_.Codigo);
  QLabel* l = ui->lblCodigo;
  // Cut on the left, so the end of the code stays visible, and the tooltip has it whole. The width
  // is kept at 0 or more for a label that has no room yet.
  l->setText(l->fontMetrics().elidedText(codigo, Qt::ElideLeft, std::max(0, l->contentsRect().width())));
  l->setToolTip(codigo);
  QPalette p = ui->Shape1->palette();
  // Exchange mode turns the code line's background red. Nothing else in this method shows the
  // mode, so whoever toggles ModoTroca has to call it again.
  p.setColor(QPalette::Window, venda_.ModoTroca ? QColor(233, 133, 133) : kBranco);
  ui->Shape1->setPalette(p);
}

void Tform_venda::keyPressEvent(QKeyEvent* e) { FormKeyPress(e); }

// Builds the code line from the window's keys and is also the entry for keys replayed by
// AdicionarItem. The base class is not called, which keeps QDialog from pressing a default button
// on Enter or rejecting the dialog on Esc.
void Tform_venda::FormKeyPress(QKeyEvent* e) {
  e->accept();
  // At the counter the grid handles its own keys; of those that reach the window, Esc alone has an
  // effect.
  if (LayoutBalcao() && e->key() == Qt::Key_Escape) return ac_sairExecute();
  if (Sessao->GetLayout() == "balcao") return;
  // With the till closed there is no code line, but Esc still leaves.
  if (!ui->pnlBasePDV->isVisibleTo(this)) {
    if (e->key() == Qt::Key_Escape) ac_sairExecute();
    return;
  }
  if (ocupado_) {
    // Stored as a copy, because Qt's event does not outlive its handler.
    teclasPendentes_.push_back(std::make_unique<QKeyEvent>(e->type(), e->key(), e->modifiers(), e->text()));
    return;
  }
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!venda_.Codigo.empty()) AdicionarItem();
      break;
    case Qt::Key_Backspace:
      setFocus();
      // Removes one byte, which is a whole character for typed input: the default branch lets in
      // single-byte text only.
      if (!venda_.Codigo.empty()) venda_.Codigo.pop_back();
      break;
    case Qt::Key_Escape:
      setFocus();
      // With something typed, the first Esc clears the line and the second one leaves; on an empty
      // or blank line Esc leaves at once.
      if (!Trim(venda_.Codigo).empty())
        venda_.Codigo.clear();
      else
        ac_sairExecute();
      break;
    default: {
      QByteArray texto = e->text().toUtf8();
      // Keys without text, such as Shift, give 0 bytes and accented letters give 2, so neither
      // gets through. AcrescentarCodigo has the last word on the single byte.
      if (texto.size() == 1 && AcrescentarCodigo(venda_.Codigo, texto[0])) setFocus();
    }
  }
  // Before any sale exists the first character brings up the code line and hides the free-till
  // banner; erasing the line turns this back. A pre-sale terminal leaves the banner alone.
  if (venda_.VendaId == 0 && ui->TabControl1->count() == 0) {
    bool digitando = !Trim(venda_.Codigo).empty();
    ui->pnlCodigo->setVisible(digitando);
    ui->pnlEsquerdo->setVisible(digitando);
    if (!Sessao->IsPreVendaPadrao()) ui->pnlDisponivel->setVisible(!digitando && CaixaAberto());
  }
  AtualizarLinhaCodigo();
}

void Tform_venda::ac_filtroProdutosExecute() {
  if (!Sessao->GetPermitirBuscaProdutos()) {
    dialogos().Informacao("Não Permitido uso de consulta para este terminal");
    return;
  }
  // Leaves without a message in the counter layout or without an open till, as the chosen product
  // would be added through the checkout's code line.
  if (Sessao->GetLayout() == "balcao" || !Sessao->PossuiCaixaAberto()) return;
  {
    // Both return fields are emptied so that an old choice cannot come back when the search is
    // cancelled. The lock ends with the block, before the modal opens.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
    Sessao->RetornoComplemento.clear();
  }
  TJsonObject argumentos;
  // Without a price table in the header the argument is left out altogether rather than sent as 0.
  int64_t tabela = venda_.CabecalhoVenda.Ler("tabela_id").AsInteger();
  if (tabela > 0) argumentos.Put("TabelaPrecoId", tabela);
  dialogos().AbrirModal("Tf_produtosPesquisa", argumentos);
  std::string escolhido = Trim(Sessao->Ler(Sessao->RetornoId));
  if (escolhido.empty()) return;
  // Appended and not assigned: what was typed before the search stays in front of the chosen code,
  // and AdicionarItem handles the line as if all of it had been typed.
  venda_.Codigo += escolhido;
  AdicionarItem();
}

void Tform_venda::ac_sairExecute() {
  // The question comes up only while drafts are open; an empty window closes at once.
  if (ui->TabControl1->count() > 0 && !dialogos().Perguntar("Fechar Janela?")) return;
  timer1_.stop();
  // Names the base class because reject() is overridden to call this method; an unqualified call
  // would recurse without end.
  QDialog::reject();
}

// QDialog also comes here when the window is closed from its title bar, so that way out asks the
// same question as the action.
void Tform_venda::reject() { ac_sairExecute(); }

void Tform_venda::cb_tabela_pdvChange(int indice) {
  // Passes only a real choice for an open sale: not a change made by code, not the -1 of a cleared
  // list, and not a choice with no draft to store it in.
  if (carregandoTabela_ || indice < 0 || venda_.VendaId == 0) return;
  int tabela = ui->cb_tabela_pdv->itemData(indice).toInt();
  Executar([&] {
    venda_.AlterarTabelaPreco(tabela);
    CarregarVenda();
  });
}

void Tform_venda::ed_cpfChange() {
  bool preenchido = !ui->ed_cpf->text().trimmed().isEmpty();
  ui->ed_cpf->setStyleSheet(QString("QLineEdit { background-color: %1; color: white; }")
                                .arg((preenchido ? kCpfPreenchido : kCpfVazio).name()));
}

void Tform_venda::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  AjustarColunas();
  // The visible part of the code depends on the label's width, so it is cut again after each
  // resize.
  AtualizarLinhaCodigo();
}

bool Tform_venda::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == ui->dbGridItens->viewport() && e->type() == QEvent::Resize) AjustarColunas();
  // The resize is only observed; passing it on lets the grid do its own layout.
  return QDialog::eventFilter(alvo, e);
}

// Codigo, Qtde, Unitario and SubTotal take 10, 10, 11 and 13 % of the grid;
// Seq its icon and number; Descrição the rest.
void Tform_venda::AjustarColunas() {
  QTableView* g = ui->dbGridItens;
  int largura = g->viewport()->width();
  // Before the first layout the viewport can have no width, and shares of it would collapse the
  // columns.
  if (largura <= 0) return;
  int seq = 64;
  int codigo = largura * 10 / 100, qtde = largura * 10 / 100, unitario = largura * 11 / 100,
      subtotal = largura * 13 / 100;
  g->setColumnWidth(kSeq, seq);
  g->setColumnWidth(kCodigo, codigo);
  g->setColumnWidth(kQtde, qtde);
  g->setColumnWidth(kUnitario, unitario);
  g->setColumnWidth(kSubTotal, subtotal);
  // With 1000 pixels the fixed columns take 64 + 100 + 100 + 110 + 130 = 504, and 2 more are kept
  // free, which leaves 494. With 300 only 102 would remain, so the minimum of 120 applies and the
  // grid scrolls sideways.
  g->setColumnWidth(kDescricao, std::max(120, largura - seq - codigo - qtde - unitario - subtotal - 2));
}

// ------------------------------------------------------- counter layout

namespace {

// Runs a handler when the watched widget is clicked or left.
class TGatilho : public QObject {
 public:
  TGatilho(QObject* pai, QEvent::Type tipo, std::function<void()> acao)
      : QObject(pai), tipo_(tipo), acao_(std::move(acao)) {}
  bool eventFilter(QObject* alvo, QEvent* e) override {
    // The handler runs before the widget gets the event, and the event then goes on, so the widget
    // still reacts to the click or the loss of focus.
    if (e->type() == tipo_) acao_();
    return QObject::eventFilter(alvo, e);
  }

 private:
  QEvent::Type tipo_;
  std::function<void()> acao_;
};

void Vigiar(QWidget* w, QEvent::Type tipo, std::function<void()> acao) {
  // The filter is a child of the widget it watches and is deleted with it, so nobody has to keep
  // the pointer.
  w->installEventFilter(new TGatilho(w, tipo, std::move(acao)));
}

}  // namespace

// Gives TBalcao what it needs from the window, such as grid column, price table, reloads and
// salesperson, without exposing the form. It holds a plain reference and so must not outlive the
// form, which owns it.
class Tform_venda::TTelaBalcaoVenda : public TTelaBalcao {
 public:
  explicit TTelaBalcaoVenda(Tform_venda& f) : f_(f) {}
  int ColunaSelecionada() const override { return f_.ui->gridBalcao->ColunaSelecionada(); }
  void SelecionarColuna(int coluna) override { f_.ui->gridBalcao->SelecionarColuna(coluna); }
  void FocarGrade() override { f_.ui->gridBalcao->setFocus(); }
  int TabelaPrecoId() const override { return f_.ui->cb_tabela->currentData().toInt(); }
  void CarregarVenda() override { f_.CarregarVenda(); }
  void CarregarItens() override { f_.CarregarItens(); }
  void AlterarVendedor() override { f_.AlterarVendedorBalcao(); }

 private:
  Tform_venda& f_;
};

bool Tform_venda::LayoutBalcao() const { return Sessao->GetLayout() == "balcao"; }

void Tform_venda::PrepararBalcao() {
  // Runs whatever the layout is, because LayoutBalcao is asked anew at each use; the counter's
  // widgets are simply hidden at the end.
  modeloBalcao_ = new TModeloBalcao(itensBalcao_, this);
  TGradeBalcao* grade = ui->gridBalcao;
  grade->Ligar(&itensBalcao_, modeloBalcao_);
  // Created before balcao_, whose constructor takes it by reference together with venda_ and
  // itensBalcao_.
  telaBalcao_ = std::make_unique<TTelaBalcaoVenda>(*this);
  balcao_ = std::make_unique<TBalcao>(venda_, itensBalcao_, *telaBalcao_);
  // The grid knows neither TBalcao nor this form: keys go out through one callback, and work that
  // may throw through the other, which leads to Executar.
  grade->AoTeclar = [this](TTeclaBalcao t) { return balcao_->gridBalcaoKeyDown(t); };
  grade->Executar = [this](const std::function<void()>& f) { Executar(f); };
  Fonte(grade, 12, false);
  const int larguras[kBalcaoColunas] = {110, 300, 120, 80, 110, 100, 110, 120, 0, 70};
  for (int c = 0; c < kBalcaoColunas; ++c) grade->setColumnWidth(c, larguras[c]);
  // The description takes the space left by the others, whatever width the array gave it.
  grade->horizontalHeader()->setSectionResizeMode(kBalcaoDescricao, QHeaderView::Stretch);
  for (QLabel* l : {ui->lblTotalBruto, ui->lblTotalDesconto}) Fonte(l, 14, true);
  Fonte(ui->lblTotalLiquido, 18, true);

  // The customer is only shown here; F1 changes it.
  TframePessoaGet* cliente = ui->frameBalcaoCliente;
  cliente->Rotulo()->setText("Cliente (F1)");
  cliente->CampoCodigo()->setReadOnly(true);
  cliente->CampoCodigo()->setFocusPolicy(Qt::NoFocus);
  cliente->CampoNome()->setFocusPolicy(Qt::NoFocus);
  if (auto* b = cliente->findChild<QWidget*>("bt_localizar")) b->hide();

  ui->cb_entrega->setCurrentIndex(1);
  connect(ui->cb_tabela, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) { cb_tabelaChange(i); });
  // Leaving the memo saves the notes. Executar is needed here because an event filter is called by
  // Qt, and the write may throw.
  Vigiar(ui->m_infoAdicional, QEvent::FocusOut, [this] { Executar([this] { m_infoAdicionalExit(); }); });
  Vigiar(ui->lblVendedorBalcao, QEvent::MouseButtonRelease, [this] { AlterarVendedorBalcao(); });
  Vigiar(ui->ed_vendedorBalcao, QEvent::MouseButtonRelease, [this] { AlterarVendedorBalcao(); });
  LigarBotaoBalcao(ui->btCancelarBalcao, "ac_cancelamento");
  LigarBotaoBalcao(ui->btFechaVendaBalcao, "ac_fechavenda");
  LigarBotaoBalcao(ui->btHistoricoBalcao, "ac_historico");
  LigarBotaoBalcao(ui->btHistoricoItensBalcao, "ac_historicoItens");
  LigarBotaoBalcao(ui->btInfoProdutoBalcao, "ac_infoProduto");
  LigarBotaoBalcao(ui->btVerCustoBalcao, "ac_verCusto");
  ui->pnlBalcao->hide();
}

// The button runs the screen's action of that name and is enabled with it.
void Tform_venda::LigarBotaoBalcao(QWidget* botao, const char* nome) {
  auto* b = qobject_cast<QPushButton*>(botao);
  QAction* a = findChild<QAction*>(QString::fromLatin1(nome));
  // If the widget is no push button or no action has that name, it stays visible but disabled
  // instead of being a button that does nothing.
  if (!b || !a) {
    botao->setEnabled(false);
    return;
  }
  // The signal reports later changes only, so the present state is copied once by hand.
  b->setEnabled(a->isEnabled());
  connect(b, &QPushButton::clicked, a, &QAction::trigger);
  connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
}

// What was typed into the grid and not yet confirmed goes into the sale
// before it is closed, as Enter would have put it.
void Tform_venda::AssentarBalcao() {
  if (!LayoutBalcao()) return;
  // An entry the grid will not confirm stops the closing: EAbortar leaves ac_fechavendaExecute as
  // well, and Executar ends it without a further box.
  if (!ui->gridBalcao->ConfirmarDigitacao()) throw EAbortar();
  balcao_->AplicarEdicaoBalcao();
}

void Tform_venda::AlterarVendedorBalcao() {
  QAction* a = findChild<QAction*>("ac_alterarVendedor");
  // Goes through trigger() and not straight to the handler, because the connection made in
  // CriarAcoes wraps it in Executar; the mouse filters that call this method have no such
  // wrapping.
  if (a && a->isEnabled()) a->trigger();
}

void Tform_venda::LimparTelaBalcao() {
  ui->m_infoAdicional->clear();
  carregandoTabela_ = true;
  while (ui->TabControl1->count() > 0) ui->TabControl1->removeTab(0);
  carregandoTabela_ = false;
  ui->Image3->setVisible(Sessao->GetActiveCheckout());
  SincronizacaoPendente = true;
}

void Tform_venda::CarregarVendaBalcao() {
  // Same order as at the checkout, with itensBalcao_ added: id, rows, header, totals, layout.
  venda_.VendaId = GetVendaId();
  if (ui->TabControl1->count() == 0) {
    venda_.CarregarVenda();
    // Closes the row set along with the sale; AtualizarTotais below then decides from its row
    // count whether the price list is enabled.
    itensBalcao_.Fechar();
    totais_ = {};
    AtualizarTotais();
    AjustarLayout();
    return;
  }
  modeloBalcao_->DefinirMascaras(Sessao->GetMascaraQuantidade(), Sessao->GetMascaraUnitario(false),
                                 Sessao->GetMascaraPercentual(false), Sessao->GetMascaraTotalizador(true));
  // Opened before CarregarItens, because the totals update at its end asks itensBalcao_ for its
  // number of rows.
  itensBalcao_.Abrir(venda_.VendaId);
  venda_.CarregarVenda();
  MostrarCabecalhoBalcao();
  CarregarItens();
  AjustarLayout();
}

void Tform_venda::MostrarCabecalhoBalcao() {
  TJsonObject& c = venda_.CabecalhoVenda;
  TframePessoaGet* cliente = ui->frameBalcaoCliente;
  // A customer without cliente_id has a name but no code, so the code field is left empty instead
  // of showing zeros as the checkout does.
  bool offline = Trim(c.S("cliente_id")).empty();
  cliente->CampoCodigo()->setText(offline ? QString() : Q(Trim(c.S("cliente_id"))));
  cliente->CampoNome()->setText(Q(Trim(offline ? c.S("n_cliente_off") : c.S("n_cliente"))));
  ui->m_infoAdicional->setPlainText(Q(c.S("dados_adicionais")));
  ui->ed_vendedorBalcao->setText(Q(Codigo6(c["vendedor_id"]) + " " + Trim(c.S("n_vendedor"))));
  carregandoTabela_ = true;
  // Filled at the first sale shown and then kept, so later changes to the active tables do not
  // appear until the window is opened again.
  if (ui->cb_tabela->count() == 0)
    for (const TTabelaPrecoAtiva& t : ListarTabelasPrecoAtivas())
      ui->cb_tabela->addItem(Q(t.Descricao), QVariant::fromValue<qlonglong>(t.Id));
  ui->cb_tabela->setCurrentIndex(ui->cb_tabela->findData(QVariant::fromValue<qlonglong>(c.I("tabela_id"))));
  carregandoTabela_ = false;
}

void Tform_venda::AtualizarTotaisBalcao() {
  std::string mascara = Sessao->GetMascaraTotalizador(true);
  // TotalPagar is already net, so the gross value adds the promotion discount back: 90 to pay and
  // 10 of discount show 100, 10 and 90.
  ui->lblTotalBruto->setText(Q(FormatFloat(mascara, totais_.TotalPagar() + totais_.TotalDescontoPromocao)));
  ui->lblTotalDesconto->setText(Q(FormatFloat(mascara, totais_.TotalDescontoPromocao)));
  ui->lblTotalLiquido->setText(Q(FormatFloat(mascara, totais_.TotalPagar())));
  ui->cb_tabela->setEnabled(Sessao->GetUpdateTableSell() && itensBalcao_.RecordCount() == 0);
}

void Tform_venda::AjustarLayoutBalcao() {
  // Runs first because it may show the checkout panel or the button that opens the till; the lines
  // below hide the one and decide the other for this layout.
  AtualizarStatusCaixa();
  for (QWidget* w : {static_cast<QWidget*>(ui->pnlCodigo), static_cast<QWidget*>(ui->pnlImagem),
                     static_cast<QWidget*>(ui->pnlDireito), static_cast<QWidget*>(ui->Image3),
                     static_cast<QWidget*>(ui->pnlBasePDV)})
    w->hide();
  bool temVenda = ui->TabControl1->count() > 0;
  ui->pnlBalcao->setVisible(temVenda);
  if (temVenda) {
    // Puts the cursor on the code column after each reload, ready for the next product.
    ui->gridBalcao->setFocus();
    ui->gridBalcao->SelecionarColuna(kBalcaoCodigo);
  }
  // F1 changes the customer, unless this checkout's operator has no till
  // open: then it opens one. A silent check, asked on every reload.
  bool abrirCaixa = Sessao->GetActiveCheckout() && !CaixaAberto();
  ac_alterarCliente->setShortcut(abrirCaixa ? QKeySequence(Qt::Key_Plus) : QKeySequence(Qt::Key_F1));
  ac_abreCaixa->setShortcut(abrirCaixa ? QKeySequence(Qt::Key_F1) : QKeySequence(Qt::Key_Plus));
  ui->btAbreCaixa->setVisible(abrirCaixa);
  AtualizarAcoes();
}

void Tform_venda::IniciarVendaBalcao() {
  // Set before the sale is created: entry 0 when the session generates delivery control, otherwise
  // entry 1.
  ui->cb_entrega->setCurrentIndex(Sessao->GetGerarControleEntrega() ? 0 : 1);
  int64_t id = ::IniciarVendaBalcao();
  if (id == 0) return;
  // Rebuilds the tabs with the new draft selected, where the checkout only adds one. This also
  // loads the sale, so the salesperson can be asked for afterwards.
  CarregarVendasAbertas(false, id);
  ui->cb_tabela->setEnabled(Sessao->GetUpdateTableSell());
  if (Sessao->GetRequisitarVendedor()) AlterarVendedorBalcao();
}

void Tform_venda::cb_tabelaChange(int indice) {
  // Same guards as cb_tabela_pdvChange, needed because MostrarCabecalhoBalcao fills and selects
  // this list from code.
  if (carregandoTabela_ || indice < 0 || venda_.VendaId == 0) return;
  int tabela = ui->cb_tabela->itemData(indice).toInt();
  Executar([&] {
    venda_.AlterarTabelaPreco(tabela);
    CarregarVenda();
  });
}

// The notes are the sale's as soon as the memo is left.
void Tform_venda::m_infoAdicionalExit() {
  if (venda_.VendaId == 0) return;
  std::string texto = ui->m_infoAdicional->toPlainText().toStdString();
  // Unchanged notes cause no write, so just passing through the memo does not touch the database.
  if (texto == venda_.CabecalhoVenda.S("dados_adicionais")) return;
  TJsonObject o;
  o.Put("hibrido_id", venda_.VendaId);
  o.Put("dados_adicionais", texto);
  TConexao c;
  c.Atualizar("vendas", o);
  // Reads the header again so that the next comparison is made against the saved text.
  venda_.CarregarVenda();
}
// ------------------------------------------------------------ the actions

namespace {

// One row of the action table. The name is the key that buttons and menu use, and tratador is run
// on the form that owns the action. tela ties the action to a screen: while that screen is not
// registered, the action stays disabled.
struct TDefinicaoAcao {
  const char* nome;
  const char* legenda;
  QKeySequence tecla;
  void (Tform_venda::*tratador)();
  const char* tela;  // the screen the action opens by name, nullptr none
  bool pronta;
};

QKeySequence Tecla(QKeyCombination k) { return QKeySequence(k); }

// F1 and "+" of ac_abreCaixa and ac_alterarCliente swap in AjustarLayout.
const TDefinicaoAcao kAcoes[] = {
    {"ac_sair", "Sair", {}, &Tform_venda::ac_sairExecute, nullptr, true},
    {"ac_abreCaixa", "Abre Caixa", Tecla(Qt::Key_F1), &Tform_venda::ac_abreCaixaExecute, nullptr, true},
    {"ac_fechaCaixa", "Fecha Caixa (F12)", Tecla(Qt::Key_F12), &Tform_venda::ac_fechaCaixaExecute, "Tf_fechamentoCaixa", true},
    {"ac_sangria", "Sangria", Tecla(Qt::CTRL | Qt::Key_S), &Tform_venda::ac_sangriaExecute, "Tf_saidaCaixa", true},
    {"ac_suprimento", "Suprimento", Tecla(Qt::CTRL | Qt::Key_U), &Tform_venda::ac_suprimentoExecute, "Tf_saidaCaixa", true},
    {"ac_condicional", "Condicional", Tecla(Qt::Key_F9), &Tform_venda::ac_condicionalExecute, "Tfrm_CondicionalFIltrar", true},
    {"ac_devolucao", "Devolução", Tecla(Qt::CTRL | Qt::Key_D), &Tform_venda::ac_devolucaoExecute, "Tf_devolucaoFiltrar", true},
    {"ac_recebimento", "Recebimento", Tecla(Qt::CTRL | Qt::Key_R), &Tform_venda::ac_recebimentoExecute, "Tf_crediario", true},
    {"ac_novaAba", "Nova Aba", Tecla(Qt::Key_F5), &Tform_venda::ac_novaAbaExecute, nullptr, true},
    {"ac_cancelamento", "Cancelamento", Tecla(Qt::Key_F7), &Tform_venda::ac_cancelamentoExecute, nullptr, true},
    {"ac_alterarCliente", "Alterar Cliente", Tecla(Qt::Key_Plus), &Tform_venda::ac_alterarClienteExecute, "TfrmFiltroCliente", true},
    {"ac_alterarVendedor", "Alterar Vendedor (Ctrl + F2)", Tecla(Qt::CTRL | Qt::Key_F2), &Tform_venda::ac_alterarVendedorExecute, "TfrmVendedorListar", true},
    {"ac_alterarCPF", "Alterar CPF", Tecla(Qt::CTRL | Qt::Key_F1), &Tform_venda::ac_alterarCPFExecute, nullptr, true},
    {"ac_remover", "Remover  Item", Tecla(Qt::Key_F2), &Tform_venda::ac_removerExecute, nullptr, true},
    {"ac_fechavenda", "Fecha Venda", Tecla(Qt::Key_F6), &Tform_venda::ac_fechavendaExecute, nullptr, true},
    {"ac_filtroProdutos", "Filtrar Produtos", Tecla(Qt::Key_F3), &Tform_venda::ac_filtroProdutosExecute, nullptr, true},
    {"ac_alteraPreco", "Alterar Preço", Tecla(Qt::CTRL | Qt::Key_A), &Tform_venda::ac_alteraPrecoExecute, nullptr, true},
    {"ac_pendente", "(Pendente)", Tecla(Qt::CTRL | Qt::Key_P), &Tform_venda::ac_pendenteExecute, "Tf_pendente", true},
    {"ac_CondcionalImportar", "Importar Condicional (Reserva)", Tecla(Qt::CTRL | Qt::Key_I), &Tform_venda::ac_CondcionalImportarExecute, "Tf_selecionaItensCondicional", true},
    {"ac_historico", "Historico ( F8 )", Tecla(Qt::Key_F8), &Tform_venda::ac_historicoExecute, "Tf_historico", true},
    {"ac_dadosAdicionais", "Dados Adicionais", {}, &Tform_venda::ac_dadosAdicionaisExecute, nullptr, true},
    {"ac_historicoItens", "Hist. Item(Ctrl + F8)", Tecla(Qt::CTRL | Qt::Key_F8), &Tform_venda::ac_historicoItensExecute, "Tf_historicoItem", true},
    {"ac_infoProduto", "Inf. Produto( F10 )", Tecla(Qt::Key_F10), &Tform_venda::ac_infoProdutoExecute, "Tf_produtoInfo", true},
    {"ac_AlteraTabela", "", {}, &Tform_venda::ac_AlteraTabelaExecute, nullptr, true},
    {"ac_verCusto", "Ver Custo", Tecla(Qt::Key_F11), &Tform_venda::ac_verCustoExecute, "Tf_vendaCusto", true},
    {"acConsultaPreco", "Consulta Preço", Tecla(Qt::Key_F4), &Tform_venda::acConsultaPrecoExecute, "TfrmConsultaPreco", true},
    {"acTrocaVenda", "Troca Na Venda", Tecla(Qt::CTRL | Qt::Key_T), &Tform_venda::acTrocaVendaExecute, nullptr, true},
    {"acImportarPreVenda", "Importar Pré-Venda", Tecla(Qt::CTRL | Qt::Key_F10), &Tform_venda::acImportarPreVendaExecute, "TfrmImportarPreVenda", true},
};

}  // namespace

void Tform_venda::CriarAcoes() {
  for (const TDefinicaoAcao& d : kAcoes) {
    QAction* a = new QAction(QString::fromUtf8(d.legenda), this);
    a->setObjectName(d.nome);
    a->setShortcut(d.tecla);
    // Makes the key work wherever the focus is inside this window, and not only on one widget.
    a->setShortcutContext(Qt::WindowShortcut);
    // A shortcut is live only once its action belongs to a widget; without this line actions that
    // are in no menu would ignore their keys.
    addAction(a);
    auto tratador = d.tratador;
    if (tratador == &Tform_venda::ac_sairExecute)
      connect(a, &QAction::triggered, this, [this] { ac_sairExecute(); });
    else
      connect(a, &QAction::triggered, this, [this, tratador] { Executar([this, tratador] { (this->*tratador)(); }); });
    // A missing screen becomes an empty string, as a std::string must not be built from a null
    // pointer; AtualizarAcoes reads the empty text as "needs no screen".
    acoes_[d.nome] = {a, d.tela ? d.tela : "", d.pronta};
  }
  ac_alterarCliente = Acao("ac_alterarCliente");
  ac_abreCaixa = Acao("ac_abreCaixa");
  AtualizarAcoes();
}

QAction* Tform_venda::Acao(const std::string& nome) const {
  auto it = acoes_.find(nome);
  // An unknown name gives null. Callers that pass names from kAcoes rely on finding them and do
  // not test.
  return it == acoes_.end() ? nullptr : it->second.acao;
}

void Tform_venda::AtualizarAcoes() {
  // Evaluated again at each layout update, so an action becomes available once its screen is
  // registered. Buttons and menu entries follow through the changed signal.
  for (auto& [nome, a] : acoes_) a.acao->setEnabled(a.pronta && (a.tela.empty() || dialogos().TelaRegistrada(a.tela)));
}

// Each button triggers its action and follows its enabled state.
void Tform_venda::LigarBotoes() {
  const std::pair<QPushButton*, const char*> botoes[] = {
      {ui->btSangria, "ac_sangria"},       {ui->btSuprimento, "ac_suprimento"},
      {ui->btRecebimento, "ac_recebimento"}, {ui->btCondicional, "ac_condicional"},
      {ui->btHistorico, "ac_historico"},   {ui->btPendente, "ac_pendente"},
      {ui->btDevolucao, "ac_devolucao"},   {ui->btCliente, "ac_alterarCliente"},
      {ui->btVendedor, "ac_alterarVendedor"}, {ui->btCpf, "ac_alterarCPF"},
      {ui->btAbreCaixa, "ac_abreCaixa"}};
  for (auto [botao, nome] : botoes) {
    QAction* a = Acao(nome);
    // Copies the state the action has now, because the signal connected below tells of later
    // changes only. The name must exist in kAcoes, as the pointer is used untested.
    botao->setEnabled(a->isEnabled());
    connect(botao, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, botao, [botao, a] { botao->setEnabled(a->isEnabled()); });
  }
  connect(ui->btMenu, &QPushButton::clicked, this, [this] { MostrarMenu(); });
}

void Tform_venda::CriarMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  // Two entries have captions of their own; they trigger their actions.
  auto entrada = [this](const char* legenda, const char* nome) {
    QAction* a = Acao(nome);
    QString texto = QString::fromUtf8(legenda);
    QAction* e = PopupMenu1->addAction(texto);
    e->setObjectName(QString("mn_") + nome);
    // The action's key is shown (text after a tab), not taken a second time.
    auto acompanhar = [e, a, texto] {
      e->setEnabled(a->isEnabled());
      e->setText(texto + "\t" + a->shortcut().toString(QKeySequence::NativeText));
    };
    // Called once for the first state, then on every change of the action. This is how the key
    // shown for the till follows the swap of F1 and "+".
    acompanhar();
    connect(e, &QAction::triggered, a, &QAction::trigger);
    connect(a, &QAction::changed, e, acompanhar);
  };
  entrada("Abrir Caixa", "ac_abreCaixa");
  PopupMenu1->addAction(Acao("acConsultaPreco"));
  entrada("Fecha Caixa", "ac_fechaCaixa");
  for (const char* nome : {"ac_CondcionalImportar", "ac_remover", "ac_alteraPreco", "ac_fechavenda", "ac_cancelamento",
                           "ac_novaAba", "acImportarPreVenda", "ac_filtroProdutos"})
    PopupMenu1->addAction(Acao(nome));
}

void Tform_venda::MostrarMenu() { PopupMenu1->popup(QCursor::pos() - QPoint(120, 20)); }

void Tform_venda::ac_novaAbaExecute() {
  IniciarVenda();
  // A code half typed before F5 is not carried into the new sale.
  venda_.Codigo.clear();
  AtualizarLinhaCodigo();
}

void Tform_venda::acTrocaVendaExecute() {
  venda_.ModoTroca = !venda_.ModoTroca;
  AtualizarLinhaCodigo();
}

// Closing, cancelling, the items and the header of the sale.
void Tform_venda::ac_fechavendaExecute() {
  if (GetVendaId() == 0) return;
  // Comes before FecharVenda, which works with totais_ and the model's items: an edit still open
  // in the grid would be missing from both.
  AssentarBalcao();
  // True means the draft is gone from the screen and the tabs are rebuilt. After false the
  // checkout keeps what it shows.
  if (FecharVenda(venda_, totais_, modelo_->Itens()))
    CarregarVendasAbertas(false);
  else if (LayoutBalcao())
    CarregarVenda();  // its rows were recalculated
}

void Tform_venda::ac_cancelamentoExecute() {
  if (CancelarVendaTela(GetVendaId())) CarregarVendasAbertas(false);
}

void Tform_venda::ac_removerExecute() {
  // The list keeps what it shows until the sale is read again.
  ui->dbGridItens->setUpdatesEnabled(false);
  // The destructor turns painting back on by every way out, including an exception from
  // RemoverItem; otherwise the grid would stay frozen.
  struct TRetomar {
    QWidget* w;
    ~TRetomar() { w->setUpdatesEnabled(true); }
  } retomar{ui->dbGridItens};
  if (RemoverItem(GetVendaId(), modelo_->Itens())) CarregarVenda();
}

void Tform_venda::ac_alteraPrecoExecute() {
  if (AlterarPrecoItem(GetVendaId(), modelo_->Itens())) CarregarVenda();
}

void Tform_venda::ac_alterarClienteExecute() {
  if (AlterarCliente(GetVendaId(), venda_.CabecalhoVenda)) CarregarVenda();
}

void Tform_venda::ac_alterarVendedorExecute() {
  if (AlterarVendedor(GetVendaId())) CarregarVenda();
}

void Tform_venda::ac_alterarCPFExecute() {
  // The text now in the field goes along trimmed, so blanks alone count as no number.
  if (AlterarCPF(GetVendaId(), ui->ed_cpf->text().trimmed().toStdString())) CarregarVenda();
}

// The counter's memo of notes.
void Tform_venda::ac_dadosAdicionaisExecute() { m_infoAdicionalExit(); }
void Tform_venda::cb_tabela_pdvSelect() { cb_tabela_pdvChange(ui->cb_tabela_pdv->currentIndex()); }

// The counter list's price table.
void Tform_venda::ac_AlteraTabelaExecute() { cb_tabelaChange(ui->cb_tabela->currentIndex()); }

// Till actions and the doors to other screens: each stays disabled
// (pronta false in kAcoes) until its handler is written here.
// ------------------------------------------- till, imports and doors

void Tform_venda::AcaoCaixa(TAcaoCaixa acao) {
  // The checkout panel stands for the open till. At the counter it is always hidden, but
  // DecidirCaixa answers for that layout before it looks at this flag.
  bool caixaAberto = ui->pnlBasePDV->isVisibleTo(this);
  bool vendasAbertas = ui->TabControl1->count() > 0;
  if (ExecutarAcaoCaixa(acao, TContextoCaixa::DaSessao(caixaAberto, vendasAbertas))) CarregarVendasAbertas(false);
}

void Tform_venda::ac_abreCaixaExecute() { AcaoCaixa(TAcaoCaixa::Abrir); }
void Tform_venda::ac_fechaCaixaExecute() { AcaoCaixa(TAcaoCaixa::Fechar); }
void Tform_venda::ac_sangriaExecute() { AcaoCaixa(TAcaoCaixa::Sangria); }
void Tform_venda::ac_suprimentoExecute() { AcaoCaixa(TAcaoCaixa::Suprimento); }
void Tform_venda::ac_condicionalExecute() { AbrirCondicional(); }
void Tform_venda::ac_devolucaoExecute() { AbrirDevolucao(); }
void Tform_venda::ac_recebimentoExecute() { AbrirRecebimento(); }
void Tform_venda::ac_pendenteExecute() { AbrirPendente(); }
// Whatever the import did, the draft is shown again.
void Tform_venda::ac_CondcionalImportarExecute() {
  try {
    // An abort ends here and not in Executar, so that the reload below still takes place.
    ImportarCondicional(GetVendaId(), LayoutBalcao());
  } catch (const EAbortar&) {
  }
  CarregarVenda();
}
void Tform_venda::ac_historicoExecute() { AbrirHistorico(venda_.CabecalhoVenda); }

void Tform_venda::ac_historicoItensExecute() {
  int64_t produto = ProdutoAtual();
  if (produto) AbrirHistoricoItem(venda_.CabecalhoVenda, produto);
}

void Tform_venda::ac_infoProdutoExecute() { AbrirInfoProduto(ProdutoAtual()); }
void Tform_venda::ac_verCustoExecute() { VerCustoVenda(GetVendaId()); }
void Tform_venda::acConsultaPrecoExecute() { AbrirConsultaPreco(); }

void Tform_venda::acImportarPreVendaExecute() {
  // The imported draft is the last one listed, hence true.
  if (ImportarPreVenda()) CarregarVendasAbertas(true);
}

int64_t Tform_venda::ProdutoAtual() const {
  if (LayoutBalcao()) {
    int linha = itensBalcao_.RecNo();
    // The counter needs a valid current row; without one the answer is 0, which its callers take
    // as nothing to show.
    if (linha < 0 || linha >= itensBalcao_.RecordCount()) return 0;
    return itensBalcao_.Linha(linha).I("produto_id");
  }
  const std::vector<TItemVendaTela>& itens = modelo_->Itens();
  if (itens.empty()) return 0;
  int linha = ui->dbGridItens->currentIndex().row();
  // With no row picked the last item counts, the one added most recently: with 5 items and row -1
  // the index is 4. The empty list was handled above, so the index cannot become negative.
  if (linha < 0 || linha >= static_cast<int>(itens.size())) linha = static_cast<int>(itens.size()) - 1;
  return itens[static_cast<size_t>(linha)].ProdutoId;
}
