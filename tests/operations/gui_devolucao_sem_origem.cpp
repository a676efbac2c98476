// The return-without-sale screen driven by keys against the stand-in back
// end: customer, salesperson, a piece by code and value, F6; with
// PDV_IMAGENS_GUI set to a folder, the screen is saved there as a PNG.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "../sale/venda_loja.h"
#include "dialogos_roteiro.h"
#include "frame.cliente.localiza.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "servidor_local.h"
#include "ufrmDevolucaoSemOrigem.h"

using namespace std::chrono_literals;

namespace {

// Fixture giving each test its own shop database, scripted dialogs and local server. The members
// outlive TearDown, so background jobs can still reach them while it waits.
class TelaDevolucaoSemOrigem : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistrarTelas();
    servidor = IniciarServidorLocal();
    // One terminal supplies both the conf.ini section and the token stored in zub_pdv, so the two
    // describe the same till.
    const auto terminal = servidor->Terminais().at(0);
    loja.banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + "tempo_total=10\n" +
                                                SecaoTerminal(terminal));
    loja.banco.Executar("update zub_pdv set token_remoto = '" + terminal.token + "'");
    loja.banco.Executar(
        "create table if not exists parametros_devolucao (id integer, msg_report text, devolucao_display text)");
    // There is no where clause: each person in the table becomes an active customer and employee,
    // so codes 1 and 8 can fill either field.
    loja.banco.Executar("update pessoas set ativo = 'true', cliente = 'true', colaborador = 'true'");
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
    // The printer port is a plain file in the test's folder, which lets a test read back what was
    // printed.
    Sessao->ConfigImpressora.Put("porta", loja.banco.Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  }
  void TearDown() override {
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
  }

  VendaLoja loja;
  TDialogosRoteiro dialogos;
  std::unique_ptr<devserver::TServidor> servidor;
};

}  // namespace

// Return carries the focus from customer to salesperson, code, value and insert button, then back
// to the code. Each wait for focus therefore also checks that the previous field was accepted.
TEST_F(TelaDevolucaoSemOrigem, PecaPeloTecladoEGravarComF6) {
  TfrmDevolucaoSemOrigem tela;
  tela.show();
  tela.activateWindow();
  // Qt gives keyboard focus only within the active window, so the hasFocus checks would fail
  // without this wait.
  ASSERT_TRUE(ProcessarAte([&] { return tela.isActiveWindow(); }, 2s));
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Devolução sem Origem");
  QLineEdit* cliente = tela.findChild<TframePessoaGet*>("frameCliente")->CampoCodigo();
  EXPECT_TRUE(cliente->hasFocus());
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edtValor")->text(), "0,00");

  Digitar(cliente, "1");
  Tecla(cliente, Qt::Key_Return);
  QLineEdit* vendedor = tela.findChild<TframePessoaGet*>("frameVendedor")->CampoCodigo();
  ASSERT_TRUE(ProcessarAte([&] { return vendedor->hasFocus(); }, 2s));
  Digitar(vendedor, "8");
  Tecla(vendedor, Qt::Key_Return);
  auto* codigo = Achar<QLineEdit>(&tela, "ed_ProdutoID");
  ASSERT_TRUE(ProcessarAte([&] { return codigo->hasFocus(); }, 2s));

  // A product refused keeps the code; a good one goes to the value.
  Digitar(codigo, "40");
  Tecla(codigo, Qt::Key_Return);
  EXPECT_EQ(dialogos.Ultimo(), "produto esta inativo");
  EXPECT_TRUE(codigo->hasFocus());
  // Empties the field so that 10 is not mixed with the refused 40.
  codigo->clear();
  Digitar(codigo, "10");
  Tecla(codigo, Qt::Key_Return);
  auto* valor = Achar<QLineEdit>(&tela, "edtValor");
  ASSERT_TRUE(ProcessarAte([&] { return valor->hasFocus(); }, 2s));
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edt_descricao")->text(), "ARROZ 5KG");
  // The typed value must replace whatever the field already holds, not join it.
  valor->selectAll();
  Digitar(valor, "1.234,50");
  Tecla(valor, Qt::Key_Return);
  auto* inserir = Achar<QPushButton>(&tela, "bt_inserir");
  ASSERT_TRUE(ProcessarAte([&] { return inserir->hasFocus(); }, 2s));
  Tecla(inserir, Qt::Key_Return);
  auto* grade = Achar<QTableWidget>(&tela, "gridItens");
  ASSERT_EQ(grade->rowCount(), 1);
  EXPECT_EQ(grade->item(0, 1)->text(), "ARROZ 5KG");
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edtTotal")->text(), "R$ 1.234,50");
  EXPECT_TRUE(codigo->hasFocus());
  GuardarImagem(&tela, "devolucao_sem_origem");

  // F6 again while the server takes its time: one save, its receipt, the
  // screen closed.
  devserver::TFalha lenta;
  lenta.rota = "vendas/devolucao-sem-origem";
  lenta.atrasoMs = 400;
  // The 400 ms delay has to be set before F6, as it keeps the first save open long enough for the
  // second key at 100 ms.
  servidor->DefinirFalha(lenta);
  dialogos.Responder({false});
  bool segundaVez = false;
  QTimer::singleShot(100, [&] {
    // Records that the screen was still open when the second F6 went out; otherwise a count of one
    // request would prove nothing. The key goes to the form itself if no widget has the focus.
    segundaVez = tela.isVisible();
    if (segundaVez) QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &tela, Qt::Key_F6);
  });
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s));
  EXPECT_TRUE(segundaVez);
  EXPECT_EQ(servidor->Contar("vendas/devolucao-sem-origem"), 1);
  auto corpo = devserver::json::parse(servidor->Recebidas("vendas/devolucao-sem-origem").at(0).corpo);
  EXPECT_EQ(corpo["cliente_id"], 1);
  EXPECT_EQ(corpo["vendedor_id"], 8);
  // The typed 1.234,50 reaches the server as the number 1234.5: the thousands dot is dropped and
  // the comma becomes the decimal point.
  EXPECT_DOUBLE_EQ(corpo["total_devolucao"].get<double>(), 1234.5);
  // The title is printed with spaced letters, and the search stops before the accented ones, so
  // their encoding does not matter.
  EXPECT_NE(loja.banco.Pasta().Ler("impressora.prn").find("D E V O L U"), std::string::npos);
}

TEST_F(TelaDevolucaoSemOrigem, EscPerguntaAntesDeFechar) {
  TfrmDevolucaoSemOrigem tela;
  tela.show();
  tela.activateWindow();
  ASSERT_TRUE(ProcessarAte([&] { return tela.isActiveWindow(); }, 2s));
  // The answer is queued before the key because Esc raises the question at once. A no keeps the
  // screen open; the later yes closes it.
  dialogos.Responder({false});
  TeclarNoFoco(Qt::Key_Escape);
  EXPECT_TRUE(tela.isVisible());
  EXPECT_EQ(dialogos.Ultimo(), "Cancelar Operacao");
  dialogos.Responder({true});
  TeclarNoFoco(Qt::Key_Escape);
  EXPECT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 2s));
  // Leaving through Esc must not send a return to the server.
  EXPECT_EQ(servidor->Contar("vendas/devolucao-sem-origem"), 0);
}
