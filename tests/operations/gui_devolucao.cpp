// The returns screens driven by keys against the stand-in back end: the
// list and its first search; the return without sale (customer,
// salesperson, a piece by code and value, F6). With PDV_IMAGENS_GUI set to
// a folder, the screens are saved there as PNGs.
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <QComboBox>
#include <QDate>
#include <QLabel>

#include "../sale/venda_loja.h"
#include "caixa_fixture.h"
#include "frame.empresa.h"
#include "frame.status.h"
#include "relogio.h"
#include "view.devolucao.criar.h"
#include "view.devolucao.filtrar.h"
#include "view.devolucao.pesquisaProdutos.h"
#include "view.devolucao.selecao.h"
#include "dialogos_roteiro.h"
#include "frame.cliente.localiza.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "servidor_local.h"
#include "ufrmDevolucaoSemOrigem.h"

using namespace std::chrono_literals;
using devserver::json;

namespace {

// Fixture for the return without sale: a VendaLoja database and a local server made to know the
// same terminal. SetUp writes the server's lines and the terminal's section into conf.ini and puts
// the terminal's token in the database, so a test can drive the screen by keys and then read what
// the server received and what went to the printer file.
class TelaDevolucaoSemOrigem : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistrarTelas();
    servidor = IniciarServidorLocal();
    // One terminal feeds both the conf.ini section and the token stored below, so the two describe
    // the same terminal to the server.
    const auto terminal = servidor->Terminais().at(0);
    loja.banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + "tempo_total=10\n" +
                                                SecaoTerminal(terminal));
    // No where clause: every row of zub_pdv takes this token, whichever terminal the store
    // database holds.
    loja.banco.Executar("update zub_pdv set token_remoto = '" + terminal.token + "'");
    // An existing table is left as it is, columns included; the create matters only when the store
    // database has none.
    loja.banco.Executar(
        "create table if not exists parametros_devolucao (id integer, msg_report text, devolucao_display text)");
    // Every person becomes active, customer and salesperson at once, so codes 1 and 8 typed in
    // AteOCodigo do not depend on the roles the seed gave them.
    loja.banco.Executar("update pessoas set ativo = 'true', cliente = 'true', colaborador = 'true'");
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
    // The printer port is a plain file in the test's folder, which lets a test read the receipt
    // back as text.
    Sessao->ConfigImpressora.Put("porta", loja.banco.Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  }
  void TearDown() override {
    // Background jobs may still use the server and the database, and the members are destroyed
    // right after TearDown, so the count has to reach zero first. A job that outlives the 20 s is
    // reported as a failure.
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
  }

  // Customer 1 and salesperson 8 by the keyboard, from the customer's code
  // to the product code: that field, or null when the focus never got there.
  static QLineEdit* AteOCodigo(TfrmDevolucaoSemOrigem& tela, QLineEdit* cliente) {
    Digitar(cliente, "1");
    Tecla(cliente, Qt::Key_Return);
    QLineEdit* vendedor = tela.findChild<TframePessoaGet*>("frameVendedor")->CampoCodigo();
    // The focus on the salesperson's field is the sign that the customer's code was accepted;
    // typing before it would hide a refusal. After 2 s without it the caller gets null and stops
    // on its ASSERT_NE.
    if (!ProcessarAte([&] { return vendedor->hasFocus(); }, 2s)) return nullptr;
    Digitar(vendedor, "8");
    Tecla(vendedor, Qt::Key_Return);
    auto* codigo = Achar<QLineEdit>(&tela, "ed_ProdutoID");
    return ProcessarAte([&] { return codigo->hasFocus(); }, 2s) ? codigo : nullptr;
  }

  // Members are destroyed in reverse order: the server goes first and the store database last.
  VendaLoja loja;
  TDialogosRoteiro dialogos;
  std::unique_ptr<devserver::TServidor> servidor;
};

}  // namespace

// Goes from the customer to F6 by keys alone, checking where the focus lands after each one
// because the next key depends on it. The second half presses F6 twice during a slow save and
// counts the requests.
TEST_F(TelaDevolucaoSemOrigem, PecaPeloTecladoEGravarComF6) {
  TfrmDevolucaoSemOrigem tela;
  ASSERT_TRUE(Mostrar(&tela));
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Devolução sem Origem");
  QLineEdit* cliente = tela.findChild<TframePessoaGet*>("frameCliente")->CampoCodigo();
  EXPECT_TRUE(cliente->hasFocus());
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edtValor")->text(), "0,00");

  QLineEdit* codigo = AteOCodigo(tela, cliente);
  ASSERT_NE(codigo, nullptr);

  // A product refused keeps the code; a good one goes to the value.
  Digitar(codigo, "40");
  Tecla(codigo, Qt::Key_Return);
  // Checked with no wait: the refusal must have been shown by the time the key press returns.
  EXPECT_EQ(dialogos.Ultimo(), "produto esta inativo");
  EXPECT_TRUE(codigo->hasFocus());
  // The refused code is still in the field, so without this the next digits could join it and ask
  // for 4010 instead of 10.
  codigo->clear();
  Digitar(codigo, "10");
  Tecla(codigo, Qt::Key_Return);
  auto* valor = Achar<QLineEdit>(&tela, "edtValor");
  ASSERT_TRUE(ProcessarAte([&] { return valor->hasFocus(); }, 2s));
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edt_descricao")->text(), "ARROZ 5KG");
  // The field already holds "0,00"; selecting it makes the typed value replace that text instead
  // of mixing with it.
  valor->selectAll();
  // Dot for thousands and comma for decimals: the total must show "R$ 1.234,50" and the request
  // must carry the number 1234.5.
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
  // The delay must outlast the 100 ms timer below: the first F6 goes at about 0 ms, the second at
  // about 100 ms, and the answer comes only from 400 ms on.
  lenta.atrasoMs = 400;
  servidor->DefinirFalha(lenta);
  dialogos.Responder({false});
  // Guards the count of one save: had the screen closed before the timer fired, no second F6 would
  // be sent and that count would prove nothing.
  bool segundaVez = false;
  // Armed before the first F6, so that it fires while that save is being waited for. The key goes
  // to the screen itself when no widget has the focus.
  QTimer::singleShot(100, [&] {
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
  EXPECT_DOUBLE_EQ(corpo["total_devolucao"].get<double>(), 1234.5);
  EXPECT_NE(loja.banco.Pasta().Ler("impressora.prn").find("D E V O L U"), std::string::npos);
}

// A save the server refuses keeps the screen and its pieces: the refusal is
// shown, nothing reads as saved, and F6 once the cause is gone saves them.
TEST_F(TelaDevolucaoSemOrigem, RecusaMantemATelaEAsPecas) {
  TfrmDevolucaoSemOrigem tela;
  ASSERT_TRUE(Mostrar(&tela));
  QLineEdit* cliente = tela.findChild<TframePessoaGet*>("frameCliente")->CampoCodigo();
  QLineEdit* codigo = AteOCodigo(tela, cliente);
  ASSERT_NE(codigo, nullptr);
  Digitar(codigo, "10");
  Tecla(codigo, Qt::Key_Return);
  auto* valor = Achar<QLineEdit>(&tela, "edtValor");
  ASSERT_TRUE(ProcessarAte([&] { return valor->hasFocus(); }, 2s));
  valor->selectAll();
  Digitar(valor, "27,90");
  Tecla(valor, Qt::Key_Return);
  auto* inserir = Achar<QPushButton>(&tela, "bt_inserir");
  ASSERT_TRUE(ProcessarAte([&] { return inserir->hasFocus(); }, 2s));
  Tecla(inserir, Qt::Key_Return);
  auto* grade = Achar<QTableWidget>(&tela, "gridItens");
  ASSERT_EQ(grade->rowCount(), 1);

  // While this fault stands, the save route answers 422 with a body whose msg is the text the
  // screen has to show.
  devserver::TFalha recusa;
  recusa.rota = "vendas/devolucao-sem-origem";
  recusa.status = 422;
  recusa.corpo = R"({"msg":"Sem caixa aberto"})";
  servidor->DefinirFalha(recusa);
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return dialogos.Mostrou("Sem caixa aberto"); }, 10s)) << dialogos.Ultimo();
  // One more turn of the event loop, so that a close queued behind the message would take effect
  // before the screen is checked.
  QApplication::processEvents();
  EXPECT_TRUE(tela.isVisible());
  // Rejected is also the result a QDialog starts with, so this shows that nothing accepted the
  // screen; the visibility check shows that it is still open.
  EXPECT_EQ(tela.result(), QDialog::Rejected);
  EXPECT_EQ(grade->rowCount(), 1);
  EXPECT_TRUE(Achar<QPushButton>(&tela, "bt_gravar")->isEnabled());

  // Nothing is typed again between the two F6, so what the second one saves is what the refusal
  // left on the screen.
  servidor->LimparFalhas();
  dialogos.Responder({false});
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s)) << dialogos.Ultimo();
  EXPECT_EQ(tela.result(), QDialog::Accepted);
  // The refused request counts too: one answered with 422 and one accepted make 2.
  EXPECT_EQ(servidor->Contar("vendas/devolucao-sem-origem"), 2);
}

// Esc closes the screen only after a yes: the same key is answered no, then yes, and neither way
// may send a save.
TEST_F(TelaDevolucaoSemOrigem, EscPerguntaAntesDeFechar) {
  TfrmDevolucaoSemOrigem tela;
  ASSERT_TRUE(Mostrar(&tela));
  // The answer is queued before the key, because the question opens and is answered while the key
  // is being handled.
  dialogos.Responder({false});
  TeclarNoFoco(Qt::Key_Escape);
  EXPECT_TRUE(tela.isVisible());
  EXPECT_EQ(dialogos.Ultimo(), "Cancelar Operacao");
  dialogos.Responder({true});
  TeclarNoFoco(Qt::Key_Escape);
  EXPECT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 2s));
  EXPECT_EQ(servidor->Contar("vendas/devolucao-sem-origem"), 0);
}

namespace {

// Fixture for the list, the return of a sale and the sale search, on top of the database, server
// and scripted dialogs that TCaixaTeste provides.
class TelaDevolucoes : public TCaixaTeste {
 protected:
  void SetUp() override {
    TCaixaTeste::SetUp();
    RegistrarTelas();
  }
  void TearDown() override {
    // The jobs end before the base is torn down, since they may still use what it releases.
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
    TCaixaTeste::TearDown();
  }
};

}  // namespace

// No search until the typing pause after showing; then one, with today's
// period, active returns and the first company.
TEST_F(TelaDevolucoes, ListaPesquisaUmaVezDepoisDaPausa) {
  Tf_devolucaoFiltrar tela;
  ASSERT_TRUE(Mostrar(&tela));
  EXPECT_EQ(tela.windowTitle(), "Talmera : Devolução");
  // Showing the screen must not search by itself; the first search comes from the pause, which the
  // next wait allows up to 3 s.
  EXPECT_EQ(tela.Pesquisas(), 0);
  EXPECT_TRUE(Achar<QLineEdit>(&tela, "edt_nome")->hasFocus());
  EXPECT_FALSE(Achar<QPushButton>(&tela, "b_editar")->isVisible());
  ASSERT_TRUE(ProcessarAte([&] { return tela.Pesquisas() == 1; }, 3s));
  // Extra time for a second search to show up, such as one started by a filter receiving its
  // initial value.
  Processar(std::chrono::milliseconds(800));
  EXPECT_EQ(tela.Pesquisas(), 1);
  auto pedidos = servidor->Recebidas("vendas/devolucao/listar");
  ASSERT_EQ(pedidos.size(), 1u);
  const std::string hoje = FormatDateTime("yyyy-mm-dd", Date());
  // Parsed objects are compared, so the order of the keys is free but a missing or additional
  // filter fails the test.
  EXPECT_EQ(json::parse(pedidos[0].corpo), json::parse(R"({"ativo":true,"emissao_inicial":")" + hoje +
                                                       R"(","emissao_final":")" + hoje +
                                                       R"(","empresa_devolucao":["1"],"n_cliente":""})"));
  auto* grade = Achar<QTableWidget>(&tela, "grid");
  EXPECT_GE(grade->rowCount(), 1);
  EXPECT_EQ(Achar<QLabel>(&tela, "lbl_status0")->text(),
            "Registro(s) Encontrado(s):" + QString::number(grade->rowCount()));
  EXPECT_TRUE(Achar<QLabel>(&tela, "lbl_status1")->text().startsWith("Registro(s) devolução(s):R$ "));
  GuardarImagem(&tela, "devolucoes");

  // Cancelled ones on a change of status; F4 searches again.
  Achar<QComboBox>(tela.findChild<TFrame2*>("frameStatus"), "cb_status")->setCurrentIndex(1);
  // The change of status is given time to search, while F4 below is counted at once, with no wait.
  ASSERT_TRUE(ProcessarAte([&] { return tela.Pesquisas() == 2; }, 2s));
  EXPECT_FALSE(json::parse(servidor->Recebidas("vendas/devolucao/listar").back().corpo)["ativo"].get<bool>());
  TeclarNoFoco(Qt::Key_F4);
  EXPECT_EQ(tela.Pesquisas(), 3);
}

// Every action of the list has its key, told on its button, and runs from
// the list: print and cancel the selected return, the return without a
// sale.
TEST_F(TelaDevolucoes, ListaAcoesPeloTeclado) {
  // This fixture's table lacks the column, unlike the one created by the other fixture. Adding a
  // column that already exists is an SQL error, so this runs once per database.
  banco->Executar("alter table parametros_devolucao add column devolucao_display text");
  Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  Tf_devolucaoFiltrar tela;
  ASSERT_TRUE(Mostrar(&tela));
  ASSERT_TRUE(ProcessarAte([&] { return tela.Pesquisas() == 1; }, 3s));
  ASSERT_GE(Achar<QTableWidget>(&tela, "grid")->rowCount(), 1);
  bool semOrigemAberta = false;
  // One row per action: the key, its button and legend, what to set up just before the key, and
  // the effect to wait for. The cases share one screen and its counters, so F4 comes first: the
  // opening search plus its own make exactly 2, before another action can add to them.
  const struct {
    int tecla;
    const char* botao;
    const char* legenda;
    std::function<void()> preparar;
    std::function<bool()> aconteceu;
  } casos[] = {
      {Qt::Key_F4, "b_localizar", "Buscar (F4)", [] {}, [&] { return tela.Pesquisas() == 2; }},
      {Qt::Key_F9, "b_localizar1", "Imprimir (F9)", [] {},
       [&] { return servidor->Contar("vendas/devolucao/{id}/report") == 1; }},
      {Qt::Key_F8, "b_Inativar", "Inativar (F8)", [&] { dialogos.ResponderTexto(std::string("engano")); },
       [&] { return servidor->Contar("vendas/devolucao/{id}", "DELETE") == 1; }},
      {Qt::Key_F6, "b_novo1", "Devolução sem Origem (F6)",
       [&] {
         // Armed before F6, because a modal screen holds the key press until it closes. The queued
         // yes answers the question asked on leaving. The cast reaches reject through QDialog's
         // public declaration; the call is virtual, so an override still runs.
         AoAbrirModal<TfrmDevolucaoSemOrigem>([&](TfrmDevolucaoSemOrigem* w) {
           semOrigemAberta = true;
           dialogos.Responder({true});
           static_cast<QDialog*>(w)->reject();
         });
       },
       [&] { return semOrigemAberta; }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.legenda);
    EXPECT_EQ(Achar<QPushButton>(&tela, c.botao)->text(), c.legenda);
    // Down from the filter selects the first row, as a cashier picks one.
    auto* nome = Achar<QLineEdit>(&tela, "edt_nome");
    // Repeated for each case, since the previous action may have refilled the grid or moved the
    // focus, and F9 and F8 need a selected return.
    nome->setFocus();
    Tecla(nome, Qt::Key_Down);
    c.preparar();
    TeclarNoFoco(c.tecla);
    EXPECT_TRUE(ProcessarAte(c.aconteceu, 5s));
  }
  // This button is checked by its legend alone; its key is not pressed here.
  EXPECT_EQ(Achar<QPushButton>(&tela, "b_novo")->text(), "Novo (F5)");
}

// The sale by its number, the selection on it (a row ticked takes what is
// left), the item in the return with its total, F6: saved and printed.
TEST_F(TelaDevolucoes, DevolucaoDeUmaVendaPeloTeclado) {
  banco->Executar("alter table parametros_devolucao add column devolucao_display text");
  Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  // The seeded sale of three shirts (one returned before).
  httplib::Client c(servidor->UrlBase());
  // The test asks the server directly for the sale's number, with a token of its own for user 2 on
  // this terminal. The wide period makes the date of the seeded sale irrelevant.
  auto r = c.Post("/api/v1/vendas/devolucao/listarvendas",
                  {{"Authorization", "Bearer " + servidor->EmitirToken(2, terminal.id)}},
                  R"({"emissao_inicial":"2000-01-01","emissao_final":"2999-12-31","produto_id":"100"})", "application/json");
  ASSERT_TRUE(r && r->status == 200);
  const json vendas = json::parse(r->body);
  const std::string venda = std::to_string(vendas["resultado"][0]["venda_id"].get<int64_t>());

  Tf_devolucaoCriar tela;
  tela.resize(1366, 768);
  ASSERT_TRUE(Mostrar(&tela));
  auto* protocolo = Achar<QLineEdit>(&tela, "ed_protocolo");
  EXPECT_TRUE(protocolo->hasFocus());
  EXPECT_FALSE(Achar<QWidget>(&tela, "pnlItens")->isVisible());
  EXPECT_FALSE(Achar<QPushButton>(&tela, "bt_confirmar")->isEnabled());
  // Enter with the number it had on entering loads nothing.
  Tecla(protocolo, Qt::Key_Return);
  EXPECT_EQ(servidor->Contar("vendas/devolucao/venda/{venda_id}"), 0);

  bool selecaoVista = false;
  // The selection opens as a modal window during the Enter below, so its keys must be scheduled
  // beforehand. If it is not open when the timer fires, selecaoVista stays false and the check
  // after the wait fails.
  QTimer::singleShot(300, [&] {
    auto* sel = qobject_cast<Tf_devolucaoSeleciona*>(QApplication::activeModalWidget());
    if (!sel) return;
    selecaoVista = true;
    EXPECT_EQ(sel->windowTitle(), "Talmera :: Seleciona Itens");
    auto* grade = Achar<QTableWidget>(sel, "gridSelecao");
    // The row is found by its product code in column 1, not by position; the tick goes in column
    // 0.
    for (int i = 0; i < grade->rowCount(); ++i)
      if (grade->item(i, 1)->text() == "100") grade->item(i, 0)->setCheckState(Qt::Checked);
    GuardarImagem(sel, "devolucao_selecao");
    QTest::keyClick(sel, Qt::Key_F6);
  });
  Digitar(protocolo, QString::fromStdString(venda));
  Tecla(protocolo, Qt::Key_Return);
  // Both conditions are needed: the sale loaded, and the selection closed so that the screen can
  // be used again.
  ASSERT_TRUE(ProcessarAte([&] { return tela.Carregada() && !QApplication::activeModalWidget(); }, 5s));
  EXPECT_TRUE(selecaoVista);
  EXPECT_TRUE(Achar<QWidget>(&tela, "pnlItens")->isVisible());
  EXPECT_FALSE(Achar<QWidget>(&tela, "pnlTopo")->isVisible());
  auto* itens = Achar<QTableWidget>(&tela, "gridItens");
  ASSERT_EQ(itens->rowCount(), 1);
  EXPECT_EQ(itens->item(0, 0)->text(), "100");
  // Three shirts sold and one returned before leave two, and the tick takes both: 2 x 39,90 =
  // 79,80.
  EXPECT_EQ(Achar<QLineEdit>(&tela, "ed_total")->text(), "R$ 79,80");
  EXPECT_EQ(Achar<QLineEdit>(&tela, "ed_cliente")->text(), "João da Silva");
  EXPECT_EQ(tela.findChild<QTableWidget*>("gridItens")->font().pointSize(), 12);
  GuardarImagem(&tela, "devolucao_criar");

  dialogos.Responder({false});
  // F6 is sent to the widget with the focus, and there may be none until the window is active
  // again after the selection closes.
  tela.activateWindow();
  ASSERT_TRUE(ProcessarAte([&] { return tela.isActiveWindow(); }, 2s));
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 5s));
  EXPECT_EQ(servidor->Contar("vendas/devolucao"), 1);
  EXPECT_NE(banco->Pasta().Ler("impressora.prn").find("D E V O L U"), std::string::npos);
}

// Opened with a product it searches at once over the return period, every
// company and no salesperson; Enter on a row hands its sale back.
TEST_F(TelaDevolucoes, LocalizaVendaPeloProduto) {
  banco->Executar("alter table parametros_devolucao add column dias_maximodevolucao text");
  banco->Executar("insert into parametros_devolucao (id, dias_maximodevolucao) values (1, '30')");
  {
    // Emptied so that the last check proves this screen filled it. The block releases the lock
    // before the screen runs, as holding it could stall other code that takes it.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId.clear();
  }
  // Drops cached values, so that the 30 days just inserted are what the screen reads.
  Sessao->LimparCache();
  Tf_devolucaoLocalizaVenda tela("100");
  ASSERT_TRUE(Mostrar(&tela));
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Localiza Venda");
  // No wait here: opened with a product, the screen must have searched by the time it is shown.
  auto pedidos = servidor->Recebidas("vendas/devolucao/listarvendas");
  ASSERT_EQ(pedidos.size(), 1u);
  const json corpo = json::parse(pedidos[0].corpo);
  EXPECT_EQ(corpo["empresas"], json::array({"1"}));  // the first company, until "Consolidado" is chosen
  EXPECT_FALSE(corpo.contains("vendedor_id"));
  EXPECT_EQ(corpo["produto_id"], "100");
  EXPECT_EQ(corpo["emissao_final"], QDate::currentDate().toString("yyyy-MM-dd").toStdString());
  // The period runs back from today by the parameter's 30 days: on 31 March it starts on 1 March.
  EXPECT_EQ(corpo["emissao_inicial"], QDate::currentDate().addDays(-30).toString("yyyy-MM-dd").toStdString());
  Achar<QComboBox>(tela.findChild<TFrame1*>("Frame1_1"), "RxDBLookupCombo1")->setCurrentIndex(0);
  Tf_devolucaoLocalizaVenda* t = &tela;
  t->Buscar();
  // With every company chosen the key is left out of the request altogether, not sent as an empty
  // list.
  EXPECT_FALSE(json::parse(servidor->Recebidas("vendas/devolucao/listarvendas").back().corpo).contains("empresas"));
  EXPECT_EQ(Achar<QPushButton>(&tela, "bt_buscar")->text(), "Buscar (F4)");
  TeclarNoFoco(Qt::Key_F4);
  // The opening search, the direct call to Buscar and F4 make 3, so changing the company must not
  // search by itself.
  EXPECT_EQ(servidor->Contar("vendas/devolucao/listarvendas"), 3);
  auto* grade = Achar<QTableWidget>(&tela, "grid");
  ASSERT_GE(grade->rowCount(), 1);
  GuardarImagem(&tela, "devolucao_localiza_venda");
  Tecla(grade, Qt::Key_Return);
  EXPECT_FALSE(tela.isVisible());
  std::lock_guard l(Sessao->Trava());
  EXPECT_FALSE(Sessao->RetornoId.empty());
}
