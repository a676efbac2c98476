/*
 * Writes files either by replacing them whole or by appending, and narrows their permissions to
 * the owner. Both ways of writing go through GravarTudo, and failures of the replacing one are
 * described from errno, which therefore has to survive the cleanup.
 */
#include "arquivoprivado.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool GravarTudo(int fd, std::string_view dados) {
  while (!dados.empty()) {
    ssize_t n = ::write(fd, dados.data(), dados.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // write may take only part of the data: if 4096 of 10000 bytes are accepted, the loop goes on
    // with the remaining 5904.
    dados.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool GravarArquivoAtomico(const std::string& caminho, std::string_view conteudo, mode_t modo, std::string* erro) {
  auto falha = [&](const std::string& motivo) {
    if (erro) *erro = motivo + ": " + std::strerror(errno);
    return false;
  };
  std::string temporario = caminho + ".tmp-XXXXXX";
  int fd = ::mkstemp(temporario.data());
  if (fd < 0) return falha("não foi possível criar " + temporario);
  // The mode is set before any content is written, and the data is flushed before the rename, so
  // the final name never points to content that has not reached the disk.
  bool ok = ::fchmod(fd, modo) == 0 && GravarTudo(fd, conteudo) && ::fsync(fd) == 0;
  // close stands first in the expression so that the descriptor is closed even when an earlier
  // step failed.
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    // unlink may change errno, and falha still needs the original reason.
    int e = errno;
    ::unlink(temporario.c_str());
    errno = e;
    return falha("não foi possível gravar " + temporario);
  }
  if (::rename(temporario.c_str(), caminho.c_str()) != 0) {
    int e = errno;
    ::unlink(temporario.c_str());
    errno = e;
    return falha("não foi possível substituir " + caminho);
  }
  return true;
}

bool AcrescentarArquivoPrivado(const std::string& caminho, std::string_view texto) {
  int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Group and other bits are dropped and the owner's kept: 0644 becomes 0600.
  if (ok && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
  ok = ok && GravarTudo(fd, texto);
  ::close(fd);
  return ok;
}

void TornarPrivado(const std::string& caminho) {
  struct stat st;
  // lstat examines the name itself, so a link is seen as a link and skipped.
  if (::lstat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if ((st.st_mode & 077) != 0) ::chmod(caminho.c_str(), st.st_mode & 0700);
}
