// A file mapped read-only into memory, for texts too large to copy (a
// package, the first load's script). The pages behind the reading can be
// let go as it advances, so a single pass over a large file keeps only a
// few pages resident.
#ifndef PLATFORM_ARQUIVOMAPEADO_H
#define PLATFORM_ARQUIVOMAPEADO_H

#include <cstddef>
#include <string>
#include <string_view>

class TArquivoMapeado {
 public:
  TArquivoMapeado() = default;
  ~TArquivoMapeado();
  TArquivoMapeado(const TArquivoMapeado&) = delete;
  TArquivoMapeado& operator=(const TArquivoMapeado&) = delete;

  // Maps the file (a link is refused). False with the reason in erro.
  bool Abrir(const std::string& caminho, std::string* erro = nullptr);
  void Fechar();
  // The whole file; empty when not open or empty.
  std::string_view Texto() const;
  // The reading reached this offset: the whole pages before it are let go.
  // An offset behind the last one starts a new pass over the text.
  void Avancar(size_t ate);

 private:
  void* inicio_ = nullptr;
  size_t tamanho_ = 0;
  size_t liberado_ = 0;
};

#endif
