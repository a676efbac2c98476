// The one writer of the upload queue, on the caller's connection.
#ifndef CORE_FUNCOES_FILA_H
#define CORE_FUNCOES_FILA_H

#include <string>

class TConexao;
class TJsonObject;

// The one writer of the upload queue: a row of sincronizacao holding
// {"<tipo>": objeto} as compact JSON, written by the statement
// "insert into sincronizacao(json) values (:_json) " with the text bound.
// It runs on the caller's TConexao, so it can join the caller's transaction.
// Raises ESQL on failure.
void GravarFilaSincronizacao(TConexao& conexao, const std::string& tipo, const TJsonObject& objeto);

#endif
