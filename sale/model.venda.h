// Sale services: the item rows of a draft sale, the product lookup that
// feeds them, the price rules and the copy of a server sale into a draft.
#ifndef SALE_MODEL_VENDA_H
#define SALE_MODEL_VENDA_H

#include <cstdint>
#include <string>

// ------------------------------------------------------------ price rules
// Promotions, the quantity-above price and the terminal's alternative price
// never touch rows that ignore campaigns or belong to a kit; the last two
// only touch open rows. A rule that changes stored rows recomputes their
// goods value, cost, profit and ICMS base in the same transaction. Failing
// statements raise ESQL to the caller.
#include "jsonpack.h"

// Before the item is written: the newest valid promotion of the product in
// the item's table and the session's company gives its price or its rate
// (promocao_id, valor_final, unit vl_desconto, promocional).
void AplicarPromocao(TJsonObject item);
// Before the item is written: when the item, with what the sale already
// holds of the product, reaches its quantity threshold, it takes the
// quantity-above price.
void VerificarPrecoAcimaDe(TJsonObject item);
// After the item was written with the quantity-above price: every eligible
// row of its product in the sale takes it.
void AplicarPrecoAcimaDe(TJsonObject item);
// After a removal: when the product's quantity fell below its threshold,
// the rows that had the quantity-above price go back to the table price
// (the query is logged to sqlAcima.txt).
void RevisarPrecoAcimaDe(const std::string& vendaId, const std::string& produtoId);
// The terminal's threshold (quantity, or amount in alternative prices) over
// the sale's eligible rows: reached, they take their alternative price;
// with revisao and not reached, the rows that had it go back.
void AplicarValorAlternativoPDV(const std::string& vendaId, bool revisao);
// Counter layout: list price, discount, goods value, cost and profit of
// every row of the sale from its final price.
void RecalcularItens(const std::string& vendaId);



// ------------------------------------------------------- adding a product



// ---------------------------------------------- importing a server sale
// A sale recorded on the server (a pre-sale of another terminal, a budget,
// an earlier sale) copied into a new draft of this terminal: a new number
// of this terminal's series (model 3 DAV, 4 budget), status rascunho, fresh
// local keys.
//   importar false                  a plain copy (reopening a sale)
//   importar true, preVenda false   a budget: orcamento_id = its server id
//   importar true, preVenda true    a pre-sale: pre_venda_id = its server id
// The draft and its items are written in one transaction with the series
// counter: a failure leaves neither the draft nor a used number. Refusals
// are shown; both return whether the draft was written. Reloading the sale
// screen's tabs is the caller's.
#include <functional>

#include "jsonpack.h"

// Runs the piece of work that talks to the server; a form points it at a
// worker so that the screen stays alive. Empty: inline.
using TExecutarRemoto = std::function<void(const std::function<void()>&)>;

// GET vendas/<id>, then ImportarVenda with its resultado; a refusal shows
// the server's msg (or the reply text).
bool ImportarVendaServidor(int modelo, int64_t vendaId, bool importar, bool preVenda,
                           const TExecutarRemoto& remoto = {});
bool ImportarVenda(TJsonObject venda, int modelo, bool importar, bool preVenda);



#endif
