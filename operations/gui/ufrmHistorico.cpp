/*
 * Keeps one JSON list per tab, fills that tab's grid from it and runs the reprints, copies and
 * conversions on the grid's current row. Buscar is the way into a search: it finds the tab on
 * show, and BuscarAba fetches the list, hands it to the model and writes the totals. The actions
 * read their row back through Atual, which turns the sorted position into a list position, so list
 * and model must keep the same rows in the same order. ocupado_ and acaoEmCurso_ keep work from
 * overlapping, and mostrado_ holds searches back until the filters have their first values.
 */
#include "ufrmHistorico.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "controller.condicional.h"
#include "controller.devolucao.h"
#include "dialogos.h"
#include "formatacao.h"
#include "frame.cliente.localiza.h"
#include "frame.empresa.h"
#include "gui.grid.ordenacao.h"
#include "gui.modelo.consulta.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"

namespace {

// Decides what a cell stores in ValorDaLinha and how the grid column is set up in Colunas.
// DataHora is the one kind stored in one form and shown in another.
enum class TCampo { Texto, DataHora, Dinheiro, Numero, Booleano };

// A column's place in its table is its index in the model, which data() uses to find the type.
// Both pointers are borrowed, so they must outlive the model; the tables below use string
// literals.
struct TColuna {
  const char* titulo;
  // The key read from each JSON row; it must match the row's spelling exactly, while the title can
  // change freely.
  const char* campo;
  TCampo tipo = TCampo::Texto;
};

QString Q(const std::string& s) { return QString::fromStdString(s); }

TDateTime DataDe(const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); }
// The time of day is dropped, since the date fields work in whole days.
QDate QDataDe(TDateTime d) {
  TPartesData p = DecodeDateTime(d);
  return QDate(p.ano, p.mes, p.dia);
}

// Date-times are kept as "yyyy-mm-dd hh:nn", which sorts, and shown
// "dd/mm/yyyy hh:mm"; booleans as "Sim" and "Não".
TValorSQL ValorDaLinha(const TJsonObject& linha, const TColuna& c) {
  // Null, objects and arrays give an empty cell, so the conversions below see plain values only.
  TJsonValor v = linha.Ler(c.campo);
  if (v.IsNull() || v.IsObject() || v.IsArray()) return std::monostate{};
  switch (c.tipo) {
    case TCampo::DataHora: {
      // For example "05/03/2024 14:30" is cut into "2024", "03" and "05", and substr(10) brings
      // the space and the time, giving "2024-03-05 14:30".
      const std::string t = FormatarDataHoraHistorico(v.AsString());
      // A shorter text has no complete date and time and gives an empty cell; the check also keeps
      // the substr positions inside the string.
      if (t.size() < 16) return std::monostate{};
      return t.substr(6, 4) + "-" + t.substr(3, 2) + "-" + t.substr(0, 2) + t.substr(10);
    }
    case TCampo::Dinheiro:
      // Stays a number instead of formatted text; the mask for it is given to the column in
      // Colunas.
      return CurrencyParaDouble(ParaCurrency(v.AsNumber()));
    case TCampo::Numero:
      return v.AsInteger();
    case TCampo::Booleano:
      return std::string(v.AsBoolean() ? "Sim" : "Não");
    default:
      return v.AsString();
  }
}

// A tab's list as its grid shows it.
class TModeloHistorico : public TModeloConsulta {
 public:
  // The base class is built before colunas_, so Colunas is static and works on the parameter
  // instead of the member.
  TModeloHistorico(const std::vector<TColuna>& colunas, QObject* pai = nullptr)
      : TModeloConsulta(Colunas(colunas), pai), colunas_(colunas) {}

  // Every item gives exactly one row, even one that is not an object, whose cells get the default
  // value. Skipping such an item would shift the rows after it, and Atual would then read the
  // wrong record.
  void Preencher(const TJsonArray& linhas) {
    std::vector<std::vector<TValorSQL>> valores;
    for (int i = 0; i < linhas.Count(); ++i) {
      TJsonValor v = linhas.Item(i);
      std::vector<TValorSQL> linha;
      for (const TColuna& c : colunas_) linha.push_back(v.IsObject() ? ValorDaLinha(v.AsObject(), c) : TValorSQL{});
      valores.push_back(std::move(linha));
    }
    CarregarLinhas(std::move(valores));
  }

  // Only the displayed text of date-times is changed here. Other roles and column types go to the
  // base, so the stored, sortable text stays as it is.
  QVariant data(const QModelIndex& indice, int papel) const override {
    if (papel == Qt::DisplayRole && indice.isValid() && colunas_.at(indice.column()).tipo == TCampo::DataHora) {
      // get_if gives null for an empty cell, which is then shown blank.
      const auto* t = std::get_if<std::string>(&Valor(indice.row(), indice.column()));
      if (!t || t->size() < 16) return {};
      // "2024-03-05 14:30" gives "05", "03" and "2024" from positions 8, 5 and 0, then " 14:30",
      // so the cell reads "05/03/2024 14:30".
      return Q(t->substr(8, 2) + "/" + t->substr(5, 2) + "/" + t->substr(0, 4) + t->substr(10));
    }
    return TModeloConsulta::data(indice, papel);
  }

 private:
  // Builds the grid's columns in the table's order, so that an index means the same column here
  // and in colunas_. The money mask is read from Sessao, which must therefore exist before the
  // form is built.
  static std::vector<TColunaGrid> Colunas(const std::vector<TColuna>& colunas) {
    std::vector<TColunaGrid> r;
    for (const TColuna& c : colunas) {
      const bool numero = c.tipo == TCampo::Dinheiro || c.tipo == TCampo::Numero;
      r.emplace_back(QString::fromUtf8(c.campo), QString::fromUtf8(c.titulo), true, 0,
                     numero ? TTipoColunaGrid::Numero : TTipoColunaGrid::Texto,
                     c.tipo == TCampo::Dinheiro ? Sessao->GetMascaraTotalizador(true) : "");
    }
    return r;
  }
  std::vector<TColuna> colunas_;
};

// The actions read "id", "abreviacao" and "docfiscal" from the JSON list and not from these
// columns, so removing a column does not break them. The total below the grid sums "total_nota",
// the column without a title.
const std::vector<TColuna> kVendas = {{"ID", "id", TCampo::Numero},
                                      {"Data Emissão", "data_emissao", TCampo::DataHora},
                                      {"Documento", "documento"},
                                      {"Prazo", "n_prazo"},
                                      {"Status", "status"},
                                      {"Vendedor", "n_vendedor"},
                                      {"", "total_nota", TCampo::Dinheiro},
                                      {"Unidade", "n_unidade"},
                                      {"Tipo", "abreviacao"},
                                      {"#", "docfiscal", TCampo::Booleano}};
// "Documento" shows the conditional's id, the same value that printing and viewing use.
const std::vector<TColuna> kCondicionais = {{"Emissão", "data_emissao", TCampo::DataHora},
                                            {"Documento", "id", TCampo::Numero},
                                            {"Vendedor", "vend_nome"},
                                            {"Pendente", "total_pendente", TCampo::Dinheiro},
                                            {"Vendido", "total_vendido", TCampo::Dinheiro},
                                            {"Operação", "n_operacao"},
                                            {"Status", "status"},
                                            {"Conclusão", "data_conclusao", TCampo::DataHora},
                                            {"Unidade", "nomeresumido"}};
const std::vector<TColuna> kDevolucoes = {{"Emissão", "data_emissao", TCampo::DataHora},
                                          {"Documento", "id", TCampo::Numero},
                                          {"Unidade Venda", "n_empresa_venda"},
                                          {"Unidade Devolução", "n_empresa_devolucao"},
                                          {"Vendedor", "n_vendedor"},
                                          {"Valor", "total_devolucao", TCampo::Dinheiro}};
// These keys are the ones LinhasPendentes writes; a change to either side needs the same change in
// the other.
const std::vector<TColuna> kPendentes = {{"ID", "financeiro_id", TCampo::Numero},
                                         {"Documento", "documento"},
                                         {"Parcela", "parcela"},
                                         {"Vencimento", "vencimento", TCampo::DataHora},
                                         {"T. Pagar", "valor_pagar", TCampo::Dinheiro},
                                         {"T. Pago", "valor_pago", TCampo::Dinheiro},
                                         {"T. Pendente", "valor_pendente", TCampo::Dinheiro},
                                         {"Unidade", "n_unidade"}};
// The receipt needs "baixa_id", which is read from the list's row and has no column here.
const std::vector<TColuna> kQuitados = {{"Vencimento", "vencimento", TCampo::DataHora},
                                        {"Pagamento", "pagamento", TCampo::DataHora},
                                        {"Documento", "documento"},
                                        {"Original", "valor_original", TCampo::Dinheiro},
                                        {"Pagar", "valor_pagar", TCampo::Dinheiro},
                                        {"Pago", "valor_pago", TCampo::Dinheiro},
                                        {"Pendente", "valor_pendente", TCampo::Dinheiro},
                                        {"D. Atraso", "dias_atraso", TCampo::Numero},
                                        {"Operação", "operacao"},
                                        {"Venda", "n_empresa_origem"},
                                        {"Local Pagto", "n_empresa_destino"}};
// "orcamento_ganho" is shown as "Sim" or "Não" here, but the conversion reads the boolean itself
// from the list.
const std::vector<TColuna> kOrcamentos = {{"Ganho", "orcamento_ganho", TCampo::Booleano},
                                          {"Venda ID", "id", TCampo::Numero},
                                          {"Data", "data_emissao", TCampo::DataHora},
                                          {"Validade", "orcamento_validade", TCampo::DataHora},
                                          {"Documento", "documento"},
                                          {"Tipo", "abreviacao"},
                                          {"Status", "status"},
                                          {"Valor", "total_nota", TCampo::Dinheiro},
                                          {"Vendedor", "n_vendedor"},
                                          {"Condição", "n_prazo"},
                                          {"Unidade", "n_unidade"}};
// The issue date's key is "dataemissao" in these rows, without the underscore the other lists
// have.
const std::vector<TColuna> kVales = {{"Emissão", "dataemissao", TCampo::DataHora},
                                     {"Documento", "id", TCampo::Numero},
                                     {"Referente", "referente"},
                                     {"Origem", "origem"},
                                     {"Destino", "destino"},
                                     {"Unidade", "n_unidade"},
                                     {"Status", "status"},
                                     {"Valor", "valor", TCampo::Dinheiro}};

// The open instalments as rows the grid reads.
TJsonArray LinhasPendentes(const std::vector<TPendencia>& p) {
  // Rows are added in the order of the records. l refers to the row just added to r, so each Put
  // fills the array itself.
  TJsonArray r;
  for (const TPendencia& x : p) {
    TJsonObject l = r.AddObject();
    l.Put("financeiro_id", x.financeiro_id).Put("documento", x.documento).Put("parcela", x.parcela);
    // The due date is optional; without one the key is still written, with an empty text.
    l.Put("vencimento", x.vencimento ? FormatDateTime("yyyy-mm-dd hh:nn:ss", *x.vencimento) : "");
    l.Put("valor_pagar", x.valor_pagar).Put("valor_pago", x.valor_pago).Put("valor_pendente", x.valor_pendente);
    l.Put("n_unidade", x.n_unidade);
  }
  return r;
}

// The text form in which the conditional and return searches receive their starting date.
std::string DataDMY(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

}  // namespace

// An empty customer id becomes "1". The widgets are built here but nothing is searched; the first
// search comes after the form is shown.
Tf_historico::Tf_historico(const std::string& clienteId, QWidget* parent)
    : QDialog(parent), clienteInicial_(clienteId.empty() ? "1" : clienteId) {
  setWindowTitle("Talmera :: Historico");
  Montar();
  resize(1000, 600);
}

Tf_historico::~Tf_historico() = default;

// Makes a button for the header or for a tab's bar. A null acao leaves the button unconnected, and
// ativo tells whether it can be pressed; NovaAba adds the function key later.
QPushButton* Tf_historico::Botao(const char* texto, const char* nome, void (Tf_historico::*acao)(), bool ativo) {
  auto* b = new QPushButton(QString::fromUtf8(texto), this);
  b->setObjectName(nome);
  // In a dialog, Enter can press an auto-default button; turning that off keeps Enter in a field
  // from starting an action.
  b->setAutoDefault(false);
  b->setEnabled(ativo);
  // An action waits for the server with the screen live: a click meanwhile
  // on any action (the same copy or conversion again) starts nothing.
  if (acao) connect(b, &QPushButton::clicked, this, [this, acao] {
      // ocupado_ covers searches and the longer reports, acaoEmCurso_ any action started by a
      // button. Both are needed, because F4, F1 and a tab change start searches without passing
      // through here.
      if (ocupado_ || acaoEmCurso_) return;
      acaoEmCurso_ = true;
      // The flag is cleared in a destructor, so it is released however the action ends, by a
      // return or by an exception. Otherwise the buttons would stay dead until the form is
      // reopened.
      struct TFim {
        bool& emCurso;
        ~TFim() { emCurso = false; }
      } fim{acaoEmCurso_};
      (this->*acao)();
    });
  return b;
}

// The object name is what Total looks up later, so it must be the one BuscarAba uses.
QLabel* Tf_historico::Rotulo(const char* nome) {
  auto* l = new QLabel(this);
  l->setObjectName(nome);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  l->setMinimumWidth(190);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// Builds a page with its grid over a sorting proxy, a bar of buttons and, when there are any, the
// totals, then records it in tabs_. The other methods find a tab's grid, model and page through
// that record.
QWidget* Tf_historico::NovaAba(TAbaHistorico aba, const char* titulo, const char* nomeGrade,
                               TModeloConsulta* modelo, const std::vector<QWidget*>& botoes,
                               const std::vector<QLabel*>& totais) {
  auto* pagina = new QWidget;
  auto* v = new QVBoxLayout(pagina);
  auto* g = new QTableView(pagina);
  g->setObjectName(nomeGrade);
  // The models are created without a parent; from here the form owns them and deletes them with
  // itself.
  modelo->setParent(this);
  auto* proxy = new TProxyOrdenacao(this);
  proxy->setSourceModel(modelo);
  ConfigurarGrid(g, proxy, *modelo);
  g->verticalHeader()->setDefaultSectionSize(22);
  g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // A title sorts a list that has rows (Shift adds the column to the sort);
  // the row indicator restores the server's order.
  g->horizontalHeader()->setSectionsClickable(true);
  g->horizontalHeader()->setSortIndicatorShown(false);
  // The header gives the column's logical index, which is the model's index too, so the field name
  // is taken from the model. An empty list ignores the click.
  connect(g->horizontalHeader(), &QHeaderView::sectionClicked, g, [g, modelo](int coluna) {
    if (modelo->rowCount() > 0 && coluna >= 0 && coluna < modelo->columnCount())
      OrdenarGridPorTitulo(g, modelo->Coluna(coluna).Campo, 0, 1);
  });
  connect(g->verticalHeader(), &QHeaderView::sectionClicked, g, [g](int) { LimparOrdenacaoGrid(g); });
  v->addWidget(g);
  auto* barra = new QHBoxLayout;
  // The tab's buttons take F5, F6, ... in their order (F1 and F4 are the
  // header's); only the tab on show answers them.
  int tecla = Qt::Key_F5;
  for (QWidget* b : botoes) {
    // A check box in the bar is not a push button and takes no key. A disabled button still does,
    // so the keys of those after it do not depend on what is registered.
    if (auto* p = qobject_cast<QPushButton*>(b)) {
      // The text must be set before the shortcut, since setText replaces the button's shortcut.
      // For the third button tecla is Key_F7 and the number is 7, so "Converter " becomes
      // "Converter (F7)".
      p->setText(p->text().trimmed() + QString(" (F%1)").arg(tecla - Qt::Key_F1 + 1));
      p->setShortcut(QKeySequence(tecla++));
    }
    barra->addWidget(b);
  }
  barra->addStretch();
  v->addLayout(barra);
  if (!totais.empty()) {
    auto* linhaTotais = new QHBoxLayout;
    linhaTotais->addStretch();
    for (QLabel* t : totais) linhaTotais->addWidget(t);
    v->addLayout(linhaTotais);
  }
  // Kept as a record so that a tab is found by its kind or page, whatever its position in the
  // widget.
  tabs_.push_back({aba, pagina, g, modelo, titulo});
  abas_->addTab(pagina, QString::fromUtf8(titulo));
  return pagina;
}

// Sorting is cleared before the rows go in, so row 0 of the view is the list's first item. The
// cast relies on each tab having been given a TModeloHistorico in Montar. Making the first row
// current lets the actions work without a click.
void Tf_historico::Preencher(TAbaHistorico aba, const TJsonArray& linhas) {
  for (const auto& t : tabs_) {
    if (t.aba != aba) continue;
    LimparOrdenacaoGrid(t.grade);
    static_cast<TModeloHistorico*>(t.modelo)->Preencher(linhas);
    if (linhas.Count() > 0) t.grade->setCurrentIndex(t.grade->model()->index(0, 0));
  }
}

// Builds the header, the tabs and the shortcuts. Signals that search are guarded by mostrado_,
// because the first values are only set in showEvent.
void Tf_historico::Montar() {
  auto* raiz = new QVBoxLayout(this);
  auto* topo = new QHBoxLayout;
  cliente_ = new TframePessoaGet(this);
  cliente_->setObjectName("framePessoaGet1");
  cliente_->Rotulo()->setText("Cliente (F1)");
  // The code is not typed: the customer is changed through Clientes, which also searches again and
  // updates the visible tabs. Click-only focus takes the field out of the Tab order.
  cliente_->CampoCodigo()->setReadOnly(true);
  cliente_->CampoCodigo()->setFocusPolicy(Qt::ClickFocus);
  topo->addWidget(cliente_, 3);
  auto* rotuloProduto = new QLabel("Contenha Produto", this);
  produto_ = new QLineEdit(this);
  produto_->setObjectName("edt_produto");
  rotuloProduto->setBuddy(produto_);
  auto* colProduto = new QVBoxLayout;
  colProduto->addWidget(rotuloProduto);
  colProduto->addWidget(produto_);
  topo->addLayout(colProduto, 2);
  auto* rotuloData = new QLabel("A Partir", this);
  data_ = new QDateEdit(this);
  data_->setObjectName("edtData");
  data_->setDisplayFormat("dd/MM/yyyy");
  data_->setCalendarPopup(true);
  auto* colData = new QVBoxLayout;
  colData->addWidget(rotuloData);
  colData->addWidget(data_);
  topo->addLayout(colData);
  empresa_ = new TFrame1(this);
  empresa_->setObjectName("Frame1_1");
  topo->addWidget(empresa_, 2);
  auto* buscar = Botao("Buscar (F4)", "btnBuscar", &Tf_historico::Buscar);
  topo->addWidget(buscar, 0, Qt::AlignBottom);
  raiz->addLayout(topo);

  abas_ = new QTabWidget(this);
  abas_->setObjectName("PageControl1");
  raiz->addWidget(abas_);

  // An empty hook converts to false and leaves its button disabled. This is read once, while the
  // form is built, so a hook registered later shows only in a new form.
  const TGanchosSessao& g = GanchosSessao();
  fiscal_ = new QCheckBox("Trazer Somente Documentos Fiscais (CUPOM)", this);
  fiscal_->setObjectName("chkFiscal");
  // Changing the filter searches at once, but not before the first show.
  connect(fiscal_, &QCheckBox::toggled, this, [this] {
    if (mostrado_) Buscar();
  });
  // Created before the tab because NovaAba places the widgets it receives in the page's layout.
  auto* totalVenda = Rotulo("lblTotalVenda");
  NovaAba(TAbaHistorico::Vendas, "Vendas", "gridVendas", new TModeloHistorico(kVendas),
          {Botao("Imprimir", "btnImprimirVenda", &Tf_historico::ImprimirVenda),
           Botao("Copiar", "btnCopiarVenda", &Tf_historico::CopiarVenda,
                 dialogos().TelaRegistrada("Tf_tipoDocumento")),
           Botao("Carne", "btnCarne", &Tf_historico::Carne, static_cast<bool>(g.VisualizarCarne)),
           Botao("Promissoria", "btnPromissoria", &Tf_historico::Promissorias,
                 static_cast<bool>(g.VisualizarPromissorias)),
           Botao("Vale Presente", "btnValePresente", &Tf_historico::ValePresente),
           Botao("Gerar NFC-e", "acNfce", &Tf_historico::GerarNFCe), fiscal_},
          {totalVenda});
  NovaAba(TAbaHistorico::Condicionais, "Condicionais/Reserva", "gridCondicionais", new TModeloHistorico(kCondicionais),
          {Botao("Imprimir", "btnImprimirCondicional", &Tf_historico::ImprimirCondicional),
           Botao("Visualizar", "btnVisualizarCondicional", &Tf_historico::VisualizarCondicional)},
          {Rotulo("lblPendente"), Rotulo("lblVendido")});
  NovaAba(TAbaHistorico::Devolucoes, "Devoluções", "gridDevolucoes", new TModeloHistorico(kDevolucoes),
          {Botao("Imprimir", "btnImprimirDevolucao", &Tf_historico::ImprimirDevolucao),
           Botao("Visualizar", "btnVisualizarDevolucao", nullptr, false)},
          {Rotulo("lblTotalDevolucao")});
  NovaAba(TAbaHistorico::Pendentes, "Crediario(pendentes)", "gridPendentes", new TModeloHistorico(kPendentes),
          {Botao("Boleto", "ac_boleto", &Tf_historico::Boleto, static_cast<bool>(g.ImprimirBoleto)),
           Botao("Imp. Pendencias", "btnPendencias", &Tf_historico::ImprimirPendencias,
                 static_cast<bool>(g.ImprimirPendencias))},
          {Rotulo("lblVencido"), Rotulo("lblVencer"), Rotulo("lblTotalPendente")});
  NovaAba(TAbaHistorico::Quitados, "Crediario (Quitados)", "gridQuitados", new TModeloHistorico(kQuitados),
          {Botao("Recibo", "btnRecibo", &Tf_historico::Recibo, static_cast<bool>(g.ImprimirReciboLiquidacao))},
          {Rotulo("lblTotalPago")});
  NovaAba(TAbaHistorico::Orcamentos, "Orçamentos", "gridOrcamentos", new TModeloHistorico(kOrcamentos),
          {Botao("Imprimir", "btnImprimirOrcamento", &Tf_historico::ImprimirOrcamento),
           Botao("Copiar", "btnCopiarOrcamento", &Tf_historico::CopiarOrcamento,
                 dialogos().TelaRegistrada("Tf_tipoDocumento")),
           Botao("Converter ", "btnConverter", &Tf_historico::ConverterOrcamentoAtual)},
          {});
  NovaAba(TAbaHistorico::Vales, "Vale Crédito", "gridVales", new TModeloHistorico(kVales),
          {Botao("Imprimir", "btnImprimirVale", nullptr, false), Botao("Detalhes", "btnDetalhesVale", nullptr, false)},
          {Rotulo("lblUtilizado"), Rotulo("lblDisponivel"), Rotulo("lblBloqueado")});
  // Connected after the tabs are added, so adding them starts nothing. The check covers showEvent,
  // which selects the first tab before the filters are ready.
  connect(abas_, &QTabWidget::currentChanged, this, [this] {
    if (mostrado_) Buscar();
  });

  auto* f4 = new QAction(this);
  f4->setObjectName("ac_buscar");
  f4->setShortcut(Qt::Key_F4);
  connect(f4, &QAction::triggered, this, [this] {
    if (!ocupado_) Buscar();
  });
  addAction(f4);
  auto* f1 = new QAction(this);
  f1->setObjectName("Action1");
  f1->setShortcut(Qt::Key_F1);
  // Changing the customer waits for the running search: Buscar returns at once while busy, so the
  // new customer would be left beside the previous one's lists.
  connect(f1, &QAction::triggered, this, [this] {
    if (!ocupado_) Clientes();
  });
  addAction(f1);
  setTabOrder(produto_, data_);
}

// Null when no tab has this kind; Atual checks for it.
QTableView* Tf_historico::Grade(TAbaHistorico aba) const {
  for (const auto& t : tabs_)
    if (t.aba == aba) return t.grade;
  return nullptr;
}

// Finds the label by the object name given in Rotulo and returns null for an unknown name.
// BuscarAba uses the result unchecked, so its names must match those in Montar.
QLabel* Tf_historico::Total(const char* nome) const { return findChild<QLabel*>(nome); }

// Sets the first values once; showing the form again keeps the filters and lists it had.
void Tf_historico::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (mostrado_) return;
  abas_->setCurrentIndex(0);
  // The starting date depends on the customer and the current time.
  data_->setDate(QDataDe(InicioHistorico(clienteInicial_, Now())));
  empresa_->CarregarEmpresas(true);
  // The companies must be loaded before the lookup. The id is wrapped as qlonglong to compare with
  // the item data; if it is not found, the combo keeps its own selection.
  const int i = empresa_->Combo()->findData(QVariant::fromValue<qlonglong>(Sessao->GetEmpresaId()));
  if (i >= 0) empresa_->Combo()->setCurrentIndex(i);
  cliente_->CampoCodigo()->setText(Q(clienteInicial_));
  // Set only after tab, date, company and customer are in place; set earlier, their signals could
  // search with half the filters.
  mostrado_ = true;
  // Runs when control is back in the event loop, so the form's own show is finished before the
  // customer is looked up and the first requests start.
  QTimer::singleShot(0, this, [this] { LocalizarCliente(); });
}

// Worked out from the code field on each call, so it follows a change of customer with no second
// copy to keep in step.
int64_t Tf_historico::ClienteId() const { return ClienteDoCodigo(cliente_->CampoCodigo()->text().toStdString()); }

// Without a customer nothing is searched and the tabs stay as they were. Otherwise the tab on show
// is searched and then the tabs are shown or hidden for that customer.
void Tf_historico::LocalizarCliente() {
  if (!cliente_->Localizar()) {
    cliente_->CampoCodigo()->setFocus();
    return;
  }
  Buscar();
  MostrarAbas();
}

// The code is cleared first, so that Localizar does not simply find the same customer again.
void Tf_historico::Clientes() {
  cliente_->CampoCodigo()->clear();
  LocalizarCliente();
}

// Asks for each tab whether it applies to this customer. The index comes from the page and not
// from the position in tabs_.
void Tf_historico::MostrarAbas() {
  const int64_t id = ClienteId();
  for (const auto& t : tabs_) abas_->setTabVisible(abas_->indexOf(t.pagina), AbaHistoricoVisivel(t.aba, id));
}

// Falls back to the sales when no recorded page is current.
TAbaHistorico Tf_historico::AbaAtual() const {
  for (const auto& t : tabs_)
    if (abas_->currentWidget() == t.pagina) return t.aba;
  return TAbaHistorico::Vendas;
}

// Returns the member itself, not a copy, so its contents change with the next search. For open
// instalments it is the JSON made from pendentes_, with one row per record.
const TJsonArray& Tf_historico::Lista(TAbaHistorico aba) const {
  switch (aba) {
    case TAbaHistorico::Vendas: return vendas_;
    case TAbaHistorico::Condicionais: return condicionais_;
    case TAbaHistorico::Devolucoes: return devolucoes_;
    case TAbaHistorico::Pendentes: return pendentesJson_;
    case TAbaHistorico::Quitados: return liquidados_;
    case TAbaHistorico::Orcamentos: return orcamentos_;
    case TAbaHistorico::Vales: return vales_;
  }
  return vendas_;
}

// Gives a JSON null when there is no grid, no rows or no current row, and the actions test for
// that before going on.
TJsonValor Tf_historico::Atual(TAbaHistorico aba, const char* campo) const {
  QTableView* g = Grade(aba);
  const TJsonArray& l = Lista(aba);
  auto* proxy = g ? qobject_cast<QSortFilterProxyModel*>(g->model()) : nullptr;
  if (!proxy || l.Count() == 0 || !g->currentIndex().isValid()) return TJsonValor();
  // The model's rows are the list's, whatever the order shown.
  const int linha = proxy->mapToSource(g->currentIndex()).row();
  // The list may already have changed while the grid still shows the old rows, for instance when a
  // search fails before Preencher; a row beyond the new list then gives null.
  if (linha < 0 || linha >= l.Count()) return TJsonValor();
  return l.O(linha).Ler(campo);
}

// A call during another search is dropped, not queued. A std::exception becomes a message, so
// ocupado_ is released and the next search can run.
void Tf_historico::Buscar() {
  if (ocupado_) return;
  ocupado_ = true;
  // Counts the searches started, including those that fail.
  ++pesquisas_;
  // The common state of the filters: company locked, date open. The sales tab opens the company
  // and the returns tab locks the date, so each search begins by undoing what the last one set.
  empresa_->setEnabled(false);
  data_->setEnabled(true);
  try {
    BuscarAba(AbaAtual());
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  ocupado_ = false;
}

// Each case fetches its list, fills the grid and then writes the totals, in that order, so the
// totals belong to the rows shown.
void Tf_historico::BuscarAba(TAbaHistorico aba) {
  // The filters are read before any request, because the screen stays live and they could change
  // while the answer is awaited.
  const std::string produto = produto_->text().toStdString();
  const int64_t cliente = ClienteId();
  const TDateTime inicio = DataDe(data_->date());
  auto total = [this](const char* nome, const std::string& texto) { Total(nome)->setText(Q(texto)); };
  switch (aba) {
    case TAbaHistorico::Vendas:
      // Only this search takes the company, so only here is the field enabled.
      empresa_->setEnabled(true);
      ListarHistoricoVendas(vendas_, produto, cliente, fiscal_->isChecked(), empresa_->GetEmpresaId(), inicio);
      Preencher(aba, vendas_);
      total("lblTotalVenda", TextoTotalHistorico("Total Venda: ", SomarHistorico(vendas_, "total_nota")));
      // Whether the sum may be seen depends on the customer, so it is decided again after each
      // search.
      Total("lblTotalVenda")->setVisible(TotalVendaVisivel(cliente));
      break;
    case TAbaHistorico::Condicionais: {
      TCondicional c;
      // Set before Listar, so that the request goes through the session's hook and the screen
      // keeps answering.
      c.Remoto = GanchosSessao().ExecutarSemTravar;
      c.Listar(condicionais_, "full", cliente_->CampoCodigo()->text().toStdString(), 500, "", produto, "", "", "",
               DataDMY(inicio), "full", "full");
      Preencher(aba, condicionais_);
      total("lblPendente", TextoTotalHistorico("Pendente: ", SomarHistorico(condicionais_, "total_pendente")));
      total("lblVendido", TextoTotalHistorico("Vendido: ", SomarHistorico(condicionais_, "total_vendido")));
      break;
    }
    case TAbaHistorico::Devolucoes: {
      // This search starts from today whatever date was chosen, so the field is set to today and
      // locked to show what is listed. The date stays at today when another tab is opened.
      data_->setDate(QDataDe(Date()));
      data_->setEnabled(false);
      TDevolucao d;
      d.Ativo = true;
      d.EmissaoInicial = DataDMY(Date());
      d.Listar(devolucoes_);
      Preencher(aba, devolucoes_);
      total("lblTotalDevolucao",
            TextoTotalHistorico("Total Devolução: ", SomarHistorico(devolucoes_, "total_devolucao")));
      break;
    }
    case TAbaHistorico::Pendentes: {
      // Emptied first, so the records of the previous customer are not carried into the new list.
      pendentes_.clear();
      Sessao->CarregarPendencias(pendentes_, cliente_->CampoCodigo()->text().toStdString(), false);
      // The typed records serve the totals and these rows serve the grid and Atual, so both must
      // be renewed together.
      pendentesJson_ = LinhasPendentes(pendentes_);
      Preencher(aba, pendentesJson_);
      // Overdue and coming amounts are split against the current moment, so the same records can
      // give other totals at a later search.
      TTotaisPendencias t = TotalizarPendencias(pendentes_, Now());
      total("lblVencido", TextoTotalHistorico("Vencido: ", t.Vencido));
      total("lblVencer", TextoTotalHistorico("Vencer: ", t.Vencer));
      total("lblTotalPendente", TextoTotalHistorico("Total: ", t.Total()));
      break;
    }
    case TAbaHistorico::Quitados:
      // Takes the customer and the starting date; the product field has no effect on this tab.
      ListarRecebimentosLiquidados(liquidados_, cliente, inicio);
      Preencher(aba, liquidados_);
      total("lblTotalPago", TextoTotalHistorico("Total Pago: ", SomarHistorico(liquidados_, "valor_pago")));
      break;
    case TAbaHistorico::Orcamentos:
      // This tab has no totals, so filling the grid is the last step.
      ListarHistoricoOrcamentos(orcamentos_, produto, cliente, inicio);
      Preencher(aba, orcamentos_);
      break;
    case TAbaHistorico::Vales: {
      ListarValesCredito(vales_, cliente, true, inicio);
      // The three sums come from the whole list returned, worked out in one call.
      TTotaisVales t = TotalizarVales(vales_);
      Preencher(aba, vales_);
      total("lblUtilizado", TextoTotalHistorico("Utilizado: ", t.Utilizado));
      total("lblDisponivel", TextoTotalHistorico("Disponivel: ", t.Disponivel));
      total("lblBloqueado", TextoTotalHistorico("Bloqueado: ", t.Bloqueado));
      break;
    }
  }
}

// The abbreviation of the sale's type decides, through VendaNFC, which form of reprint is asked
// for.
void Tf_historico::ImprimirVenda() {
  TJsonValor id = Atual(TAbaHistorico::Vendas, "id");
  if (id.IsNull()) return;
  ReimprimirHistorico(id.AsInteger(), VendaNFC(Atual(TAbaHistorico::Vendas, "abreviacao").AsString()));
}

// The history closes as accepted only when the copy succeeds; otherwise it stays open on the same
// row.
void Tf_historico::CopiarVenda() {
  TJsonValor id = Atual(TAbaHistorico::Vendas, "id");
  if (!id.IsNull() && CopiarHistorico(id.AsInteger())) accept();
}

void Tf_historico::ValePresente() {
  TJsonValor id = Atual(TAbaHistorico::Vendas, "id");
  if (!id.IsNull()) ImprimirValePresente(id.AsInteger());
}

void Tf_historico::Carne() { RelatorioParcelas(VisualizarCarneHistorico); }

void Tf_historico::Promissorias() { RelatorioParcelas(VisualizarPromissoriasHistorico); }

// Shared by the booklet and the promissory notes, which differ only in the function passed.
void Tf_historico::RelatorioParcelas(bool (*visualizar)(int64_t vendaId)) {
  TJsonValor id = Atual(TAbaHistorico::Vendas, "id");
  if (id.IsNull()) return;
  // acaoEmCurso_ already stops the buttons; ocupado_ also stops F1, F4 and the search of a tab
  // change while the report is open.
  ocupado_ = true;
  visualizar(id.AsInteger());
  ocupado_ = false;
}

// The sale is checked before anything is sent: two of the results end in a message, and only
// Seguir goes on.
void Tf_historico::GerarNFCe() {
  TJsonValor id = Atual(TAbaHistorico::Vendas, "id");
  switch (ChecarGerarNFCe(id.IsNull(), Atual(TAbaHistorico::Vendas, "abreviacao").AsString(),
                          Atual(TAbaHistorico::Vendas, "docfiscal").AsBoolean())) {
    case TChecagemNFCe::JaFiscal:
      dialogos().Informacao(kJaDocumentoFiscal);
      return;
    case TChecagemNFCe::JaGerado:
      dialogos().Aviso(kJaGeradoFiscal);
      return;
    case TChecagemNFCe::Seguir:
      break;
  }
  // Keeps searches out while the document is generated, so the list is not replaced in the middle
  // of it.
  ocupado_ = true;
  try {
    // EAbortar is caught first and ends the action without a message; other exceptions show their
    // text.
    GerarNFCeHistorico(id.AsInteger());
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  // Must be released before Buscar, which would otherwise return at once and leave the old row on
  // show.
  ocupado_ = false;
  // Runs after a failure or a cancel too, so the row shows the state the sale really has.
  Buscar();
}

void Tf_historico::ImprimirCondicional() {
  TJsonValor id = Atual(TAbaHistorico::Condicionais, "id");
  if (id.IsNull()) return;
  TCondicional c;
  // The hook has to be in place before the call that makes the request.
  c.Remoto = GanchosSessao().ExecutarSemTravar;
  c.Id = id.AsInteger();
  c.Imprimir();
}

void Tf_historico::VisualizarCondicional() {
  TJsonValor id = Atual(TAbaHistorico::Condicionais, "id");
  if (id.IsNull()) return;
  TCondicional c;
  c.Remoto = GanchosSessao().ExecutarSemTravar;
  c.Id = id.AsInteger();
  c.Carregar(true);
  // Searched again so the list and its pending and sold totals take in what changed meanwhile.
  Buscar();
}

void Tf_historico::ImprimirDevolucao() {
  TJsonValor id = Atual(TAbaHistorico::Devolucoes, "id");
  if (id.IsNull()) return;
  TDevolucao d;
  d.Id = id.AsInteger();
  d.Imprimir(true);
}

void Tf_historico::Boleto() {
  TJsonValor id = Atual(TAbaHistorico::Pendentes, "financeiro_id");
  if (id.IsNull()) return;
  TJsonObject dados;
  // The request takes an array; it is given one element, the current instalment's financeiro_id
  // and not its document number.
  dados.A("documentos").Add(id.AsInteger());
  Sessao->ImprimirBoleto(dados);
}

// Works for the whole customer, so it needs no current row.
void Tf_historico::ImprimirPendencias() { Sessao->ImprimirPendencias(ClienteId()); }

// baixa_id identifies the settlement; a row without it prints nothing.
void Tf_historico::Recibo() {
  TJsonValor id = Atual(TAbaHistorico::Quitados, "baixa_id");
  if (!id.IsNull()) Sessao->ImprimirReciboLiquidacao(id.AsInteger());
}

void Tf_historico::ImprimirOrcamento() {
  TJsonValor id = Atual(TAbaHistorico::Orcamentos, "id");
  // A budget passes false outright, where a sale works this argument out from its type.
  if (!id.IsNull()) ReimprimirHistorico(id.AsInteger(), false);
}

void Tf_historico::CopiarOrcamento() {
  TJsonValor id = Atual(TAbaHistorico::Orcamentos, "id");
  if (!id.IsNull() && CopiarHistorico(id.AsInteger())) accept();
}

// The won flag goes along with the id, so ConverterOrcamento knows whether this budget was already
// won. The history closes only when the conversion reports success.
void Tf_historico::ConverterOrcamentoAtual() {
  TJsonValor id = Atual(TAbaHistorico::Orcamentos, "id");
  if (id.IsNull()) return;
  if (ConverterOrcamento(id.AsInteger(), Atual(TAbaHistorico::Orcamentos, "orcamento_ganho").AsBoolean())) accept();
}
