// A card sale closed through the wizard by the keyboard on a terminal that
// issues an NFC-e for card sales: the wizard closes over a queued sale and
// its fiscal copy, authorised by the stand-in tax authority over TLS, and
// the screen kept handling events while the authority took its time.
// Before Qt's headers: the fiscal layer has a member named emit.
#include "emissao_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "gui_base.h"
#include "uf_venda.fechamento.h"

using namespace std::chrono_literals;

namespace {

class GuiEmissao : public TEmissaoTeste {};

TEST_F(GuiEmissao, VendaNoCartaoPeloAssistenteSaiComNfceAutorizada) {
  banco->Executar("update serie_fiscal set documento = 41 where id = 2");
  std::string h = NovaVendaFiscal({"7891000000014"});
  double total = std::stod(Valor("select sum(valor_final * quantidade) from venda_itens where hibrido_venda_id = " + h));
  Controle(R"({"atraso_ms": 1500, "vezes": 1})");
  Tf_fechamento f(std::stoll(h), total, 0);
  int ticks = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { ++ticks; });
  bool rodou = false;
  QTimer::singleShot(0, [&] {
    f.activateWindow();
    ProcessarAte([&] { return f.isActiveWindow(); }, 2s);
    rodou = true;
    TeclarNoFoco(Qt::Key_F6);  // the cash term is the first: on to the payment
    ASSERT_EQ(Achar<QStackedWidget>(&f, "PageControl1")->currentIndex(), 1);
    Achar<QComboBox>(&f, "cbCredito")->setCurrentIndex(0);
    Achar<QLineEdit>(&f, "edtNParcelasCredito")->setText("1");
    Achar<QLineEdit>(&f, "ed_valorCredito")->setText(QString::number(total, 'f', 2).replace('.', ','));
    QTest::mouseClick(Achar<QPushButton>(&f, "Button2"), Qt::LeftButton);
    TeclarNoFoco(Qt::Key_F6);
    ASSERT_EQ(Achar<QStackedWidget>(&f, "PageControl1")->currentIndex(), 2) << dlg.Ultimo();
    GuardarImagem(&f, "emissao_resumo");
    relogio.start(20);
    // Esc while the authority is still answering: the wizard waits for it.
    bool visivelDepoisDoEsc = false;
    QTimer::singleShot(400, &f, [&] {
      QTest::keyClick(&f, Qt::Key_Escape);
      visivelDepoisDoEsc = f.isVisible();
    });
    TeclarNoFoco(Qt::Key_F6);  // concludes, converts, issues, then closes
    EXPECT_TRUE(visivelDepoisDoEsc);
    relogio.stop();
    if (f.isVisible()) QTimer::singleShot(0, [&f] { f.done(QDialog::Rejected); });
  });
  f.exec();
  ASSERT_TRUE(rodou);
  EXPECT_EQ(f.result(), QDialog::Accepted) << ::testing::PrintToString(dlg.Textos());
  EXPECT_GT(ticks, 30) << "the screen handled its events while the authority answered late";
  ASSERT_EQ(VendasNaFila(), 2) << ::testing::PrintToString(dlg.Textos());
  TJsonObject copia = CopiaNaFila();
  EXPECT_TRUE(copia.B("convertida"));
  EXPECT_EQ(copia.I("documento"), 42);
  EXPECT_EQ(copia.S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_EQ(ConferirProc(Xml(copia)), "");
  EXPECT_EQ(DocumentosNaAutoridade(), 1);
}

}  // namespace
