// The store-credit and pending-sale round trips on the terminal's real road:
// sales closed and uploaded by the sync, listed, settled at CAIXA 01 through
// its screens by keys, the receipt printed, the release log uploaded and the
// cash in the till's closing; the customer history of such a sale, its
// settlement, the voucher of its return and its copy into a draft.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include "../sale/venda_fixture.h"
#include "controller.caixa.h"
#include "controller.crediario.h"
#include "controller.devolucao.h"
#include "controller.liberacao.h"
#include "escpos_decodificador.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "model.fechamento.h"
#include "model.relatorios.servidor.h"
#include "telas_crediario.h"
#include "uf_crediario.h"
#include "ufrmHistorico.h"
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
    f.VendaId = std::stoll(venda);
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
  AoAbrirModal<QWidget>([dispensar, pago](QWidget* baixa) {
    if (dispensar) Achar<QCheckBox>(baixa, "ck_dispensa_juros")->setChecked(true);
    auto* campo = Achar<QLineEdit>(baixa, "edt_valor_pago");
    campo->selectAll();
    Digitar(campo, pago);
    Tecla(campo, Qt::Key_Return);
  });
  Tecla(grade, Qt::Key_Return);
  ProcessarAte([] { return QApplication::activeModalWidget() == nullptr; }, 5s);
}

// The history's grid cell as shown; the row whose column shows the text
// (-1 when none).
QString Celula(QTableView* g, int linha, int coluna) { return g->model()->index(linha, coluna).data().toString(); }
int Linha(QTableView* g, int coluna, const QString& texto) {
  for (int r = 0; r < g->model()->rowCount(); ++r)
    if (Celula(g, r, coluna) == texto) return r;
  return -1;
}

// The history shown on that tab once its search has ended.
bool NaAba(Tf_historico& h, int aba) {
  const int antes = h.Pesquisas();
  if (h.Abas()->currentIndex() != aba)
    h.Abas()->setCurrentIndex(aba);
  else
    Achar<QPushButton>(&h, "btnBuscar")->click();
  return ProcessarAte([&] { return h.Pesquisas() > antes && !h.Ocupado(); }, 15s);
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

// A sale on "Crediário 30/60/90" closed at CAIXA 01 and uploaded lists in the
// customer's history with its total and its three instalments; the first
// one, paid at the store-credit screen, lists among the settled ones and
// "Recibo" prints its settlement; the return of its item gives a voucher
// listed "Disponivel"; "Copiar" opens a draft with the sale's item.
TEST_F(IdaEVoltaCrediario, HistoricoDaVendaEmCrediario) {
  ASSERT_GT(CaixaNoServidor("100"), 0);
  ParametrosDevolucao();
  Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  FecharEEnviar(NovaVenda({100}), 100, 5);
  const json enviada = servidor->Registros("venda").back().conteudo;
  const std::string documento = enviada.value("documento", json()).dump();
  const std::string parcelas = devserver::Texto(enviada["desdobramento"][0]["documento"]);  // the instalments' document

  std::string vendaId;
  {
    Tf_historico h("2");
    h.show();
    ASSERT_TRUE(ProcessarAte([&] { return h.Pesquisas() >= 1 && !h.Ocupado(); }, 15s)) << dlg.Ultimo();
    QTableView* vendas = h.Grade(TAbaHistorico::Vendas);
    const int linha = Linha(vendas, 2, QString::fromStdString(documento));
    ASSERT_GE(linha, 0) << documento << " " << dlg.Ultimo();
    vendaId = Celula(vendas, linha, 0).toStdString();
    EXPECT_EQ(Celula(vendas, linha, 3).toStdString(), "Crediário 30/60/90");
    EXPECT_EQ(Celula(vendas, linha, 6).toStdString(), "R$ 102,50");  // the term's 2,5 %
    // With the demo's three sales of the month: 56,80 + 50,00 + 15,90.
    EXPECT_EQ(h.Total("lblTotalVenda")->text().toStdString(), "Total Venda: R$ 225,20");
    GuardarImagem(&h, "historico_crediario_vendas");

    ASSERT_TRUE(NaAba(h, 3));
    QTableView* pendentes = h.Grade(TAbaHistorico::Pendentes);
    ASSERT_EQ(pendentes->model()->rowCount(), 3) << dlg.Ultimo();
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(Celula(pendentes, k, 1).toStdString(), parcelas);
      EXPECT_EQ(Celula(pendentes, k, 2).toStdString(), std::to_string(k + 1) + "/3");
    }
    EXPECT_EQ(h.Total("lblVencido")->text().toStdString(), "Vencido: R$ 0,00");
    EXPECT_EQ(h.Total("lblVencer")->text().toStdString(), "Vencer: R$ 102,50");
    EXPECT_EQ(h.Total("lblTotalPendente")->text().toStdString(), "Total: R$ 102,50");
    GuardarImagem(&h, "historico_crediario_pendentes");
  }

  // The first instalment paid in cash at the store-credit screen.
  Currency primeira = 0;
  {
    Tf_crediario tela;
    Mostrar(&tela);
    Digitar(tela.CampoCodigo(), "2");
    Tecla(tela.CampoCodigo(), Qt::Key_Return);
    auto* grade = Achar<QTableWidget>(&tela, "DBGrid1");
    ASSERT_TRUE(ProcessarAte([grade] { return grade->rowCount() == 3; }, 5s)) << dlg.Ultimo();
    primeira = tela.Controller().Modelo.Pendencias()[0].valor_pagar;
    BaixarLinha(grade, 0, false, Reais(primeira));
    dlg.Responder({false});  // "Reemprimir Recibo?"
    pagar = PagarEmDinheiro(Reais(primeira));
    Mostrar(&tela);
    TeclarNoFoco(Qt::Key_F6);
    ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 10s)) << dlg.Ultimo();
  }
  ASSERT_EQ(servidor->Contar("financeiro/receber/liquidar"), 1);
  const std::string baixa = servidor->Consultar("select max(id) from srv_liquidacoes");

  // The sale's item given back: a voucher of its value.
  TDevolucao busca;
  TJsonArray achadas;
  const std::string hoje = FormatDateTime("yyyy-mm-dd", Date());
  ASSERT_TRUE(busca.ListarVendas(TJsonObject::Parse(R"({"emissao_inicial":")" + hoje + R"(","emissao_final":")" +
                                                   hoje + R"(","produto_id":"1"})"),
                                 achadas));
  ASSERT_EQ(achadas.Count(), 1) << achadas.Stringify();
  TDevolucao devolucao;
  ASSERT_TRUE(devolucao.CarregarVenda(std::to_string(achadas.O(0).I("venda_id"))));
  TJsonObject item;
  item.Put("venda_item_id", devolucao.Dados.A("disponivel").O(0).I("venda_item_id")).Put("quantidade", 1.0);
  TJsonObject itens;
  itens.A("itens").Add(item);
  ASSERT_TRUE(devolucao.AdicionarItem(itens)) << dlg.Ultimo();
  dlg.Responder({false});
  ASSERT_TRUE(devolucao.Salvar()) << dlg.Ultimo();
  const std::string vale = std::to_string(devolucao.Dados.I("credito_id"));

  dlg.AoAbrir("Tf_tipoDocumento", [](const TJsonObject&) {
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "3";
  });
  Tf_historico h("2");
  h.show();
  ASSERT_TRUE(ProcessarAte([&] { return h.Pesquisas() >= 1 && !h.Ocupado(); }, 15s)) << dlg.Ultimo();

  ASSERT_TRUE(NaAba(h, 4));
  QTableView* quitados = h.Grade(TAbaHistorico::Quitados);
  ASSERT_EQ(quitados->model()->rowCount(), 1) << dlg.Ultimo();
  EXPECT_EQ(Celula(quitados, 0, 1).left(10).toStdString(), FormatDateTime("dd/mm/yyyy", Date()));
  EXPECT_EQ(Celula(quitados, 0, 2).toStdString(), parcelas);
  EXPECT_EQ(Celula(quitados, 0, 5), "R$ " + Reais(primeira));
  EXPECT_EQ(h.Total("lblTotalPago")->text(), "Total Pago: R$ " + Reais(primeira));
  GuardarImagem(&h, "historico_crediario_quitados");
  banco->Pasta().Escrever("impressora.prn", "");
  dlg.Responder({false});  // "Reemprimir Recibo?"
  Achar<QPushButton>(&h, "btnRecibo")->click();
  ASSERT_TRUE(ProcessarAte([&] { return Impresso().find("R E C I B O") != std::string::npos; }, 10s)) << dlg.Ultimo();
  EXPECT_NE(Impresso().find("Protocolo:" + baixa), std::string::npos) << Impresso();
  EXPECT_NE(Impresso().find("Doc.:" + parcelas), std::string::npos) << Impresso();

  ASSERT_TRUE(NaAba(h, 6));
  QTableView* vales = h.Grade(TAbaHistorico::Vales);
  const int linhaVale = Linha(vales, 1, QString::fromStdString(vale));
  ASSERT_GE(linhaVale, 0) << vale;
  EXPECT_EQ(Celula(vales, linhaVale, 6).toStdString(), "Disponivel");
  EXPECT_EQ(Celula(vales, linhaVale, 7).toStdString(), "R$ 100,00");
  GuardarImagem(&h, "historico_crediario_vales");

  ASSERT_TRUE(NaAba(h, 0));
  QTableView* vendas = h.Grade(TAbaHistorico::Vendas);
  const int linha = Linha(vendas, 0, QString::fromStdString(vendaId));
  ASSERT_GE(linha, 0);
  vendas->setCurrentIndex(vendas->model()->index(linha, 0));
  const std::string antes = Valor("select coalesce(max(hibrido_id), 0) from vendas");
  Achar<QPushButton>(&h, "btnCopiarVenda")->click();
  ASSERT_TRUE(ProcessarAte([&] { return !h.isVisible(); }, 10s)) << dlg.Ultimo();
  EXPECT_EQ(h.result(), QDialog::Accepted);
  const std::string copia = Valor("select max(hibrido_id) from vendas");
  ASSERT_NE(copia, antes);
  EXPECT_EQ(Valor("select status || '/' || cliente_id from vendas where hibrido_id = " + copia), "rascunho/2");
  EXPECT_EQ(Valor("select count(*) || '/' || max(produto_id) || '/' || max(valor_unitario) from venda_itens"
                  " where hibrido_venda_id = " + copia),
            "1/1/100.0");
}
