/*
 * Carries the amounts of a closing between its line edits and TCalculoFechamento, and fills the
 * grid of payment terms. Mostrar formats the calculation into the fields, Aplicar reads them back
 * through LerValorCampo, and Focar goes to the field named by a TCampoFechamento. The field
 * pointers must all be set before these are called.
 */
#include "gui.campos.fechamento.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

#include "funcoes.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void TCamposFechamento::Mostrar(const TCalculoFechamento& c, const TPrazoFechamento* prazo) const {
  entrega->setText(Q(FormatarTotalizador(c.Entrega)));
  valorDesconto->setText(Q(FormatarTotalizador(c.ValorDesconto)));
  acrescimo->setText(Q(FormatarTotalizador(c.Acrescimo)));
  valorEntrada->setText(Q(FormatarTotalizador(c.CampoEntrada)));
  aliqDesconto->setText(Q(FormatarPercentual(c.AliqDesconto)));
  aliqAcrescimo->setText(Q(FormatarPercentual(c.AliqAcrescimo)));
  // With no term chosen, the down payment is locked and the surcharge stays open.
  valorEntrada->setEnabled(prazo && prazo->Crediario);
  bool acrescimoDoPrazo = prazo && prazo->AcrescimoDefault();
  acrescimo->setEnabled(!acrescimoDoPrazo);
  aliqAcrescimo->setEnabled(!acrescimoDoPrazo);
}

void TCamposFechamento::Aplicar(TCalculoFechamento& c) const {
  // Both sides go through ParaCurrency, so a tiny floating-point difference does not count as an
  // edit.
  auto mudou = [](QLineEdit* e, double atual) { return ParaCurrency(LerValorCampo(e)) != ParaCurrency(atual); };
  c.Entrega = LerValorCampo(entrega);
  c.CampoEntrada = LerValorCampo(valorEntrada);
  if (mudou(aliqDesconto, c.AliqDesconto)) c.DigitarAliquotaDesconto(LerValorCampo(aliqDesconto));
  if (mudou(valorDesconto, c.ValorDesconto)) c.DigitarDesconto(LerValorCampo(valorDesconto));
  if (mudou(aliqAcrescimo, c.AliqAcrescimo)) c.DigitarAliquotaAcrescimo(LerValorCampo(aliqAcrescimo));
  if (mudou(acrescimo, c.Acrescimo)) c.DigitarAcrescimo(LerValorCampo(acrescimo));
}

void TCamposFechamento::Focar(TCampoFechamento campo) const {
  QLineEdit* e = nullptr;
  switch (campo) {
    case TCampoFechamento::Entrega: e = entrega; break;
    case TCampoFechamento::AliqDesconto: e = aliqDesconto; break;
    case TCampoFechamento::ValorDesconto: e = valorDesconto; break;
    case TCampoFechamento::AliqAcrescimo: e = aliqAcrescimo; break;
    case TCampoFechamento::Acrescimo: e = acrescimo; break;
    case TCampoFechamento::ValorEntrada: e = valorEntrada; break;
    // Returns here because no field was picked and the pointer is still null.
    case TCampoFechamento::Nenhum: return;
  }
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();
}

// Only a conversion failure becomes 0; any other exception reaches the caller.
double LerValorCampo(QLineEdit* campo) {
  try {
    return TextoParaFloat(campo->text().toStdString());
  } catch (const EConversao&) {
    return 0;
  }
}

void PrepararGradePrazos(QTableWidget* grade, std::function<void(int linha)> aoEscolher) {
  grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  grade->verticalHeader()->hide();
  // The grid is also the connection's context, so the handler goes away with it. Qt reports row -1
  // when no cell is current, and aoEscolher receives that too.
  QObject::connect(grade, &QTableWidget::currentCellChanged, grade,
                   [aoEscolher = std::move(aoEscolher)](int linha) { aoEscolher(linha); });
}

void MostrarGradePrazos(QTableWidget* grade, const std::vector<TPrazoFechamento>& prazos, int atual) {
  grade->setRowCount(static_cast<int>(prazos.size()));
  for (size_t i = 0; i < prazos.size(); ++i) {
    auto* item = grade->item(static_cast<int>(i), 0);
    // Cells are created once and reused on later fills; the grid owns them.
    if (!item) grade->setItem(static_cast<int>(i), 0, item = new QTableWidgetItem);
    item->setText(Q(prazos[i].Descricao));
  }
  // Moving the current cell fires the handler set in PrepararGradePrazos, just as the operator's
  // move does; a row already current is left alone.
  if (atual >= 0 && grade->currentRow() != atual) grade->setCurrentCell(atual, 0);
}
