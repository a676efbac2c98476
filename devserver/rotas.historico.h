// How a product was sold to a customer before, across the chain's stores:
//   POST vendas/item/historico  {clienteID, produtoID, dataEmissao: "yyyy-mm-dd"}
//        -> {resultado: [{id, data_emissao, documento, n_vendedor, produto_id,
//           descricao, quantidade, valor_final, vl_produtos, n_unidade}]},
//           newest first
// The rows come from the past sales of vendas_servidor.json (data folder)
// and from the sales the terminals uploaded; a cancelled sale or item is
// left out.
#ifndef DEVSERVER_ROTAS_HISTORICO_H
#define DEVSERVER_ROTAS_HISTORICO_H

#include <string>

#include "loja.h"

namespace devserver {

struct TRespostaHistorico {
  int status = 200;
  json corpo;
};

TRespostaHistorico AtenderHistoricoItem(const TLoja& loja, const std::string& pastaDados, const std::string& corpo);

}  // namespace devserver

#endif
