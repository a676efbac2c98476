// The withdrawal/supply and closing dialogs driven by keys against the
// stand-in back end; with PDV_IMAGENS_GUI set to a folder, each page is
// saved there as a PNG.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <QTimer>
#include <QtTest/QTest>

#include "caixa_fixture.h"
#include "dialogos.qt.h"
#include "controller.caixa.h"
#include "frame.cliente.localiza.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "uf_fechamentoCaixa.h"
#include "uf_saidaCaixa.h"

using namespace std::chrono_literals;
using devserver::json;

namespace {

QString Texto(QObject* raiz, const char* nome) { return Achar<QLabel>(raiz, nome)->text(); }

// Adds to the till fixture what a screen with background requests needs: a teardown that waits for
// the workers, and a way to make one route slow. The database, the server and the recorded dialogs
// that the tests use come from TCaixaTeste.
class TelaCaixa : public TCaixaTeste {
 protected:
  // The wait uses EXPECT and not ASSERT: after a timeout of 20 s the failure is recorded, but the
  // base teardown below still runs. An ASSERT would return here and skip it.
  void TearDown() override {
    // Every request handed to a worker came back before the store goes.
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
    TCaixaTeste::TearDown();
  }

  // The server takes this long to answer the route.
  void Demorar(const std::string& rota, int ms) {
    // Only the route and the delay are set. Status and body keep their defaults, and the tests
    // that use this still get the route's normal answer, just later.
    devserver::TFalha f;
    f.rota = rota;
    f.atrasoMs = ms;
    servidor->DefinirFalha(f);
  }
};

}  // namespace

// Code, Enter, amount, remark, then F6 twice while the server takes its
// time: one movement, its receipt, one reprint question, the dialog closed.
TEST_F(TelaCaixa, SangriaPeloTeclado) {
  int64_t id = CaixaAberto("100,00");
  // The printer port is a file in the test's folder, so the receipt can be read back at the end.
  Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  Tf_saidaCaixa tela("sangria", std::to_string(id));
  Mostrar(&tela);
  EXPECT_EQ(tela.windowTitle(), "Sangria de Caixa");
  QLineEdit* codigo = tela.findChild<TframePessoaGet*>("framePessoa")->CampoCodigo();
  EXPECT_TRUE(codigo->hasFocus());
  EXPECT_EQ(Texto(&tela, "lbl_pessoa"), "Relacionado");

  Digitar(codigo, "3");
  Tecla(codigo, Qt::Key_Return);
  auto* valor = Achar<QLineEdit>(&tela, "edt_valor");
  // Enter looks the person up and then moves the focus to the amount. This is an ASSERT because
  // the keys that follow would make no sense with the focus elsewhere.
  ASSERT_TRUE(ProcessarAte([valor] { return valor->hasFocus(); }, 2s));
  EXPECT_EQ(tela.findChild<QLineEdit*>("edt_name")->text(), "Joana Tesoureira");
  Digitar(valor, "30,00");
  Tecla(valor, Qt::Key_Return);
  auto* obs = Achar<QPlainTextEdit>(&tela, "mm_obs");
  EXPECT_TRUE(obs->hasFocus());
  Digitar(obs, "deposito");
  GuardarImagem(&tela, "sangria");

  // The 400 ms hold the answer back long enough for the waiting state to be checked and the second
  // F6 to be pressed while the first request is still open.
  Demorar("financeiro/checkout/{id}/sangria", 400);
  dialogos.Limpar();
  // The No answers the reprint question that comes after the movement is accepted.
  dialogos.Responder({false});
  Tecla(obs, Qt::Key_F6);
  // Checked with no event processing in between, so the dialog must already be waiting when the
  // key handler returns. Button and label follow from the same state.
  EXPECT_TRUE(tela.Aguardando());
  EXPECT_FALSE(Achar<QPushButton>(&tela, "bt_confirma")->isEnabled());
  EXPECT_TRUE(Achar<QLabel>(&tela, "lbl_aguarde")->isVisible());
  GuardarImagem(&tela, "sangria_aguardando");
  Tecla(obs, Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s));
  EXPECT_EQ(tela.result(), QDialog::Accepted);
  auto recebidas = servidor->Recebidas("financeiro/checkout/{id}/sangria");
  ASSERT_EQ(recebidas.size(), 1u);
  // Both sides are parsed, so key order and number format do not matter. The typed "3" and "30,00"
  // must arrive as the numbers 3 and 30.
  EXPECT_EQ(json::parse(recebidas[0].corpo),
            json::parse(R"({"pessoa_id":3,"valor":30.0,"obs":"deposito","empresa_id":1})"));
  // Comparing the whole list also proves that no error message was shown along the way.
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Reemprimir Sangria?"});
  EXPECT_NE(banco->Pasta().Ler("impressora.prn").find("S A N G R I A"), std::string::npos);
}

// An unknown code keeps the focus in the field; an empty amount is refused
// before anything is sent; the server's failure keeps the dialog open.
TEST_F(TelaCaixa, SuprimentoRecusado) {
  int64_t id = CaixaAberto("100,00");
  Tf_saidaCaixa tela("suprimento", std::to_string(id));
  Mostrar(&tela);
  EXPECT_EQ(tela.windowTitle(), "Suprimento de Caixa");
  QLineEdit* codigo = tela.findChild<TframePessoaGet*>("framePessoa")->CampoCodigo();
  Digitar(codigo, "999");
  Tecla(codigo, Qt::Key_Return);
  Processar();
  EXPECT_TRUE(codigo->hasFocus());
  // Digitar adds to the text already there, so without this the next lookup would not be for "1".
  codigo->clear();
  Digitar(codigo, "1");
  Tecla(codigo, Qt::Key_Return);
  auto* valor = Achar<QLineEdit>(&tela, "edt_valor");
  ASSERT_TRUE(ProcessarAte([valor] { return valor->hasFocus(); }, 2s));
  dialogos.Limpar();
  // The amount is still empty here. One message and no request show that the check is made before
  // anything goes to the server.
  Tecla(valor, Qt::Key_F6);
  EXPECT_EQ(dialogos.Textos().size(), 1u);
  EXPECT_EQ(servidor->Recebidas("financeiro/checkout/{id}/suprimento").size(), 0u);

  devserver::TFalha f;
  f.rota = "financeiro/checkout/{id}/suprimento";
  f.status = 500;
  // A plain text body, not JSON: the message expected below shows it as it came, after the fixed
  // connection text.
  f.corpo = "erro no banco";
  servidor->DefinirFalha(f);
  // The x is dropped, one decimal separator remains of the two typed, and the 5 would be a third
  // decimal, which leaves 20,00.
  Digitar(valor, "2x0.,005");  // only digits and two decimals take
  EXPECT_EQ(valor->text(), "20,00");
  dialogos.Limpar();
  Tecla(valor, Qt::Key_F6);
  // Waits for the end of the request and not for the dialog to close, because after a failure it
  // has to stay open with its button enabled again.
  ASSERT_TRUE(ProcessarAte([&] { return !tela.Aguardando(); }, 10s));
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"#004 Verifique sua conexão com internet: erro no banco"});
  EXPECT_TRUE(tela.isVisible());
  EXPECT_TRUE(Achar<QPushButton>(&tela, "bt_confirma")->isEnabled());

  // Esc in an empty code closes the dialog without opening the search.
  Tf_saidaCaixa outra("suprimento", std::to_string(id));
  Mostrar(&outra);
  dialogos.Limpar();
  Tecla(outra.findChild<TframePessoaGet*>("framePessoa")->CampoCodigo(), Qt::Key_Escape);
  Processar();
  EXPECT_FALSE(outra.isVisible());
  EXPECT_TRUE(dialogos.ModaisAbertos().empty());
}

// The day of the issue: opening 100, a cash sale of 50, supply 20 and
// withdrawal 30; 130 counted. One PUT for a double F6, the comparison page
// in colours, final remarks sent.
TEST_F(TelaCaixa, FechamentoComComparacao) {
  int64_t id = CaixaAberto("100,00");
  VendaNoCaixa(1, json::array({{{"tipo_liquidacao", "efetivo"}, {"valor", 50}}}));
  // Sent through the controller without the dialog. Both must succeed, since the expected cash
  // further down is computed from them.
  ASSERT_TRUE(EnviarSaidaCaixa(std::to_string(id), "suprimento", CorpoSaidaCaixa("3", "20,00", "")).Ok);
  ASSERT_TRUE(EnviarSaidaCaixa(std::to_string(id), "sangria", CorpoSaidaCaixa("3", "30,00", "")).Ok);

  Tf_fechamentoCaixa tela;
  Mostrar(&tela);
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Fechamento de Caixa");
  auto* efetivo = Achar<QLineEdit>(&tela, "edt_efetivo");
  EXPECT_TRUE(efetivo->hasFocus());
  const char* campos[] = {"edt_efetivo", "edt_vale", "edt_debito", "edt_credito"};
  const char* valores[] = {"130,00", "0", "25,50", "0"};
  // The array order is the order in which Enter walks the fields: each turn checks that the
  // previous Enter brought the focus here before it types.
  for (int i = 0; i < 4; ++i) {
    auto* e = Achar<QLineEdit>(&tela, campos[i]);
    EXPECT_TRUE(e->hasFocus()) << campos[i];
    EXPECT_EQ(e->text(), "0,00") << campos[i] << ": an untouched field is a zero, not a grey blank";
    Digitar(e, valores[i]);
    Tecla(e, Qt::Key_Return);
  }
  auto* obs = Achar<QPlainTextEdit>(&tela, "mm_observacao");
  EXPECT_TRUE(obs->hasFocus());
  Digitar(obs, "conferido");
  GuardarImagem(&tela, "fechamento_valores");

  // Keeps the PUT open for 300 ms so that the second F6 falls inside the wait. The count of one
  // PUT below depends on it.
  Demorar("financeiro/checkout/{id}/fechar", 300);
  Tecla(obs, Qt::Key_F6);
  Tecla(obs, Qt::Key_F6);
  auto* paginas = Achar<QStackedWidget>(&tela, "paginas");
  ASSERT_TRUE(ProcessarAte([&] { return paginas->currentIndex() == 1; }, 10s)) << dialogos.Ultimo();
  EXPECT_EQ(servidor->Contar("financeiro/checkout/{id}/fechar", "PUT"), 1);
  EXPECT_EQ(tela.CaixaServidorId, std::to_string(id));
  // Expected cash is 100 + 50 + 20 - 30 = 140. With 130 counted the difference is 130 - 140 = -10,
  // shown as missing and on light red.
  EXPECT_EQ(Texto(&tela, "pnl_esperado_dinheiro"), "R$ 140,00");
  EXPECT_EQ(Texto(&tela, "pnl_informado_dinheiro"), "R$ 130,00");
  EXPECT_EQ(Texto(&tela, "pnl_status_dinheiro"), "Falta R$ -10,00");
  EXPECT_EQ(Achar<QLabel>(&tela, "pnl_status_dinheiro")->palette().color(QPalette::Window), QColor(252, 181, 181));
  // No debit sale was made, so the 25,50 typed is all surplus. Credit has 0 against 0 and reads OK
  // on green.
  EXPECT_EQ(Texto(&tela, "pnl_status_debito"), "Sobra R$ 25,50");
  EXPECT_EQ(Texto(&tela, "pnl_status_credito"), "OK ");
  EXPECT_EQ(Achar<QLabel>(&tela, "pnl_status_credito")->palette().color(QPalette::Window), QColor(204, 237, 218));
  EXPECT_EQ(banco->Valor("select status from financeiro_caixa"), "F");
  // The server took the closing, so nothing is queued for synchronisation. The offline test below
  // expects one row here instead.
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
  GuardarImagem(&tela, "fechamento_comparacao");

  // 100,004 against 100,00 reads green "OK ".
  auto* status = Achar<QLabel>(&tela, "pnl_status_vale");
  // The difference of 0,004 is under one cent and must not show as a surplus. Calling the static
  // method directly spares closing a second till.
  Tf_fechamentoCaixa::CompararValores(status, ParaCurrency(100.004), ParaCurrency(100));
  EXPECT_EQ(status->text(), "OK ");
  EXPECT_EQ(status->palette().color(QPalette::Window), QColor(204, 237, 218));

  auto* enviar = Achar<QPushButton>(&tela, "bt_enviar");
  auto* consideracoes = Achar<QPlainTextEdit>(&tela, "mm_consideracoes");
  EXPECT_TRUE(consideracoes->hasFocus());
  // Blanks alone count as no remark. They stay in the field, so the next text is added after them
  // and the body carries three leading blanks: the check ignores them, but the text is sent
  // untrimmed.
  Digitar(consideracoes, "   ");
  dialogos.Limpar();
  enviar->setFocus();
  Tecla(enviar, Qt::Key_Return);  // Enter presses the focused button
  EXPECT_EQ(dialogos.Ultimo(), "Nenhuma Informação para ser enviado");
  Digitar(consideracoes, "faltaram 10 reais");
  enviar->click();
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s));
  EXPECT_EQ(dialogos.Ultimo(), "Informativo enviado com sucesso");
  auto obsRecebida = servidor->Recebidas("financeiro/checkout/{id}/dadosadicionais");
  // One request in all, so the attempt with blanks sent nothing.
  ASSERT_EQ(obsRecebida.size(), 1u);
  EXPECT_EQ(json::parse(obsRecebida[0].corpo)["obs"], "   faltaram 10 reais");
}

// Unreachable: closed here and queued, the message, the dialog closed. A
// refusal: its message, the dialog and the till stay.
TEST_F(TelaCaixa, FechamentoSemServidorERecusado) {
  CaixaAberto("100,00");
  devserver::TFalha f;
  f.rota = "financeiro/checkout/{id}/fechar";
  f.status = 422;
  f.corpo = R"({"msg":"Existem vendas pendentes neste caixa"})";
  // The refusal is used up by the first F6, so it cannot answer a later request.
  f.vezes = 1;
  servidor->DefinirFalha(f);
  Tf_fechamentoCaixa tela;
  Mostrar(&tela);
  auto* efetivo = Achar<QLineEdit>(&tela, "edt_efetivo");
  for (const char* nome : {"edt_efetivo", "edt_vale", "edt_debito", "edt_credito"})
    Achar<QLineEdit>(&tela, nome)->setText("0");
  Tecla(efetivo, Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.Aguardando(); }, 10s));
  // The text is the "msg" field of the JSON body, not the raw body.
  EXPECT_EQ(dialogos.Ultimo(), "Existem vendas pendentes neste caixa");
  EXPECT_TRUE(tela.isVisible());
  EXPECT_EQ(banco->Valor("select status from financeiro_caixa"), "A");

  // The same dialog is used again: the refusal left the till open with status "A", so a second F6
  // can still close it, this time without a server.
  ServidorForaDoAr();
  Tecla(efetivo, Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 15s));
  EXPECT_EQ(dialogos.Ultimo(), "Caixa Fechado OFF Line Sem Conexão com servidor");
  EXPECT_EQ(banco->Valor("select status from financeiro_caixa"), "F");
  EXPECT_EQ(banco->Contar("sincronizacao"), 1);
}

// The session's till actions open the real screens by name, with the
// caption of the kind and centred as the program's modal forms are.
TEST_F(TelaCaixa, AbertasPeloNome) {
  int64_t id = CaixaAberto("100,00");
  RegistrarTelas();
  TDialogosQt qt;
  // The real Qt dialogs replace the recording ones, so the session's calls open actual modal
  // windows.
  InstalarDialogos(&qt);
  std::vector<std::string> vistas;
  // Must be called before each session action. The action blocks in the modal window's own event
  // loop, and the zero timer queued here runs inside that loop, records the window and closes it.
  // Without it the call would not return.
  auto Fechar = [&vistas] {
    QTimer::singleShot(0, [&vistas] {
      QWidget* tela = EsperarModal();
      ASSERT_NE(tela, nullptr);
      vistas.push_back(tela->objectName().toStdString() + " " + tela->windowTitle().toStdString());
      // Kind and till id exist only on the withdrawal and supply screen, so the closing screen
      // adds just its name and title.
      if (auto* s = qobject_cast<Tf_saidaCaixa*>(tela)) vistas.back() += " " + s->Tipo + " " + s->CaixaId;
      EXPECT_FALSE(tela->windowFlags() & Qt::WindowMaximizeButtonHint);
      tela->close();
    });
  };
  Fechar();
  Sessao->SangriaCaixa();
  Fechar();
  Sessao->SuprimentoCaixa();
  Fechar();
  Sessao->FecharCaixa();
  // Put back before the local Qt dialogs object is destroyed at the end of the test, so that no
  // pointer to it stays installed.
  InstalarDialogos(&dialogos);
  std::string caixa = std::to_string(id);
  EXPECT_EQ(vistas, (std::vector<std::string>{"Tf_saidaCaixa Sangria de Caixa sangria " + caixa,
                                              "Tf_saidaCaixa Suprimento de Caixa suprimento " + caixa,
                                              "Tf_fechamentoCaixa Talmera :: Fechamento de Caixa"}));
}
