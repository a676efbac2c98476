/*
 * Maps one file at a time read-only and lends its text as a string_view, which stays valid until
 * the next Fechar, whether called directly, by Abrir or by the destructor. Avancar gives pages
 * back behind the reader and keeps in liberado_ how far it got.
 */
#include "arquivomapeado.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

TArquivoMapeado::~TArquivoMapeado() { Fechar(); }

bool TArquivoMapeado::Abrir(const std::string& caminho, std::string* erro) {
  Fechar();
  auto falha = [&](const std::string& motivo) {
    if (erro) *erro = motivo + ": " + std::strerror(errno);
    return false;
  };
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return falha("não foi possível abrir " + caminho);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return falha("não foi possível ler " + caminho);
  }
  const size_t tamanho = static_cast<size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file opens with inicio_ null. The mapping outlives
  // the descriptor closed next.
  void* inicio = tamanho > 0 ? ::mmap(nullptr, tamanho, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  ::close(fd);
  if (inicio == MAP_FAILED) return falha("não foi possível mapear " + caminho);
  inicio_ = inicio;
  tamanho_ = tamanho;
  liberado_ = 0;
  return true;
}

void TArquivoMapeado::Fechar() {
  if (inicio_) ::munmap(inicio_, tamanho_);
  inicio_ = nullptr;
  tamanho_ = 0;
  liberado_ = 0;
}

std::string_view TArquivoMapeado::Texto() const {
  return inicio_ ? std::string_view(static_cast<const char*>(inicio_), tamanho_) : std::string_view();
}

void TArquivoMapeado::Avancar(size_t ate) {
  if (!inicio_) return;
  static const size_t pagina = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // Rounded down to whole pages: with pages of 4096 bytes, ate = 10000 gives 8192. A dropped page
  // is read from the file again when touched.
  const size_t fim = std::min(ate, tamanho_) / pagina * pagina;
  if (fim < liberado_) liberado_ = 0;
  if (fim > liberado_) ::madvise(static_cast<char*>(inicio_) + liberado_, fim - liberado_, MADV_DONTNEED);
  liberado_ = std::max(liberado_, fim);
}
