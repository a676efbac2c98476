/*
 * Drives the closing of a sale as a three-page wizard: terms and amounts, payment, then summary.
 * The sale's state and calculation live in fechamento_; the form copies edits into it, lets it
 * calculate and draws the result again. Proximo decides whether the page advances or the sale is
 * concluded, and ac_fecharExecute reacts to what it finds afterwards. While the form fills its own
 * controls, mostrando_ is true, so that their change signals aren't taken for the operator's
 * input.
 */
#include "uf_venda.fechamento.h"

#include <QAction>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "dialogos.h"
#include "formularios.qt.h"
#include "frame.pagamento.h"
#include "funcoes.h"
#include "gui.aplicacao.h"
#include "gui.campos.fechamento.h"
#include "gui.entertab.h"
#include "model.fechamento.impressoes.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "ui_uf_venda.fechamento.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

TCamposFechamento Campos(Ui::Tf_fechamento& ui) {
  return {ui.ed_entrega, ui.ed_AliqDesconto, ui.ed_valorDesconto, ui.ed_Aliqacrescimo, ui.ed_acrescimo,
          ui.ed_valorEntrada};
}

// Selects the item whose key is chave, else the first, else none. With keys 5, 8 and 9, chave 8
// gives index 1, chave 7 isn't found and gives index 0, and an empty list gives -1. Clearing and
// selecting emit change signals, so the caller has to hold mostrando_.
void Preencher(QComboBox* cb, const std::vector<TOpcaoLista>& itens, int chave) {
  cb->clear();
  for (const auto& o : itens) cb->addItem(Q(o.Descricao), o.Id);
  int i = cb->findData(chave);
  cb->setCurrentIndex(i >= 0 ? i : (cb->count() ? 0 : -1));
}

QDate ParaQDate(TDateTime d) {
  TPartesData p = DecodeDateTime(d);
  return QDate(p.ano, p.mes, p.dia);
}

}  // namespace

Tf_fechamento::Tf_fechamento(int64_t vendaId, double totalSemPromocao, double totalPromocao, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_fechamento>()) {
  ui->setupUi(this);
  fechamento_.VendaId = vendaId;
  fechamento_.TotalSemPromocao = totalSemPromocao;
  fechamento_.TotalPromocao = totalPromocao;
  // Set before Carregar runs, so the closing's remote calls can go through ExecutarSemTravar. The
  // printing step receives the same function.
  fechamento_.ExecutarRemoto = [](const std::function<void()>& f) { ExecutarSemTravar(f); };

  // The frame gets a pointer to the closing's own payment data, so what is entered there needs no
  // copying back.
  framePagamento_ = new TframePagamento(ui->Panel10, &fechamento_.Pagamento);
  auto* l = new QVBoxLayout(ui->Panel10);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(framePagamento_);

  ac_fechar = new QAction(QStringLiteral("Proximo (F6)"), this);
  ac_fechar->setObjectName(QStringLiteral("ac_fechar"));
  ac_fechar->setShortcut(QKeySequence(Qt::Key_F6));
  ac_sair = new QAction(QStringLiteral("Sair"), this);
  ac_sair->setObjectName(QStringLiteral("ac_sair"));
  ac_sair->setShortcut(QKeySequence(Qt::Key_Escape));
  for (QAction* a : {ac_fechar, ac_sair}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  connect(ac_fechar, &QAction::triggered, this, [this] { ac_fecharExecute(); });
  // close() on a visible dialog ends in reject(), so this button and the window's own close button
  // follow the rules written there.
  connect(ac_sair, &QAction::triggered, this, [this] { close(); });
  connect(ui->btFechar, &QPushButton::clicked, ac_fechar, &QAction::trigger);
  connect(ui->btSair, &QPushButton::clicked, ac_sair, &QAction::trigger);

  auto* enter = new TEnterTab(this);
  // Enter in this grid is handled by eventFilter instead.
  enter->Ignorar(ui->gridPrazo);
  enter->Ignorar(framePagamento_);
  enter->Ignorar(ui->gridCrediario);

  PrepararGradePrazos(ui->gridPrazo, [this](int linha) {
    // Mostrar refills this grid. Without the guard, the selection it makes would come back here
    // and call Mostrar again.
    if (mostrando_ || linha < 0) return;
    Focar(fechamento_.SelecionarPrazo(linha));
    Mostrar();
  });
  ui->gridPrazo->installEventFilter(this);
  ui->gridCrediario->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  ui->gridCrediario->verticalHeader()->hide();
  ui->cbModalidade->setEnabled(false);

  for (QLineEdit* e : {ui->ed_entrega, ui->ed_AliqDesconto, ui->ed_valorDesconto, ui->ed_Aliqacrescimo,
                       ui->ed_acrescimo, ui->ed_valorEntrada}) {
    connect(e, &QLineEdit::editingFinished, this, [this, e] { CampoSaiu(e); });
    e->installEventFilter(this);
  }
  connect(ui->cb_boleto, &QComboBox::currentIndexChanged, this, [this] {
    // The guard protects BoletoId while Mostrar rebuilds the list: clearing it leaves no current
    // item, whose data reads as 0, and that would overwrite the id before it is looked up again.
    if (!mostrando_) fechamento_.BoletoId = ui->cb_boleto->currentData().toInt();
  });
  connect(ui->cbCanal, &QComboBox::currentIndexChanged, this, [this] {
    if (!mostrando_) fechamento_.CanalId = ui->cbCanal->currentData().toInt();
  });
  connect(ui->ck_receberEntrega, &QCheckBox::toggled, this, [this] { ck_receberEntregaChange(); });
  connect(ui->ck_contraVale, &QCheckBox::toggled, this, [this](bool v) { fechamento_.TrocoEmVale = v; });
  connect(ui->ckVendaTroca, &QCheckBox::toggled, this, [this](bool v) { fechamento_.VendaTroca = v; });
  connect(ui->btAlteraDia, &QPushButton::clicked, this, [this] { btAlteraDiaClick(); });
  connect(ui->gridCrediario, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Only the due date in column 2 is editable. A text that isn't a date leaves the instalment as
    // it was, and MostrarResumo then writes the stored date back over it.
    if (mostrando_ || item->column() != 2) return;
    size_t i = static_cast<size_t>(item->row());
    TDateTime d = 0;
    if (i < fechamento_.Parcelas.size() && TryStrToDate(item->text().toStdString(), d))
      fechamento_.Parcelas[i].Vencimento = d;
    MostrarResumo();
  });
}

Tf_fechamento::~Tf_fechamento() = default;

void Tf_fechamento::AbrirModal(const TJsonObject& a) {
  AbrirFechamentoModal<Tf_fechamento>(a);
}

void Tf_fechamento::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Loading happens once, at the first show that doesn't come from the window system.
  if (e->spontaneous() || exibido_) return;
  exibido_ = true;
  FormShow();
}

void Tf_fechamento::FormShow() {
  try {
    fechamento_.Carregar();
  } catch (const EAbortar&) {
    // The window is still being shown, so closing waits for the event loop. Naming QDialog::reject
    // goes past this class's own reject(), so a failed load doesn't set SincronizacaoPendente.
    QTimer::singleShot(0, this, [this] { QDialog::reject(); });
    return;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    QTimer::singleShot(0, this, [this] { QDialog::reject(); });
    return;
  }
  ui->mObs->setPlainText(Q(fechamento_.Observacao));
  mostrando_ = true;
  // The keys come from the loaded closing and are already right; the guard keeps the filling from
  // writing to CanalId.
  Preencher(ui->cbCanal, fechamento_.Canais, fechamento_.CanalId);
  Preencher(ui->cbModalidade, fechamento_.Modalidades, fechamento_.ModalidadeId);
  mostrando_ = false;
  ui->cbCanal->setEnabled(fechamento_.CanalHabilitado);
  ui->lOrcamento->setVisible(fechamento_.Orcamento);
  ui->edtVencimentoOrcamento->setVisible(fechamento_.Orcamento);
  if (fechamento_.Orcamento) ui->edtVencimentoOrcamento->setDate(ParaQDate(fechamento_.ValidadeOrcamento));
  bool entrega = Sessao->GetGerarControleEntrega();
  ui->cbTipoEntrega->setCurrentIndex(entrega ? 1 : 0);
  ui->cbTipoEntrega->setVisible(entrega);
  ui->lTipoEntrega->setVisible(entrega);
  ui->PageControl1->setCurrentIndex(0);
  MostrarPagina();
  Mostrar();
  setWindowState(windowState() | Qt::WindowMaximized);
  ui->gridPrazo->setFocus(Qt::OtherFocusReason);
}

// Reads the edits into the calculation: a value the operator changed is
// typed input; an unchanged one leaves the calculation as it was.
void Tf_fechamento::AplicarCampos() {
  Campos(*ui).Aplicar(fechamento_.Calculo);
  fechamento_.Observacao = ui->mObs->toPlainText().toStdString();
  // The validity date is read back only for a quote; otherwise its field is hidden and was never
  // filled.
  if (fechamento_.Orcamento) {
    QDate d = ui->edtVencimentoOrcamento->date();
    fechamento_.ValidadeOrcamento = EncodeDate(d.year(), d.month(), d.day());
  }
}

void Tf_fechamento::CampoSaiu(QLineEdit*) {
  // Amounts are recalculated only on the first page and only for the operator's edits.
  if (mostrando_ || ui->PageControl1->currentIndex() != 0) return;
  AplicarCampos();
  // Calcular returns the field that should have the focus. It gets it last, once Mostrar has
  // written the recalculated values.
  TCampoFechamento foco = fechamento_.Calcular();
  Mostrar();
  Focar(foco);
}

void Tf_fechamento::Focar(TCampoFechamento campo) {
  Campos(*ui).Focar(campo);
}

void Tf_fechamento::Mostrar() {
  mostrando_ = true;
  const TCalculoFechamento& c = fechamento_.Calculo;
  // The current term can be null, as ac_fecharExecute also allows for.
  const TPrazoFechamento* p = fechamento_.Prazo();
  Campos(*ui).Mostrar(c, p);
  ui->lDescontoPadrao->setText(Q(FormatarTotalizador(c.DescontoPrazo)));
  ui->lTotalGeral->setText(Q(FormatarTotalizador(fechamento_.TotalSemPromocao, true)));
  ui->lPromocao->setText(Q(FormatarTotalizador(fechamento_.TotalPromocao, true)));
  ui->lTotalPagar->setText(Q(FormatarTotalizador(c.ValorCrediario, true)));

  MostrarGradePrazos(ui->gridPrazo, fechamento_.Prazos, fechamento_.PrazoAtual);

  ui->cb_boleto->clear();
  for (const auto& b : fechamento_.Boletos) ui->cb_boleto->addItem(Q(b.Descricao), b.Id);
  // An id that isn't in the list gives -1, which leaves the box empty instead of picking the first
  // entry.
  ui->cb_boleto->setCurrentIndex(ui->cb_boleto->findData(fechamento_.BoletoId));
  ui->cb_boleto->setEnabled(fechamento_.BoletoHabilitado);
  mostrando_ = false;
}

void Tf_fechamento::MostrarPagina() {
  int pagina = fechamento_.Pagina;
  ui->PageControl1->setCurrentIndex(pagina);
  ui->lEtapa->setText(Q(TFechamento::TextoEtapa(pagina)));
  QString texto = pagina == 2 ? QStringLiteral("Concluir (F6)") : QStringLiteral("Proximo (F6)");
  ac_fechar->setText(texto);
  ui->btFechar->setText(texto);
  // The summary is built again on each entry to page 1 or 2, so it reflects what the earlier pages
  // changed.
  if (pagina >= 1) MostrarResumo();
}

void Tf_fechamento::MostrarResumo() {
  // Each setItem below emits itemChanged. Without the guard, the handler would call this method
  // again in the middle of filling the grid.
  mostrando_ = true;
  TResumoFechamento r = fechamento_.Resumo();
  ui->lCondicoes->setText(Q(r.Condicoes));
  ui->lCliente->setText(Q(r.Cliente));
  ui->lCPF->setText(Q(r.Cpf));
  ui->lVendedor->setText(Q(r.Vendedor));
  ui->lTotal->setText(Q(r.Total));
  ui->lDesconto->setText(Q(r.Desconto));
  ui->lAcrescimo->setText(Q(r.Acrescimo));
  ui->lEntrega->setText(Q(r.Entrega));
  ui->lEntrada->setText(Q(r.Entrada));
  ui->lTotalVenda->setText(Q(r.TotalVenda));
  for (QWidget* w : std::initializer_list<QWidget*>{ui->pnlLabelCrediario, ui->gridCrediario, ui->btAlteraDia})
    w->setVisible(r.Crediario);
  const auto& parcelas = fechamento_.Parcelas;
  ui->gridCrediario->setRowCount(static_cast<int>(parcelas.size()));
  for (size_t i = 0; i < parcelas.size(); ++i) {
    int l = static_cast<int>(i);
    // Makes a read-only cell; the due date below is created without it and stays editable.
    auto fixo = [](const std::string& t) {
      auto* it = new QTableWidgetItem(Q(t));
      it->setFlags(it->flags() & ~Qt::ItemIsEditable);
      return it;
    };
    ui->gridCrediario->setItem(l, 0, fixo(parcelas[i].Documento));
    ui->gridCrediario->setItem(l, 1, fixo(std::to_string(parcelas[i].Parcela)));
    ui->gridCrediario->setItem(l, 2, new QTableWidgetItem(Q(FormatDateTime("dd/mm/yyyy", parcelas[i].Vencimento))));
    ui->gridCrediario->setItem(l, 3, fixo(FormatarTotalizador(parcelas[i].Valor, true)));
  }
  mostrando_ = false;
}

void Tf_fechamento::ac_fecharExecute() {
  int antes = fechamento_.Pagina;
  // F6 doesn't take the focus from the field being typed in, so its editingFinished may not have
  // come yet. Reading the fields here keeps that last edit.
  if (antes == 0) AplicarCampos();
  try {
    // After an EAbortar or a reported error the method goes on: the tests below look at the state
    // reached, not at whether the call succeeded.
    fechamento_.Proximo();
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(std::string("Erro :") + e.what());
  }
  // Conclusion is tested before the page. Printing runs while the wizard is still open, and
  // accept() closes it because reject() refuses once the sale is concluded.
  if (fechamento_.Concluida) {
    SincronizacaoPendente = true;
    ImprimirAposFechamento(fechamento_.DadosVenda, fechamento_.VendaTroca, fechamento_.ExecutarRemoto);
    accept();
    return;
  }
  // The first page is drawn again even when the wizard didn't advance, since Proximo may have
  // changed the calculation.
  if (antes == 0) Mostrar();
  if (fechamento_.Pagina == antes) return;
  MostrarPagina();
  if (fechamento_.Pagina == 1) {
    const TPrazoFechamento* p = fechamento_.Prazo();
    // Without a current term the frame starts with 0 instalments. It must be visible before
    // FocarFormas, as a hidden control can't take the focus.
    framePagamento_->Iniciar(p ? p->NParcelas : 0, static_cast<int>(fechamento_.DadosVenda.I("cliente_id")),
                             fechamento_.Calculo.ValorPagar);
    framePagamento_->setVisible(true);
    framePagamento_->FocarFormas();
  } else if (fechamento_.Pagina == 2) {
    // MostrarPagina has already brought this page to the front, so isVisible() tells whether the
    // sale has instalments to show. If so, the first due date gets the focus; if not, the window
    // itself does.
    if (ui->gridCrediario->isVisible() && ui->gridCrediario->rowCount()) {
      ui->gridCrediario->setCurrentCell(0, 2);
      ui->gridCrediario->setFocus(Qt::OtherFocusReason);
    } else {
      setFocus(Qt::OtherFocusReason);
    }
  }
}

void Tf_fechamento::ck_receberEntregaChange() {
  bool receber = ui->ck_receberEntrega->isChecked();
  fechamento_.ReceberNaEntrega = receber;
  // Payment on delivery hides the frame only while nothing is settled: with 0 it disappears, with
  // 50 already entered it stays in view.
  framePagamento_->setVisible(!receber || framePagamento_->GetValorQuitado() > 0);
  if (!receber) framePagamento_->FocarFormas();
}

void Tf_fechamento::btAlteraDiaClick() {
  std::optional<std::string> dia = dialogos().PedirTexto("Talmera", "Informe um novo dia ");
  // A cancelled prompt changes nothing, and neither does an EAbortar, after which the summary
  // isn't redrawn.
  if (!dia) return;
  try {
    fechamento_.AlterarDia(*dia);
  } catch (const EAbortar&) {
    return;
  }
  MostrarResumo();
}

bool Tf_fechamento::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(alvo)) {
    // Selection is queued because a mouse click gives the focus first and then places the cursor,
    // which would undo a selection made at once. Returning false lets the field handle the event
    // as usual.
    QMetaObject::invokeMethod(static_cast<QLineEdit*>(alvo), &QLineEdit::selectAll, Qt::QueuedConnection);
    return false;
  }
  if (alvo == ui->gridPrazo && evento->type() == QEvent::KeyPress) {
    int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      // Enter on a term moves on to the discount rate, the next thing to fill in.
      ui->ed_AliqDesconto->setFocus(Qt::TabFocusReason);
      return true;
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

void Tf_fechamento::reject() {
  // Set before the test below, so it is on even when the wizard refuses to close.
  SincronizacaoPendente = true;
  // A concluded sale is gone from the draft tables: while its fiscal
  // document is issued the wizard stays, and closes only as concluded.
  if (fechamento_.Concluida) return;
  QDialog::reject();
}
