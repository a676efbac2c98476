#include "arquivozip.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FecharZip {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FecharArquivo {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The entry's relative path, or false when it would land outside the folder.
bool CaminhoSeguro(std::string nome, fs::path& relativo) {
  for (char& c : nome)
    if (c == '\\') c = '/';
  if (nome.empty() || nome[0] == '/') return false;
  if (nome.size() >= 2 && nome[1] == ':') return false;  // "C:..."
  fs::path r;
  size_t i = 0;
  while (i <= nome.size()) {
    size_t f = nome.find('/', i);
    if (f == std::string::npos) f = nome.size();
    std::string parte = nome.substr(i, f - i);
    i = f + 1;
    if (parte.empty() || parte == ".") continue;
    if (parte == "..") return false;
    r /= parte;
  }
  relativo = r;
  return true;
}

}  // namespace

bool ExtrairZip(const std::string& arquivo, const std::string& pasta, std::string* erro) {
  auto falha = [&](const std::string& motivo) {
    if (erro) *erro = motivo;
    return false;
  };
  int codigo = 0;
  std::unique_ptr<zip_t, FecharZip> z(zip_open(arquivo.c_str(), ZIP_RDONLY, &codigo));
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, codigo);
    std::string m = zip_error_strerror(&e);
    zip_error_fini(&e);
    return falha("não foi possível abrir " + arquivo + ": " + m);
  }

  struct TEntrada {
    zip_uint64_t indice;
    fs::path destino;
    bool pasta;
  };
  std::vector<TEntrada> entradas;
  zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nome = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!nome) return falha("entrada ilegível no arquivo " + arquivo);
    fs::path rel;
    if (!CaminhoSeguro(nome, rel)) return falha("entrada recusada (fora da pasta de destino): " + std::string(nome));
    std::string s = nome;
    bool ehPasta = !s.empty() && (s.back() == '/' || s.back() == '\\');
    if (rel.empty() && !ehPasta) return falha("entrada sem nome no arquivo " + arquivo);
    entradas.push_back({static_cast<zip_uint64_t>(i), fs::path(pasta) / rel, ehPasta});
  }

  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) return falha("não foi possível criar a pasta " + pasta + ": " + ec.message());
  std::vector<char> buf(64 * 1024);
  for (const auto& e : entradas) {
    if (e.pasta) {
      fs::create_directories(e.destino, ec);
      if (ec) return falha("não foi possível criar a pasta " + e.destino.string() + ": " + ec.message());
      continue;
    }
    fs::create_directories(e.destino.parent_path(), ec);
    if (ec) return falha("não foi possível criar a pasta " + e.destino.parent_path().string() + ": " + ec.message());
    std::unique_ptr<zip_file_t, FecharArquivo> f(zip_fopen_index(z.get(), e.indice, 0));
    if (!f) return falha("não foi possível ler a entrada " + e.destino.string() + ": " + zip_strerror(z.get()));
    std::ofstream out(e.destino, std::ios::binary | std::ios::trunc);
    if (!out) return falha("não foi possível criar " + e.destino.string());
    while (true) {
      zip_int64_t lidos = zip_fread(f.get(), buf.data(), buf.size());
      if (lidos < 0) return falha("falha ao ler a entrada " + e.destino.string() + ": " + zip_file_strerror(f.get()));
      if (lidos == 0) break;
      out.write(buf.data(), static_cast<std::streamsize>(lidos));
      if (!out) return falha("falha ao gravar " + e.destino.string());
    }
  }
  if (erro) erro->clear();
  return true;
}
