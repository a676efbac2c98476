// A script asked to stop from another thread gives up within a second,
// whether it is between two of its many statements or inside one that runs
// long, and what it did is rolled back with the caller's transaction.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "pasta_temporaria.h"
#include "sqlconector.h"
#include "sqlquery.h"

namespace {

using Relogio = std::chrono::steady_clock;

std::string MuitosComandos(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "insert into t (v) values ('linha " + std::to_string(i) + "');\n";
  return s;
}

}  // namespace

TEST(ScriptParada, ParaNaHoraEntreComandosOuDentroDeUm) {
  struct Caso {
    const char* nome;
    std::string script;
  } casos[] = {
      {"entre comandos", MuitosComandos(1000000)},
      {"dentro de um comando",
       "insert into t (v) with recursive n(i) as (select 1 union all select i + 1 from n where i < 500000000) "
       "select 'linha ' || i from n;"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TPastaTemporaria pasta;
    TConectorSQLite conector(pasta.Arquivo("teste.db"));
    conector.Executar("create table t (v text)");
    std::atomic<bool> parar{false};
    TOpcoesScript opcoes;
    opcoes.Parar = [&parar] { return parar.load(); };
    std::vector<TFalhaScript> falhas;
    bool ok = true;
    std::atomic<bool> rodando{false};
    Relogio::time_point fim;
    std::thread script([&] {
      TTransacaoSQL transacao(conector);
      rodando = true;
      ok = ExecutarScript(conector, c.script, &falhas, opcoes);
      fim = Relogio::now();
      if (ok) transacao.Confirmar();
    });
    while (!rodando) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto pedido = Relogio::now();
    parar = true;
    script.join();
    EXPECT_LT(fim - pedido, std::chrono::seconds(1));
    EXPECT_FALSE(ok);
    ASSERT_EQ(falhas.size(), 1u);
    EXPECT_EQ(falhas[0].Mensagem, "importação interrompida");
    EXPECT_EQ(falhas[0].Codigo & 0xFF, SQLITE_INTERRUPT);
    TSQLQuery q(conector);
    q.SQL.Add("select count(*) from t");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);  // nothing of it stayed
    q.Close();
    // The connection works on as before: no stop is asked any longer.
    conector.Executar("insert into t (v) values ('depois')");
    EXPECT_TRUE(ExecutarScript(conector, "insert into t (v) values ('outra');", nullptr));
  }
}
