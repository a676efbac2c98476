// Closing and queueing a sale of 200 items paid in cash with change: the
// wizard's loading, the steps and the recording (sale row, receivables,
// payments, the packed queue record and the deletes in one transaction),
// on a terminal database after its first synchronisation with the stand-in
// back end.
//
// Goal: 200 ms or less per sale.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "banco_teste.h"
#include "bench_apoio.h"
#include "funcoes.h"
#include "model.fechamento.h"
#include "servidor_local.h"
#include "zub.conexao.h"

namespace {

constexpr int kItens = 200;
constexpr double kMetaMs = 200;

void BM_FecharVenda200Itens(benchmark::State& state) {
  auto servidor = IniciarServidorLocal();
  TBancoTeste banco;
  if (!SincronizarTerminal(banco, *servidor)) return state.SkipWithError("sem definições de tabela");
  banco.Executar("insert into financeiro_caixa (operador_id, pdv_id, empresa_id, saldo_abertura, data_abertura, status) "
                 "values (2, 1, 1, 100, '2026-03-01T08:00:00.000Z', 'A')");

  int documento = 1000;
  double maiorMs = 0, somaMs = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string h = NovaVendaRascunho(banco, ++documento, kItens);
    state.ResumeTiming();
    auto inicio = std::chrono::steady_clock::now();
    TFechamento f;
    f.VendaId = std::stoll(h);
    f.TotalSemPromocao = kItens * 2.5;
    f.Carregar();
    f.AvancarParaPagamento();
    f.Pagamento.RegistrarDinheiro(600, 1, "Real");
    f.ConfirmarPagamento();
    f.Concluir();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    maiorMs = std::max(maiorMs, ms);
    somaMs += ms;
    ++n;
    if (!f.Concluida) state.SkipWithError("venda não concluída");
  }
  state.counters["media_ms"] = n ? somaMs / n : 0;
  state.counters["maior_ms"] = maiorMs;
  std::printf("Fechar e enfileirar uma venda de %d itens: média %.1f ms, maior %.1f ms (meta: <= %.0f ms) %s\n",
              kItens, n ? somaMs / n : 0, maiorMs, kMetaMs, maiorMs <= kMetaMs ? "OK" : "ACIMA DA META");
}
BENCHMARK(BM_FecharVenda200Itens)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
