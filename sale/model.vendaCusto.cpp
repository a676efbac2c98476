/*
 * Reads a sale's open items in one query and builds the list and both totals in a single pass; no
 * matching rows give an empty list and zero totals.
 */
#include "model.vendaCusto.h"

#include "zub.conexao.h"

TAnaliseCusto CarregarAnaliseCusto(int64_t vendaId) {
  TConexao c;
  TSQLQuery& q = c.Query3;
  q.SQL.Add("select produto_id, descricao, vl_produtos, ")
      .Add(" (custo_unitario*quantidade) custo ")
      .Add(" from venda_itens where hibrido_venda_id = :venda")
      .Add(" and (status is null  or status = 'rascunho' )")
      .Add(" order by descricao");
  q.ParamByName("venda") = vendaId;
  q.Open();
  TAnaliseCusto a;
  for (q.First(); !q.Eof(); q.Next()) {
    TItemCusto i;
    i.ProdutoId = q.FieldByName("produto_id").AsInteger();
    i.Descricao = q.FieldByName("descricao").AsString();
    i.ValorFinal = q.FieldByName("vl_produtos").AsFloat();
    // Already multiplied by quantity in the query: 3 units at 2.50 arrive as 7.50.
    i.Custo = q.FieldByName("custo").AsFloat();
    i.Lucro = i.ValorFinal - i.Custo;
    // Converted before adding, so the totals don't accumulate in double.
    a.TotalVenda += ParaCurrency(i.ValorFinal);
    a.TotalCusto += ParaCurrency(i.Custo);
    a.Itens.push_back(std::move(i));
  }
  return a;
}
