// The price-table chooser's rules: the active tables in the order the
// operator sees them, and the choice handed back through
// TSessao.RetornoId (which TSessao.GetTabelaPrecoId reads).
#ifndef SALE_MODEL_TABELA_PRECO_H
#define SALE_MODEL_TABELA_PRECO_H

#include <cstdint>
#include <string>
#include <vector>

struct TTabelaPrecoAtiva {
  int64_t Id = 0;
  std::string Descricao;
};

// ativo = 'true', by prioridade then descricao (the chooser's list and the
// sale screen's table boxes).
std::vector<TTabelaPrecoAtiva> ListarTabelasPrecoAtivas();

void DevolverTabelaPreco(int64_t id);

#endif
