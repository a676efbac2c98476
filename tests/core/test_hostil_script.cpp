// The first-load script from a hostile server, against the real import on a
// real database: it may only create and fill the server's tables; anything
// else fails the whole import, and the queue and the terminal's own rows
// stay as they were.
#include <gtest/gtest.h>

#include <filesystem>

#include "banco_teste.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.login.h"
#include "sqlquery.h"
#include "test_sinc_base.h"
#include "zub.conexao.h"

namespace fs = std::filesystem;

namespace {

// Fixture for scripts handed straight to the import. SetUp seeds the terminal's rows, and Estado
// turns them into one string, so a test can show that a refused script left no mark. banco is
// declared before c, so it is built first and destroyed last.
class HostilScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script's inserts leave hibrido_id out, so SQLite numbers the rows, and id carries no
    // unique rule. The same insert can therefore run twice in one script, and a refusal cannot
    // come from a duplicate key.
    banco.Executar("create table if not exists usuarios (hibrido_id integer primary key, id integer, usuario text)");
    banco.Executar("insert into zub_pdv (token_remoto, primeira_sinc) values ('tok', 'S')");
    // Two queue rows, the count the tests check again after refused and accepted scripts alike.
    banco.Executar("insert into sincronizacao (json) values ('{\"venda\":{\"hibrido_id\":1}}')");
    banco.Executar("insert into sincronizacao (json) values ('{\"caixa\":{\"id\":2}}')");
    banco.Executar("insert into condicional_close (hibrido_venda_id) values (5)");
  }

  // The terminal's own state, to compare before and after.
  std::string Estado() {
    // In SQLite a null operand makes the whole || null, and group_concat skips nulls. Without the
    // coalesce, a zub_pdv row with no apelido would drop out of the snapshot and changes to it
    // would go unseen. The sqlite_master count shows a table, index, view or trigger left behind,
    // and the usuarios count shows rows kept from a failed script.
    return banco.Valor("select group_concat(id || json, '|') from sincronizacao") + "#" +
           banco.Valor("select count(*) from condicional_close") + "#" +
           banco.Valor("select group_concat(rowid || token_remoto || primeira_sinc || coalesce(apelido, '')) from zub_pdv") +
           "#" +
           banco.Valor("select count(*) from sqlite_master") + "#" + banco.Valor("select count(*) from usuarios");
  }

  TBancoTeste banco;
  TConexao c;
};

}  // namespace

TEST_F(HostilScript, SoCriarEPreencherAsTabelasDoServidor) {
  // Placed before and after the command under test. The first copy shows that work done ahead of
  // the refusal is undone; the second gives a trigger something to fire on.
  const std::string bom = "insert into usuarios (id, usuario) values (1, 'ana');\n";
  // comando has no closing semicolon because the loop adds it; for a trigger that semicolon
  // follows the final end.
  struct Caso {
    const char* nome;
    std::string comando;
  } recusados[] = {
      {"gatilho", "create trigger t after insert on usuarios begin delete from sincronizacao; end"},
      {"gatilho temporário", "create temp trigger t after insert on usuarios begin select 1; end"},
      {"visão", "create view v as select * from usuarios"},
      {"pragma", "pragma writable_schema = 1"},
      {"pragma de leitura", "pragma table_info(usuarios)"},
      {"begin", "begin"},
      {"commit", "commit"},
      {"rollback", "rollback"},
      {"savepoint", "savepoint s"},
      {"release", "release s"},
      {"attach", "attach database 'copia.db' as copia"},
      {"detach", "detach database main"},
      {"vacuum", "vacuum"},
      {"vacuum into", "/* x */ VACUUM INTO 'copia.db'"},
      {"load_extension", "select load_extension('/tmp/x.so')"},
      {"readfile", "insert into usuarios (usuario) select readfile('conf.ini')"},
      {"escrita no esquema", "update sqlite_master set sql = '' where name = 'usuarios'"},
      {"apaga do esquema", "delete from sqlite_master where name = 'usuarios'"},
      {"apaga a fila", "delete from sincronizacao"},
      {"altera a fila", "update sincronizacao set json = '{}'"},
      {"insere na fila", "insert into sincronizacao (json) values ('{\"venda\":{}}')"},
      {"lê a fila", "insert into usuarios (usuario) select json from sincronizacao"},
      {"apaga a fila com cte", "with x as (select 1) delete from sincronizacao"},
      {"condicional_close", "delete from condicional_close"},
      {"índice na fila", "create index i on sincronizacao (json)"},
      {"derruba a fila", "drop table sincronizacao"},
      {"derruba tabela", "drop table usuarios"},
      {"altera tabela", "alter table usuarios add column x text"},
      {"renomeia a fila", "alter table sincronizacao rename to velha"},
      {"tabela temporária", "create temp table t (a)"},
      {"tabela virtual", "create virtual table v using fts5(a)"},
      {"analyze", "analyze"},
      {"marca da primeira sinc", "update zub_pdv set primeira_sinc = 'N'"},
      {"token do terminal", "update zub_pdv set token_remoto = 'outro'"},
      {"apaga o terminal", "delete from zub_pdv"},
      {"substitui o terminal", "insert or replace into zub_pdv (rowid, token_remoto, primeira_sinc) values (1, 'HOSTIL', 'N')"},
      {"replace", "replace into zub_pdv (rowid, token_remoto) values (1, 'HOSTIL')"},
      {"planta outro terminal", "insert into zub_pdv (rowid, token_remoto, primeira_sinc) values (0, 'HOSTIL', 'N')"},
      {"upsert", "insert into zub_pdv (rowid, apelido) values (1, 'x') on conflict do update set token_remoto = 'HOSTIL'"},
      {"parâmetro do terminal", "update zub_pdv set apelido = 'HOSTIL'"},
      {"lê o terminal", "insert into usuarios (usuario) select token_remoto from zub_pdv"},
  };
  // The cases share one database and one connection with no reset between them, so a transaction
  // or row left over by one case would carry into the next.
  for (const auto& caso : recusados) {
    SCOPED_TRACE(caso.nome);
    // With nothing imported yet the last field is 0. For the gatilho case, the first insert would
    // make it 1, and the second would fire the trigger and empty the queue; either change breaks
    // the comparison.
    const std::string antes = Estado();
    // ImportarScript takes no argument, so the script reaches it through this file, rewritten for
    // each case.
    banco.Pasta().Escrever("script.db", bom + caso.comando + ";\n" + bom);
    EXPECT_FALSE(c.ImportarScript());
    EXPECT_EQ(Estado(), antes);
    EXPECT_EQ(banco.Contar("sincronizacao"), 2);
    // A copy written by vacuum into lies outside the database, where Estado cannot show it, so the
    // file itself is looked for.
    EXPECT_FALSE(fs::exists(banco.Pasta().Arquivo("copia.db")));
  }
  // The return value says only that the import failed; the log text ties the failure to a refused
  // command rather than, say, an SQL error.
  EXPECT_NE(banco.Pasta().Ler("log.txt").find("comando recusado"), std::string::npos);

  // What a load holds goes through: new tables, their indexes, rows.
  banco.Pasta().Escrever("script.db",
                         "-- carga\ncreate table if not exists marcas (hibrido_id integer primary key, id integer, nome text);\n"
                         "create index if not exists idx_marcas on marcas (id);\n"
                         "insert into marcas (id, nome) values (1, 'a;b'), (2, lower('B'));\n" +
                             bom + "update usuarios set usuario = upper(usuario) where id = 1;\n"
                             "delete from usuarios where id = 99;\n"
                             "insert into usuarios (id, usuario) select id + 10, nome from marcas where id = 2;\n");
  // The accepted script also holds a comment line, a semicolon inside the literal 'a;b' and calls
  // to lower and upper, none of which may split or refuse a statement. The log is printed only if
  // the import fails.
  EXPECT_TRUE(c.ImportarScript()) << banco.Pasta().Ler("log.txt");
  // Row 1 goes in as ana and is updated to ANA, the delete of id 99 matches nothing, and marcas
  // row 2, stored as b, is copied with id 12. A row surviving from a refused script would add
  // another name.
  EXPECT_EQ(banco.Valor("select group_concat(usuario) from usuarios order by id"), "ANA,b");
  EXPECT_EQ(banco.Valor("select count(*) from marcas"), "2");
  EXPECT_EQ(banco.Contar("sincronizacao"), 2);
  // Later statements of the program run without the script's rules.
  banco.Executar("pragma table_info(usuarios)");
}

// The same through the first synchronisation against the stand-in back end.
class HostilScriptSinc : public TSincTeste {};

// The trigger sits between two inserts, so if it were created, the second insert would fire it and
// clear the queue.
TEST_F(HostilScriptSinc, CargaComGatilhoNaoMexeNaFila) {
  // Fatal on failure: without the server's tables the load could fail for a missing table, and the
  // checks below would say nothing about the trigger.
  ASSERT_TRUE(CriarTabelasServidor());
  banco->Executar("insert into sincronizacao (json) values ('{\"venda\":{\"hibrido_id\":9}}')");
  // TFalha describes a prepared answer, not necessarily an error: here the status is 200 and the
  // harm is in the body.
  devserver::TFalha f;
  f.rota = "general/pdv/{token}/download";
  f.status = 200;
  // The first load arrives as plain SQL text, unlike the JSON packages in the tests below.
  f.corpo = "insert into usuarios (id, usuario) values (1, 'a');\n"
            "create trigger apaga after insert on usuarios begin delete from sincronizacao; end;\n"
            "insert into usuarios (id, usuario) values (2, 'b');\n";
  f.tipoConteudo = "text/plain";
  servidor->DefinirFalha(f);
  auto s = NovaSinc();
  s->ExecutarPasso();
  // A refused load must not count as a finished first synchronisation.
  EXPECT_FALSE(PrimeiraSincronizacaoConfirmada.load());
  EXPECT_TRUE(status.Contem("Falha ao importar a carga inicial"));
  EXPECT_EQ(banco->Contar("sincronizacao"), 1);
  EXPECT_EQ(Valor("select count(*) from sqlite_master where type = 'trigger'"), "0");
  // Zero, not one: the insert ahead of the trigger is undone with the rest.
  EXPECT_EQ(Valor("select count(*) from usuarios"), "0");
  EXPECT_NE(Log().find("comando recusado"), std::string::npos);
}

// Packages that reach for the terminal's own tables and columns.
TEST_F(HostilScriptSinc, PacoteNaoEscreveAsTabelasDoTerminal) {
  // Runs first so that the next download is handled as a JSON package and primeira_sinc already
  // stands at N.
  PrimeiraSincronizacao();
  banco->Executar("insert into sincronizacao (json) values ('{\"venda\":{\"hibrido_id\":9}}')");
  banco->Executar("insert into condicional_close (hibrido_venda_id) values (4)");
  // Taken after the insert above and before any step runs, so it is the queue the package must
  // leave alone.
  const std::string fila = Valor("select group_concat(id || json) from sincronizacao");
  auto s = NovaSinc();
  devserver::TFalha f;
  f.rota = "general/pdv/{token}/download";
  f.status = 200;
  f.vezes = 1;
  // The queue rows aim at both an existing id and a new one, and CONDICIONAL_CLOSE is in capitals
  // because SQLite ignores case in table names. The zub_pdv row carries the terminal's own id,
  // which leaves primeira_sinc as the reason to skip it. The produtos_grupos row is ordinary and
  // must be stored.
  f.corpo = R"({"registro":5,"protocolo":"p1","resultado":{)"
            R"("sincronizacao":[{"id":1,"json":"{}"},{"id":50,"json":"{\"venda\":{}}"}],)"
            R"("CONDICIONAL_CLOSE":[{"hibrido_id":1,"hibrido_venda_id":99}],)"
            R"("zub_pdv":[{"id":)" + std::to_string(terminal.id) + R"(,"apelido":"HOSTIL","primeira_sinc":"S"}],)"
            R"("produtos_grupos":[{"id":802,"descricao":"Grupo Bom"}]}})";
  servidor->DefinirFalha(f);
  devserver::TFalha envio;  // the queue stays put for the comparison
  envio.rota = "hibrido/send-json";
  envio.status = 500;
  servidor->DefinirFalha(envio);
  Passo(*s);
  EXPECT_EQ(Valor("select group_concat(id || json) from sincronizacao"), fila);
  // Exactly 4 means that 99 was neither added beside the seeded row nor written over it.
  EXPECT_EQ(Valor("select group_concat(hibrido_venda_id) from condicional_close"), "4");
  EXPECT_EQ(Valor("select primeira_sinc from zub_pdv"), "N");
  EXPECT_NE(Valor("select apelido from zub_pdv"), "HOSTIL");  // the whole table is skipped
  EXPECT_EQ(Valor("select descricao from produtos_grupos where id = 802"), "Grupo Bom");
  const std::string log = Log("log_request");
  for (const char* t : {"sincronizacao", "CONDICIONAL_CLOSE", "zub_pdv"})
    EXPECT_NE(log.find(std::string("Pacote: tabela ") + t + " ignorada"), std::string::npos) << t << log;
  // Skipped tables do not hold the package back.
  const auto confirmacoes = servidor->Recebidas("general/pdv/{token}/confirm-download/{protocolo}");
  // Fatal, because calling back() on an empty vector is undefined.
  ASSERT_FALSE(confirmacoes.empty());
  EXPECT_NE(confirmacoes.back().caminho.find("/confirm-download/p1/"), std::string::npos);
  // The same rows handed straight to the row writer are refused as well.
  TJsonArray linhas = TJsonArray::Parse(R"([{"id":1,"json":"{}"}])");
  // The mixed-case name shows that the writer has its own check, which ignores case and does not
  // rely on the package reader having skipped the table.
  EXPECT_FALSE(s->GravarRegistro("Sincronizacao", linhas));
  EXPECT_EQ(Valor("select group_concat(id || json) from sincronizacao"), fila);
}

// Package rows of zub_pdv whose keys the writer would take for the
// terminal's identity, however they are spelled, or that are not this
// terminal's row: the table is skipped, the rest of the package goes in, and
// the next login does not run the first synchronisation again.
TEST_F(HostilScriptSinc, ChavesDaIdentidadeDoTerminalEmQualquerGrafia) {
  PrimeiraSincronizacao();
  const std::string id = std::to_string(terminal.id);
  struct Caso {
    const char* nome;
    std::string linha;  // the members of the zub_pdv row
  } casos[] = {
      {"token", R"("id":)" + id + R"(,"token_remoto":"HOSTIL")"},
      {"token em maiúsculas", R"("id":)" + id + R"(," Token_Remoto ":"HOSTIL")"},
      {"branco depois", R"("id":)" + id + R"(,"primeira_sinc ":"S")"},
      {"quebra antes", R"("id":)" + id + R"(,"\nprimeira_sinc":"S")"},
      {"maiúsculas e CR", R"("id":)" + id + R"(,"PRIMEIRA_SINC\r":"S")"},
      {"NUL", R"("id":)" + id + R"(,"primeira_sinc\u0000":"S")"},
      {"U+0001", R"("id":)" + id + R"(,"\u0001primeira_sinc":"S")"},
      {"tabulação", R"("id":)" + id + R"(,"\tprimeira_sinc\t":"S")"},
      {"outro terminal", R"("id":)" + std::to_string(terminal.id + 1000) + R"(,"apelido":"HOSTIL")"},
      {"id em texto de outro", R"("id":")" + std::to_string(terminal.id + 1) + R"(","apelido":"HOSTIL")"},
      {"sem id", R"("apelido":"HOSTIL")"},
      {"segundo id com grafia", R"("id":)" + id + R"(," ID ":0,"apelido":"HOSTIL")"},
  };
  auto s = NovaSinc();
  // Taken once, before the loop, so a change made by any case also fails the comparison in the
  // cases after it.
  const std::string antes = Valor("select group_concat(rowid || token_remoto || primeira_sinc || coalesce(apelido, '')) from zub_pdv");
  // Incremented before use, so the twelve cases send groups 901 to 912. A count of 1 for a case's
  // own number shows that its package was stored, not an earlier one.
  int grupo = 900;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Drops the previous case's answer so that this step meets only the new one.
    servidor->LimparFalhas();
    devserver::TFalha f;
    f.rota = "general/pdv/{token}/download";
    f.status = 200;
    f.vezes = 1;
    f.corpo = R"({"registro":5,"protocolo":"p1","resultado":{"zub_pdv":[{)" + c.linha + R"(}],)"
              R"("produtos_grupos":[{"id":)" + std::to_string(++grupo) + R"(,"descricao":"Grupo"}]}})";
    servidor->DefinirFalha(f);
    Passo(*s);
    EXPECT_EQ(Valor("select group_concat(rowid || token_remoto || primeira_sinc || coalesce(apelido, '')) from zub_pdv"), antes);
    EXPECT_EQ(Valor("select count(*) from produtos_grupos where id = " + std::to_string(grupo)), "1");
    EXPECT_NE(Log("log_request").find("Pacote: tabela zub_pdv ignorada"), std::string::npos);
  }
  // A new login object is asked, so its answer rests on what the packages left stored and not on
  // the state held by s.
  TClassLogin login;
  EXPECT_FALSE(login.PrimeiraSincronizacaoPendente());
  EXPECT_EQ(login.TokenRemoto, terminal.token);

  // The terminal's own row, by its id, takes the server's parameters.
  servidor->LimparFalhas();
  devserver::TFalha f;
  f.rota = "general/pdv/{token}/download";
  f.status = 200;
  f.vezes = 1;
  // Same shape as the "outro terminal" case apart from the id, which shows that the id decides
  // there and that apelido is a column the server may set.
  f.corpo = R"({"registro":5,"protocolo":"p1","resultado":{"zub_pdv":[{"id":)" + id + R"(,"apelido":"Caixa Novo"}]}})";
  servidor->DefinirFalha(f);
  Passo(*s);
  EXPECT_EQ(Valor("select apelido from zub_pdv"), "Caixa Novo");
  // Still one row: the terminal's row was updated in place, not joined by a second.
  EXPECT_EQ(Valor("select count(*) from zub_pdv"), "1");
}
