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



#endif
