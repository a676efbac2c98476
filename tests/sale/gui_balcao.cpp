// The sale screen offscreen in the counter layout: F5 asks the document
// type, the grid takes the salesperson's keys (Enter walks Codigo, Qtde,
// Desconto(%), Valor Final and opens a new row), refused codes stay on
// Codigo, Delete asks, the totals follow; the document-type chooser by its
// keys; pictures of the counter with a sale in it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "dialogos_roteiro.h"
#include "f_venda.h"
#include "funcoes.h"
#include "gui.balcao.h"
#include "gui_base.h"
#include "uf_tipoDocumento.h"
#include "tela_venda_fixture.h"
#include "venda_loja.h"

namespace {

// Sends key and mouse events to the sale screen and checks the result in three places: the grid's
// cells, the rows of venda_itens and the total labels. SetUp turns the store's terminal into a
// counter one and scripts the document-type dialog, so a test calls Abrir, then NovaVenda, then
// types. Digitar and Enter act on the grid, and Lancar builds a whole row from them. Celula reads
// the model and so also sees a row still being typed, while Item and Itens read the database and
// see only what was posted.
class BalcaoGui : public TelaVendaTeste {
 protected:
  void SetUp() override {
    TelaVendaTeste::SetUp();
    focarAoAbrir = false;
    // Product 50 sells at 10,00 in price table 1, and the totals expected below start from that
    // price: three of them are 30,00 gross.
    loja.banco.Executar(
        "update zub_pdv set layout = 'balcao', active_checkout = 'false';"
        "insert into produtos (id, descricao, gtin, gtin_interno, tipo_produto, unidade_id, marca_id, ativo, "
        "ignorar_campanhas, saldo_disponivel, preco_custo_g, ncm_id) values (50, 'CAFE 500G', '7891000000502', "
        "'000050', 'P', 1, 1, 'true', 'false', 100, 4, '09012100');"
        "insert into produtos_preco_venda (id, produto_id, tabela_id, valor, acima_de, valor_acima) "
        "values (50, 50, 1, 10, 0, 0)");
    // The updates above go straight to the database, so the session's cached settings are dropped
    // before the screen reads the layout.
    Sessao->LimparCache();
    // Answers the chooser as its first row would: 3 is the type Tf_tipoDocumento gives for DAV.
    // The lock is held because the answer is written into the shared session.
    dlg.AoAbrir("Tf_tipoDocumento", [this](const TJsonObject&) {
      ++escolhasTipo;
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = "3";
    });
  }
  void NovaVenda() {
    QTest::keyClick(tela.get(), Qt::Key_F5);
    Processar();
  }
  TGradeBalcao* Grade() { return Achar<TGradeBalcao>(tela.get(), "gridBalcao"); }
  // One key event per character, sent to the grid and not to a cell editor. toLatin1 gives 0 for a
  // character outside Latin-1, so the texts stay within digits and the comma.
  void Digitar(const QString& texto) {
    for (QChar c : texto) QTest::keyClick(Grade(), c.toLatin1());
  }
  void Enter() { QTest::keyClick(Grade(), Qt::Key_Return); }
  // The code, then Enter through Qtde, Desconto(%) and Valor Final to a new row.
  void Lancar(const QString& codigo) {
    Digitar(codigo);
    // The first Enter stores the code and moves to Qtde, the next two accept the quantity and the
    // discount as they stand, and the fourth leaves Valor Final. The cursor ends on an empty new
    // row, ready for the next Lancar.
    for (int i = 0; i < 4; ++i) Enter();
  }
  // The cell as the grid shows it.
  QString Celula(int linha, int coluna) {
    QAbstractItemModel* m = Grade()->model();
    return m->data(m->index(linha, coluna)).toString();
  }
  QString Texto(const char* nome) { return Achar<QLabel>(tela.get(), nome)->text(); }
  // linha counts from 0 over the stored items in hibrido_id order, whatever sale they belong to; 1
  // is the second item posted.
  std::string Item(const std::string& coluna, int linha = 0) {
    return loja.banco.Valor("select " + coluna + " from venda_itens order by hibrido_id limit 1 offset " +
                            std::to_string(linha));
  }
  int64_t Itens() { return std::stoll(loja.banco.Valor("select count(*) from venda_itens")); }

  int escolhasTipo = 0;
};

TEST_F(BalcaoGui, F5PedeTipoEEnterPercorreAsColunasAteNovaLinha) {
  Abrir();
  EXPECT_FALSE(Achar(tela.get(), "pnlBalcao")->isVisible()) << "no sale, no counter panel";
  EXPECT_FALSE(Achar(tela.get(), "pnlBasePDV")->isVisible());
  NovaVenda();
  EXPECT_EQ(escolhasTipo, 1);
  QTabBar* abas = Achar<QTabBar>(tela.get(), "TabControl1");
  ASSERT_EQ(abas->count(), 1);
  EXPECT_TRUE(abas->tabText(0).startsWith("DAV ")) << abas->tabText(0).toStdString();
  EXPECT_TRUE(Achar(tela.get(), "pnlBalcao")->isVisible());
  EXPECT_TRUE(Grade()->hasFocus());
  // The column is hidden but still in the model, so the kBalcao constants index the model's
  // columns and not the visible ones.
  EXPECT_TRUE(Grade()->isColumnHidden(kBalcaoDefault));
  QAbstractItemModel* m = Grade()->model();
  QStringList titulos;
  for (int c = 0; c < m->columnCount(); ++c) titulos << m->headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(titulos, (QStringList{"Codigo", "Descrição", "Marca", "Qtde", "Valor Unitario", "Desconto(%)",
                                  "Valor Final", "Sub-Total", "Default", "Entrega"}));

  // Typing into the empty grid opens its first row.
  Digitar("50");
  EXPECT_EQ(Celula(0, kBalcaoCodigo), "50");
  Enter();
  // Enter on the code is what stores the item, with quantity 1, before the other columns are
  // visited.
  ASSERT_EQ(Itens(), 1);
  EXPECT_EQ(Item("hibrido_venda_id"), std::to_string(tela->GetVendaId()));
  EXPECT_EQ(Celula(0, kBalcaoDescricao), "CAFE 500G");
  EXPECT_EQ(Celula(0, kBalcaoMarca), "MARCA A");
  EXPECT_EQ(Celula(0, kBalcaoValorUnitario), "10,00");
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoQtde);
  Digitar("3");
  Enter();
  EXPECT_EQ(Item("quantidade"), "3");
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoDesconto);
  Enter();
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoValorFinal);
  Digitar("8,00");
  Enter();
  // A typed final price is turned into a discount: 3 x 10,00 = 30,00 gross, 3 x 8,00 = 24,00 net,
  // so 6,00 off, which is 20% of the gross.
  EXPECT_EQ(Item("vl_desconto"), "6");
  EXPECT_EQ(Item("aliq_desconto"), "20");
  EXPECT_EQ(Item("vl_produtos"), "24");
  EXPECT_EQ(Celula(0, kBalcaoQtde), "3,00");
  EXPECT_EQ(Celula(0, kBalcaoDesconto), "20,00");
  EXPECT_EQ(Celula(0, kBalcaoValorFinal), "8,00");
  EXPECT_EQ(Celula(0, kBalcaoSubTotal), "R$ 24,00");
  // A new row on Codigo, in the model only.
  EXPECT_EQ(Grade()->model()->rowCount(), 2);
  // The cursor is on row 1, yet the count below stays at 1: a new row reaches the database only
  // once its code is accepted.
  EXPECT_EQ(Grade()->currentIndex(), Grade()->model()->index(1, kBalcaoCodigo));
  EXPECT_EQ(Itens(), 1);
  EXPECT_EQ(Texto("lblTotalBruto"), "R$ 30,00");
  EXPECT_EQ(Texto("lblTotalDesconto"), "R$ 6,00");
  EXPECT_EQ(Texto("lblTotalLiquido"), "R$ 24,00");

  // A scanner's burst on the new row lands whole.
  for (QChar c : QString("7891000000014\r")) {
    // A digit's Unicode value equals its Qt::Key code; only the carriage return has to be mapped.
    // Posting leaves all 14 events queued together, so none is handled between two characters as
    // it would be with keyClick.
    int tecla = c == '\r' ? static_cast<int>(Qt::Key_Return) : c.unicode();
    QCoreApplication::postEvent(Grade(), new QKeyEvent(QEvent::KeyPress, tecla, Qt::NoModifier, QString(c)));
  }
  ASSERT_TRUE(ProcessarAte([&] { return Itens() == 2; }));
  EXPECT_EQ(Celula(1, kBalcaoDescricao), "ARROZ 5KG");
  // The 24,00 of the first row plus one ARROZ 5KG at 20,00.
  EXPECT_EQ(Texto("lblTotalLiquido"), "R$ 44,00");
  EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
}

TEST_F(BalcaoGui, CodigoRecusadoFicaNaColunaCodigoSemLinhaGravada) {
  Abrir();
  NovaVenda();
  // Code 40 belongs to an inactive product, so it is found but refused.
  Digitar("40");
  Enter();
  EXPECT_TRUE(dlg.Mostrou("produto esta inativo"));
  EXPECT_EQ(Itens(), 0);
  EXPECT_EQ(Celula(0, kBalcaoCodigo), "40");
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoCodigo);
  // The salesperson corrects the code and goes on.
  QTest::keyClick(Grade(), Qt::Key_Backspace);
  // Two Backspaces, one per digit of the refused 40, which is still in the cell.
  QTest::keyClick(Grade(), Qt::Key_Backspace);
  Digitar("12");
  Enter();
  EXPECT_EQ(Itens(), 1);
  EXPECT_EQ(Celula(0, kBalcaoDescricao), "ACUCAR 1KG");
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoQtde);
  // What is not a quantity is refused where it was typed.
  Digitar("0");
  Enter();
  EXPECT_TRUE(dlg.Mostrou("Quantidade Invalida"));
  // The 1 is the quantity the item was stored with when its code was accepted; the refused 0 never
  // reaches the row.
  EXPECT_EQ(Item("quantidade"), "1");
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoQtde);
}

TEST_F(BalcaoGui, EnterNoCodigoVazioAbrePesquisaNaTabelaDaVenda) {
  TJsonObject argumentos;
  dlg.AoAbrir("Tf_produtosPesquisa", [&](const TJsonObject& a) {
    argumentos = a;
    std::lock_guard l(Sessao->Trava());
    // The search returns the product in RetornoId and its grade in RetornoComplemento; both must
    // end up in the stored item.
    Sessao->RetornoId = "100";
    Sessao->RetornoComplemento = "3";
  });
  Abrir();
  NovaVenda();
  Enter();  // no rows: a new one
  Enter();  // empty code: the search
  // The search receives the sale's price table as an argument, so that it can show the prices this
  // sale would use.
  EXPECT_EQ(argumentos.Ler("TabelaPrecoId").Stringify(), "1");
  ASSERT_EQ(Itens(), 1);
  EXPECT_EQ(Item("produto_id"), "100");
  EXPECT_EQ(Item("grade_id"), "3");
  EXPECT_TRUE(Celula(0, kBalcaoDescricao).startsWith("CAMISETA"));
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoQtde);
}

TEST_F(BalcaoGui, DeletePerguntaERemoveETotaisAcompanham) {
  TLiberacaoRoteiro liberacao(dlg);
  Abrir();
  NovaVenda();
  for (const char* codigo : {"50", "12"}) Lancar(codigo);
  ASSERT_EQ(Itens(), 2);
  // 10,00 for product 50 plus 5,00 for code 12.
  EXPECT_EQ(Texto("lblTotalLiquido"), "R$ 15,00");
  // Leave the row in browse: Esc drops nothing stored.
  QTest::keyClick(Grade(), Qt::Key_Up);
  // The first answer is no and must leave both items; the same key is then repeated with yes.
  dlg.Responder({false});
  QTest::keyClick(Grade(), Qt::Key_Delete);
  EXPECT_TRUE(dlg.Mostrou("Deletar Este Registro?"));
  EXPECT_EQ(Itens(), 2);
  dlg.Responder({true});
  QTest::keyClick(Grade(), Qt::Key_Delete);
  EXPECT_EQ(Itens(), 1);
  // Up moved from the empty row to the second item, so code 12 is the one deleted and product 50
  // remains.
  EXPECT_EQ(Item("produto_id"), "50");
  EXPECT_EQ(Texto("lblTotalLiquido"), "R$ 10,00");
  // Only the stored item is left: the empty row that Lancar opened is gone too.
  EXPECT_EQ(Grade()->model()->rowCount(), 1);
  // Space marks the delivery of the row; the next post stores it.
  for (int i = 0; i < kBalcaoEntrega; ++i) QTest::keyClick(Grade(), Qt::Key_Right);
  // As many Rights as the column's index are enough from any starting column: the hidden one is
  // passed over, and a surplus press stays on the last.
  EXPECT_EQ(Grade()->currentIndex().column(), kBalcaoEntrega);
  QTest::keyClick(Grade(), Qt::Key_Space);
  EXPECT_EQ(Grade()->model()->data(Grade()->model()->index(0, kBalcaoEntrega), Qt::CheckStateRole).toInt(),
            Qt::Checked);
  Enter();
  EXPECT_EQ(Item("entrega"), "true");
}

TEST_F(BalcaoGui, CliqueEmOutraLinhaConfirmaOQueFoiDigitado) {
  Abrir();
  NovaVenda();
  Lancar("50");
  Digitar("12");
  Enter();  // on Qtde now
  Digitar("4");
  QRect celula = Grade()->visualRect(Grade()->model()->index(0, kBalcaoDescricao));
  // visualRect is in viewport coordinates, so the click goes to the viewport and not to the grid.
  QTest::mouseClick(Grade()->viewport(), Qt::LeftButton, {}, celula.center());
  // Leaving the row by mouse posts the typed 4 without an Enter. At 5,00 each the row is worth
  // 20,00, and with the first item the sale is 30,00.
  EXPECT_EQ(Item("quantidade", 1), "4");
  EXPECT_EQ(Item("vl_produtos", 1), "20");
  EXPECT_EQ(Grade()->currentIndex(), Grade()->model()->index(0, kBalcaoDescricao));
  EXPECT_EQ(Texto("lblTotalLiquido"), "R$ 30,00");
}

TEST_F(BalcaoGui, F6ComValorDigitadoFechaComOValor) {
  TJsonObject argumentos;
  // No closing window opens here; the callback only keeps the arguments the screen would have
  // passed to it.
  dlg.AoAbrir("Tf_fechamento", [&](const TJsonObject& a) { argumentos = a; });
  Abrir();
  NovaVenda();
  Digitar("50");
  Enter();
  Digitar("3");
  Enter();
  Enter();
  Digitar("8");  // the final price, not confirmed
  QTest::keyClick(Grade(), Qt::Key_F6);
  // F6 posts the pending 8 before it computes the totals: 3 x 8,00 = 24,00. Without that the
  // closing would start from 30,00.
  EXPECT_EQ(Item("vl_produtos"), "24");
  ASSERT_TRUE(argumentos.Ler("TotalPromocao").IsNumber()) << argumentos.Stringify();
  EXPECT_DOUBLE_EQ(argumentos.Ler("TotalPromocao").AsNumber(), 24);
  // The discounted item counts in TotalPromocao alone, so the other total is zero.
  EXPECT_DOUBLE_EQ(argumentos.Ler("TotalSemPromocao").AsNumber(), 0);
}

TEST_F(BalcaoGui, EscSemLinhaEmEdicaoFechaComPergunta) {
  Abrir();
  NovaVenda();
  Digitar("99");
  QTest::keyClick(Grade(), Qt::Key_Escape);  // the typed text
  EXPECT_EQ(Celula(0, kBalcaoCodigo), "");
  QTest::keyClick(Grade(), Qt::Key_Escape);  // the new row
  EXPECT_EQ(Grade()->model()->rowCount(), 0);
  // Each Esc undoes one layer: first the typed text, then the new row, and only with nothing left
  // to drop does it ask to close. The no keeps the screen open.
  dlg.Responder({false});
  QTest::keyClick(Grade(), Qt::Key_Escape);
  EXPECT_TRUE(dlg.Mostrou("Fechar Janela?"));
  EXPECT_TRUE(tela->isVisible());
}

TEST_F(BalcaoGui, TipoDocumentoPorTeclas) {
  struct Caso {
    std::vector<int> teclas;
    int tipo;
  };
  // Enter alone takes the first row, Down and Enter the second, and Esc leaves 0 even after the
  // selection moved.
  for (const Caso& c : {Caso{{Qt::Key_Return}, 3}, Caso{{Qt::Key_Down, Qt::Key_Return}, 4},
                        Caso{{Qt::Key_Down, Qt::Key_Escape}, 0}}) {
    Tf_tipoDocumento f;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.windowTitle(), "Talmera :: Tipo Documento");
    auto* lista = Achar<QListWidget>(&f, "ListBox1");
    EXPECT_EQ(lista->item(0)->text(), "DAV( Doc. Auxiliar de Vendas)");
    EXPECT_EQ(lista->item(1)->text(), QString::fromUtf8("ORÇAMENTO"));
    EXPECT_EQ(lista->currentRow(), 0);
    for (int t : c.teclas) QTest::keyClick(lista, static_cast<Qt::Key>(t));
    EXPECT_EQ(f.TipoDocumento, c.tipo);
    EXPECT_FALSE(f.isVisible());
  }
  Tf_tipoDocumento f;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  auto* lista = Achar<QListWidget>(&f, "ListBox1");
  QRect r = lista->visualItemRect(lista->item(1));
  QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, r.center());
  // The double click chooses the row under the mouse, here the second, giving 4.
  QTest::mouseDClick(lista->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(f.TipoDocumento, 4);
  QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
  Tf_tipoDocumento g;
  g.show();
  Processar();
  if (!pasta.isEmpty()) SalvarImagem(&g, QDir(pasta).filePath("tipo_documento.png"));
}

TEST_F(BalcaoGui, TelaDeBalcaoComUmaVenda) {
  // Both sizes use the same database: the second pass opens on the sale the first one left behind.
  for (QSize tamanho : {QSize(1366, 768), QSize(1024, 768)}) {
    dlg.AoAbrir("Tf_produtosPesquisaSelecao", [](const TJsonObject&) {
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = "100";
      Sessao->RetornoComplemento = "1";
    });
    Abrir(tamanho);
    // A tab already there means the sale was reloaded; entering the items again would break the
    // count of 4 below.
    if (Achar<QTabBar>(tela.get(), "TabControl1")->count() == 0) {
      NovaVenda();
      for (const char* codigo : {"50", "7891000000014", "12"}) Lancar(codigo);
      // Product 100 needs a variant, so its code opens the selection dialog scripted above, which
      // answers with grade 1. It is then sold as 2 at 45,00.
      Digitar("100");
      Enter();
      Digitar("2");
      Enter();
      Enter();
      Digitar("45");
      Enter();
    }
    Processar();
    ASSERT_EQ(Itens(), 4) << ::testing::PrintToString(dlg.Textos());
    // At least 4, since an empty new row may follow the stored items.
    EXPECT_GE(Grade()->model()->rowCount(), 4);
    for (const char* nome : {"btCancelarBalcao", "btFechaVendaBalcao", "btHistoricoBalcao", "btHistoricoItensBalcao",
                             "btInfoProdutoBalcao", "btVerCustoBalcao"}) {
      QPushButton* b = Achar<QPushButton>(tela.get(), nome);
      // Compared with the text's width in the widget's own font, so the check holds whatever font
      // the machine has.
      EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text())) << nome;
    }
    for (const char* nome : {"lblVendedorBalcao", "lblTituloTotalBruto", "lblTotalBruto", "lblTotalLiquido",
                             "lblEnderecoFaturamento", "lblEnderecoEntrega", "lblInfoAdicional"}) {
      QLabel* l = Achar<QLabel>(tela.get(), nome);
      EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << nome;
    }
    QHeaderView* cab = Grade()->horizontalHeader();
    for (int c = 0; c < kBalcaoColunas; ++c) {
      // A hidden section has size 0 and would fail the width check.
      if (Grade()->isColumnHidden(c)) continue;
      QString t = Grade()->model()->headerData(c, Qt::Horizontal).toString();
      EXPECT_GE(cab->sectionSize(c), cab->fontMetrics().horizontalAdvance(t)) << t.toStdString();
    }
    EXPECT_EQ(Achar<QComboBox>(tela.get(), "cb_entrega")->currentText(), QString::fromUtf8("Não"));
    EXPECT_FALSE(Achar<QComboBox>(tela.get(), "cb_tabela")->isEnabled()) << "a sale with items keeps its table";
    QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
    if (!pasta.isEmpty())
      SalvarImagem(tela.get(),
                   QDir(pasta).filePath(QString("balcao_%1x%2.png").arg(tamanho.width()).arg(tamanho.height())));
    // Yes is lined up for the closing question, and the screen is destroyed so that the next pass
    // builds a new one at its own size.
    dlg.Responder({true});
    tela->done(0);
    tela.reset();
  }
}

}  // namespace
