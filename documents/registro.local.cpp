/*
 * Runs a select on a connection of its own and returns one row as JSON.
 */
#include "registro.local.h"

#include "zub.conexao.h"

TJsonObject LerRegistroLocal(const std::string& sql, const std::string& id) {
  TConexao conexao;
  TSQLQuery& q = conexao.Query;
  q.SQL.Add(sql);
  q.ParamByName("id") = id;
  q.Open();
  return q.IsEmpty() ? TJsonObject() : TConexao::RegistroParaJson(q);
}
