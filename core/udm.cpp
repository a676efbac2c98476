#include "udm.h"

#include <filesystem>

Tdm* dm = nullptr;
std::atomic<bool> SincronizacaoPendente{false};
thread_local bool ThreadDeSincronizacao = false;

Tdm::Tdm(const std::string& pastaAtual) {
  namespace fs = std::filesystem;
  fs::path pasta = fs::path(pastaAtual) / "tabela";
  std::error_code ec;
  // A folder that cannot be created is not reported here: the first query
  // fails and its caller shows the error.
  if (!fs::exists(pasta, ec)) fs::create_directory(pasta, ec);
  fs::path banco = pasta / "zub.db";
  NovoBanco = !fs::exists(banco, ec);
  conector_ = std::make_unique<TConectorSQLite>(banco.string());
}
