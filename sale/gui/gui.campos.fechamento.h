// The amount fields that the sale's closing and the pre-sale's closing share:
// the delivery fee, the discount and surcharge as rate and value, and the
// down payment, shown from the closing arithmetic and focused by its answer.
#ifndef SALE_GUI_CAMPOS_FECHAMENTO_H
#define SALE_GUI_CAMPOS_FECHAMENTO_H

#include <memory>
#include <mutex>
#include <string>

#include "dialogos.h"
#include "jsonpack.h"
#include "model.fechamento.calculo.h"
#include "talmera_pdv.sessao.h"

class QLineEdit;

struct TCamposFechamento {
  QLineEdit* entrega = nullptr;
  QLineEdit* aliqDesconto = nullptr;
  QLineEdit* valorDesconto = nullptr;
  QLineEdit* aliqAcrescimo = nullptr;
  QLineEdit* acrescimo = nullptr;
  QLineEdit* valorEntrada = nullptr;

  // The values in the session's masks; the down payment only for a
  // store-credit term, the surcharge only when the term sets none.
  void Mostrar(const TCalculoFechamento& calculo, const TPrazoFechamento* prazo) const;
  // Focuses and selects the field that a refusal reset.
  void Focar(TCampoFechamento campo) const;
};

// The field's amount, 0 when it does not read as one.
double LerValorCampo(QLineEdit* campo);

// Opens a closing form modally on the sale its opener names (VendaId, and
// the amounts TotalSemPromocao and TotalPromocao); TSessao.RetornoId reads
// "true" afterwards when the sale was concluded.
template <class TFormFechamento>
void AbrirFechamentoModal(const TJsonObject& argumentos) {
  {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  auto form = std::make_unique<TFormFechamento>(ArgumentoIdTexto(argumentos, "VendaId"),
                                                ArgumentoValor(argumentos, "TotalSemPromocao"),
                                                ArgumentoValor(argumentos, "TotalPromocao"));
  form->exec();
  if (form->Concluida()) {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "true";
  }
}

#endif
