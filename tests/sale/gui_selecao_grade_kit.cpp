// The kit dialog and the variant dialog, driven offscreen by keys on the
// small catalogue.
#include <QIcon>
#include <QImage>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "gui.modelo.consulta.h"
#include "gui_base.h"
#include "loja_produtos_teste.h"
#include "model.selecao.grade.kit.h"
#include "telas_produtos.h"
#include "uFrmSelecaoGradeKit.h"
#include "ufrmSelecaoGradeKitItens.h"

namespace {

class TelaGradeKit : public LojaProdutosTeste {
 protected:
  // Keys typed into each variant dialog that opens, one list per opening.
  std::vector<std::vector<Qt::Key>> teclasVariante;
  int variantesAbertas = 0;

  void SetUp() override {
    LojaProdutosTeste::SetUp();
    // The real variant dialog, answered with the keys the test lists.
    dialogos.AoAbrir("TfrmSelecaoGradeKitItens", [this](const auto& a) {
      TfrmSelecaoGradeKitItens form(a.Ler("produto_id").Stringify());
      std::vector<Qt::Key> teclas =
          variantesAbertas < static_cast<int>(teclasVariante.size()) ? teclasVariante[variantesAbertas] : std::vector<Qt::Key>{Qt::Key_Escape};
      ++variantesAbertas;
      QTimer::singleShot(0, &form, [&form, teclas] {
        // Shortcuts (F6) reach only the active window.
        form.activateWindow();
        (void)ProcessarAte([&] { return form.isActiveWindow(); }, std::chrono::seconds(2));
        Imagem(form, "kit_variantes.png");
        for (Qt::Key t : teclas) QTest::keyClick(Achar<QTableView>(&form, "DBGrid1"), t);
      });
      form.exec();
    });
  }

};

// Kit 200 sold twice: camisa (grade), bone (no grade) and bermuda (grade).
TJsonArray KitVerao(double valorBone = 15) {
  TJsonArray itens;
  for (int kit = 1; kit <= 2; ++kit) {
    std::string hash = "kit-" + std::to_string(kit);
    AdicionarLinhaKit(itens, kit, hash, ComponenteKit(100, "CAMISA POLO AZUL", 11), 50);
    AdicionarLinhaKit(itens, kit, hash, ComponenteKit(110, "BONE BRANCO", 0), valorBone);
    AdicionarLinhaKit(itens, kit, hash, ComponenteKit(109, "BERMUDA JEANS", 21), 40);
  }
  return itens;
}

QString Celula(QTableView* grid, int linha, int coluna, int papel = Qt::DisplayRole) {
  return grid->model()->data(grid->model()->index(linha, coluna), papel).toString();
}
// The state icon of a row as drawn.
QImage Icone(QTableView* grid, int linha) {
  return grid->model()->data(grid->model()->index(linha, 0), Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
}

}  // namespace

TEST_F(TelaGradeKit, EnterEscolheAVarianteDeCadaLinhaEF6Confirma) {
  TJsonArray itens = KitVerao();
  TfrmSelecaoGradeKit form(itens);
  EXPECT_EQ(form.windowTitle(), "Talmera :: Seleção De Itens");
  Mostrar(form);
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  EXPECT_TRUE(grid->hasFocus());
  ASSERT_EQ(grid->model()->rowCount(), 6);
  QStringList titulos;
  for (int c = 0; c < grid->model()->columnCount(); ++c) titulos << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titulos, (QStringList{"Kit", "Produto ID", "Descrição", "UN", "Marca", "Valor", ""}));
  EXPECT_EQ(Celula(grid, 3, 0), "2");
  EXPECT_EQ(Celula(grid, 0, 5), "R$ 50,00");
  EXPECT_EQ(Achar<QToolButton>(&form, "btGrade0")->text(), "...");
  // The camisa waits for its grade; the bone needs none.
  EXPECT_NE(Icone(grid, 0), Icone(grid, 1));
  Imagem(form, "kit_itens.png");

  // F6 with grades missing: the message, the dialog stays on the first row.
  grid->setCurrentIndex(grid->model()->index(4, 2));
  QTest::keyClick(grid, Qt::Key_F6);
  EXPECT_EQ(dialogos.Ultimo(), kMsgDefinaGrades);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(grid->currentIndex().row(), 0);

  // Camisa of unit 1: M (second row of G, M, P); bermuda of unit 1: P.
  teclasVariante = {{Qt::Key_Down, Qt::Key_Return}, {Qt::Key_Down, Qt::Key_F6}, {Qt::Key_Return}, {Qt::Key_Return}};
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(variantesAbertas, 1);
  EXPECT_EQ(Celula(grid, 0, 2), "CAMISA POLO AZUL TAM M COR AZUL");
  EXPECT_EQ(itens.O(0).I("gradeamento_id"), 12);
  EXPECT_EQ(Icone(grid, 0), Icone(grid, 1));
  grid->setCurrentIndex(grid->model()->index(2, 2));
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(Celula(grid, 2, 2), "BERMUDA JEANS TAM P");
  EXPECT_EQ(itens.O(2).I("gradeamento_id"), 21);
  // Unit 2 through the "..." buttons.
  QTest::mouseClick(Achar<QToolButton>(&form, "btGrade3"), Qt::LeftButton);
  QTest::mouseClick(Achar<QToolButton>(&form, "btGrade5"), Qt::LeftButton);
  EXPECT_EQ(variantesAbertas, 4);
  EXPECT_EQ(Celula(grid, 3, 2), "CAMISA POLO AZUL TAM G COR AZUL");
  EXPECT_EQ(Celula(grid, 5, 2), "BERMUDA JEANS TAM M");
  Imagem(form, "kit_itens_escolhidos.png");

  dialogos.Limpar();
  Sessao->RetornoId = "";
  Mostrar(form);  // active again after the variant dialogs
  QTest::keyClick(grid, Qt::Key_F6);
  EXPECT_TRUE(dialogos.Textos().empty());
  EXPECT_TRUE(form.Confirmado);
  EXPECT_EQ(Sessao->RetornoId, kKitConfirmado);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TelaGradeKit, ItemSemGradeSemPrecoEEscNaVariante) {
  TJsonArray itens = KitVerao(0);
  TfrmSelecaoGradeKit form(itens);
  Mostrar(form);
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  // The bone is not a grade product.
  QTest::mouseClick(Achar<QToolButton>(&form, "btGrade1"), Qt::LeftButton);
  EXPECT_EQ(dialogos.Ultimo(), kMsgItemSemGrade);
  EXPECT_EQ(variantesAbertas, 0);
  // Esc in the variant dialog leaves the row as it was.
  grid->setCurrentIndex(grid->model()->index(0, 2));
  teclasVariante = {{Qt::Key_Escape}};
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(variantesAbertas, 1);
  EXPECT_EQ(Celula(grid, 0, 2), "CAMISA POLO AZUL");
  EXPECT_EQ(itens.O(0).I("gradeamento_id"), 0);

  // Every grade chosen, but the bone has no price in the kit.
  teclasVariante = {{}, {Qt::Key_Return}, {Qt::Key_Return}, {Qt::Key_Return}, {Qt::Key_Return}};
  for (int linha : {0, 2, 3, 5}) {
    grid->setCurrentIndex(grid->model()->index(linha, 2));
    QTest::keyClick(grid, Qt::Key_Return);
  }
  dialogos.Limpar();
  Mostrar(form);
  QTest::keyClick(grid, Qt::Key_F6);
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{kMsgProdutoSemPreco});
  EXPECT_FALSE(form.Confirmado);
  EXPECT_TRUE(form.isVisible());
  QTest::keyClick(grid, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.Confirmado);
}

TEST_F(TelaGradeKit, VariantesComOsNomesDaGradeEEstoque) {
  TfrmSelecaoGradeKitItens form("100");
  EXPECT_EQ(form.windowTitle(), "Talmera :: Seleção Grade");
  Mostrar(form);
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  EXPECT_TRUE(grid->hasFocus());
  QStringList titulos;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) titulos << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titulos, (QStringList{"Descrição", "TAM", "COR", "Estoque"}));
  EXPECT_EQ(Celula(grid, 2, 1), "P");
  EXPECT_EQ(Celula(grid, 2, 3), "5,000");
  Imagem(form, "kit_variantes_camisa.png");
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_F6);
  EXPECT_EQ(form.GradeSelecionada, 12);
  EXPECT_EQ(Sessao->RetornoComplemento, "12");
  EXPECT_FALSE(form.isVisible());

  TfrmSelecaoGradeKitItens fechado("109");
  Mostrar(fechado);
  QTest::keyClick(Achar<QTableView>(&fechado, "DBGrid1"), Qt::Key_Escape);
  EXPECT_EQ(fechado.GradeSelecionada, 0);
  EXPECT_FALSE(fechado.isVisible());
}
