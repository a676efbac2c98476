// Import of a package of 100,000 produtos rows (20,000 products with five
// grade variations, about 30 columns each) through the sync's import,
// against a plain prepared insert of the same rows in one transaction on a
// table of the same schema, measured in the same run. A second import of the
// same package updates every row. Meanwhile a reader does what the sale
// screen does, a product lookup every 10 ms, and the longest time it waited
// for the database is reported.
//
// Goals: first import within 3x the plain insert, second within 4x, no wait
// over 100 ms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "jsonObject.h"
#include "model.sinc.down.h"
#include "pasta_temporaria.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

using Relogio_ = std::chrono::steady_clock;

constexpr int kProdutos = 20000;
constexpr int kGrades = 5;

double Segundos(Relogio_::duration d) { return std::chrono::duration<double>(d).count(); }

TJsonArray DefinicaoProdutos() {
  const std::pair<const char*, const char*> colunas[] = {
      {"id", "integer"},           {"hibrido_id", "integer"},     {"descricao", "text"},
      {"gtin", "text"},            {"referencia", "text"},        {"tipo_produto", "text"},
      {"ncm_id", "text"},          {"cest", "text"},              {"origemmercadoria", "text"},
      {"marca_id", "integer"},     {"subgrupo_id", "integer"},    {"unidade_id", "integer"},
      {"colecao_id", "integer"},   {"pesobruto", "numeric"},      {"pesoliquido", "numeric"},
      {"ativo", "text"},           {"ignorar_campanhas", "text"}, {"preco_venda", "numeric"},
      {"estoque_minimo", "numeric"}, {"datacriacao", "text"},     {"dataatualizacao", "text"},
      {"observacao", "text"},      {"ncm", "text"}};
  TJsonArray a;
  for (const auto& [n, t] : colunas) {
    TJsonObject c = a.AddObject();
    c.Put("column_name", n);
    c.Put("data_type", t);
  }
  return a;
}

// The package as the server sends it.
std::string TextoPacote(int versao) {
  std::string s = R"({"registro":)" + std::to_string(kProdutos * kGrades) + R"(,"protocolo":"bench","resultado":{"produtos":[)";
  char linha[1024];
  for (int p = 1; p <= kProdutos; ++p) {
    for (int g = 1; g <= kGrades; ++g) {
      std::snprintf(linha, sizeof linha,
                    R"(%s{"id":%d,"gradeamento_id":%d,"descricao":"Camiseta Basica Algodao Modelo %d v%d",)"
                    R"("descricao_1":"Camiseta Basica %d","gtin":"789%010d","gtin_grade":"78%011d",)"
                    R"("gtin_interno":"%06d%02d","referencia":"REF%06d","tipo_produto":"P","ncm_id":"61091000",)"
                    R"("cest":"2803800","origemmercadoria":"0","marca_id":%d,"subgrupo_id":%d,"unidade_id":1,)"
                    R"("colecao_id":%d,"pesobruto":0.25,"pesoliquido":0.2,"ativo":"true","ignorar_campanhas":"false",)"
                    R"("preco_venda":%d.9,"estoque_minimo":5,"preco_custo_f":%d.45,"preco_custo_g":%d.5,)"
                    R"("saldo_disponivel":%d,"datacriacao":"2024-01-02 12:00:00.000",)"
                    R"("dataatualizacao":"2024-05-0%d 08:30:00.000","observacao":"Lote %d","ncm":"61091000"})",
                    (p == 1 && g == 1) ? "" : ",", p, g, p, versao, p, p, p * 10 + g, p, g, p, p % 40 + 1,
                    p % 25 + 1, p % 6 + 1, 30 + p % 70, 10 + p % 30, 12 + p % 30, (p * g) % 300, versao, p % 100);
      s += linha;
    }
  }
  s += "]}}";
  return s;
}

// The plain way: one prepared insert, values bound by their JSON type, one
// transaction.
double InsercaoSimples(const std::string& arquivo, const std::string& esquema, TJsonArray linhas) {
  sqlite3* db = nullptr;
  sqlite3_open(arquivo.c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, esquema.c_str(), nullptr, nullptr, nullptr);
  TJsonObject primeira = linhas.O(0);
  std::string nomes, marcas;
  for (int i = 0; i < primeira.Count(); ++i) {
    nomes += (i ? "," : "") + primeira.Nome(i);
    marcas += i ? ",?" : "?";
  }
  auto inicio = Relogio_::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::string sql = "insert into produtos (" + nomes + ") values (" + marcas + ")";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  for (int r = 0; r < linhas.Count(); ++r) {
    TJsonObject o = linhas.O(r);
    int k = 1;
    for (const auto& [_, v] : o.No()->membros) {
      switch (v.index()) {
        case 2: sqlite3_bind_int64(st, k, std::get<int64_t>(v)); break;
        case 3: sqlite3_bind_double(st, k, std::get<double>(v)); break;
        case 4: {
          const std::string& t = std::get<std::string>(v);
          sqlite3_bind_text(st, k, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
          break;
        }
        default: sqlite3_bind_null(st, k);
      }
      ++k;
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  double t = Segundos(Relogio_::now() - inicio);
  sqlite3_close(db);
  return t;
}

// A product lookup every 10 ms; the longest wait for the database lock.
class TLeitor {
 public:
  void Iniciar() {
    parar_ = false;
    maior_ = 0;
    thread_ = std::thread([this] {
      int id = 1;
      while (!parar_) {
        auto antes = Relogio_::now();
        {
          auto trava = dm->Conector().Travar();
          double espera = Segundos(Relogio_::now() - antes);
          if (espera > maior_) maior_ = espera;
          TSQLQuery q(dm->Conector());
          q.SQL.Add("select * from produtos where id = :id");
          q.ParamByName(":id") = id;
          q.Open();
        }
        id = id % kProdutos + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  double Parar() {
    parar_ = true;
    thread_.join();
    return maior_;
  }

 private:
  std::thread thread_;
  std::atomic<bool> parar_{false};
  double maior_ = 0;
};

void BM_ImportacaoProdutos(benchmark::State& state) {
  TPastaTemporaria pasta;
  Tdm modulo(pasta.Caminho());
  dm = &modulo;
  TSessao sessao;
  Sessao = &sessao;

  auto t0 = Relogio_::now();
  const std::string texto = TextoPacote(1), texto2 = TextoPacote(2);
  double montar = Segundos(Relogio_::now() - t0);

  for (auto _ : state) {
    state.PauseTiming();
    modulo.Conector().Executar("drop table if exists produtos");
    {
      TConexao c;
      c.CriarTabela("produtos", DefinicaoProdutos());
    }
    std::string esquema;
    {
      TSQLQuery q(modulo.Conector());
      q.SQL.Add("select group_concat(sql, ';') from sqlite_master where tbl_name = 'produtos' and sql is not null");
      q.Open();
      esquema = q.Fields(0).AsString();
    }
    TSincDownload sinc("bench", [](const std::string&, bool) {});
    auto tp = Relogio_::now();
    sinc.Pacote().Carregar(texto);
    double parse = Segundos(Relogio_::now() - tp);
    TJsonSincronize copia;
    copia.Carregar(texto);
    std::filesystem::remove(pasta.Arquivo("simples.db"));
    double simples = InsercaoSimples(pasta.Arquivo("simples.db"), esquema, copia.Selecionar("produtos"));
    state.ResumeTiming();

    TLeitor leitor;
    leitor.Iniciar();
    auto ti = Relogio_::now();
    bool ok1 = sinc.ImportarPacote();
    double insercao = Segundos(Relogio_::now() - ti);
    sinc.Pacote().Carregar(texto2);
    auto ta = Relogio_::now();
    bool ok2 = sinc.ImportarPacote();
    double atualizacao = Segundos(Relogio_::now() - ta);
    double espera = leitor.Parar();

    state.PauseTiming();
    const double linhas = kProdutos * kGrades;
    std::string contagem;
    {
      TSQLQuery q(modulo.Conector());
      q.SQL.Add("select count(*) || ' linhas, ' || (select count(*) from (select distinct id, gradeamento_id from"
                " produtos)) || ' distintas, ' || sum(dataatualizacao like '2024-05-02%') || ' da versão 2'"
                " from produtos");
      q.Open();
      contagem = q.Fields(0).AsString();
    }
    std::printf("\nmontagem do pacote: %.2f s; leitura do JSON: %.2f s (não entra nas razões)\n", montar, parse);
    std::printf("inserção simples (1 transação):  %8.0f linhas/s  (%.3f s)\n", linhas / simples, simples);
    std::printf("sincronização, inserção:         %8.0f linhas/s  (%.3f s)  razão %.2f (meta <= 3)%s\n",
                linhas / insercao, insercao, insercao / simples, ok1 ? "" : "  FALHOU");
    std::printf("sincronização, atualização:      %8.0f linhas/s  (%.3f s)  razão %.2f (meta <= 4)%s\n",
                linhas / atualizacao, atualizacao, atualizacao / simples, ok2 ? "" : "  FALHOU");
    std::printf("maior espera do leitor pelo banco: %.1f ms (meta <= 100)\n", espera * 1000);
    std::printf("tabela: %s\n", contagem.c_str());
    state.counters["insercao_linhas_s"] = linhas / insercao;
    state.counters["atualizacao_linhas_s"] = linhas / atualizacao;
    state.counters["razao_insercao"] = insercao / simples;
    state.counters["razao_atualizacao"] = atualizacao / simples;
    state.counters["espera_max_ms"] = espera * 1000;
    state.ResumeTiming();
  }
  Sessao = nullptr;
  dm = nullptr;
}

}  // namespace

BENCHMARK(BM_ImportacaoProdutos)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
