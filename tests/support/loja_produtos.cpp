/*
 * Builds a small shop in a database for product tests. Table definitions go through
 * TConexao::CriarTabela as JSON, while the terminal, the company and the catalogue are plain SQL
 * scripts. CriarLojaProdutos runs the steps in the order the data needs: product tables, terminal,
 * then catalogue rows. A step that reports failure throws, so a test does not go on with a partly
 * built shop.
 */
#include "loja_produtos.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "zub.conexao.h"

namespace {

using TColunas = std::vector<std::pair<const char*, const char*>>;

// Turns each pair into an object of the definition array: {"id", "integer"} becomes column_name
// "id" with data_type "integer". The array keeps the order of the pairs.
void Criar(TConexao& c, const std::string& tabela, const TColunas& colunas) {
  TJsonArray definicao;
  for (const auto& [nome, tipo] : colunas) {
    TJsonObject coluna = definicao.AddObject();
    coluna.Put("column_name", nome);
    coluna.Put("data_type", tipo);
  }
  if (!c.CriarTabela(tabela, definicao)) throw std::runtime_error("tabela não criada: " + tabela);
}

void Executar(TConexao& c, const std::string& sql) {
  std::vector<TFalhaScript> falhas;
  // Reports the first failed statement with its message, or the whole script when the call fails
  // without listing any statement.
  if (!c.ExecutaSQL(sql, "loja de produtos", &falhas))
    throw std::runtime_error(falhas.empty() ? sql : falhas.front().Mensagem + "\n" + falhas.front().Comando);
}

// Ids repeat in produtos: product 100 has one row per variant, told apart by gradeamento_id 11 to
// 13, so a query by id alone returns three rows. Some names carry outer spaces (' TAM ', ' AZUL
// '), which makes missing trimming visible. As LIKE patterns, 'CABO_USB' also matches 'CABO-USB',
// and 'DESCONTO 10% OFF' also matches 'DESCONTO 100 OFF', so a search that doesn't escape
// wildcards returns both. Kit 200 costs 105, the sum of its parts 50 + 40 + 15; changing one price
// means changing the other.
const char* kCatalogo = R"SQL(
insert into tabela_preco (id, prioridade, descricao, ativo) values (1, 1, 'VAREJO', 'true'), (2, 2, 'ATACADO', 'true');
insert into produtos_marcas (id, descricao) values (1, 'MARCA X  '), (2, 'UNIÃO');
insert into produtos_unidades (id, un, descricao) values (1, 'UN', 'UNIDADE'), (2, 'KG', 'QUILO');
insert into produtos_grupos (id, descricao) values (1, 'VESTUARIO');
insert into produtos_subgrupos (id, grupo_id, descricao) values (1, 1, 'CAMISAS');
insert into produtos_colecoes (id, descricao) values (1, 'VERAO');
insert into lista_ncm (id, ncm, descricao) values (1, '61051000', 'CAMISAS DE ALGODAO');
insert into produtos_grades (id, descricao, descricao_resumida) values (1, 'TAMANHO', ' TAM '), (2, 'COR', 'COR');
insert into produtos_grades_itens (id, grade_id, descricao) values
  (1, 1, 'P'), (2, 1, 'M'), (3, 1, 'G'), (4, 2, ' AZUL ');
insert into produtos_gradeamento (id, grade_item_id, grade_item2_id) values
  (11, 1, 4), (12, 2, 4), (13, 3, 4), (21, 1, null), (22, 2, null);
insert into produtos (id, descricao, gtin, referencia, tipo_produto, ncm_id, marca_id, subgrupo_id,
  unidade_id, colecao_id, ativo, gradeamento_id, saldo_disponivel) values
  (100, 'CAMISA POLO AZUL', '7891000000011', 'CP-01', 'P', '61051000', 1, 1, 1, 1, 'true', 11, 5),
  (100, 'CAMISA POLO AZUL', '7891000000012', 'CP-01', 'P', '61051000', 1, 1, 1, 1, 'true', 12, 3),
  (100, 'CAMISA POLO AZUL', '7891000000013', 'CP-01', 'P', '61051000', 1, 1, 1, 1, 'true', 13, 0),
  (101, 'AÇÚCAR CRISTAL 1KG', '7896000001010', 'AC-1', 'P', null, 2, null, 2, null, 'true', null, 40),
  (102, 'COPO D''AGUA 300ML', '7896000001027', 'CD-3', 'P', null, null, null, 1, null, 'true', null, 12),
  (103, 'DESCONTO 10% OFF', '7896000001034', null, 'P', null, null, null, 1, null, 'true', null, 1),
  (104, 'DESCONTO 100 OFF', '7896000001041', null, 'P', null, null, null, 1, null, 'true', null, 1),
  (105, 'CABO_USB', '7896000001058', null, 'P', null, null, null, 1, null, 'true', null, 2),
  (106, 'CABO-USB', '7896000001065', null, 'P', null, null, null, 1, null, 'true', null, 2),
  (107, 'CAMISA LISTRADA AZUL', '7896000001072', 'CL-01', 'P', null, 1, 1, 1, null, 'true', null, 4),
  (108, 'CAMISA AZUL INATIVA', '7896000001089', null, 'P', null, 1, 1, 1, null, 'false', null, 4),
  (109, 'BERMUDA JEANS', '7896000001096', 'BJ-1', 'P', null, 1, null, 1, null, 'true', 21, 6),
  (109, 'BERMUDA JEANS', '7896000001097', 'BJ-1', 'P', null, 1, null, 1, null, 'true', 22, 7),
  (110, 'BONE BRANCO', '7896000001102', null, 'P', null, 1, null, 1, null, 'true', null, 9),
  (111, 'MEIA SOQUETE', '7896000001119', null, 'P', null, 1, null, 1, null, 'true', null, 9),
  (200, 'KIT VERAO', '7896000002000', null, 'K', null, null, null, 1, null, 'true', null, 0);
insert into produtos_preco_venda (produto_id, tabela_id, valor) values
  (100, 1, 59.9), (101, 1, 4.99), (102, 1, 12.5), (103, 1, 10), (104, 1, 10), (105, 1, 25),
  (106, 1, 25), (107, 2, 45), (108, 1, 39.9), (109, 1, 79.9), (110, 1, 19.9), (111, 1, 8),
  (200, 1, 105), (100, 2, 49.9);
insert into produtos_kits (id, produto_id, produto_kit_id, quantidade) values
  (1, 100, 200, 1), (2, 109, 200, 1), (3, 110, 200, 1);
insert into produtos_kits_tabela (id, produto_kit_id, tabela_id, valor) values
  (1, 1, 1, 50), (2, 2, 1, 40), (3, 3, 1, 15);
)SQL";

}  // namespace

void CriarTabelasProdutos(TConexao& c) {
  // The catalogue also fills gradeamento_id and saldo_disponivel, which are not listed here, so
  // CriarTabela has to supply them. ncm_id is text because it holds the code itself ('61051000'),
  // not the id of a lista_ncm row; ativo holds the words 'true' and 'false'.
  Criar(c, "produtos",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"descricao", "text"}, {"gtin", "text"},
         {"referencia", "text"}, {"tipo_produto", "text"}, {"ncm_id", "text"}, {"cest", "text"},
         {"origemmercadoria", "text"}, {"marca_id", "integer"}, {"subgrupo_id", "integer"},
         {"unidade_id", "integer"}, {"colecao_id", "integer"}, {"pesobruto", "numeric"},
         {"pesoliquido", "numeric"}, {"ativo", "text"}, {"ignorar_campanhas", "text"}});
  // One row per product and price table, shared by all variants: product 100 costs 59.9 in table 1
  // and 49.9 in table 2. Product 107 has a row for table 2 only, so it has no price at a terminal
  // using table 1.
  Criar(c, "produtos_preco_venda",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"tabela_id", "integer"}, {"valor", "numeric"},
         {"acima_de", "integer"}, {"valor_acima", "numeric"}});
  Criar(c, "tabela_preco",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"prioridade", "integer"}, {"descricao", "text"},
         {"ativo", "text"}});
  Criar(c, "produtos_subgrupos",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"grupo_id", "integer"}, {"descricao", "text"}});
  for (const char* t : {"produtos_grupos", "produtos_marcas", "produtos_colecoes"})
    Criar(c, t, {{"id", "integer"}, {"hibrido_id", "integer"}, {"descricao", "text"}});
  Criar(c, "produtos_unidades",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"un", "text"}, {"descricao", "text"}});
  Criar(c, "lista_ncm", {{"id", "integer"}, {"hibrido_id", "integer"}, {"ncm", "text"}, {"descricao", "text"}});
  // Each row is one variant, joining an item from each of up to two grades: 11 is item 1 (P) with
  // item 4 (AZUL). A null second item, as in 21 and 22, marks a variant with a single grade.
  Criar(c, "produtos_gradeamento",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"grade_item_id", "integer"}, {"grade_item2_id", "integer"}});
  Criar(c, "produtos_grades_itens",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"grade_id", "integer"}, {"descricao", "text"}});
  Criar(c, "produtos_grades",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"descricao", "text"}, {"descricao_resumida", "text"}});
  // Here produto_kit_id is the product id of the kit (200) and produto_id the part inside it.
  Criar(c, "produtos_kits",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"produto_id", "integer"}, {"produto_kit_id", "integer"},
         {"quantidade", "numeric"}});
  // Here produto_kit_id is instead the id of a produtos_kits row: value 2 means the row for
  // product 109 in kit 200, priced 40 in table 1. Joining it to the kit's product id would find
  // nothing.
  Criar(c, "produtos_kits_tabela",
        {{"id", "integer"}, {"hibrido_id", "integer"}, {"produto_kit_id", "integer"}, {"tabela_id", "integer"},
         {"valor", "numeric"}});
}

void CriarTerminalProdutos(TConexao& c, int armazenamentoId, int tabelaPrecoId) {
  // Needs an existing zub_pdv table and runs once per database, since a second run would add the
  // same columns and tables again. The rows are linked by id, not hibrido_id: company 1 points to
  // sales settings 10 and general settings 20, and those to currency 30. Changing one of these ids
  // means changing the row that refers to it.
  Executar(c, R"SQL(
alter table zub_pdv add tabela_preco_id integer;
alter table zub_pdv add produtos_armazenamento_id integer;
create table empresa (hibrido_id integer primary key autoincrement, id integer, empresa text,
  fantasia text, nomeresumido text, cnpj text, cidade text, parametros_venda_id integer,
  parametros_geral_id integer);
create table parametros_venda (hibrido_id integer primary key autoincrement, id integer,
  casadecimal_totalizador integer, casadecimal_unitario integer, casadecimal_quantidade integer);
create table parametros_geral (hibrido_id integer primary key autoincrement, id integer, moeda_padrao_id integer);
create table moeda (hibrido_id integer primary key autoincrement, id integer, simbolo text, descricao text);
insert into empresa (id, empresa, fantasia, nomeresumido, parametros_venda_id, parametros_geral_id)
  values (1, 'LOJA EXEMPLO LTDA', 'Loja Exemplo', 'LOJA 1', 10, 20);
insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade)
  values (10, 2, 2, 3);
insert into parametros_geral (id, moeda_padrao_id) values (20, 30);
insert into moeda (id, simbolo, descricao) values (30, 'R$', 'Real');
)SQL");
  // The delete leaves the terminal as the table's single row. The price table is written before
  // the storage, the reverse of the parameter order, to match the column list; with storage 3 and
  // price table 2 the values are (7, 'CAIXA 2', 2, 3).
  Executar(c, "delete from zub_pdv; insert into zub_pdv (id, apelido, tabela_preco_id, produtos_armazenamento_id) "
              "values (7, 'CAIXA 2', " +
                  std::to_string(tabelaPrecoId) + ", " + std::to_string(armazenamentoId) + ")");
}

void CriarLojaProdutos(TConexao& c) {
  CriarTabelasProdutos(c);
  // Uses the defaults, storage 1 and price table 1, and table 1 is the one where most catalogue
  // products have a price.
  CriarTerminalProdutos(c);
  Executar(c, kCatalogo);
}
