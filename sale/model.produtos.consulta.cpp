/*
 * Looks up one product's price for a typed or scanned code. ConsultarPreco gets the price table
 * from the session, lets MontarConsultaPreco fill the query, and turns the first row into display
 * texts.
 */
#include "model.produtos.consulta.h"

#include "formatacao.h"
#include "model.venda.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

bool CaractereCodigoConsultaPreco(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' || c == ',';
}

// A short code such as "1234" is compared with p.id and the three barcodes; a 13-digit one with
// the barcodes only. The inner joins leave out a product that has no price in the table.
void MontarConsultaPreco(TSQLQuery& q, const std::string& codigo, int tabelaPrecoId) {
  q.Reiniciar();
  q.SQL.Add("select p.id as produto_id, p.descricao, p.gtin, p.referencia, p.ativo,")
      .Add("  pu.un as medida_descricao, pc.descricao as n_colecao, pu.id as unidade_medida_id,")
      .Add("  ppv.valor, tp.descricao as n_tabela")
      .Add("from produtos p")
      .Add("  inner join produtos_preco_venda ppv on ppv.produto_id = p.id and ppv.tabela_id = :tabela_id")
      .Add("  inner join tabela_preco tp on tp.id = ppv.tabela_id")
      .Add("  left join produtos_unidades pu on pu.id = p.unidade_id")
      .Add("  left join produtos_colecoes pc on pc.id = p.colecao_id")
      .Add("where 1 = 1")
      .Add("  and (" + std::string(codigo.size() < kTamanhoMinimoSoGtin ? "p.id = :codigo or " : ""))
      .Add("    p.gtin = :codigo or p.gtin_interno = :codigo or p.gtin_grade = :codigo)")
      .Add("order by 2")
      .Add("limit 1");
  q.ParamByName("tabela_id") = tabelaPrecoId;
  // One binding serves every place where :codigo appears.
  q.ParamByName("codigo") = codigo;
}

TResultadoConsultaPreco ConsultarPreco(const std::string& codigo) {
  // Read before the connection opens, since this call may wait for the operator.
  const int tabela = Sessao->GetTabelaPrecoId();
  PrepararIndicesVenda();
  TResultadoConsultaPreco r;
  double valor = 0;
  {
    // Lives only in this block, so the values are copied out before it closes.
    TConexao c;
    MontarConsultaPreco(c.Query3, codigo, tabela);
    c.Query3.Open();
    r.Encontrado = !c.Query3.IsEmpty();
    if (r.Encontrado) {
      r.Descricao = c.Query3.FieldByName("descricao").AsString();
      valor = c.Query3.FieldByName("valor").AsFloat();
    }
  }
  if (!r.Encontrado) {
    r.Descricao = kMsgProdutoNaoEncontrado;
    return r;
  }
  r.Preco = FormatFloat(Sessao->GetMascaraTotalizador(true), valor);
  return r;
}
