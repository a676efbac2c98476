#include "gui.campos.fechamento.h"

#include <QLineEdit>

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
  valorEntrada->setEnabled(prazo && prazo->Crediario);
  bool acrescimoDoPrazo = prazo && prazo->AcrescimoDefault();
  acrescimo->setEnabled(!acrescimoDoPrazo);
  aliqAcrescimo->setEnabled(!acrescimoDoPrazo);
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
    case TCampoFechamento::Nenhum: return;
  }
  e->setFocus(Qt::OtherFocusReason);
  e->selectAll();
}

double LerValorCampo(QLineEdit* campo) {
  try {
    return TextoParaFloat(campo->text().toStdString());
  } catch (const EConversao&) {
    return 0;
  }
}
