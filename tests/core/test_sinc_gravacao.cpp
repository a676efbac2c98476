// How the sync writes a package's rows, on a real database: read straight
// from the package's text they give the same rows as built into a tree; an
// update that leaves indexed columns out when they hold the value already,
// or finds its row by rowid, still stores what the statement text would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "banco_teste.h"
#include "jsonObject.h"
#include "model.sinc.down.h"

namespace {

// Only plain indexes, so the schema itself refuses no duplicate. The affinities matter to the
// tests: a text column turns 123 into '123', and a numeric one turns "1.50" into 1.5. In estranha
// the declared column rowid hides SQLite's own row number of that name.
const char* const kTabelas = R"(
  create table produtos (id integer, gradeamento_id integer, descricao text, gtin text, preco numeric);
  create index ip_id on produtos(id);
  create index ip_gtin on produtos(gtin);
  create index ip_preco on produtos(preco);
  create table marcas (id integer, codigo text, descricao text);
  create index im_id on marcas(id);
  create index im_codigo on marcas(codigo);
  create table estranha (id integer, rowid text, descricao text);
  create index ie_descricao on estranha(descricao);
)";

// A package of one table with these rows.
std::string Pacote(const std::string& tabela, const std::string& linhas) {
  // Both arguments are pasted in unescaped: linhas is a comma-separated list of JSON objects
  // without the brackets.
  return R"({"registro":1,"protocolo":"p","resultado":{")" + tabela + R"(":[)" + linhas + "]}}";
}

class SincGravacao : public ::testing::Test {
 protected:
  void SetUp() override { banco.Executar(kTabelas); }

  // A failed ASSERT here leaves only this helper, and the test goes on to its comparison. The rows
  // are read from banco only after CopiarParaBanco.
  void Importar(const std::string& tabela, const std::string& linhas) {
    TSincDownload s("tok");
    ASSERT_TRUE(s.Pacote().Carregar(Pacote(tabela, linhas)));
    ASSERT_TRUE(s.ImportarPacote());
    s.CopiarParaBanco();
  }

  // The same rows built into a tree and written through GravarRegistro.
  void GravarArvore(const std::string& tabela, const std::string& linhas) {
    // No database is passed in: the rows go to the installed one, so a test with two databases
    // calls Instalar before each write.
    TSincDownload s("tok");
    ASSERT_TRUE(s.GravarRegistro(tabela, TJsonArray::Parse("[" + linhas + "]")));
  }

  std::string Linhas(const std::string& tabela) { return Linhas(banco, tabela); }
  // The table's rows, one line each, in order.
  static std::string Linhas(TBancoTeste& b, const std::string& tabela) {
    // Sorting by the built text makes the result independent of insertion order, but ids sort as
    // text: 10 comes before 2.
    return b.Valor("select group_concat(l, ' | ') from (select " + Linha(tabela) + " as l from " + tabela +
                   " order by 1)");
  }
  // Every nullable column needs its ifnull: one NULL makes the whole line NULL, and group_concat
  // would drop the row silently. NULL and '' print alike here, so telling them apart takes a query
  // of its own.
  static std::string Linha(const std::string& tabela) {
    // typeof shows the storage class, which tells an integer 2 from a real 2.0.
    if (tabela == "produtos")
      return "id || '/' || ifnull(gradeamento_id, '') || ' ' || ifnull(descricao, '') || ' ' || ifnull(gtin, '') || "
             "' ' || ifnull(preco, '') || ':' || typeof(preco)";
    if (tabela == "marcas") return "id || ' ' || ifnull(codigo, '') || ' ' || ifnull(descricao, '')";
    return "id || ' ' || ifnull(rowid, '') || ' ' || ifnull(descricao, '')";
  }

  TBancoTeste banco;
};

}  // namespace

TEST_F(SincGravacao, AtualizacaoGuardaOQueOTextoDoComandoGuardaria) {
  struct Passo_ {
    const char* nome;
    const char* tabela;
    std::string linhas;
    std::string esperado;
  };
  // The steps build on each other, so their order is part of the test. An empty grade matches by
  // id alone and leaves the stored grades 1 and 2 as they are. Among repeated keys case is ignored
  // but a leading space is not: "codigo" x, then "CODIGO" y, stores y, while " codigo" names no
  // column and z is dropped.
  const std::vector<Passo_> passos = {
      {"duas variações novas", "produtos",
       R"({"id":1,"gradeamento_id":1,"descricao":"A","gtin":"0123","preco":1.5},)"
       R"({"id":1,"gradeamento_id":2,"descricao":"A","gtin":"0124","preco":2})",
       "1/1 A 0123 1.5:real | 1/2 A 0124 2:integer"},
      // 123 into a text column is '123', not the '0123' stored; "1.50" into a
      // numeric one is the 1.5 stored.
      {"coluna indexada mudada só pela afinidade", "produtos",
       R"({"id":1,"gradeamento_id":1,"descricao":"A","gtin":123,"preco":"1.50"},)"
       R"({"id":1,"gradeamento_id":2,"descricao":"B","gtin":"0124","preco":"2"})",
       "1/1 A 123 1.5:real | 1/2 B 0124 2:integer"},
      {"grade vazia muda todas as variações", "produtos", R"({"id":1,"gradeamento_id":"","descricao":"C"})",
       "1/1 C 123 1.5:real | 1/2 C 0124 2:integer"},
      {"texto vazio numa coluna indexada", "produtos", R"({"id":1,"gradeamento_id":2,"gtin":""})",
       "1/1 C 123 1.5:real | 1/2 C  2:integer"},
      {"chave repetida vale a última", "marcas", R"({"id":7,"codigo":"x","CODIGO":"y"," codigo":"z"})", "7 y "},
      {"e na atualização também", "marcas", R"({"id":7,"codigo":"y","Codigo":"w","descricao":"d"})", "7 w d"},
      {"coluna chamada rowid", "estranha", R"({"id":1,"rowid":"r1","descricao":"um"},{"id":2,"rowid":"r2"})",
       "1 r1 um | 2 r2 "},
      {"atualização pela chave, não pela coluna rowid", "estranha", R"({"id":2,"rowid":"r1","descricao":"dois"})",
       "1 r1 um | 2 r1 dois"},
  };
  for (const auto& p : passos) {
    Importar(p.tabela, p.linhas);
    EXPECT_EQ(Linhas(p.tabela), p.esperado) << p.nome;
  }
  // What an index finds is what the rows hold.
  EXPECT_EQ(banco.Valor("select count(*) from produtos indexed by ip_gtin where gtin = '0123'"), "0");
  // "indexed by" forces that index, so a stale entry cannot hide behind a table scan. Variation 1
  // went from '0123' to '123' in the second step, and its index entry had to move too.
  EXPECT_EQ(banco.Valor("select gradeamento_id from produtos indexed by ip_gtin where gtin = '123'"), "1");
  EXPECT_EQ(banco.Valor("select count(*) from produtos indexed by ip_gtin where gtin = ''"), "1");
  EXPECT_EQ(banco.Valor("select id from marcas indexed by im_codigo where codigo = 'w'"), "7");
  // This also compares index entries with rows, catching leftovers the queries above do not look
  // for.
  EXPECT_EQ(banco.Valor("pragma integrity_check"), "ok");
}

TEST_F(SincGravacao, DoTextoDoPacoteOuDaArvoreAsMesmasLinhas) {
  // Awkward values on purpose: escapes, a nested object in a text column, -0.0, a 30-digit
  // integer, array items that are not objects, and an id given as text. The later step for each
  // table meets rows the earlier one stored, so updates are compared as well as inserts. No stored
  // value is spelled out; the two routes only have to agree.
  const std::vector<std::pair<const char*, std::string>> passos = {
      {"produtos", R"({"id":1,"gradeamento_id":1,"descricao":"A","gtin":"1","preco":1.25},)"
                   R"({"id":1,"gradeamento_id":2,"descricao":"A\u00e7\"x","gtin":null,"preco":true},)"
                   R"({"ID":2,"Gradeamento_Id":"1","descricao":{"a":[1,2]},"gtin":"2","preco":-0.0})"},
      {"produtos", R"({"id":1,"gradeamento_id":1,"descricao":"B","preco":1e300},{"id":2,"gradeamento_id":1,"gtin":3})"},
      {"marcas", R"({"id":7,"codigo":"x","CODIGO":"y"},{"id":8,"descricao":123456789012345678901234567890},7,"texto")"},
      {"marcas", R"({"id":8,"codigo":"","descricao":false},{"id":"7","codigo":" x "})"},
  };
  TBancoTeste arvore;
  arvore.Executar(kTabelas);
  for (const auto& [tabela, linhas] : passos) {
    banco.Instalar();
    Importar(tabela, linhas);
    arvore.Instalar();
    GravarArvore(tabela, linhas);
  }
  for (const char* tabela : {"produtos", "marcas"}) {
    EXPECT_EQ(Linhas(arvore, tabela), Linhas(banco, tabela)) << tabela;
  }
  // arvore is destroyed when this body ends, while the fixture's banco lives on, so banco is made
  // the installed one again first.
  banco.Instalar();
}

TEST_F(SincGravacao, ClienteRecusadoPeloBancoMantemOProvisorioEAsVendas) {
  // codigooff ties a provisional customer, still without id, to its phones and sales. X and Y
  // start out alike, so any difference afterwards comes from the one refusal. GravarArvore still
  // expects true: a refused row does not fail the whole table.
  banco.Executar(R"(
    create table pessoas (id integer, codigooff text, nome text not null);
    create table pessoas_fone (id integer, codigooff text);
    create table vendas (hibrido_id integer, cliente_id integer, cliente_codigooff text);
    insert into pessoas (id, codigooff, nome) values (null, 'X', 'provisório X'), (null, 'Y', 'provisório Y');
    insert into pessoas_fone (id, codigooff) values (null, 'X'), (null, 'Y');
    insert into vendas (hibrido_id, cliente_codigooff) values (1, 'X'), (2, 'Y');
  )");
  // The first comes without the name the table requires: it is refused.
  GravarArvore("pessoas", R"({"id":6,"codigooff":"X","nome":null},{"id":7,"codigooff":"Y","nome":"Ana"})");
  // A single Y row remains, now with id 7: the provisional one was replaced, not kept beside it.
  EXPECT_EQ(banco.Valor("select group_concat(ifnull(id, '-') || ' ' || codigooff, ', ') from "
                        "(select * from pessoas order by codigooff, id)"),
            "- X, 7 Y");
  EXPECT_EQ(banco.Valor("select group_concat(ifnull(id, '-') || ' ' || codigooff, ', ') from pessoas_fone"), "- X");
  // Sale 2 receives the new id through codigooff Y; sale 1 keeps waiting for X.
  EXPECT_EQ(banco.Valor("select group_concat(hibrido_id || ':' || ifnull(cliente_id, '-'), ', ') from vendas"),
            "1:-, 2:7");
}

// Into a table empty when the import starts, rows go in without the look
// for an existing row; a key the package repeats (as a number, as a text,
// a product's grade again) still updates the row it wrote first.
TEST_F(SincGravacao, TabelaVaziaRecebeChavesRepetidasSemDuplicar) {
  struct Caso {
    const char* tabela;
    std::string linhas, esperado;
  } casos[] = {
      {"marcas", R"({"id":5,"descricao":"A"},{"id":6,"descricao":"B"},{"id":5,"descricao":"C"},{"id":"05","descricao":"D"},{"id":"6","descricao":"E"})",
       "5  D | 6  E"},
      {"produtos",
       R"({"id":7,"gradeamento_id":1,"descricao":"A"},{"id":7,"gradeamento_id":2,"descricao":"B"},)"
       R"({"id":7,"gradeamento_id":1,"descricao":"C"},{"id":8,"descricao":"D"},{"id":8,"descricao":"E"})",
       "7/1 C  :null | 7/2 B  :null | 8/ E  :null"},
      // An id met again after another, a grade given as a text and then as
      // a number, a product first without a grade and then with one.
      {"produtos",
       R"({"id":7,"gradeamento_id":1,"descricao":"A"},{"id":8,"gradeamento_id":1,"descricao":"B"},)"
       R"({"id":7,"gradeamento_id":1,"descricao":"C"},{"id":7,"gradeamento_id":"2","descricao":"D"},)"
       R"({"id":7,"gradeamento_id":2,"descricao":"E"},{"id":9,"descricao":"F"},)"
       R"({"id":9,"gradeamento_id":1,"descricao":"G"},{"id":9,"gradeamento_id":1,"descricao":"H"})",
       "7/1 C  :null | 7/2 E  :null | 8/1 B  :null | 9/ F  :null | 9/1 H  :null"},
  };
  for (const auto& c : casos) {
    banco.Executar(std::string("delete from ") + c.tabela);
    Importar(c.tabela, c.linhas);
    EXPECT_EQ(Linhas(c.tabela), c.esperado) << c.tabela;
    // The same package again, into the table it filled, stores the same.
    Importar(c.tabela, c.linhas);
    EXPECT_EQ(Linhas(c.tabela), c.esperado) << c.tabela;
  }
}
