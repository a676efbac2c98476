// Title-click sort of a query grid through the sorting proxy.
#include <QHeaderView>
#include <QTableView>

#include "gui.grid.ordenacao.h"
#include "gui.modelo.consulta.h"
#include "gui_base.h"

namespace {

// Checks that clicks on grid titles sort a query result through a proxy, leaving the model's own
// rows in place. SetUp loads six rows, puts the proxy between model and grid and connects the
// header clicks. The tests then sort by field name or emit the header signals, and read back three
// things that must agree: the visible ids, the image on each title and the sort text in
// Ordenacao.IndexName. The model is declared before the proxy and the grid, so it is destroyed
// after both.
class GradeOrdenada : public ::testing::Test {
 protected:
  // The column order fixes the positions in the image lists below: valor is 2 and grupo is 4.
  TModeloConsulta modelo{{{"id", "ID", true, 0, TTipoColunaGrid::Numero},
                          {"descricao", "Descrição"},
                          {"valor", "Valor", true, 0, TTipoColunaGrid::Numero},
                          {"obs", "Obs", true, 0, TTipoColunaGrid::Memo},
                          {"grupo", "Grupo"}}};
  TProxyOrdenacao proxy;
  QTableView grid;

  void SetUp() override {
    // Rows of equal sort keys keep this order.
    modelo.CarregarLinhas({{int64_t{1}, std::string("CANETA"), 2.5, std::string("a"), std::string("B")},
                           {int64_t{2}, std::string("BORRACHA"), 1.0, std::string("b"), std::string("A")},
                           {int64_t{3}, std::string("CANETA"), 1.0, std::string("c"), std::string("B")},
                           {int64_t{4}, std::string("APONTADOR"), 2.5, std::string("d"), std::string("A")},
                           {int64_t{5}, std::string("BORRACHA"), 2.5, std::string("e"), std::string("C")},
                           {int64_t{6}, TValorSQL{}, 10.0, std::string("f"), std::string("C")}});
    proxy.setSourceModel(&modelo);
    ConfigurarGrid(&grid, &proxy, modelo);
    LigarOrdenacaoGrid(&grid);
  }

  std::vector<int64_t> Ids() {
    std::vector<int64_t> ids;
    // Reads through the proxy, so the ids come in displayed order; UserRole supplies the value
    // that is converted to a number.
    for (int i = 0; i < proxy.rowCount(); ++i) ids.push_back(proxy.index(i, 0).data(Qt::UserRole).toLongLong());
    return ids;
  }
  // One entry per column: -1 for no image, otherwise the image number that the sort call was given
  // for that direction, here 0 ascending and 1 descending.
  std::vector<int> Imagens() {
    std::vector<int> v;
    for (int c = 0; c < proxy.columnCount(); ++c) v.push_back(proxy.ImagemTitulo(c));
    return v;
  }
};

using Lista = std::vector<int64_t>;
using Imgs = std::vector<int>;

}  // namespace

TEST_F(GradeOrdenada, CliqueAlternaADirecaoComImagem) {
  OrdenarGridPorTitulo(&grid, "valor", 0, 1, false);
  EXPECT_EQ(Ids(), (Lista{2, 3, 1, 4, 5, 6}));  // ties in the query's order
  EXPECT_EQ(Imagens(), (Imgs{-1, -1, 0, -1, -1}));
  EXPECT_FALSE(proxy.headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());
  EXPECT_TRUE(proxy.headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
  OrdenarGridPorTitulo(&grid, "valor", 0, 1, false);
  // Descending reverses the groups but not the rows within them: 10 gives 6, 2.5 gives 1, 4, 5,
  // and 1 gives 2, 3.
  EXPECT_EQ(Ids(), (Lista{6, 1, 4, 5, 2, 3}));
  EXPECT_EQ(Imagens(), (Imgs{-1, -1, 1, -1, -1}));
  OrdenarGridPorTitulo(&grid, "valor", 0, 1, false);
  EXPECT_EQ(Ids(), (Lista{2, 3, 1, 4, 5, 6}));
}

TEST_F(GradeOrdenada, ShiftOrdenaPorAteTresCampos) {
  OrdenarGridPorTitulo(&grid, "descricao", 0, 1, false);
  EXPECT_EQ(Ids(), (Lista{6, 4, 2, 5, 1, 3}));  // null first
  OrdenarGridPorTitulo(&grid, "valor", 0, 1, true);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "descricao=A,valor=A");
  // The second field only settles ties of the first: both CANETA rows swap, as 3 has 1.0 and 1 has
  // 2.5, while the BORRACHA rows 2 and 5 are already in order.
  EXPECT_EQ(Ids(), (Lista{6, 4, 2, 5, 3, 1}));
  // Shift on a field already in the sort flips its direction in place, so descricao stays the
  // leading key.
  OrdenarGridPorTitulo(&grid, "valor", 0, 1, true);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "descricao=A,valor=D");
  EXPECT_EQ(Ids(), (Lista{6, 4, 5, 2, 1, 3}));
  EXPECT_EQ(Imagens(), (Imgs{-1, 0, 1, -1, -1}));
  OrdenarGridPorTitulo(&grid, "id", 0, 1, true);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "descricao=A,valor=D,id=A");

  // A fourth field changes neither the order nor the images.
  Lista antes = Ids();
  Imgs imagens = Imagens();
  OrdenarGridPorTitulo(&grid, "grupo", 0, 1, true);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "descricao=A,valor=D,id=A");
  EXPECT_EQ(Ids(), antes);
  EXPECT_EQ(Imagens(), imagens);
  // A plain click replaces it all.
  OrdenarGridPorTitulo(&grid, "grupo", 0, 1, false);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "grupo=A");
  // A gives 2, 4, B gives 1, 3 and C gives 5, 6, with no trace of the earlier keys inside the
  // groups.
  EXPECT_EQ(Ids(), (Lista{2, 4, 1, 3, 5, 6}));
  EXPECT_EQ(Imagens(), (Imgs{-1, -1, -1, -1, 0}));
}

TEST_F(GradeOrdenada, MemoEGradeFechadaNaoMudamNada) {
  OrdenarGridPorTitulo(&grid, "valor", 0, 1, false);
  Lista antes = Ids();
  OrdenarGridPorTitulo(&grid, "obs", 0, 1, false);  // memo: never sorted
  OrdenarGridPorTitulo(&grid, "nao_existe", 0, 1, false);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "valor=A");
  EXPECT_EQ(Ids(), antes);
  EXPECT_EQ(Imagens(), (Imgs{-1, -1, 0, -1, -1}));

  // On a closed model neither the sort nor the clear may touch the stored order, so valor=A
  // survives both calls.
  modelo.Fechar();
  OrdenarGridPorTitulo(&grid, "descricao", 0, 1, false);
  LimparOrdenacaoGrid(&grid);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "valor=A");
}

TEST_F(GradeOrdenada, IndicadorVoltaAOrdemDaConsulta) {
  OrdenarGridPorTitulo(&grid, "valor", 0, 1, false);
  // Makes sure the sort really moved rows; otherwise the check after the reset would prove
  // nothing.
  ASSERT_NE(Ids(), (Lista{1, 2, 3, 4, 5, 6}));
  emit grid.verticalHeader()->sectionClicked(0);
  EXPECT_EQ(Ids(), (Lista{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(proxy.Ordenacao.IndexName, "");
  EXPECT_EQ(Imagens(), (Imgs{-1, -1, -1, -1, -1}));

  // The title click of the grid runs the same sort.
  emit grid.horizontalHeader()->sectionClicked(1);
  EXPECT_EQ(proxy.Ordenacao.IndexName, "descricao=A");
  EXPECT_EQ(Ids(), (Lista{6, 4, 2, 5, 1, 3}));
  // A new result keeps the sort.
  modelo.CarregarLinhas({{int64_t{7}, std::string("Z"), 1.0, std::string("")},
                         {int64_t{8}, std::string("M"), 1.0, std::string("")}});
  // The rows were loaded as 7 (Z), 8 (M); descricao=A still applies and puts M first.
  EXPECT_EQ(Ids(), (Lista{8, 7}));
}
