// The product search's two-word description filter ("camisa azul") over a
// catalogue of 100,000 produtos rows (20,000 products in four sizes and
// 20,000 without grade, with brands, units, subgroups and prices in two
// tables), on the tables and indexes the first synchronisation creates.
// Each run builds the statement, runs it and reads every row, as the
// search screen does; the median of the runs is reported with the query
// plan SQLite chose.
//
// Goal: median <= 50 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "bench_apoio.h"
#include "loja_produtos.h"
#include "model.produtos.pesquisa.h"
#include "sqlquery.h"
#include "zub.conexao.h"

namespace {

using Relogio_ = std::chrono::steady_clock;

// Each of these products becomes four rows, one per produtos_gradeamento row that CriarCatalogo
// inserts, so 20,000 x 4 + 20,000 = 100,000. BM_PesquisaDuasPalavras compares the table with that
// total as a literal, so a change here needs a change there.
constexpr int kProdutosComGrade = 20000;
constexpr int kProdutosSemGrade = 20000;
constexpr int kTamanhos = 4;
// Odd, so that Mediana's element v[31 / 2], index 15 after sorting, has 15 timings on either side.
constexpr int kExecucoes = 31;

// The lengths of these three lists (12, 12 and 10) are repeated as literal moduli in
// CriarCatalogo's SQL. A word added here alone is never picked; a word removed leaves a subselect
// without a row, and the null makes the whole description null.
const char* const kTipos[] = {"CAMISA", "CALÇA", "BERMUDA", "VESTIDO", "TÊNIS", "MEIA", "BONÉ",
                              "JAQUETA", "BLUSA", "SHORT", "SAIA", "CASACO"};
const char* const kModelos[] = {"POLO", "SOCIAL", "JEANS", "MALHA", "ALGODÃO", "LINHO", "ESPORTE",
                                "BÁSICA", "LISTRADA", "ESTAMPADA", "SLIM", "INFANTIL"};
const char* const kCores[] = {"AZUL", "PRETO", "BRANCO", "VERMELHO", "VERDE", "AMARELO", "CINZA",
                              "MARROM", "ROSA", "BEGE"};

template <size_t N>
const char* Escolher(const char* const (&lista)[N], int i) {
  return lista[static_cast<size_t>(i) % N];
}

// The catalogue in a few set-based statements (the benchmark measures the
// search, not the loading).
void CriarCatalogo(TBancoTeste& banco) {
  TConexao c;
  CriarTabelasProdutos(c);
  CriarTerminalProdutos(c);
  std::string tipos, modelos, cores;
  // Builds a values list such as ('CAMISA'),('CALÇA'). The words go in unescaped, so none may
  // contain an apostrophe.
  for (const char* t : kTipos) tipos += std::string(tipos.empty() ? "" : ",") + "('" + t + "')";
  for (const char* m : kModelos) modelos += std::string(modelos.empty() ? "" : ",") + "('" + m + "')";
  for (const char* k : kCores) cores += std::string(cores.empty() ? "" : ",") + "('" + k + "')";
  banco.Executar(R"SQL(
insert into tabela_preco (id, prioridade, descricao, ativo) values (1, 1, 'VAREJO', 'true'), (2, 2, 'ATACADO', 'true');
insert into produtos_unidades (id, un, descricao) values (1, 'UN', 'UNIDADE'), (2, 'PC', 'PECA');
insert into produtos_grupos (id, descricao) values (1, 'VESTUARIO'), (2, 'CALCADOS');
insert into produtos_grades (id, descricao, descricao_resumida) values (1, 'TAMANHO', 'TAM');
insert into produtos_grades_itens (id, grade_id, descricao) values (1, 1, 'P'), (2, 1, 'M'), (3, 1, 'G'), (4, 1, 'GG');
insert into produtos_gradeamento (id, grade_item_id) values (1, 1), (2, 2), (3, 3), (4, 4);
with recursive n(i) as (select 1 union all select i + 1 from n where i < 200)
insert into produtos_marcas (id, descricao) select i, 'MARCA ' || i from n;
with recursive n(i) as (select 1 union all select i + 1 from n where i < 40)
insert into produtos_subgrupos (id, grupo_id, descricao) select i, 1 + i % 2, 'SUBGRUPO ' || i from n;
create temp table tipos (nome text);
create temp table modelos (nome text);
create temp table cores (nome text);
)SQL");
  // The tables are empty, so the rows get rowids 1, 2, 3... in list order, which the next
  // statement uses to pick words. Temporary tables belong to one SQLite connection, so these calls
  // have to share it.
  banco.Executar("insert into tipos values " + tipos + "; insert into modelos values " + modelos +
                 "; insert into cores values " + cores + ";");
  // The number i is read as mixed digits: i % 12 picks the type, i / 12 the model, i / 144 the
  // colour. For i = 12 that gives rowids 1, 2 and 1, "CAMISA SOCIAL AZUL 12". Ids up to 20,000 are
  // joined with the four grades, and the rest get a single row with a null grade. Every fiftieth
  // graded product is inactive, and only even ids have a price in table 2. The closing analyze
  // gives SQLite's planner statistics on the finished tables.
  banco.Executar(R"SQL(
create temp table base as
with recursive n(i) as (select 1 union all select i + 1 from n where i < )SQL" +
                 std::to_string(kProdutosComGrade + kProdutosSemGrade) + R"SQL()
select i,
  (select nome from tipos where rowid = 1 + i % 12) || ' ' ||
  (select nome from modelos where rowid = 1 + (i / 12) % 12) || ' ' ||
  (select nome from cores where rowid = 1 + (i / 144) % 10) || ' ' || (i % 97) as descricao
from n;
insert into produtos (id, descricao, gtin, referencia, tipo_produto, marca_id, subgrupo_id, unidade_id,
  ativo, gradeamento_id, saldo_disponivel)
select b.i, b.descricao, printf('789%010d', b.i * 10 + g.id), printf('R-%06d', b.i), 'P', 1 + b.i % 200,
  1 + b.i % 40, 1 + b.i % 2, case when b.i % 50 = 0 then 'false' else 'true' end, g.id, (b.i + g.id) % 30
from base b join produtos_gradeamento g on b.i <= )SQL" +
                 std::to_string(kProdutosComGrade) + R"SQL(;
insert into produtos (id, descricao, gtin, referencia, tipo_produto, marca_id, subgrupo_id, unidade_id,
  ativo, gradeamento_id, saldo_disponivel)
select b.i, b.descricao, printf('789%010d', b.i * 10), printf('R-%06d', b.i), 'P', 1 + b.i % 200,
  1 + b.i % 40, 1 + b.i % 2, 'true', null, b.i % 30
from base b where b.i > )SQL" +
                 std::to_string(kProdutosComGrade) + R"SQL(;
insert into produtos_preco_venda (produto_id, tabela_id, valor) select i, 1, 10 + i % 300 from base;
insert into produtos_preco_venda (produto_id, tabela_id, valor) select i, 2, 9 + i % 300 from base where i % 2 = 0;
drop table base;
analyze;
)SQL");
}

// The median time of building, running and reading the search.
double MedianaPesquisa(TConexao& conexao, const TFiltroProdutos& filtro, int& encontrados) {
  std::vector<double> tempos;
  for (int i = 0; i < kExecucoes; ++i) {
    // Set again for each run, so every search starts from price table 1.
    int tabela = 1;
    auto inicio = Relogio_::now();
    PesquisarProdutos(conexao, filtro, tabela);
    // Counted before the clock is read, so its cost is part of the timing.
    encontrados = conexao.Query.RecordCount();
    tempos.push_back(std::chrono::duration<double, std::milli>(Relogio_::now() - inicio).count());
  }
  return Mediana(tempos);
}

void BM_PesquisaDuasPalavras(benchmark::State& state) {
  for (auto _ : state) {
    TBancoTeste banco;
    CriarCatalogo(banco);
    std::string linhasCatalogo = banco.Valor("select count(*) from produtos");
    // Valor returns text, hence the comparison with a string. A smaller catalogue would give a
    // flattering median, so the run ends with an error instead.
    if (linhasCatalogo != "100000") {
      state.SkipWithError("catálogo incompleto");
      return;
    }

    TConexao conexao;
    TFiltroProdutos filtro;
    // Lower case against upper-case descriptions, and with a model always between the two words
    // ("CAMISA POLO AZUL"), so neither an exact-case nor a whole-phrase match would find these
    // rows.
    filtro.Descricao = "camisa azul";
    int encontrados = 0;
    double mediana = MedianaPesquisa(conexao, filtro, encontrados);
    // With an accented letter typed, the description goes through ansi_lower.
    TFiltroProdutos acentuado;
    // SQLite's own case folding covers only ASCII, so it would not match "ç" with "Ç".
    acentuado.Descricao = "calça azul";
    int encontradosAcentuado = 0;
    double medianaAcentuado = MedianaPesquisa(conexao, acentuado, encontradosAcentuado);

    // The plan of the same statement with the same bound values.
    TSQLQuery& q = conexao.Query;
    // Built again because the last search on this query was the accented one, and not run here,
    // since ImprimirPlano puts its explain line in front of the text and opens it.
    MontarPesquisaProdutos(q, filtro, 1);

    std::printf("\ncatálogo: %s linhas de produtos; \"camisa azul\" lista %d linhas\n", linhasCatalogo.c_str(),
                encontrados);
    std::printf("pesquisa por duas palavras da descrição: mediana %.1f ms em %d execuções (meta <= 50 ms)%s\n",
                mediana, kExecucoes, mediana <= 50 ? "" : "  ACIMA DA META");
    std::printf("com acento, \"calça azul\" (%d linhas): mediana %.1f ms (meta <= 50 ms)%s\n", encontradosAcentuado,
                medianaAcentuado, medianaAcentuado <= 50 ? "" : "  ACIMA DA META");
    std::printf("plano de \"camisa azul\":\n");
    ImprimirPlano(q);
    // Only the unaccented median becomes a counter; the accented one is just printed. Missing the
    // goal changes the printed text but does not fail the benchmark.
    state.counters["mediana_ms"] = mediana;
  }
}

}  // namespace

// One iteration is enough because the body repeats the search itself. The time the library reports
// includes loading the catalogue, so the result to read is mediana_ms.
BENCHMARK(BM_PesquisaDuasPalavras)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
