// The first synchronisation of a store of 100,000 products over a slow
// link, end to end through the login form (offscreen): the devserver with
// the generated catalogue sends the initial script at a limited rate, the
// terminal's total limit of a request (tempo_total) is far below the time
// the transfer takes, and only the stall limit (tempo_parado) applies to
// it. Meanwhile a timer on the screen's thread measures the longest time
// the screen did not answer.
//
//   bench_primeira_sinc_lenta [produtos] [bytes por segundo]
//   (100000 and 1000000 when not given)
//
// Goals: the first synchronisation completes (the operator reaches the main
// window, primeira_sinc = 'N'), the transfer lasts longer than tempo_total,
// and the screen never goes 100 ms without answering.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "banco_teste.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "form.login.h"
#include "form.principal.h"
#include "gui_base.h"
#include "servidor_local.h"
#include "zub.conexao.h"

namespace {

constexpr int kTempoTotal = 5;    // s: a request's total limit in conf.ini
constexpr int kTempoParado = 20;  // s: a transfer's stall limit
constexpr qint64 kMetaTela = 100;  // ms

double Segundos(qint64 ms) { return static_cast<double>(ms) / 1000.0; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int produtos = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int banda = argc > 2 ? std::atoi(argv[2]) : 1000000;

  QElapsedTimer relogio;
  relogio.start();
  devserver::TOpcoes opcoes;
  opcoes.controle = true;
  opcoes.produtosCatalogo = produtos;
  devserver::TServidor servidor(opcoes);
  servidor.Iniciar();
  std::printf("devserver com %d produtos gerados: %.1f s\n", produtos, Segundos(relogio.elapsed()));
  devserver::TFalha lenta;
  lenta.rota = "general/pdv/{token}/download";
  lenta.bytesPorSegundo = banda;
  servidor.DefinirFalha(lenta);

  TBancoTeste banco(false);
  banco.Pasta().Escrever("conf.ini", "[geral]\nteste=true\nversao=1.22.09.11\n[servidor]\n" +
                                         LinhasServidorLocal(servidor) +
                                         "tempo_total=" + std::to_string(kTempoTotal) + "\n" +
                                         "tempo_parado=" + std::to_string(kTempoParado) + "\n" +
                                         SecaoTerminal(servidor.Terminais().at(0)));
  { TConexao c; }
  TDialogosRoteiro dlg;
  DefinirTerminarAplicacao([] {});

  auto form = std::make_unique<Tfrm_login>();
  form->show();
  if (!ProcessarAte([&] { return form->Pronto(); }, std::chrono::seconds(30))) {
    std::printf("FALHOU: a tela de login não ficou pronta\n");
    return 1;
  }

  // The moments the memo showed the download's start and end.
  qint64 inicioDownload = -1, fimDownload = -1, inicioImportacao = -1;
  auto* memo = form->findChild<QPlainTextEdit*>("mProcesso");
  QObject::connect(memo, &QPlainTextEdit::textChanged, form.get(), [&] {
    const QString texto = memo->toPlainText();
    if (inicioDownload < 0 && texto.contains(" Iniciando Download Dos Dados")) inicioDownload = relogio.elapsed();
    if (fimDownload < 0 && texto.contains("Download Realizado(")) fimDownload = relogio.elapsed();
    if (inicioImportacao < 0 && texto.contains("A Importação podera levar")) inicioImportacao = relogio.elapsed();
  });
  // The screen's pulse: the longest time between two ticks of a 10 ms timer.
  qint64 ultimo = -1, maiorParada = 0;
  QTimer pulso;
  QObject::connect(&pulso, &QTimer::timeout, [&] {
    const qint64 agora = relogio.elapsed();
    if (ultimo >= 0) maiorParada = std::max(maiorParada, agora - ultimo);
    ultimo = agora;
  });
  pulso.start(10);

  const qint64 inicio = relogio.elapsed();
  auto* usuario = form->findChild<QLineEdit*>("edtEmail");
  auto* senha = form->findChild<QLineEdit*>("edtSenha");
  usuario->clear();
  QTest::keyClicks(usuario, "admin");
  QTest::keyClicks(senha, "admin123");
  QTest::keyClick(senha, Qt::Key_Return);  // returns once the login has ended
  const qint64 fim = relogio.elapsed();
  pulso.stop();

  const bool entrou = form->Principal() != nullptr;
  const std::string primeira = banco.Valor("select coalesce(primeira_sinc, '') from zub_pdv");
  const std::string linhas = entrou ? banco.Valor("select count(*) from produtos") : "0";
  const double download = fimDownload > inicioDownload && inicioDownload >= 0 ? Segundos(fimDownload - inicioDownload) : 0;
  const double importacao = inicioImportacao >= 0 ? Segundos(fim - inicioImportacao) : 0;

  std::printf("banda do link: %d bytes/s; tempo_total %d s, tempo_parado %d s\n", banda, kTempoTotal, kTempoParado);
  std::printf("primeira sincronização até a tela principal: %.1f s\n", Segundos(fim - inicio));
  std::printf("  download do script: %.1f s (meta: mais que tempo_total, %d s, e completo)\n", download, kTempoTotal);
  std::printf("  importação e login: %.1f s\n", importacao);
  std::printf("linhas de produtos importadas: %s; primeira_sinc = '%s'\n", linhas.c_str(), primeira.c_str());
  std::printf("maior tempo da tela sem responder: %lld ms (meta: até %lld ms)\n", static_cast<long long>(maiorParada),
              static_cast<long long>(kMetaTela));
  for (const auto& t : dlg.Textos()) std::printf("mensagem mostrada: %s\n", t.c_str());

  const bool ok = entrou && primeira == "N" && download > kTempoTotal && maiorParada <= kMetaTela;
  std::printf("%s\n", ok ? "META ATINGIDA" : "META NÃO ATINGIDA");

  if (entrou) {
    dlg.Responder({true});
    form->Principal()->close();
  }
  form.reset();
  return ok ? 0 : 1;
}
