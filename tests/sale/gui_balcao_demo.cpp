// The demo store's counter terminal, BALCAO 01, after its first
// synchronisation from the stand-in back end: the sale screen opens in the
// counter layout, F5 asks the document type, and a product of the demo
// catalogue is entered and discounted in the grid.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "../core/test_sinc_base.h"
#include "dialogos_roteiro.h"
#include "f_venda.h"
#include "gui.balcao.h"
#include "gui_base.h"

namespace {

class BalcaoDemoGui : public TSincTeste {
 protected:
  void SetUp() override {
    TSincTeste::SetUp();
    terminal = servidor->Terminais().at(1);
    ASSERT_EQ(terminal.apelido, "BALCAO 01");
    EscreverConf();
    // The terminal's row as conf.ini [pdv] seeds it, now for BALCAO 01.
    banco->Executar("update zub_pdv set token_remoto = '" + terminal.token + "', apelido = '" + terminal.apelido +
                    "', id = " + std::to_string(terminal.id));
    Sessao->LimparCache();
    PrimeiraSincronizacao();
    ASSERT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
    auto s = NovaSinc();
    Esvaziar(*s);
    Sessao->LimparCache();
    DefinirPastaExecutavel(banco->Pasta().Caminho());
  }

  TDialogosRoteiro dlg;
};

TEST_F(BalcaoDemoGui, TerminalDeBalcaoVendeNaGrade) {
  ASSERT_EQ(Sessao->GetLayout(), "balcao");
  dlg.AoAbrir("Tf_tipoDocumento", [](const TJsonObject&) {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "3";
  });
  Tform_venda tela;
  tela.resize(1366, 768);
  tela.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
  QTest::keyClick(&tela, Qt::Key_F5);
  ASSERT_EQ(Achar<QTabBar>(&tela, "TabControl1")->count(), 1);
  EXPECT_TRUE(Achar(&tela, "pnlBalcao")->isVisible());
  EXPECT_EQ(Achar<QComboBox>(&tela, "cb_entrega")->currentText(), "Sim") << "the terminal controls delivery";

  auto* grade = Achar<TGradeBalcao>(&tela, "gridBalcao");
  // Feijão Carioca 1kg, 8,99 in the demo's retail table: three at 8,00.
  for (const char* teclas : {"2\r", "3\r", "\r", "8,00\r"})
    for (const char* c = teclas; *c; ++c)
      QTest::keyClick(grade, *c == '\r' ? Qt::Key_Return : static_cast<Qt::Key>(*c), Qt::NoModifier);
  std::string venda = std::to_string(tela.GetVendaId());
  auto valor = [&](const std::string& coluna) {
    return banco->Valor("select " + coluna + " from venda_itens where hibrido_venda_id = " + venda);
  };
  EXPECT_EQ(valor("descricao"), "Feijão Carioca 1kg");
  EXPECT_EQ(valor("quantidade"), "3");
  EXPECT_EQ(valor("vl_produtos"), "24");
  EXPECT_EQ(valor("vl_desconto"), "2,97");
  EXPECT_EQ(Achar<QLabel>(&tela, "lblTotalBruto")->text(), "R$ 26,97");
  EXPECT_EQ(Achar<QLabel>(&tela, "lblTotalLiquido")->text(), "R$ 24,00");
  dlg.Responder({true});
  tela.done(0);
}

}  // namespace
