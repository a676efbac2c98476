// Pre-sales of 200 items, requests aside: sending one (the closing's
// loading, the spread of a discount, surcharge and delivery fee over the
// items, the totals, the packed {"preVenda": ...} queue record and the
// deletes in one transaction) and importing one from the server's record
// (series number, the draft and its items in one transaction), on a
// terminal database after its first synchronisation with the stand-in
// back end.
//
// Goal: 200 ms or less for each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "banco_teste.h"
#include "bench_apoio.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "model.fechamento.prevenda.h"
#include "model.venda.h"
#include "servidor_local.h"
#include "zub.conexao.h"

namespace {

constexpr int kItens = 200;
constexpr double kMetaMs = 200;

// The stand-in back end and a terminal after its first synchronisation,
// with the operator logged in.
struct TTerminalBench {
  std::unique_ptr<devserver::TServidor> servidor = IniciarServidorLocal();
  TBancoTeste banco;
  TDialogosRoteiro dlg;
  bool pronto = false;

  TTerminalBench() {
    pronto = SincronizarTerminal(banco, *servidor);
  }
};

// A pre-sale of the server as GET vendas/<id> returns it.
TJsonObject PreVendaServidor(int64_t id) {
  TJsonObject v;
  v.Put("id", id);
  v.Put("documento", id);
  v.Put("cliente_id", 2);
  v.Put("vendedor_id", 4);
  v.Put("prazo_id", 1);
  v.Put("tabela_id", 1);
  v.Put("status", "pre-venda");
  v.Put("total_produtos", kItens * 2.5);
  v.Put("total_nota", kItens * 2.5);
  TJsonArray itens;
  for (int i = 0; i < kItens; ++i) {
    TJsonObject item;
    item.Put("id", id * 1000 + i);
    item.Put("venda_id", id);
    item.Put("produto_id", 1 + i % 7);
    item.Put("descricao", "ITEM DE TESTE " + std::to_string(i));
    item.Put("quantidade", 1);
    item.Put("valor_unitario", 2.5);
    item.Put("valor_final", 2.5);
    item.Put("vl_produtos", 2.5);
    item.Put("vl_desconto", 0);
    item.Put("status", "rascunho");
    itens.Add(item);
  }
  v.Put("itens", itens);
  return v;
}

struct TTempos {
  double maiorMs = 0, somaMs = 0;
  int n = 0;
  void Somar(std::chrono::steady_clock::time_point inicio) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    maiorMs = std::max(maiorMs, ms);
    somaMs += ms;
    ++n;
  }
  void Relatar(benchmark::State& state, const char* oque) const {
    double media = n ? somaMs / n : 0;
    state.counters["media_ms"] = media;
    state.counters["maior_ms"] = maiorMs;
    std::printf("%s de %d itens: média %.1f ms, maior %.1f ms (meta: <= %.0f ms) %s\n", oque, kItens, media, maiorMs,
                kMetaMs, maiorMs <= kMetaMs ? "OK" : "ACIMA DA META");
  }
};

void BM_EnviarPreVenda200Itens(benchmark::State& state) {
  TTerminalBench t;
  if (!t.pronto) return state.SkipWithError("sem definições de tabela");
  int documento = 1000;
  TTempos tempos;
  for (auto _ : state) {
    state.PauseTiming();
    std::string h = NovaVendaRascunho(t.banco, ++documento, kItens);
    t.dlg.ResponderTexto("12");
    state.ResumeTiming();
    auto inicio = std::chrono::steady_clock::now();
    TFechaPreVenda f;
    f.VendaId = std::stoll(h);
    f.TotalSemPromocao = kItens * 2.5 * 0.9;
    f.TotalPromocao = kItens * 2.5 * 0.1;
    f.Carregar();
    f.Calculo.DigitarDesconto(10);
    f.Calculo.DigitarAcrescimo(13);
    f.Calculo.Entrega = 14.3;
    bool enviada = f.Concluir();
    tempos.Somar(inicio);
    if (!enviada || !f.Concluida) state.SkipWithError("pré-venda não enviada");
    state.PauseTiming();
    if (t.banco.Contar("sincronizacao") != 1 || t.banco.Contar("venda_itens") != 0)
      state.SkipWithError("fila ou itens fora do esperado");
    t.banco.Executar("delete from sincronizacao");
    state.ResumeTiming();
  }
  tempos.Relatar(state, "Enviar uma pré-venda");
}
BENCHMARK(BM_EnviarPreVenda200Itens)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ImportarPreVenda200Itens(benchmark::State& state) {
  TTerminalBench t;
  if (!t.pronto) return state.SkipWithError("sem definições de tabela");
  int64_t id = 50000;
  TTempos tempos;
  for (auto _ : state) {
    state.PauseTiming();
    TJsonObject registro = PreVendaServidor(++id);
    state.ResumeTiming();
    auto inicio = std::chrono::steady_clock::now();
    bool gravada = ImportarVenda(registro, 3, true, true);
    tempos.Somar(inicio);
    if (!gravada) state.SkipWithError("pré-venda não importada");
    state.PauseTiming();
    if (t.banco.Contar("venda_itens") != kItens) state.SkipWithError("itens fora do esperado");
    t.banco.Executar("delete from venda_itens; delete from vendas");
    state.ResumeTiming();
  }
  tempos.Relatar(state, "Importar uma pré-venda");
}
BENCHMARK(BM_ImportarPreVenda200Itens)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
