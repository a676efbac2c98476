// Round trips of the synchronisation against the stand-in back end: the
// first synchronisation, packages and their confirmation, the upload queue,
// and what a failure of each leaves behind.
#include "funcoes.esquema.h"
#include "funcoes.fila.h"
#include "test_sinc_base.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "model.request.http.h"
#include "processo.h"
#include "sqlquery.h"

using devserver::json;
namespace fs = std::filesystem;

namespace {

const char* const kConfirmar = "general/pdv/{token}/confirm-download/{protocolo}";
const char* const kDownload = "general/pdv/{token}/download";
const char* const kEnviar = "hibrido/send-json";
const char* const kDefinicao = "general/pdv/table/ddl";

// Fixture of the tests below. The server, the local database, the status recorder and the pass
// helpers are inherited; what is added here prepares one download answer, puts raw work in the
// upload queue and looks up a status line by its predecessor.
class Sinc : public TSincTeste {
 protected:
  // The next download answers this body as it is (no gzip), once.
  void ResponderDownload(const std::string& corpo, int status = 200) {
    devserver::TFalha f;
    f.rota = kDownload;
    f.status = status;
    f.corpo = corpo;
    // One use, so the pass after this one gets the server's own package again and a test can check
    // what happens next.
    f.vezes = 1;
    servidor->DefinirFalha(f);
  }

  // Writes the queue row directly and names just the json column, so it also works on the
  // two-column queue table that the lost reply test creates. Binding the text as a parameter keeps
  // it exactly as given, quotes included, which matters where a test compares the posted body with
  // it.
  void Enfileirar(const std::string& json) {
    TSQLQuery q(dm->Conector());
    q.SQL.Add("insert into sincronizacao(json) values (:j)");
    q.ParamByName(":j") = json;
    q.ExecSQL();
  }

  // The status line right after the first one that begins with prefixo.
  std::pair<std::string, bool> Depois(const std::string& prefixo) {
    auto linhas = status.Todas();
    // The bound is written as i + 1 < size() so that an empty list does not wrap size() - 1 around
    // to a huge number, and so that linhas[i + 1] exists. A match on the last line has no
    // successor and gives the empty pair. rfind(prefixo, 0) == 0 is the "begins with" test.
    for (size_t i = 0; i + 1 < linhas.size(); ++i)
      if (linhas[i].first.rfind(prefixo, 0) == 0) return linhas[i + 1];
    return {};
  }
};

}  // namespace

TEST_F(Sinc, PrimeiraSincronizacaoPreencheTodasAsTabelasEConfirma) {
  ASSERT_TRUE(CriarTabelasServidor());
  // Work queued before the first synchronisation survives the wipe.
  Enfileirar(R"({"venda":{"hibrido_id":9}})");
  // User 77 is not on the server, so finding it gone afterwards shows that the wipe ran, while the
  // queue row written just before has to be still there.
  banco->Executar("insert into usuarios (id, usuario) values (77, 'antigo')");
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_TRUE(PrimeiraSincronizacaoConfirmada.load()) << Log("log_request") << Log();
  // ASSERT and not EXPECT, because the next line takes the first confirmation with at(0).
  ASSERT_EQ(Confirmados(), 1);
  EXPECT_NE(servidor->Recebidas(kConfirmar).at(0).caminho.find("/confirm-download/first/"), std::string::npos);

  // Every table of the load holds what the server holds.
  TRequisicao r;
  // The list of tables comes from the server's own definitions, so a table added there is compared
  // here without changing the test.
  PrepararRequisicaoDefinicao(r);
  ASSERT_TRUE(r.Executar(false));
  json definicoes = json::parse(r.Resposta.Text());
  int comparadas = 0;
  for (const auto& d : definicoes) {
    std::string t = d["item"];
    EXPECT_TRUE(ExisteTabelaLocal(t)) << t;
    // Not in the load: the terminal's own row, pictures, tills; series per terminal.
    if (t == "zub_pdv" || t == "produtos_imagem" || t == "financeiro_caixa" || t == "serie_fiscal") continue;
    EXPECT_EQ(Valor("select count(*) from " + t), servidor->Consultar("select count(*) from " + t)) << t;
    ++comparadas;
  }
  // Keeps the loop honest: an empty or short list of definitions would otherwise pass with hardly
  // a comparison made.
  EXPECT_GT(comparadas, 40);
  struct Caso {
    std::string sql, esperado;
  } casos[] = {
      {"select count(*) from usuarios where id = 77", "0"},
      {"select count(*) from serie_fiscal", "4"},
      {"select count(*) from zub_pdv", "1"},
      {"select token_remoto from zub_pdv", terminal.token},
      {"select count(*) from sincronizacao", "1"},
      // The product search's index is made whole once the load is in, and
      // the planner has its statistics.
      {"select count(*) from produtos_busca where produtos_busca match 'descricao : \"cami\"'",
       Valor("select count(*) from produtos where descricao like '%cami%'")},
      {"select count(*) > 0 from sqlite_stat1", "1"},
  };
  // The expected values were computed when the array was built, after the pass. For the search
  // index that means MATCH on "cami" has to find as many products as LIKE '%cami%' finds in the
  // loaded table.
  for (const auto& c : casos) EXPECT_EQ(Valor(c.sql), c.esperado) << c.sql;
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("script.db")));
  // Nothing goes up before login.
  EXPECT_EQ(servidor->Contar(kEnviar), 0);
  EXPECT_TRUE(status.Contem("Iniciando Limpeza do Banco de Dados..."));
  EXPECT_TRUE(status.Contem("A Importação podera levar alguns minutos aguarde..."));
}

TEST_F(Sinc, PrimeiraSincronizacaoNaThreadTerminaSozinha) {
  ASSERT_TRUE(CriarTabelasServidor());
  auto s = NovaSinc();
  s->Iniciar();
  // The wait has a limit, so a thread that does not end by itself fails the test instead of
  // hanging it. Parar is not called here: the end has to come from the first synchronisation being
  // complete.
  ASSERT_TRUE(s->Aguardar(std::chrono::seconds(60)));
  EXPECT_TRUE(s->Terminou());
  EXPECT_FALSE(s->TerminouComErro());
  EXPECT_TRUE(PrimeiraSincronizacaoConfirmada.load());
  auto linhas = status.Todas();
  // Guards linhas[size() - 2] below. The line "fim" marks a thread that finished its work; one
  // ended by Parar closes with "Sincronismo encerrado" but without "fim", as
  // PararAcordaOSonoNaHora checks.
  ASSERT_GE(linhas.size(), 2u);
  EXPECT_EQ(linhas[linhas.size() - 2].first, "fim");
  EXPECT_EQ(linhas.back().first, "Sincronismo encerrado");
  EXPECT_EQ(s->Status(), "Sincronismo encerrado");
}

TEST_F(Sinc, PrimeiroPacoteTrazOTerminalEAsImagens) {
  PrimeiraSincronizacao();
  auto s = NovaSinc();
  // Forgets the requests of the first synchronisation, so the confirmation counted below is the
  // package's own.
  servidor->LimparRecebidas();
  Passo(*s);
  EXPECT_EQ(Confirmados(), 1) << Log("log_request") << Log();
  EXPECT_EQ(Valor("select active_checkout from zub_pdv"), "true");
  EXPECT_EQ(Valor("select count(*) from zub_pdv"), "1");
  EXPECT_EQ(Valor("select count(*) from lista_ncm where id < 39394"), "0");
  EXPECT_TRUE(fs::file_size(banco->Pasta().Arquivo("imagem/100/camiseta_gola_v.png")) > 0);
  EXPECT_TRUE(fs::exists(banco->Pasta().Arquivo("imagem/3/cafe_500g.png")));
  EXPECT_EQ(Valor("select count(*) from sqlite_master where name = 'produtos_imagem'"), "1");
  EXPECT_EQ(Valor("select count(*) from produtos_imagem"), "0");  // its rows are not stored
  EXPECT_TRUE(status.Contem("Processando: zub_pdv 1/1"));
  EXPECT_TRUE(status.Contem("Download Imagem:cafe_500g.png"));
  // More text follows this prefix, so the test compares just the beginning of the line.
  EXPECT_EQ(status.Ultima().first.rfind("Ultima Sicronização ", 0), 0u) << status.Ultima().first;
  EXPECT_FALSE(status.Ultima().second);

  // Nothing new: no confirmation, and the pass still ends well.
  status.Limpar();
  Passo(*s);
  // The count runs on over both passes: still 1 means that the second pass confirmed nothing.
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_TRUE(status.Contem("Download Concluido"));
  EXPECT_EQ(status.Ultima().first.rfind("Ultima Sicronização ", 0), 0u);
}

TEST_F(Sinc, PacoteInsereEAtualizaSemDuplicar) {
  auto s = Pronta();
  struct Passo_ {
    const char* nome;
    const char* tabela;
    json linhas;
    std::string sql, esperado;
  };
  // The steps build on each other and must keep this order. Price 900 goes in with 19.9 and then
  // changes to 21.5; "count:max" gives "1:21.5", where a second insert would give "2:21.5".
  // Product 100 has several rows, told apart by gradeamento_id: the third step brings them to
  // five, and the fourth must change one of the five, hence "5:1". The sum works because a
  // comparison in SQLite yields 0 or 1.
  const std::vector<Passo_> passos = {
      {"linha nova", "produtos_preco_venda",
       json{{"id", 900}, {"produto_id", 1}, {"tabela_id", 2}, {"valor", 19.9}},
       "select count(*) || ':' || max(valor) from produtos_preco_venda where id = 900", "1:19.9"},
      {"a mesma linha mudada", "produtos_preco_venda",
       json{{"id", 900}, {"produto_id", 1}, {"tabela_id", 2}, {"valor", 21.5}},
       "select count(*) || ':' || max(valor) from produtos_preco_venda where id = 900", "1:21.5"},
      {"variação de grade nova", "produtos",
       json{{"id", 100}, {"gradeamento_id", 5}, {"descricao", "Camiseta Gola V"}, {"gtin_grade", "7891001001058"}},
       "select count(*) from produtos where id = 100", "5"},
      {"uma variação mudada", "produtos",
       json{{"id", 100}, {"gradeamento_id", 5}, {"descricao", "Camiseta Gola V Azul"}},
       "select count(*) || ':' || sum(descricao = 'Camiseta Gola V Azul') from produtos where id = 100", "5:1"},
  };
  for (const auto& p : passos) {
    // The rows are added just before their pass, so the four steps travel in four packages, which
    // the count of confirmations after the loop relies on.
    servidor->AdicionarLinhas(p.tabela, p.linhas);
    Passo(*s);
    EXPECT_EQ(Valor(p.sql), p.esperado) << p.nome << "\n" << Log();
  }
  EXPECT_EQ(Confirmados(), static_cast<int>(passos.size()));
  // The product search's index followed the package's rows.
  EXPECT_EQ(Valor("select count(*) from produtos_busca where produtos_busca match 'descricao : \"gola v azul\"'"), "1");
  // The other variations kept their own texts.
  EXPECT_EQ(Valor("select count(distinct descricao) from produtos where id = 100 and gradeamento_id <> 5"),
            servidor->Consultar("select count(distinct descricao) from produtos where id = 100 and gradeamento_id <> 5"));
}

TEST_F(Sinc, TabelaDesconhecidaECriadaEOPacoteConfirmadoNoPassoSeguinte) {
  auto s = Pronta();
  // Makes the new table part of the definitions the server answers, so the terminal can create it
  // when the package names it.
  servidor->DefinirColunas("cupons", json{{"id", "integer"}, {"hibrido_id", "integer"}, {"codigo", "text"}});
  servidor->AdicionarLinhas("cupons", json::array({json{{"id", 1}, {"codigo", "A1"}}, json{{"id", 2}, {"codigo", "B2"}}}));
  servidor->AdicionarLinhas("produtos_marcas", json{{"id", 50}, {"descricao", "Marca Nova"}});

  Passo(*s);
  EXPECT_EQ(servidor->Contar(kDefinicao), 1);
  EXPECT_TRUE(ExisteTabelaLocal("cupons"));
  // The first pass creates the table but does not store its rows. That is why the package stays
  // unconfirmed: confirming it now would lose coupons A1 and B2.
  EXPECT_EQ(Valor("select count(*) from cupons"), "0");
  EXPECT_EQ(Valor("select descricao from produtos_marcas where id = 50"), "Marca Nova");  // the other tables go in
  EXPECT_EQ(Confirmados(), 0);
  EXPECT_TRUE(s->TabelaFaltando());
  EXPECT_NE(Log("log_request").find("Tabela inexistente cupons"), std::string::npos);
  EXPECT_FALSE(status.ComecaCom("Ultima Sicronização"));
  EXPECT_EQ(status.Ultima(), std::make_pair(std::string("Download Concluido"), true))
      << [&] {
           // Evaluated when the comparison fails, since gtest skips the streamed part on success.
           // It lists the recorded status lines and marks those shown as failures with an
           // asterisk.
           std::string t;
           for (auto& [l, f] : status.Todas()) t += l + (f ? " *\n" : "\n");
           return t;
         }();
  // The next pass takes the package again without waiting for local work.
  EXPECT_TRUE(SincronizacaoPendente.load());

  status.Limpar();
  // ExecutarPasso is called directly, without asking for a download first: the pending flag left
  // by the previous pass has to be enough to fetch the package again.
  s->ExecutarPasso();
  // The inner query sorts before group_concat joins the codes, otherwise their order would not be
  // fixed.
  EXPECT_EQ(Valor("select group_concat(codigo) from (select codigo from cupons order by id)"), "A1,B2");
  EXPECT_EQ(Valor("select count(*) from produtos_marcas where id = 50"), "1");
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_EQ(status.Ultima().first.rfind("Ultima Sicronização ", 0), 0u);
}

// Rows that can never be stored (a local key the table already uses, a
// text where the table wants an integer key) are left out and logged with
// table, key and error; the rest of the package is stored and confirmed,
// so it does not come again.
TEST_F(Sinc, LinhaQueNuncaGravaFicaNoLogEOPacoteEConfirmado) {
  auto s = Pronta();
  // Takes a hibrido_id that a stored brand already has, so row 801 is sure to collide with the
  // unique key although its id is new.
  std::string hibrido = Valor("select max(hibrido_id) from produtos_marcas");
  ResponderDownload(R"({"registro":4,"protocolo":"p1","resultado":{)"
                    R"("produtos_marcas":[{"id":801,"hibrido_id":)" + hibrido + R"(,"descricao":"Repetida"},)"
                    R"({"id":803,"descricao":"Marca Boa"},{"id":804,"hibrido_id":"x","descricao":"Chave Texto"}],)"
                    R"("produtos_grupos":[{"id":802,"descricao":"Grupo Bom"}]}})");
  Passo(*s);
  EXPECT_EQ(servidor->Contar(kConfirmar), 1);
  // Rows 801 and 804 are refused for different reasons, with 803 standing between them in the same
  // table. Its being stored shows that a refusal ends neither the table nor the package.
  EXPECT_EQ(s->LinhasRecusadas(), 2);
  EXPECT_EQ(Valor("select count(*) from produtos_marcas where id in (801, 804)"), "0");
  EXPECT_EQ(Valor("select descricao from produtos_marcas where id = 803"), "Marca Boa");
  EXPECT_EQ(Valor("select descricao from produtos_grupos where id = 802"), "Grupo Bom");
  const std::string log = Log();
  EXPECT_NE(log.find("Registro recusado: tabela produtos_marcas, id 801, hibrido_id " + hibrido + ": UNIQUE"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Registro recusado: tabela produtos_marcas, id 804, hibrido_id x: datatype mismatch"),
            std::string::npos) << log;
  EXPECT_EQ(status.Ultima(),
            std::make_pair(std::string("2 registro(s) recusado(s) pelo banco local, os demais gravados; detalhes em "
                                       "log.txt"),
                           true));
  // Nothing of it comes again.
  Passo(*s);
  EXPECT_EQ(servidor->Contar(kConfirmar), 1);
}

// A full disk stores nothing of the table and confirms nothing; the status
// and log.txt say why; once there is room the package comes again and is
// stored whole. (The database's page limit gives SQLite's own "disk full".)
TEST_F(Sinc, DiscoCheioNaoConfirmaEOPacoteVoltaInteiro) {
  auto s = Pronta();
  json linhas = json::array();
  for (int i = 0; i < 1500; ++i)
    linhas.push_back({{"id", 700000 + i}, {"descricao", "Marca " + std::to_string(i) + std::string(300, 'x')}});
  servidor->AdicionarLinhas("produtos_marcas", linhas);
  const std::string paginas = Valor("pragma page_count");
  // Leaves room for 20 more pages. With SQLite's usual 4096-byte pages that is about 80 KB, while
  // 1500 descriptions of over 300 characters need more than 450 KB, so the limit is reached in the
  // middle of the table.
  banco->Executar("pragma max_page_count = " + std::to_string(std::stoll(paginas) + 20));
  Passo(*s);
  EXPECT_EQ(servidor->Contar(kConfirmar), 0);
  // A cause that can pass by itself is kept apart from a refused row. A refused row is dropped and
  // the package confirmed; a full disk must leave the package unconfirmed, or the 1500 rows would
  // be lost.
  EXPECT_EQ(s->CausaTransitoria(), "disco cheio");
  const std::string esperado = "Dados não gravados (disco cheio): serão recebidos de novo; detalhes em log.txt";
  EXPECT_EQ(status.Ultima(), std::make_pair(esperado, true));
  EXPECT_NE(Log().find("GravarRegistro produtos_marcas (disco cheio)"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Registro recusado"), std::string::npos);  // no row was blamed
  EXPECT_TRUE(SincronizacaoPendente.load());                      // the next pass asks again

  banco->Executar("pragma max_page_count = 1073741823");
  // The flag checked above is still set, so this pass downloads without being asked. The count of
  // 1500 then shows that nothing was left out, and the empty cause that a good pass clears the
  // earlier failure.
  s->ExecutarPasso();
  EXPECT_EQ(servidor->Contar(kConfirmar), 1);
  EXPECT_EQ(Valor("select count(*) from produtos_marcas where id >= 700000"), "1500");
  EXPECT_TRUE(s->CausaTransitoria().empty());
}

// A package whose tables hold no rows imports nothing and is not counted
// as processed.
TEST_F(Sinc, PacoteSoComTabelasVaziasNaoEProcessado) {
  auto s = Pronta();
  std::string erro;
  ASSERT_TRUE(s->Pacote().Carregar(R"({"registro":1,"protocolo":"p9","resultado":{"produtos_marcas":[]}})", &erro));
  // Package and import are driven directly here, without a download. The import succeeds although
  // there was nothing to store, so its result alone does not tell an empty package from a stored
  // one; Processado does.
  EXPECT_TRUE(s->ImportarPacote());
  EXPECT_FALSE(s->Pacote().Processado);
  // Loads a second package into the same object: one table with a row is enough to count as
  // processed, even beside an empty one.
  ASSERT_TRUE(s->Pacote().Carregar(
      R"({"registro":1,"protocolo":"p9","resultado":{"produtos_marcas":[],"produtos_grupos":[{"id":901,"descricao":"G"}]}})",
      &erro));
  EXPECT_TRUE(s->ImportarPacote());
  EXPECT_TRUE(s->Pacote().Processado);
}

// The reply to an upload is lost after the server stored the record: the
// row is sent again under the same key and the server keeps one record. A
// queue made before rows had keys gets its column and keys first.
TEST_F(Sinc, RespostaPerdidaNoEnvioNaoDuplicaORegistro) {
  auto s = Pronta();
  // Rebuilds the queue in its older shape, id and json alone. The pass has to add the key column
  // and fill it before sending, because a key made up at the moment of sending would be gone when
  // the row is sent again.
  banco->Executar("drop table sincronizacao;"
                  "create table sincronizacao( id integer PRIMARY KEY AUTOINCREMENT ,json text)");
  Enfileirar(R"({"venda":{"hibrido_id":41,"total":10}})");
  Enfileirar(R"({"venda":{"hibrido_id":42,"total":20}})");
  devserver::TFalha f;
  f.rota = kEnviar;
  // The server stores the record and then closes the connection without answering. To the terminal
  // this looks like a failed upload, so the row stays in the queue. corpoContem limits the fault
  // to record 41.
  f.gravarEFechar = true;
  f.corpoContem = "\"hibrido_id\":41";
  f.vezes = 1;
  servidor->DefinirFalha(f);

  s->ExecutarPasso();
  EXPECT_EQ(servidor->Registros("venda").size(), 2u);  // both stored, the first reply lost
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "1");
  s->ExecutarPasso();
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "0");
  EXPECT_EQ(servidor->Registros("venda").size(), 2u);

  auto envios = servidor->Recebidas(kEnviar);
  // Three posts are expected: 41 with its reply lost, 42, and 41 once more in the second pass. So
  // entries 0 and 2 must carry the same key and entry 1 a different one; the repeated key is what
  // lets the server keep two sales and not three.
  ASSERT_EQ(envios.size(), 3u);
  const std::string chave = envios[0].Cabecalho("chave-envio");
  EXPECT_EQ(chave.size(), 32u);
  EXPECT_EQ(envios[2].Cabecalho("chave-envio"), chave);
  EXPECT_NE(envios[1].Cabecalho("chave-envio"), chave);
  EXPECT_EQ(envios[2].status, 200);
}

// After login: a confirmation the server refuses is logged and shown, the
// package comes again and is stored once more without duplicating rows,
// and then confirmed.
TEST_F(Sinc, ConfirmacaoRecusadaDepoisDoLoginTrazOPacoteDeNovo) {
  auto s = Pronta();
  servidor->AdicionarLinhas("produtos_marcas", json{{"id", 61}, {"descricao", "Marca Confirmar"}});
  devserver::TFalha f;
  f.rota = kConfirmar;
  f.status = 500;
  f.corpo = R"({"msg":"Confirmação indisponível"})";
  f.vezes = 1;
  servidor->DefinirFalha(f);
  Passo(*s);
  // The request did reach the server, which answered 500: Confirmados counts accepted
  // confirmations, whereas Contar(kConfirmar) counts the requests made.
  EXPECT_EQ(Confirmados(), 0);
  EXPECT_TRUE(status.Contem("Confirmação indisponível"));
  EXPECT_EQ(status.Ultima(), std::make_pair(std::string("Download Concluido"), true));
  EXPECT_NE(Log().find("Concluir: Confirmação indisponível"), std::string::npos);
  // The protocol is dropped after the refusal, so the next pass has nothing old to confirm and
  // works with the package it downloads then.
  EXPECT_TRUE(s->Protocolo().empty());
  Passo(*s);
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_EQ(Valor("select count(*) from produtos_marcas where id = 61"), "1");
}

// New sale parameters arrive through the sync and the session's masks
// follow them at the next read.
TEST_F(Sinc, ParametrosDeVendaBaixadosMudamAsMascarasDaSessao) {
  auto s = Pronta();
  const std::string antes = Sessao->GetMascaraTotalizador(false);
  // Fixes the values before the change, 2 and 3, so that 4 and 1 further down can only come from
  // the package.
  EXPECT_EQ(Sessao->GetCasasDecimaisTotalizador(), 2);
  EXPECT_EQ(Sessao->GetCasasDecimaisQuantidade(), 3);
  servidor->AdicionarLinhas("parametros_venda",
                            json{{"id", 1}, {"casadecimal_totalizador", 4}, {"casadecimal_quantidade", 1}});
  Passo(*s);
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_EQ(Sessao->GetCasasDecimaisTotalizador(), 4);
  EXPECT_EQ(Sessao->GetCasasDecimaisQuantidade(), 1);
  EXPECT_NE(Sessao->GetMascaraTotalizador(false), antes);
  // A different mask alone would not show that it is the right one; four decimals must appear in
  // it as four zeros.
  EXPECT_NE(Sessao->GetMascaraTotalizador(false).find("0000"), std::string::npos) << Sessao->GetMascaraTotalizador(false);
}

TEST_F(Sinc, FalhasDoDownloadNaoImportamNemConfirmam) {
  auto s = Pronta();
  struct Caso {
    const char* nome;
    devserver::TFalha falha;
    std::string mostrado;
  };
  // Fills in what the cases share, the route and a single use, and leaves to ajustar just the
  // setting that makes the download fail.
  auto falha = [](auto ajustar) {
    devserver::TFalha f;
    f.rota = kDownload;
    f.vezes = 1;
    ajustar(f);
    return f;
  };
  const std::vector<Caso> casos = {
      {"gzip cortado", falha([](devserver::TFalha& f) { f.gzipTruncado = true; }),
       "Falha ao descompactar a resposta do servidor"},
      {"pacote que não é JSON", falha([](devserver::TFalha& f) { f.corpoNaoJson = true; }),
       "Pacote de dados inválido recebido do servidor"},
      {"manutenção", falha([](devserver::TFalha& f) {
         f.status = 500;
         f.corpo = R"({"msg":"Manutenção"})";
       }),
       "Manutenção"},
      {"servidor fora", falha([](devserver::TFalha& f) { f.fecharConexao = true; }),
       "Falha na comunicação com o servidor"},
  };
  int n = 0;
  for (const auto& c : casos) {
    ++n;
    // The price 30 + n differs in each case: 31 in the first, 34 in the fourth. Finding it absent
    // after the failure and present after the retry therefore says something about this case's
    // package and not about an earlier one.
    const std::string novo = "select count(*) from produtos_preco_venda where id = 1 and valor = " + std::to_string(30 + n);
    servidor->AdicionarLinhas("produtos_preco_venda",
                              json{{"id", 1}, {"produto_id", 1}, {"tabela_id", 1}, {"valor", 30 + n}});
    servidor->DefinirFalha(c.falha);
    Enfileirar(R"({"venda":{"hibrido_id":)" + std::to_string(n) + "}}");
    status.Limpar();
    Passo(*s);
    // The earlier cases were completed by their second pass, which leaves n - 1 confirmations
    // here; the retry at the end of the loop brings them to n.
    EXPECT_EQ(Confirmados(), n - 1) << c.nome;
    EXPECT_EQ(Valor(novo), "0") << c.nome;
    EXPECT_EQ(PrimeiraFalha().first, c.mostrado) << c.nome;
    EXPECT_FALSE(status.ComecaCom("Ultima Sicronização")) << c.nome;
    // The download part of the pass ends on its failure, in red.
    auto linhas = status.Todas();
    auto fimDownload = std::find(linhas.begin(), linhas.end(), std::make_pair(std::string("Iniciando Importacao"), false));
    // Two asserts in this order: without the first, fimDownload + 1 would step past the end of the
    // list, and without the second the line below would read the end itself.
    ASSERT_NE(fimDownload, linhas.end()) << c.nome;
    ASSERT_NE(fimDownload + 1, linhas.end()) << c.nome;
    EXPECT_EQ(*(fimDownload + 1), std::make_pair(c.mostrado, true)) << c.nome;
    // The queue still goes up.
    EXPECT_EQ(Valor("select count(*) from sincronizacao"), "0") << c.nome;
    // The upload comes after the download in a pass, so its good result is the last line even
    // though the download failed. That is why the failure is looked up with PrimeiraFalha and by
    // position, not with Ultima.
    EXPECT_EQ(status.Ultima(), std::make_pair(std::string("Sincronizado"), false)) << c.nome;
    // The next pass completes the work, once.
    Passo(*s);
    EXPECT_EQ(Confirmados(), n) << c.nome;
    EXPECT_EQ(Valor(novo), "1") << c.nome;
    EXPECT_EQ(Valor("select count(*) from produtos_preco_venda where id = 1"), "1") << c.nome;
  }
  EXPECT_NE(Log("log_request").find("Requisicao: "), std::string::npos);
  // One sale was queued per case and the retry did not send it again, so the server holds as many
  // sales as there are cases.
  EXPECT_EQ(servidor->Registros("venda").size(), casos.size());
}

TEST_F(Sinc, FilaComLinhaRecusadaMantemSoElaEEnviaAsSeguintes) {
  auto s = Pronta();
  // Builds three sales and gives "obs":"recusar" to the second alone. The inner text closes the
  // sale and the last brace the record, so row 2 reads {"venda":{"hibrido_id":2,"obs":"recusar"}}.
  for (int i = 1; i <= 3; ++i)
    Enfileirar(R"({"venda":{"hibrido_id":)" + std::to_string(i) + (i == 2 ? R"(,"obs":"recusar"})" : "}") + "}");
  devserver::TFalha f;
  f.rota = kEnviar;
  f.status = 422;
  f.corpo = R"({"msg":"Venda recusada"})";
  // Ties the refusal to the text of row 2, so it keeps failing whatever the order of sending until
  // LimparFalhas is called further down.
  f.corpoContem = "recusar";
  servidor->DefinirFalha(f);

  s->ExecutarPasso();  // no download asked for: the queue goes up anyway
  EXPECT_EQ(servidor->Contar(kDownload), 0);
  EXPECT_EQ(Valor("select group_concat(id) from sincronizacao"), "2");
  auto enviados = servidor->Registros("venda");
  ASSERT_EQ(enviados.size(), 2u);
  EXPECT_EQ(enviados[0].conteudo["hibrido_id"], 1);
  EXPECT_EQ(enviados[1].conteudo["hibrido_id"], 3);
  auto posts = servidor->Recebidas(kEnviar);
  // Recebidas includes the refused post and Registros does not: three requests against two sales.
  // Row 3 having arrived shows that a refusal does not stop the queue.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[1].corpo, R"({"venda":{"hibrido_id":2,"obs":"recusar"}})");  // the text as stored
  EXPECT_EQ(posts[0].Cabecalho("token-pdv"), terminal.token);
  EXPECT_EQ(posts[0].Cabecalho("empresa-id"), "1");
  EXPECT_EQ(posts[0].Cabecalho("usuario-id"), "2");
  EXPECT_EQ(posts[0].Cabecalho("Authorization"), "");
  // The refusal is shown in red, not followed by "Sincronizado".
  auto linhas = status.Todas();
  // Each row reports three lines of its own, sending, analysing and result, so the refusal of row
  // 2 stays visible between the two good results.
  std::vector<std::pair<std::string, bool>> esperado = {
      {"Enviando Dados para Servidor", false}, {"Analisando Retorno", false}, {"Sincronizado", false},
      {"Enviando Dados para Servidor", false}, {"Analisando Retorno", false}, {"Falha Ao enviar Consulte log", true},
      {"Enviando Dados para Servidor", false}, {"Analisando Retorno", false}, {"Sincronizado", false}};
  EXPECT_EQ(linhas, esperado);
  EXPECT_NE(Log("log_falha_upload").find(R"({"msg":"Venda recusada"})" "\r" "status: 422"), std::string::npos);

  servidor->LimparFalhas();
  // Sends what was left, row 2 alone; a second copy of rows 1 or 3 would take the server beyond
  // three sales.
  s->ExecutarPasso();
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "0");
  EXPECT_EQ(servidor->Registros("venda").size(), 3u);
}

TEST_F(Sinc, CaixaFechadoAceitoRemoveOCaixaLocal) {
  auto s = Pronta();
  // Three tills: 1 closed with a server id, 2 closed without one, 3 open. Once their records are
  // accepted the closed ones leave the local table. Till 2 shows that the removal does not depend
  // on having a server id.
  banco->Executar(
      "insert into financeiro_caixa (hibrido_id, id, status, pdv_id, operador_id, empresa_id) values"
      " (1, 50, 'F', 1, 2, 1), (2, null, 'F', 1, 2, 1), (3, null, 'A', 1, 2, 1)");
  Enfileirar(R"({"caixa":{"hibrido_id":1,"id":50,"status":"F","pdv_id":1,"operador_id":2}})");
  Enfileirar(R"({"caixa":{"hibrido_id":2,"id":null,"status":"F","pdv_id":1,"operador_id":2}})");
  Enfileirar(R"({"caixa":{"hibrido_id":3,"id":null,"status":"A","pdv_id":1,"operador_id":2}})");
  s->ExecutarPasso();
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "0");
  EXPECT_EQ(Valor("select group_concat(hibrido_id) from financeiro_caixa"), "3");

  // The open till learns its server id from the next package.
  Passo(*s);
  EXPECT_EQ(Valor("select id from financeiro_caixa where hibrido_id = 3"),
            servidor->Consultar("select id from financeiro_caixa where hibrido_id = 3"));
}

TEST_F(Sinc, CaixaBaixadoSoMudaOCaixaDesteTerminal) {
  auto s = Pronta();
  banco->Executar(
      "insert into financeiro_caixa (hibrido_id, id, status, pdv_id, operador_id) values"
      " (1, null, 'A', 1, 2), (2, null, 'A', 1, 2), (3, 60, 'A', 1, 2)");
  // The rows differ in what decides. Till 1 comes with pdv_id 2, another terminal, so its local
  // row must stay without an id although hibrido_id matches. Till 2 belongs here and takes id 78.
  // Till 3 belongs here and comes closed, so its local row goes.
  ResponderDownload(R"({"registro":3,"protocolo":"p1","resultado":{"financeiro_caixa":[)"
                    R"({"id":77,"hibrido_id":1,"pdv_id":2,"status":"A"},)"
                    R"({"id":78,"hibrido_id":2,"pdv_id":1,"status":"A"},)"
                    R"({"id":60,"hibrido_id":3,"pdv_id":1,"status":"F"}]}})");
  Passo(*s);
  // coalesce turns the missing id into a word, so a row without id can be told from other results.
  EXPECT_EQ(Valor("select coalesce(id, 'vazio') from financeiro_caixa where hibrido_id = 1"), "vazio");
  EXPECT_EQ(Valor("select id from financeiro_caixa where hibrido_id = 2"), "78");
  EXPECT_EQ(Valor("select count(*) from financeiro_caixa where id = 60"), "0");
}

TEST_F(Sinc, ClienteBaixadoSubstituiOProvisorioEAsVendas) {
  auto s = Pronta();
  const std::string codigooff = "000001020520241100";
  // A customer made at the terminal has no server id yet. Until it gets one, codigooff is what
  // links the person, the phone and the sale, whose cliente_id is still 0.
  banco->Executar("insert into pessoas (nome, codigooff, cliente) values ('Beatriz Lima', '" + codigooff + "', 'true');"
                  "insert into pessoas_fone (codigooff, fone) values ('" + codigooff + "', '11912345678');"
                  "insert into vendas (id, status, cliente_id, cliente_codigooff) values (5, 'rascunho', 0, '" +
                  codigooff + "')");
  {
    // The record goes through GravarFilaSincronizacao, the program's own way into the queue, and
    // the block lets the connection go out of scope before the pass begins.
    TJsonObject cliente = TJsonObject::Parse(R"({"nome":"Beatriz Lima","cpf_cnpj":"","codigooff":")" + codigooff +
                                             R"(","fones":[{"fone":"11912345678","codigooff":")" + codigooff + R"("}]})");
    TConexao c;
    GravarFilaSincronizacao(c, "cliente", cliente);
  }
  s->ExecutarPasso();  // up
  ASSERT_EQ(servidor->Registros("cliente").size(), 1u);
  std::string id = std::to_string(servidor->Registros("cliente")[0].idServidor);
  Passo(*s);  // down
  // Joins the ids of every person with this codigooff. Replacing the provisional row gives the
  // server's id alone; leaving it beside the new one would add "nulo" to the text.
  EXPECT_EQ(Valor("select group_concat(coalesce(id, 'nulo')) from pessoas where codigooff = '" + codigooff + "'"), id);
  EXPECT_EQ(Valor("select count(*) || ':' || min(pessoa_id) from pessoas_fone where codigooff = '" + codigooff + "'"),
            "1:" + id);
  EXPECT_EQ(Valor("select cliente_id from vendas where id = 5"), id);
  EXPECT_GE(Confirmados(), 1);
}

TEST_F(Sinc, ImagensSoEmPastaDoProdutoComNomeSimples) {
  auto s = Pronta();
  std::string url = servidor->UrlBase() + "/imagens/3/cafe_500g.png";
  // The first four rows carry a url that works, so their pictures can be missing only because of
  // the folder or the name. The fifth has a plain name but no picture behind its url, and the last
  // is good and comes after the others, to show that they do not stop the list.
  TJsonArray linhas = TJsonArray::Parse(
      R"([{"produto_id":"../..","filename":"cafe_500g.png","url":")" + url + R"("},)"
      R"({"produto_id":3,"filename":"../../conf.ini","url":")" + url + R"("},)"
      R"({"produto_id":3,"filename":"sub/cafe.png","url":")" + url + R"("},)"
      R"({"produto_id":3,"filename":"..\\cafe.png","url":")" + url + R"("},)"
      R"({"produto_id":3,"filename":"nao_existe.png","url":")" + servidor->UrlBase() + R"(/imagens/3/nao_existe.png"},)"
      R"({"produto_id":3,"filename":"cafe_500g.png","url":")" + url + R"("}])");
  // From imagem/3, "../../conf.ini" leads to the conf.ini of the database folder, so its content
  // is kept to be compared after the call.
  std::string conf = banco->Pasta().Ler("conf.ini");
  // The first package had already brought this picture. Without removing it, finding it later
  // would not show that the last row was downloaded.
  fs::remove(banco->Pasta().Arquivo("imagem/3/cafe_500g.png"));
  s->BaixarImagem(linhas);
  EXPECT_EQ(banco->Pasta().Ler("conf.ini"), conf);
  std::vector<std::string> arquivos;
  for (const auto& e : fs::recursive_directory_iterator(banco->Pasta().Arquivo("imagem")))
    if (e.is_regular_file()) arquivos.push_back(fs::relative(e.path(), banco->Pasta().Caminho()).string());
  // Directory iteration has no fixed order, so the list is sorted before it is compared whole.
  std::sort(arquivos.begin(), arquivos.end());
  // The first package's pictures, nothing else.
  EXPECT_EQ(arquivos, (std::vector<std::string>{"imagem/100/camiseta_gola_v.png", "imagem/100/camiseta_gola_v_costas.png",
                                                "imagem/100/camiseta_gola_v_detalhe.png", "imagem/3/cafe_500g.png"}));
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("cafe.png")));
  std::string log = Log("log_request");
  EXPECT_NE(log.find("Imagem ignorada: produto_id ../.."), std::string::npos);
  EXPECT_NE(log.find("Download Imagem 3/nao_existe.png: status 404"), std::string::npos);
}

TEST_F(Sinc, PedidoFeitoDuranteOPassoNaoSePerde) {
  auto s = Pronta();
  // The pass's own connections and requests ask for nothing.
  s->ExecutarPasso();
  EXPECT_FALSE(SincronizacaoPendente.load());
  EXPECT_EQ(servidor->Contar(kDownload), 0);

  // A screen's connection opened while the pass runs asks for the next one.
  auto s2 = std::make_unique<TSincDownload>(terminal.token, [](const std::string& texto, bool) {
    if (texto == "Iniciando Importacao") SincronizacaoPendente = true;
  });
  Passo(*s2);
  EXPECT_EQ(servidor->Contar(kDownload), 1);
  EXPECT_TRUE(SincronizacaoPendente.load());
  // Not asked for by the test: the request made during the previous pass is what causes this
  // second download.
  s2->ExecutarPasso();
  EXPECT_EQ(servidor->Contar(kDownload), 2);
}

TEST_F(Sinc, ErroNaoTratadoAntesDoLoginEncerraAThread) {
  ASSERT_TRUE(CriarTabelasServidor());
  // The line is recorded before the exception is thrown, so the status list stays complete. The
  // text is compared exactly, including its leading blank.
  auto s = std::make_unique<TSincDownload>(terminal.token, [this](const std::string& texto, bool falha) {
    status.Saida()(texto, falha);
    if (texto == " Preparando para Registrar Dados") throw std::runtime_error("memo indisponível");
  });
  s->Iniciar();
  ASSERT_TRUE(s->Aguardar(std::chrono::seconds(60)));
  // Before login an unhandled error ends the thread and is reported as such, without a second try;
  // the test after next to it, run after login, expects the thread to go on.
  EXPECT_TRUE(s->TerminouComErro());
  EXPECT_FALSE(PrimeiraSincronizacaoConfirmada.load());
  EXPECT_TRUE(status.Contem("Erro ao Processar: memo indisponível"));
  EXPECT_EQ(status.Ultima().first, "Sincronismo encerrado");
  EXPECT_EQ(servidor->Contar(kDownload), 1);  // no retry
  EXPECT_NE(Log("log_request").find("memo indisponível"), std::string::npos);
}

TEST_F(Sinc, ErroNaoTratadoDepoisDoLoginTentaDeNovo) {
  PrimeiraSincronizacao();
  // Declared before the synchronisation object, so it outlives it, and atomic because the status
  // function runs in the synchronisation's thread. fetch_add returns the old value, so the
  // exception is thrown the first time and not again.
  std::atomic<int> erros{0};
  auto s = std::make_unique<TSincDownload>(terminal.token, [&](const std::string& texto, bool falha) {
    status.Saida()(texto, falha);
    if (texto == "Iniciando Importacao" && erros.fetch_add(1) == 0) throw std::runtime_error("falhou uma vez");
  });
  SincronizacaoPendente = true;
  s->Iniciar();
  ASSERT_TRUE(EsperarAte([&] { return status.ComecaCom("Ultima Sicronização"); }, std::chrono::seconds(60)));
  EXPECT_TRUE(status.Contem("Erro ao Processar: falhou uma vez"));
  // The thread is still running after the error, and ending it with Parar afterwards does not
  // count as ending with an error.
  EXPECT_FALSE(s->Terminou());
  s->Parar();
  EXPECT_FALSE(s->TerminouComErro());
}

TEST_F(Sinc, PararAcordaOSonoNaHora) {
  PrimeiraSincronizacao();
  auto s = NovaSinc();
  SincronizacaoPendente = true;
  s->Iniciar();
  ASSERT_TRUE(EsperarAte([&] { return status.ComecaCom("Ultima Sicronização"); }, std::chrono::seconds(60)));
  // The clock starts after the good pass has been reported, so what is measured is how long Parar
  // takes to end the thread. Waiting out the sleep could take close to 5 s, beyond the limit of 4.
  auto antes = std::chrono::steady_clock::now();
  s->Parar();
  EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(4));  // the sleep is 5 s
  EXPECT_TRUE(s->Terminou());
  EXPECT_EQ(status.Ultima().first, "Sincronismo encerrado");
  EXPECT_FALSE(status.Contem("fim"));
}

TEST_F(Sinc, CargaInicialRuimNaoConfirmaEAProximaCompleta) {
  ASSERT_TRUE(CriarTabelasServidor());
  // Queued once for the whole test: the row has to survive all five bad loads and the good one
  // after them, two of the bad ones wiping the tables.
  Enfileirar(R"({"venda":{"hibrido_id":9}})");
  struct Caso {
    const char* nome;
    devserver::TFalha falha;
    bool limpou;  // the wipe ran (the script looked like one)
  };
  auto corpo = [](const std::string& texto) {
    devserver::TFalha f;
    f.rota = kDownload;
    f.status = 200;
    f.corpo = texto;
    f.vezes = 1;
    return f;
  };
  devserver::TFalha fora;
  fora.rota = kDownload;
  fora.fecharConexao = true;
  fora.vezes = 1;
  // The first three answers do not look like a script, so nothing is wiped and user 77 stays. The
  // last two begin with a valid insert, so the wipe runs and the import then fails at its second
  // command. Users 90 and 92, inserted before that point, must not remain either.
  const std::vector<Caso> casos = {
      {"servidor fora", fora, false},
      {"vazia", corpo(""), false},
      {"mensagem JSON", corpo(R"({"msg":"Terminal bloqueado"})"), false},
      {"comando ruim no meio",
       corpo("insert into usuarios (id, usuario) values (90, 'novo');\n"
             "insert into tabela_que_nao_existe values (1);\n"
             "insert into usuarios (id, usuario) values (91, 'outro');\n"),
       true},
      {"anexa outro banco",
       corpo("insert into usuarios (id, usuario) values (92, 'x');\n"
             "ATTACH DATABASE 'copia.db' AS copia;\n"
             "create table copia.t (a);\n"),
       true},
  };
  for (const auto& c : casos) {
    // Put back for each case, as the wipe may have removed it; the delete at the end of the loop
    // keeps this insert from meeting an id already in use.
    banco->Executar("insert into usuarios (id, usuario) values (77, 'antigo')");
    servidor->DefinirFalha(c.falha);
    // A new object for each case, as at a new start of the program, so nothing is carried over in
    // memory from the load that failed.
    auto s = NovaSinc();
    s->ExecutarPasso();
    EXPECT_FALSE(PrimeiraSincronizacaoConfirmada.load()) << c.nome;
    EXPECT_EQ(servidor->Contar(kConfirmar), 0) << c.nome;
    // group_concat over no rows gives null, which is read here as the empty text: after a wipe
    // neither the old user nor one from the broken script may be there.
    EXPECT_EQ(Valor("select group_concat(id) from usuarios"), c.limpou ? "" : "77") << c.nome;
    EXPECT_EQ(Valor("select count(*) from sincronizacao"), "1") << c.nome;
    EXPECT_EQ(Valor("select count(*) from zub_pdv where token_remoto = '" + terminal.token + "'"), "1") << c.nome;
    EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("script.db"))) << c.nome;
    EXPECT_FALSE(s->TerminouComErro()) << c.nome;
    banco->Executar("delete from usuarios");
  }
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("copia.db")));
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("tabela/copia.db")));
  EXPECT_NE(Log().find(" Importação SQL : "), std::string::npos);

  // The next start completes the first synchronisation, once.
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_TRUE(PrimeiraSincronizacaoConfirmada.load());
  EXPECT_EQ(Confirmados(), 1);
  // The server's four users, with nothing left of the ids 77 and 90 to 92 used by the failed
  // loads.
  EXPECT_EQ(Valor("select count(*) from usuarios"), "4");
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "1");
}

// The product search's index belongs to the terminal: a server that
// defines and sends it as one of its tables changes neither.
TEST_F(Sinc, PacoteNaoEscreveNoIndiceDePesquisa) {
  auto s = Pronta();
  const std::string antes = Valor("select count(*) from produtos_busca where produtos_busca match 'descricao : \"cami\"'");
  // Without this the comparison with antes at the end would also hold for an index that finds
  // nothing at all.
  ASSERT_NE(antes, "0");
  servidor->DefinirColunas("produtos_busca", json{{"descricao", "text"}, {"id", "integer"}});
  // FTS5 keeps the content of an index in a companion table with the suffix _data, so the server's
  // table of that name would meet the index's own storage.
  servidor->DefinirColunas("produtos_busca_data", json{{"block", "text"}, {"id", "integer"}});
  servidor->AdicionarLinhas("produtos_busca", json{{"id", 1}, {"descricao", "HOSTIL"}});
  servidor->AdicionarLinhas("produtos_busca_data", json{{"id", 1}, {"block", "x"}});
  // Two passes, because a table the terminal does not know is created in one and filled in the
  // next; a single pass would not reach the point where the rows could be written.
  Passo(*s);
  Passo(*s);
  EXPECT_EQ(Valor("select count(*) from produtos_busca where produtos_busca match 'descricao : \"hostil\"'"), "0");
  EXPECT_EQ(Valor("select count(*) from produtos_busca where produtos_busca match 'descricao : \"cami\"'"), antes);
  EXPECT_EQ(Valor("select count(*) from pragma_table_info('produtos_busca_data')"), "2");
  EXPECT_EQ(Valor("pragma integrity_check"), "ok");
}
