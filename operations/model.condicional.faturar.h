// Invoicing the items of a conditional sale or a reservation into the open
// draft sale: the checks and the number prompt of the sale screen's import,
// the rows the selection screen offers, and the import itself, in one
// transaction (items and header), so a failure leaves the sale as it was.
#ifndef OPERATIONS_MODEL_CONDICIONAL_FATURAR_H
#define OPERATIONS_MODEL_CONDICIONAL_FATURAR_H

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "jsonpack.h"

// The selection screen, opened by name by the sale screen with "venda_id"
// (0: no draft open) and "balcao" ("true" on the counter layout).
inline const char* const kTelaFaturarCondicional = "Tf_selecionaItensCondicional";

struct TImportacaoCondicional {
  int64_t VendaId = 0;
  int64_t CondicionalId = 0;
  // cliente_id, tipo_operacao, canal_venda_id, vendedor_id of the conditional
  TJsonObject Cabecalho;
  // One row per item not held by an open draft, seleciona true.
  TJsonArray Itens;
};

// The import up to the selection: the till or pre-sale check (checkout
// layout), the open draft ("Nenhuma Venda Iniciada"), the number (above 0),
// the items to invoice (a refusal ends here after its box) and the
// customer check ("Cliente Condicional Diverge Cliente selecionado na
// venda"). Nothing when the action ends; a conditional with nothing left
// to invoice ends it quietly.
std::optional<TImportacaoCondicional> PrepararImportacaoCondicional(
    int64_t vendaId, bool balcao, const std::function<void(const std::function<void()>&)>& remoto = {});

// Conditional item ids on rows of any open draft of this terminal.
std::set<int64_t> ItensCondicionalEmRascunho();

// The quantities of the rows whose seleciona is true.
double QuantidadeSelecionada(const TJsonArray& linhas);

// Inserts every selected row into the sale and, when at least one was, sets
// the header's modalidade_id (3 condicional, 4 reserva), canal_venda_id,
// cliente_id and vendedor_id: one transaction. True when items went in; a
// failure raises, and nothing of the import stays.
bool FaturarItensCondicional(const TImportacaoCondicional& importacao, const TJsonArray& linhas);

#endif
