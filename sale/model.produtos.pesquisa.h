// The product search over the local tables and the pick protocol of the
// product dialogs: the filters the operator typed, the statement they
// give (every typed value bound, "%" and "_" searched as themselves, the
// accented capitals of Portuguese matched without regard to case), and the
// openers that show the search or the variant chooser by class name and
// read the choice back from TSessao.RetornoId / RetornoComplemento.
#ifndef SALE_MODEL_PRODUTOS_PESQUISA_H
#define SALE_MODEL_PRODUTOS_PESQUISA_H

#include <cstdint>
#include <string>

#include "jsonpack.h"

class TConexao;
class TSQLQuery;
class TLinhasSQL;

struct TFiltroProdutos {
  std::string Descricao;
  std::string Marca;
  std::string Referencia;
  std::string Gtin;
  std::string CodigoProduto;  // exact product id
};

// The most rows one search lists.
inline constexpr int kLimitePesquisaProdutos = 1000;

inline constexpr const char* kMsgSemArmazenamento = "Tabela de Armazenamento não informado(armazenamento_id)";
inline constexpr const char* kMsgSemTabelaPreco = "Tabela de Preço padrão não informado(tabela_preco_id)";
inline constexpr const char* kTextoRegistrosEncontrados = "Registro(s) Encontrado(s): ";

// Puts the search into q: active products with a price in the table, each
// grade variant its own row (id, descricao, gtin, referencia, n_marca,
// n_unidade, saldo, valor, gradeamento_id, n_grade_1, n_grade_2, ...), the
// filters that are not blank after trimming, ordered by description
// without regard to case, at most kLimitePesquisaProdutos rows. comIndice:
// the product search index (produtos_busca) narrows the rows first; the
// rows found and their order are the same without it.
void MontarPesquisaProdutos(TSQLQuery& q, const TFiltroProdutos& filtro, int tabelaPrecoId, bool comIndice = false);

// The joins of a product row ("produtos p" priced as "ppv") with its price
// table, subgroup, group, brand, unit, collection, NCM and grade items.
void JuntarDescricoesProduto(TLinhasSQL& sql);

// Runs the search on conexao.Query. The terminal's storage must be set and
// the price table known: tabelaPrecoId 0 takes the terminal's table (which
// may ask the operator for one) and keeps it; either missing shows its
// message and aborts (EAbortar) before anything runs. Database errors
// pass to the caller.
void PesquisarProdutos(TConexao& conexao, const TFiltroProdutos& filtro, int& tabelaPrecoId);

// The picks: the search hands back the id and, only for a grade variant
// (gradeId > 0), the variant; the variant chooser always hands back both.
void DevolverProdutoPesquisa(int64_t id, int64_t gradeId);
void DevolverProdutoSelecao(int64_t id, int64_t gradeId);

// What an opener reads after the dialog: the trimmed pick fields; an empty
// Id means nothing was chosen.
struct TEscolhaProduto {
  std::string Id;
  std::string Complemento;
  bool Escolheu() const { return !Id.empty(); }
};

// Empties the pick fields, opens "Tf_produtosPesquisa" (argument
// TabelaPrecoId, 0 for the terminal's table) and reads the choice.
TEscolhaProduto AbrirPesquisaProdutos(int tabelaPrecoId);

// Empties the pick fields, opens "Tf_produtosPesquisaSelecao" over the
// variants (argument itens: the JSON array, one object per variant with
// produto_id, descricao, gradeamento_id, n_marca, saldo_gerencial,
// medida_descricao, n_grade_1, n_grade_2, valor) and reads the choice.
TEscolhaProduto EscolherVarianteProduto(const TJsonArray& variantes);

// The status text of both dialogs.
std::string TextoRegistrosEncontrados(int quantidade);

#endif
