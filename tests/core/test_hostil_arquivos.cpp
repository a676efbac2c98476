// Support archives from a hostile file host, against the real download and
// unpacking of the login: every spelling that lands on the program's own
// files is refused, links planted in the folder are never followed, and an
// archive that unpacks past its cap stops.
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "banco_teste.h"
#include "devserver.h"
#include "funcoes.h"
#include "model.atualizacao.h"
#include "model.login.h"
#include "servidor_local.h"
#include "zub.conexao.h"

namespace fs = std::filesystem;

namespace {

using TEntradas = std::vector<std::pair<std::string, std::string>>;

// Writes the archive to disk through libzip, reads it back whole and deletes the file, so the
// caller gets the bytes ready to serve as a reply body. A name ending in '/' becomes a folder
// entry and its content is ignored. An archive that can't be opened or read back gives an empty
// string.
std::string MontarZip(const std::string& caminho, const TEntradas& entradas) {
  int erro = 0;
  zip_t* z = zip_open(caminho.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
  if (!z) return "";
  for (const auto& [nome, conteudo] : entradas) {
    if (!nome.empty() && nome.back() == '/') {
      zip_dir_add(z, nome.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // libzip reads the data at zip_close, not here, so every entry needs a buffer of its own. The
    // final 1 in zip_source_buffer hands it over to be released with free(), which is why it comes
    // from malloc. The extra byte keeps the request above zero for an empty file.
    void* dados = std::malloc(conteudo.size() + 1);
    std::memcpy(dados, conteudo.data(), conteudo.size());
    zip_source_t* s = zip_source_buffer(z, dados, conteudo.size(), 1);
    // A name repeated in entradas replaces the earlier entry instead of failing.
    zip_file_add(z, nome.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  }
  // The file is written at this point, so reading it back has to come afterwards.
  zip_close(z);
  std::string bytes;
  FILE* f = std::fopen(caminho.c_str(), "rb");
  if (!f) return "";
  char buf[4096];
  // Appends by count, since a zip holds zero bytes that would end a C string early.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
  std::fclose(f);
  fs::remove(caminho);
  return bytes;
}

class HostilArquivos : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server comes first because Conf reads its terminals, and banco comes before Conf because
    // conf.ini goes into its folder.
    servidor = IniciarServidorLocal();
    banco = std::make_unique<TBancoTeste>();
    Conf("");
    // qt.conf and script.db get known contents, so a test can tell by comparison whether an
    // archive touched them.
    banco->Pasta().Escrever("qt.conf", "[Paths]\nPlugins=.\n");
    // These names derive from the running test binary, so the refused list aims at the program
    // that is really running.
    programa = NomesExecutavel(NomeExecutavelEmExecucao());
    banco->Pasta().Escrever("script.db", "insert into x values (1);");
  }

  // Rewrites conf.ini with the extra settings directly under [servidor]. Each one must end in a
  // line break, as in "limite_apoio_mb=1\n", or it would run into the next line.
  void Conf(const std::string& mais) {
    banco->Pasta().Escrever("conf.ini", "[servidor]\n" + mais + LinhasServidorLocal(*servidor) +
                                            SecaoTerminal(servidor->Terminais().at(0)));
    // Read back from disk, so later comparisons are against the exact stored bytes.
    conf = banco->Pasta().Ler("conf.ini");
  }

  // The file host answers this archive for the support archive named apoio;
  // true when it was unpacked.
  bool Servir(const TEntradas& entradas, const std::string& apoio = "logos.zip") {
    // Tests call this in a loop, so the previous answer is dropped before the new one is set.
    servidor->LimparFalhas();
    devserver::TFalha f;
    f.rota = "download/{arquivo}";
    f.status = 200;
    // montando.zip is gone again before the download starts, so it doesn't show up in a listing of
    // the folder.
    f.corpo = MontarZip(banco->Pasta().Arquivo("montando.zip"), entradas);
    f.tipoConteudo = "application/zip";
    servidor->DefinirFalha(f);
    // The result below is judged by this file being there, so a copy left by an earlier call would
    // pass for success.
    fs::remove(banco->Pasta().Arquivo(apoio));
    BaixarArquivosApoio({{apoio, banco->Pasta().Arquivo(apoio), true}});
    return fs::exists(banco->Pasta().Arquivo(apoio));
  }

  std::string Ler(const std::string& nome) { return banco->Pasta().Ler(nome); }

  std::unique_ptr<devserver::TServidor> servidor;
  std::unique_ptr<TBancoTeste> banco;
  TNomesExecutavel programa;
  std::string conf;
};

}  // namespace

TEST_F(HostilArquivos, GrafiasQueCaemNosArquivosDoProgramaSaoRecusadas) {
  // Spellings that reduce to a protected name: "a/../conf.ini" resolves to conf.ini, and "tabela
  // ./zub.db" becomes tabela/zub.db once the trailing space and dot are dropped. Others are
  // absolute, climb out of the folder or end as a library.
  const std::string recusadas[] = {
      ".//conf.ini",  "./conf.ini",        "CONF.INI",          "a/../conf.ini",   "logos\\..\\conf.ini",
      ".\\" + programa.Atual, "./" + programa.Novo, programa.Antigo, "qt.conf", "QT.CONF",
      "script.db",    "tabela/zub.db",     "Tabela\\zub.db",    ".//tabela//zub.db-wal", "./TABELA/novo.db",
      "conf.ini./x",  "tabela ./zub.db",   "/etc/passwd",       "C:\\conf.ini",    "../fora.txt",
      "libnova.so",   "plugins.dll",
  };
  for (const auto& nome : recusadas) {
    SCOPED_TRACE(nome);
    // The harmless entry comes first, so checking names one by one while unpacking would already
    // have written logos/ok.png before reaching the bad one.
    EXPECT_FALSE(Servir({{"logos/ok.png", "logo"}, {nome, "hostil"}}));
    EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("logos/ok.png")));  // nothing of a refused archive
    EXPECT_EQ(Ler("conf.ini"), conf);
    EXPECT_EQ(Ler("qt.conf"), "[Paths]\nPlugins=.\n");
    EXPECT_EQ(Ler("script.db"), "insert into x values (1);");
    EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo(programa.Novo)));
  }
  // After all the attempts on tabela/zub.db, a new connection must still find its table.
  EXPECT_GT(TConexao().TabelaExiste("zub_pdv") ? 1 : 0, 0);

  // Folders of their own are unpacked, under any spelling.
  EXPECT_TRUE(Servir({{"logos/", ""}, {".\\logos\\um.png", "1"}, {"logos//dois/tres.png", "3"}}));
  EXPECT_EQ(Ler("logos/um.png"), "1");
  EXPECT_EQ(Ler("logos/dois/tres.png"), "3");
}

TEST_F(HostilArquivos, LinkPlantadoNaPastaNaoESeguido) {
  fs::create_directories(banco->Pasta().Arquivo("logos"));
  // A file of the archive whose place holds a link to conf.ini: the link is
  // replaced, conf.ini stays.
  fs::create_symlink(banco->Pasta().Arquivo("conf.ini"), banco->Pasta().Arquivo("logos/logo.png"));
  EXPECT_TRUE(Servir({{"logos/logo.png", "imagem"}}));
  EXPECT_EQ(Ler("conf.ini"), conf);
  // is_symlink looks at the path itself. Reading the content alone would not tell a replaced link
  // from one written through.
  EXPECT_FALSE(fs::is_symlink(banco->Pasta().Arquivo("logos/logo.png")));
  EXPECT_EQ(Ler("logos/logo.png"), "imagem");

  // A folder of the archive that is a link to the database folder.
  fs::create_directory_symlink(banco->Pasta().Arquivo("tabela"), banco->Pasta().Arquivo("schemas"));
  EXPECT_FALSE(Servir({{"schemas/zub.db", "hostil"}}));
  // Writing through the schemas link would land on the real database, so both its content and a
  // query are checked.
  EXPECT_NE(Ler("tabela/zub.db"), "hostil");
  EXPECT_TRUE(TConexao().TabelaExiste("zub_pdv"));
}

TEST_F(HostilArquivos, ArquivoQueDescompactaAlemDoLimiteNaoFica) {
  Conf("limite_apoio_mb=1\n");
  // Each file is 716,800 bytes, under the 1,048,576 cap, but together they make 1,433,600. The cap
  // therefore has to count the whole archive. Repeated letters compress to very little, so the
  // download itself stays well below it.
  EXPECT_FALSE(Servir({{"logos/a.png", std::string(700 * 1024, 'a')}, {"logos/b.png", std::string(700 * 1024, 'b')}}));
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("logos/b.png")));
  EXPECT_NE(Ler("log.txt").find("limite"), std::string::npos);
  // No working file with ".zip-" in its name may remain after the failure.
  for (const auto& e : fs::recursive_directory_iterator(banco->Pasta().Caminho()))
    EXPECT_EQ(e.path().filename().string().find(".zip-"), std::string::npos) << e.path();
}

// Everything under the folder but its log, as relative paths.
std::vector<std::string> Conteudo(const std::string& pasta) {
  std::vector<std::string> r;
  for (const auto& e : fs::recursive_directory_iterator(pasta))
    if (e.path().filename() != "log.txt") r.push_back(fs::relative(e.path(), pasta).string());
  // Directory iteration has no fixed order, so two listings compare equal only once sorted.
  std::sort(r.begin(), r.end());
  return r;
}

TEST_F(HostilArquivos, ArquivoSoEscreveOsDadosDaSuaPasta) {
  struct Caso {
    std::string apoio, entrada;
  } recusados[] = {
      {"logos.zip", "imageformats/libqhostil.so"},    {"logos.zip", "imageformats/x.png"},
      {"logos.zip", "logos/imageformats/libqhostil.so"}, {"logos.zip", "logos/x.so"},
      {"logos.zip", "logos/x.png.so"},                 {"logos.zip", "logos/x.SO. "},
      {"logos.zip", "logos/x.dll"},                    {"logos.zip", "logos/instalar.sh"},
      {"logos.zip", "logos/qt.conf"},                  {"logos.zip", "logos/semextensao"},
      {"logos.zip", "platforms/libqxcb.so"},           {"logos.zip", "schemas/NFe/x.xsd"},
      {"schemas.zip", "schemas/NFe/libqjpeg.so"},      {"schemas.zip", "logos/a.png"},
      {"biblioteca.zip", "biblioteca/libxml2.so.2"},   {"biblioteca.zip", "biblioteca/libcrypto.dll"},
      {"biblioteca.zip", "sqldrivers/libqsqlite.so"},  {"outro.zip", "logos/a.png"},
  };
  // Taken once before the first request. Comparing full listings also catches an empty folder left
  // behind, which checks on single files would miss.
  const auto antes = Conteudo(banco->Pasta().Caminho());
  for (const auto& c : recusados) {
    SCOPED_TRACE(c.apoio + " " + c.entrada);
    // One forbidden entry refuses the whole archive: not even its good file lands.
    EXPECT_FALSE(Servir({{"logos/bom.png", "png"}, {"schemas/bom.xsd", "xsd"}, {c.entrada, "\x7f" "ELF"}}, c.apoio));
    EXPECT_EQ(Conteudo(banco->Pasta().Caminho()), antes);
  }
  EXPECT_NE(Ler("log.txt").find("recusado"), std::string::npos);

  // Data files in the folder that matches the archive's name. 001.BMP shows that capitals in the
  // ending are accepted, and nfe_v4.00.xsd that extra dots in the name are too.
  struct Aceito {
    std::string apoio, entrada;
  } aceitos[] = {
      {"logos.zip", "logos/banco/001.BMP"},
      {"schemas.zip", "schemas/NFe/nfe_v4.00.xsd"},
      {"biblioteca.zip", "biblioteca/leiame.txt"},
  };
  for (const auto& c : aceitos) {
    SCOPED_TRACE(c.entrada);
    EXPECT_TRUE(Servir({{c.entrada, "dados"}}, c.apoio));
    EXPECT_EQ(Ler(c.entrada), "dados");
  }
}
