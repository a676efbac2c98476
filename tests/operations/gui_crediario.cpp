// The store-credit, instalment, payment and pending-sales screens driven by
// keys against the stand-in back end; with PDV_IMAGENS_GUI set to a folder,
// each screen is saved there as a PNG.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include "../sale/display_pagamento.h"
#include "caixa_fixture.h"
#include "controller.crediario.h"
#include "controller.liberacao.h"
#include "frame.cliente.localiza.h"
#include "frame.pagamento.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "sessao.ganchos.h"
#include "telas_crediario.h"
#include "uf_crediario.h"
#include "uf_liquidacao.h"
#include "view.pendentes.baixa.h"

using namespace std::chrono_literals;
using devserver::json;

namespace {

// The alter statements need moeda, zub_pdv and parametros_venda to exist already, so this script
// can only run after the base SetUp. A column added by alter is null in existing rows, hence the
// update that turns every moeda active. User 2 belongs to level 3, whose dispensar_juros is
// 'false'; the other permissions of that level stay null.
const char* kTabelasTelas = R"SQL(
create table log_hibrido (hibrido_id integer primary key autoincrement, id integer,
  usuario_requerente_id integer, usuario_liberacao_id integer, tabela text, text text, acao text,
  tipo_liberacao text, referencia text, referente text, hash text, flag text, datacriacao text);
alter table moeda add column ativo text;
update moeda set ativo = 'true';
alter table zub_pdv add column conta_corrente_id integer;
alter table parametros_venda add column exigir_liberacao_senha text;
create table usuario_schema (hibrido_id integer primary key autoincrement, usuario_id integer, nivel_id integer,
  ativo text);
create table nivel (hibrido_id integer primary key autoincrement, id integer, permitir_venda_sem_saldo text,
  permitir_limite_excedido text, permitir_venda_inadimplente text, dispensar_juros text,
  permitir_divergencia_itens text, permitir_venda_sem_pre_venda text);
insert into usuario_schema (usuario_id, nivel_id, ativo) values (2, 3, 'true');
insert into nivel (id, dispensar_juros) values (3, 'false');
insert into pessoas (id, nome, fantasia, ativo, cliente, colaborador, tipo_pessoa) values
  (2, 'João da Silva', 'João', 'true', 'true', 'false', 'f');
)SQL";

class TelaCrediario : public TCaixaTeste {
 protected:
  // The base fixture comes first, because the script alters and fills tables it does not create.
  // The payment window's hook receives the addresses of pagar and janelas, so a test can assign
  // pagar long after SetUp and still have it used.
  void SetUp() override {
    TCaixaTeste::SetUp();
    banco->Executar(kTabelasTelas);
    // A fixed day keeps the expected amounts from depending on when the tests run; the pending
    // sales posted in the last test carry this same date.
    servidor->DefinirDia("2027-01-04");
    RegistrarTelas();  // the requests wait with the screen live, as in the program
    AbrirLiquidacaoReal(dialogos, &pagar, &janelas);
  }
  void TearDown() override {
    // Background work must drain before the base class takes the fixture down, since a job may
    // still be using it. EXPECT, unlike ASSERT, does not return, so the base TearDown runs even
    // when the 20 s run out.
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
    TCaixaTeste::TearDown();
  }

  // Payment windows opened so far; the tests expect 1, so that a single F6 does not open a second
  // one.
  int janelas = 0;
  // What to do in the payment window when it opens. It starts empty, so a test that reaches the
  // window assigns it before pressing F6.
  std::function<void(Tf_liquidacao*)> pagar;
};

}  // namespace

// Code 2 and Enter: the list, its totals and the detail; Enter on the
// overdue row, the waiver ticked and 100,00 paid; F6 asks the release,
// takes the cash and posts the settlement; the screen closes.
TEST_F(TelaCrediario, CodigoGradeBaixaEConcluir) {
  CaixaAberto("100");
  // Registered before any key is sent, as the release is asked in the middle of the F6 handling.
  // The handler grants it directly on the object on display and writes its log, which the last
  // check of this test looks for.
  dialogos.AoAbrir("TfrmLiberacao", [](const TJsonObject&) {
    tLiberacao* l = LiberacaoEmExibicao();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Tipo, 9);
    l->Liberado = true;
    l->GravarLog("1");
  });
  Tf_crediario tela;
  Mostrar(&tela);
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Crediario");
  QLineEdit* codigo = tela.CampoCodigo();
  codigo->setFocus();
  Digitar(codigo, "2");
  Tecla(codigo, Qt::Key_Return);
  auto* grade = Achar<QTableWidget>(&tela, "DBGrid1");
  // The instalments arrive after the key returns, so both the rows and the focus are awaited: the
  // Enter sent to the grid further down relies on them.
  ASSERT_TRUE(ProcessarAte([grade] { return grade->rowCount() == 3 && grade->hasFocus(); }, 5s)) << dialogos.Ultimo();
  EXPECT_FALSE(tela.findChild<TframePessoaGet*>("framePessoa")->isEnabled());
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edt_TotalPagar")->text(), "R$ 156,00");
  EXPECT_TRUE(Achar(&tela, "pnDetalhe")->isVisible());
  GuardarImagem(&tela, "crediario");

  grade->setCurrentCell(0, 0);
  // The handler has to be in place before the Enter that opens the dialog.
  AoAbrirModal<QWidget>([](QWidget* baixa) {
    auto* pago = Achar<QLineEdit>(baixa, "edt_valor_pago");
    EXPECT_TRUE(pago->hasFocus());
    Achar<QCheckBox>(baixa, "ck_dispensa_juros")->setChecked(true);
    EXPECT_EQ(Achar<QLineEdit>(baixa, "edt_valor_pagar")->text(), "100,00");
    GuardarImagem(baixa, "crediario_baixa");
    // Selecting everything makes the typed digits replace the amount already there instead of
    // joining it.
    pago->selectAll();
    // More than is due on purpose: 150 typed against 100,00 must leave 100,00 in the paid total,
    // not 150,00.
    Digitar(pago, "150");
    Tecla(pago, Qt::Key_Return);
  });
  Tecla(grade, Qt::Key_Return);
  ASSERT_TRUE(ProcessarAte([&] { return Achar<QLineEdit>(&tela, "edt_TotalPago")->text() == "R$ 100,00"; }, 5s));
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edt_TotalAcrescimos")->text(), "R$ -1,00");

  // Matches the paid total exactly, so the window closes with no change to give.
  pagar = PagarEmDinheiro("100,00");
  Mostrar(&tela);
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s)) << dialogos.Ultimo();
  EXPECT_EQ(janelas, 1);
  EXPECT_EQ(servidor->Contar("financeiro/receber/liquidar"), 1);
  // One queued record holds the release log, to go with the single settlement posted.
  EXPECT_EQ(banco->Valor("select count(*) from sincronizacao where json like '%logFinanceiro%'"), "1");
}

// The two print buttons answer their keys from the instalments' grid: the
// current row's sale and the customer's open instalments.
TEST_F(TelaCrediario, ImpressoesPeloTeclado) {
  // The hooks are shared by the whole session, so they are copied here and put back at the end.
  TGanchosSessao antes = GanchosSessao();
  std::vector<std::string> impressos;
  GanchosSessao().ImprimirRelatorioVenda = [&](int64_t id) {
    impressos.push_back("venda " + std::to_string(id));
    return true;
  };
  GanchosSessao().ImprimirPendencias = [&](int64_t id) {
    impressos.push_back("pendencias " + std::to_string(id));
    return true;
  };
  Tf_crediario tela;
  Mostrar(&tela);
  Digitar(tela.CampoCodigo(), "2");
  Tecla(tela.CampoCodigo(), Qt::Key_Return);
  auto* grade = Achar<QTableWidget>(&tela, "DBGrid1");
  ASSERT_TRUE(ProcessarAte([grade] { return grade->rowCount() == 3 && grade->hasFocus(); }, 5s));
  const struct {
    int tecla;
    const char* botao;
    const char* legenda;
    const char* impresso;
  } casos[] = {{Qt::Key_F8, "bt_ImpVenda", "Imp. Venda (F8)", "venda 9201"},
               {Qt::Key_F9, "bt_pendencia", "Imp. Pendencias (F9)", "pendencias 2"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.legenda);
    EXPECT_EQ(Achar<QPushButton>(&tela, c.botao)->text(), c.legenda);
    // Emptied on each turn so that the comparison below sees only this key's output; a key that
    // printed twice, or called the other hook, would fail it.
    impressos.clear();
    TeclarNoFoco(c.tecla);
    EXPECT_TRUE(ProcessarAte([&] { return !impressos.empty(); }, 5s)) << dialogos.Ultimo();
    EXPECT_EQ(impressos, std::vector<std::string>{c.impresso});
  }
  // The replaced hooks hold a reference to the local impressos and must not outlive it.
  GanchosSessao() = antes;
}

// Concluir is off while the settlement is posted; closing then still keeps
// the release log that the reply brings.
TEST_F(TelaCrediario, ConcluirDesligadoEnquantoEnvia) {
  CaixaAberto("100");
  Tf_crediario tela;
  Mostrar(&tela);
  Digitar(tela.CampoCodigo(), "2");
  Tecla(tela.CampoCodigo(), Qt::Key_Return);
  ASSERT_TRUE(ProcessarAte([&] { return tela.Controller().ClienteCarregado(); }, 5s));
  // Sets the amount straight on the controller, without going through the dialog that Enter opens;
  // the 30 equals the cash given later.
  tela.Controller().AlterarPago(1, ParaCurrency(30));
  devserver::TFalha f;
  f.rota = "financeiro/receber/liquidar";
  // Holds the reply long enough for the button to be sampled: the timer below fires after 150 ms,
  // well inside these 600 ms.
  f.atrasoMs = 600;
  servidor->DefinirFalha(f);
  auto* concluir = Achar<QPushButton>(&tela, "bt_concluir");
  // Starts false, so the test also fails if the timer never fires.
  bool viuDesligado = false;
  pagar = [&](Tf_liquidacao* t) {
    PagarEmDinheiro("30,00")(t);
    QTimer::singleShot(150, [&] { viuDesligado = !concluir->isEnabled(); });
  };
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s)) << dialogos.Ultimo();
  EXPECT_TRUE(viuDesligado);
  EXPECT_EQ(servidor->Contar("financeiro/receber/liquidar"), 1);
}

// The payment window on its own, without the credit screen. It writes its outcome into l, which is
// declared first and so outlives it. F6 with nothing paid is refused and leaves the window open,
// and the same window then takes 80,00 for the 50 due.
TEST_F(TelaCrediario, JanelaDePagamento) {
  TLiquidacao l;
  l.ValorReceber = 50;
  Tf_liquidacao tela(l);
  Mostrar(&tela);
  EXPECT_EQ(tela.windowTitle(), "Talmera : Vendas Pendentes de Pagamentos");
  GuardarImagem(&tela, "liquidacao_vazia");
  TeclarNoFoco(Qt::Key_F6);
  EXPECT_TRUE(dialogos.Mostrou("Valor Pago Insuficiente"));
  EXPECT_FALSE(l.Confirmado);
  PagarEmDinheiro("80,00")(&tela);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 5s));
  EXPECT_TRUE(l.Confirmado);
  ASSERT_EQ(l.Liquidacoes.Count(), 2);
  // Change is stored as a second, negative entry, so the entries add up to the amount due: 80 - 30
  // = 50.
  EXPECT_EQ(l.Liquidacoes.O(1).S("tipo_liquidacao"), "troco");
  EXPECT_DOUBLE_EQ(l.Liquidacoes.O(1).F("valor"), -30);
}

// What is missing shows whole in the payment window: in its big font while
// it fits, smaller only for an amount the column cannot hold.
TEST_F(TelaCrediario, FaltaPagarInteiroNaJanela) {
  // Each amount gets a fresh window. All three must show whole, but only 30,00 must also keep the
  // display's own font size; the larger ones may shrink.
  for (double v : {30.0, 99999.99, 1234567.89}) {
    SCOPED_TRACE(v);
    TLiquidacao l;
    l.ValorReceber = v;
    Tf_liquidacao tela(l);
    Mostrar(&tela);
    auto* display = tela.findChild<TDisplayPagamento*>("pnlDisplay");
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->text().startsWith("Falta pagar R$ "));
    EXPECT_TRUE(DisplayInteiro(&tela));
    if (v < 100) EXPECT_EQ(display->FonteVisivel().pointSizeF(), display->font().pointSizeF());
    if (v > 1e6) GuardarImagem(&tela, "liquidacao_falta_grande");
  }
}

// The pending sales listed on showing, one ticked with Space, F6 pays it.
TEST_F(TelaCrediario, VendasPendentesMarcarEBaixar) {
  CaixaAberto("100");
  // Two sales of 30,00 and 45,50 for the same customer; each must be accepted with 200, or the
  // list below would be short.
  for (auto [h, v] : {std::pair{1, 30.0}, std::pair{2, 45.5}})
    ASSERT_EQ(Enviar(json{{"venda",
                           {{"hibrido_id", h}, {"status", "salva"}, {"cliente_id", 2}, {"documento", std::to_string(h)},
                            {"data_emissao", "2027-01-04T09:00:00.000Z"},
                            {"caixaBalcao", {{"hibrido_venda_id", h}, {"valor", v}}}}}}
                          .dump())
                  ->status,
              200);
  Tf_pendente tela;
  Mostrar(&tela);
  QTableWidget* grade = tela.Grade();
  ASSERT_TRUE(ProcessarAte([grade] { return grade->rowCount() == 2; }, 5s)) << dialogos.Ultimo();
  EXPECT_EQ(grade->item(0, 7)->text(), "R$ 30,00");
  grade->setFocus();
  grade->setCurrentCell(1, 1);
  Tecla(grade, Qt::Key_Space);
  // The grid's row and the controller's index agree: row 1 is the 45,50 sale, the amount paid
  // below.
  EXPECT_TRUE(tela.Controller().Vendas[1].baixar);
  GuardarImagem(&tela, "pendentes");
  pagar = PagarEmDinheiro("45,50");
  TeclarNoFoco(Qt::Key_F6);
  // The settled sale leaves the list, going from two rows to one, while the unticked one remains.
  ASSERT_TRUE(ProcessarAte([grade] { return grade->rowCount() == 1; }, 10s)) << dialogos.Ultimo();
  EXPECT_EQ(janelas, 1);
  // The request must carry the ticked sale alone.
  EXPECT_EQ(json::parse(servidor->Recebidas("financeiro/checkout/liquidar_vendas").back().corpo)["vendas"].size(), 1u);
}
