// The closing wizard offscreen, driven by the keyboard as a cashier does:
// F6 through the steps, arrows through the terms, Enter through the fields
// and the payment frame, Esc out. With PDV_IMAGENS_GUI set to a folder,
// each step is saved there as a PNG.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "display_pagamento.h"
#include "frame.pagamento.h"
#include "gui_base.h"
#include "uf_venda.fechamento.h"
#include "venda_fixture.h"

using namespace std::chrono_literals;

namespace {

// Types into whatever holds the focus and not into a named field, so a step that leaves the focus
// in the wrong place makes the following checks fail.
void Escrever(const QString& texto) {
  QWidget* alvo = QApplication::focusWidget();
  // The assertion leaves only this helper; the calling script carries on without the text.
  ASSERT_NE(alvo, nullptr);
  QTest::keyClicks(alvo, texto);
}

class GuiFechamento : public TVendaTeste {
 protected:
  void SetUp() override {
    // The base sets up the session and the data first; login and the open till are then put on top
    // of them.
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
    AbrirCaixa();
  }

  // Shows the wizard modally and runs the script once it is on screen.
  void Executar(Tf_fechamento& f, std::function<void(Tf_fechamento&)> roteiro) {
    bool rodou = false;
    // exec() blocks until the wizard closes, so the script is queued beforehand and runs inside
    // the modal loop.
    QTimer::singleShot(0, [&] {
      f.activateWindow();
      // Key presses go to the application's focus widget, and there is none until one of its
      // windows is active.
      ProcessarAte([&] { return f.isActiveWindow(); }, 2s);
      rodou = true;
      roteiro(f);
      // A failed ASSERT returns from the script early, and some scripts end with the wizard still
      // open; without this exec() would never return. A wizard the script has already closed is
      // left alone, so its Accepted result stands.
      if (f.isVisible()) QTimer::singleShot(0, [&f] { f.done(QDialog::Rejected); });
    });
    f.exec();
    EXPECT_TRUE(rodou);
  }

  // Pages count from zero: "Etapa 1/3" is page 0 and the summary is page 2.
  static int Pagina(Tf_fechamento& f) { return Achar<QStackedWidget>(&f, "PageControl1")->currentIndex(); }
  static QString Texto(QObject* raiz, const char* nome) { return Achar<QLabel>(raiz, nome)->text(); }
};

}  // namespace

TEST_F(GuiFechamento, VendaEmDinheiroComTrocoPeloTeclado) {
  // Two items, 60 and 40, make the total of 100 passed to the wizard. The draft's id comes back as
  // text and is converted.
  std::string h = NovaVenda({60, 40});
  Tf_fechamento f(std::stoll(h), 100, 0);
  Executar(f, [&](Tf_fechamento& f) {
    EXPECT_EQ(Texto(&f, "lEtapa"), "Etapa 1/3");
    EXPECT_EQ(QApplication::focusWidget(), Achar<QWidget>(&f, "gridPrazo"));
    EXPECT_EQ(Texto(&f, "lTotalPagar"), "R$ 100,00");
    GuardarImagem(&f, "fechamento_1_prazos");

    TeclarNoFoco(Qt::Key_F6);
    ASSERT_EQ(Pagina(f), 1);
    EXPECT_EQ(Texto(&f, "lEtapa"), "Etapa 2/3");
    auto* formas = Achar<QListWidget>(&f, "ListBox1");
    EXPECT_EQ(QApplication::focusWidget(), formas);
    EXPECT_EQ(formas->currentRow(), 0);
    EXPECT_EQ(Texto(&f, "pnlDisplay"), "Falta pagar R$ 100,00");
    // Enter on the list moves to the amount of the highlighted payment form, and Enter in the
    // amount registers it and returns to the list, ready for the next payment.
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Achar<QWidget>(&f, "ed_valorDinheiro"));
    Escrever("50");
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_EQ(Texto(&f, "pnlDisplay"), "Falta pagar R$ 50,00");
    EXPECT_EQ(QApplication::focusWidget(), formas);
    TeclarNoFoco(Qt::Key_Return);
    Escrever("70");
    TeclarNoFoco(Qt::Key_Return);
    // 50 and 70 are paid against 100, so 20 is due back.
    EXPECT_EQ(Texto(&f, "pnlDisplay"), "Troco R$ 20,00");
    EXPECT_EQ(Achar<QTableWidget>(&f, "gridValores")->rowCount(), 2);
    GuardarImagem(&f, "fechamento_2_pagamento");

    TeclarNoFoco(Qt::Key_F6);
    ASSERT_EQ(Pagina(f), 2);
    EXPECT_EQ(Texto(&f, "lEtapa"), "Etapa 3/3");
    EXPECT_EQ(Achar<QPushButton>(&f, "btFechar")->text(), "Concluir (F6)");
    EXPECT_EQ(Texto(&f, "lTotalVenda"), "R$ 100,00");
    EXPECT_EQ(Texto(&f, "lCliente"), "João da Silva");
    EXPECT_FALSE(Achar<QWidget>(&f, "gridCrediario")->isVisible());
    GuardarImagem(&f, "fechamento_3_resumo");
    // F6 on the last page concludes the sale and closes the wizard, which ends exec().
    TeclarNoFoco(Qt::Key_F6);
  });
  EXPECT_TRUE(f.Concluida());
  EXPECT_EQ(f.result(), QDialog::Accepted);
  ASSERT_EQ(VendasNaFila(), 1);
  TJsonArray pag = UltimaNaFila().A("pagamento");
  ASSERT_EQ(pag.Count(), 3);
  // The grid showed two payments, but the queued sale carries the change as a third, negative
  // entry, so that the entries add up to the sale: 50 + 70 - 20 = 100.
  EXPECT_DOUBLE_EQ(pag.O(2).F("valor"), -20);
  // A concluded sale is in the queue and no longer in the vendas table.
  EXPECT_EQ(banco->Contar("vendas"), 0);
}

// What is missing shows whole at the closing's size and at its own, from a
// small amount to a large one, and what is due as change too.
TEST_F(GuiFechamento, FaltaPagarInteiroNoDisplay) {
  for (double v : {100.0, 1234.56, 99999.99, 1234567.89}) {
    SCOPED_TRACE(v);
    // Each amount gets its own draft and wizard, since a payment registered in one would change
    // what the next shows as missing.
    Tf_fechamento f(std::stoll(NovaVenda({v})), v, 0);
    Executar(f, [&](Tf_fechamento& f) {
      TeclarNoFoco(Qt::Key_F6);
      ASSERT_EQ(Pagina(f), 1);
      EXPECT_TRUE(Texto(&f, "pnlDisplay").startsWith("Falta pagar R$ "));
      EXPECT_TRUE(DisplayInteiro(&f));
      if (v > 1e6) GuardarImagem(&f, "fechamento_2_falta_grande");
      f.resize(1000, 600);
      // The new size reaches the labels only when the pending layout events have run.
      Processar();
      EXPECT_TRUE(DisplayInteiro(&f)) << f.width();
      TeclarNoFoco(Qt::Key_Return);
      // Paying double makes the change equal to the sale, so the second text has an amount just as
      // long: 1234,56 is paid with 2469,12. The fixed format with two decimals keeps large amounts
      // out of exponent notation.
      Escrever(QString::number(v * 2, 'f', 2).replace('.', ','));
      TeclarNoFoco(Qt::Key_Return);
      EXPECT_TRUE(Texto(&f, "pnlDisplay").startsWith("Troco R$ "));
      EXPECT_TRUE(DisplayInteiro(&f));
    });
  }
}

// A card payment leaves no brand chosen: the next card names its own brand
// or is refused, never silently takes the last one.
TEST_F(GuiFechamento, CartaoRegistradoNaoDeixaBandeiraEscolhida) {
  Tf_fechamento f(std::stoll(NovaVenda({100})), 100, 0);
  Executar(f, [&](Tf_fechamento& f) {
    TeclarNoFoco(Qt::Key_F6);
    ASSERT_EQ(Pagina(f), 1);
    auto* valores = Achar<QTableWidget>(&f, "gridValores");
    struct Cartao {
      const char *valor, *combo, *botao;
    } const cartoes[] = {{"ed_valorCredito", "cbCredito", "Button2"}, {"ed_valorDebito", "cbDebito", "Button3"}};
    for (const auto& c : cartoes) {
      auto* bandeiras = Achar<QComboBox>(&f, c.combo);
      ASSERT_GT(bandeiras->count(), 0) << c.combo;
      // Counted anew for each card, because the payment from the previous pass stays in the grid.
      int linhas = valores->rowCount();
      bandeiras->setCurrentIndex(0);
      Achar<QLineEdit>(&f, "edtNParcelasCredito")->setText("1");
      Achar<QLineEdit>(&f, c.valor)->setText("10");
      QTest::mouseClick(Achar<QPushButton>(&f, c.botao), Qt::LeftButton);
      ASSERT_EQ(valores->rowCount(), linhas + 1) << c.combo << ": " << dlg.Ultimo();
      // An index of -1 is how a combo box says that nothing is chosen.
      EXPECT_EQ(bandeiras->currentIndex(), -1) << c.combo;

      // Emptied so that the message checked below can only come from the second click.
      dlg.Limpar();
      // The amount is filled in again so that the brand is the only thing missing.
      Achar<QLineEdit>(&f, c.valor)->setText("10");
      QTest::mouseClick(Achar<QPushButton>(&f, c.botao), Qt::LeftButton);
      EXPECT_EQ(dlg.Ultimo(), "Bandeira Não selecionada") << c.combo;
      EXPECT_EQ(valores->rowCount(), linhas + 1) << c.combo;
    }
  });
}

// The amount fields take only an amount: letters typed are not taken.
TEST_F(GuiFechamento, ValorDoPagamentoSoAceitaNumero) {
  Tf_fechamento f(std::stoll(NovaVenda({100})), 100, 0);
  Executar(f, [&](Tf_fechamento& f) {
    TeclarNoFoco(Qt::Key_F6);
    ASSERT_EQ(Pagina(f), 1);
    for (const char* nome : {"ed_valorDinheiro", "ed_valorCredito", "ed_valorDebito", "edtChequeValor"}) {
      auto* e = Achar<QLineEdit>(&f, nome);
      e->clear();
      // The letters are dropped one by one while the digits, the point and the comma around them
      // are kept. The keys go straight to each field, so the focus does not have to be led there
      // first.
      QTest::keyClicks(e, "abc1.234,5x");
      EXPECT_EQ(e->text(), "1.234,5") << nome;
    }
  });
}

TEST_F(GuiFechamento, PrazosPelasSetasEDescontoPeloEnter) {
  std::string h = NovaVenda({100});
  Tf_fechamento f(std::stoll(h), 100, 0);
  Executar(f, [&](Tf_fechamento& f) {
    auto* grid = Achar<QTableWidget>(&f, "gridPrazo");
    TeclarNoFoco(Qt::Key_Down);  // "À Vista com 5% de desconto"
    EXPECT_EQ(grid->currentRow(), 1);
    // The term's own 5 % comes off first: 100 becomes 95, and the typed discount then works on
    // that.
    EXPECT_EQ(Texto(&f, "lTotalPagar"), "R$ 95,00");
    EXPECT_EQ(Texto(&f, "lDescontoPadrao"), "5,00");
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), Achar<QWidget>(&f, "ed_AliqDesconto"));
    Escrever("10");
    TeclarNoFoco(Qt::Key_Return);  // leaves the rate: 10 % of 95,00
    EXPECT_EQ(QApplication::focusWidget(), Achar<QWidget>(&f, "ed_valorDesconto"));
    // Leaving the rate fills in the amount: 10 % of 95,00 is 9,50, which leaves 85,50 to pay.
    EXPECT_EQ(Achar<QLineEdit>(&f, "ed_valorDesconto")->text(), "9,50");
    EXPECT_EQ(Texto(&f, "lTotalPagar"), "R$ 85,50");
    Escrever("200");
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_TRUE(dlg.Mostrou("Valor Desconto Invalido"));
    // A discount of 200 exceeds the 95,00 due. The refusal sets the amount to zero and does not
    // bring back the 9,50, so the total returns to that of the term alone.
    EXPECT_EQ(Achar<QLineEdit>(&f, "ed_valorDesconto")->text(), "0,00");
    EXPECT_EQ(Texto(&f, "lTotalPagar"), "R$ 95,00");

    // The store-credit term: its plan line, then the summary with the instalments.
    grid->setFocus();
    // The current row is still 1, so three steps down reach row 4.
    TeclarNoFoco(Qt::Key_Down);
    TeclarNoFoco(Qt::Key_Down);
    TeclarNoFoco(Qt::Key_Down);
    ASSERT_EQ(grid->currentRow(), 4);
    // The surcharge applies to the full 100, not to the 95 of the other term: 102,50 in three
    // parts is 34,1666, shown rounded as 34,17.
    EXPECT_EQ(grid->item(4, 0)->text(), "Crediário 30/60/90     (03 x R$ 34,17)  Acresc: 2,50%");
    EXPECT_FALSE(Achar<QWidget>(&f, "ed_acrescimo")->isEnabled());
    TeclarNoFoco(Qt::Key_F6);
    ASSERT_EQ(Pagina(f), 2);  // no down payment: nothing to pay now
    auto* parcelas = Achar<QTableWidget>(&f, "gridCrediario");
    EXPECT_TRUE(parcelas->isVisible());
    ASSERT_EQ(parcelas->rowCount(), 3);
    // Three times 34,17 would make 102,51, so the first instalment is a cent lower: 34,16 + 34,17
    // + 34,17 = 102,50.
    EXPECT_EQ(parcelas->item(0, 3)->text(), "R$ 34,16");
    GuardarImagem(&f, "fechamento_4_crediario");
    TeclarNoFoco(Qt::Key_Escape);
  });
  EXPECT_FALSE(f.Concluida());
  EXPECT_EQ(VendasNaFila(), 0);
  // Leaving from the summary, one key before the end, still leaves the draft as it was and queues
  // nothing.
  EXPECT_EQ(Valor("select status from vendas where hibrido_id = " + h), "rascunho");
}

TEST_F(GuiFechamento, AbertoPeloNomeDevolveConclusao) {
  std::string h = NovaVenda({30});
  QTimer::singleShot(0, [&] {
    // AbrirModal creates the wizard itself, so the script has to find it as the active modal
    // window.
    auto* f = qobject_cast<Tf_fechamento*>(QApplication::activeModalWidget());
    ASSERT_NE(f, nullptr);
    ProcessarAte([&] { return f->isActiveWindow(); }, 2s);
    TeclarNoFoco(Qt::Key_F6);
    TeclarNoFoco(Qt::Key_Return);
    Escrever("30");
    TeclarNoFoco(Qt::Key_Return);
    TeclarNoFoco(Qt::Key_F6);
    TeclarNoFoco(Qt::Key_F6);
    // Closes a wizard that did not conclude, as AbrirModal returns only when it is closed.
    if (f->isVisible()) f->done(QDialog::Rejected);
  });
  Tf_fechamento::AbrirModal(TJsonObject().Put("VendaId", static_cast<int64_t>(std::stoll(h))).Put("TotalSemPromocao", 30.0).Put("TotalPromocao", 0.0));
  // The caller learns the outcome from the session, as the text "true" and not as a return value.
  EXPECT_EQ(Sessao->Ler(Sessao->RetornoId), "true");
  EXPECT_EQ(VendasNaFila(), 1);
}
