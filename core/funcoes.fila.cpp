#include "funcoes.fila.h"

#include "jsonpack.h"
#include "sqlquery.h"
#include "zub.conexao.h"

void GravarFilaSincronizacao(TConexao& conexao, const std::string& tipo, const TJsonObject& objeto) {
  TJsonObject registro;
  registro.Put(tipo, objeto);
  TSQLQuery& q = conexao.Query_exec;
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("insert into sincronizacao(json) values (:_json) ");
  q.LimparParametros();
  q.ParamByName("_json") = registro.Stringify();
  q.ExecSQL();
}
