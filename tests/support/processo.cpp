/*
 * Starts a child process with fork and execv and follows it by polling waitpid. The exit code is
 * stored the first time the child is reaped, and waiting, signalling and destruction all consult
 * it, because a pid can be collected only once. After a failed fork the pid stays negative and
 * these calls do nothing.
 */
#include "processo.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

TProcesso::TProcesso(std::string programa, std::vector<std::string> argumentos, std::string pasta,
                     std::map<std::string, std::string> ambiente, std::string erros) {
  pid_ = fork();
  if (pid_ == 0) {
    // Comes before the open and execv below, so relative paths in erros and programa are resolved
    // inside pasta.
    if (chdir(pasta.c_str()) != 0) _exit(127);
    if (!erros.empty()) {
      int fd = open(erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd < 0 || dup2(fd, 2) < 0) _exit(127);
      close(fd);
    }
    for (const auto& [k, v] : ambiente) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(programa.data());
    for (auto& a : argumentos) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(programa.c_str(), argv.data());
    _exit(127);
  }
}

TProcesso::~TProcesso() {
  if (Rodando()) {
    Matar();
    Esperar(std::chrono::seconds(5));
  }
}

std::optional<int> TProcesso::Esperar(std::chrono::milliseconds limite) {
  if (codigo_ || pid_ <= 0) return codigo_;
  auto fim = std::chrono::steady_clock::now() + limite;
  while (true) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // A child ended by a signal reports 128 plus its number, as shells do: signal 9 gives 137.
      codigo_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return codigo_;
    }
    if (std::chrono::steady_clock::now() >= fim) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TProcesso::Rodando() { return pid_ > 0 && !codigo_ && !Esperar(std::chrono::milliseconds(0)); }

void TProcesso::Matar(int sinal) {
  // Once reaped, the pid may belong to another process, so it is no longer signalled.
  if (pid_ > 0 && !codigo_) kill(pid_, sinal);
}

bool EsperarAte(const std::function<bool()>& cond, std::chrono::milliseconds limite) {
  auto fim = std::chrono::steady_clock::now() + limite;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= fim) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}
