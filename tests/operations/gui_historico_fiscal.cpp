// "Gerar NFC-e" on the customer history's sales tab, clicked on the real
// form against the stand-in back end and tax authority: an NFC and a Dav
// already converted stop at their checks; a DAV closed and uploaded earlier
// is issued while the screen keeps handling events, the server's sale is
// marked and the list, searched again, shows it as converted.
// Before Qt's headers: the fiscal layer has a member named emit.
#include "../sale/historico_fiscal_fixture.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "gui.segundoplano.h"
#include "gui_base.h"
#include "ufrmHistorico.h"

using namespace std::chrono_literals;

namespace {

class TelaHistoricoFiscal : public THistoricoFiscal {
 protected:
  void SetUp() override {
    THistoricoFiscal::SetUp();
    RegistrarTelas();
  }
  void TearDown() override {
    EXPECT_TRUE(ProcessarAte([] { return TrabalhosEmSegundoPlano().load() == 0; }, 20s));
    THistoricoFiscal::TearDown();
  }
  static bool Esperar(Tf_historico& t, int pesquisas) {
    return ProcessarAte([&] { return t.Pesquisas() >= pesquisas && !t.Ocupado(); }, 15s);
  }
  // The row of the sales grid whose column has that text (-1: none).
  static QString Celula(QTableView* g, int linha, int coluna) {
    return g->model()->index(linha, coluna).data().toString();
  }
  static int Linha(QTableView* g, int coluna, const QString& texto) {
    for (int r = 0; r < g->model()->rowCount(); ++r)
      if (Celula(g, r, coluna) == texto) return r;
    return -1;
  }
  static constexpr int kColunaId = 0, kColunaTipo = 8, kColunaFiscal = 9;
};

}  // namespace

TEST_F(TelaHistoricoFiscal, GerarNFCePelaTelaSoMarcaDepoisDeAutorizada) {
  const int64_t nfc = NFCeDoCliente2();
  const int64_t dav = DavDoCliente2();
  ASSERT_GT(nfc, 0);
  ASSERT_GT(dav, 0);
  servidor->LimparRecebidas();

  Tf_historico tela("2");
  tela.show();
  ASSERT_TRUE(Esperar(tela, 1)) << dlg.Ultimo();
  QTableView* vendas = tela.Grade(TAbaHistorico::Vendas);
  QPushButton* gerar = Achar<QPushButton>(&tela, "acNfce");
  ASSERT_TRUE(gerar->isEnabled());

  // The NFC issued at the closing, and the demo's Dav already converted.
  struct Caso {
    QString coluna;
    int indice;
    const char* mensagem;
  } casos[] = {{QString::number(nfc), kColunaId, "Ja é um documento fiscal"},
               {"Dav", kColunaTipo, "Ja foi gerado documento fiscal para esta venda"}};
  for (const Caso& c : casos) {
    const int r = Linha(vendas, c.indice, c.coluna);
    ASSERT_GE(r, 0) << c.coluna.toStdString();
    vendas->setCurrentIndex(vendas->model()->index(r, 0));
    dlg.Limpar();
    QTest::mouseClick(gerar, Qt::LeftButton);
    EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{c.mensagem}));
  }
  EXPECT_EQ(servidor->Contar("vendas/{id}/report"), 0) << "a check stops before anything is fetched";

  // The uploaded DAV: issued while the authority takes its time.
  const int r = Linha(vendas, kColunaId, QString::number(dav));
  ASSERT_GE(r, 0);
  EXPECT_EQ(Celula(vendas, r, kColunaFiscal), "Não");
  vendas->setCurrentIndex(vendas->model()->index(r, 0));
  Controle(R"({"atraso_ms": 1200, "vezes": 1})");
  int ticks = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { ++ticks; });
  relogio.start(20);
  dlg.Limpar();
  dlg.Responder({false});  // no CPF
  const int pesquisas = tela.Pesquisas();
  QTest::mouseClick(gerar, Qt::LeftButton);
  relogio.stop();
  ASSERT_TRUE(Esperar(tela, pesquisas + 1));
  EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{"CPF na Nota?"}));
  EXPECT_GT(ticks, 20) << "the screen handled its events while the authority answered late";
  ASSERT_EQ(VendasNaFila(), 1);
  EXPECT_EQ(CopiaNaFila().S("status"), "autorizada");
  EXPECT_FALSE(CopiaNaFila().Contem("certificado"));
  EXPECT_EQ(servidor->Contar("vendas/{id}/setconvertida"), 1);
  const int depois = Linha(vendas, kColunaId, QString::number(dav));
  ASSERT_GE(depois, 0);
  EXPECT_EQ(Celula(vendas, depois, kColunaFiscal), "Sim");
  GuardarImagem(&tela, "historico_nfce_gerada");
  EXPECT_FALSE(Impresso().empty()) << "the NFC-e receipt printed";
}
