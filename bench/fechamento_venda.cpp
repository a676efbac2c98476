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
#include "funcoes.h"
#include "model.fechamento.h"
#include "model.sinc.down.h"
#include "servidor_local.h"
#include "zub.conexao.h"

namespace {

constexpr int kItens = 200;
constexpr double kMetaMs = 200;

std::string NovaVenda(TBancoTeste& banco, int documento) {
  banco.Executar("insert into vendas (id, cliente_id, vendedor_id, operador_id, pdv_id, empresa_id, serie_id, documento, "
                 "prazo_id, modalidade_id, canal_venda_id, coi_id, tabela_id, data_emissao, status, entrada_saida, "
                 "modelo_conversao_id) values (" +
                 std::to_string(documento) + ", 2, 4, 2, 1, 1, 3, " + std::to_string(documento) +
                 ", 1, 1, 1, 1, 1, '2026-03-01T12:00:00.000Z', 'rascunho', 'S', 0)");
  std::string h = banco.Valor("select max(hibrido_id) from vendas");
  std::string sql = "insert into venda_itens (hibrido_venda_id, produto_id, quantidade, valor_unitario, valor, "
                    "vl_produtos, valor_final, vl_desconto, status, promocional, descricao) values ";
  for (int i = 0; i < kItens; ++i)
    sql += std::string(i ? "," : "") + "(" + h + ", " + std::to_string(1 + i % 7) +
           ", 1, 2.5, 2.5, 2.5, 2.5, 0, 'rascunho', 'false', 'ITEM DE TESTE " + std::to_string(i) + "')";
  banco.Executar(sql);
  return h;
}

void BM_FecharVenda200Itens(benchmark::State& state) {
  auto servidor = IniciarServidorLocal();
  auto terminal = servidor->Terminais().at(0);
  TBancoTeste banco;
  banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + SecaoTerminal(terminal));
  ModoTeste = true;
  { TConexao c; }
  Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  if (!CriarTabelasServidor()) return state.SkipWithError("sem definições de tabela");
  TSincDownload sinc(terminal.token, [](const std::string&, bool) {});
  sinc.ExecutarPasso();
  Sessao->SetLogado(true);
  for (int i = 0; i < 3; ++i) {
    SincronizacaoPendente = true;
    sinc.ExecutarPasso();
  }
  Sessao->LimparCache();
  banco.Executar("insert into financeiro_caixa (operador_id, pdv_id, empresa_id, saldo_abertura, data_abertura, status) "
                 "values (2, 1, 1, 100, '2026-03-01T08:00:00.000Z', 'A')");

  int documento = 1000;
  double maiorMs = 0, somaMs = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string h = NovaVenda(banco, ++documento);
    state.ResumeTiming();
    auto inicio = std::chrono::steady_clock::now();
    TFechamento f;
    f.VendaId = h;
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
