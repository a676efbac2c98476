/*
 * Gathers returned products into Devolucao, which holds the items and the total, and saves them
 * for a customer and a seller. Enter on the product code either looks it up or opens the search,
 * Inserir adds the product at the typed value, and MostrarItens redraws the grid from Devolucao. A
 * product picked in the search is kept in the shared session with its grade, read and written
 * under Sessao->Trava(). gravando_ blocks closing during a save, and fechando_ stops the person
 * checks while the dialog closes.
 */
#include "ufrmDevolucaoSemOrigem.h"

#include <QAction>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "dialogos.h"
#include "gui.textos.h"
#include "formatacao.h"
#include "frame.cliente.localiza.h"
#include "gui.entertab.h"
#include "model.produtos.pesquisa.h"
#include "talmera_pdv.sessao.h"
#include "ui_ufrmDevolucaoSemOrigem.h"

TfrmDevolucaoSemOrigem::TfrmDevolucaoSemOrigem(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmDevolucaoSemOrigem>()) {
  ui->setupUi(this);
  ui->frameCliente->Rotulo()->setText("Cliente");
  ui->frameVendedor->Rotulo()->setText("Vendedor");
  ui->frameVendedor->SetApenasColaboradores(true);
  ui->gridItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  enterTab_ = new TEnterTab(this);
  // Enter has its own action in these two, handled in eventFilter, instead of moving to the next
  // field.
  enterTab_->Ignorar(ui->ed_ProdutoID);
  enterTab_->Ignorar(ui->bt_inserir);
  // The casts give the braced list a single element type; with mixed widget pointers the loop
  // would not compile.
  for (QObject* o : {static_cast<QObject*>(ui->frameCliente->CampoCodigo()),
                     static_cast<QObject*>(ui->frameVendedor->CampoCodigo()), static_cast<QObject*>(ui->ed_ProdutoID),
                     static_cast<QObject*>(ui->edtValor), static_cast<QObject*>(ui->bt_inserir)})
    o->installEventFilter(this);
  addAction(ui->acGravar);
  connect(ui->acGravar, &QAction::triggered, this, &TfrmDevolucaoSemOrigem::Gravar);
  connect(ui->bt_gravar, &QPushButton::clicked, this, &TfrmDevolucaoSemOrigem::Gravar);
  connect(ui->bt_fechar, &QPushButton::clicked, this, &TfrmDevolucaoSemOrigem::reject);
  connect(ui->bt_inserir, &QPushButton::clicked, this, &TfrmDevolucaoSemOrigem::Inserir);
  connect(ui->bt_buscar, &QPushButton::clicked, this, &TfrmDevolucaoSemOrigem::EnterNoCodigo);
}

TfrmDevolucaoSemOrigem::~TfrmDevolucaoSemOrigem() = default;

void TfrmDevolucaoSemOrigem::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Devolucao.AtualizarTotais();
  MostrarItens();
  ui->edtValor->setText("0,00");
  ui->frameCliente->CampoCodigo()->setFocus();
}

// Turns an aborted search into a plain false, so the event filter treats it like a person not
// found.
bool TfrmDevolucaoSemOrigem::ValidarPessoa(TframePessoaGet* frame) {
  try {
    return frame->Localizar();
  } catch (const EAbortar&) {
    return false;
  }
}

bool TfrmDevolucaoSemOrigem::eventFilter(QObject* alvo, QEvent* evento) {
  const bool cliente = alvo == ui->frameCliente->CampoCodigo(), vendedor = alvo == ui->frameVendedor->CampoCodigo();
  // Closing takes the focus out of the field as well; without fechando_ that would start a person
  // search on the way out.
  if ((cliente || vendedor) && evento->type() == QEvent::FocusOut && isVisible() && !fechando_) {
    const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
    TframePessoaGet* frame = cliente ? ui->frameCliente : ui->frameVendedor;
    if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason && !ValidarPessoa(frame))
      QTimer::singleShot(0, frame->CampoCodigo(), [frame] { frame->CampoCodigo()->setFocus(); });
  }
  if (alvo == ui->ed_ProdutoID && evento->type() == QEvent::FocusIn) {
    // Entering the code field forgets the last pick, so its grade can't stick to a code typed
    // afterwards.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
    Sessao->RetornoComplemento.clear();
  }
  if (alvo == ui->edtValor && evento->type() == QEvent::FocusIn)
    QTimer::singleShot(0, ui->edtValor, [this] { ui->edtValor->selectAll(); });
  if (evento->type() == QEvent::KeyPress) {
    const int tecla = static_cast<QKeyEvent*>(evento)->key();
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
      if (alvo == ui->ed_ProdutoID) {
        EnterNoCodigo();
        // Consumed, so the dialog doesn't also take Enter for its default button.
        return true;
      }
      if (alvo == ui->bt_inserir) {
        Inserir();
        return true;
      }
    }
  }
  return QDialog::eventFilter(alvo, evento);
}

// With a code, looks the product up; with an empty field, opens the search and brings the pick
// back into the field, where another Enter looks it up.
void TfrmDevolucaoSemOrigem::EnterNoCodigo() {
  const std::string codigo = Trim(ui->ed_ProdutoID->text().toStdString());
  if (!codigo.empty()) {
    std::string retorno, grade;
    {
      // Both values are copied under one lock, so they belong together, and the lock is released
      // before the lookup.
      std::lock_guard l(Sessao->Trava());
      retorno = Trim(Sessao->RetornoId);
      grade = Sessao->RetornoComplemento;
    }
    // The grade counts for the picked code alone: after picking "15", Enter on "15" sends its
    // grade, while "16" goes with an empty one.
    BuscarProduto(codigo, codigo == retorno ? grade : "");
    return;
  }
  TEscolhaProduto escolha = AbrirPesquisaProdutos(0);
  {
    // The pick stays in the session for the next Enter, with its grade.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = escolha.Id;
    Sessao->RetornoComplemento = escolha.Complemento;
  }
  if (escolha.Escolheu()) {
    ui->ed_ProdutoID->setText(Q(escolha.Id));
    // Description and value belong to the previous product until the new code is looked up.
    ui->edt_descricao->clear();
    ui->edtValor->setText(Q(FormatFloat(Sessao->GetMascaraTotalizador(false), 0)));
  }
  ui->ed_ProdutoID->setFocus();
  ui->ed_ProdutoID->selectAll();
}

void TfrmDevolucaoSemOrigem::BuscarProduto(const std::string& codigo, const std::string& grade) {
  try {
    // On false the fields and the focus stay as they are; an abort returns to the code with its
    // text selected for retyping.
    if (!Devolucao.BuscarProduto(codigo, grade)) return;
  } catch (const EAbortar&) {
    ui->ed_ProdutoID->setFocus();
    ui->ed_ProdutoID->selectAll();
    return;
  }
  ui->edt_descricao->setText(Q(Devolucao.ProdutoAtual.S("descricao")));
  ui->edtValor->setText(Q(FormatFloat(Sessao->GetMascaraTotalizador(false), Devolucao.ProdutoAtual.F("valor_unitario"))));
  ui->edtValor->setFocus();
}

void TfrmDevolucaoSemOrigem::Inserir() {
  // The value as typed, without the thousands points the mask may show.
  const auto recusa = Devolucao.Inserir(ui->edtValor->text().toStdString());
  if (recusa == TDevolucaoSemOrigem::TRecusa::Produto) {
    ui->ed_ProdutoID->setFocus();
    ui->ed_ProdutoID->selectAll();
    return;
  }
  if (recusa == TDevolucaoSemOrigem::TRecusa::Valor) {
    ui->edtValor->setFocus();
    ui->edtValor->selectAll();
    return;
  }
  ui->ed_ProdutoID->clear();
  ui->edt_descricao->clear();
  ui->edtValor->clear();
  {
    std::lock_guard l(Sessao->Trava());
    // The pick has been used; left in the session, its grade could be applied to a later entry of
    // the same code.
    Sessao->RetornoId.clear();
    Sessao->RetornoComplemento.clear();
  }
  MostrarItens();
  ui->ed_ProdutoID->setFocus();
}

// Rebuilds the whole grid from Devolucao.Itens, setting the row count first because setItem needs
// existing rows.
void TfrmDevolucaoSemOrigem::MostrarItens() {
  const std::string qtde = Sessao->GetMascaraQuantidade(), unitario = Sessao->GetMascaraUnitario(true),
                    total = Sessao->GetMascaraTotalizador(true);
  ui->gridItens->setRowCount(Devolucao.Itens.Count());
  for (int i = 0; i < Devolucao.Itens.Count(); ++i) {
    TJsonObject l = Devolucao.Itens.O(i);
    const QString celulas[] = {QString::number(l.I("produto_id")), Q(l.S("descricao")), Q(l.S("n_marca")),
                               Q(l.S("n_unidade")), Q(FormatFloat(qtde, l.F("quantidade"))),
                               Q(FormatFloat(unitario, l.F("valor_unitario"))), Q(FormatFloat(total, l.F("sub_total")))};
    // The count must match the seven cells above; columns 4 to 6 hold quantity, unit value and
    // subtotal, aligned right.
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(celulas[c]);
      if (c >= 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      // The table takes ownership of the new item and deletes the one it replaces.
      ui->gridItens->setItem(i, c, item);
    }
  }
  if (Devolucao.Itens.Count() > 0) ui->gridItens->selectRow(0);
  ui->edtTotal->setText(Q(FormatFloat(total, CurrencyParaDouble(Devolucao.TotalDevolucao))));
}

void TfrmDevolucaoSemOrigem::Gravar() {
  if (gravando_) return;
  // Set before the save, so a second F6 or a reject() arriving before Devolucao.Gravar returns is
  // ignored.
  gravando_ = true;
  ui->acGravar->setEnabled(false);
  ui->bt_gravar->setEnabled(false);
  const bool gravado = Devolucao.Gravar(ui->frameCliente->GetPessoaId(), ui->frameVendedor->GetPessoaId());
  gravando_ = false;
  // A refusal was shown: the pieces stay for another try.
  if (!gravado) {
    ui->acGravar->setEnabled(true);
    ui->bt_gravar->setEnabled(true);
    return;
  }
  // Set before accept, which hides the dialog and may send a FocusOut to a person field.
  fechando_ = true;
  QDialog::accept();
}

// The Fechar button, Esc and the window's close button all lead here. Answering no leaves the
// dialog as it was, and fechando_ is set after the answer so the person checks go on working in
// that case.
void TfrmDevolucaoSemOrigem::reject() {
  if (gravando_) return;
  if (!dialogos().Perguntar("Cancelar Operacao", TTipoMensagem::Informacao)) return;
  fechando_ = true;
  QDialog::reject();
}
