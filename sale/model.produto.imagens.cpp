/*
 * Builds the photo folder paths, lists a folder's files and works out the navigation buttons. An
 * empty path from PastaProdutoImagens can go straight to ListarFotosProduto, which answers with no
 * photos.
 */
#include "model.produto.imagens.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "funcoes.h"

namespace fs = std::filesystem;

std::string PastaImagens() { return PastaExecutavel() + "imagem/"; }

std::string PastaProdutoImagens(const std::string& produtoId) {
  if (produtoId.empty() || produtoId.size() > 18) return "";
  for (char c : produtoId)
    if (c < '0' || c > '9') return "";
  return PastaImagens() + produtoId + "/";
}

std::vector<std::string> ListarFotosProduto(const std::string& pasta) {
  std::vector<std::string> fotos;
  if (pasta.empty()) return fotos;
  // Error codes keep a missing folder from throwing.
  std::error_code ec;
  fs::directory_iterator it(pasta, ec), fim;
  for (; !ec && it != fim; it.increment(ec)) {
    std::error_code tipo;
    if (it->is_regular_file(tipo)) fotos.push_back(it->path().filename().string());
  }
  // A failure midway drops the names already read.
  if (ec) return {};
  // Directory iteration has no guaranteed order.
  std::sort(fotos.begin(), fotos.end());
  return fotos;
}

TBotoesFoto EstadoBotoesFoto(int indice, int total) {
  if (total <= 0) return {};
  // With 3 photos, index 0 allows only next and index 2 only previous.
  return {indice > 0, indice < total - 1};
}
