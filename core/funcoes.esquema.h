// The local tables from the server's definitions: the definition request
// and the creation or widening of the tables.
#ifndef CORE_FUNCOES_ESQUEMA_H
#define CORE_FUNCOES_ESQUEMA_H

#include <string>

class TConexao;
class TJsonArray;
class TRequisicao;

// The table-definition request: get, base kind 5, Basic by the session's
// operator, canal-token and pdv-token, no Bearer. With a table name it asks
// for that table's definition (header table), otherwise for all of them.
void PrepararRequisicaoDefinicao(TRequisicao& requisicao, const std::string& tabela = "");
// Creates (missing) or widens (existing) every table of an all-definitions
// array [{"item": table, "ddl": [columns]}]; a failure is logged and the
// next table goes on. The first failure's text, "" when every table is done.
std::string CriarTabelasDefinicoes(TConexao& conexao, const TJsonArray& definicoes);
// Before the first synchronisation: every table from the server's
// definitions. A failed request shows the server's msg or "#001 Verifique
// sua conexão com internet: " + reply, logs "Erro:" + reply to
// log_request.txt and gives false; so does a table that could not be
// created or widened (its new index, say). With mensagem the text is put
// there instead of shown (a caller off the screen's thread).
bool CriarTabelasServidor(std::string* mensagem = nullptr);
// The text of a failed table creation or widening.
extern const char* const kFalhaEstruturaLocal;
// A table of that name exists (false, "Get Lista Tabela SqLite" logged, on
// an error).
bool ExisteTabelaLocal(const std::string& tabela);
// Creates one table from its definition on the server. Always false: a
// caller learns whether it exists by asking again.
bool CriarTabelaServidor(const std::string& tabela);

#endif
