/*
 * Lists the items of a conditional with a tick on each row and passes the rows to
 * FaturarItensCondicional on confirmation. AbrirModal prepares the import and opens the screen,
 * which keeps the rows in itens_ and the ticked quantity in QuantidadeSelecionada. Confirmar runs
 * in two steps, first switching itself off and then calling Inserir by timer; meanwhile the
 * disabled ac_confirma serves as the busy flag that reject() also obeys.
 */
#include "uf_selecionaItensCondicional.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include "dialogos.h"
#include "formatacao.h"
#include "formularios.qt.h"
#include "gui.condicional.h"
#include "talmera_pdv.sessao.h"
#include "ui_uf_selecionaItensCondicional.h"

namespace {

std::vector<TColunaJson> Colunas() {
  using T = TTipoColunaJson;
  return {{"seleciona", "", T::Marca, "", 30},
          {"produto_id", "Cod. Produto", T::Numero, "", 90},
          {"quantidade", "Qtde", T::Numero, Sessao->GetMascaraQuantidade(), 70},
          {"descricao", "Descrição", T::Texto, "", 320},
          {"status", "Status", T::Texto, "", 90},
          {"valor_unitario", "Valor", T::Numero, Sessao->GetMascaraUnitario(true), 90}};
}

}  // namespace

Tf_selecionaItensCondicional::Tf_selecionaItensCondicional(TImportacaoCondicional importacao, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::Tf_selecionaItensCondicional>()), importacao_(std::move(importacao)) {
  ui->setupUi(this);
  SemBotaoPadrao(this);
  HibridoVendaId = importacao_.VendaId;
  itens_ = new TModeloLinhasJson(Colunas(), this);
  itens_->Carregar(importacao_.Itens);
  ConfigurarGradeJson(ui->DBGrid1, itens_, Colunas());
  addActions({ui->ac_confirma, ui->ac_sair});
  {
    QSignalBlocker b(ui->ckMarcar);
    ui->ckMarcar->setChecked(true);
  }
  connect(ui->ckMarcar, &QCheckBox::toggled, this, &Tf_selecionaItensCondicional::MarcarTodos);
  connect(ui->ac_confirma, &QAction::triggered, this, &Tf_selecionaItensCondicional::Confirmar);
  connect(ui->btConfirma, &QPushButton::clicked, this, &Tf_selecionaItensCondicional::Confirmar);
  // reject is virtual, so this connection reaches the override below and its busy check.
  connect(ui->ac_sair, &QAction::triggered, this, &QDialog::reject);
  connect(ui->btSair, &QPushButton::clicked, this, &QDialog::reject);
  connect(itens_, &TModeloLinhasJson::marcaAlterada, this, [this](int linha, bool marcada) {
    double q = itens_->Linha(linha).F("quantidade");
    // Keeps a running sum instead of adding up the rows: with 5 selected, unticking a row of 2
    // leaves 3.
    QuantidadeSelecionada += marcada ? q : -q;
    AtualizarContadores();
  });
}

Tf_selecionaItensCondicional::~Tf_selecionaItensCondicional() = default;

TJsonArray Tf_selecionaItensCondicional::Itens() const { return itens_->Linhas(); }

void Tf_selecionaItensCondicional::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The running sum starts from the rows as loaded; from here on the ticks adjust it.
  QuantidadeSelecionada = ::QuantidadeSelecionada(itens_->Linhas());
  Importado = false;
  AtualizarContadores();
  if (itens_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(itens_->index(0, 0));
  ui->DBGrid1->setFocus();
}

// Reads QuantidadeSelecionada as it stands, so callers must update it first. The quantity of all
// rows is added up afresh on each call.
void Tf_selecionaItensCondicional::AtualizarContadores() {
  const std::string mascara = Sessao->GetMascaraQuantidade();
  double total = 0;
  TJsonArray linhas = itens_->Linhas();
  for (int i = 0; i < linhas.Count(); ++i) total += linhas.O(i).F("quantidade");
  ui->lblTotal->setText(QString::fromStdString("Total Itens: " + FormatFloat(mascara, total - QuantidadeSelecionada)));
  ui->lblSelecionado->setText(QString::fromStdString("Selecionado: " + FormatFloat(mascara, QuantidadeSelecionada)));
}

void Tf_selecionaItensCondicional::MarcarTodos(bool marcar) {
  TJsonArray linhas = itens_->Linhas();
  for (int i = 0; i < linhas.Count(); ++i) linhas.O(i).Put("seleciona", marcar);
  itens_->Atualizar();
  // Set outright, not adjusted, so the result doesn't depend on which rows were ticked before.
  QuantidadeSelecionada = marcar ? ::QuantidadeSelecionada(linhas) : 0;
  AtualizarContadores();
  if (itens_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(itens_->index(0, 0));
}

void Tf_selecionaItensCondicional::Confirmar() {
  // Off at once: a second F6 during the wait or the insertion does nothing.
  if (!ui->ac_confirma->isEnabled()) return;
  ui->ac_confirma->setEnabled(false);
  ui->btConfirma->setEnabled(false);
  // A tick the operator has just clicked settles before the rows are read.
  QTimer::singleShot(100, this, &Tf_selecionaItensCondicional::Inserir);
}

// Second half of Confirmar. An abort or error leaves fechar false and the screen open with its
// rows.
void Tf_selecionaItensCondicional::Inserir() {
  bool fechar = false;
  try {
    Importado = FaturarItensCondicional(importacao_, itens_->Linhas());
    // Reached whenever the call returns, even with false: the screen then closes too, and
    // Importado holds the result for the caller.
    fechar = true;
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  // Has to happen on failure too; with the action still disabled, neither Confirmar nor reject()
  // would do anything.
  ui->ac_confirma->setEnabled(true);
  ui->btConfirma->setEnabled(true);
  if (itens_->rowCount() > 0) ui->DBGrid1->setCurrentIndex(itens_->index(0, 0));
  if (fechar) accept();
}

// Esc and the window's close button also come through here in a QDialog, so they are held back
// during the wait as well.
void Tf_selecionaItensCondicional::reject() {
  // Once confirmed, the screen closes when the items are in.
  if (!ui->ac_confirma->isEnabled()) return;
  QDialog::reject();
}

void Tf_selecionaItensCondicional::AbrirModal(const TJsonObject& argumentos) {
  std::atomic<bool> parar{false};
  std::optional<TImportacaoCondicional> importacao;
  try {
    importacao = PrepararImportacaoCondicional(ArgumentoId(argumentos, "venda_id"),
                                               ArgumentoFlag(argumentos, "balcao"), RemotoDaTela(&parar));
  } catch (const EAbortar&) {
    return;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    return;
  }
  // An empty optional means there is nothing to import, and no screen opens. Otherwise the import
  // is moved into the form.
  if (importacao) AbrirFormModal<Tf_selecionaItensCondicional>(std::move(*importacao));
}
