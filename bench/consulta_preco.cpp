// The price checker's lookup by barcode over a catalogue of 100,000
// produtos rows (20,000 products in four sizes, each size with its own
// gtin_grade and gtin_interno, and 20,000 without grade), on the tables
// and indexes the first synchronisation creates. Each run looks up a
// different product's barcode as the checker does after a scan (statement
// built, run, row read, price formatted); the median is reported with the
// query plan SQLite chose.
//
// Goal: median <= 5 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "bench_apoio.h"
#include "loja_produtos.h"
#include "model.produtos.consulta.h"
#include "sqlquery.h"
#include "zub.conexao.h"

namespace {

using Relogio_ = std::chrono::steady_clock;

constexpr int kProdutosComGrade = 20000;
constexpr int kProdutosSemGrade = 20000;
constexpr int kExecucoes = 201;

void CriarCatalogo(TBancoTeste& banco) {
  TConexao c;
  CriarTabelasProdutos(c);
  CriarTerminalProdutos(c);
  banco.Executar(R"SQL(
insert into tabela_preco (id, prioridade, descricao, ativo) values (1, 1, 'VAREJO', 'true'), (2, 2, 'ATACADO', 'true');
insert into produtos_unidades (id, un, descricao) values (1, 'UN', 'UNIDADE'), (2, 'PC', 'PECA');
insert into produtos_colecoes (id, descricao) values (1, 'VERAO'), (2, 'INVERNO');
insert into produtos_gradeamento (id, grade_item_id) values (1, 1), (2, 2), (3, 3), (4, 4);
create temp table base as
with recursive n(i) as (select 1 union all select i + 1 from n where i < )SQL" +
                 std::to_string(kProdutosComGrade + kProdutosSemGrade) + R"SQL()
select i, 'PRODUTO ' || i as descricao from n;
insert into produtos (id, descricao, gtin, gtin_interno, gtin_grade, referencia, tipo_produto, unidade_id,
  colecao_id, ativo, gradeamento_id, saldo_disponivel)
select b.i, b.descricao, printf('789%010d', b.i * 10), printf('%06d%03d', b.i, g.id),
  printf('790%010d', b.i * 10 + g.id), printf('R-%06d', b.i), 'P', 1 + b.i % 2, 1 + b.i % 2, 'true', g.id, 5
from base b join produtos_gradeamento g on b.i <= )SQL" +
                 std::to_string(kProdutosComGrade) + R"SQL(;
insert into produtos (id, descricao, gtin, gtin_interno, referencia, tipo_produto, unidade_id, ativo,
  saldo_disponivel)
select b.i, b.descricao, printf('789%010d', b.i * 10), printf('%06d', b.i), printf('R-%06d', b.i), 'P',
  1 + b.i % 2, 'true', 5
from base b where b.i > )SQL" +
                 std::to_string(kProdutosComGrade) + R"SQL(;
insert into produtos_preco_venda (produto_id, tabela_id, valor) select i, 1, 10 + i % 300 from base;
insert into produtos_preco_venda (produto_id, tabela_id, valor) select i, 2, 9 + i % 300 from base;
drop table base;
analyze;
)SQL");
}

void BM_ConsultaPrecoPorGtin(benchmark::State& state) {
  for (auto _ : state) {
    TBancoTeste banco;
    CriarCatalogo(banco);
    std::string linhasCatalogo = banco.Valor("select count(*) from produtos");
    if (linhasCatalogo != "100000") {
      state.SkipWithError("catálogo incompleto");
      return;
    }
    (void)ConsultarPreco("0");  // the first lookup prepares the barcode indexes

    std::vector<double> tempos;
    int achados = 0;
    for (int i = 0; i < kExecucoes; ++i) {
      // Spread over the catalogue, with and without grade.
      int produto = 1 + (i * 197) % (kProdutosComGrade + kProdutosSemGrade);
      char gtin[16];
      std::snprintf(gtin, sizeof gtin, "789%010d", produto * 10);
      auto inicio = Relogio_::now();
      TResultadoConsultaPreco r = ConsultarPreco(gtin);
      tempos.push_back(std::chrono::duration<double, std::milli>(Relogio_::now() - inicio).count());
      achados += r.Encontrado ? 1 : 0;
    }
    double mediana = Mediana(tempos);

    TConexao conexao;
    TSQLQuery& q = conexao.Query;
    MontarConsultaPreco(q, "7890000000010", 1);

    std::printf("\ncatálogo: %s linhas de produtos; %d de %d códigos encontrados\n", linhasCatalogo.c_str(), achados,
                kExecucoes);
    std::printf("consulta de preço por GTIN: mediana %.2f ms em %d execuções (meta <= 5 ms)%s\n", mediana,
                kExecucoes, mediana <= 5 ? "" : "  ACIMA DA META");
    std::printf("plano:\n");
    ImprimirPlano(q);
    state.counters["mediana_ms"] = mediana;
  }
}

}  // namespace

BENCHMARK(BM_ConsultaPrecoPorGtin)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
