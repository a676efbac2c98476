// The pdv-devserver program as the demo script starts it: the port on the
// first line, then serving until SIGTERM.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "servidor_teste.h"

namespace {

TEST(ProgramaDevserver, PortaNaPrimeiraLinhaEEncerraComSigterm) {
  TPastaDoTeste pasta;
  int tubo[2];
  ASSERT_EQ(pipe(tubo), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's standard output becomes the pipe, and closing both original ends leaves
    // descriptor 1 as its only hold on it.
    dup2(tubo[1], 1);
    close(tubo[0]);
    close(tubo[1]);
    std::string estado = pasta.Arquivo("estado");
    // Port 0 lets the system choose a free port, which the test learns from the first line
    // printed.
    execl(PDV_DEVSERVER_EXECUTAVEL, PDV_DEVSERVER_EXECUTAVEL, "--porta", "0", "--dados", PDV_DEVSERVER_DADOS,
          "--estado", estado.c_str(), "--silencioso", static_cast<char*>(nullptr));
    // Reached only if execl fails; _exit ends the child without running the test program's exit
    // handlers.
    _exit(127);
  }
  // While the parent held a write end, fgets would never see end of file if the child died before
  // "pronto".
  close(tubo[1]);
  FILE* saida = fdopen(tubo[0], "r");
  char linha[512] = {};
  std::string texto;
  while (fgets(linha, sizeof linha, saida)) {
    texto += linha;
    if (texto.find("pronto\n") != std::string::npos) break;
  }
  ASSERT_EQ(texto.rfind("porta=", 0), 0u) << texto;
  // Skips the six characters of "porta="; stoi stops at the line break.
  int porta = std::stoi(texto.substr(6));
  EXPECT_NE(texto.find("canal_token=5f2b8c1e9a7d4036b1e8c2f49a6d0e73\n"), std::string::npos);
  EXPECT_NE(texto.find("token_remoto=3f6c2a9e-8b41-4d7a-9c15-6e2f0a7b5d31"), std::string::npos);
  EXPECT_NE(texto.find("usuario=caixa senha=caixa123 nivel=3"), std::string::npos);
  EXPECT_NE(texto.find("chave_publica_atualizacao=MCowBQYDK2VwAyEA"), std::string::npos);  // Ed25519 SPKI

  httplib::Client c("127.0.0.1", porta);
  auto r = c.Get("/api/pdv/general/pdv/app/version", {{"app", "pdv"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(texto.find("url=http://127.0.0.1:" + std::to_string(porta) + "\n"), std::string::npos);

  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // True only if the program ended by itself, not if the signal killed it.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fclose(saida);
}

}  // namespace
