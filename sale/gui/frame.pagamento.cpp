/*
 * Takes the payments of a sale on pages picked from a list and hands each entry to a
 * TModeloPagamento, which accepts or refuses it. Iniciar must run first, since it starts the model
 * and fills the combos the buttons read. Each button handler reads its page's fields, calls the
 * model and clears the fields only once the model accepts. AtualizarDisplay then redraws the panel
 * and the grid from the model, so no payment lines are kept here. The event filter steers Enter
 * from the list to a field and on to registration.
 */
#include "frame.pagamento.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableWidgetItem>

#include "dialogos.h"
#include "funcoes.h"
#include "gui.aplicacao.h"
#include "talmera_pdv.sessao.h"
#include "ui_frame.pagamento.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Rows 0 to 4 of ListBox1 open the page of the same index; this one shows while no row is
// selected, so a new form of payment must not take its index.
constexpr int kPaginaNeutra = 5;

// Formats the text of editable fields, which Valor parses again later; the grid, which is only
// read, uses the mask asked for with true.
std::string MascaraSemSimbolo() { return Sessao->GetMascaraTotalizador(false); }

// Clearing first keeps a second Iniciar from doubling the entries. The Id travels as item data,
// where Chave finds it.
void Preencher(QComboBox* cb, const std::vector<TOpcaoLista>& itens) {
  cb->clear();
  for (const auto& o : itens) cb->addItem(Q(o.Descricao), o.Id);
}

// 0 means nothing selected, so an entry whose Id is 0 looks the same to callers.
int Chave(QComboBox* cb) { return cb->currentIndex() < 0 ? 0 : cb->currentData().toInt(); }

}  // namespace

// Shrinks the font until the text fits the width. A 20 pt text 400 px wide in 300 px starts at 20
// * 300 / 400 = 15 pt, then loses 0.25 pt at a time while it is still too wide, stopping at about
// 6 pt. A font sized in pixels has no positive point size and is returned unchanged.
QFont TDisplayPagamento::FonteVisivel() const {
  QFont f = font();
  const int largura = contentsRect().width() - 8;  // a little air inside the panel
  const int texto = QFontMetrics(f).horizontalAdvance(text());
  if (texto <= largura || largura <= 0 || f.pointSizeF() <= 0) return f;
  qreal pontos = f.pointSizeF() * largura / texto;
  f.setPointSizeF(pontos);
  while (pontos > 6 && QFontMetrics(f).horizontalAdvance(text()) > largura) f.setPointSizeF(pontos -= 0.25);
  return f;
}

// The reduced font is set on the painter only, so font() keeps its full size and a shorter text
// grows back.
void TDisplayPagamento::paintEvent(QPaintEvent*) {
  QPainter p(this);
  drawFrame(&p);
  p.setFont(FonteVisivel());
  style()->drawItemText(&p, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), text(),
                        foregroundRole());
}

// A model passed in is not owned and must outlive its use here; without one the frame creates its
// own in proprio_.
TframePagamento::TframePagamento(QWidget* parent, TModeloPagamento* modelo)
    : QWidget(parent), ui(std::make_unique<Ui::TframePagamento>()) {
  if (!modelo) {
    proprio_ = std::make_unique<TModeloPagamento>();
    modelo = proprio_.get();
  }
  modelo_ = modelo;
  ui->setupUi(this);
  ui->PageControl1->setCurrentIndex(kPaginaNeutra);
  // With this mask an untouched field reads as "//", not as an empty string.
  ui->edtchequeVencimento->setInputMask(QStringLiteral("99/99/9999;_"));
  // The amount fields take an amount only: digits, thousands dots, one comma.
  auto* valor = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*(,[0-9]*)?")), this);
  for (QLineEdit* e : {ui->ed_valorDinheiro, ui->ed_valorCredito, ui->ed_valorDebito, ui->edtChequeValor})
    e->setValidator(valor);
  ui->gridValores->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  ui->gridValores->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  ui->gridValores->verticalHeader()->hide();
  ui->gridValores->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background: #e8f0ff; color: black; }"));

  connect(ui->ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1SelectionChange(); });
  connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ui->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(ui->Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(ui->btRegistraCheque, &QPushButton::clicked, this, [this] { btRegistraChequeClick(); });
  connect(ui->Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  // The filter takes plain Enter, so this normally runs when focus leaves the field. Text that
  // does not convert is replaced by a formatted zero.
  connect(ui->ed_valorDinheiro, &QLineEdit::editingFinished, this, [this] {
    ui->ed_valorDinheiro->setText(Q(FormatFloat(MascaraSemSimbolo(), Valor(ui->ed_valorDinheiro))));
  });

  // Enter is handled here, also inside a form whose Enter moves to the next control.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it.
TframePagamento::~TframePagamento() = default;

// Text that fails to convert counts as 0, which the cash and card buttons take as nothing to
// register.
double TframePagamento::Valor(QLineEdit* campo) {
  try {
    return TextoParaFloat(S(campo->text()));
  } catch (const EConversao&) {
    return 0;
  }
}

void TframePagamento::Iniciar(int maxParcelas, int clienteId, double valor) {
  modelo_->CarregarListas();
  modelo_->Iniciar(maxParcelas, clienteId, valor);
  // Set directly because the list signals only when its row changes, and it may already be at -1.
  ui->PageControl1->setCurrentIndex(kPaginaNeutra);
  LimparCheque(true);
  Preencher(ui->DBLookupComboBox1, modelo_->Moedas);
  int padrao = ui->DBLookupComboBox1->findData(modelo_->MoedaPadraoId);
  // findData gives -1 when the default is not in the list; the first entry is then used.
  ui->DBLookupComboBox1->setCurrentIndex(padrao >= 0 ? padrao : 0);
  Preencher(ui->cbCredito, modelo_->Creditos);
  Preencher(ui->cbDebito, modelo_->Debitos);
  for (QLineEdit* e : {ui->ed_valorDinheiro, ui->ed_valorCredito, ui->ed_valorDebito})
    e->setText(Q(FormatFloat(MascaraSemSimbolo(), 0)));
  ui->ListBox1->setCurrentRow(-1);
  ui->ListBox1->clearSelection();
  AtualizarDisplay();
}

// Iniciar leaves no row selected; choosing row 0 opens page 0 through the list's signal.
void TframePagamento::FocarFormas() {
  ui->ListBox1->setCurrentRow(0);
  ui->ListBox1->setFocus(Qt::OtherFocusReason);
}

void TframePagamento::AtualizarDisplay() {
  ui->pnlDisplay->setText(Q(modelo_->TextoDisplay()));
  const TJsonArray& linhas = modelo_->Linhas();
  ui->gridValores->setRowCount(linhas.Count());
  std::string mascara = Sessao->GetMascaraTotalizador(true);
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i);
    // The table owns its items and deletes the one being replaced, so redrawing does not leak.
    ui->gridValores->setItem(i, 0, new QTableWidgetItem(Q(l.S("display"))));
    auto* valor = new QTableWidgetItem(Q(FormatFloat(mascara, l.F("valor"))));
    valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->gridValores->setItem(i, 1, valor);
  }
  if (linhas.Count()) ui->gridValores->scrollToBottom();
}

void TframePagamento::ListBox1SelectionChange() {
  int pagina = ui->ListBox1->currentRow();
  ui->PageControl1->setCurrentIndex(pagina < 0 ? kPaginaNeutra : pagina);
  // Opening the page overwrites the instalments with the maximum: 6 shows "6", while 0 or less
  // shows "1".
  if (pagina == 1)
    ui->edtNParcelasCredito->setText(QString::number(modelo_->GetMaxParcelas() > 0 ? modelo_->GetMaxParcelas() : 1));
  // Back in the tab order once the operator comes back to the list.
  ui->ed_valorDinheiro->setFocusPolicy(Qt::StrongFocus);
}

// Follows the page order. With no row selected it gives nullptr, and the filter then leaves the
// focus where it is.
QWidget* TframePagamento::PrimeiroCampo(int pagina) {
  switch (pagina) {
    case 0: return ui->ed_valorDinheiro;
    case 1: return ui->ed_valorCredito;
    case 2: return ui->ed_valorDebito;
    case 3: return ui->edtChequeNumero;
    case 4: return ui->edtValeCredito;
    default: return nullptr;
  }
}

void TframePagamento::VoltarParaFormas() {
  AtualizarDisplay();
  ui->ListBox1->setCurrentRow(0);
  ui->ListBox1->setFocus(Qt::OtherFocusReason);
}

// A refusal leaves the typed amount in place for correction.
void TframePagamento::Button1Click() {
  double valor = Valor(ui->ed_valorDinheiro);
  if (valor == 0) return;
  if (!modelo_->RegistrarDinheiro(valor, Chave(ui->DBLookupComboBox1), S(ui->DBLookupComboBox1->currentText()))) return;
  ui->ed_valorDinheiro->setText(Q(FormatFloat(MascaraSemSimbolo(), 0)));
  VoltarParaFormas();
}

void TframePagamento::Button2Click() {
  double valor = Valor(ui->ed_valorCredito);
  if (valor == 0) return;
  // An entry with Id 0 is treated as no choice: the index goes to -1, so the model gets key 0 with
  // an empty name.
  if (Chave(ui->cbCredito) == 0 && modelo_->Creditos.size()) ui->cbCredito->setCurrentIndex(-1);
  if (!modelo_->RegistrarCredito(valor, S(ui->edtNParcelasCredito->text()), Chave(ui->cbCredito),
                                 S(ui->cbCredito->currentText()), S(ui->ed_autorizacaoCredito->text()))) {
    // Focus moves to the combo only if the choice is what is missing; after other refusals it
    // stays put.
    if (Chave(ui->cbCredito) == 0) ui->cbCredito->setFocus(Qt::OtherFocusReason);
    return;
  }
  ui->ed_valorCredito->setText(Q(FormatFloat(MascaraSemSimbolo(), 0)));
  ui->ed_autorizacaoCredito->clear();
  ui->cbCredito->setCurrentIndex(-1);  // the next card names its own brand
  VoltarParaFormas();
}

void TframePagamento::Button3Click() {
  double valor = Valor(ui->ed_valorDebito);
  if (valor == 0) return;
  if (!modelo_->RegistrarDebito(valor, Chave(ui->cbDebito), S(ui->cbDebito->currentText()),
                                S(ui->ed_autorizacaoDebito->text()))) {
    ui->cbDebito->setFocus(Qt::OtherFocusReason);
    return;
  }
  ui->ed_valorDebito->setText(Q(FormatFloat(MascaraSemSimbolo(), 0)));
  ui->ed_autorizacaoDebito->clear();
  ui->cbDebito->setCurrentIndex(-1);
  VoltarParaFormas();
}

// With false, the bank, account, document and name stay for the next cheque, and only number, due
// date and amount are reset.
void TframePagamento::LimparCheque(bool tudo) {
  QLineEdit* sempre[] = {ui->edtChequeNumero, ui->edtchequeVencimento};
  for (QLineEdit* e : sempre) e->clear();
  ui->edtChequeValor->setText(Q(FormatFloat(MascaraSemSimbolo(), 0)));
  if (!tudo) return;
  for (QLineEdit* e : {ui->edtChequeNomeBanco, ui->edtChequeAgencia, ui->edtChequeAgenciaDigito,
                       ui->edtChequeContaCorrente, ui->edtChequeContaCorrenteDigito, ui->edtChequeDocumento,
                       ui->edtChequeNome})
    e->clear();
}

void TframePagamento::btRegistraChequeClick() {
  // The values are matched by position, so their order must follow the fields of TDadosCheque. The
  // amount goes as text, not through Valor.
  TDadosCheque c{S(ui->edtChequeNumero->text()),
                 S(ui->edtChequeNomeBanco->text()),
                 S(ui->edtChequeAgencia->text()),
                 S(ui->edtChequeAgenciaDigito->text()),
                 S(ui->edtChequeContaCorrente->text()),
                 S(ui->edtChequeContaCorrenteDigito->text()),
                 S(ui->edtChequeDocumento->text()),
                 S(ui->edtChequeNome->text()),
                 S(ui->edtChequeValor->text()),
                 S(ui->edtchequeVencimento->text())};
  TResultadoCheque r = modelo_->RegistrarCheque(c);
  if (r == TResultadoCheque::Ignorado || r == TResultadoCheque::Recusado) return;
  LimparCheque(r == TResultadoCheque::LimparDados);
  AtualizarDisplay();
  // Focus stays on this page, ready for another cheque, instead of going back to the list.
  ui->edtChequeNumero->setFocus(Qt::OtherFocusReason);
}

void TframePagamento::Button4Click() {
  std::string numero = Trim(S(ui->edtValeCredito->text()));
  if (!modelo_->ConferirNumeroVale(numero)) return;
  TConsultaVale consulta;
  // The lambda writes to locals by reference and consulta is read right after, so this call must
  // not return before the lambda ends.
  ExecutarSemTravar([&] { consulta = TModeloPagamento::ConsultarVale(numero); });
  if (!modelo_->RegistrarVale(numero, consulta)) return;
  ui->edtValeCredito->clear();
  VoltarParaFormas();
}

bool TframePagamento::eventFilter(QObject* alvo, QEvent* evento) {
  // selectAll is queued so that it runs after the field has handled the focus and the click that
  // gave it, which would undo the selection.
  if (evento->type() == QEvent::FocusIn) {
    if (auto* e = qobject_cast<QLineEdit*>(alvo);
        e == ui->ed_valorDinheiro || e == ui->ed_valorCredito || e == ui->ed_valorDebito)
      QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    return false;
  }
  if (evento->type() != QEvent::KeyPress) return false;
  auto* tecla = static_cast<QKeyEvent*>(evento);
  if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) return false;
  // The keypad's Enter carries KeypadModifier and still counts; Ctrl+Enter and the like pass
  // through.
  if ((tecla->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
  if (alvo == ui->ListBox1) {
    if (QWidget* w = PrimeiroCampo(ui->ListBox1->currentRow())) w->setFocus(Qt::TabFocusReason);
    return true;
  }
  if (alvo == ui->ed_valorDinheiro) {
    // Out of the tab order until the operator is back on the list.
    ui->ed_valorDinheiro->setFocusPolicy(Qt::ClickFocus);
    Button1Click();
    return true;
  }
  // On the card pages the first Enter only reaches the button and a second one clicks it, while
  // cash and the vale register at once. These tests must precede the general QLineEdit case, which
  // would just move on.
  if (alvo == ui->ed_valorCredito) return ui->Button2->setFocus(Qt::TabFocusReason), true;
  if (alvo == ui->ed_valorDebito) return ui->Button3->setFocus(Qt::TabFocusReason), true;
  if (alvo == ui->edtValeCredito) return Button4Click(), true;
  if (auto* botao = qobject_cast<QPushButton*>(alvo)) return botao->click(), true;
  if (qobject_cast<QLineEdit*>(alvo) || qobject_cast<QComboBox*>(alvo)) {
    focusNextChild();
    return true;
  }
  return false;
}
