/*
 * Keeps an FTS5 table over produtos and turns typed text into a MATCH expression for it.
 * AssegurarIndicePesquisa counts the index's objects in sqlite_master and, when the set is not
 * whole, drops what is left and builds all of it again; after that the triggers carry the changes
 * of produtos into it. ExpressaoIndicePesquisa only builds text and needs no database.
 */
#include "indice.pesquisa.h"

#include <sqlite3.h>

#include "formatacao.h"
#include "funcoes.h"
#include "sqlconector.h"

namespace {

// These names must match the ones in kCriarIndice and IndiceCompleto; a trigger missed by the drop
// would make the next creation fail.
const char* const kGatilhos[] = {"produtos_busca_ai", "produtos_busca_ad", "produtos_busca_au"};

// Deletes pass the old texts: an index over another table's content
// removes a row's words only when it is told what they were.
constexpr const char* kCriarIndice = R"(
create virtual table produtos_busca using fts5(
  descricao, referencia, content = 'produtos', content_rowid = 'rowid', tokenize = 'trigram');
create trigger produtos_busca_ai after insert on produtos begin
  insert into produtos_busca (rowid, descricao, referencia) values (new.rowid, new.descricao, new.referencia);
end;
create trigger produtos_busca_ad after delete on produtos begin
  insert into produtos_busca (produtos_busca, rowid, descricao, referencia)
    values ('delete', old.rowid, old.descricao, old.referencia);
end;
create trigger produtos_busca_au after update of descricao, referencia on produtos
  when old.descricao is not new.descricao or old.referencia is not new.referencia or old.rowid <> new.rowid
begin
  insert into produtos_busca (produtos_busca, rowid, descricao, referencia)
    values ('delete', old.rowid, old.descricao, old.referencia);
  insert into produtos_busca (rowid, descricao, referencia) values (new.rowid, new.descricao, new.referencia);
end;
insert into produtos_busca (produtos_busca) values ('rebuild');
)";

// Gives -1 when the query cannot be prepared or returns no row, which matches none of the counts
// the callers test for. sqlite3_finalize accepts the null statement of a failed prepare.
int Contar(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return n;
}

// Both columns the index reads are in the products table.
bool ProdutosIndexaveis(sqlite3* db) {
  return Contar(db,
                "select count(*) from pragma_table_info('produtos') "
                "where lower(name) in ('descricao', 'referencia')") == 2;
}

// One table and three triggers make 4. The sql test keeps an ordinary table of the same name from
// passing as the index. Dropping produtos takes its triggers along, so after that the count is 1
// and the index is made again.
bool IndiceCompleto(sqlite3* db) {
  return Contar(db,
                "select count(*) from sqlite_master where "
                "(type = 'table' and name = 'produtos_busca' and sql like 'create virtual table%') or "
                "(type = 'trigger' and tbl_name = 'produtos' and name in "
                "('produtos_busca_ai', 'produtos_busca_ad', 'produtos_busca_au'))") == 4;
}

// Counts UTF-8 characters by skipping continuation bytes. "pã" has 3 bytes but 2 characters, too
// short for a trigram, and size() would let it through.
size_t Caracteres(std::string_view texto) {
  size_t n = 0;
  for (char c : texto)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

// The underscore matters: "produtos_busca_data" belongs to the index, "produtos_buscas" does not.
bool EhTabelaDoIndicePesquisa(std::string_view tabela) {
  const std::string t = LowerCase(Trim(tabela));
  return t == kTabelaIndicePesquisa || t.rfind(std::string(kTabelaIndicePesquisa) + "_", 0) == 0;
}

void RemoverIndicePesquisa(TConectorSQLite& c) {
  auto trava = c.Travar();
  sqlite3* db = c.Handle();
  // The triggers go first, as one left behind would make writes to produtos fail once the table is
  // gone.
  for (const char* g : kGatilhos) sqlite3_exec(db, ("drop trigger if exists " + std::string(g)).c_str(), nullptr, nullptr, nullptr);
  // Something else of that name (a table a script made) goes too.
  if (Contar(db, "select count(*) from sqlite_master where name = 'produtos_busca' and type = 'view'") > 0)
    sqlite3_exec(db, "drop view produtos_busca", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "drop table if exists produtos_busca", nullptr, nullptr, nullptr);
}

bool AssegurarIndicePesquisa(TConectorSQLite& c) {
  auto trava = c.Travar();
  sqlite3* db = c.Handle();
  if (!ProdutosIndexaveis(db)) return false;
  if (IndiceCompleto(db)) return true;
  try {
    // RemoverIndicePesquisa takes the connector's lock again while it is held here, so Travar must
    // allow nesting in one thread.
    ComTransacao(c, [&] {
      RemoverIndicePesquisa(c);
      c.Executar(kCriarIndice);
    });
    return true;
  } catch (const std::exception& e) {
    GravarLog("Indice de pesquisa de produtos não criado: " + std::string(e.what()));
    return false;
  }
}

// For the column descricao, the text cabo de 1/2" gives descricao : "cabo" AND descricao :
// "1/2""": "de" is too short and is left out. Repeated spaces give empty words, dropped by the
// same test. coluna is inserted as it is, so it must be a column name of the index.
std::string ExpressaoIndicePesquisa(std::string_view coluna, std::string_view texto) {
  std::string expressao;
  size_t i = 0;
  while (i < texto.size()) {
    size_t fim = texto.find(' ', i);
    if (fim == std::string_view::npos) fim = texto.size();
    std::string_view palavra = texto.substr(i, fim - i);
    i = fim + 1;
    if (Caracteres(palavra) < 3) continue;
    std::string frase;
    // A doubled quote is FTS5's escape inside a string; the quotes around the word make operators
    // such as OR or * plain text.
    for (char ch : palavra) frase += ch == '"' ? std::string("\"\"") : std::string(1, ch);
    if (!expressao.empty()) expressao += " AND ";
    expressao += std::string(coluna) + " : \"" + frase + "\"";
  }
  return expressao;
}
