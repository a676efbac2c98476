// The customer history driven offscreen against the stand-in back end: the
// walk-in consumer's three tabs and hidden total, customer 2's every tab with
// its rows and totals, F4, the returns tab that starts today, the actions
// left off when their routine is not registered, the booklet and promissory
// notes of a sale written as PDF, and the title sorting of the grids. With
// PDV_IMAGENS_GUI set to a folder, each tab is saved there as a PNG.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "../sale/venda_loja.h"
#include "dialogos_roteiro.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "pdf_leitura.h"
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
                                                SecaoTerminal(terminal) + "[default_print]\npasta_pdf=pdf\n");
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
  static QString Celula(QTableView* g, int linha, int coluna) {
    return g->model()->index(linha, coluna).data().toString();
  }
  static std::vector<QString> Coluna(QTableView* g, int coluna) {
    std::vector<QString> r;
    for (int i = 0; i < g->model()->rowCount(); ++i) r.push_back(Celula(g, i, coluna));
    return r;
  }
  // Puts the grid on the row whose column holds the text.
  static bool Selecionar(QTableView* g, int coluna, const QString& texto) {
    for (int i = 0; i < g->model()->rowCount(); ++i)
      if (Celula(g, i, coluna) == texto) {
        g->setCurrentIndex(g->model()->index(i, 0));
        return true;
      }
    return false;
  }
  std::vector<std::string> Pdfs() { return PdfsDaPasta(loja.banco.Pasta().Arquivo("pdf")); }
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
  QTableView* vendas = tela.Grade(TAbaHistorico::Vendas);
  // The demo's sales of the last 30 days in the session's company.
  EXPECT_EQ(vendas->model()->rowCount(), 3) << dialogos.Ultimo();
  EXPECT_TRUE(tela.Total("lblTotalVenda")->isVisibleTo(&tela));
  EXPECT_TRUE(tela.Total("lblTotalVenda")->text().startsWith("Total Venda: R$ "));
  EXPECT_TRUE(Achar<QPushButton>(&tela, "btnCarne")->isEnabled());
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
  EXPECT_EQ(vendas->model()->rowCount(), 1);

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
  QTableView* vales = tela.Grade(TAbaHistorico::Vales);
  ASSERT_EQ(vales->model()->rowCount(), 5);
  EXPECT_EQ(Celula(vales, 0, 6).toStdString(), "Disponivel");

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

// "Carne" and "Promissoria" of the seeded store-credit sale: its three
// instalments from the server, as three coupons and three notes; a server
// that refuses shows its message and writes nothing.
TEST_F(TelaHistorico, CarneEPromissoriasDaVendaDoServidor) {
  if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) não instalado";
  Tf_historico tela("2");
  tela.show();
  ASSERT_TRUE(Esperar(tela, 1)) << dialogos.Ultimo();
  int pesquisas = tela.Pesquisas();
  Achar<QDateEdit>(&tela, "edtData")->setDate(QDate(2026, 3, 1));
  Achar<QPushButton>(&tela, "btnBuscar")->click();
  ASSERT_TRUE(Esperar(tela, pesquisas + 1));
  QTableView* vendas = tela.Grade(TAbaHistorico::Vendas);
  ASSERT_TRUE(Selecionar(vendas, 0, "9201")) << dialogos.Ultimo();

  Achar<QPushButton>(&tela, "btnCarne")->click();
  ASSERT_TRUE(ProcessarAte([&] { return Pdfs().size() == 1 && !tela.Ocupado(); }, 15s)) << dialogos.Ultimo();
  const std::string carne = TextoPdf(Pdfs()[0]);
  for (const char* parcela : {"1/3", "2/3", "3/3"}) EXPECT_NE(carne.find(parcela), std::string::npos) << parcela;
  EXPECT_EQ(Ocorrencias(carne, "9201-1"), 2) << carne;  // the coupon and its stub
  EXPECT_NE(carne.find("João da Silva"), std::string::npos);
  std::filesystem::remove_all(loja.banco.Pasta().Arquivo("pdf"));

  Achar<QPushButton>(&tela, "btnPromissoria")->click();
  ASSERT_TRUE(ProcessarAte([&] { return Pdfs().size() == 1 && !tela.Ocupado(); }, 15s)) << dialogos.Ultimo();
  const std::string notas = TextoPdf(Pdfs()[0]);
  EXPECT_EQ(Ocorrencias(notas, "NOTA PROMISSÓRIA"), 3) << notas;
  EXPECT_NE(notas.find("9201-3 (3/3)"), std::string::npos) << notas;
  std::filesystem::remove_all(loja.banco.Pasta().Arquivo("pdf"));
  const auto pedidos = servidor->Recebidas("financeiro/carne/{venda}");
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_NE(pedidos[0].caminho.find("/financeiro/carne/9201"), std::string::npos) << pedidos[0].caminho;

  devserver::TFalha f;
  f.rota = "financeiro/carne/{venda}";
  f.status = 500;
  f.corpo = R"({"msg":"Carnê indisponível"})";
  servidor->DefinirFalha(f);
  dialogos.Limpar();
  Achar<QPushButton>(&tela, "btnCarne")->click();
  ASSERT_TRUE(ProcessarAte([&] { return !dialogos.Ultimo().empty(); }, 15s));
  EXPECT_EQ(dialogos.Ultimo(), "Carnê indisponível");
  EXPECT_TRUE(Pdfs().empty());
}

// A title click sorts the list by that column and turns on a second click;
// Shift adds a column; the row indicator brings back the server's order, and
// the current row still names the sale the operator sees.
TEST_F(TelaHistorico, TitulosOrdenamAsGrades) {
  Tf_historico tela("2");
  tela.show();
  ASSERT_TRUE(Esperar(tela, 1)) << dialogos.Ultimo();
  int pesquisas = tela.Pesquisas();
  tela.Abas()->setCurrentIndex(6);
  ASSERT_TRUE(Esperar(tela, pesquisas + 1));
  QTableView* vales = tela.Grade(TAbaHistorico::Vales);
  ASSERT_EQ(vales->model()->rowCount(), 4);  // P 10,00, P 20,00, B 5,00, U 7,00
  const std::vector<QString> ordemServidor = Coluna(vales, 1);
  auto clicar = [](QTableView* g, int coluna, Qt::KeyboardModifiers teclas = {}) {
    QHeaderView* h = g->horizontalHeader();
    const QPoint ponto(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, teclas, ponto);
  };
  auto titulo = [&](int coluna, bool shift = false) {
    clicar(vales, coluna, shift ? Qt::ShiftModifier : Qt::NoModifier);
  };
  titulo(7);  // "Valor"
  std::vector<QString> valores = Coluna(vales, 7);
  EXPECT_TRUE(std::is_sorted(valores.begin(), valores.end(), [](const QString& a, const QString& b) {
    return a.mid(3).replace(',', '.').toDouble() < b.mid(3).replace(',', '.').toDouble();
  })) << valores.front().toStdString();
  EXPECT_EQ(Celula(vales, 0, 7).toStdString(), "R$ 5,00");
  titulo(7);
  EXPECT_EQ(Celula(vales, 3, 7).toStdString(), "R$ 5,00");
  // Status ascending, then the value within each status (Shift).
  titulo(6);
  titulo(7, true);
  EXPECT_EQ(Coluna(vales, 6), (std::vector<QString>{"Bloqueado", "Disponivel", "Disponivel", "Utilizado"}));
  const auto disponiveis = Coluna(vales, 7);
  EXPECT_EQ(disponiveis[1].toStdString(), "R$ 10,00");
  EXPECT_EQ(disponiveis[2].toStdString(), "R$ 20,00");

  // The indicator cell: the server's order again.
  QHeaderView* indicador = vales->verticalHeader();
  QTest::mouseClick(indicador->viewport(), Qt::LeftButton, {},
                    QPoint(indicador->width() / 2, indicador->sectionViewportPosition(0) + 5));
  EXPECT_EQ(Coluna(vales, 1), ordemServidor);

  // The sales grid sorts too, and the current row is the sale shown.
  tela.Abas()->setCurrentIndex(0);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.Ocupado(); }));
  QTableView* vendas = tela.Grade(TAbaHistorico::Vendas);
  ASSERT_EQ(vendas->model()->rowCount(), 3);
  clicar(vendas, 0);  // "ID"
  clicar(vendas, 0);
  const QString maior = Celula(vendas, 0, 0);
  vendas->setCurrentIndex(vendas->model()->index(0, 0));
  servidor->LimparRecebidas();
  Achar<QPushButton>(&tela, "btnValePresente")->click();
  ASSERT_TRUE(ProcessarAte([&] { return !servidor->Recebidas("vendas/{id}/report").empty(); }, 10s));
  EXPECT_NE(servidor->Recebidas("vendas/{id}/report")[0].caminho.find("/" + maior.toStdString() + "/"),
            std::string::npos);

  // A new search starts in the server's order.
  titulo(7);
  pesquisas = tela.Pesquisas();
  tela.Abas()->setCurrentIndex(6);
  ASSERT_TRUE(Esperar(tela, pesquisas + 1));
  EXPECT_EQ(Coluna(vales, 1), ordemServidor);
}

// One action at a time: a second click while the first still waits for the
// server (a copy, a conversion, a voucher) starts nothing more.
TEST_F(TelaHistorico, AcaoEmCursoNaoComecaOutra) {
  Tf_historico tela("2");
  tela.show();
  ASSERT_TRUE(Esperar(tela, 1)) << dialogos.Ultimo();
  QTableView* vendas = tela.Grade(TAbaHistorico::Vendas);
  ASSERT_GT(vendas->model()->rowCount(), 0);
  vendas->setCurrentIndex(vendas->model()->index(0, 0));
  devserver::TFalha lenta;
  lenta.rota = "vendas/{id}/report";
  lenta.atrasoMs = 1500;
  servidor->DefinirFalha(lenta);
  servidor->LimparRecebidas();
  QPushButton* vale = Achar<QPushButton>(&tela, "btnValePresente");
  bool segundo = false;
  QTimer::singleShot(400, vale, [&] {
    segundo = true;
    vale->click();
  });
  vale->click();
  ASSERT_TRUE(ProcessarAte([&] { return segundo && !tela.Ocupado(); }, 10s));
  EXPECT_EQ(servidor->Recebidas("vendas/{id}/report").size(), 1u);
}

// Each tab's buttons answer F5, F6, ... in their order, shown in their
// captions; a key reaches only the tab on show.
TEST_F(TelaHistorico, BotoesDaAbaPeloTeclado) {
  Tf_historico tela("2");
  ASSERT_TRUE(Mostrar(&tela));
  ASSERT_TRUE(Esperar(tela, 1)) << dialogos.Ultimo();
  const struct {
    TAbaHistorico aba;
    int tecla;
    const char* botao;
    const char* legenda;
  } casos[] = {
      {TAbaHistorico::Vendas, Qt::Key_F5, "btnImprimirVenda", "Imprimir (F5)"},
      {TAbaHistorico::Vendas, Qt::Key_F7, "btnCarne", "Carne (F7)"},
      {TAbaHistorico::Vendas, Qt::Key_F9, "btnValePresente", "Vale Presente (F9)"},
      {TAbaHistorico::Vendas, Qt::Key_F10, "acNfce", "Gerar NFC-e (F10)"},
      {TAbaHistorico::Orcamentos, Qt::Key_F5, "btnImprimirOrcamento", "Imprimir (F5)"},
      {TAbaHistorico::Orcamentos, Qt::Key_F7, "btnConverter", "Converter (F7)"},
      {TAbaHistorico::Quitados, Qt::Key_F5, "btnRecibo", "Recibo (F5)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.legenda);
    QTableView* grade = tela.Grade(c.aba);
    tela.Abas()->setCurrentWidget(grade->parentWidget());
    ASSERT_TRUE(ProcessarAte([&] { return grade->isVisible() && !tela.Ocupado(); }, 15s));
    auto* botao = Achar<QPushButton>(&tela, c.botao);
    EXPECT_EQ(botao->text(), c.legenda);
    QSignalSpy cliques(botao, &QPushButton::clicked);
    std::vector<std::unique_ptr<QSignalSpy>> outros;
    for (auto* b : tela.findChildren<QPushButton*>())
      if (b != botao) outros.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
    dialogos.Limpar();
    grade->setFocus();
    TeclarNoFoco(c.tecla);
    EXPECT_TRUE(ProcessarAte([&] { return cliques.count() == 1 && !tela.Ocupado(); }, 15s));
    for (const auto& o : outros) EXPECT_EQ(o->count(), 0);
    while (QWidget* m = QApplication::activeModalWidget()) m->close();
  }
}
