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
// and the screen never goes 100 ms without answering. The stand-in back end
// runs in a process of its own, so the peak memory printed is the
// terminal's alone (goal: at most 120 MB at 100,000 products).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A line of /proc/self/status ("VmHWM", "VmRSS") in MB.
double MemoriaMb(const char* campo) {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char linha[256];
  double kb = 0;
  const size_t n = std::strlen(campo);
  while (std::fgets(linha, sizeof linha, f))
    if (std::strncmp(linha, campo, n) == 0 && linha[n] == ':') kb = std::atof(linha + n + 1);
  std::fclose(f);
  return kb / 1024.0;
}

// The stand-in back end with the generated catalogue in a child process;
// it writes the terminal's conf.ini lines to the pipe and serves until the
// pipe closes. The parent gets those lines.
std::string ServidorEmOutroProcesso(int produtos, int banda, pid_t& filho) {
  int canal[2];
  if (::pipe(canal) != 0) return "";
  filho = ::fork();
  if (filho == 0) {
    ::close(canal[0]);
    devserver::TOpcoes opcoes;
    opcoes.controle = true;
    opcoes.produtosCatalogo = produtos;
    devserver::TServidor servidor(opcoes);
    servidor.Iniciar();
    devserver::TFalha lenta;
    lenta.rota = "general/pdv/{token}/download";
    lenta.bytesPorSegundo = banda;
    servidor.DefinirFalha(lenta);
    const std::string linhas = LinhasServidorLocal(servidor) + "@@" + SecaoTerminal(servidor.Terminais().at(0));
    [[maybe_unused]] auto escritos = ::write(canal[1], linhas.data(), linhas.size());
    ::close(canal[1]);
    ::pause();  // killed by the parent
    std::_Exit(0);
  }
  ::close(canal[1]);
  std::string lido;
  char b[4096];
  for (ssize_t n; (n = ::read(canal[0], b, sizeof b)) > 0;) lido.append(b, static_cast<size_t>(n));
  ::close(canal[0]);
  return lido;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int produtos = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int banda = argc > 2 ? std::atoi(argv[2]) : 1000000;
  QElapsedTimer relogio;
  relogio.start();
  // Before any thread of the program exists.
  pid_t filho = -1;
  const std::string linhasServidor = ServidorEmOutroProcesso(produtos, banda, filho);
  QApplication app(argc, argv);
  const size_t separador = linhasServidor.find("@@");
  if (separador == std::string::npos) {
    std::printf("FALHOU: o devserver não subiu\n");
    return 1;
  }
  std::printf("devserver com %d produtos gerados: %.1f s\n", produtos, Segundos(relogio.elapsed()));
  struct TEncerrarFilho {
    pid_t pid;
    ~TEncerrarFilho() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } encerrar{filho};
  const double memoriaAntes = MemoriaMb("VmRSS");

  TBancoTeste banco(false);
  banco.Pasta().Escrever("conf.ini", "[geral]\nteste=true\nversao=1.22.09.11\n[servidor]\n" +
                                         linhasServidor.substr(0, separador) +
                                         "tempo_total=" + std::to_string(kTempoTotal) + "\n" +
                                         "tempo_parado=" + std::to_string(kTempoParado) + "\n" +
                                         linhasServidor.substr(separador + 2));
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
  std::printf("memória do terminal: %.1f MB antes do login, pico %.1f MB (meta: até 120 MB), %.1f MB no fim\n",
              memoriaAntes, MemoriaMb("VmHWM"), MemoriaMb("VmRSS"));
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
