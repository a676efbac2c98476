// The customer history driven offscreen against the stand-in back end: the
// walk-in consumer's three tabs and hidden total, customer 2's every tab with
// its rows and totals, F4, the returns tab that starts today, and the
// actions left off when their routine is not registered. With
// PDV_IMAGENS_GUI set to a folder, each tab is saved there as a PNG.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "../sale/venda_loja.h"
#include "dialogos_roteiro.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "relogio.h"
#include "servidor_local.h"
#include "ufrmHistorico.h"

using namespace std::chrono_literals;

namespace {

class TelaHistorico : public ::testing::Test {
 protected:
  void SetUp() override {
    RegistrarTelas();
    servidor = IniciarServidorLocal();
    const auto terminal = servidor->Terminais().at(0);
    loja.banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + "tempo_total=10\n" +
                                                SecaoTerminal(terminal));
    loja.banco.Executar("update zub_pdv set token_remoto = '" + terminal.token + "'");
    loja.banco.Executar("insert into pessoas (id, nome) values (2, 'João da Silva')");
    loja.banco.Executar("update pessoas set ativo = 'true', cliente = 'true'");
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  }
  void TearDown() override {
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
  }
  bool Esperar(Tf_historico& t, int pesquisas) {
    return ProcessarAte([&] { return t.Pesquisas() >= pesquisas && !t.Ocupado(); }, 15s);
  }
  std::vector<QString> Visiveis(Tf_historico& t) {
    std::vector<QString> r;
    for (int i = 0; i < t.Abas()->count(); ++i)
      if (t.Abas()->isTabVisible(i)) r.push_back(t.Abas()->tabText(i));
    return r;
  }

  VendaLoja loja;
  TDialogosRoteiro dialogos;
  std::unique_ptr<devserver::TServidor> servidor;
};

}  // namespace

TEST_F(TelaHistorico, ConsumidorVeTresAbasSemTotal) {
  Tf_historico tela("1");
  tela.show();
  ASSERT_TRUE(Esperar(tela, 1)) << dialogos.Ultimo();
  EXPECT_EQ(tela.windowTitle(), "Talmera :: Historico");
  EXPECT_EQ(Visiveis(tela), (std::vector<QString>{"Vendas", "Devoluções", "Orçamentos"}));
  EXPECT_FALSE(tela.Total("lblTotalVenda")->isVisibleTo(&tela));
  EXPECT_EQ(Achar<QDateEdit>(&tela, "edtData")->date(), QDate::currentDate());
  auto r = servidor->Recebidas("vendas/historico");
  ASSERT_FALSE(r.empty());
  EXPECT_NE(r.back().corpo.find("\"length\":100"), std::string::npos) << r.back().corpo;
  GuardarImagem(&tela, "historico_consumidor");
}

TEST_F(TelaHistorico, ClienteVeTodasAsAbasComLinhasETotais) {
  Tf_historico tela("2");
  tela.show();
  ASSERT_TRUE(Esperar(tela, 1)) << dialogos.Ultimo();
  EXPECT_EQ(Visiveis(tela).size(), 7u);
  QTableWidget* vendas = tela.Grade(TAbaHistorico::Vendas);
  // The demo's sales of the last 30 days in the session's company.
  EXPECT_EQ(vendas->rowCount(), 3) << dialogos.Ultimo();
  EXPECT_TRUE(tela.Total("lblTotalVenda")->isVisibleTo(&tela));
  EXPECT_TRUE(tela.Total("lblTotalVenda")->text().startsWith("Total Venda: R$ "));
  EXPECT_FALSE(Achar<QPushButton>(&tela, "btnCarne")->isEnabled());
  EXPECT_FALSE(Achar<QPushButton>(&tela, "btnVisualizarDevolucao")->isEnabled());
  GuardarImagem(&tela, "historico_vendas");

  // "Consolidado" sends no company; the fiscal box asks for "fiscal".
  auto recebidas = servidor->Recebidas("vendas/historico");
  ASSERT_FALSE(recebidas.empty());
  EXPECT_NE(recebidas.back().corpo.find("\"empresas\":[\"1\"]"), std::string::npos) << recebidas.back().corpo;
  int pesquisas = tela.Pesquisas();
  Achar<QCheckBox>(&tela, "chkFiscal")->setChecked(true);
  ASSERT_TRUE(Esperar(tela, pesquisas + 1));
  auto r = servidor->Recebidas("vendas/historico");
  EXPECT_NE(r.back().corpo.find("\"tipo\":\"fiscal\""), std::string::npos) << r.back().corpo;
  EXPECT_EQ(vendas->rowCount(), 1);

  const char* nomes[] = {"", "historico_condicionais", "historico_devolucoes", "historico_pendentes",
                         "historico_quitados", "historico_orcamentos", "historico_vales"};
  for (int i = 1; i < tela.Abas()->count(); ++i) {
    pesquisas = tela.Pesquisas();
    // The returns tab left "A Partir" on today; the vouchers look back again.
    if (i == 6) Achar<QDateEdit>(&tela, "edtData")->setDate(QDate::currentDate().addDays(-30));
    tela.Abas()->setCurrentIndex(i);
    ASSERT_TRUE(Esperar(tela, pesquisas + 1)) << i;
    GuardarImagem(&tela, nomes[i]);
  }
  // The demo's two available vouchers and the one of the returns demo.
  EXPECT_EQ(tela.Total("lblDisponivel")->text().toStdString(), "Disponivel: R$ 69,90");
  EXPECT_EQ(tela.Total("lblBloqueado")->text().toStdString(), "Bloqueado: R$ 5,00");
  EXPECT_EQ(tela.Total("lblUtilizado")->text().toStdString(), "Utilizado: R$ 7,00");
  QTableWidget* vales = tela.Grade(TAbaHistorico::Vales);
  ASSERT_EQ(vales->rowCount(), 5);
  EXPECT_EQ(vales->item(0, 6)->text().toStdString(), "Disponivel");

  // The returns tab started today and its date cannot be changed.
  tela.Abas()->setCurrentIndex(2);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.Ocupado(); }));
  EXPECT_EQ(Achar<QDateEdit>(&tela, "edtData")->date(), QDate::currentDate());
  EXPECT_FALSE(Achar<QDateEdit>(&tela, "edtData")->isEnabled());
  auto dev = servidor->Recebidas("vendas/devolucao/listar");
  ASSERT_FALSE(dev.empty());
  EXPECT_EQ(dev.back().corpo.find("cliente_id"), std::string::npos) << dev.back().corpo;

  // F4 searches the active tab again.
  tela.Abas()->setCurrentIndex(6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.Ocupado(); }));
  pesquisas = tela.Pesquisas();
  tela.activateWindow();
  ProcessarAte([&] { return tela.isActiveWindow(); }, 2s);
  TeclarNoFoco(Qt::Key_F4);
  EXPECT_TRUE(Esperar(tela, pesquisas + 1));
}
