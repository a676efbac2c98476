// The product screen's cost on request: the supervisor release that guards
// viewing a product's cost (kind 8, referent "0"), the request of the
// server's cost (made on a worker thread: nothing here touches the screen
// or holds a lock across it) and what the cost label shows afterwards.
#ifndef SALE_MODEL_PRODUTO_INFO_H
#define SALE_MODEL_PRODUTO_INFO_H

#include <optional>
#include <string>

#include "model.resposta.servidor.h"

inline constexpr const char* kTextoVerCusto = "VER CUSTO";

// Asks the release; true when granted.
bool LiberarVerCusto(const std::string& produtoId, const std::string& descricao);

using TRespostaCusto = TRespostaServidor;

// GET vendas/item/<id>/custo (kind 4, Bearer). Never raises.
TRespostaCusto RequisitarCustoProduto(const std::string& produtoId);

// On the screen's thread: resultado.custo_markup with the unit-price mask
// and the currency; a failure shows the reply's msg (else the reply text)
// and gives nothing.
std::optional<std::string> TextoCustoProduto(const TRespostaCusto& resposta);

#endif
