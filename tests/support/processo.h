// Runs another program of the project (the terminal, the devserver) as a
// child process with its own environment and current folder.
#ifndef TESTS_SUPPORT_PROCESSO_H
#define TESTS_SUPPORT_PROCESSO_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TProcesso {
 public:
  // erros, when given, is the file the child's standard error goes to.
  TProcesso(std::string programa, std::vector<std::string> argumentos, std::string pasta,
            std::map<std::string, std::string> ambiente = {}, std::string erros = "");
  ~TProcesso();  // kills it when still running

  // The exit code, or nullopt when it has not ended within the time.
  std::optional<int> Esperar(std::chrono::milliseconds limite);
  bool Rodando();
  void Matar(int sinal = 9);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> codigo_;
};

// Polls cond every 20 ms until it holds or the time runs out.
bool EsperarAte(const std::function<bool()>& cond, std::chrono::milliseconds limite);

#endif
