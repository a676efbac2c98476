// The sync thread clears the session's caches and refreshes the company while
// the user-interface thread reads masks and company data.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "banco_teste.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "test_sessao_tabelas.h"

TEST(ConcorrenciaSessao, LimparCacheDuranteLeituraDeMascaras) {
  TBancoTeste banco;
  CriarLojaSessao(banco);
  constexpr int kPassos = 300;
  std::atomic<bool> fim{false};
  Sessao->GetEmpresaId();

  std::thread sinc([&] {
    for (int i = 0; i < kPassos; ++i) {
      int casas = 2 + i % 2;
      TSQLQuery q(dm->Conector());
      q.SQL.Add("update parametros_venda set casadecimal_totalizador = " + std::to_string(casas) +
                ", casadecimal_quantidade = " + std::to_string(casas));
      q.ExecSQL();
      Sessao->LimparCache();
      Sessao->GetEmpresaId();
      Sessao->SetTokenJwt("jwt-" + std::to_string(i));
    }
    fim = true;
  });

  // Failures end the loop (never the test while the thread runs).
  int leituras = 0;
  bool ok = true;
  while (ok && (!fim || leituras < 50)) {
    std::string m = Sessao->GetMascaraTotalizador(false);
    std::string qt = Sessao->GetMascaraQuantidade();
    int casas = Sessao->GetCasasDecimaisTotalizador();
    std::string loja = Sessao->Ler(Sessao->NomeResumido);
    Sessao->GetTokenJwt();
    ok = (m == "#,##0.00," || m == "#,##0.000,") && (qt == "#0.00," || qt == "#0.000,") &&
         (casas == 2 || casas == 3) && loja == "LOJA 1";
    EXPECT_TRUE(ok) << m << " " << qt << " " << casas << " " << loja;
    ++leituras;
  }
  sinc.join();

  // A value read before the last clearing was not kept after it: the cache
  // now holds what the table holds.
  std::string final = banco.Valor("select casadecimal_totalizador from parametros_venda");
  EXPECT_EQ(Sessao->GetCasasDecimaisTotalizador(), std::stoi(final));
  EXPECT_EQ(Sessao->GetMascaraTotalizador(false), final == "3" ? "#,##0.000," : "#,##0.00,");
}
