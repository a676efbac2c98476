// The main window's footer under a sync that posts a line per imported row:
// every line is announced in order, the footer draws at most the newest one
// per frame, its colour changes only when the state does, and the last line
// posted is the last one drawn.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <thread>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "form.login.h"
#include "form.principal.h"
#include "gui_base.h"
#include "talmera_pdv.sessao.h"
#include "test_sessao_tabelas.h"

namespace {

// Counts the restylings of one widget.
class TContaEstilo : public QObject {
 public:
  int vezes = 0;
  bool eventFilter(QObject* alvo, QEvent* e) override {
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange) ++vezes;
    return QObject::eventFilter(alvo, e);
  }
};

class SincLimiteRodapeGui : public ::testing::Test {
 protected:
  void SetUp() override {
    CriarLojaSessao(banco);
    Sessao->SetLogado(false);
    DefinirTerminarAplicacao([] {});
    janela = std::make_unique<TfrmPrincipal>();
    janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    status = Achar<QLabel>(janela.get(), "lblStatus");
    // Nobody logged in, no server: one pass, then the footer is the test's.
    ASSERT_TRUE(ProcessarAte([&] { return status->text() == "Sincronismo encerrado  "; }));
    Processar(std::chrono::milliseconds(50));
    QObject::connect(janela.get(), &TfrmPrincipal::statusMostrado,
                     [this](const QString& t, bool f) { anunciados.emplace_back(t, f); });
    QObject::connect(janela.get(), &TfrmPrincipal::statusDesenhado,
                     [this](const QString& t, bool f) { desenhados.emplace_back(t, f); });
    status->installEventFilter(&estilo);
  }
  void TearDown() override {
    if (janela && janela->isVisible()) {
      dlg.Responder({true});
      janela->close();
    }
    janela.reset();
    DefinirTerminarAplicacao({});
  }

  // Posts the lines from another thread as fast as it can, while this one
  // keeps running its event loop; then waits for the last to be drawn.
  void PostarDeOutraThread(const std::vector<std::pair<std::string, bool>>& linhas) {
    std::atomic<bool> fim{false};
    QElapsedTimer relogio;
    relogio.start();
    std::thread t([&] {
      for (const auto& [texto, falha] : linhas) janela->PostarStatus(texto, falha);
      fim = true;
    });
    const QString ultima = QString::fromStdString(linhas.back().first) + "  ";
    const bool chegou = ProcessarAte([&] { return fim && status->text() == ultima; }, std::chrono::seconds(60));
    t.join();
    decorrido = relogio.elapsed();
    ASSERT_TRUE(chegou) << status->text().toStdString();
  }

  TBancoTeste banco;
  TDialogosRoteiro dlg;
  std::unique_ptr<TfrmPrincipal> janela;
  QLabel* status = nullptr;
  TContaEstilo estilo;
  std::vector<std::pair<QString, bool>> anunciados, desenhados;
  qint64 decorrido = 0;
};

}  // namespace

TEST_F(SincLimiteRodapeGui, UmaLinhaPorRegistroDesenhaNoMaximoUmaPorQuadro) {
  // What one change of colour costs in restylings (a palette and a style sheet).
  janela->MostrarStatus("Falha Ao enviar Consulte log", true);
  const int porMudanca = estilo.vezes;
  ASSERT_GT(porMudanca, 0);
  janela->MostrarStatus("Sincronizado", false);
  estilo.vezes = 0;
  anunciados.clear();
  desenhados.clear();

  constexpr int kLinhas = 100000;
  std::vector<std::pair<std::string, bool>> linhas;
  linhas.emplace_back("Iniciando Importacao", false);
  for (int j = 1; j <= kLinhas; ++j)
    linhas.emplace_back("Processando: produtos " + std::to_string(j) + "/" + std::to_string(kLinhas), false);
  linhas.emplace_back("Download Concluido", true);  // a table was missing: the pass ends in red
  PostarDeOutraThread(linhas);

  // Every line announced, in order; few drawn, the last one last.
  ASSERT_EQ(anunciados.size(), linhas.size());
  for (size_t i = 0; i < linhas.size(); i += 9973)
    EXPECT_EQ(anunciados[i].first.toStdString(), linhas[i].first) << i;
  EXPECT_EQ(anunciados.back(), std::make_pair(QString("Download Concluido"), true));
  ASSERT_FALSE(desenhados.empty());
  EXPECT_LE(static_cast<qint64>(desenhados.size()), decorrido / TfrmPrincipal::kIntervaloQuadroMs + 2)
      << desenhados.size() << " desenhos em " << decorrido << " ms";
  EXPECT_EQ(desenhados.back(), std::make_pair(QString("Download Concluido"), true));
  EXPECT_EQ(status->palette().color(QPalette::WindowText), TfrmPrincipal::kCorFalha);

  // White all along, red at the end: restyled once, not once per line.
  EXPECT_EQ(estilo.vezes, porMudanca);

  // Nothing later overwrites it: the frame timer holds no older line.
  Processar(std::chrono::milliseconds(100));
  EXPECT_EQ(status->text(), "Download Concluido  ");
}

TEST_F(SincLimiteRodapeGui, CadaLinhaNovaDepoisDeUmQuadroEDesenhadaECorSegueOEstado) {
  // Lines far apart are each drawn; the colour follows each line's state
  // and the style changes only where the state does.
  struct Caso {
    const char* texto;
    bool falha;
    bool mudaCor;
  };
  const Caso casos[] = {
      {"Enviando Dados para Servidor", false, false},
      {"Falha Ao enviar Consulte log", true, true},
      {"Falha Ao enviar Consulte log", true, false},
      {"Sincronizado", false, true},
      {"Ultima Sicronização 01/02/2026 10:00:00", false, false},
  };
  for (const Caso& c : casos) {
    const int antes = estilo.vezes;
    PostarDeOutraThread({{c.texto, c.falha}});
    Processar(std::chrono::milliseconds(2 * TfrmPrincipal::kIntervaloQuadroMs));
    EXPECT_EQ(status->text(), QString(c.texto) + "  ");
    EXPECT_EQ(status->palette().color(QPalette::WindowText), c.falha ? TfrmPrincipal::kCorFalha : TfrmPrincipal::kCorTexto)
        << c.texto;
    EXPECT_EQ(estilo.vezes > antes, c.mudaCor) << c.texto;
  }
  EXPECT_EQ(desenhados.size(), std::size(casos));

}
