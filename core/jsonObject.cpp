/*
 * Holds one package over text it owns, text the caller keeps, or a read-only file mapping, and
 * leaves indexing and row building to pacote_. The load methods end in Carregado, which drops the
 * previous selection and Processado whether or not indexing worked. For a mapped file, a callback
 * lets pages go behind the reading, so the package and the callback must both be cleared before
 * the mapping is released.
 */
#include "jsonObject.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr std::string_view kResultado = "resultado";
}

struct TJsonSincronize::TMapa {
  void* inicio = MAP_FAILED;
  size_t tamanho = 0;
  size_t liberado = 0;  // pages before this were let go
  ~TMapa() {
    if (inicio != MAP_FAILED) ::munmap(inicio, tamanho);
  }

  // Reading passes over the text more than once (checking it, then the
  // rows): a position behind the last one starts a new pass.
  void Avancar(size_t ate) {
    static const size_t pagina = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    // Rounded down to a whole page, so the page still being read is kept: with 4096-byte pages,
    // 10000 gives 8192.
    const size_t fim = std::min(ate, tamanho) / pagina * pagina;
    if (fim < liberado) liberado = 0;
    // The mapping is read-only and backed by the file, so a dropped page is loaded again if a
    // later pass touches it.
    if (fim > liberado) ::madvise(static_cast<char*>(inicio) + liberado, fim - liberado, MADV_DONTNEED);
    liberado = std::max(liberado, fim);
  }
};

TJsonSincronize::TJsonSincronize() = default;
TJsonSincronize::~TJsonSincronize() { Limpar(); }

bool TJsonSincronize::Carregar(std::string texto, std::string* erro) {
  Desmapear();
  return Carregado(pacote_.Indexar(std::move(texto), kResultado, erro));
}

bool TJsonSincronize::CarregarVista(std::string_view texto, std::string* erro) {
  Desmapear();
  return Carregado(pacote_.Indexar(texto, kResultado, erro));
}

bool TJsonSincronize::CarregarArquivo(const std::string& caminho, std::string* erro) {
  Limpar();
  auto falha = [&](const std::string& motivo) {
    if (erro) *erro = motivo + ": " + std::strerror(errno);
    return Carregado(false);
  };
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return falha("não foi possível abrir " + caminho);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return falha("não foi possível ler " + caminho);
  }
  auto mapa = std::make_unique<TMapa>();
  mapa->tamanho = static_cast<size_t>(st.st_size);
  // mmap refuses a length of zero, so an empty file is indexed as an empty text instead.
  if (mapa->tamanho > 0) mapa->inicio = ::mmap(nullptr, mapa->tamanho, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapa->tamanho > 0 && mapa->inicio == MAP_FAILED) return falha("não foi possível mapear " + caminho);
  const std::string_view texto =
      mapa->tamanho > 0 ? std::string_view(static_cast<const char*>(mapa->inicio), mapa->tamanho) : std::string_view();
  // The callback keeps a plain pointer; moving the unique_ptr leaves the TMapa where it is, and
  // Desmapear removes the callback before destroying it.
  TMapa* m = mapa.get();
  mapa_ = std::move(mapa);
  pacote_.AoAvancar([m](size_t ate) { m->Avancar(ate); });
  if (pacote_.Indexar(texto, kResultado, erro)) return Carregado(true);
  Desmapear();
  return Carregado(false);
}

void TJsonSincronize::Desmapear() {
  // Without a mapping nothing is touched, so a callback set through AoAvancar survives Carregar
  // and CarregarVista.
  if (!mapa_) return;
  pacote_.Limpar();  // nothing may point into the pages any more
  pacote_.AoAvancar({});
  mapa_.reset();
}

bool TJsonSincronize::Carregado(bool ok) {
  linhas_ = TJsonArray();
  Processado = false;
  return ok;
}

int64_t TJsonSincronize::GetRegistro() const { return pacote_.Membro("registro").AsInteger(); }

std::string TJsonSincronize::GetProtocolo() const { return pacote_.Membro("protocolo").AsString(); }

int TJsonSincronize::Count() const { return pacote_.Tabelas(); }

std::string TJsonSincronize::GetItem(int i) const { return pacote_.NomeTabela(i); }

int TJsonSincronize::ContarLinhas(int i) const { return pacote_.Linhas(i); }

TJsonArray TJsonSincronize::LerLinhas(int i, int inicio, int fim) const {
  TJsonArray linhas;
  pacote_.LerLinhas(i, inicio, fim, linhas);
  return linhas;
}

TJsonArray TJsonSincronize::Selecionar(int i) {
  linhas_ = LerLinhas(i, 0, ContarLinhas(i));
  return linhas_;
}

TJsonArray TJsonSincronize::Selecionar(const std::string& tabela) {
  int i = pacote_.TabelaPorNome(tabela);
  // An unknown table replaces the earlier selection with an empty one, so Linhas never returns
  // another table's rows.
  if (i < 0) {
    linhas_ = TJsonArray();
    return linhas_;
  }
  return Selecionar(i);
}

void TJsonSincronize::Limpar() {
  pacote_.Limpar();
  Desmapear();
  linhas_ = TJsonArray();
  Processado = false;
}
