// What the sale's closing and the pre-sale's closing share: the amount
// fields (the delivery fee, the discount and surcharge as rate and value, and
// the down payment), shown from the closing arithmetic, read back into it and
// focused by its answer; and the grid of payment terms.
#ifndef SALE_GUI_CAMPOS_FECHAMENTO_H
#define SALE_GUI_CAMPOS_FECHAMENTO_H

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dialogos.h"
#include "jsonpack.h"
#include "model.fechamento.calculo.h"
#include "talmera_pdv.sessao.h"

class QLineEdit;
class QTableWidget;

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
  // Reads the fields into the calculation: a value the operator changed is
  // typed input; an unchanged one leaves the calculation as it was.
  void Aplicar(TCalculoFechamento& calculo) const;
  // Focuses and selects the field that a refusal reset.
  void Focar(TCampoFechamento campo) const;
};

// The field's amount, 0 when it does not read as one.
double LerValorCampo(QLineEdit* campo);

// The terms' grid: one description a row across the whole width, no row
// numbers; aoEscolher gets the row the operator moves to.
void PrepararGradePrazos(QTableWidget* grade, std::function<void(int linha)> aoEscolher);
// Fills the rows from the terms and selects the current one (-1: none).
void MostrarGradePrazos(QTableWidget* grade, const std::vector<TPrazoFechamento>& prazos, int atual);

// Opens a closing form modally on the sale its opener names (VendaId, and
// the amounts TotalSemPromocao and TotalPromocao); TSessao.RetornoId reads
// "true" afterwards when the sale was concluded.
template <class TFormFechamento>
void AbrirFechamentoModal(const TJsonObject& argumentos) {
  {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  auto form = std::make_unique<TFormFechamento>(ArgumentoId(argumentos, "VendaId"),
                                                ArgumentoValor(argumentos, "TotalSemPromocao"),
                                                ArgumentoValor(argumentos, "TotalPromocao"));
  form->exec();
  if (form->Concluida()) {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "true";
  }
}

#endif
