// A request whose 2xx body goes to a file: decoded from gzip as it arrives,
// capped, owner-only, and present only when the whole body arrived; every
// other reply stays in memory as before.
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "banco_teste.h"
#include "model.request.http.h"
#include "servidor_hostil.h"

namespace fs = std::filesystem;

namespace {

const char* const kBinario = "application/octet-stream";

// The body in pieces of the given sizes (the rest in one last piece).
void EmPedacos(httplib::Response& res, std::string corpo, std::vector<size_t> pedacos) {
  auto texto = std::make_shared<std::string>(std::move(corpo));
  auto partes = std::make_shared<std::vector<size_t>>(std::move(pedacos));
  res.set_chunked_content_provider(kBinario, [texto, partes, enviado = size_t{0}, i = size_t{0}](
                                                 size_t, httplib::DataSink& sink) mutable {
    if (enviado >= texto->size()) {
      sink.done();
      return true;
    }
    size_t n = i < partes->size() ? (*partes)[i++] : texto->size() - enviado;
    n = std::min(n, texto->size() - enviado);
    sink.write(texto->data() + enviado, n);
    enviado += n;
    return true;
  });
}

// A body that announces its whole length and stops halfway.
void Cortado(httplib::Response& res, size_t tamanho) {
  res.set_content_provider(tamanho, kBinario, [tamanho](size_t inicio, size_t, httplib::DataSink& sink) {
    if (inicio >= tamanho / 2) return false;  // the connection drops
    static const std::string bloco(16 * 1024, 'x');
    sink.write(bloco.data(), std::min(bloco.size(), tamanho / 2 - inicio));
    return true;
  });
}

std::string Texto(size_t bytes) {
  std::string s = "{\"linhas\":[";
  for (int i = 0; s.size() < bytes; ++i) s += (i ? "," : "") + std::string("{\"id\":") + std::to_string(i) + "}";
  return s + "]}";
}

class RequisicaoArquivo : public ::testing::Test {
 protected:
  std::string Destino() { return banco.Pasta().Arquivo("corpo.json"); }

  // A GET of the hostile server's root with its body going to Destino().
  bool Baixar(TServidorHostil& hostil, bool forcarGzip, int64_t limite = 0,
              const std::atomic<bool>* cancelar = nullptr) {
    r = std::make_unique<TRequisicao>();
    r->UrlBase = hostil.Url() + "/";
    r->Metodo = "get";
    r->Tipo = TTipoRequisicao::Transferencia;
    r->ArquivoResposta = Destino();
    r->LimiteResposta = limite;
    r->Cancelar = cancelar;
    return r->Executar(false, forcarGzip);
  }

  bool SemTemporarios() {
    for (const auto& e : fs::directory_iterator(banco.Pasta().Caminho()))
      if (e.path().filename().string().find("parcial") != std::string::npos) return false;
    return true;
  }

  TBancoTeste banco;
  std::unique_ptr<TRequisicao> r;
};

}  // namespace

TEST_F(RequisicaoArquivo, CorpoChegaInteiroNoArquivoPrivado) {
  const std::string texto = Texto(300 * 1024);
  std::string gzip = CompactarGzip(texto);
  const std::string doisMembros = CompactarGzip(texto.substr(0, 1000)) + CompactarGzip(texto.substr(1000));
  struct Caso {
    const char* nome;
    std::function<void(httplib::Response&)> responder;
    bool forcar;
    std::string esperado;
  } casos[] = {
      {"texto puro", [&](auto& res) { res.set_content(texto, kBinario); }, false, texto},
      {"texto puro com gzip forçado", [&](auto& res) { res.set_content(texto, kBinario); }, true, texto},
      {"gzip com Content-Encoding", [&](auto& res) { TServidorHostil::Gzip(res, texto, true); }, false, texto},
      {"gzip sem cabeçalho, forçado", [&](auto& res) { TServidorHostil::Gzip(res, texto, false); }, true, texto},
      {"gzip sem cabeçalho, não forçado", [&](auto& res) { TServidorHostil::Gzip(res, texto, false); }, false, gzip},
      {"dois membros gzip", [&](auto& res) { res.set_content(doisMembros, kBinario); }, true, texto},
      {"gzip forçado, um byte de cada vez no início", [&](auto& res) { EmPedacos(res, gzip, {1, 1, 7, 4096}); }, true,
       texto},
      {"texto de um byte, forçado", [&](auto& res) { res.set_content("7", kBinario); }, true, "7"},
      {"corpo vazio", [&](auto& res) { res.set_content("", kBinario); }, true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TServidorHostil hostil([&](const httplib::Request&, httplib::Response& res) { c.responder(res); });
    fs::remove(Destino());
    ASSERT_TRUE(Baixar(hostil, c.forcar)) << r->Resposta.Text();
    EXPECT_EQ(r->Status, 200);
    EXPECT_TRUE(r->Resposta.Text().empty());  // the body is in the file only
    EXPECT_TRUE(banco.Pasta().Ler("corpo.json") == c.esperado) << banco.Pasta().Ler("corpo.json").size();
    struct stat st {};
    ASSERT_EQ(stat(Destino().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(SemTemporarios());
  }
}

TEST_F(RequisicaoArquivo, FalhaNaoDeixaArquivoNemMetade) {
  const std::string texto = Texto(2 << 20);
  const std::string gzip = CompactarGzip(texto);
  std::string gzipEstragado = gzip;
  for (size_t i = 100; i < gzipEstragado.size(); i += 7) gzipEstragado[i] = static_cast<char>(~gzipEstragado[i]);
  struct Caso {
    const char* nome;
    std::function<void(httplib::Response&)> responder;
    int64_t limite;
    int status;
    std::string resposta;  // part of what Resposta says
  } casos[] = {
      {"conexão cai no meio", [](auto& res) { Cortado(res, 4 << 20); }, 0, 0, ""},
      {"gzip cortado", [&](auto& res) {
         res.set_header("Content-Encoding", "gzip");
         res.set_content(gzip.substr(0, gzip.size() / 2), kBinario);
       }, 0, 200, "Falha ao descompactar a resposta do servidor"},
      {"gzip estragado", [&](auto& res) { res.set_content(gzipEstragado, kBinario); }, 0, 200,
       "Falha ao descompactar a resposta do servidor"},
      {"acima do limite", [&](auto& res) { res.set_content(texto, kBinario); }, 1 << 20, 0, "acima do limite"},
      {"acima do limite depois de descompactar", [&](auto& res) { TServidorHostil::Gzip(res, texto, false); },
       1 << 20, 200, "acima do limite"},
      {"erro do servidor fica na memória", [](auto& res) {
         res.status = 500;
         res.set_content(R"({"msg":"Manutenção"})", "application/json");
       }, 0, 500, "Manutenção"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TServidorHostil hostil([&](const httplib::Request&, httplib::Response& res) { c.responder(res); });
    for (bool antigo : {false, true}) {
      if (antigo) banco.Pasta().Escrever("corpo.json", "antigo");
      else fs::remove(Destino());
      EXPECT_FALSE(Baixar(hostil, true, c.limite));
      if (c.status) {
        EXPECT_EQ(r->Status, c.status);
      }
      EXPECT_NE(r->Resposta.Text().find(c.resposta), std::string::npos) << r->Resposta.Text();
      EXPECT_FALSE(r->FalhaArquivo);
      EXPECT_FALSE(r->Cancelada);
      // What was there stays as it was; nothing half-written appears.
      EXPECT_EQ(fs::exists(Destino()), antigo);
      if (antigo) {
        EXPECT_EQ(banco.Pasta().Ler("corpo.json"), "antigo");
      }
      EXPECT_TRUE(SemTemporarios());
    }
  }
}

TEST_F(RequisicaoArquivo, ParadaNoMeioNaoDeixaArquivo) {
  auto enviados = std::make_shared<std::atomic<int64_t>>(0);
  TServidorHostil hostil([&](const httplib::Request&, httplib::Response& res) { TServidorHostil::SemFim(res, enviados); });
  std::atomic<bool> parar{false};
  bool nomeadoNoMeio = false;
  std::thread parador([&] {
    while (*enviados < (1 << 20)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    nomeadoNoMeio = fs::exists(Destino()) || !SemTemporarios();
    parar = true;
  });
  EXPECT_FALSE(Baixar(hostil, false, 0, &parar));
  parador.join();
  EXPECT_TRUE(r->Cancelada);
  // Where the folder can hold a file without a name, a process killed
  // halfway would leave nothing at all.
  const int semNome = ::open(banco.Pasta().Caminho().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (semNome >= 0) {
    ::close(semNome);
    EXPECT_FALSE(nomeadoNoMeio);
  }
  EXPECT_FALSE(fs::exists(Destino()));
  EXPECT_TRUE(SemTemporarios());
}

TEST_F(RequisicaoArquivo, PastaQueNaoExisteEFalhaDeGravacao) {
  TServidorHostil hostil([](const httplib::Request&, httplib::Response& res) { res.set_content("{}", kBinario); });
  r = std::make_unique<TRequisicao>();
  r->UrlBase = hostil.Url() + "/";
  r->Metodo = "get";
  r->ArquivoResposta = banco.Pasta().Arquivo("nao/existe/corpo.json");
  EXPECT_FALSE(r->Executar(false, true));
  EXPECT_TRUE(r->FalhaArquivo);
  EXPECT_EQ(r->Status, 200);
  EXPECT_NE(banco.Pasta().Ler("log.txt").find("Error Request : não foi possível gravar"), std::string::npos);
}
