// How a product was sold to a customer before, as the server lists it: the
// request of the item-history window and the rows of its reply. Runs on the
// caller's thread (the window: a worker).
#ifndef SALE_MODEL_HISTORICOITEM_H
#define SALE_MODEL_HISTORICOITEM_H

#include <string>

#include "jsonpack.h"

// {clienteID, produtoID, dataEmissao: "yyyy-mm-dd"}, all texts.
TJsonObject CorpoHistoricoItem(const std::string& clienteId, const std::string& produtoId,
                               const std::string& dataEmissao);

struct TResultadoHistoricoItem {
  bool Ok = false;
  // {id, data_emissao, documento, n_vendedor, produto_id, descricao,
  //  quantidade, valor_final, vl_produtos, n_unidade} per earlier sale.
  TJsonArray Linhas;
  // What to show when the request failed: the server's msg, else
  // "Verifique sua conexão com internet: " + the reply.
  std::string Mensagem;
};

// POST vendas/item/historico (base kind 4, Bearer).
TResultadoHistoricoItem BuscarHistoricoItem(const TJsonObject& corpo);

#endif
