// The product search's full-text index: a trigram index of the product
// descriptions and references (SQLite FTS5, table produtos_busca), kept in
// step with produtos by triggers. It only narrows the rows a search looks
// at; the search's own LIKE filters still decide which rows are listed, so
// the index never changes what is found or its order.
#ifndef CORE_INDICE_PESQUISA_H
#define CORE_INDICE_PESQUISA_H

#include <string>
#include <string_view>

class TConectorSQLite;

inline constexpr const char* kTabelaIndicePesquisa = "produtos_busca";

// Makes the index and its triggers when one of them is missing (a new
// database, a products table created again) and fills it from produtos.
// False when there is no products table to index, or the index could not
// be made (logged): the search then goes without it.
bool AssegurarIndicePesquisa(TConectorSQLite& c);
// Drops the index and its triggers (before the database is emptied).
void RemoverIndicePesquisa(TConectorSQLite& c);
// The table itself or one of the tables FTS5 keeps for it.
bool EhTabelaDoIndicePesquisa(std::string_view tabela);

// The MATCH expression that finds, in the column, every row whose text
// holds each word typed of three characters or more (the index knows no
// shorter pieces); "" when no word is that long. The words' order and the
// shorter ones are left to the LIKE recheck.
std::string ExpressaoIndicePesquisa(std::string_view coluna, std::string_view texto);

#endif
