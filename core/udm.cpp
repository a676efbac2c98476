#include "udm.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>

#include "arquivoprivado.h"

Tdm* dm = nullptr;
std::atomic<bool> SincronizacaoPendente{false};
thread_local bool ThreadDeSincronizacao = false;

namespace {

// A database file the program can use: a missing one is created
// owner-only; an empty one is new; one that does not begin with SQLite's
// header is set aside (zub.db.invalido-<seconds>) and a new one takes its
// place. The file and its -wal, -shm and -journal companions (which SQLite
// creates with the file's mode) are owner-only. True when the tables must
// be created.
bool PrepararArquivoBanco(const std::string& caminho) {
  struct stat st;
  bool novo = ::lstat(caminho.c_str(), &st) != 0;
  if (!novo && S_ISREG(st.st_mode) && st.st_size > 0) {
    char cabecalho[16] = {0};
    int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool lido = fd >= 0 && ::read(fd, cabecalho, sizeof cabecalho) == static_cast<ssize_t>(sizeof cabecalho);
    if (fd >= 0) ::close(fd);
    if (!lido || std::memcmp(cabecalho, "SQLite format 3", 16) != 0) {
      const std::string aparte = caminho + ".invalido-" + std::to_string(::time(nullptr));
      if (::rename(caminho.c_str(), aparte.c_str()) == 0) novo = true;
    }
  } else if (!novo && S_ISREG(st.st_mode)) {
    novo = true;  // zero bytes: nothing in it yet
  }
  if (::lstat(caminho.c_str(), &st) != 0) {
    int fd = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    novo = true;
  }
  for (const char* sufixo : {"", "-wal", "-shm", "-journal"}) TornarPrivado(caminho + sufixo);
  return novo;
}

}  // namespace

Tdm::Tdm(const std::string& pastaAtual) {
  namespace fs = std::filesystem;
  fs::path pasta = fs::path(pastaAtual) / "tabela";
  std::error_code ec;
  // A folder that cannot be created is not reported here: the first query
  // fails and its caller shows the error.
  if (!fs::exists(pasta, ec)) fs::create_directory(pasta, ec);
  fs::path banco = pasta / "zub.db";
  NovoBanco = PrepararArquivoBanco(banco.string());
  conector_ = std::make_unique<TConectorSQLite>(banco.string());
}
