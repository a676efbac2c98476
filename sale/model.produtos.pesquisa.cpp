#include "model.produtos.pesquisa.h"

#include <mutex>

#include "dialogos.h"
#include "formatacao.h"
#include "indice.pesquisa.h"
#include "model.pessoa.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

bool SomenteAscii(const std::string& texto) {
  for (char c : texto)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The pattern with every letter beyond ASCII turned into "_" (any one
// character): it matches at least what the folded pattern matches.
std::string PadraoAscii(const std::string& padrao) {
  std::string r;
  for (char c : padrao) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80)
      r += c;
    else if (b >= 0xC0)
      r += '_';
  }
  return r;
}

// A LIKE filter on a text column that also matches the accented capitals
// of the catalogue ("açúcar" finds "AÇÚCAR"): SQLite's LIKE ignores case
// for ASCII letters only, so a text with other letters compares both sides
// through ansi_lower. An ASCII text gives the same matches with the plain
// LIKE (its letters never match an accented one, and the folding keeps
// every character a character). For the others a plain LIKE with "_" in
// place of each accented letter goes first, so that ansi_lower runs only
// on the rows that can match.
void FiltroTexto(TSQLQuery& q, const char* coluna, const std::string& parametro, const std::string& texto) {
  std::string padrao = AnsiLowerCase(PadraoPesquisa(texto));
  std::string col(coluna);
  if (!SomenteAscii(texto)) {
    q.SQL.Add(" and " + col + " like :" + parametro + "_ascii escape '\\'");
    q.ParamByName(parametro + "_ascii") = PadraoAscii(padrao);
    col = "ansi_lower(" + col + ")";
  }
  q.SQL.Add(" and " + col + " like :" + parametro + " escape '\\'");
  q.ParamByName(parametro) = padrao;
}

}  // namespace

namespace {

// The descriptions of a product row beyond its price table; the brand by
// its id, or, where the rows were chosen by a brand already, by the rowid
// chosen (a brand id held twice then gives its rows once, as the filter did).
void JuntarDescricoes(TLinhasSQL& sql, const char* marcaPorLinha = nullptr) {
  sql.Add("  left join produtos_subgrupos sg on sg.id = p.subgrupo_id")
      .Add("  left join produtos_grupos pg on pg.id = sg.grupo_id")
      .Add(marcaPorLinha ? "  left join produtos_marcas pm on pm.rowid = " + std::string(marcaPorLinha)
                         : std::string("  left join produtos_marcas pm on pm.id = p.marca_id"))
      .Add("  left join produtos_unidades pu on pu.id = p.unidade_id")
      .Add("  left join produtos_colecoes pc on pc.id = p.colecao_id")
      .Add("  left join lista_ncm ncm on ncm.ncm = p.ncm_id")
      .Add("  left join produtos_gradeamento fpg on fpg.id = p.gradeamento_id")
      .Add("  left join produtos_grades_itens pgi on pgi.id = fpg.grade_item_id")
      .Add("  left join produtos_grades_itens pgi2 on pgi2.id = fpg.grade_item2_id");
}

}  // namespace

void JuntarDescricoesProduto(TLinhasSQL& sql) {
  sql.Add("  join tabela_preco tp on tp.id = ppv.tabela_id");
  JuntarDescricoes(sql);
}

namespace {

// The rows the full-text index holds for the description and reference
// typed: a superset of what their LIKE filters keep.
void FiltroIndice(TSQLQuery& q, const TFiltroProdutos& filtro) {
  std::string expressao = ExpressaoIndicePesquisa("descricao", Trim(filtro.Descricao));
  const std::string referencia = ExpressaoIndicePesquisa("referencia", Trim(filtro.Referencia));
  if (!referencia.empty()) expressao += (expressao.empty() ? "" : " AND ") + referencia;
  if (expressao.empty()) return;
  q.SQL.Add(" and p.rowid in (select rowid from produtos_busca where produtos_busca match :busca)");
  q.ParamByName("busca") = expressao;
}

}  // namespace

// The rows are chosen, ordered and cut to the page on the product, its
// price and the brand filter alone; only the rows listed are then joined
// to their descriptions. Every join after the choice is a left join, so it
// drops no row, and a row it repeats (an id held twice) keeps its place in
// the order: the rows and their order are those of one statement joining
// everything before it orders.
void MontarPesquisaProdutos(TSQLQuery& q, const TFiltroProdutos& filtro, int tabelaPrecoId, bool comIndice) {
  q.Reiniciar();
  const bool porMarca = !Trim(filtro.Marca).empty();
  const std::string limite = "limit " + std::to_string(kLimitePesquisaProdutos);
  q.SQL.Add("select")
      .Add("  p.id, p.descricao, p.gtin, p.referencia, p.ativo, p.ncm_id as ncm, p.tipo_produto,")
      .Add("  sg.descricao as n_subgrupo, pg.descricao as n_grupo, trim(pm.descricao) as n_marca,")
      .Add("  pu.un as n_unidade, pc.descricao as n_colecao, p.saldo_disponivel as saldo, ppv.valor,")
      .Add("  tp.descricao as n_tabela, ncm.descricao as n_ncm, p.gradeamento_id,")
      .Add("  pgi.descricao as n_grade_1, pgi2.descricao as n_grade_2")
      .Add("from (select p.rowid as linha_p, ppv.rowid as linha_ppv, tp.rowid as linha_tp,")
      .Add(std::string(porMarca ? "    pm.rowid as linha_pm, " : "    ") + "ansi_lower(p.descricao) as ordem")
      .Add("  from produtos p")
      .Add("  join produtos_preco_venda ppv on ppv.produto_id = p.id and ppv.tabela_id = :tabela_id")
      .Add("  join tabela_preco tp on tp.id = ppv.tabela_id");
  if (porMarca) q.SQL.Add("  join produtos_marcas pm on pm.id = p.marca_id");
  q.SQL.Add("where p.ativo = 'true'");
  q.ParamByName("tabela_id") = tabelaPrecoId;
  if (comIndice) FiltroIndice(q, filtro);
  if (!Trim(filtro.Descricao).empty()) FiltroTexto(q, "p.descricao", "descricao", filtro.Descricao);
  if (!Trim(filtro.Gtin).empty()) {
    q.SQL.Add(" and p.gtin like :gtin escape '\\'");
    q.ParamByName("gtin") = PadraoPesquisa(filtro.Gtin);
  }
  if (porMarca) FiltroTexto(q, "pm.descricao", "marca", filtro.Marca);
  if (!Trim(filtro.CodigoProduto).empty()) {
    q.SQL.Add(" and p.id = :id");
    q.ParamByName("id") = Trim(filtro.CodigoProduto);
  }
  if (!Trim(filtro.Referencia).empty()) FiltroTexto(q, "p.referencia", "referencia", filtro.Referencia);
  q.SQL.Add("  order by ansi_lower(p.descricao), p.id, p.gradeamento_id")
      .Add("  " + limite + ") escolhidas")
      .Add("  cross join produtos p on p.rowid = escolhidas.linha_p")
      .Add("  cross join produtos_preco_venda ppv on ppv.rowid = escolhidas.linha_ppv")
      .Add("  cross join tabela_preco tp on tp.rowid = escolhidas.linha_tp");
  JuntarDescricoes(q.SQL, porMarca ? "escolhidas.linha_pm" : nullptr);
  q.SQL.Add("order by escolhidas.ordem, p.id, p.gradeamento_id").Add(limite);
}

void PesquisarProdutos(TConexao& conexao, const TFiltroProdutos& filtro, int& tabelaPrecoId) {
  if (Sessao->GetArmazenamentoId() == 0) MostrarErroAbortar(kMsgSemArmazenamento);
  if (tabelaPrecoId == 0) tabelaPrecoId = Sessao->GetTabelaPrecoId();
  if (tabelaPrecoId == 0) MostrarErroAbortar(kMsgSemTabelaPreco);
  MontarPesquisaProdutos(conexao.Query, filtro, tabelaPrecoId, AssegurarIndicePesquisa(dm->Conector()));
  conexao.Query.Open();
}

void DevolverProdutoPesquisa(int64_t id, int64_t gradeId) {
  std::lock_guard l(Sessao->Trava());
  Sessao->RetornoId = std::to_string(id);
  if (gradeId > 0) Sessao->RetornoComplemento = std::to_string(gradeId);
}

void DevolverProdutoSelecao(int64_t id, int64_t gradeId) {
  std::lock_guard l(Sessao->Trava());
  Sessao->RetornoId = std::to_string(id);
  Sessao->RetornoComplemento = std::to_string(gradeId);
}

namespace {

void LimparEscolha() {
  std::lock_guard l(Sessao->Trava());
  Sessao->RetornoId.clear();
  Sessao->RetornoComplemento.clear();
}

TEscolhaProduto LerEscolha() {
  std::lock_guard l(Sessao->Trava());
  return {Trim(Sessao->RetornoId), Trim(Sessao->RetornoComplemento)};
}

}  // namespace

TEscolhaProduto AbrirPesquisaProdutos(int tabelaPrecoId) {
  LimparEscolha();
  dialogos().AbrirModal("Tf_produtosPesquisa", TJsonObject().Put("TabelaPrecoId", tabelaPrecoId));
  return LerEscolha();
}

TEscolhaProduto EscolherVarianteProduto(const TJsonArray& variantes) {
  LimparEscolha();
  dialogos().AbrirModal("Tf_produtosPesquisaSelecao", TJsonObject().Put("itens", variantes));
  return LerEscolha();
}

std::string TextoRegistrosEncontrados(int quantidade) {
  return kTextoRegistrosEncontrados + std::to_string(quantidade);
}
