// Closing a sale on a pre-sale terminal: the salesperson picks the term and
// the discounts, types the order-ticket number (comanda), and the sale goes
// to the server as a pre-sale ({"preVenda": ...} in the upload queue) and
// leaves this terminal. The spread of the sale-level amounts over the items,
// the totals, the queue row and the deletes are one transaction: a failure
// leaves the draft as it was and nothing queued.
//
// The pre-sale form is a thin layer over this class; the arithmetic of the
// discounts and the term is the closing wizard's (TCalculoFechamento).
#ifndef SALE_MODEL_FECHAMENTO_PREVENDA_H
#define SALE_MODEL_FECHAMENTO_PREVENDA_H

#include <cstdint>
#include <string>
#include <vector>

#include "jsonpack.h"
#include "model.fechamento.calculo.h"

class TFechaPreVenda {
 public:
  // Set by the caller before Carregar: the sale's local key (hibrido_id).
  int64_t VendaId = 0;
  double TotalSemPromocao = 0;
  double TotalPromocao = 0;

  TCalculoFechamento Calculo;
  std::vector<TPrazoFechamento> Prazos;
  int PrazoAtual = -1;  // index into Prazos
  std::string Observacao;
  TJsonObject DadosPreVenda;
  bool Concluida = false;

  // What the form shows when it opens: the terms, the sale's term and
  // note, then the first calculation. "Venda Invalida" when the sale is gone.
  void Carregar();
  void CarregarPrazos();
  void CarregarDadosVenda();
  const TPrazoFechamento* Prazo() const;
  TCampoFechamento SelecionarPrazo(int indice);
  // The discounts, the surcharge and every term's plan line; the result
  // names the field a refusal reset.
  TCampoFechamento Calcular();

  // F6: asks the comanda; Cancel leaves everything as it was (false). Then
  // the spread, the totals and the sending, all or nothing.
  bool Concluir();
  // The sale's discount (with the term's), surcharge and delivery fee over
  // its open items, as rates of their bases.
  void RatearPreVenda();
  // The item sums (cancelled items aside) into DadosPreVenda and the sale row.
  void CalcularTotais(const std::string& comanda);
  // The queue row {"preVenda": sale, itens, serie_fiscal, log}, then the
  // local rows go.
  void EnviarPreVenda();
  // Closing without sending: the note and the term stay on the open sale.
  void SalvarAoFechar();
};

#endif
