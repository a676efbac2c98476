// The product search and the variant chooser, driven offscreen by keys on
// the small catalogue.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "dialogos.qt.h"
#include "gui.modelo.consulta.h"
#include "gui.timer.digitacao.h"
#include "gui_base.h"
#include "loja_produtos_teste.h"
#include "model.produtos.pesquisa.h"
#include "model.selecao.grade.kit.h"
#include "telas_produtos.h"
#include "view.filtros.produtos.h"
#include "view.filtros.produtos.selecao.h"

namespace {

using TelaProdutos = LojaProdutosTeste;

// Counts the rows of the grid's model, so the waits below follow the loaded data and not what
// happens to be painted.
int Linhas(QObject* form) { return Achar<QTableView>(form, "DBGrid1")->model()->rowCount(); }
QString Contagem(QObject* form) { return Achar<QLabel>(form, "lblRegistros")->text(); }
// Row and column are the model's own, counted from 0 with hidden columns included: 2 is the first
// grade, 5 the stock balance and 7 the price.
QString Celula(QObject* form, int linha, int coluna) {
  auto* m = Achar<QTableView>(form, "DBGrid1")->model();
  return m->data(m->index(linha, coluna)).toString();
}

}  // namespace

TEST_F(TelaProdutos, PesquisaDepoisDaPausaEEscolheComEnter) {
  Tf_produtosPesquisa form;
  EXPECT_EQ(form.windowTitle(), "Talmera :: Filtros de Produtos");
  Mostrar(form);
  auto* descricao = Achar<QLineEdit>(&form, "edt_descricao");
  EXPECT_TRUE(descricao->hasFocus());
  // The first list comes by itself, about one interval after showing.
  EXPECT_EQ(form.TimerDigitacao()->Intervalo(), 350);
  // Nothing is typed or pressed: the unfiltered search runs by itself and finds the 14 entries
  // that the other tests also wait for.
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form) == 14; }));
  EXPECT_EQ(Contagem(&form), "Registro(s) Encontrado(s): 14");
  EXPECT_EQ(Achar<QLabel>(&form, "lblDica")->text(), "F1 - Estoque Outras Lojas");

  QTest::keyClicks(descricao, "camisa azul");
  // The keys are delivered at once, well within the 350 ms interval, so the old list is still
  // there.
  EXPECT_EQ(Linhas(&form), 14);  // nothing before the pause
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form) == 3; }));
  // After the search the timer rests, so an unchanged filter is not searched again.
  EXPECT_FALSE(form.TimerDigitacao()->Ativo());
  EXPECT_EQ(Contagem(&form), "Registro(s) Encontrado(s): 3");
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  QStringList titulos;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) titulos << grid->model()->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titulos, (QStringList{"ID", "Descrição", "Grade", "Grade", "Marca", "Saldo", "UN", "Valor"}));
  EXPECT_EQ(Celula(&form, 1, 2), "M");
  EXPECT_EQ(Celula(&form, 1, 5), "3,000");
  EXPECT_EQ(Celula(&form, 1, 7), "R$ 59,90");
  Imagem(form, "produtos_pesquisa.png");

  // Emptied first, so that the 12 checked below can only come from this choice.
  Sessao->RetornoComplemento = "";
  QTest::keyClick(descricao, Qt::Key_Down);
  EXPECT_TRUE(grid->hasFocus());
  // The Down in the description only moves the focus to the grid. This one goes from the first row
  // to the second, the size M, which is product 100 with variant 12.
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(Sessao->RetornoId, "100");
  EXPECT_EQ(Sessao->RetornoComplemento, "12");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TelaProdutos, CodigoSozinhoPesquisaNoTiqueSeguinteEProdutoSemGradeNaoMexeNoComplemento) {
  Tf_produtosPesquisa form;
  Mostrar(form);
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form) == 14; }));
  auto* codigo = Achar<QLineEdit>(&form, "edt_CodigoProduto");
  codigo->setFocus();
  QTest::keyClicks(codigo, "110");
  // The code is not part of the summed length, so the sum never moved.
  EXPECT_EQ(form.TimerDigitacao()->TamanhoFiltro(), 0);
  // The limit of 600 ms is shorter than two intervals of 350 ms, so the search has to come on the
  // very next tick.
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form) == 1; }, std::chrono::milliseconds(600)));
  Sessao->RetornoComplemento = "";
  // The double click is raised as a signal, with no mouse position to work out; it has to take the
  // same route as Enter.
  emit Achar<QTableView>(&form, "DBGrid1")->doubleClicked(form.Resultado()->index(0, 1));
  EXPECT_EQ(Sessao->RetornoId, "110");
  EXPECT_EQ(Sessao->RetornoComplemento, "");
}

TEST_F(TelaProdutos, TabelaDoAbridorEscSemEscolha) {
  // The argument selects the price table, which also narrows the list: 4 entries here against 14
  // without it.
  Tf_produtosPesquisa form(2);
  Mostrar(form);
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form) == 4; }));  // the ATACADO prices
  EXPECT_EQ(Celula(&form, 0, 1), "CAMISA LISTRADA AZUL");
  EXPECT_EQ(Celula(&form, 0, 7), "R$ 45,00");
  // Emptied beforehand, so a choice made by mistake on the way out would show.
  Sessao->RetornoId = "";
  QTest::keyClick(Achar<QLineEdit>(&form, "edt_descricao"), Qt::Key_Escape);
  EXPECT_EQ(form.result(), QDialog::Rejected);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Sessao->RetornoId, "");
}

TEST_F(TelaProdutos, TecladoEntreFiltrosEGrid) {
  Tf_produtosPesquisa form;
  Mostrar(form);
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form) == 14; }));
  auto* descricao = Achar<QLineEdit>(&form, "edt_descricao");
  auto* marca = Achar<QLineEdit>(&form, "edt_marca");
  auto* referencia = Achar<QLineEdit>(&form, "edt_referencia");
  auto* gtin = Achar<QLineEdit>(&form, "edt_GTIN");
  auto* codigo = Achar<QLineEdit>(&form, "edt_CodigoProduto");
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  // One step of the keyboard map: the field the key is pressed in, the key, and the field that
  // must have the focus afterwards.
  struct Passo {
    QWidget* de;
    int tecla;
    QWidget* para;
  } passos[] = {
      {descricao, Qt::Key_Right, marca},      {descricao, Qt::Key_Return, grid}, {descricao, Qt::Key_Down, grid},
      {marca, Qt::Key_Left, descricao},       {marca, Qt::Key_Right, referencia}, {marca, Qt::Key_Down, grid},
      {referencia, Qt::Key_Left, marca},      {referencia, Qt::Key_Right, gtin}, {referencia, Qt::Key_Down, grid},
      {gtin, Qt::Key_Left, referencia},       {gtin, Qt::Key_Down, grid},        {codigo, Qt::Key_Left, referencia},
      {codigo, Qt::Key_Down, grid},           {grid, Qt::Key_Up, descricao},
  };
  for (const auto& p : passos) {
    // The focus is set directly for each step, so one wrong move does not spoil the steps after
    // it.
    p.de->setFocus();
    // Up leaves the grid only from its first row, so the current cell is put on row 0 before that
    // step.
    if (p.de == grid) grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(p.de, static_cast<Qt::Key>(p.tecla));
    EXPECT_TRUE(p.para->hasFocus()) << p.de->objectName().toStdString() << " " << p.tecla;
  }
  // Up below the first row moves in the grid; Enter in a filter other than
  // the description does not pick.
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(2, 1));
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_TRUE(grid->hasFocus());
  // From row 2 the key is ordinary grid movement: it ends on row 1 and the focus stays.
  EXPECT_EQ(grid->currentIndex().row(), 1);
  marca->setFocus();
  QTest::keyClick(marca, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(TelaProdutos, F4BuscaJaESemArmazenamentoMostraOErroEMantemALista) {
  Tf_produtosPesquisa form;
  Mostrar(form);
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form) == 14; }));
  auto* gtin = Achar<QLineEdit>(&form, "edt_GTIN");
  gtin->setFocus();
  gtin->setText("7896000001010");
  QTest::keyClick(gtin, Qt::Key_F4);  // no waiting for the pause
  // Checked without waiting: F4 runs the search within the key press, so the single match is
  // already listed.
  EXPECT_EQ(Linhas(&form), 1);
  EXPECT_EQ(Celula(&form, 0, 1), "AÇÚCAR CRISTAL 1KG");

  banco.Executar("update zub_pdv set produtos_armazenamento_id = 0");
  // The parameter was changed behind the session's back, so its cache is emptied for the next
  // search to meet the new value.
  Sessao->LimparCache();
  // With no filter a search that ran would list many rows; the single row still there proves that
  // the old result was kept.
  gtin->clear();
  QTest::keyClick(gtin, Qt::Key_F4);
  EXPECT_EQ(dialogos.Ultimo(), kMsgSemArmazenamento);
  EXPECT_EQ(Linhas(&form), 1);
  // An error must not leave the grid disabled, or the kept list could not be used.
  EXPECT_TRUE(Achar<QTableView>(&form, "DBGrid1")->isEnabled());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(TelaProdutos, SelecaoDeVariantesDevolveProdutoEGrade) {
  // Both entries are the same product and differ in gradeamento_id, which is what the choice has
  // to hand back as the complement.
  TJsonArray variantes = TJsonArray::Parse(R"([
    {"produto_id":109,"descricao":"BERMUDA JEANS","gradeamento_id":21,"n_marca":"MARCA X","saldo_gerencial":6,
     "medida_descricao":"UN","n_grade_1":"P","n_grade_2":"","valor":79.9},
    {"produto_id":109,"descricao":"BERMUDA JEANS","gradeamento_id":22,"n_marca":"MARCA X","saldo_gerencial":7,
     "medida_descricao":"UN","n_grade_1":"M","n_grade_2":"","valor":79.9}])");
  Tf_produtosPesquisaSelecao form(variantes);
  EXPECT_EQ(form.windowTitle(), "Talmera :: Selecção de Grade");
  Mostrar(form);
  // No waiting is needed, as the rows come from the given array and not from a search.
  EXPECT_EQ(Contagem(&form), "Registro(s) Encontrado(s): 2");
  EXPECT_EQ(Celula(&form, 1, 2), "M");
  EXPECT_EQ(Celula(&form, 1, 5), "7,000");
  EXPECT_EQ(Celula(&form, 1, 7), "R$ 79,90");
  Imagem(form, "produtos_selecao.png");
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  EXPECT_TRUE(grid->hasFocus());
  // The grid starts with the focus on its first row, so one Down reaches the second entry, variant
  // 22.
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_Return);
  EXPECT_EQ(Sessao->RetornoId, "109");
  EXPECT_EQ(Sessao->RetornoComplemento, "22");
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(TelaProdutos, SelecaoVaziaNaoEscolheEscFecha) {
  Tf_produtosPesquisaSelecao form;
  Mostrar(form);
  Sessao->RetornoId = "";
  // Enter with no row to pick must neither close the screen nor touch the session's returned id.
  QTest::keyClick(Achar<QTableView>(&form, "DBGrid1"), Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Sessao->RetornoId, "");
  QTest::keyClick(Achar<QTableView>(&form, "DBGrid1"), Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(Sessao->RetornoId, "");
}

// The screens as the logic opens them, by name through the program's
// registry: arguments read, choices handed back.
TEST_F(TelaProdutos, AbertasPeloNomeDevolvemAEscolha) {
  RegistrarTelas();
  TDialogosQt qt;
  // Runs the keys in the modal screen once it is up and active.
  auto Responder = [](std::vector<Qt::Key> teclas) {
    QTimer::singleShot(0, [teclas] {
      QWidget* tela = EsperarModal();
      ASSERT_NE(tela, nullptr);
      auto* grid = Achar<QTableView>(tela, "DBGrid1");
      // The search lists after its first pause.
      (void)ProcessarAte([&] { return grid->model()->rowCount() > 0; }, std::chrono::seconds(2));
      for (Qt::Key t : teclas) QTest::keyClick(grid, t);
    });
  };

  InstalarDialogos(&qt);
  Responder({Qt::Key_Return});
  TEscolhaProduto e = AbrirPesquisaProdutos(2);
  EXPECT_EQ(e.Id, "107");  // first of the ATACADO list
  EXPECT_EQ(e.Complemento, "");

  Responder({Qt::Key_Down, Qt::Key_Return});
  e = EscolherVarianteProduto(TJsonArray::Parse(
      R"([{"produto_id":109,"gradeamento_id":21,"descricao":"BERMUDA JEANS"},
          {"produto_id":109,"gradeamento_id":22,"descricao":"BERMUDA JEANS"}])"));
  EXPECT_EQ(e.Id, "109");
  EXPECT_EQ(e.Complemento, "22");

  // The kit: Enter opens the variant screen of the camisa, whose Enter
  // picks G (the first of G, M, P); F6 then confirms.
  TJsonArray itens;
  // The line starts with variant 11 of the camisa, so a change to another variant can be seen at
  // the end.
  AdicionarLinhaKit(itens, 1, "k1", ComponenteKit(100, "CAMISA POLO AZUL", 11), 50);
  QTimer::singleShot(0, [&] {
    QWidget* kit = QApplication::activeModalWidget();
    ASSERT_NE(kit, nullptr);
    // Queued before the Enter on the kit, because that key press does not return while the variant
    // screen is open; the timer fires in that screen's own loop.
    Responder({Qt::Key_Return});
    QTest::keyClick(Achar<QTableView>(kit, "DBGrid1"), Qt::Key_Return);
    // Closing the variant screen takes a moment to give the activation back, so the kit is made
    // active again before it gets F6.
    kit->activateWindow();
    (void)ProcessarAte([&] { return kit->isActiveWindow(); }, std::chrono::seconds(2));
    QTest::keyClick(Achar<QTableView>(kit, "DBGrid1"), Qt::Key_F6);
  });
  bool confirmado = SelecionarGradesKit(itens);
  // The recorder goes back in before the checks, so nothing after this uses the local qt object.
  InstalarDialogos(&dialogos);
  EXPECT_TRUE(confirmado);
  // Variant 11 has been replaced in the caller's own array by 13, the G picked by Enter, and the
  // description follows with its size and colour.
  EXPECT_EQ(itens.O(0).I("gradeamento_id"), 13);
  EXPECT_EQ(itens.O(0).S("descricao"), "CAMISA POLO AZUL TAM G COR AZUL");
  EXPECT_TRUE(dialogos.Textos().empty());
}
