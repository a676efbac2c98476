/*
 * Moves the whole process into a new temporary folder for the object's lifetime and reads or
 * writes files there by name. The current folder is shared by all threads, so lifetimes must nest,
 * not overlap.
 */
#include "pasta_temporaria.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "funcoes.h"

TPastaTemporaria::TPastaTemporaria() {
  namespace fs = std::filesystem;
  std::string modelo = (fs::temp_directory_path() / "pdv-teste-XXXXXX").string();
  char* p = mkdtemp(modelo.data());
  caminho_ = p ? p : modelo;
  anterior_ = fs::current_path().string();
  fs::current_path(caminho_);
  DefinirPastaExecutavel(caminho_);
}

TPastaTemporaria::~TPastaTemporaria() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Leaves the folder before deleting it; the error_code overloads keep the destructor from
  // throwing on a file system error.
  fs::current_path(anterior_, ec);
  if (!std::getenv("PDV_MANTER_PASTA")) fs::remove_all(caminho_, ec);
}

std::string TPastaTemporaria::Ler(const std::string& nome) const {
  std::ifstream f(Arquivo(nome), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void TPastaTemporaria::Escrever(const std::string& nome, const std::string& conteudo) const {
  std::ofstream f(Arquivo(nome), std::ios::binary);
  f << conteudo;
}
