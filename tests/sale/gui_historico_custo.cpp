// The item-history window against the stand-in back end (its request at
// once on showing, again with a new date by "Buscar (F4)", a window closed
// while the server is slow) and the cost-analysis window on a draft; with
// PDV_IMAGENS_GUI set to a folder both are saved there as PNG.
#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "dialogos.qt.h"
#include "f_venda.h"
#include "gui.modelo.consulta.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "uf_historicoItem.h"
#include "uf_vendaCusto.h"
#include "venda_fixture.h"
#include "venda_loja.h"

using namespace std::chrono_literals;

namespace {

class TelaHistoricoItem : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
  }
  void TearDown() override {
    // Requests still running are waited for before the base takes down what they use. EXPECT lets
    // the base's TearDown run even when the wait fails.
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
    TVendaTeste::TearDown();
  }
  // Bodies of the history requests the server has recorded; the tests read index 0 as the first
  // request and index 1 as the second.
  std::vector<std::string> Corpos() {
    std::vector<std::string> r;
    for (const auto& x : servidor->Recebidas("vendas/item/historico")) r.push_back(x.corpo);
    return r;
  }
};

TEST_F(TelaHistoricoItem, PedeAoMostrarEDeNovoComANovaData) {
  Tf_historicoItem tela;
  // Both ids must be set before show(), because showing the window sends the request.
  tela.ClienteId = "2";
  tela.ProdutoId = "1";
  tela.resize(900, 420);
  tela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
  // The server records a request before the window has handled the reply, so the count alone would
  // be too early to look at the rows.
  ASSERT_TRUE(ProcessarAte([&] { return Corpos().size() == 1 && !tela.Aguardando(); }));
  // The ids travel as quoted text, and the start date is the one the window proposes by itself.
  EXPECT_EQ(Corpos()[0], R"({"clienteID":"2","produtoID":"1","dataEmissao":"2021-08-26"})");
  ASSERT_EQ(tela.Historico()->rowCount(), 1);
  // The cells are read from the model the grid shows, which gives the text as displayed, such as
  // "R$ 25,00".
  QAbstractItemModel* m = Achar<QTableView>(&tela, "gridHistorico")->model();
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "9201");
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), "55");
  EXPECT_EQ(m->data(m->index(0, 3)).toString(), "Ana Souza");
  EXPECT_EQ(m->data(m->index(0, 8)).toString(), "R$ 25,00");
  EXPECT_EQ(m->data(m->index(0, 9)).toString(), "Matriz Centro");
  EXPECT_TRUE(m->data(m->index(0, 1)).toString().startsWith("02/03/2026")) << m->data(m->index(0, 1)).toString().toStdString();
  EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QString::fromUtf8("Emissão"));
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Historico Item");
  GuardarImagem(&tela, "historico_item");

  // A later start date, then the button: the same request with that date.
  auto* data = Achar<QDateEdit>(&tela, "edtData");
  // One day after the sale of 02/03/2026, so the same request now finds nothing and the list must
  // be emptied.
  data->setDate(QDate(2026, 3, 3));
  QTest::mouseClick(Achar<QPushButton>(&tela, "btBuscar"), Qt::LeftButton);
  ASSERT_TRUE(ProcessarAte([&] { return Corpos().size() == 2 && !tela.Aguardando(); }));
  EXPECT_EQ(Corpos()[1], R"({"clienteID":"2","produtoID":"1","dataEmissao":"2026-03-03"})");
  EXPECT_EQ(tela.Historico()->rowCount(), 0);

  // F4, as its caption says, from the date field.
  data->setFocus();
  data->setDate(QDate(2025, 1, 1));
  // Sent to the date field and not to the window: the shortcut has to work while the field has the
  // focus.
  QTest::keyClick(data, Qt::Key_F4);
  ASSERT_TRUE(ProcessarAte([&] { return Corpos().size() == 3 && !tela.Aguardando(); }));
  EXPECT_EQ(Corpos()[2], R"({"clienteID":"2","produtoID":"1","dataEmissao":"2025-01-01"})");
  // The earlier date takes in the sale again, so the row returns after an empty result.
  EXPECT_EQ(tela.Historico()->rowCount(), 1);
  EXPECT_TRUE(dlg.Textos().empty());
}

TEST_F(TelaHistoricoItem, FalhaMostraAMensagemEDeixaAListaVazia) {
  devserver::TFalha f;
  f.rota = "vendas/item/historico";
  f.status = 500;
  f.corpo = R"({"msg":"Servidor em manutenção"})";
  servidor->DefinirFalha(f);
  Tf_historicoItem tela;
  tela.ClienteId = "2";
  tela.ProdutoId = "1";
  tela.show();
  // The text in the reply's "msg" is what the user is shown, not a general error for status 500.
  ASSERT_TRUE(ProcessarAte([&] { return dlg.Mostrou("Servidor em manutenção"); }));
  EXPECT_EQ(tela.Historico()->rowCount(), 0);
  // A failure must end the waiting state as a success does.
  EXPECT_FALSE(tela.Aguardando());
}

// The window stays live while the server is slow, and closing it at once
// leaves nothing waiting for it.
TEST_F(TelaHistoricoItem, FechaSemEsperarOServidor) {
  devserver::TFalha f;
  f.rota = "vendas/item/historico";
  f.atrasoMs = 3000;
  servidor->DefinirFalha(f);
  auto tela = std::make_unique<Tf_historicoItem>();
  tela->ClienteId = "2";
  tela->ProdutoId = "1";
  tela->show();
  ASSERT_TRUE(ProcessarAte([&] { return tela->Aguardando(); }));
  auto inicio = std::chrono::steady_clock::now();
  Processar(200ms);
  // Processing events for 200 ms takes about that long; had the request run on this thread, it
  // would have taken the server's 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 1s) << "the screen's thread never waits on the request";
  tela->close();
  tela.reset();
  // About 2,8 s of the server's delay are still to come when the window closes, so the count can
  // reach zero within 2 s only if the request is dropped.
  EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 2s))
      << "closing stops the request in flight";
  EXPECT_TRUE(dlg.Textos().empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// From the sale screen: Ctrl+F8 on a draft of customer 2 with product 1
// opens the registered window, which lists the server's earlier sale.
TEST_F(TelaHistoricoItem, CtrlF8DaTelaDeVendaAbreOHistorico) {
  RegistrarTelas();
  NovaVenda({25});
  // Passes this one window on to the real dialogs, which open the registered class, while the
  // other dialogs stay scripted.
  dlg.AoAbrir("Tf_historicoItem", [](const TJsonObject& a) {
    TDialogosQt().AbrirModal("Tf_historicoItem", a);
  });
  int linhas = -1;
  QTimer vigia;
  // The key press below blocks while the history is open, so this timer watches from inside its
  // modal loop. It closes the window only once the rows have arrived, after noting their count.
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* h = qobject_cast<Tf_historicoItem*>(w); h && h->isVisible() && !h->Aguardando() &&
                                                         h->Historico()->rowCount() > 0) {
        linhas = h->Historico()->rowCount();
        h->done(0);
      }
  });
  vigia.start(50);
  Tform_venda venda;
  venda.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&venda));
  ASSERT_EQ(venda.ModeloItens()->rowCount(), 1);
  // Returns only when the history window has closed, so the count can be checked right away.
  QTest::keyClick(&venda, Qt::Key_F8, Qt::ControlModifier);
  EXPECT_EQ(linhas, 1);
  ASSERT_EQ(Corpos().size(), 1u);
  EXPECT_EQ(Corpos()[0], R"({"clienteID":"2","produtoID":"1","dataEmissao":"2021-08-26"})");
  dlg.Responder({true});
  venda.done(0);
}

TEST(TelaVendaCusto, ItensETotaisDaVenda) {
  VendaLoja loja;
  TDialogosRoteiro dlg;
  // Three cases in one sale: an item with a cost, one whose cost and status are null, and a
  // cancelled one. The null status still counts; the cancelled item must be left out of both the
  // list and the totals.
  loja.banco.Executar(
      "insert into vendas (hibrido_id, cliente_id, status) values (5, 1, 'rascunho');"
      "insert into venda_itens (hibrido_venda_id, produto_id, descricao, quantidade, custo_unitario, vl_produtos, "
      "status) values (5, 10, 'ARROZ 5KG', 3, 10, 45, 'rascunho'), (5, 11, 'FEIJAO 1KG', 2, null, 16, null), "
      "(5, 12, 'ACUCAR 1KG', 1, 3, 5, 'cancelada')");
  Tf_vendaCusto tela;
  // The sale has to be named before show(), as the items are checked right after the window
  // appears.
  tela.VendaId = 5;
  tela.resize(820, 420);
  tela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Analise Custo x Vendas");
  ASSERT_EQ(tela.Itens()->rowCount(), 2);
  QAbstractItemModel* m = Achar<QTableView>(&tela, "gridItens")->model();
  EXPECT_EQ(m->data(m->index(0, 1)).toString(), "ARROZ 5KG");
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), "R$ 45,00");
  // The cost is per unit and is multiplied by the quantity, 3 x 10 = 30, while the 45 sold is
  // already the line's total; the profit is 45 - 30 = 15.
  EXPECT_EQ(m->data(m->index(0, 3)).toString(), "R$ 30,00");
  EXPECT_EQ(m->data(m->index(0, 4)).toString(), "R$ 15,00");
  // A null cost counts as zero, so the whole 16 of this item is taken as profit.
  EXPECT_EQ(m->data(m->index(1, 3)).toString(), "R$ 0,00");
  EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), "Lucro Bruto");
  // 45 + 16 = 61 sold against a cost of 30 leaves 31; the cancelled item would have made it 66.
  EXPECT_EQ(Achar<QLabel>(&tela, "lblTotalVenda")->text(), "R$ 61,00");
  EXPECT_EQ(Achar<QLabel>(&tela, "lblTotalCusto")->text(), "R$ 30,00");
  EXPECT_EQ(Achar<QLabel>(&tela, "lblTotalLucro")->text(), "R$ 31,00");
  GuardarImagem(&tela, "venda_custo");
  QTest::keyClick(&tela, Qt::Key_Escape);
  EXPECT_FALSE(tela.isVisible());
}

}  // namespace
