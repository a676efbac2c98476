// One sale from beginning to end on the real screens, offscreen, by the
// keyboard: the demo store after its first synchronisation, three products
// scanned (a GTIN, a scale label, a kit), F6, cash with change in the
// closing wizard, and the sale queued once and uploaded by the sync's next
// pass to the stand-in back end, which then holds exactly that sale.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include "f_venda.h"
#include "gui_base.h"
#include "uf_venda.fechamento.h"
#include "venda_fixture.h"

using namespace std::chrono_literals;

namespace {

class VendaPontaAPonta : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
    AbrirCaixa();
    banco->Executar("update financeiro_caixa set id = 77");  // the till already has its server id
  }
  // A code as a scanner sends it: its digits, then Enter.
  void Escanear(Tform_venda& tela, const QString& codigo) {
    for (QChar c : codigo) QTest::keyClick(&tela, c.toLatin1());
    QTest::keyClick(&tela, Qt::Key_Return);
  }
  static QString Texto(QObject* raiz, const char* nome) { return Achar<QLabel>(raiz, nome)->text(); }
};

TEST_F(VendaPontaAPonta, TresProdutosDinheiroComTrocoChegaAoServidor) {
  dlg.AoAbrir("Tf_fechamento", Tf_fechamento::AbrirModal);
  Tform_venda tela;
  tela.resize(1366, 768);
  tela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
  (void)QTest::qWaitForWindowActive(&tela);
  tela.setFocus();
  Processar();
  ASSERT_EQ(Texto(&tela, "lblCaixa"), "Caixa N: 77");

  Escanear(tela, "7891000000014");  // Arroz Tipo 1 5kg, 27,90
  Escanear(tela, "2000005024955");  // scale label: Queijo Mussarela, R$ 24,95
  Escanear(tela, "7891000002001");  // Kit Café da Manhã, 24,90 (café + 2 leites)
  ASSERT_EQ(Achar<QTabBar>(&tela, "TabControl1")->count(), 1) << ::testing::PrintToString(dlg.Textos());
  const std::vector<TItemVendaTela>& itens = tela.ModeloItens()->Itens();
  ASSERT_EQ(itens.size(), 4u) << ::testing::PrintToString(dlg.Textos());
  EXPECT_EQ(itens[0].ProdutoId, 1);
  EXPECT_EQ(itens[1].ProdutoId, 5);
  EXPECT_DOUBLE_EQ(itens[1].SubTotal, 24.95);
  EXPECT_FALSE(itens[2].HashKit.empty());
  EXPECT_EQ(itens[2].HashKit, itens[3].HashKit);
  EXPECT_EQ(Texto(&tela, "lblSubTotal"), "R$ 77,75");
  int64_t venda = tela.GetVendaId();
  GuardarImagem(&tela, "ponta_a_ponta_1_venda");

  // F6 opens the wizard; the keys below go to it once it is on screen.
  bool roteiro = false;
  QTimer::singleShot(0, [&] {
    QWidget* f = nullptr;
    ProcessarAte([&] {
      f = QApplication::activeModalWidget();
      return f && f != &tela && qobject_cast<Tf_fechamento*>(f) && f->isActiveWindow();
    }, 5s);
    ASSERT_TRUE(f && qobject_cast<Tf_fechamento*>(f));
    roteiro = true;
    EXPECT_EQ(Texto(f, "lTotalPagar"), "R$ 77,75");
    TeclarNoFoco(Qt::Key_F6);  // the cash term: on to the payment
    TeclarNoFoco(Qt::Key_Return);  // cash: to its amount
    QTest::keyClicks(QApplication::focusWidget(), "100");
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_EQ(Texto(f, "pnlDisplay"), "Troco R$ 22,25");
    GuardarImagem(f, "ponta_a_ponta_2_pagamento");
    TeclarNoFoco(Qt::Key_F6);  // the summary
    TeclarNoFoco(Qt::Key_F6);  // concluded
    if (f->isVisible()) QTimer::singleShot(0, [f] { static_cast<QDialog*>(f)->reject(); });
  });
  QTest::keyClick(&tela, Qt::Key_F6);
  ASSERT_TRUE(roteiro);

  // The sale left the screen and the local tables, queued once.
  EXPECT_EQ(Achar<QTabBar>(&tela, "TabControl1")->count(), 0);
  EXPECT_EQ(VendasNaFila(), 1);
  EXPECT_EQ(banco->Contar("vendas"), 0);
  EXPECT_EQ(banco->Contar("venda_itens"), 0);
  TJsonObject fila = UltimaNaFila();
  EXPECT_EQ(fila.I("hibrido_id"), venda);
  EXPECT_DOUBLE_EQ(fila.F("total_nota"), 77.75);
  TJsonArray pagamento = fila.A("pagamento");
  ASSERT_EQ(pagamento.Count(), 2);
  EXPECT_DOUBLE_EQ(pagamento.O(0).F("valor"), 100);
  EXPECT_DOUBLE_EQ(pagamento.O(1).F("valor"), -22.25);
  GuardarImagem(&tela, "ponta_a_ponta_3_livre");

  // The sync's next pass uploads it; the server holds that sale once.
  auto s = NovaSinc();
  s->ExecutarPasso();
  s->ExecutarPasso();
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
  auto recebidas = servidor->Registros("venda");
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0].conteudo["hibrido_id"].dump(), std::to_string(venda));
  EXPECT_EQ(recebidas[0].conteudo["status"], "salva");
  EXPECT_EQ(recebidas[0].conteudo["itens"].size(), 4u);

  dlg.Responder({true});
  tela.done(0);
}

}  // namespace
