// The local schema: tables from the server's definitions with the
// program's extra columns and index, widening, late columns, the wipe
// before a first synchronisation and the import of its script.
#include <gtest/gtest.h>

#include <filesystem>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "relogio.h"
#include "sqlquery.h"
#include "test_sinc_base.h"
#include "zub.conexao.h"

namespace {

// A definition from "name:type" pairs.
TJsonArray Definicao(std::initializer_list<std::pair<const char*, const char*>> colunas) {
  // The pairs keep their order, because the tests compare the created columns in that order.
  // Nothing is filtered here, so repeated and malformed names reach CriarTabela as a server would
  // send them.
  TJsonArray a;
  for (const auto& [nome, tipo] : colunas) {
    TJsonObject c = a.AddObject();
    c.Put("column_name", nome);
    c.Put("data_type", tipo);
  }
  return a;
}

// The local schema without a server. The member order matters: banco is declared before c, so the
// database is set up before the connection is built and is still there when c is destroyed.
class Esquema : public ::testing::Test {
 protected:
  // One test pins the clock. Releasing it here works even when an ASSERT ends the test body early,
  // so the fixed time does not reach the next test.
  void TearDown() override { Relogio::Liberar(); }

  // "name type pk" of each column, in order.
  std::string Colunas(const std::string& tabela) {
    // The last number is SQLite's position of the column in the primary key, counted from 1, with
    // 0 for a column outside it. "hibrido_id INTEGER 1" therefore means that hibrido_id is the
    // key.
    return banco.Valor("select group_concat(name || ' ' || type || ' ' || pk, ', ') from pragma_table_info('" + tabela +
                       "')");
  }
  // "name[ desc]" of each column of an index, in order.
  std::string ColunasIndice(const std::string& indice) {
    return banco.Valor("select group_concat(name || case when desc then ' desc' else '' end, ', ') from "
                       "(select * from pragma_index_xinfo('" + indice + "') where key = 1 order by seqno)");
  }
  std::string Indices(const std::string& tabela) {
    // Indexes that SQLite makes by itself for a constraint have a null sql, so only those made by
    // a CREATE INDEX statement are listed.
    return banco.Valor("select group_concat(name, ', ') from (select name from sqlite_master where type = 'index' "
                       "and tbl_name = '" + tabela + "' and sql is not null order by name)");
  }
  std::string Log() { return banco.Pasta().Ler("log.txt"); }

  TBancoTeste banco;
  TConexao c;
};

}  // namespace

// The type name is matched after trimming and without regard to case, and only as a whole:
// "Integer " becomes INTEGER, while "bigint" is not taken for an integer and falls to TEXT like
// any unknown or empty type.
TEST_F(Esquema, TiposDaDefinicao) {
  struct Caso {
    const char* tipo;
    const char* esperado;
  } casos[] = {{"Integer ", "INTEGER"}, {"integer", "INTEGER"}, {"numeric", "REAL"}, {" NUMERIC", "REAL"},
               {"timestamp", "TEXT"},   {"text", "TEXT"},       {"", "TEXT"},        {"bigint", "TEXT"}};
  for (const auto& caso : casos) EXPECT_EQ(TConexao::TipoColuna(caso.tipo), caso.esperado) << caso.tipo;

  // The local key is the autoincrement integer key whatever the server calls it.
  ASSERT_TRUE(c.CriarTabela("moeda", Definicao({{"id", "Integer "}, {"hibrido_id", "text"}, {"cambio", "numeric"},
                                                 {"criado", "timestamp"}})));
  // hibrido_id was declared as text and still comes out as the integer key, while id, the integer
  // of the definition, is an ordinary column.
  EXPECT_EQ(Colunas("moeda"), "id INTEGER 0, hibrido_id INTEGER 1, cambio REAL 0, criado TEXT 0");
  // Only id is given, so the values of hibrido_id come from SQLite's own numbering, 1 and then 2.
  banco.Executar("insert into moeda (id) values (1); insert into moeda (id) values (2)");
  EXPECT_EQ(banco.Valor("select group_concat(hibrido_id || '=' || id) from (select * from moeda order by id)"), "1=1,2=2");
}

// The program's extra columns follow those of the definition, and one index named IDX_ plus the
// table name covers a chosen subset of them. Both orders are part of what is checked, since the
// order of the columns decides which searches an index can serve.
TEST_F(Esquema, ColunasExtrasEIndice) {
  struct Caso {
    const char* tabela;
    TJsonArray definicao;
    std::string colunas;
    std::string indice;
  };
  // Each case holds the table, its definition, the expected columns and the expected index. The
  // index takes the definition's columns first and the added ones after: in the first produtos
  // case gtin_grade precedes gradeamento_id, but in the second gradeamento_id comes from the
  // definition and moves ahead. Columns such as marca_id and saldo_disponivel stay out of it.
  const Caso casos[] = {
      {"produtos",
       Definicao({{"id", "integer"}, {"hibrido_id", "integer"}, {"descricao", "text"}, {"gtin", "text"},
                  {"marca_id", "integer"}, {"ativo", "text"}, {"datacriacao", "text"}}),
       "id INTEGER 0, hibrido_id INTEGER 1, descricao TEXT 0, gtin TEXT 0, marca_id INTEGER 0, ativo TEXT 0, "
       "datacriacao TEXT 0, gradeamento_id INTEGER 0, gtin_grade TEXT 0, gtin_interno TEXT 0, descricao_1 TEXT 0, "
       "preco_custo_f REAL 0, preco_custo_g REAL 0, saldo_disponivel REAL 0",
       "id desc, hibrido_id, descricao, gtin, ativo, datacriacao, gtin_grade, gradeamento_id, gtin_interno"},
      // A definition that already holds a column the program adds: once, as the server gives it.
      {"produtos",
       Definicao({{"id", "integer"}, {"gradeamento_id", "text"}, {"saldo_disponivel", "text"}}),
       "id INTEGER 0, gradeamento_id TEXT 0, saldo_disponivel TEXT 0, gtin_grade TEXT 0, gtin_interno TEXT 0, "
       "descricao_1 TEXT 0, preco_custo_f REAL 0, preco_custo_g REAL 0",
       "id desc, gradeamento_id, gtin_grade, gtin_interno"},
      {"produtos_preco_venda",
       Definicao({{"id", "integer"}, {"hibrido_id", "integer"}, {"tabela_id", "integer"}, {"valor", "numeric"}}),
       "id INTEGER 0, hibrido_id INTEGER 1, tabela_id INTEGER 0, valor REAL 0, produto_id INTEGER 0",
       "tabela_id desc, produto_id desc"},
      {"vendas", Definicao({{"hibrido_id", "integer"}, {"id", "integer"}, {"obs", "text"}}),
       "hibrido_id INTEGER 1, id INTEGER 0, obs TEXT 0, finalizado TEXT 0", "hibrido_id, id desc"},
      {"financeiro_caixa", Definicao({{"id", "integer"}, {"status", "text"}}),
       "id INTEGER 0, status TEXT 0, finalizado TEXT 0", "id desc"},
      // The same name twice, and names no statement may carry.
      {"pessoas",
       Definicao({{"id", "integer"}, {"nome", "text"}, {"NOME", "text"}, {"a b", "text"}, {"1x", "text"},
                  {"x);drop table zub_pdv;--", "text"}, {"obs", "text"}}),
       "id INTEGER 0, nome TEXT 0, obs TEXT 0", "id desc, nome"},
      {"sem_indice", Definicao({{"obs", "text"}}), "obs TEXT 0", ""},
  };
  for (const auto& caso : casos) {
    // produtos appears twice. Dropping the table also drops its index in SQLite, which frees the
    // name IDX_produtos for the second case.
    banco.Executar(std::string("drop table if exists ") + caso.tabela);
    ASSERT_TRUE(c.CriarTabela(caso.tabela, caso.definicao)) << caso.tabela << "\n" << Log();
    EXPECT_EQ(Colunas(caso.tabela), caso.colunas) << caso.tabela;
    // For sem_indice the expected text is empty: no column of it is one the program indexes, so no
    // index may be made.
    EXPECT_EQ(ColunasIndice(std::string("IDX_") + caso.tabela), caso.indice) << caso.tabela;
  }
  // One of the pessoas columns carries a drop statement in its name. zub_pdv still being there
  // shows that the name never became part of the SQL.
  EXPECT_EQ(banco.Valor("select count(*) from sqlite_master where name = 'zub_pdv'"), "1");
  std::string log = Log();
  // SQLite compares column names without case, so nome and NOME in one CREATE TABLE would make the
  // whole statement fail. The later one is left out and logged, and the table is still created.
  EXPECT_NE(log.find("Coluna repetida ignorada: pessoas.NOME"), std::string::npos) << log;
  EXPECT_NE(log.find("Coluna com nome inválido ignorada: pessoas.a b"), std::string::npos);
  EXPECT_NE(log.find("Coluna com nome inválido ignorada: pessoas.1x"), std::string::npos);
}

// Without one usable column there is nothing to create, whether the definition is empty or loses
// all its columns to the name check. The table name passes a check of its own, even when the
// columns are good.
TEST_F(Esquema, DefinicaoVaziaOuNomeInvalidoNaoCriaNada) {
  EXPECT_FALSE(c.CriarTabela("vazia", TJsonArray()));
  EXPECT_FALSE(c.CriarTabela("so_invalidas", Definicao({{"a-b", "text"}})));
  EXPECT_FALSE(c.CriarTabela("t (x); drop table zub_pdv; --", Definicao({{"id", "integer"}})));
  // The tables named here are in the database before the test does anything. With no other table
  // group_concat gives null, which Valor returns as an empty text.
  EXPECT_EQ(banco.Valor("select group_concat(name) from sqlite_master where type = 'table' and name not in "
                        "('zub_pdv', 'sincronizacao', 'condicional_close', 'sqlite_sequence')"),
            "");
  EXPECT_NE(Log().find("Tabela com nome inválido ignorada: t (x); drop table zub_pdv; --"), std::string::npos);
}

// Widening adds the missing columns and then builds one more index over just those of the new
// columns that are worth indexing. The existing indexes are left as they are.
TEST_F(Esquema, AlargarCriaUmIndicePorVezComNomeUnico) {
  ASSERT_TRUE(c.CriarTabela("clientes", Definicao({{"id", "integer"}, {"hibrido_id", "integer"}, {"valor", "numeric"}})));
  // The index name carries the current minute, so the clock is pinned; otherwise the minute could
  // turn between building the expected name and the call. Going through LocalParaInstante makes
  // Now() read 14:07 in whatever zone the machine has.
  Relogio::Fixar(LocalParaInstante(EncodeDateTime({2024, 3, 5, 14, 7, 30})));
  const std::string nome = "IDX_clientes" + FormatDateTime("ddmmyyhhnn", Now());
  // Day, month, two-digit year, hour and minute: 05 03 24 14 07. In this format nn stands for the
  // minutes, since mm is the month.
  ASSERT_EQ(nome, "IDX_clientes0503241407");

  // An indexed and a plain column; a name the table holds in another case.
  c.AtualizarTabela("clientes", Definicao({{"id", "integer"}, {"Valor", "numeric"}, {"nome", "text"}, {"obs", "text"}}));
  // "Valor" found the existing valor and added nothing; the two new columns go to the end, in the
  // order of the definition.
  EXPECT_EQ(Colunas("clientes"), "id INTEGER 0, hibrido_id INTEGER 1, valor REAL 0, nome TEXT 0, obs TEXT 0");
  // obs was added by the same call but is not indexed, so the new index holds nome alone.
  EXPECT_EQ(ColunasIndice(nome), "nome");
  // A second widening in the same minute.
  EXPECT_NO_THROW(c.AtualizarTabela("clientes", Definicao({{"data_nascimento", "text"}, {"ncm", "text"}})));
  EXPECT_EQ(ColunasIndice(nome + "_2"), "data_nascimento, ncm");
  // Columns that are not indexed add no index; nothing new adds nothing.
  c.AtualizarTabela("clientes", Definicao({{"apelido", "text"}}));
  // apelido is now in the table, so repeating it must be a quiet no-op rather than a duplicate
  // column error.
  c.AtualizarTabela("clientes", Definicao({{"apelido", "text"}, {"id", "integer"}}));
  // Three indexes in all: the one from the creation and one from each of the two widenings that
  // brought an indexed column.
  EXPECT_EQ(Indices("clientes"), "IDX_clientes, " + nome + ", " + nome + "_2");
  EXPECT_EQ(Log().find("ExecutaSQL"), std::string::npos) << Log();
}

// VerificarColunas brings older local tables up to date. Of the tables tried here only
// financeiro_caixa gains a column, uuid.
TEST_F(Esquema, ColunasTardias) {
  // The tables are made by hand, not through CriarTabela, so that they start without the columns
  // the program adds.
  banco.Executar("create table financeiro_caixa (id integer, status text);"
                 "create table financeiro_baixa (id integer, venda_id integer);"
                 "create table vendas (id integer)");
  // financeiro_caixa is passed twice to show that uuid is added once, and parametros_certificado
  // does not exist in this database.
  for (const char* t : {"financeiro_caixa", "financeiro_baixa", "vendas", "parametros_certificado", "financeiro_caixa"})
    c.VerificarColunas(t);
  EXPECT_EQ(Colunas("financeiro_caixa"), "id INTEGER 0, status TEXT 0, uuid TEXT 0");
  EXPECT_EQ(Colunas("financeiro_baixa"), "id INTEGER 0, venda_id INTEGER 0");
  EXPECT_EQ(Colunas("vendas"), "id INTEGER 0");
  EXPECT_EQ(Log(), "");  // a table that does not exist is left alone
}

// The wipe empties tables rather than dropping them. What identifies the terminal and what still
// waits to be sent must survive it, while condicional_close, also a table of the program, is
// emptied with the data.
TEST_F(Esquema, LimparBancoPoupaOTerminalAFilaEAsTabelasDoSQLite) {
  ASSERT_TRUE(c.CriarTabela("produtos", Definicao({{"id", "integer"}, {"hibrido_id", "integer"}})));
  // The final analyze makes SQLite create its own table sqlite_stat1, so that the wipe meets an
  // internal table in the list. The assertion below confirms that it is there before the wipe
  // runs.
  banco.Executar("insert into zub_pdv (token_remoto, primeira_sinc) values ('tok', 'S');"
                 "insert into sincronizacao (json) values ('{\"venda\":{}}');"
                 "insert into condicional_close (hibrido_venda_id) values (1);"
                 "insert into produtos (id) values (1), (2), (3);"
                 "analyze");
  ASSERT_EQ(banco.Valor("select count(*) from sqlite_master where name = 'sqlite_stat1'"), "1");
  c.LimparBanco();
  EXPECT_EQ(banco.Contar("produtos"), 0);
  EXPECT_EQ(banco.Contar("condicional_close"), 0);
  EXPECT_EQ(banco.Valor("select token_remoto from zub_pdv"), "tok");
  EXPECT_EQ(banco.Contar("sincronizacao"), 1);
  // The autoincrement counters stay: a new row does not reuse a key.
  banco.Executar("insert into produtos (id) values (4)");
  // Keys 1 to 3 went to the deleted rows. Had the wipe also cleared the counters SQLite keeps in
  // sqlite_sequence, this row would have received 1 again.
  EXPECT_EQ(banco.Valor("select hibrido_id from produtos"), "4");
  EXPECT_EQ(Log(), "");
}

// The script is plain SQL text, in spite of its name script.db, and it is run as one unit: either
// all its statements take effect or none does.
TEST_F(Esquema, ImportarScriptTudoOuNada) {
  ASSERT_TRUE(c.CriarTabela("usuarios", Definicao({{"id", "integer"}, {"hibrido_id", "integer"}, {"usuario", "text"}})));
  struct Caso {
    const char* nome;
    std::string script;
    bool ok;
    std::string usuarios;
  } casos[] = {
      {"bom", "insert into usuarios (id, usuario) values (1, 'a');\ninsert into usuarios (id, usuario) values (2, 'b');\n",
       true, "a,b"},
      {"comando ruim no meio",
       "insert into usuarios (id, usuario) values (1, 'a');\ninsert into nao_existe values (1);\n"
       "insert into usuarios (id, usuario) values (2, 'b');\n",
       false, ""},
      {"anexa outro banco", "ATTACH DATABASE 'copia.db' AS copia;\ninsert into usuarios (id, usuario) values (3, 'c');",
       false, ""},
  };
  for (const auto& caso : casos) {
    // The rows of the good script stay committed, so each case needs an empty table for its result
    // to be its own.
    banco.Executar("delete from usuarios");
    banco.Pasta().Escrever("script.db", caso.script);
    EXPECT_EQ(c.ImportarScript(), caso.ok) << caso.nome;
    EXPECT_EQ(banco.Valor("select coalesce(group_concat(usuario), '') from usuarios"), caso.usuarios) << caso.nome;
  }
  // SQLite may create the file of an attached database that does not exist yet. Its absence shows
  // that the statement was refused before it could run.
  EXPECT_FALSE(std::filesystem::exists(banco.Pasta().Arquivo("copia.db")));
  std::string log = Log();
  EXPECT_NE(log.find(" Importação SQL : no such table: nao_existe"), std::string::npos) << log;
  EXPECT_NE(log.find(" Importação SQL : comando recusado: ATTACH/DETACH"), std::string::npos) << log;
  std::filesystem::remove(banco.Pasta().Arquivo("script.db"));
  // With no script file the import answers false, the same as for a script that failed.
  EXPECT_FALSE(c.ImportarScript());
}

// ------------------------------------------------ against the back end

namespace {

// The same schema code, driven by definitions fetched from the test server. The dialogs are
// captured as part of the fixture, so messages that would stop a user can be read by the tests.
class EsquemaServidor : public TSincTeste {
 protected:
  TDialogosRoteiro dialogos;
};

}  // namespace

TEST_F(EsquemaServidor, CriarTabelasServidorCriaEAlarga) {
  ASSERT_TRUE(CriarTabelasServidor());
  EXPECT_TRUE(dialogos.Textos().empty());
  for (const char* t : {"produtos", "vendas", "usuarios", "financeiro_caixa", "lista_ncm", "log_hibrido"})
    EXPECT_TRUE(ExisteTabelaLocal(t)) << t;
  // The terminal's own table is widened, its row kept.
  EXPECT_EQ(banco->Valor("select token_remoto from zub_pdv"), terminal.token);
  EXPECT_EQ(banco->Valor("select count(*) from pragma_table_info('zub_pdv') where name = 'active_checkout'"), "1");
  EXPECT_EQ(banco->Valor("select count(*) from pragma_table_info('produtos') where name = 'gtin_grade'"), "1");
  // The first request for all definitions is inspected for what identifies the caller: the channel
  // token, the terminal's token and the basic authentication of the user.
  auto r = servidor->Recebidas("general/pdv/table/all-ddl").at(0);
  EXPECT_EQ(r.Cabecalho("canal-token"), servidor->CanalToken());
  EXPECT_EQ(r.Cabecalho("pdv-token"), terminal.token);
  EXPECT_EQ(r.Cabecalho("Authorization").rfind("Basic ", 0), 0u);
  // Again on existing tables: widened, nothing fails.
  ASSERT_TRUE(CriarTabelasServidor());
  EXPECT_EQ(banco->Pasta().Ler("log.txt"), "");
}

// A refused login and an unreachable server each give their own message, and neither leaves a
// table behind.
TEST_F(EsquemaServidor, CriarTabelasServidorFalha) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string mensagem;
  } casos[] = {
      {"senha errada", [&] { Sessao->SetUsuarioLogado("caixa", "errada", 2, ""); }, "Usuário ou senha inválidos"},
      {"servidor fora", [&] { EscreverConf("http://127.0.0.1:1"); }, "#001 Verifique sua conexão com internet: "},
  };
  for (const auto& caso : casos) {
    // Ultimo returns the last message shown. Clearing first keeps a case that shows nothing from
    // passing with the message of the one before.
    dialogos.Limpar();
    caso.preparar();
    EXPECT_FALSE(CriarTabelasServidor()) << caso.nome;
    EXPECT_EQ(dialogos.Ultimo(), caso.mensagem) << caso.nome;
  }
  EXPECT_FALSE(ExisteTabelaLocal("produtos"));
  EXPECT_NE(banco->Pasta().Ler("log_request.txt").find("Erro:"), std::string::npos);
}

// The new index of a widening cannot be made (the database is full): the
// caller learns it, with its message.
TEST_F(EsquemaServidor, FalhaDoIndiceDoAlargamentoChegaAoChamador) {
  ASSERT_TRUE(CriarTabelasServidor());
  servidor->DefinirColunas("produtos_marcas", devserver::json{{"grupo_id", "integer"}});
  // The limit is set to the pages already in use, so the file cannot grow by even one page, which
  // a new index needs.
  banco->Executar("pragma max_page_count = " + banco->Valor("pragma page_count"));
  dialogos.Limpar();
  EXPECT_FALSE(CriarTabelasServidor());
  // The limit is lifted again, since the later widening on this connection needs room.
  banco->Executar("pragma max_page_count = 1073741823");
  EXPECT_EQ(dialogos.Ultimo().rfind(kFalhaEstruturaLocal, 0), 0u) << dialogos.Ultimo();
  std::string mensagem;
  // Another new column, so that this run has something to add and an index to build even if
  // grupo_id was already added by the failed one.
  servidor->DefinirColunas("produtos_marcas", devserver::json{{"subgrupo_id", "integer"}});
  EXPECT_TRUE(CriarTabelasServidor(&mensagem)) << mensagem;
}

// The return value cannot tell success from failure here, so the outcome is read from the local
// tables. The name of the wanted table travels in a request header called table.
TEST_F(EsquemaServidor, UmaTabelaPorDefinicao) {
  EXPECT_FALSE(CriarTabelaServidor("usuarios"));  // the answer is always false
  EXPECT_TRUE(ExisteTabelaLocal("usuarios"));
  EXPECT_EQ(servidor->Recebidas("general/pdv/table/ddl").at(0).Cabecalho("table"), "usuarios");
  EXPECT_FALSE(CriarTabelaServidor("nao_existe"));
  EXPECT_FALSE(ExisteTabelaLocal("nao_existe"));
  // For a table the server does not know, the request log is where the failure can be seen, with
  // the name of the table.
  EXPECT_NE(banco->Pasta().Ler("log_request.txt").find("Criar Tabela nao_existe"), std::string::npos);
}
