/*
 * Writes real archives with libzip into a temporary folder, extracts them and looks at what
 * reached the disk. One helper builds the archives, so a test can include entry names that an
 * ordinary zip tool would not produce. A refused or unreadable archive must leave no destination
 * folder behind.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "arquivozip.h"
#include "pasta_temporaria.h"

namespace fs = std::filesystem;

namespace {

// Builds an archive with the given entries; a name ending in "/" is a folder.
void CriarZip(const std::string& caminho, const std::vector<std::pair<std::string, std::string>>& entradas) {
  int erro = 0;
  // ZIP_TRUNCATE drops the entries of an archive already at this path, so a second call leaves
  // just the new ones.
  zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  // A failed ASSERT returns from this helper alone; the calling test goes on.
  ASSERT_NE(z, nullptr);
  for (const auto& [nome, conteudo] : entradas) {
    if (!nome.empty() && nome.back() == '/') {
      ASSERT_GE(zip_dir_add(z, nome.c_str(), ZIP_FL_ENC_UTF_8), 0);
      continue;
    }
    // A copy that libzip owns and frees once the archive is written.
    void* dados = std::malloc(conteudo.size() + 1);
    // The extra byte allocated above keeps the request non-zero for empty content; it is neither
    // copied nor given to libzip.
    std::memcpy(dados, conteudo.data(), conteudo.size());
    zip_source_t* s = zip_source_buffer(z, dados, conteudo.size(), 1);
    ASSERT_NE(s, nullptr);
    ASSERT_GE(zip_file_add(z, nome.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8), 0) << nome;
  }
  // libzip reads the sources and writes the archive here, so the buffers must live until this
  // call.
  ASSERT_EQ(zip_close(z), 0);
}

TEST(Zip, ExtraiTodasAsEntradas) {
  TPastaTemporaria pasta;
  CriarZip(pasta.Arquivo("suporte.zip"),
           {{"a.txt", "conteúdo A"}, {"sub/b.txt", "B"}, {"vazia/", ""}, {"sub/funda/c.bin", std::string("\0\1\2", 3)}});
  std::string erro;
  ASSERT_TRUE(ExtrairZip(pasta.Arquivo("suporte.zip"), pasta.Arquivo("destino"), &erro)) << erro;
  EXPECT_EQ(pasta.Ler("destino/a.txt"), "conteúdo A");
  EXPECT_EQ(pasta.Ler("destino/sub/b.txt"), "B");
  // The explicit length matters: the content starts with a NUL, which would end a plain C string.
  EXPECT_EQ(pasta.Ler("destino/sub/funda/c.bin"), std::string("\0\1\2", 3));
  EXPECT_TRUE(fs::is_directory(pasta.Arquivo("destino/vazia")));

  // Extracting again replaces the files.
  CriarZip(pasta.Arquivo("suporte.zip"), {{"a.txt", "novo"}});
  ASSERT_TRUE(ExtrairZip(pasta.Arquivo("suporte.zip"), pasta.Arquivo("destino"), &erro)) << erro;
  EXPECT_EQ(pasta.Ler("destino/a.txt"), "novo");
}

TEST(Zip, RecusaEntradasForaDaPasta) {
  const char* const nomes[] = {"../fora.txt", "sub/../../fora.txt", "/tmp/fora.txt", "..\\fora.txt", "C:/fora.txt",
                               "sub\\..\\..\\fora.txt"};
  for (const char* nome : nomes) {
    TPastaTemporaria pasta;
    // The destination sits one level down, so "../fora.txt" would land in base/fora.txt, still
    // inside the temporary folder where the test can look.
    fs::create_directories(pasta.Arquivo("base"));
    // The bad name stands between two good ones: an extractor that wrote as it went would already
    // have created ok.txt before the refusal.
    CriarZip(pasta.Arquivo("base/mal.zip"), {{"ok.txt", "ok"}, {nome, "x"}, {"depois.txt", "d"}});
    std::string erro;
    EXPECT_FALSE(ExtrairZip(pasta.Arquivo("base/mal.zip"), pasta.Arquivo("base/destino"), &erro)) << nome;
    // The word tells a refused name from other failures, such as an unreadable archive.
    EXPECT_NE(erro.find("recusada"), std::string::npos) << erro;
    // Nothing of the archive was written, inside or outside.
    EXPECT_FALSE(fs::exists(pasta.Arquivo("base/destino"))) << nome;
    EXPECT_FALSE(fs::exists(pasta.Arquivo("base/fora.txt"))) << nome;
    EXPECT_FALSE(fs::exists(pasta.Arquivo("fora.txt"))) << nome;
  }
}

TEST(Zip, ArquivoIlegivel) {
  TPastaTemporaria pasta;
  pasta.Escrever("falso.zip", "isto não é um zip");
  std::string erro;
  EXPECT_FALSE(ExtrairZip(pasta.Arquivo("falso.zip"), pasta.Arquivo("destino"), &erro));
  EXPECT_FALSE(erro.empty());
  EXPECT_FALSE(ExtrairZip(pasta.Arquivo("nao-existe.zip"), pasta.Arquivo("destino"), &erro));
  EXPECT_FALSE(fs::exists(pasta.Arquivo("destino")));
}

}  // namespace
