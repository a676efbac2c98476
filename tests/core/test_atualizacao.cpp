// The self-update's logic: the progress caption, the file download (saved
// only whole and on a 2xx), the Ed25519 check and the installation in place
// of the running program, with the failures of each rename.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "servidor_local.h"
#include "banco_teste.h"
#include "devserver.h"
#include "funcoes.h"
#include "model.atualizacao.h"
#include "pasta_temporaria.h"
#include "utilitarios.h"

namespace fs = std::filesystem;

// Checks the caption built from bytes received, total bytes, bytes per second and seconds.
TEST(Atualizacao, TextoDoProgresso) {
  struct Caso {
    TProgressoDownload p;
    const char* texto;
  };
  // In the second case 1536000 / 1024 gives 1.500 KB, 204800 / 1024 gives 200,00 KB/s, and 3725 s
  // is 1 h, 2 min and 5 s. Half a KB (512 bytes) shows as 1. Sizes get a dot between thousands but
  // the rate does not: 10240,00. All zeros must also give a caption, as before the first byte.
  const Caso casos[] = {
      {{0, 0, 0, 0}, "0 / 0 KB  -  0,00 KB/s  -  00:00:00"},
      {{1536000, 3072000, 204800, 3725}, "1.500 / 3.000 KB  -  200,00 KB/s  -  01:02:05"},
      {{512, 1024, 1536.5, 59}, "1 / 1 KB  -  1,50 KB/s  -  00:00:59"},
      {{1073741824LL * 3, 1073741824LL * 4, 10 * 1024 * 1024, 36000}, "3.145.728 / 4.194.304 KB  -  10240,00 KB/s  -  10:00:00"},
  };
  for (const auto& c : casos) EXPECT_EQ(FormatarProgresso(c.p), c.texto);
}

// The prefix goes in front of the whole file name and the extension stays at the end, so the
// Windows names still end in .exe. The running program's name comes without its folder.
TEST(Atualizacao, NomesSeguemOExecutavel) {
  auto nomesLinux = NomesExecutavel("pdv");
  EXPECT_EQ(nomesLinux.Atual, "pdv");
  EXPECT_EQ(nomesLinux.Novo, "new_pdv");
  EXPECT_EQ(nomesLinux.Antigo, "old_pdv");
  auto windows = NomesExecutavel("pdv.exe");
  EXPECT_EQ(windows.Novo, "new_pdv.exe");
  EXPECT_EQ(windows.Antigo, "old_pdv.exe");
  EXPECT_FALSE(NomeExecutavelEmExecucao().empty());
  EXPECT_EQ(NomeExecutavelEmExecucao().find('/'), std::string::npos);
}

TEST(Atualizacao, Base64) {
  std::string s;
  ASSERT_TRUE(DecodificarBase64("YWJj", s));
  EXPECT_EQ(s, "abc");
  ASSERT_TRUE(DecodificarBase64("YWI=", s));
  EXPECT_EQ(s, "ab");
  // A line break at the end is accepted. Refused are empty text, a length that is not a multiple
  // of four ("YWJ") and a character outside the alphabet ("*").
  ASSERT_TRUE(DecodificarBase64("YQ==\n", s));
  EXPECT_EQ(s, "a");
  EXPECT_FALSE(DecodificarBase64("", s));
  EXPECT_FALSE(DecodificarBase64("YWJ", s));
  EXPECT_FALSE(DecodificarBase64("Y*Jj", s));
}

namespace {

// A program folder with a fake running program and a signed new one.
class InstalacaoTeste : public ::testing::Test {
 public:
  // The keys come first, because the public key and the manifest are both derived from them.
  // FalhasNaoDeixamOProgramaPelaMetade also calls this directly, so it has to work on a folder
  // already used by an earlier case.
  void SetUp() override {
    chave.Gerar();
    outra.Gerar();
    publica = devserver::Base64(chave.ChavePublicaDer());
    pasta.Escrever("pdv", "programa antigo");
    fs::permissions(pasta.Arquivo("pdv"), fs::perms::owner_all);
    NovoPrograma("programa novo");
  }
  // Writes the program and its manifest together so that they match. A case that needs a mismatch
  // changes just one of the two afterwards.
  void NovoPrograma(const std::string& conteudo, const std::string& versao = "1.23.01.15") {
    pasta.Escrever("new_pdv", conteudo);
    assinatura = devserver::ManifestoAtualizacao(chave, versao, conteudo);
  }
  // Reads assinatura and publica at the time of the call, so a test can spoil either one
  // beforehand. The optional function stands in for the rename step, which lets a test make a
  // chosen rename fail.
  TResultadoInstalacao Instalar(const TRenomear& renomear = {}) {
    return InstalarAtualizacao(pasta.Caminho(), NomesExecutavel("pdv"), assinatura, publica, kInstalada, renomear);
  }
  static constexpr const char* kInstalada = "1.22.09.11";

  // These are public because the case table's lambdas reach them through an InstalacaoTeste&, and
  // C++ does not let a derived test class use protected members through a reference to the base.
  TPastaTemporaria pasta;
  devserver::TChaveAssinatura chave, outra;
  std::string publica, assinatura;
};

}  // namespace

// Calls the check directly, with no installation. The signature has to cover version and content
// together: changing either one, or using another key, gives AssinaturaInvalida, while a good
// signature over a version that is not newer gives VersaoNaoNova.
TEST_F(InstalacaoTeste, AssinaturaConfereComVersaoEConteudoJuntos) {
  const std::string conteudo = "programa novo";
  auto manifesto = [&](const devserver::TChaveAssinatura& k, const std::string& versao, const std::string& c) {
    return devserver::ManifestoAtualizacao(k, versao, c);
  };
  std::string trocada = manifesto(chave, "1.23.01.15", conteudo);
  // Both version texts are 10 characters long, so only the version changes and the rest of the
  // manifest stays as signed.
  trocada.replace(trocada.find("1.23.01.15"), 10, "9.99.99.99");  // a newer version named over the old signature
  std::string estragada = assinatura;
  // "assinatura=" has 11 characters, so an offset of 14 lands on the fourth character of the
  // value, where one bit is flipped.
  estragada[estragada.find("assinatura=") + 14] ^= 1;
  struct Caso {
    const char* nome;
    std::string conteudo, manifesto, chave;
    TVerificacaoAtualizacao esperado;
  } casos[] = {
      {"boa", conteudo, assinatura, publica, TVerificacaoAtualizacao::Aceita},
      {"parte que muda por número", conteudo, manifesto(chave, "1.22.10", conteudo), publica, TVerificacaoAtualizacao::Aceita},
      {"outro conteúdo", "programa novo!", assinatura, publica, TVerificacaoAtualizacao::AssinaturaInvalida},
      {"outra chave", conteudo, manifesto(outra, "1.23.01.15", conteudo), publica, TVerificacaoAtualizacao::AssinaturaInvalida},
      {"versão trocada no texto", conteudo, trocada, publica, TVerificacaoAtualizacao::AssinaturaInvalida},
      {"assinatura estragada", conteudo, estragada, publica, TVerificacaoAtualizacao::AssinaturaInvalida},
      {"sem chave", conteudo, assinatura, "", TVerificacaoAtualizacao::AssinaturaInvalida},
      {"sem manifesto", conteudo, "", publica, TVerificacaoAtualizacao::AssinaturaInvalida},
      {"só a assinatura antiga", conteudo, devserver::Base64(chave.Assinar(conteudo)), publica,
       TVerificacaoAtualizacao::AssinaturaInvalida},
      {"versão mais antiga assinada", conteudo, manifesto(chave, "1.21.12.31", conteudo), publica,
       TVerificacaoAtualizacao::VersaoNaoNova},
      {"mesma versão", conteudo, manifesto(chave, kInstalada, conteudo), publica, TVerificacaoAtualizacao::VersaoNaoNova},
      {"1.22.9 é mais antiga que 1.22.09.11", conteudo, manifesto(chave, "1.22.9", conteudo), publica,
       TVerificacaoAtualizacao::VersaoNaoNova},
      {"versão que não é número", conteudo, manifesto(chave, "1.23.beta", conteudo), publica,
       TVerificacaoAtualizacao::VersaoNaoNova},
  };
  for (const auto& c : casos)
    EXPECT_EQ(VerificarAtualizacao(c.conteudo, c.manifesto, c.chave, kInstalada), c.esperado) << c.nome;

  // This conf.ini names no version, so VersaoInstalada gives 1.22.09.11. The second one sets
  // versao under [geral], and that value wins.
  pasta.Escrever("conf.ini", "[servidor]\nchave_atualizacao=" + publica + "\n");
  EXPECT_EQ(GetChaveAtualizacao(), publica);
  EXPECT_EQ(VersaoInstalada(), "1.22.09.11");
  pasta.Escrever("conf.ini", "[geral]\nversao=1.23.02.01\n");
  EXPECT_EQ(VersaoInstalada(), "1.23.02.01");
}

// The old_pdv left by an earlier update must not block this one: it is replaced by the program
// that was running until now. The installed file must also be executable by its owner.
TEST_F(InstalacaoTeste, NovoProgramaNoLugarDoAntigo) {
  pasta.Escrever("old_pdv", "de uma atualização anterior");
  EXPECT_EQ(Instalar(), TResultadoInstalacao::Instalado);
  EXPECT_EQ(pasta.Ler("pdv"), "programa novo");
  EXPECT_EQ(pasta.Ler("old_pdv"), "programa antigo");
  EXPECT_FALSE(fs::exists(pasta.Arquivo("new_pdv")));
  EXPECT_TRUE((fs::status(pasta.Arquivo("pdv")).permissions() & fs::perms::owner_exec) != fs::perms::none);
}

// Whatever goes wrong, pdv must still hold the old program. Each case spoils one thing after a
// fresh SetUp, then checks the result, pdv and what is left of new_pdv.
TEST_F(InstalacaoTeste, FalhasNaoDeixamOProgramaPelaMetade) {
  struct Caso {
    const char* nome;
    std::function<void(InstalacaoTeste&)> preparar;
    int falharRenomeacao;  // 0 none, 1 the first, 2 the second
    TResultadoInstalacao esperado;
    const char* pdv;
    // Whether new_pdv is still there afterwards. A file refused for its signature or version is
    // removed, while one that passed and only failed at a rename is kept.
    bool novoFica;
  };
  const Caso casos[] = {
      {"assinatura de outro conteúdo", [](InstalacaoTeste& t) { t.pasta.Escrever("new_pdv", "adulterado"); }, 0,
       TResultadoInstalacao::AssinaturaInvalida, "programa antigo", false},
      {"sem assinatura", [](InstalacaoTeste& t) { t.assinatura.clear(); }, 0,
       TResultadoInstalacao::AssinaturaInvalida, "programa antigo", false},
      {"chave de outro", [](InstalacaoTeste& t) { t.publica = devserver::Base64(t.outra.ChavePublicaDer()); }, 0,
       TResultadoInstalacao::AssinaturaInvalida, "programa antigo", false},
      {"sem arquivo novo", [](InstalacaoTeste& t) { fs::remove(t.pasta.Arquivo("new_pdv")); }, 0,
       TResultadoInstalacao::SemArquivo, "programa antigo", false},
      {"build antigo bem assinado", [](InstalacaoTeste& t) { t.NovoPrograma("programa velho", "1.20.01.01"); }, 0,
       TResultadoInstalacao::VersaoNaoNova, "programa antigo", false},
      {"link para um programa assinado",
       [](InstalacaoTeste& t) {
         // A signed file elsewhere, reached through a link planted as the new program.
         fs::rename(t.pasta.Arquivo("new_pdv"), t.pasta.Arquivo("assinado"));
         // The target is correctly signed, yet a link in the place of new_pdv counts as having no
         // file at all.
         fs::create_symlink(t.pasta.Arquivo("assinado"), t.pasta.Arquivo("new_pdv"));
       },
       0, TResultadoInstalacao::SemArquivo, "programa antigo", false},
      {"programa travado", [](InstalacaoTeste&) {}, 1, TResultadoInstalacao::FalhaRenomear, "programa antigo", true},
      {"novo não entra", [](InstalacaoTeste&) {}, 2, TResultadoInstalacao::FalhaInstalar, "programa antigo", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The cases share one folder, so the keys, both programs and the manifest are made anew before
    // each one.
    SetUp();
    c.preparar(*this);
    int chamada = 0;
    TRenomear renomear = [&](const std::string& de, const std::string& para) {
      // Calls are counted from 1, so 0 makes none of them fail. Only the chosen call fails and
      // later ones work, so after a failed second rename the old program can still be put back.
      if (++chamada == c.falharRenomeacao) return false;
      std::error_code ec;
      fs::rename(de, para, ec);
      return !ec;
    };
    EXPECT_EQ(Instalar(renomear), c.esperado);
    EXPECT_EQ(pasta.Ler("pdv"), c.pdv);
    // symlink_status looks at the entry itself without following it, so a link left behind would
    // count as present even if its target were gone.
    EXPECT_EQ(fs::exists(fs::symlink_status(pasta.Arquivo("new_pdv"))), c.novoFica);
    if (fs::exists(pasta.Arquivo("assinado"))) {
      EXPECT_EQ(pasta.Ler("assinado"), "programa novo");  // a link is removed, never what it points at
      // Removed so that the check above does not run again for the cases that follow.
      fs::remove(pasta.Arquivo("assinado"));
    }
    // old_pdv may be absent or hold an earlier program, but the new one must never end up under
    // that name.
    EXPECT_FALSE(fs::exists(pasta.Arquivo("old_pdv")) && pasta.Ler("old_pdv") == "programa novo");
  }
}

// ------------------------------------------------------------- download

namespace {

// Each test gets its own local server and an empty folder. BaixarParaArquivo is called with the
// server's address for the new program, and tests then check the saved file and that no partial
// one remains.
class DownloadTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    servidor = IniciarServidorLocal();
    url = servidor->UrlBase() + "/atualizacao/new_pdv.exe";
  }
  // Any name containing ".parcial" counts as a leftover. Only the folder itself is searched, not
  // its subfolders.
  bool SemTemporarios() const {
    for (const auto& e : fs::directory_iterator(pasta.Caminho()))
      if (e.path().filename().string().find(".parcial") != std::string::npos) return false;
    return true;
  }
  TPastaTemporaria pasta;
  std::unique_ptr<devserver::TServidor> servidor;
  std::string url;
};

}  // namespace

TEST_F(DownloadTeste, ArquivoInteiroComProgresso) {
  std::string conteudo(300 * 1024, 'x');
  // The pattern repeats every 26 bytes, which does not divide the usual power-of-two block sizes,
  // so blocks lost or swapped in the transfer would change the content.
  for (size_t i = 0; i < conteudo.size(); ++i) conteudo[i] = char('a' + i % 26);
  servidor->DefinirAtualizacao(conteudo);
  std::vector<TProgressoDownload> relatos;
  TResultadoDownload r =
      BaixarParaArquivo(url, pasta.Arquivo("new_pdv"), [&](const TProgressoDownload& p) { relatos.push_back(p); });
  ASSERT_TRUE(r.Ok) << r.Erro;
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(pasta.Ler("new_pdv"), conteudo);
  ASSERT_FALSE(relatos.empty());
  // The last report must reach the full size, 307200 bytes, so a progress display ends complete.
  EXPECT_EQ(relatos.back().Baixados, static_cast<int64_t>(conteudo.size()));
  EXPECT_EQ(relatos.back().Total, static_cast<int64_t>(conteudo.size()));
  EXPECT_TRUE(SemTemporarios());

  // The signature is served beside the program under ".sig". Checking the downloaded file against
  // it, with 1.0 as the installed version, joins the download to the verification.
  std::string sig;
  ASSERT_TRUE(BaixarTexto(url + ".sig", sig).Ok);
  EXPECT_EQ(VerificarAtualizacao(pasta.Ler("new_pdv"), sig, servidor->ChavePublicaAtualizacao(), "1.0"),
            TVerificacaoAtualizacao::Aceita);
}

// The file already in place must survive every failed download, and no partial file may stay
// behind.
TEST_F(DownloadTeste, FalhaNaoSubstituiOArquivo) {
  struct Caso {
    const char* nome;
    devserver::TFalha falha;
    bool iniciou;
  };
  auto falha = [](int status, bool fechar, const char* corpo) {
    devserver::TFalha f;
    f.rota = "atualizacao/new_pdv.exe";
    f.status = status;
    f.fecharConexao = fechar;
    f.corpo = corpo;
    return f;
  };
  // Iniciou tells the failures apart: an error status counts as not begun, a connection cut by the
  // server as begun. With nobody listening, further down, it is false and Status is 0, as no reply
  // came.
  const Caso casos[] = {
      {"404", falha(404, false, "{\"msg\":\"Arquivo não encontrado\"}"), false},
      {"500", falha(500, false, "erro interno"), false},
      {"conexão cortada", falha(0, true, ""), true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servidor->LimparFalhas();
    servidor->DefinirFalha(c.falha);
    // Written again for each case, so that a replaced or deleted file is noticed in the case that
    // caused it.
    pasta.Escrever("new_pdv", "o que já estava");
    TResultadoDownload r = BaixarParaArquivo(url, pasta.Arquivo("new_pdv"));
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Iniciou, c.iniciou);
    EXPECT_EQ(pasta.Ler("new_pdv"), "o que já estava");
    EXPECT_TRUE(SemTemporarios());
  }

  // Nobody listening.
  servidor->Parar();
  TResultadoDownload r = BaixarParaArquivo(url, pasta.Arquivo("new_pdv"));
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(r.Iniciou);
  EXPECT_EQ(r.Status, 0);
  EXPECT_TRUE(SemTemporarios());
}

TEST_F(DownloadTeste, CanceladoNoMeio) {
  // 2 << 20 is 2097152 bytes, 2 MiB, large enough for progress to be reported before the end. The
  // first report sets the flag, and the download must then stop with Cancelado set and leave
  // neither the file nor a partial one.
  servidor->DefinirAtualizacao(std::string(2 << 20, 'z'));
  std::atomic<bool> cancelar{false};
  TResultadoDownload r = BaixarParaArquivo(
      url, pasta.Arquivo("new_pdv"), [&](const TProgressoDownload&) { cancelar = true; }, &cancelar);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Cancelado);
  EXPECT_FALSE(fs::exists(pasta.Arquivo("new_pdv")));
  EXPECT_TRUE(SemTemporarios());
}
