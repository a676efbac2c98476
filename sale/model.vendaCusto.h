// Cost against price for an open draft sale, item by item, with the three
// totals of the cost-analysis window: read from the sale's local open
// items (a cancelled item is left out; an item without cost costs 0).
#ifndef SALE_MODEL_VENDACUSTO_H
#define SALE_MODEL_VENDACUSTO_H

#include <cstdint>
#include <string>
#include <vector>

#include "formatacao.h"

struct TItemCusto {
  int64_t ProdutoId = 0;
  std::string Descricao;
  double ValorFinal = 0;  // the item's vl_produtos
  double Custo = 0;       // custo_unitario x quantidade
  double Lucro = 0;       // ValorFinal - Custo
};

struct TAnaliseCusto {
  std::vector<TItemCusto> Itens;  // by description
  Currency TotalVenda = 0;
  Currency TotalCusto = 0;
  Currency TotalLucro() const { return TotalVenda - TotalCusto; }
};

// vendaId: the draft's local hibrido_id, as text.
TAnaliseCusto CarregarAnaliseCusto(int64_t vendaId);

#endif
