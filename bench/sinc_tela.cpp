// The screen's thread while the real main window's sync imports a package
// of 100,000 produtos rows from the stand-in back end (in-process, on
// loopback): a 10 ms timer runs on the screen's thread, and the longest gap
// between two of its ticks is the longest the screen was frozen. Also the
// lines the sync posted against those the footer drew.
//
// Goal: no gap over 50 ms. With PDV_IMAGENS_GUI set to a folder, the window
// halfway through the import is saved there as principal_importando.png.
//
// Usage: bench_sinc_tela [linhas]   (default 100000)
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "banco_teste.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "form.login.h"
#include "form.principal.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.sinc.down.h"
#include "servidor_local.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

nlohmann::json Produtos(int linhas) {
  nlohmann::json v = nlohmann::json::array();
  char gtin[32], grade[32];
  for (int i = 0; i < linhas; ++i) {
    const int p = 900000 + i / 5, g = 1 + i % 5;
    std::snprintf(gtin, sizeof gtin, "789%010d", p);
    std::snprintf(grade, sizeof grade, "78%011d", p * 10 + g);
    v.push_back({{"id", p},
                 {"gradeamento_id", g},
                 {"descricao", "Camiseta Basica Algodao Modelo " + std::to_string(p)},
                 {"descricao_1", "Camiseta Basica " + std::to_string(p)},
                 {"gtin", gtin},
                 {"gtin_grade", grade},
                 {"gtin_interno", std::to_string(p) + std::to_string(g)},
                 {"referencia", "REF" + std::to_string(p)},
                 {"tipo_produto", "P"},
                 {"ncm_id", "61091000"},
                 {"marca_id", 1 + p % 4},
                 {"subgrupo_id", 1 + p % 4},
                 {"unidade_id", 1},
                 {"colecao_id", 1},
                 {"pesobruto", 0.25},
                 {"pesoliquido", 0.2},
                 {"ativo", "true"},
                 {"ignorar_campanhas", "false"},
                 {"preco_custo_f", 10.45},
                 {"preco_custo_g", 12.5},
                 {"saldo_disponivel", p % 40}});
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const int linhas = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  // The terminal as the login leaves it: tables, first load, "caixa" logged in.
  auto servidor = IniciarServidorLocal();
  const devserver::TTerminal terminal = servidor->Terminais().at(0);
  TBancoTeste banco;
  banco.Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\ntempo_total=60\ntempo_parado=120\n" +
                                         LinhasServidorLocal(*servidor) + SecaoTerminal(terminal));
  ModoTeste = true;
  { TConexao c; }
  Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  Sessao->SetLogado(false);
  if (!CriarTabelasServidor()) {
    std::printf("as tabelas não foram criadas\n");
    return 1;
  }
  {
    TSincDownload primeira(terminal.token);
    primeira.ExecutarPasso();
  }
  banco.Executar("update zub_pdv set primeira_sinc = 'N'");
  Sessao->SetLogado(true);
  const std::string antes = banco.Valor("select count(*) from produtos");
  servidor->AdicionarLinhas("produtos", Produtos(linhas));
  SincronizacaoPendente = false;

  TDialogosRoteiro dlg;
  DefinirTerminarAplicacao([] {});
  TfrmPrincipal janela;
  int postadas = 0, desenhadas = 0;
  bool importando = false, fim = false;
  QElapsedTimer relogio, tique;
  qint64 maiorIntervalo = 0, inicioImportacao = -1, fimImportacao = -1;
  QObject::connect(&janela, &TfrmPrincipal::statusMostrado, [&](const QString& t, bool) {
    ++postadas;
    if (!importando && t.startsWith("Processando: produtos")) {
      importando = true;
      inicioImportacao = relogio.elapsed();
    }
    if (importando && !fim && (t == "Download Concluido")) {
      fim = true;
      fimImportacao = relogio.elapsed();
    }
  });
  const QString pastaImagens = qEnvironmentVariable("PDV_IMAGENS_GUI");
  QObject::connect(&janela, &TfrmPrincipal::statusDesenhado, [&](const QString& t, bool) {
    ++desenhadas;
    static bool salva = false;
    if (!salva && !pastaImagens.isEmpty() && t.startsWith("Processando: produtos") &&
        t.section(' ', 2).section('/', 0, 0).toInt() >= linhas / 2) {
      salva = true;
      janela.grab().save(QDir(pastaImagens).filePath("principal_importando.png"));
    }
  });
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    const qint64 passou = tique.restart();
    if (importando && !fim) maiorIntervalo = std::max(maiorIntervalo, passou);
  });
  relogio.start();
  tique.start();
  timer.start(10);
  janela.show();  // starts the sync thread; its first pass downloads the package
  while (!fim && relogio.elapsed() < 600000) app.processEvents(QEventLoop::AllEvents, 5);
  const QString rodape = janela.findChild<QLabel*>("lblStatus")->text();
  timer.stop();
  const std::string depois = banco.Valor("select count(*) from produtos");

  std::printf("importação pela janela principal: %d linhas, %.2f s (produtos: %s antes, %s depois)%s\n", linhas,
              (fimImportacao - inicioImportacao) / 1000.0, antes.c_str(), depois.c_str(), fim ? "" : "  NÃO TERMINOU");
  std::printf("linhas de status: %d postadas, %d desenhadas no rodapé; último: \"%s\"\n", postadas, desenhadas,
              rodape.trimmed().toStdString().c_str());
  std::printf("%-44s %9.0f ms   meta <= 50  %s\n", "maior intervalo do timer de 10 ms na tela",
              static_cast<double>(maiorIntervalo), maiorIntervalo <= 50 ? "ok" : "ACIMA");
  Sessao->SetLogado(false);
  return fim ? 0 : 1;
}
