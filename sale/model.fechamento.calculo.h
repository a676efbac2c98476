// The arithmetic of closing a sale: the term's discount, the manual
// discount as a rate or a value, the surcharge, the delivery fee and the
// down payment; the amount to pay now, the store-credit amount, the plan
// line of each term and the instalments. No database and no widgets: the
// sale's closing wizard and the pre-sale closing share it.
#ifndef SALE_MODEL_FECHAMENTO_CALCULO_H
#define SALE_MODEL_FECHAMENTO_CALCULO_H

#include <string>
#include <vector>

#include "formatacao.h"
#include "relogio.h"

// One payment term (prazo_pagamento) as the closing uses it.
struct TPrazoFechamento {
  int Id = 0;
  std::string Descricao;     // the plan line shown in the term list
  std::string DisplayResumo; // the term's own description
  double AliqDesconto = 0;
  double AliqAcrescimo = 0;
  bool Crediario = false;
  int PrimeiroVencimento = 0;
  int VenciveisDe = 0;
  int NParcelas = 0;
  int MeioPagamentoId = 0;
  bool PermitirClienteDefault = false;
  bool Boleto = false;
  bool BoletoDigital = false;
  bool AcrescimoDefault() const { return AliqAcrescimo > 0; }
};

struct TParcelaFechamento {
  int Parcela = 0;
  std::string Documento;
  TDateTime Vencimento = 0;
  double Valor = 0;
};

// The edit that a refusal sends the operator back to.
enum class TCampoFechamento { Nenhum, Entrega, AliqDesconto, ValorDesconto, AliqAcrescimo, Acrescimo, ValorEntrada };

class TCalculoFechamento {
 public:
  // Set by the caller: the items at full price (base of the term's and the
  // manual discount) and the promotional items.
  double TotalSemPromocao = 0;
  double TotalPromocao = 0;

  // The operator's fields, as values.
  double Entrega = 0;
  double AliqDesconto = 0;
  double ValorDesconto = 0;
  double AliqAcrescimo = 0;
  double Acrescimo = 0;
  double CampoEntrada = 0;          // the down-payment field
  bool DescontoPorAliquota = false; // the manual discount was last typed as a rate

  // Results of CalcularDescontoAcrescimo.
  double DescontoPrazo = 0;
  double ValorEntrada = 0;   // the down payment: only for a store-credit term
  double ValorCrediario = 0; // "Total Pagar"
  double ValorPagar = 0;     // to be paid in the payment step
  double TotalGeral = 0;

  // The operator typed a surcharge (value or rate): it stays when the term
  // changes. A surcharge that came from a term goes with that term.
  void DigitarAcrescimo(double valor);
  void DigitarAliquotaAcrescimo(double aliquota);
  void DigitarDesconto(double valor);
  void DigitarAliquotaDesconto(double aliquota);

  // Recomputes everything for the term. A refusal is shown (dialogos) and
  // its field reset to 0; the result names the field to focus.
  TCampoFechamento CalcularDescontoAcrescimo(const TPrazoFechamento& prazo);

  // The term's line of the plan: "À Vista     (01 x R$ 90,00)".
  std::string LinhaPlano(const TPrazoFechamento& prazo) const;

  // The store-credit instalments of the term from today; none for another
  // term or without instalments. The first absorbs the rounding.
  std::vector<TParcelaFechamento> GerarParcelas(const TPrazoFechamento& prazo, TDateTime hoje,
                                                const std::string& serie, const std::string& documento) const;
  // "001-000042"
  static std::string DocumentoParcela(const std::string& serie, const std::string& documento);

 private:
  bool acrescimoDoPrazo_ = false;
};

#endif
