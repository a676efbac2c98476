// pdv-devserver --porta N --dados DIR [--estado DIR] [--controle] [--banda N] [--catalogo N]
//
// Serves the demo store on 127.0.0.1 until SIGINT or SIGTERM. The first
// line on stdout is "porta=N"; the lines after it give the base URL, the
// channel key, the terminals' tokens, the demo users and the update key.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include <pthread.h>

#include "devserver.h"

namespace {

// Writes to stderr, so the usage text does not mix with the startup lines that a program may read
// from stdout. PDV_DEVSERVER_DADOS sits between string literals and must therefore be a macro that
// expands to one.
void Uso() {
  std::cerr << "uso: pdv-devserver --porta N --dados PASTA [--estado PASTA] [--controle] [--silencioso] [--banda N] [--catalogo N]\n"
               "  --porta N        porta em 127.0.0.1 (0: qualquer porta livre)\n"
               "  --dados PASTA    pasta da loja de demonstração (padrão: " PDV_DEVSERVER_DADOS ")\n"
               "  --estado PASTA   pasta do banco do servidor (padrão: uma pasta temporária)\n"
               "  --controle       liga as rotas /__controle/ usadas pelos testes\n"
               "  --silencioso     não mostra uma linha por requisição\n"
               "  --banda N        envia as respostas a N bytes por segundo (um link lento)\n"
               "  --catalogo N     acrescenta N produtos gerados (com grades, preços e GTIN) à loja\n";
}

}  // namespace

int main(int argc, char** argv) {
  devserver::TOpcoes opcoes;
  // Set before the loop so that --silencioso can still turn the logging off; no argument changes
  // sefaz.
  opcoes.registrarRequisicoes = true;
  opcoes.sefaz = true;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the current one and moves i onto it, so that the loop's ++i lands
    // on the next option. With --porta 8080 at i = 1 it returns argv[2] and leaves i at 2. When
    // nothing follows, it prints the usage and ends the process with status 2.
    auto valor = [&]() -> std::string {
      if (i + 1 >= argc) {
        Uso();
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--porta") {
      std::string v = valor();
      char* fim = nullptr;
      long p = std::strtol(v.c_str(), &fim, 10);
      // An empty value would otherwise read as 0, and "80a" as 80 with fim left on the 'a'. A
      // number too big for long saturates and so fails the range test. 0 passes, for a port picked
      // by the system.
      if (v.empty() || *fim || p < 0 || p > 65535) {
        std::cerr << "porta inválida: " << v << "\n";
        return 2;
      }
      opcoes.porta = int(p);
    } else if (a == "--dados") {
      opcoes.pastaDados = valor();
    } else if (a == "--estado") {
      opcoes.pastaEstado = valor();
    } else if (a == "--controle") {
      opcoes.controle = true;
    } else if (a == "--silencioso") {
      opcoes.registrarRequisicoes = false;
    } else if (a == "--catalogo") {
      std::string v = valor();
      char* fim = nullptr;
      long n = std::strtol(v.c_str(), &fim, 10);
      // The upper bound also keeps the cast to int below lossless.
      if (v.empty() || *fim || n < 0 || n > 1000000) {
        std::cerr << "catálogo inválido: " << v << "\n";
        return 2;
      }
      opcoes.produtosCatalogo = int(n);
    } else if (a == "--banda") {
      std::string v = valor();
      char* fim = nullptr;
      long b = std::strtol(v.c_str(), &fim, 10);
      // Same parse as --porta; the limit still fits a 32-bit int, which the cast relies on.
      if (v.empty() || *fim || b < 0 || b > 1000000000) {
        std::cerr << "banda inválida: " << v << "\n";
        return 2;
      }
      opcoes.bytesPorSegundo = int(b);
    } else {
      Uso();
      // Asking for help counts as success; an unknown argument ends with 2, as a bad value does.
      return a == "--ajuda" || a == "-h" || a == "--help" ? 0 : 2;
    }
  }

  // The signals are taken by this thread alone; the server's threads,
  // created after the mask, inherit it.
  sigset_t sinais;
  sigemptyset(&sinais);
  sigaddset(&sinais, SIGINT);
  sigaddset(&sinais, SIGTERM);
  // With the mask in place, a signal that comes while the server is starting stays pending until
  // sigwait takes it, instead of killing the process before Parar can run.
  pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

  devserver::TServidor servidor(opcoes);
  int porta;
  try {
    // The port returned here is the one to print, which matters when 0 was asked for.
    porta = servidor.Iniciar();
  } catch (const std::exception& e) {
    std::cerr << "pdv-devserver: " << e.what() << "\n";
    return 1;
  }
  std::cout << "porta=" << porta << "\n"
            << "url=" << servidor.UrlBase() << "\n"
            << "canal_token=" << servidor.CanalToken() << "\n";
  for (const auto& t : servidor.Terminais())
    std::cout << "pdv id=" << t.id << " apelido=\"" << t.apelido << "\" token_remoto=" << t.token
              << " empresa_id=" << t.empresaId << "\n";
  for (const auto& c : servidor.CredenciaisDemo())
    std::cout << "usuario=" << c.value("usuario", "") << " senha=" << c.value("senha", "")
              << " nivel=" << c.value("nivel", 0) << " cartao=" << c.value("cartao", "")
              << (c.value("inativo", false) ? " (inativo)" : "") << "\n";
  // These lines depend on a non-null pointer, so a reader should look for the keys and not count
  // lines.
  if (devserver::TSefaz* sefaz = servidor.Sefaz())
    std::cout << "sefaz_autorizacao=" << sefaz->Url("NFeAutorizacao4") << "\n"
              << "sefaz_ret_autorizacao=" << sefaz->Url("NFeRetAutorizacao4") << "\n"
              << "sefaz_status=" << sefaz->Url("NFeStatusServico4") << "\n"
              << "sefaz_qrcode=" << sefaz->UrlQRCode() << "\n"
              << "sefaz_consulta=" << sefaz->UrlConsulta() << "\n"
              << "sefaz_ca=" << sefaz->Certificados().caPem << "\n"
              << "certificado_pfx=" << sefaz->Certificados().empresa.pfx << "\n";
  // "pronto" closes the block and std::endl flushes it. Through a pipe the earlier lines may sit
  // in the buffer until then, so a program that starts the server can wait for this word.
  std::cout << "chave_publica_atualizacao=" << servidor.ChavePublicaAtualizacao() << "\n"
            << (opcoes.controle ? "controle=ligado\n" : "") << "pronto" << std::endl;

  int sinal = 0;
  // Sleeps until one of the blocked signals arrives. Parar then runs as ordinary code on this
  // thread and not inside a signal handler, so it is free to lock or to join threads.
  sigwait(&sinais, &sinal);
  std::cout << "encerrando (sinal " << sinal << ")" << std::endl;
  servidor.Parar();
  return 0;
}
