#include "gui.campos.fechamento.h"

#include <QLineEdit>

#include "funcoes.h"
#include "talmera_pdv.sessao.h"

namespace {

QString Dinheiro(double v) { return QString::fromStdString(FormatFloat(Sessao->GetMascaraTotalizador(false), v)); }
QString Percentual(double v) { return QString::fromStdString(FormatFloat(Sessao->GetMascaraPercentual(false), v)); }

}  // namespace

void TCamposFechamento::Mostrar(const TCalculoFechamento& c, const TPrazoFechamento* prazo) const {
  entrega->setText(Dinheiro(c.Entrega));
  valorDesconto->setText(Dinheiro(c.ValorDesconto));
  acrescimo->setText(Dinheiro(c.Acrescimo));
  valorEntrada->setText(Dinheiro(c.CampoEntrada));
  aliqDesconto->setText(Percentual(c.AliqDesconto));
  aliqAcrescimo->setText(Percentual(c.AliqAcrescimo));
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
