// The SQL console offscreen: "Abrir (F5)" shows a select in a grid whose
// edits reach the table (by rowid, by key, or by the shown values), refuses
// a statement that is not a select; "Executar (F12)" runs a script and shows
// and logs its errors; Ctrl+Delete removes a row after asking.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "gui_base.h"
#include "test_sessao_tabelas.h"
#include "uf_sql.h"

namespace {

// Fixture for the console tests. GoogleTest builds a new object for each test, so every test
// starts from the same rows and an edit made in one is not seen by another. Tests drive the
// console as a user would, by text and keys through Rodar, and then read the result from the
// model, the scripted dialogs or the database itself.
class SqlGui : public ::testing::Test {
 protected:
  void SetUp() override {
    CriarLojaSessao(banco);
    // FEIJAO is the only product of brand 2, so an edit made through a join on that brand can be
    // traced to one row. The table chaves has a text primary key, for edits that cannot rely on an
    // integer id.
    banco.Executar(R"SQL(
      insert into produtos_marcas (id, descricao) values (1, 'Marca A'), (2, 'Marca B');
      insert into produtos (id, descricao, marca_id, saldo_disponivel) values
        (1, 'ARROZ', 1, 10), (2, 'FEIJAO', 2, 5), (3, 'CAFE', 1, 0);
      create table chaves (chave text primary key, valor text);
      insert into chaves values ('a', 'um'), ('b', 'dois');
    )SQL");
    console = std::make_unique<Tf_sql>();
    console->show();
    console->activateWindow();
    (void)QTest::qWaitForWindowActive(console.get());  // offscreen windows may never report active
  }

  // Types the text and presses the key of the action.
  void Rodar(const QString& sql, Qt::Key tecla) {
    // The text replaces whatever the memo held before, and the key is sent to the memo itself, so
    // the shortcut has to work while the user is still in the text input.
    auto* memo = Achar<QPlainTextEdit>(console.get(), "Memo1");
    memo->setPlainText(sql);
    memo->setFocus();
    QTest::keyClick(memo, tecla);
  }
  TModeloSql* Modelo() { return console->Modelo(); }
  // Finds a column by the caption shown, so an alias in the select, such as "marca", is the name
  // to ask for. A missing name marks the test as failed but does not stop it; the caller goes on
  // with -1.
  int Coluna(const QString& nome) {
    for (int i = 0; i < Modelo()->columnCount(); ++i)
      if (Modelo()->headerData(i, Qt::Horizontal).toString() == nome) return i;
    ADD_FAILURE() << "sem a coluna " << nome.toStdString();
    return -1;
  }
  // Writes through the model without opening a cell editor, and returns the model's own answer on
  // whether the edit was taken. EdicaoPelaGrade covers the way through the editor.
  bool Editar(int linha, const QString& coluna, const QString& valor) {
    return Modelo()->setData(Modelo()->index(linha, Coluna(coluna)), valor);
  }

  // Members are destroyed in reverse order, so the console goes first, while the dialog script and
  // the database still exist. Keep console last.
  TBancoTeste banco;
  TDialogosRoteiro dlg;
  std::unique_ptr<Tf_sql> console;
};

}  // namespace

TEST_F(SqlGui, F5MostraASelecaoNaGrade) {
  EXPECT_EQ(Achar<QAction>(console.get(), "acAbrir")->text(), "Abrir (F5)");
  EXPECT_EQ(Achar<QAction>(console.get(), "acexecute")->text(), "Executar (F12)");
  // The "order by" matters: the checks below address rows by position, and row 1 is FEIJAO only
  // when the ids come in order.
  Rodar("select id, descricao, saldo_disponivel from produtos order by id", Qt::Key_F5);
  ASSERT_EQ(Modelo()->rowCount(), 3);
  ASSERT_EQ(Modelo()->columnCount(), 3);
  EXPECT_EQ(Modelo()->headerData(1, Qt::Horizontal).toString(), "descricao");
  EXPECT_EQ(Modelo()->data(Modelo()->index(1, 1)).toString(), "FEIJAO");
  EXPECT_EQ(Modelo()->data(Modelo()->index(0, 2)).toString(), "10");
  EXPECT_TRUE(dlg.Textos().empty());
}

// Each case selects, edits one cell and reads the value back with a separate query, so it is the
// table that is checked and not the model's copy. The cases share one database and run in order:
// the rename in the first is still expected after the last.
TEST_F(SqlGui, EdicaoGravadaNaTabela) {
  struct Caso {
    const char* sql;
    int linha;
    const char* coluna;
    const char* valor;
    const char* consulta;
    const char* esperado;
  };
  // In the second case row 2 is CAFE, with balance 0. "12,5" is typed with a decimal comma and
  // must arrive as the number 12.5 of type real, not as text.
  const Caso casos[] = {
      // The local key (hibrido_id, the rowid) is in the result.
      {"select * from produtos order by id", 1, "descricao", "FEIJAO PRETO", "select descricao from produtos where id = 2",
       "FEIJAO PRETO"},
      // No key shown: the row is found by the values shown.
      {"select descricao, saldo_disponivel from produtos order by id", 2, "saldo_disponivel", "12,5",
       "select saldo_disponivel || ' ' || typeof(saldo_disponivel) from produtos where id = 3", "12.5 real"},
      // A table without any key.
      {"select token_remoto, apelido from zub_pdv", 0, "apelido", "CAIXA 9", "select apelido from zub_pdv", "CAIXA 9"},
      // A text primary key.
      {"select * from chaves order by chave", 1, "valor", "duas", "select valor from chaves where chave = 'b'", "duas"},
      // A join: the column's own table is written.
      {"select p.id, p.descricao, m.id as mid, m.descricao as marca from produtos p "
       "join produtos_marcas m on m.id = p.marca_id order by p.id",
       1, "marca", "Marca Nova", "select descricao from produtos_marcas where id = 2", "Marca Nova"},
      // A value with a quote is bound, not spliced.
      {"select * from chaves order by chave", 0, "valor", "d'água', valor = 'x", "select valor from chaves where chave = 'a'",
       "d'água', valor = 'x"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    // Drops the messages of the case before, so the check for no dialogs speaks of this case
    // alone.
    dlg.Limpar();
    Rodar(c.sql, Qt::Key_F5);
    ASSERT_GT(Modelo()->rowCount(), c.linha);
    EXPECT_TRUE(Editar(c.linha, c.coluna, c.valor));
    EXPECT_EQ(banco.Valor(c.consulta), c.esperado);
    EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
  }
  // Only the edited row changed.
  EXPECT_EQ(banco.Valor("select group_concat(descricao, ',') from produtos order by id"), "ARROZ,FEIJAO PRETO,CAFE");
  // Row 'b' still holds what the fourth case wrote, although the last case put text that looks
  // like SQL into row 'a' of the same table.
  EXPECT_EQ(banco.Valor("select valor from chaves where chave = 'b'"), "duas");
}

TEST_F(SqlGui, EdicaoPelaGrade) {
  Rodar("select * from produtos order by id", Qt::Key_F5);
  auto* grade = Achar<QTableView>(console.get(), "DBGrid1");
  int coluna = Coluna("descricao");
  grade->setFocus();
  // F2 edits the current cell, so the index has to be set before the key is sent.
  grade->setCurrentIndex(Modelo()->index(0, coluna));
  QTest::keyClick(grade, Qt::Key_F2);
  // The grid creates the editor on demand and gives it the focus, which is how it is found here.
  // The cast yields null if no line editor opened.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  // With the old text selected, typing replaces it; otherwise the result could mix both texts.
  editor->selectAll();
  QTest::keyClicks(editor, "ARROZ INTEGRAL");
  QTest::keyClick(editor, Qt::Key_Return);
  Processar();  // the grid commits the editor from the event loop
  EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
  EXPECT_EQ(banco.Valor("select descricao from produtos where id = 1"), "ARROZ INTEGRAL");
}

// upper(descricao) has no table column behind it to write to, while id in the same result does.
// Editability is thus decided per column, and setData must refuse on its own, since Editar does
// not ask flags first.
TEST_F(SqlGui, ColunaDeExpressaoNaoEditavel) {
  Rodar("select upper(descricao) as d, id from produtos", Qt::Key_F5);
  EXPECT_FALSE(Modelo()->flags(Modelo()->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(Modelo()->flags(Modelo()->index(0, 1)) & Qt::ItemIsEditable);
  EXPECT_FALSE(Editar(0, "d", "X"));
}

// F5 must refuse before anything runs, so both the error dialog and the untouched table are
// checked. The same statement under F12 then changes all three products, which shows that the text
// itself was valid.
TEST_F(SqlGui, F5ComUpdateMostraErroSemExecutar) {
  Rodar("update produtos set descricao = 'ZZZ'", Qt::Key_F5);
  ASSERT_FALSE(dlg.Registros().empty());
  EXPECT_EQ(dlg.Registros().back().titulo, "Exception ESQL gerado");
  EXPECT_EQ(dlg.Registros().back().tipo, TTipoMensagem::Erro);
  EXPECT_EQ(banco.Valor("select count(*) from produtos where descricao = 'ZZZ'"), "0");

  // The same text through "Executar (F12)" runs.
  dlg.Limpar();
  Rodar("update produtos set descricao = 'ZZZ'", Qt::Key_F12);
  EXPECT_EQ(banco.Valor("select count(*) from produtos where descricao = 'ZZZ'"), "3");
  EXPECT_TRUE(dlg.Textos().empty());
}

// An error does not end the script. The first statement sets three balances to 1, giving the sum
// 3; the second fails; the third still renames product 1.
TEST_F(SqlGui, F12MostraERegistraOsErros) {
  Rodar("update produtos set saldo_disponivel = 1;\n"
        "update tabela_que_nao_existe set x = 1;\n"
        "update produtos set descricao = 'DEPOIS' where id = 1;",
        Qt::Key_F12);
  EXPECT_EQ(banco.Valor("select sum(saldo_disponivel) from produtos"), "3");
  EXPECT_EQ(banco.Valor("select descricao from produtos where id = 1"), "DEPOIS");
  // One failing statement gives exactly one dialog, and the same error is also looked for in
  // log.txt.
  ASSERT_EQ(dlg.Registros().size(), 1u);
  EXPECT_NE(dlg.Ultimo().find("no such table: tabela_que_nao_existe"), std::string::npos);
  std::string log = banco.Pasta().Ler("log.txt");
  EXPECT_NE(log.find(" ExecutaSQL : Comando Sql no such table: tabela_que_nao_existe"), std::string::npos);
}

TEST_F(SqlGui, CtrlDeleteExcluiDepoisDePerguntar) {
  Rodar("select * from produtos order by id", Qt::Key_F5);
  auto* grade = Achar<QTableView>(console.get(), "DBGrid1");
  grade->setFocus();
  // Row 1 is FEIJAO, id 2, the row the checks below expect to disappear.
  grade->setCurrentIndex(Modelo()->index(1, 0));

  // The answer is queued before the key, because the question is asked while the key is being
  // handled. With "no", both the table and the grid keep their three rows.
  dlg.Responder({false});
  QTest::keyClick(grade, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(dlg.Ultimo(), "Excluir o registro?");
  EXPECT_EQ(banco.Contar("produtos"), 3);
  EXPECT_EQ(Modelo()->rowCount(), 3);

  dlg.Responder({true});
  QTest::keyClick(grade, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(banco.Contar("produtos"), 2);
  EXPECT_EQ(banco.Valor("select count(*) from produtos where id = 2"), "0");
  // The grid must lose the row as well, without the select being run again.
  EXPECT_EQ(Modelo()->rowCount(), 2);

  // A row of a join belongs to no single table.
  Rodar("select p.id, m.descricao from produtos p join produtos_marcas m on m.id = p.marca_id", Qt::Key_F5);
  grade->setFocus();
  grade->setCurrentIndex(Modelo()->index(0, 0));
  dlg.Limpar();
  // A "yes" is ready, so if the rows remain it is because the console refused the deletion, not
  // because the question was declined.
  dlg.Responder({true});
  QTest::keyClick(grade, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(dlg.Registros().back().texto, "A exclusão só é possível numa consulta de uma tabela");
  EXPECT_EQ(banco.Contar("produtos"), 2);
}
