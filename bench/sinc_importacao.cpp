// The sync's import of a package of 100,000 produtos rows (20,000 products
// in five grade variations, about 30 columns each), measured honestly:
//
//  - in one run, interleaved pairs: the plain prepared insert of the same
//    rows (values already in memory, one transaction, the same schema and
//    PRAGMAs) against the sync's parse + import of the package text into an
//    empty table, and its parse + import again over the rows it just wrote
//    (every row an update): the same package, then one whose rows all
//    changed; min/median/max of each ratio;
//  - meanwhile the sale's code lookup (the product query of the checkout,
//    by gtin_grade) every 10 ms, with its wait for the database; and the
//    same lookup with nothing else running;
//  - in a fresh child process each, through the program's own download
//    (Baixar: the body, gzip as the server sends it, straight into a file
//    that is then mapped, its pages let go behind the reading) from a
//    loopback server streaming the package, and ImportarPacote: the peak
//    memory of the 100k package, the memory still held after it, and the
//    time and peak of a 1,000,000-row package.
//
// The plain insert is measured twice: as it always was (synchronous=FULL,
// SQLite's automatic checkpoint inside its COMMIT), and fairly, with the
// import's own settings (synchronous=NORMAL, no automatic checkpoint, the
// log copied into the file after the clock stops, as the import's is).
//
// Goals: import <= 1.3x the fair plain insert, re-import of changed rows
// <= 1.5x (against the old baseline: 1.5x and 1.8x); peak <= 120 MB
// and <= 60 MB after the 100k import; lookup p99 <= 5 ms during the import
// and <= 1 ms idle; peak <= 200 MB for 1,000,000 rows.
//
// Usage: bench_sinc_importacao [pares]   (default 5)
#include <malloc.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <zlib.h>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "jsonObject.h"
#include "loja_produtos.h"
#include "model.sinc.down.h"
#include "model.venda.h"
#include "pasta_temporaria.h"
#include "servidor_hostil.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

using Relogio_ = std::chrono::steady_clock;

constexpr int kGrades = 5;

double Segundos(Relogio_::duration d) { return std::chrono::duration<double>(d).count(); }

// One row of the package, as the server sends it.
int EscreverLinha(char* destino, size_t tamanho, int p, int g, int versao, bool primeira) {
  return std::snprintf(
      destino, tamanho,
      R"(%s{"id":%d,"gradeamento_id":%d,"descricao":"Camiseta Basica Algodao Modelo %d v%d",)"
      R"("descricao_1":"Camiseta Basica %d","gtin":"789%010d","gtin_grade":"78%011d",)"
      R"("gtin_interno":"%06d%02d","referencia":"REF%06d","tipo_produto":"P","ncm_id":"61091000",)"
      R"("cest":"2803800","origemmercadoria":"0","marca_id":%d,"subgrupo_id":%d,"unidade_id":1,)"
      R"("colecao_id":%d,"pesobruto":0.25,"pesoliquido":0.2,"ativo":"true","ignorar_campanhas":"false",)"
      R"("preco_venda":%d.9,"estoque_minimo":5,"preco_custo_f":%d.45,"preco_custo_g":%d.5,)"
      R"("saldo_disponivel":%d,"datacriacao":"2024-01-02 12:00:00.000",)"
      R"("dataatualizacao":"2024-05-0%d 08:30:00.000","observacao":"Lote %d","ncm":"61091000"})",
      primeira ? "" : ",", p, g, p, versao, p, p, p * 10 + g, p, g, p, p % 40 + 1, p % 25 + 1, p % 6 + 1,
      30 + p % 70, 10 + p % 30, 12 + p % 30, (p * g) % 300, versao, p % 100);
}

template <typename F>
void GerarPacote(int produtos, int versao, F escrever) {
  char linha[1024];
  escrever(R"({"registro":)" + std::to_string(produtos * kGrades) + R"(,"protocolo":"bench","resultado":{"produtos":[)");
  for (int p = 1; p <= produtos; ++p)
    for (int g = 1; g <= kGrades; ++g) {
      int n = EscreverLinha(linha, sizeof linha, p, g, versao, p == 1 && g == 1);
      escrever(std::string_view(linha, static_cast<size_t>(n)));
    }
  escrever("]}}");
}

std::string TextoPacote(int produtos, int versao) {
  std::string s;
  s.reserve(static_cast<size_t>(produtos) * kGrades * 720);
  GerarPacote(produtos, versao, [&](std::string_view t) { s += t; });
  return s;
}

std::string CodigoGrade(int p, int g) {
  char b[32];
  std::snprintf(b, sizeof b, "78%011d", p * 10 + g);
  return b;
}

// The terminal's product tables as the first synchronisation makes them,
// and one price per product in the terminal's price table.
void PrepararBanco(int produtos) {
  TConexao c;
  CriarTabelasProdutos(c);
  CriarTerminalProdutos(c);
  c.ExecutaSQL("delete from produtos; delete from produtos_preco_venda", "bench");
  ComTransacao(dm->Conector(), [&] {
    TSQLQuery q(dm->Conector());
    q.SQL.Add("insert into produtos_preco_venda (id, produto_id, tabela_id, valor) values (:id, :id, 1, 49.9)");
    for (int p = 1; p <= produtos; ++p) {
      q.ParamByName(":id") = p;
      q.ExecSQL();
    }
  });
}

std::string EsquemaProdutos() {
  TSQLQuery q(dm->Conector());
  q.SQL.Add("select group_concat(sql, ';') from sqlite_master where tbl_name = 'produtos' and sql is not null");
  q.Open();
  return q.Fields(0).AsString();
}

std::vector<std::string> ColunasProdutos() {
  TSQLQuery q(dm->Conector());
  q.SQL.Add("select lower(name) from pragma_table_info('produtos')");
  q.Open();
  std::vector<std::string> v;
  for (q.First(); !q.Eof(); q.Next()) v.push_back(q.Fields(0).AsString());
  return v;
}

// The rows' values for the plain insert, read before its clock starts:
// the package's members that are columns of the table.
struct TLinhasSimples {
  std::vector<std::string> colunas;
  std::vector<std::vector<jsonpack::Valor>> linhas;
};

TLinhasSimples ValoresSimples(const std::string& texto) {
  TLinhasSimples r;
  TJsonObject pacote = TJsonObject::Parse(texto);
  TJsonArray linhas = pacote.O("resultado").A("produtos");
  const std::vector<std::string> existentes = ColunasProdutos();
  TJsonObject primeira = linhas.O(0);
  std::vector<int> usar;
  for (int i = 0; i < primeira.Count(); ++i)
    if (std::find(existentes.begin(), existentes.end(), primeira.Nome(i)) != existentes.end()) {
      usar.push_back(i);
      r.colunas.push_back(primeira.Nome(i));
    }
  for (int l = 0; l < linhas.Count(); ++l) {
    const auto& membros = linhas.O(l).No()->membros;
    std::vector<jsonpack::Valor> v;
    for (int i : usar) v.push_back(membros[i].second);
    r.linhas.push_back(std::move(v));
  }
  return r;
}

// A plain C program's insert: a new file with the same schema and
// journal mode, one prepared statement, one transaction.
void Ligar(sqlite3_stmt* st, int k, const jsonpack::Valor& v) {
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
}

// One statement run for every row in one transaction; its time.
template <typename F>
double EmUmaTransacao(sqlite3* db, const std::string& sql, const TLinhasSimples& dados, F ligar) {
  auto inicio = Relogio_::now();
  sqlite3_stmt* st = nullptr;
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
  for (const auto& linha : dados.linhas) {
    ligar(st, linha);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return Segundos(Relogio_::now() - inicio);
}

// A plain C program's insert: a new file with the same schema and
// journal mode, one prepared statement, one transaction. With mudadas,
// also its update of every row (all columns, by id and grade) to those
// values, into *atualizacao.
double InsercaoSimples(const std::string& arquivo, const std::string& esquema, const TLinhasSimples& dados,
                       const TLinhasSimples* mudadas = nullptr, double* atualizacao = nullptr, bool justa = false) {
  std::filesystem::remove(arquivo);
  std::filesystem::remove(arquivo + "-wal");
  std::filesystem::remove(arquivo + "-shm");
  sqlite3* db = nullptr;
  sqlite3_open(arquivo.c_str(), &db);
  sqlite3_busy_timeout(db, 5000);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (justa) {
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_wal_autocheckpoint(db, 0);
  }
  sqlite3_exec(db, esquema.c_str(), nullptr, nullptr, nullptr);
  std::string nomes, marcas, sets;
  for (size_t i = 0; i < dados.colunas.size(); ++i) {
    nomes += (i ? "," : "") + dados.colunas[i];
    marcas += i ? ",?" : "?";
    sets += (i ? "," : "") + dados.colunas[i] + "=?";
  }
  const double t = EmUmaTransacao(db, "insert into produtos (" + nomes + ") values (" + marcas + ")", dados,
                                  [](sqlite3_stmt* st, const std::vector<jsonpack::Valor>& linha) {
                                    for (size_t k = 0; k < linha.size(); ++k) Ligar(st, static_cast<int>(k + 1), linha[k]);
                                  });
  if (justa) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (mudadas && atualizacao) {
    const auto id = std::find(dados.colunas.begin(), dados.colunas.end(), "id") - dados.colunas.begin();
    const auto grade = std::find(dados.colunas.begin(), dados.colunas.end(), "gradeamento_id") - dados.colunas.begin();
    *atualizacao = EmUmaTransacao(db, "update produtos set " + sets + " where id = ? and gradeamento_id = ?", *mudadas,
                                  [&](sqlite3_stmt* st, const std::vector<jsonpack::Valor>& linha) {
                                    const int n = static_cast<int>(linha.size());
                                    for (int k = 0; k < n; ++k) Ligar(st, k + 1, linha[static_cast<size_t>(k)]);
                                    Ligar(st, n + 1, linha[static_cast<size_t>(id)]);
                                    Ligar(st, n + 2, linha[static_cast<size_t>(grade)]);
                                  });
    if (justa) sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  sqlite3_close(db);
  return t;
}

// The sale's code lookup as the checkout runs it; its time, the wait for
// the database included.
double Consultar(const std::string& codigo) {
  auto antes = Relogio_::now();
  TSQLQuery q(dm->Conector());
  MontarSQLProdutoVenda(q, codigo, "1", "1");
  auto trava = dm->Conector().Travar();
  q.Open();
  int n = 0;
  for (q.First(); !q.Eof(); q.Next()) ++n;
  q.Close();
  return Segundos(Relogio_::now() - antes);
}

class TLeitor {
 public:
  explicit TLeitor(int produtos) : produtos_(produtos) {}
  void Iniciar() {
    parar_ = false;
    thread_ = std::thread([this] {
      std::mt19937 aleatorio(7);
      while (!parar_) {
        const int p = 1 + static_cast<int>(aleatorio() % produtos_);
        const int g = 1 + static_cast<int>(aleatorio() % kGrades);
        tempos.push_back(Consultar(CodigoGrade(p, g)));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  }
  void Parar() {
    parar_ = true;
    thread_.join();
  }
  std::vector<double> tempos;

 private:
  int produtos_;
  std::thread thread_;
  std::atomic<bool> parar_{false};
};

double Percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void Linha(const char* oque, const std::vector<double>& v, double meta, const char* unidade, double escala) {
  const double mediana = Percentil(v, 0.5);
  std::printf("%-44s min %7.3f  mediana %7.3f  max %7.3f %s   meta <= %.1f  %s\n", oque,
              *std::min_element(v.begin(), v.end()) * escala, mediana * escala,
              *std::max_element(v.begin(), v.end()) * escala, unidade, meta, mediana * escala <= meta ? "ok" : "ACIMA");
}

void Meta(const char* oque, double valor, double meta, const char* unidade) {
  std::printf("%-44s %9.2f %s   meta <= %.1f  %s\n", oque, valor, unidade, meta, valor <= meta ? "ok" : "ACIMA");
}

// ---------------------------------------------------------- memory (child)

long CampoStatus(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linha;
  const size_t n = std::strlen(campo);
  while (std::getline(f, linha))
    if (linha.compare(0, n, campo) == 0) return std::atol(linha.c_str() + n + 1);  // kB
  return -1;
}

// The peak so far is forgotten (Linux: "5" into clear_refs).
void ZerarPico() {
  std::ofstream f("/proc/self/clear_refs");
  f << "5";
}

// The package as the server sends it (gzip without its header), written to
// a file the local server below streams from, a piece at a time.
void GravarPacoteGzip(const std::string& caminho, int produtos) {
  gzFile f = gzopen(caminho.c_str(), "wb1");
  GerarPacote(produtos, 1, [&](std::string_view t) { gzwrite(f, t.data(), static_cast<unsigned>(t.size())); });
  gzclose(f);
}

// A loopback server whose every reply is that file, never held in memory.
std::unique_ptr<TServidorHostil> ServidorDoPacote(const std::string& caminho) {
  return std::make_unique<TServidorHostil>([caminho](const httplib::Request&, httplib::Response& res) {
    const size_t tamanho = std::filesystem::file_size(caminho);
    auto f = std::make_shared<std::ifstream>(caminho, std::ios::binary);
    res.set_content_provider(tamanho, "application/octet-stream",
                             [f](size_t inicio, size_t tamanhoPedido, httplib::DataSink& sink) {
                               char bloco[64 * 1024];
                               f->seekg(static_cast<std::streamoff>(inicio));
                               f->read(bloco, static_cast<std::streamsize>(std::min(tamanhoPedido, sizeof bloco)));
                               return f->gcount() > 0 && sink.write(bloco, static_cast<size_t>(f->gcount()));
                             });
  });
}

// The program's own road for a package, in a fresh process: Baixar (the
// body straight to pacote.json, mapped, its pages let go behind the
// reading) and ImportarPacote, from a loopback server streaming it.
int Memoria(int produtos) {
  TBancoTeste banco;
  TPastaTemporaria& pasta = banco.Pasta();
  TDialogosRoteiro dlg;
  PrepararBanco(1);
  std::filesystem::create_directory(pasta.Arquivo("servidor"));
  const std::string gzip = pasta.Arquivo("servidor/pacote.gz");
  GravarPacoteGzip(gzip, produtos);
  auto servidor = ServidorDoPacote(gzip);
  pasta.Escrever("conf.ini", "[servidor]\nurl_desenvolvimento_raiz=" + servidor->Url() + "/api/pdv/\n");
  ModoTeste = true;
  Sessao->SetTokenJwt("bench");
  Sessao->SetLogado(true);
  malloc_trim(0);
  const long base = CampoStatus("VmRSS:");

  TSincDownload sinc("bench", [](const std::string&, bool) {});
  ZerarPico();
  auto inicio = Relogio_::now();
  const bool baixou = sinc.Baixar();
  const double mb = static_cast<double>(std::filesystem::file_size(pasta.Arquivo("pacote.json"))) / (1 << 20);
  const double baixarS = Segundos(Relogio_::now() - inicio);
  const bool ok = baixou && sinc.ImportarPacote();
  // What the pass does once the package is imported.
  sinc.CopiarParaBanco();
  sinc.Pacote().Limpar();
  malloc_trim(0);
  const double segundos = Segundos(Relogio_::now() - inicio);
  const long pico = CampoStatus("VmHWM:");
  const long depois = CampoStatus("VmRSS:");
  const std::string linhas = std::to_string(banco.Contar("produtos"));
  std::printf("%d linhas (%.0f MB de texto, %.0f MB em gzip, baixadas do servidor local): %.2f s (download %.2f s), "
              "%s linhas gravadas%s\n",
              produtos * kGrades, mb, static_cast<double>(std::filesystem::file_size(gzip)) / (1 << 20), segundos,
              baixarS, linhas.c_str(), ok ? "" : "  FALHOU");
  std::printf("  memória antes %.0f MB, pico %.0f MB, depois %.0f MB\n", base / 1024.0, pico / 1024.0,
              depois / 1024.0);
  std::printf("@pico %ld\n@depois %ld\n", pico, depois);
  servidor.reset();
  return ok ? 0 : 1;
}

// Runs this program again with the arguments; the "@name value" lines it
// printed, by name.
std::vector<std::pair<std::string, long>> Filho(const std::string& programa, const std::string& argumentos) {
  std::vector<std::pair<std::string, long>> r;
  std::string cmd = programa + " " + argumentos;
  std::FILE* p = ::popen(cmd.c_str(), "r");
  char linha[512];
  while (std::fgets(linha, sizeof linha, p)) {
    if (linha[0] == '@') {
      char nome[64];
      long v;
      if (std::sscanf(linha, "@%63s %ld", nome, &v) == 2) r.emplace_back(nome, v);
    } else {
      std::fputs(linha, stdout);
    }
  }
  ::pclose(p);
  return r;
}

long Valor(const std::vector<std::pair<std::string, long>>& v, const std::string& nome) {
  for (const auto& [n, x] : v)
    if (n == nome) return x;
  return -1;
}

// --------------------------------------------------------------- the run

int Rodar(const char* programa, int pares) {
  constexpr int kProdutos = 20000;
  TBancoTeste banco;
  TPastaTemporaria& pasta = banco.Pasta();
  TDialogosRoteiro dlg;
  PrepararBanco(kProdutos);
  const std::string texto = TextoPacote(kProdutos, 1), texto2 = TextoPacote(kProdutos, 2);
  const std::string esquema = EsquemaProdutos();
  const TLinhasSimples simples = ValoresSimples(texto), simples2 = ValoresSimples(texto2);
  std::printf("pacote: %d linhas, %zu colunas gravadas, %.0f MB de texto; %d pares intercalados\n",
              kProdutos * kGrades, simples.colunas.size(), texto.size() / 1048576.0, pares);

  // The parsers alone, on the whole text.
  {
    auto t = Relogio_::now();
    TJsonObject arvore = TJsonObject::Parse(texto);
    const double arvoreS = Segundos(Relogio_::now() - t);
    t = Relogio_::now();
    TJsonSincronize p;
    p.Carregar(texto);
    const double indice = Segundos(Relogio_::now() - t);
    t = Relogio_::now();
    for (int inicio = 0; inicio < p.ContarLinhas(0); inicio += 500) p.LerLinhas(0, inicio, inicio + 500);
    const double blocos = Segundos(Relogio_::now() - t);
    t = Relogio_::now();
    size_t membros = 0;
    p.VisitarLinhas(0, 0, p.ContarLinhas(0), [&](const TMembrosLinha& l) {
      membros += l.size();
      return true;
    });
    const double visita = Segundos(Relogio_::now() - t);
    std::printf("leitura do JSON: árvore inteira (nlohmann SAX) %.3f s; pacote: verificação %.3f s + linhas "
                "construídas %.3f s, ou só percorridas (como a importação as lê) %.3f s\n",
                arvoreS, indice, blocos, visita);
  }

  std::vector<double> ocioso;
  {
    std::mt19937 aleatorio(3);
    // The table as the first import leaves it.
    TSincDownload sinc("bench", [](const std::string&, bool) {});
    sinc.Pacote().Carregar(texto);
    sinc.ImportarPacote();
    sinc.CopiarParaBanco();
    for (int i = 0; i < 500; ++i)
      ocioso.push_back(Consultar(CodigoGrade(1 + static_cast<int>(aleatorio() % kProdutos), 1 + i % kGrades)));
  }

  std::vector<double> razaoInsercao, razaoMesmo, razaoMudado, razaoMudadoAtualizacao, razaoAtualizacaoSimples, durante;
  std::vector<double> justaInsercao, justaMesmo, justaMudado;
  for (int par = 0; par < pares; ++par) {
    dm->Conector().Executar("delete from produtos");
    double atualizacaoS = 0;
    const double simplesS = InsercaoSimples(pasta.Arquivo("simples.db"), esquema, simples, &simples2, &atualizacaoS);
    const double justaS = InsercaoSimples(pasta.Arquivo("simples.db"), esquema, simples, nullptr, nullptr, true);

    TLeitor leitor(kProdutos);
    leitor.Iniciar();
    TSincDownload sinc("bench", [](const std::string&, bool) {});
    // The string copies handed to Carregar are the download's body: not
    // timed. Like the plain insert's, the import's copying of the database
    // log into its file is not in its time either: the pass does it after,
    // off the lock, and the lookups go on meanwhile.
    double copia = 0;
    auto importar = [&](const std::string& pacote, bool& ok) {
      std::string corpo = pacote;
      auto t = Relogio_::now();
      ok = sinc.Pacote().Carregar(std::move(corpo)) && sinc.ImportarPacote() && ok;
      const double s = Segundos(Relogio_::now() - t);
      t = Relogio_::now();
      sinc.CopiarParaBanco();
      copia = std::max(copia, Segundos(Relogio_::now() - t));
      return s;
    };
    bool ok = true;
    const double insercao = importar(texto, ok);
    // Every row again: the same package (as when a confirmation was lost),
    // then one whose rows all changed.
    const double mesmo = importar(texto, ok);
    const double mudado = importar(texto2, ok);
    leitor.Parar();
    durante.insert(durante.end(), leitor.tempos.begin(), leitor.tempos.end());
    justaInsercao.push_back(insercao / justaS);
    justaMesmo.push_back(mesmo / justaS);
    justaMudado.push_back(mudado / justaS);
    razaoInsercao.push_back(insercao / simplesS);
    razaoMesmo.push_back(mesmo / simplesS);
    razaoMudado.push_back(mudado / simplesS);
    razaoMudadoAtualizacao.push_back(mudado / atualizacaoS);
    razaoAtualizacaoSimples.push_back(atualizacaoS / simplesS);
    std::printf("par %d: simples %.3f s (justa %.3f s; atualização simples %.3f s), importação %.3f s, reimportação %.3f s "
                "(mesmas linhas) %.3f s (linhas mudadas); cópia do log, a maior: %.3f s%s\n",
                par + 1, simplesS, justaS, atualizacaoS, insercao, mesmo, mudado, copia, ok ? "" : "  FALHOU");
  }
  std::printf("\n");
  Linha("importação / inserção justa (razão)", justaInsercao, 1.3, "x ", 1);
  Linha("reimportação, mesmas linhas / justa", justaMesmo, 1.5, "x ", 1);
  Linha("reimportação, linhas mudadas / justa", justaMudado, 1.5, "x ", 1);
  std::printf("  contra a inserção simples de antes (synchronous=FULL, checkpoint no COMMIT):\n");
  Linha("importação / inserção simples (razão)", razaoInsercao, 1.5, "x ", 1);
  Linha("reimportação, mesmas linhas (razão)", razaoMesmo, 1.8, "x ", 1);
  Linha("reimportação, linhas mudadas (razão)", razaoMudado, 1.8, "x ", 1);
  std::printf("  para comparar: a atualização simples das mesmas linhas mudadas (um update preparado, uma\n"
              "  transação) / a inserção simples: mediana %.3f x; a reimportação das linhas mudadas / essa\n"
              "  atualização simples: mediana %.3f x\n",
              Percentil(razaoAtualizacaoSimples, 0.5), Percentil(razaoMudadoAtualizacao, 0.5));
  Meta("consulta por código durante a importação p99", Percentil(durante, 0.99) * 1000, 5, "ms");
  std::printf("%-44s %9.2f ms (máx %.2f ms, %zu consultas)\n", "  mediana", Percentil(durante, 0.5) * 1000,
              Percentil(durante, 1) * 1000, durante.size());
  Meta("consulta por código ociosa p99", Percentil(ocioso, 0.99) * 1000, 1, "ms");
  std::printf("%-44s %9.2f ms\n", "  mediana", Percentil(ocioso, 0.5) * 1000);
  std::printf("\n");

  auto m100 = Filho(programa, "--memoria 20000");
  Meta("pico de memória, importação de 100 mil", Valor(m100, "pico") / 1024.0, 120, "MB");
  Meta("memória depois da importação de 100 mil", Valor(m100, "depois") / 1024.0, 60, "MB");
  auto m1m = Filho(programa, "--memoria-arquivo 200000");
  Meta("pico de memória, importação de 1 milhão", Valor(m1m, "pico") / 1024.0, 200, "MB");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Both take the program's own road; the second name is the one the
  // million-row run has always had.
  if (argc == 3 && (std::string(argv[1]) == "--memoria" || std::string(argv[1]) == "--memoria-arquivo"))
    return Memoria(std::atoi(argv[2]));
  const std::string programa = std::filesystem::canonical("/proc/self/exe").string();
  return Rodar(programa.c_str(), argc > 1 ? std::max(5, std::atoi(argv[1])) : 5);
}
