/*
 * Fills the selector lists from the local database, one item per row, and then sets the entry each
 * list starts on.
 */
#include "model.selecao.h"

#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

TListaSelecao CarregarEmpresas(bool comConsolidado) {
  TListaSelecao lista;
  if (comConsolidado) lista.Itens.push_back({kIdConsolidado, kTextoConsolidado});
  TConexao c;
  c.Query.Close();
  c.Query.SQL.Clear();
  c.Query.SQL.Add("select * from empresa ");
  c.Query.Open();
  for (c.Query.First(); !c.Query.Eof(); c.Query.Next())
    lista.Itens.push_back({c.Query.FieldByName("id").AsInteger(), c.Query.FieldByName("nomeresumido").AsString()});
  // The loop left the cursor past the last row, so it goes back before the id is read: with
  // companies 3 and 7, 3 is selected, even when Consolidado heads the list.
  c.Query.First();
  if (!c.Query.IsEmpty()) lista.Selecionado = c.Query.FieldByName("id").AsInteger();
  return lista;
}

TListaSelecao CarregarTabelasPreco() {
  TListaSelecao lista;
  {
    TConexao c;
    c.Query.Close();
    c.Query.SQL.Clear();
    // The sync stores JSON booleans as the text 'true' or 'false', hence the quoted comparison.
    c.Query.SQL.Add("select id, descricao from tabela_preco").Add(" where ativo = 'true' ").Add(" order by descricao");
    c.Query.Open();
    for (c.Query.First(); !c.Query.Eof(); c.Query.Next())
      lista.Itens.push_back({c.Query.FieldByName("id").AsInteger(), c.Query.FieldByName("descricao").AsString()});
  }
  // Asked with no connection held: the session may open the chooser.
  lista.Selecionado = Sessao->GetTabelaPrecoId();
  return lista;
}

std::string TextoChaveSelecao(int64_t id) { return id == 0 ? "" : std::to_string(id); }
