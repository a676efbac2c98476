/*
 * Unpacks an archive in two passes. The first normalises and checks every entry name and builds a
 * list without touching the disk; the second creates the folders and writes each file under a
 * temporary name before renaming it into place. NormalizarEntradaZip decides which paths are
 * acceptable, CriarPastas walks them one folder at a time, and a single byte count runs across all
 * entries.
 */
#include "arquivozip.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FecharZip {
  // zip_discard closes the archive without writing anything back, which suits one that is only
  // read.
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FecharArquivo {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool EhLink(const fs::path& p) {
  struct stat st;
  // lstat does not follow the link; a path that does not exist gives false, so it can still be
  // created.
  return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Creates the folders from base down to rel, refusing any that is a link.
bool CriarPastas(const fs::path& base, const fs::path& rel, std::string& motivo) {
  fs::path atual = base;
  // For "a/b", base/a is checked and created before base/a/b, so each level is known to be a real
  // folder before the next one is placed in it.
  for (const auto& parte : rel) {
    atual /= parte;
    if (EhLink(atual)) {
      motivo = "pasta é um link simbólico: " + atual.string();
      return false;
    }
    std::error_code ec;
    fs::create_directory(atual, ec);
    // A folder that already exists is not an error for create_directory; this test catches a plain
    // file standing in the way.
    if (ec || !fs::is_directory(atual, ec)) {
      motivo = "não foi possível criar a pasta " + atual.string();
      return false;
    }
  }
  return true;
}

bool GravarTudo(int fd, const char* dados, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, dados, n);
    if (w <= 0) return false;
    dados += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

// For example, "x\.\y//z" gives "x/y/z". "a/../b" is refused even though it would end inside the
// folder, and relativo is left untouched on every refusal.
bool NormalizarEntradaZip(const std::string& nomeOriginal, std::string& relativo) {
  std::string nome = nomeOriginal;
  for (char& c : nome)
    if (c == '\\') c = '/';
  if (nome.empty() || nome[0] == '/') return false;
  if (nome.size() >= 2 && nome[1] == ':') return false;  // "C:..."
  std::string r;
  size_t i = 0;
  // The last component has no "/" after it, so f becomes the size and i then passes it, which ends
  // the loop. A trailing "/" only yields an empty component, which is skipped.
  while (i <= nome.size()) {
    size_t f = nome.find('/', i);
    if (f == std::string::npos) f = nome.size();
    std::string parte = nome.substr(i, f - i);
    i = f + 1;
    if (parte.empty() || parte == ".") continue;
    if (parte == "..") return false;
    if (!r.empty()) r += '/';
    r += parte;
  }
  relativo = r;
  return true;
}

bool ExtrairZip(const std::string& arquivo, const std::string& pasta, std::string* erro, const TFiltroZip& filtro) {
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
    fs::path relativo;
    bool pasta;
  };
  std::vector<TEntrada> entradas;
  zip_int64_t n = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* nome = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!nome) return falha("entrada ilegível no arquivo " + arquivo);
    std::string rel;
    if (!NormalizarEntradaZip(nome, rel)) return falha("entrada recusada (fora da pasta de destino): " + std::string(nome));
    std::string s = nome;
    // The test uses the raw name, because normalising removes the trailing separator that marks a
    // folder.
    bool ehPasta = !s.empty() && (s.back() == '/' || s.back() == '\\');
    // A folder entry such as "./" may normalise to nothing and stands for the destination itself;
    // a file needs a name.
    if (rel.empty() && !ehPasta) return falha("entrada sem nome no arquivo " + arquivo);
    // The filter is optional, and folder entries are not passed to it.
    if (!ehPasta && filtro.recusar && filtro.recusar(rel)) return falha("entrada recusada: " + std::string(nome));
    entradas.push_back({static_cast<zip_uint64_t>(i), fs::path(rel), ehPasta});
  }

  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) return falha("não foi possível criar a pasta " + pasta + ": " + ec.message());
  const fs::path base(pasta);
  std::vector<char> buf(64 * 1024);
  uint64_t total = 0;
  std::string motivo;
  for (const auto& e : entradas) {
    if (e.pasta) {
      if (!CriarPastas(base, e.relativo, motivo)) return falha(motivo);
      continue;
    }
    // An archive may list a file without listing its folders, so they are created here as well.
    if (!CriarPastas(base, e.relativo.parent_path(), motivo)) return falha(motivo);
    const fs::path destino = base / e.relativo;
    std::unique_ptr<zip_file_t, FecharArquivo> f(zip_fopen_index(z.get(), e.indice, 0));
    if (!f) return falha("não foi possível ler a entrada " + destino.string() + ": " + zip_strerror(z.get()));
    // The temporary file sits in the destination's own folder, which keeps the rename within one
    // file system.
    std::string temporario = destino.string() + ".zip-XXXXXX";
    int fd = mkstemp(temporario.data());
    if (fd < 0) return falha("não foi possível criar " + destino.string());
    // Only the current entry's temporary file is removed; entries already renamed into place stay.
    auto descartar = [&](const std::string& m) {
      ::close(fd);
      ::unlink(temporario.c_str());
      return falha(m);
    };
    while (true) {
      zip_int64_t lidos = zip_fread(f.get(), buf.data(), buf.size());
      if (lidos < 0) return descartar("falha ao ler a entrada " + destino.string() + ": " + zip_file_strerror(f.get()));
      if (lidos == 0) break;
      total += static_cast<uint64_t>(lidos);
      // The count uses bytes really unpacked and is tested before writing. With a limit of 100000,
      // a first block of 65536 is written, and a second of 40000 brings the total to 105536 and
      // stops the extraction.
      if (total > filtro.limiteBytes)
        return descartar("arquivo " + arquivo + " descompactado passa do limite de " +
                         std::to_string(filtro.limiteBytes) + " bytes");
      if (!GravarTudo(fd, buf.data(), static_cast<size_t>(lidos))) return descartar("falha ao gravar " + destino.string());
    }
    ::fchmod(fd, 0644);
    // A write error may be reported only at close, so a failure here also discards the file.
    if (::close(fd) != 0) {
      ::unlink(temporario.c_str());
      return falha("falha ao gravar " + destino.string());
    }
    if (::rename(temporario.c_str(), destino.c_str()) != 0) {
      ::unlink(temporario.c_str());
      return falha("não foi possível gravar " + destino.string());
    }
  }
  if (erro) erro->clear();
  return true;
}
