// The store-credit and pending-sale round trips on the terminal's real road:
// sales closed and uploaded by the sync, listed, settled at CAIXA 01 through
// its screens by keys, the receipt printed, the release log uploaded and the
// cash in the till's closing.
#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

#include "../sale/venda_fixture.h"
#include "controller.caixa.h"
#include "controller.crediario.h"
#include "controller.liberacao.h"
#include "escpos_decodificador.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "model.fechamento.h"
#include "model.relatorios.servidor.h"
#include "telas_crediario.h"
#include "uf_crediario.h"
#include "view.pendentes.baixa.h"

using namespace std::chrono_literals;
using devserver::json;

namespace {

class IdaEVoltaCrediario : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
    RegistrarTelas();
    AbrirLiquidacaoReal(dlg, &pagar, &janelas);
  }
  void TearDown() override {
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
    TVendaTeste::TearDown();
  }

  // The operator's till opened here and uploaded by the sync, its server id
  // brought back by the next package.
  int64_t CaixaNoServidor(const std::string& saldo) {
    dlg.ResponderTexto(saldo);
    Sessao->AbrirCaixa();
    auto s = NovaSinc();
    s->ExecutarPasso();
    Passo(*s);
    const std::string id = Valor("select id from financeiro_caixa where status = 'A'");
    EXPECT_FALSE(id.empty()) << Log("log_request");
    return id.empty() ? 0 : std::stoll(id);
  }

  // The draft closed on that term with nothing paid now, then uploaded.
  void FecharEEnviar(const std::string& venda, double total, int prazo) {
    banco->Executar("update vendas set pdv_id = " + std::to_string(Sessao->GetPdvId()) + " where hibrido_id = " + venda);
    TFechamento f;
    f.VendaId = venda;
    f.TotalSemPromocao = total;
    f.Carregar();
    for (size_t i = 0; i < f.Prazos.size(); ++i)
      if (f.Prazos[i].Id == prazo) f.SelecionarPrazo(static_cast<int>(i));
    f.AvancarParaPagamento();
    ASSERT_EQ(f.Pagina, 2) << dlg.Ultimo();
    f.Concluir();
    ASSERT_TRUE(f.Concluida) << dlg.Ultimo();
    auto s = NovaSinc();
    s->ExecutarPasso();
    ASSERT_EQ(banco->Contar("sincronizacao"), 0) << Log("log_request");
  }

  // What the till's closing expects in cash, from the server's figures.
  std::string EsperadoNoFechamento() {
    std::optional<TCaixaFechamento> caixa = CaixaParaFechar();
    EXPECT_TRUE(caixa);
    if (!caixa) return "";
    TResultadoFechamento r = FecharCaixaServidor(caixa->ServidorId, LerValoresFechamento("0", "0", "0", "0", ""));
    EXPECT_EQ(r.Desfecho, TDesfechoFechamento::Fechado) << r.Fechamento.Texto << r.Previa.Texto;
    return LinhasPrevia(r.Previa.Retorno.O("resultado"))[0].Esperado;
  }

  std::string Impresso() {
    std::string papel;
    for (const auto& l : DecodificarEscPos(banco->Pasta().Ler("impressora.prn"))) papel += l + "\n";
    return papel;
  }

  int janelas = 0;
  std::function<void(Tf_liquidacao*)> pagar;
};

QString Reais(Currency v) { return QString::number(CurrencyParaDouble(v), 'f', 2).replace('.', ','); }

// Enter on the row opens its instalment window: the waiver as asked, the
// amount typed, Enter.
void BaixarLinha(QTableWidget* grade, int linha, bool dispensar, const QString& pago) {
  grade->setFocus();
  grade->setCurrentCell(linha, 0);
  NaProximaModal([dispensar, pago](QWidget* baixa) {
    if (dispensar) Achar<QCheckBox>(baixa, "ck_dispensa_juros")->setChecked(true);
    auto* campo = Achar<QLineEdit>(baixa, "edt_valor_pago");
    campo->selectAll();
    Digitar(campo, pago);
    Tecla(campo, Qt::Key_Return);
  });
  Tecla(grade, Qt::Key_Return);
  ProcessarAte([] { return QApplication::activeModalWidget() == nullptr; }, 5s);
}

}  // namespace

// A sale of 100,00 on "Crediário 30/60/90" closed at CAIXA 01 and uploaded:
// its three instalments beside the customer's overdue one; the first and
// the overdue one with its charges waived are paid in cash at the
// store-credit screen; the receipt prints what was posted, the sync uploads
// the release log that the server then holds with that settlement, and the
// till's closing expects the cash.
TEST_F(IdaEVoltaCrediario, VendaEmCrediarioEnviadaListadaEPagaNoCaixa) {
  const int64_t caixa = CaixaNoServidor("100");
  ASSERT_GT(caixa, 0);
  const std::string venda = NovaVenda({100});
  FecharEEnviar(venda, 100, 5);
  // The customer's overdue instalment of the demo: 100,00, 5 days late.
  servidor->DefinirParcelas(2, json::array({{{"financeiro_id", 501}, {"documento", "9201-1"}, {"parcela", 1},
                                              {"parcela_de", 3}, {"origem", "venda"}, {"origem_id", 9201},
                                              {"valor", 100}, {"vence_em_dias", -5}, {"juros_diario", 1},
                                              {"multa", 2}, {"n_meio_pagamento", "Crediário"}}}));
  dlg.AoAbrir("TfrmLiberacao", [](const TJsonObject&) {
    tLiberacao* l = LiberacaoEmExibicao();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Tipo, 9);
    l->Liberado = true;
    l->GravarLog("1");
  });
  Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn")).Put("modelo", "1");

  Tf_crediario tela;
  Mostrar(&tela);
  QLineEdit* codigo = tela.CampoCodigo();
  codigo->setFocus();
  Digitar(codigo, "2");
  Tecla(codigo, Qt::Key_Return);
  auto* grade = Achar<QTableWidget>(&tela, "DBGrid1");
  ASSERT_TRUE(ProcessarAte([grade] { return grade->rowCount() == 4; }, 5s)) << dlg.Ultimo();
  const auto& linhas = tela.Controller().Modelo.Pendencias();
  EXPECT_EQ(linhas[0].documento, "9201-1");
  const std::string documento = linhas[1].documento;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(linhas[k].documento, documento);
    EXPECT_EQ(linhas[k].parcela, std::to_string(k) + "/3");
    EXPECT_EQ(linhas[k].dias_atraso, 0);
  }
  const Currency primeira = linhas[1].valor_pagar;
  EXPECT_EQ(linhas[1].valor_pagar + linhas[2].valor_pagar + linhas[3].valor_pagar, ParaCurrency(102.5));
  GuardarImagem(&tela, "crediario_venda_enviada");

  BaixarLinha(grade, 0, true, "100,00");
  BaixarLinha(grade, 1, false, Reais(primeira));
  const Currency total = ParaCurrency(100) + primeira;
  ASSERT_EQ(tela.Controller().Modelo.TotalReceber(), total);
  dlg.Responder({false});  // "Reemprimir Recibo?"
  pagar = PagarEmDinheiro(Reais(total));
  Mostrar(&tela);
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s)) << dlg.Ultimo();
  EXPECT_EQ(janelas, 1);

  ASSERT_EQ(servidor->Contar("financeiro/receber/liquidar"), 1);
  const int64_t id = std::stoll(servidor->Consultar("select max(id) from srv_liquidacoes"));
  const std::string papel = Impresso();
  for (const std::string& t : {std::string("R E C I B O"), "Protocolo:" + std::to_string(id), std::string("Doc.:9201-1"),
                               "Doc.:" + documento, std::string("Pago.:R$ 100,00"), "Pago.:R$ " + Reais(primeira).toStdString()})
    EXPECT_NE(papel.find(t), std::string::npos) << t << "\n" << papel;

  // The release log goes up with the settlement's id, and the server holds
  // it with that settlement.
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_EQ(banco->Contar("sincronizacao"), 0) << Log("log_request");
  TRespostaServidor recibo = RequisitarReciboLiquidacao(id);
  ASSERT_TRUE(recibo.Ok) << recibo.Texto;
  TJsonArray logs = recibo.Retorno.O("resultado").A("logs");
  ASSERT_EQ(logs.Count(), 1) << recibo.Texto;
  EXPECT_EQ(logs.O(0).S("hash"), tela.Controller().Modelo.HashPendencias());

  // The two paid are off the list; the sale's other two stay.
  TRespostaServidor abertas = RequisitarPendencias("2", false);
  ASSERT_TRUE(abertas.Ok) << abertas.Texto;
  TJsonArray itens = abertas.Retorno.O("resultado").A("itens");
  ASSERT_EQ(itens.Count(), 2) << abertas.Texto;
  EXPECT_EQ(itens.O(0).S("parcela"), "2");

  EXPECT_EQ(EsperadoNoFechamento(), "R$ " + Reais(ParaCurrency(100) + total).toStdString());
}

// A sale closed at BALCAO 01 (no checkout there) and uploaded by its sync
// is listed at CAIXA 01's pending screen, ticked, paid in cash and gone
// from the list; the cash counts in CAIXA 01's closing.
TEST_F(IdaEVoltaCrediario, VendaDoBalcaoRecebidaNoCaixa) {
  OutroTerminal("BALCAO 01");
  ASSERT_FALSE(Sessao->GetActiveCheckout());
  const std::string venda = NovaVenda({30});
  FecharEEnviar(venda, 30, 1);
  VoltarAoCaixa();
  ASSERT_GT(CaixaNoServidor("100"), 0);

  Tf_pendente tela;
  Mostrar(&tela);
  QTableWidget* grade = tela.Grade();
  ASSERT_TRUE(ProcessarAte([grade] { return grade->rowCount() == 1; }, 5s)) << dlg.Ultimo();
  const TVendaPendente& pendente = tela.Controller().Vendas[0];
  EXPECT_EQ(pendente.n_pdv, "BALCAO 01");
  EXPECT_EQ(pendente.modelo, "DAV");
  EXPECT_EQ(pendente.cliente_id, 2);
  EXPECT_EQ(grade->item(0, 7)->text(), "R$ 30,00");
  GuardarImagem(&tela, "pendentes_balcao");
  grade->setFocus();
  grade->setCurrentCell(0, 1);
  Tecla(grade, Qt::Key_Space);
  pagar = PagarEmDinheiro("30,00");
  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return dlg.Mostrou("Nenhum Registro Encontrado"); }, 10s)) << dlg.Ultimo();
  EXPECT_EQ(grade->rowCount(), 0);
  EXPECT_EQ(janelas, 1);
  auto corpo = json::parse(servidor->Recebidas("financeiro/checkout/liquidar_vendas").back().corpo);
  EXPECT_EQ(corpo["vendas"].size(), 1u);

  EXPECT_EQ(EsperadoNoFechamento(), "R$ 130,00");
}
