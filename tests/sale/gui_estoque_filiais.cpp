// The branch-stock window over the stand-in back end's replies, and F1 of
// the product search, offscreen.
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "dialogos.qt.h"
#include "gui.estoque.filiais.h"
#include "gui.modelo.consulta.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "model.estoque.filiais.h"
#include "produto_servidor_fixture.h"
#include "telas_produtos.h"
#include "view.filtros.estoque.filiais.h"
#include "view.filtros.produtos.h"

namespace {

// The stock window is built from a finished reply, so each test first makes the request through
// this helper and then hands the JSON to the window's constructor.
class TelaEstoqueFiliais : public ProdutoServidorTeste {
 protected:
  // The server's reply for the product, as the session gets it.
  TJsonObject Resposta(int64_t produto, int64_t grade = 0) {
    TRespostaEstoqueFiliais r = RequisitarEstoqueFiliais(produto, grade);
    // EXPECT and not ASSERT: a fatal gtest assertion returns without a value, so it compiles only
    // in functions returning void. After a failure the reply is still passed on.
    EXPECT_TRUE(r.Ok) << r.Texto;
    return r.Retorno;
  }
};

QTableView* Grid(QObject* form) { return Achar<QTableView>(form, "DBGrid1"); }

// Walks the model's own column order and skips what the view hides. Hidden columns keep their
// numbers, so the fourth visible title can be model column 5.
QStringList TitulosVisiveis(QTableView* grid) {
  QStringList t;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) t << grid->model()->headerData(c, Qt::Horizontal).toString();
  return t;
}

// Takes the model's column number, hidden columns included. Reading through the view's model gives
// the rows in their present order, also after a sort.
QString Celula(QTableView* grid, int linha, int coluna) {
  return grid->model()->data(grid->model()->index(linha, coluna)).toString();
}

QColor Cor(QTableView* grid, int linha, int coluna) {
  QVariant v = grid->model()->data(grid->model()->index(linha, coluna), Qt::ForegroundRole);
  // An invalid colour means the model sets none for the cell, which keeps that case apart from a
  // cell explicitly painted black.
  return v.isValid() ? v.value<QBrush>().color() : QColor();
}

// Puts the search's current row on that product and variant.
void Selecionar(Tf_produtosPesquisa& form, const char* id, const char* grade) {
  const TModeloConsulta* m = form.Resultado();
  for (int i = 0; i < m->rowCount(); ++i)
    if (m->Texto(i, "id") == id && m->Texto(i, "gradeamento_id") == grade) {
      // The index comes from the search's own model, so the grid must show that model directly; a
      // view does not accept an index from another model.
      Grid(&form)->setCurrentIndex(m->index(i, 1));
      return;
    }
  // This failure is not fatal: the caller goes on with whatever row was current before.
  ADD_FAILURE() << "sem a linha " << id << "/" << grade;
}

}  // namespace

TEST_F(TelaEstoqueFiliais, ProdutoSemGradeComSaldosEmVermelhoEPreto) {
  TfrmFiltroEstoqueFiliais form(Resposta(1));
  EXPECT_EQ(form.windowTitle(), "Talmera : Analise Estoque Filiais");
  Mostrar(form);
  EXPECT_EQ(Achar<QLabel>(&form, "lblProduto")->text(), "Arroz Tipo 1 5kg");
  QTableView* grid = Grid(&form);
  // Tamanho and Cor are hidden here, not removed, so Saldo is model column 4 just as it is for a
  // product with variants.
  EXPECT_EQ(TitulosVisiveis(grid), (QStringList{"Unidade", "Local", "Saldo", "Condicional"}));
  ASSERT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->currentIndex().row(), 0);
  EXPECT_TRUE(grid->hasFocus());
  // Saldo column 4, Condicional column 5.
  EXPECT_EQ(Celula(grid, 0, 4), "0,400");
  // Red does not mean negative in this column: 0,400 is red while 1,000 on the next row is black.
  EXPECT_EQ(Cor(grid, 0, 4), QColor(Qt::red));
  EXPECT_EQ(Celula(grid, 1, 4), "1,000");
  EXPECT_EQ(Cor(grid, 1, 4), QColor(Qt::black));
  EXPECT_EQ(Celula(grid, 1, 5), "-2,000");
  EXPECT_EQ(Cor(grid, 1, 5), QColor(Qt::red));
  EXPECT_EQ(Cor(grid, 2, 5), QColor(Qt::black));
  EXPECT_FALSE(Cor(grid, 0, 0).isValid());  // the branch's name keeps the grid's colour
  Imagem(form, "estoque_filiais.png");

  // A title click sorts by that column.
  grid->horizontalHeader()->sectionClicked(4);
  EXPECT_EQ(Celula(grid, 0, 4), "0,400");
  // The smallest balance was on top from the start, so the first click leaves row 0 as it was.
  // Only this second one, which reverses the order and brings up 36,000, shows that the click
  // sorts.
  grid->horizontalHeader()->sectionClicked(4);
  EXPECT_EQ(Celula(grid, 0, 4), "36,000");

  // The key goes to the grid, which holds the focus, and must still close the window.
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TelaEstoqueFiliais, ProdutoComDuasGradesMostraAsDuasColunas) {
  TfrmFiltroEstoqueFiliais form(Resposta(100));
  Mostrar(form);
  QTableView* grid = Grid(&form);
  EXPECT_EQ(TitulosVisiveis(grid), (QStringList{"Unidade", "Local", "Tamanho", "Cor", "Saldo", "Condicional"}));
  ASSERT_EQ(grid->model()->rowCount(), 6);
  EXPECT_EQ(Celula(grid, 0, 2), "P");
  EXPECT_EQ(Celula(grid, 0, 3), "Azul");
  EXPECT_EQ(Cor(grid, 1, 4), QColor(Qt::red));  // saldo 0
  EXPECT_EQ(Cor(grid, 5, 5), QColor(Qt::red));  // condicional -1
  Imagem(form, "estoque_filiais_grade.png");
  QTest::mouseClick(Achar<QPushButton>(&form, "btFechar"), Qt::LeftButton);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TelaEstoqueFiliais, RespostaSemResultadoAbreVazia) {
  // A reply without content still counts as Ok in Resposta, so the window has to cope with JSON
  // that carries neither product nor rows.
  TfrmFiltroEstoqueFiliais form(Resposta(3));  // 204
  Mostrar(form);
  EXPECT_EQ(Grid(&form)->model()->rowCount(), 0);
  EXPECT_EQ(TitulosVisiveis(Grid(&form)), (QStringList{"Unidade", "Local", "Saldo", "Condicional"}));
  EXPECT_EQ(Achar<QLabel>(&form, "lblProduto")->text(), "");
  Imagem(form, "estoque_filiais_vazia.png");
}

// F1 in the product search asks for the current row's product and variant
// off the screen's thread, then opens the window by name.
TEST_F(TelaEstoqueFiliais, F1DaPesquisaDeProdutos) {
  std::vector<std::string> abertas;
  dialogos.AoAbrir(kTelaEstoqueFiliais,
                   [&](const TJsonObject& a) { abertas.push_back(a.Ler("dados").Stringify()); });
  Tf_produtosPesquisa form;
  Mostrar(form);
  QTableView* grid = Grid(&form);
  // The search fills its grid after it is shown, and a row can be selected only once the rows are
  // there.
  ASSERT_TRUE(ProcessarAte([&] { return grid->model()->rowCount() == 14; }));
  EXPECT_EQ(Achar<QPushButton>(&form, "btEstoque")->isEnabled(), true);
  grid->setFocus();
  Selecionar(form, "100", "12");  // CAMISA POLO AZUL M
  // The server holds the reply a while: the screen stays live and a second
  // F1 meanwhile asks nothing more.
  devserver::TFalha lenta;
  lenta.rota = "produto/estoque";
  // Long enough for the checks and keys below to run while the request is still in flight.
  lenta.atrasoMs = 400;
  servidor->DefinirFalha(lenta);
  QTest::keyClick(grid, Qt::Key_F1);
  EXPECT_TRUE(form.Estoque()->Aguardando());
  EXPECT_FALSE(Achar<QPushButton>(&form, "btEstoque")->isEnabled());
  QTest::keyClick(grid, Qt::Key_F1);
  const int linha = grid->currentIndex().row();
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentIndex().row(), linha + 1);
  ASSERT_TRUE(ProcessarAte([&] { return !abertas.empty(); })) << dialogos.Ultimo();
  EXPECT_TRUE(Achar<QPushButton>(&form, "btEstoque")->isEnabled());
  // One body proves that the second F1 sent nothing. It names variant 12 although the current row
  // has moved on since, so the ids are those of the moment F1 was pressed.
  EXPECT_EQ(Corpos("produto/estoque"), (std::vector<std::string>{R"({"produtoID":100,"gradeamentoID":12})"}));

  // Without grade: the product id alone; a refusal is shown.
  servidor->LimparFalhas();
  // The delay set earlier is cleared first, so that this refusal is the only fault on the route.
  Falhar("produto/estoque", 500, R"({"msg":"Estoque indisponível"})");
  Selecionar(form, "110", "");
  QTest::keyClick(grid, Qt::Key_F1);
  // A refusal opens nothing that could be waited for, so the end of the request is the signal
  // here.
  ASSERT_TRUE(ProcessarAte([&] { return !form.Estoque()->Aguardando(); }));
  EXPECT_EQ(Corpos("produto/estoque").back(), R"({"produtoID":110})");
  EXPECT_EQ(dialogos.Ultimo(), "Estoque indisponível");
  EXPECT_EQ(abertas.size(), 1u);
  EXPECT_TRUE(form.isVisible());
}

// Closing the search while the server has not answered: nothing is shown
// afterwards and nothing is left waiting.
TEST_F(TelaEstoqueFiliais, FecharDuranteAConsulta) {
  devserver::TFalha lenta;
  lenta.rota = "produto/estoque";
  lenta.atrasoMs = 3000;
  servidor->DefinirFalha(lenta);
  // Held by pointer so that the test can destroy the search in mid-request.
  auto form = std::make_unique<Tf_produtosPesquisa>();
  Mostrar(*form);
  ASSERT_TRUE(ProcessarAte([&] { return Grid(form.get())->model()->rowCount() == 14; }));
  QTest::keyClick(Grid(form.get()), Qt::Key_F1);
  ASSERT_TRUE(form->Estoque()->Aguardando());
  auto inicio = std::chrono::steady_clock::now();
  form.reset();
  // The limit of 5 s is longer than the server's 3 s delay, so a request that was merely waited
  // out would get past this line and be caught by the 2 s check below.
  ASSERT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano() == 0; }, std::chrono::seconds(5)));
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(2000));
  EXPECT_TRUE(dialogos.Textos().empty());
  EXPECT_TRUE(dialogos.ModaisAbertos().empty());
  // The override cursor belongs to the whole application and would outlast the closed window if it
  // were not restored.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TelaEstoqueFiliais, AbertaPeloNome) {
  RegistrarTelas();
  TDialogosQt qt;
  InstalarDialogos(&qt);
  int linhas = -1;
  // Queued before the call that opens the window, because that call blocks until the window
  // closes; the timer fires inside the modal loop.
  QTimer::singleShot(0, [&] {
    QWidget* tela = EsperarModal();
    ASSERT_NE(tela, nullptr);
    linhas = Grid(tela)->model()->rowCount();
    QTest::keyClick(Grid(tela), Qt::Key_Escape);
  });
  Sessao->ConsultarEstoqueFiliais(1, 0);
  // The real dialogs object is local to this test, so the fixture's one must be back in place
  // before it is destroyed.
  InstalarDialogos(&dialogos);
  EXPECT_EQ(linhas, 3);
}
