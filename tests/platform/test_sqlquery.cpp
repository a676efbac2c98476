/*
 * Runs queries, scripts and transactions against a real SQLite file in a temporary folder and
 * checks what can be read back. The fixture gives each test its own folder and connection, and the
 * query objects and scripts of a test share that connection, so one sees what another changed.
 * Tables are mostly set up through the script runner, which the later tests then examine for
 * splitting, failures and options. The last test needs no database and checks quoting and name
 * rules alone.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "pasta_temporaria.h"
#include "sqlconector.h"
#include "sqlquery.h"

namespace {

class SQLiteBase : public ::testing::Test {
 protected:
  TPastaTemporaria pasta;
  // Must stay below pasta: members are built in order and destroyed in reverse, so the folder
  // exists before the database opens and the connection closes before the folder goes.
  TConectorSQLite conector{pasta.Arquivo("teste.db")};

  void Executar(const std::string& sql) {
    // ASSERT_TRUE leaves just this helper, not the test that called it, so a test carries on after
    // a failed setup.
    std::vector<TFalhaScript> falhas;
    ASSERT_TRUE(ExecutarScript(conector, sql, &falhas)) << (falhas.empty() ? "" : falhas[0].Mensagem);
  }
};

}  // namespace

TEST_F(SQLiteBase, CamposTipadosPelaDeclaracaoDaColuna) {
  Executar(
      "create table t (i integer, r real, n numeric, x text, d datetime);"
      "insert into t values (7, 2.5, 3, 'abc', '2024-03-05 14:07:00');"
      "insert into t values (null, null, null, null, null)");
  TSQLQuery q(conector);
  q.SQL.Add("select i, r, n, x, d, i * 2 as dobro, x || '!' as grito from t");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("i").DataType(), TTipoCampo::Inteiro);
  EXPECT_EQ(q.FieldByName("r").DataType(), TTipoCampo::Real);
  // The declared type decides: n holds the whole number 3 but is declared numeric, so it reads as
  // Real.
  EXPECT_EQ(q.FieldByName("n").DataType(), TTipoCampo::Real);
  EXPECT_EQ(q.FieldByName("x").DataType(), TTipoCampo::Texto);
  EXPECT_EQ(q.FieldByName("d").DataType(), TTipoCampo::DataHora);
  // Expression columns take the storage class of the value.
  EXPECT_EQ(q.FieldByName("dobro").DataType(), TTipoCampo::Inteiro);
  EXPECT_EQ(q.FieldByName("grito").DataType(), TTipoCampo::Texto);
  // Column names are found regardless of case, and AsString writes the decimal mark as a comma.
  EXPECT_EQ(q.FieldByName("I").AsInteger(), 7);
  EXPECT_EQ(q.FieldByName("r").AsString(), "2,5");
  EXPECT_DOUBLE_EQ(q.FieldByName("r").AsFloat(), 2.5);
  EXPECT_EQ(q.FieldByName("grito").AsString(), "abc!");
  q.Next();
  EXPECT_TRUE(q.FieldByName("i").IsNull());
  // Null gives an empty string and 0, so IsNull is what tells it from a stored empty value.
  EXPECT_EQ(q.FieldByName("x").AsString(), "");
  EXPECT_EQ(q.FieldByName("i").AsInteger(), 0);
  q.Next();
  EXPECT_TRUE(q.Eof());
  EXPECT_THROW(q.FieldByName("nao_tem"), ESQL);
}

TEST_F(SQLiteBase, NomeRepetidoNumJoinLevaOPrimeiro) {
  Executar(
      "create table a (id integer, nome text); create table b (id integer, a_id integer, nome text);"
      "insert into a values (1, 'primeiro'); insert into b values (9, 1, 'segundo')");
  TSQLQuery q(conector);
  q.SQL.Add("select a.*, b.* from a join b on b.a_id = a.id");
  q.Open();
  EXPECT_EQ(q.FieldByName("nome").AsString(), "primeiro");
  EXPECT_EQ(q.FieldByName("id").AsInteger(), 1);
  // The columns are a.id, a.nome, b.id, b.a_id and b.nome, so index 2 is b's id. By name just the
  // first of two equal columns is found; the second is reached by index.
  EXPECT_EQ(q.Colunas()[2].Tabela, "b");
}

TEST_F(SQLiteBase, ParametrosSaoVinculadosLiteralmente) {
  Executar("create table p (nome text, valor real, n integer)");
  TSQLQuery ins(conector);
  ins.SQL.Add("insert into p values (:nome, :valor, :n)");
  // Pasted into the text, the quote would end the literal and the rest would run as SQL. Bound as
  // a value it is stored whole, and the query below finds it by the same text.
  ins.ParamByName("nome") = "O'Brien'); drop table p; --";
  ins.ParamByName("valor") = 1.5;
  ins.ParamByName("n") = nullptr;
  ins.ExecSQL();
  EXPECT_EQ(ins.RowsAffected(), 1);

  TSQLQuery q(conector);
  q.SQL.Add("select * from p where nome = :nome");
  // The name is accepted with or without the colon.
  q.ParamByName(":nome") = "O'Brien'); drop table p; --";
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_TRUE(q.FieldByName("n").IsNull());
}

TEST_F(SQLiteBase, OpenDeComandoQueNaoESelectNaoExecuta) {
  Executar("create table c (v integer); insert into c values (1)");
  TSQLQuery q(conector);
  q.SQL.Add("update c set v = 2");
  // The error must come before the update runs, as the query below still reads 1.
  EXPECT_THROW(q.Open(), ESQL);
  TSQLQuery s(conector);
  s.SQL.Add("select v from c");
  s.Open();
  EXPECT_EQ(s.FieldByName("v").AsInteger(), 1);
  // ExecSQL runs every statement of the text.
  q.SQL.Clear();
  q.SQL.Add("update c set v = 2;").Add("insert into c values (3);");
  q.ExecSQL();
  // Opening again without Close runs the query anew. The update came before the insert, so the
  // rows are 2 and 3.
  s.Open();
  EXPECT_EQ(s.RecordCount(), 2);
  EXPECT_EQ(s.FieldByName("v").AsInteger(), 2);
}

TEST_F(SQLiteBase, ScriptSeparaComandosForaDeAspasEComentarios) {
  auto comandos = SepararComandos(
      "insert into t values ('a;b'); -- comentário; com ponto e vírgula\n"
      "insert into t values (\"x;y\"); /* bloco; */ insert into t values ('it''s;');\n"
      "create trigger tg after insert on t begin update t set v = v; end;\n"
      "select 1");
  // Three inserts, the trigger and the select. Semicolons in quotes, in comments and between begin
  // and end do not split, and the last command counts without one.
  ASSERT_EQ(comandos.size(), 5u);
  EXPECT_EQ(comandos[0], "insert into t values ('a;b')");
  EXPECT_NE(comandos[3].find("end"), std::string::npos);
  EXPECT_EQ(comandos[4], "select 1");
}

TEST_F(SQLiteBase, ScriptSegueAposFalhaEDizQueFalhou) {
  std::vector<TFalhaScript> falhas;
  bool ok = ExecutarScript(conector,
                           "create table s (v text); insert into s values ('1;'); "
                           "insert into nao_existe values (1); insert into s values ('2')",
                           &falhas);
  // One failure makes the result false, but the commands around it still ran: '1;' and '2' are the
  // two rows counted below.
  EXPECT_FALSE(ok);
  ASSERT_EQ(falhas.size(), 1u);
  EXPECT_NE(falhas[0].Mensagem.find("nao_existe"), std::string::npos);
  EXPECT_EQ(falhas[0].Comando, "insert into nao_existe values (1)");
  TSQLQuery q(conector);
  q.SQL.Add("select count(*) from s");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 2);

  // Stopping at the first failure leaves the rest unrun.
  TOpcoesScript parar;
  // The insert of '3' follows the failing command and is not run, so the count stays 2. The
  // failure list may be null.
  parar.PararNoErro = true;
  EXPECT_FALSE(ExecutarScript(conector, "insert into nao_existe values (1); insert into s values ('3')", nullptr, parar));
  q.Open();
  EXPECT_EQ(q.Fields(0).AsInteger(), 2);
}

TEST_F(SQLiteBase, ScriptPodeRecusarAnexarOutroBanco) {
  TOpcoesScript opcoes;
  opcoes.RecusarAnexar = true;
  std::vector<TFalhaScript> falhas;
  // The same command is refused and then accepted on one connection, so the refusal lasts for just
  // the call that asked for it.
  EXPECT_FALSE(ExecutarScript(conector, "attach database '" + pasta.Arquivo("outro.db") + "' as o", &falhas, opcoes));
  EXPECT_TRUE(ExecutarScript(conector, "attach database '" + pasta.Arquivo("outro.db") + "' as o"));
}

TEST_F(SQLiteBase, TransacaoDesfazTudoNaFalhaESalvaNoSucesso) {
  Executar("create table m (v integer)");
  EXPECT_THROW(ComTransacao(conector,
                            [&] {
                              conector.Executar("insert into m values (1)");
                              // The inner block succeeds, but its row 2 is undone with row 1 when
                              // the outer one throws.
                              ComTransacao(conector, [&] { conector.Executar("insert into m values (2)"); });
                              throw std::runtime_error("falhou no meio");
                            }),
               std::runtime_error);
  ComTransacao(conector, [&] {
    conector.Executar("insert into m values (3)");
    try {
      // Here the inner error is caught within the outer block, so just row 4 is undone and row 3
      // is saved.
      ComTransacao(conector, [&] {
        conector.Executar("insert into m values (4)");
        throw std::runtime_error("só o interno");
      });
    } catch (const std::runtime_error&) {
    }
  });
  TSQLQuery q(conector);
  q.SQL.Add("select group_concat(v) from m");
  q.Open();
  EXPECT_EQ(q.Fields(0).AsString(), "3");
  // Each level must be closed on failure too; a depth left above 0 would make the next transaction
  // a nested one.
  EXPECT_EQ(conector.ProfundidadeTransacao(), 0);
}

TEST(SQLiteNomes, NomesETextosSQL) {
  EXPECT_EQ(QuotedStr("O'Brien"), "'O''Brien'");
  EXPECT_EQ(QuotedStr(""), "''");
  // A valid name starts with a letter or underscore and goes on with those or digits; accented
  // letters are refused.
  for (const char* bom : {"vendas", "_x1", "Produtos_Preco"}) EXPECT_TRUE(NomeSQLValido(bom)) << bom;
  for (const char* ruim : {"", "1abc", "a b", "a;drop", "x\"", "tab-ela", "ação"})
    EXPECT_FALSE(NomeSQLValido(ruim)) << ruim;
}
