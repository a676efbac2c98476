// The product routes of the stand-in back end, from the store's products
// and produtos_servidor.json (data folder):
//   GET  vendas/item/<id>/custo      {resultado: {produto_id, custo_markup}}:
//        the file's custo_markup of the product, else its preco_custo_g;
//        404 {msg} for an unknown product
//   POST produto/estoque  {produtoID, gradeamentoID (optional)}
//        {resultado: [{n_produto, n_unidade, n_estoque, desc_grade,
//        desc_grade_item, desc_grade2, desc_grade_item2, saldo,
//        condicional}]}: the product's (or that variant's) stock at each
//        branch; 204 when the product has none; 400/404 {msg} for a body
//        without a product or an unknown one
#ifndef DEVSERVER_ROTAS_PRODUTO_H
#define DEVSERVER_ROTAS_PRODUTO_H

#include <map>
#include <string>

#include "loja.h"

namespace devserver {

struct TRespostaProduto {
  int status = 200;
  json corpo;  // null: no body (204)
};

// rota: "vendas/item/{id}/custo" or "produto/estoque".
TRespostaProduto AtenderProduto(const TLoja& loja, const std::string& pastaDados, const std::string& rota,
                                const std::map<std::string, std::string>& p, const std::string& corpo);

}  // namespace devserver

#endif
