/*
 * Runs TConexao, the SQL layer over SQLite, against a real database file that each test gets anew,
 * and reads the outcome back with plain SQL through `banco`. Both sides go through the one global
 * `dm`, so what TConexao writes is at once visible to the check. Rows travel as JSON objects whose
 * keys are matched to the table's columns. The batch path is ChecaSQL, which marks the rows
 * already present, then InserirLote for the unmarked and AtualizarLote for the marked ones.
 * Failures surface in three ways, and the tests keep them apart: an ESQL exception, a dialog
 * recorded by `dialogos`, or a line in log.txt.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <thread>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "funcoes.fila.h"
#include "funcoes.h"
#include "zub.conexao.h"

namespace {

// Counts the statements that reach SQLite and begin with a given text.
class ContadorComandos {
 public:
  // SQLite keeps one trace hook per connection, so a second counter would replace the first. The
  // hook holds `this`, so the object must stay where it is while it counts.
  explicit ContadorComandos(std::string prefixo) : prefixo_(std::move(prefixo)) {
    auto trava = dm->Conector().Travar();
    sqlite3_trace_v2(dm->Conector().Handle(), SQLITE_TRACE_STMT, &ContadorComandos::Rastrear, this);
  }
  // An empty mask and a null callback remove the hook. Left in place, it would call Rastrear with
  // a dead pointer at the next statement.
  ~ContadorComandos() {
    auto trava = dm->Conector().Travar();
    sqlite3_trace_v2(dm->Conector().Handle(), 0, nullptr, nullptr);
  }
  int Total() const { return total_; }

 private:
  // For SQLITE_TRACE_STMT the last argument is the statement's SQL text. `rfind(prefix, 0)` can
  // match only at position 0, so this is a case-sensitive test of how the statement begins, and
  // leading blanks would defeat it.
  static int Rastrear(unsigned, void* ctx, void*, void* x) {
    auto* self = static_cast<ContadorComandos*>(ctx);
    std::string sql = static_cast<const char*>(x);
    if (sql.rfind(self->prefixo_, 0) == 0) ++self->total_;
    return 0;
  }
  std::string prefixo_;
  int total_ = 0;
};

// GoogleTest builds a new fixture for each test, so hibrido_id starts from 1 again; several tests
// name rows by that number.
class Conexao : public ::testing::Test {
 protected:
  TBancoTeste banco;
  TDialogosRoteiro dialogos;

  void SetUp() override {
    // These tables are made without a TConexao on purpose of order: the first test needs
    // dm->NovoBanco still true after SetUp, and a TConexao turns it false.
    banco.Executar(
        "create table pessoas (hibrido_id integer primary key autoincrement, id integer, nome text, "
        "ativo text, limite real, obs text, nascimento text);"
        "create table vendas (hibrido_id integer primary key autoincrement, id integer, status text, "
        "cliente_id integer, total real);"
        "create table produtos (hibrido_id integer primary key autoincrement, id integer, "
        "gradeamento_id integer, descricao text, preco real);");
  }
};

}  // namespace

TEST_F(Conexao, BancoNovoGanhaZubPdvEmModoWal) {
  EXPECT_TRUE(dm->NovoBanco);
  {
    // Creating and dropping one object is the whole action; the checks below are all effects of
    // it.
    TConexao c;
  }
  EXPECT_FALSE(dm->NovoBanco);
  EXPECT_EQ(banco.Valor("pragma journal_mode"), "wal");
  EXPECT_EQ(banco.Valor("select group_concat(name) from pragma_table_info('zub_pdv')"),
            "token_remoto,apelido,primeira_sinc,id");
  EXPECT_EQ(banco.Valor("select count(*) from sqlite_master where name in ('sincronizacao','condicional_close')"), "2");
  EXPECT_TRUE(SincronizacaoPendente);
}

TEST_F(Conexao, InserirDescartaChavesDesconhecidasETrataVaziosEBooleanos) {
  TConexao c;
  TJsonObject p = TJsonObject::Parse(
      R"({"id":5,"NOME":"Ana","ativo":true,"obs":"","nao_coluna":"x","limite":600000000.25,"nascimento":null})");
  // With `true` the key SQLite generated is written back into `p` as hibrido_id. `NOME` finds the
  // column `nome` in spite of its case, and `nao_coluna` is dropped without an error.
  c.Inserir("pessoas", p, true);
  EXPECT_EQ(p.I("hibrido_id"), 1);
  EXPECT_TRUE(p.Values("obs").IsNull());  // the caller's empty text became null
  // quote() turns a null into the text NULL; joined bare, a single null would make the whole
  // result null.
  EXPECT_EQ(banco.Valor("select nome || '|' || ativo || '|' || quote(obs) || '|' || quote(nascimento) from pessoas"),
            "Ana|true|NULL|NULL");
  // The exact amount, never "0" for large values.
  EXPECT_EQ(banco.Valor("select printf('%.2f', limite) from pessoas"), "600000000.25");

  // The apostrophe must reach the table as data, and false is stored as the text 'false', hence
  // "O'Brienfalse".
  TJsonObject q = TJsonObject::Parse(R"({"id":6,"nome":"O'Brien","ativo":false})");
  c.Inserir("pessoas", q, true);
  EXPECT_EQ(q.I("hibrido_id"), 2);
  EXPECT_EQ(banco.Valor("select nome || ativo from pessoas where id = 6"), "O'Brienfalse");
}

TEST_F(Conexao, InserirComRetornoDeIdEmDuasThreadsNaoTrocaAsChaves) {
  // SQLite's last insert rowid belongs to the connection. On a shared one, an insert by the other
  // thread between this thread's insert and its reading of the key would hand back the wrong key,
  // and the row found by it could carry another id.
  std::atomic<bool> errado{false};
  auto trabalhar = [&] {
    for (int i = 0; i < 200; ++i) {
      TConexao c;
      TJsonObject o;
      o.Put("id", i).Put("nome", "t");
      c.Inserir("pessoas", o, true);
      TSQLQuery q(dm->Conector());
      q.SQL.Add("select id from pessoas where hibrido_id = " + std::to_string(o.I("hibrido_id")));
      q.Open();
      if (q.FieldByName("id").AsInteger() != i) errado = true;
    }
  };
  std::thread a(trabalhar), b(trabalhar);
  a.join();
  b.join();
  EXPECT_FALSE(errado);
  EXPECT_EQ(banco.Contar("pessoas"), 400);
}

TEST_F(Conexao, CarregarColunasDeTabelaInexistente) {
  TConexao c;
  try {
    c.CarregarColunas("nao_existe");
    FAIL();
  } catch (const ESQL& e) {
    EXPECT_STREQ(e.what(), "Tabela Invalida nao_existe");
  }
  // A single insert into an unknown table throws, unlike a failing InserirLote, which only returns
  // false.
  EXPECT_THROW(c.Inserir("nao_existe", TJsonObject()), ESQL);
  c.CarregarColunas("pessoas");
  // The name is trimmed and compared without regard to case, against the columns loaded just
  // above.
  EXPECT_TRUE(c.ColunaExiste(" NOME "));
  EXPECT_FALSE(c.ColunaExiste("cidade"));
  EXPECT_FALSE(c.TabelaExiste("nao_existe"));
  EXPECT_NE(banco.Pasta().Ler("log.txt").find("Tabela: nao_existe Não existe localmente "), std::string::npos);
}

TEST_F(Conexao, LoteDe600LinhasRodaEmTresComandos) {
  TJsonArray linhas;
  for (int i = 0; i < 600; ++i) linhas.AddObject().Put("id", i + 1).Put("nome", "p" + std::to_string(i));
  // Rows marked for update are left out but still count towards the 251.
  for (int i = 0; i < 10; ++i) linhas.O(i).Put("update", true);
  TConexao c;
  // The prefix must match the generated SQL letter for letter, or the count stays 0.
  ContadorComandos contador("insert into pessoas");
  EXPECT_TRUE(c.InserirLote("pessoas", linhas));
  // Blocks of 251 give 251 + 251 + 98 = 600 rows, so three statements.
  EXPECT_EQ(contador.Total(), 3);
  EXPECT_EQ(banco.Contar("pessoas"), 590);
  // The ten marked rows had the ids 1 to 10, so the first one stored is 11.
  EXPECT_EQ(banco.Valor("select min(id) from pessoas"), "11");
}

TEST_F(Conexao, LoteMontaCadaLinhaPeloNomeDaColuna) {
  // Rows whose keys differ in order or number must not shift values.
  TJsonArray linhas = TJsonArray::Parse(R"([
    {"id":1,"nome":"Ana"},
    {"nome":"Bia","ativo":"true","id":2},
    {"limite":10.5,"id":3},
    {"id":4,"nome":"","obs":"x"}
  ])");
  TConexao c;
  // The parent key 77 goes to a column the table lacks, so it is dropped and the batch still
  // succeeds.
  EXPECT_TRUE(c.InserirLote("pessoas", linhas, 77, "cliente_id_nao_existe"));
  // The `~` stands for null: a key absent from a row leaves null in its column, and the empty name
  // of row 4 is stored as null too.
  EXPECT_EQ(banco.Valor("select group_concat(id || ':' || ifnull(nome,'~') || ':' || ifnull(ativo,'~') || ':' || "
                        "ifnull(limite,'~') || ':' || ifnull(obs,'~'), ' ') from pessoas"),
            "1:Ana:~:~:~ 2:Bia:true:~:~ 3:~:~:10.5:~ 4:~:~:~:x");
}

TEST_F(Conexao, LoteComChavePaiEFalhaRegistradaSemInterromper) {
  banco.Executar("create table itens (hibrido_id integer primary key autoincrement, hibrido_venda_id integer, "
                 "produto_id integer unique)");
  TJsonArray itens = TJsonArray::Parse(R"([{"produto_id":1},{"produto_id":2}])");
  TConexao c;
  // The rows carry no hibrido_venda_id; the batch adds 9 to both.
  EXPECT_TRUE(c.InserirLote("itens", itens, 9, "hibrido_venda_id"));
  EXPECT_EQ(banco.Valor("select group_concat(hibrido_venda_id) from itens"), "9,9");
  // A batch that violates a constraint is logged; the caller goes on.
  EXPECT_FALSE(c.InserirLote("itens", TJsonArray::Parse(R"([{"produto_id":1}])")));
  std::string log = banco.Pasta().Ler("log.txt");
  EXPECT_NE(log.find(" ExecutaSQL : "), std::string::npos);
  EXPECT_NE(log.find("insert into itens"), std::string::npos);
}

TEST_F(Conexao, AtualizarUmaLinhaEErroMostrado) {
  banco.Executar("insert into vendas (id, status, total) values (100, 'rascunho', 1)");
  TConexao c;
  TJsonObject v = TJsonObject::Parse(
      R"({"hibrido_id":1,"id":999,"status":"salva","total":"","cliente_id":null,"datacriacao":"x"})");
  c.Atualizar("vendas", v);
  // id is not assigned; null and empty become ''; the row is found by hibrido_id.
  EXPECT_EQ(banco.Valor("select id || '|' || status || '|' || quote(total) || '|' || quote(cliente_id) from vendas"),
            "100|salva|''|''");
  // Atualizar removes this key from the caller's own object, not from a private copy.
  EXPECT_FALSE(v.Contem("datacriacao"));
  EXPECT_TRUE(dialogos.Registros().empty());

  c.Atualizar("vendas", TJsonObject::Parse(R"({"nao_coluna":1})"));  // nothing to set: a failing statement
  // A failed update neither throws nor passes silently: it shows exactly one error dialog.
  ASSERT_EQ(dialogos.Registros().size(), 1u);
  EXPECT_EQ(dialogos.Registros()[0].tipo, TTipoMensagem::Erro);
  EXPECT_EQ(dialogos.Ultimo().rfind("Erro :", 0), 0u);
}

TEST_F(Conexao, AtualizarLoteDeVendasGravaOIdDoServidor) {
  banco.Executar("insert into vendas (status) values ('salva'); insert into vendas (status) values ('salva')");
  TJsonArray linhas = TJsonArray::Parse(R"([{"hibrido_id":2,"id":5002,"status":"F"},{"id":0,"hibrido_id":0}])");
  TConexao c;
  // With `true` the id is written as well, which Atualizar never does in the test above. The
  // second element's hibrido_id 0 matches no row, so sale 1 stays as it was.
  EXPECT_TRUE(c.AtualizarLote("vendas", linhas, true));
  EXPECT_EQ(banco.Valor("select group_concat(hibrido_id || ':' || ifnull(id,'~') || ':' || status) from vendas"),
            "1:~:salva,2:5002:F");
}

TEST_F(Conexao, ProdutosPorGradeSemApagarOutrasVariacoes) {
  banco.Executar(
      "insert into produtos (id, gradeamento_id, descricao) values (10, 1, 'camisa P');"
      "insert into produtos (id, gradeamento_id, descricao) values (10, 2, 'camisa M');"
      "insert into produtos (id, gradeamento_id, descricao) values (11, null, 'caneca')");
  TJsonArray linhas = TJsonArray::Parse(R"([
    {"id":10,"gradeamento_id":2,"descricao":"camisa M nova"},
    {"id":10,"gradeamento_id":3,"descricao":"camisa G"},
    {"id":11,"descricao":"caneca azul","gradeamento_id":""},
    {"id":12,"gradeamento_id":1,"descricao":"boné"}
  ])");
  TConexao c;
  // ChecaSQL must come first, since the two batches below divide the rows by its mark. Products
  // are matched by id and gradeamento_id together: 10/2 exists, 10/3 does not, and an empty grade
  // matches the stored null of product 11.
  c.ChecaSQL("produtos", linhas);
  EXPECT_TRUE(linhas.O(0).B("update"));
  EXPECT_FALSE(linhas.O(1).B("update"));
  EXPECT_TRUE(linhas.O(2).B("update"));
  EXPECT_FALSE(linhas.O(3).B("update"));
  c.InserirLote("produtos", linhas);
  c.AtualizarLote("produtos", linhas);
  // Three old rows plus two inserted make five. 10/1 keeps its text, which shows that the update
  // also goes by the pair and not by id alone.
  EXPECT_EQ(banco.Valor("select group_concat(id || '/' || ifnull(gradeamento_id,'~') || '/' || descricao, ' | ') "
                        "from (select * from produtos order by id, gradeamento_id)"),
            "10/1/camisa P | 10/2/camisa M nova | 10/3/camisa G | 11/~/caneca azul | 12/1/boné");
}

TEST_F(Conexao, ChecaSQLMarcaPorIdComIdsCitados) {
  banco.Executar("insert into pessoas (id, nome) values (1, 'a'); insert into pessoas (id, nome) values (3, 'c')");
  TJsonArray linhas = TJsonArray::Parse(R"([{"id":1},{"id":2},{"id":"3"},{"id":"1) or (1=1"}])");
  TConexao c;
  // The text "3" matches the number 3. Pasted unquoted into the query, the last id would close the
  // list and make the condition true for each row; here it is just a value that matches nothing.
  c.ChecaSQL("pessoas", linhas);
  EXPECT_TRUE(linhas.O(0).B("update"));
  EXPECT_FALSE(linhas.O(1).Ler("update").AsBoolean());
  EXPECT_TRUE(linhas.O(2).B("update"));
  EXPECT_FALSE(linhas.O(3).Ler("update").AsBoolean());
}

TEST_F(Conexao, ResultadosComoJson) {
  banco.Executar(
      "insert into pessoas (id, nome, ativo, limite, obs) values (1, '  Ana  ', 'true', 10.5, null);"
      "insert into pessoas (id, nome) values (2, 'Bia')");
  TConexao c;
  c.Query.SQL.Add("select id, nome, ativo, limite, obs, count(*) over () as total from pessoas order by id");
  c.Query.Open();
  // Texts come out trimmed, numbers stay numbers, and the window count puts the total 2 in both
  // rows.
  EXPECT_EQ(c.ResultadoJsonArray().Stringify(),
            R"([{"id":1,"nome":"Ana","ativo":"true","limite":10.5,"obs":null,"total":2},)"
            R"({"id":2,"nome":"Bia","ativo":null,"limite":null,"obs":null,"total":2}])");
  // After the whole result was turned into an array, the current record is the first one again.
  EXPECT_EQ(c.RegistroAtualJson().I("id"), 1);
  c.Query.SQL.Clear();
  c.Query.SQL.Add("select * from pessoas where id = -1");
  c.Query.Open();
  EXPECT_EQ(c.ResultadoJsonObject().Stringify(), "{}");
  EXPECT_EQ(c.ResultadoJsonArray().Stringify(), "[]");
}

TEST_F(Conexao, ExecutaSQLNuncaLevantaERegistraContexto) {
  TConexao c;
  EXPECT_FALSE(c.ExecutaSQL("insert into nao_existe values (1)", "teste"));
  // One call runs both statements of the text.
  EXPECT_TRUE(c.ExecutaSQL("insert into vendas (status) values ('a'); insert into vendas (status) values ('b')"));
  EXPECT_EQ(banco.Contar("vendas"), 2);
  std::string log = banco.Pasta().Ler("log.txt");
  // The caller's context stands before SQLite's own message, so the log tells which call failed.
  EXPECT_NE(log.find(" ExecutaSQL : teste no such table: nao_existe"), std::string::npos);
}

// Two threads writing through TConexao at once: no row lost, no SQLITE_BUSY.
TEST(ConcorrenciaConexao, DuasThreadsGravamSemPerderLinhas) {
  TBancoTeste banco;
  banco.Executar("create table vendas (hibrido_id integer primary key autoincrement, id integer, status text)");
  std::atomic<int> falhas{0};
  auto gravar = [&](int base) {
    for (int i = 0; i < 300; ++i) {
      // An exception leaving a thread's function would end the whole program, so each one is
      // caught and counted.
      try {
        TConexao c;
        // Of 300 turns, 100 go through InserirLote and 200 through Inserir. The bases 0 and 100000
        // keep the threads' ids apart.
        if (i % 3 == 0) {
          TJsonArray lote;
          lote.AddObject().Put("id", base + i).Put("status", "lote");
          if (!c.InserirLote("vendas", lote)) ++falhas;
        } else {
          c.Inserir("vendas", TJsonObject().Put("id", base + i).Put("status", "um"), true);
        }
        c.Query.SQL.Add("select count(*) from vendas");
        c.Query.Open();
      } catch (...) {
        ++falhas;
      }
    }
  };
  std::thread a(gravar, 0), b(gravar, 100000);
  a.join();
  b.join();
  EXPECT_EQ(falhas, 0);
  EXPECT_EQ(banco.Contar("vendas"), 600);
  // "database is locked" is SQLite's text for SQLITE_BUSY, so a clash that was only logged would
  // show here.
  EXPECT_EQ(banco.Pasta().Ler("log.txt").find("locked"), std::string::npos);
}

TEST_F(Conexao, FilaGuardaUmObjetoPorTipoComTextoVinculado) {
  // The TConexao comes first because it creates the sincronizacao table, which the fixture does
  // not.
  TConexao c;
  TJsonObject caixa = TJsonObject::Parse(R"({"status":"F","obs":"it's ; drop table x"})");
  GravarFilaSincronizacao(c, "caixa", caixa);
  // The object is wrapped under its type's name, and its quote and semicolon arrive unchanged.
  EXPECT_EQ(banco.Valor("select json from sincronizacao"), R"({"caixa":{"status":"F","obs":"it's ; drop table x"}})");
}
