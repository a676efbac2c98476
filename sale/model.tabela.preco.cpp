/*
 * Lists the active price tables for a chooser and hands the chosen id back as text in Sessao,
 * written under its lock because other readers share that field.
 */
#include "model.tabela.preco.h"

#include <mutex>

#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

std::vector<TTabelaPrecoAtiva> ListarTabelasPrecoAtivas() {
  std::vector<TTabelaPrecoAtiva> tabelas;
  TConexao c;
  c.Query.SQL.Add("select id, descricao ")
      .Add("from tabela_preco ")
      .Add(" where ativo = 'true' ")
      .Add("order by prioridade , descricao");
  c.Query.Open();
  for (c.Query.First(); !c.Query.Eof(); c.Query.Next())
    tabelas.push_back({c.Query.FieldByName("id").AsInteger(), c.Query.FieldByName("descricao").AsString()});
  return tabelas;
}

void DevolverTabelaPreco(int64_t id) {
  std::lock_guard l(Sessao->Trava());
  Sessao->RetornoId = std::to_string(id);
}
