// Stopping a request in flight and the time limits of each kind of request:
// against a server that accepts and never answers, and the in-process back
// end sending its reply slowly. The limits here are far above the time a
// stop takes, so a stop that waited for a limit shows as a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "banco_teste.h"
#include "devserver.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.atualizacao.h"
#include "model.request.http.h"
#include "model.sinc.down.h"
#include "servidor_local.h"
#include "servidor_mudo.h"
#include "talmera_pdv.sessao.h"
#include "test_sinc_base.h"

namespace {

using Relogio = std::chrono::steady_clock;
constexpr auto kParadaRapida = std::chrono::seconds(2);

class RequisicaoParada : public ::testing::Test {
 protected:
  void SetUp() override {
    banco = std::make_unique<TBancoTeste>();
    ModoTeste = true;
    Conf("tempo_total=60\ntempo_parado=60\n");
  }
  void TearDown() override {
    EncerrandoPrograma = false;
    banco.reset();
  }
  void Conf(const std::string& limites, const std::string& url = "") {
    banco->Pasta().Escrever("conf.ini", "[servidor]\n" + limites + "url_desenvolvimento_raiz=" +
                                            (url.empty() ? mudo.UrlBase() : url) + "/api/pdv/\n");
  }

  TServidorMudo mudo;
  std::unique_ptr<TBancoTeste> banco;
};

// Each stop flag ends a request that waits on a silent server at once,
// without a transport failure in the log.
TEST_F(RequisicaoParada, CadaSinalDeParadaInterrompeNaHora) {
  enum class Sinal { DoPedido, DaThread, Programa };
  for (Sinal sinal : {Sinal::DoPedido, Sinal::DaThread, Sinal::Programa}) {
    for (TTipoRequisicao tipo : {TTipoRequisicao::Interativa, TTipoRequisicao::Transferencia}) {
      std::atomic<bool> parar{false};
      TRequisicao r;
      r.Metodo = "get";
      r.Endpoint = "general/pdv/app/version";
      r.Tipo = tipo;
      if (sinal == Sinal::DoPedido) r.Cancelar = &parar;
      bool ok = true;
      Relogio::time_point fim;
      std::thread t([&] {
        TCancelamentoDaThread daThread(sinal == Sinal::DaThread ? &parar : nullptr);
        ok = r.Executar();
        fim = Relogio::now();
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const auto pedido = Relogio::now();
      if (sinal == Sinal::Programa)
        EncerrandoPrograma = true;
      else
        parar = true;
      t.join();
      EncerrandoPrograma = false;
      EXPECT_FALSE(ok);
      EXPECT_TRUE(r.Cancelada) << static_cast<int>(sinal);
      EXPECT_EQ(r.Status, 0);
      EXPECT_LT(fim - pedido, kParadaRapida) << static_cast<int>(sinal);
    }
  }
  EXPECT_EQ(banco->Pasta().Ler("log.txt").find("Error Request"), std::string::npos);
}

// A file download stops the same way and leaves nothing where the file goes.
TEST_F(RequisicaoParada, DownloadDeArquivoParaSemDeixarArquivo) {
  std::atomic<bool> parar{false};
  const std::string destino = banco->Pasta().Arquivo("bg.png");
  TResultadoDownload r;
  std::thread t([&] { r = BaixarParaArquivo(mudo.UrlBase() + "/download/bg.png", destino, {}, &parar); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto pedido = Relogio::now();
  parar = true;
  t.join();
  EXPECT_LT(Relogio::now() - pedido, kParadaRapida);
  EXPECT_TRUE(r.Cancelado);
  EXPECT_FALSE(r.Ok);
  EXPECT_FALSE(std::filesystem::exists(destino));
  for (const auto& e : std::filesystem::directory_iterator(banco->Pasta().Caminho()))
    EXPECT_EQ(e.path().filename().string().find("bg.png"), std::string::npos) << e.path();
}

// An interactive request is given up after tempo_total; a transfer has no
// total limit and goes on while bytes arrive, until nothing arrives for
// tempo_parado.
TEST_F(RequisicaoParada, LimitesDeTempoPorTipo) {
  auto servidor = IniciarServidorLocal();
  devserver::TFalha lenta;
  lenta.rota = "general/pdv/app/version";
  lenta.status = 200;
  lenta.corpo = "{\"versao\":\"" + std::string(6000, '9') + "\"}";
  lenta.bytesPorSegundo = 2000;  // about three seconds for the whole body
  servidor->DefinirFalha(lenta);
  Conf("tempo_total=1\ntempo_parado=2\n", servidor->UrlBase());
  struct Caso {
    TTipoRequisicao tipo;
    bool silencioso;  // the server that never answers
    bool sucesso;
  } casos[] = {
      {TTipoRequisicao::Interativa, false, false},    // slower than its total limit
      {TTipoRequisicao::Transferencia, false, true},  // slow but live: it arrives
      {TTipoRequisicao::Transferencia, true, false},  // nothing arrives: the stall limit
      {TTipoRequisicao::Interativa, true, false},
  };
  for (const auto& c : casos) {
    TRequisicao r;
    r.UrlBase = (c.silencioso ? mudo.UrlBase() : servidor->UrlBase()) + "/api/pdv/";
    r.Metodo = "get";
    r.Endpoint = "general/pdv/app/version";
    r.AdicionarHeader("app", "pdv");
    r.Tipo = c.tipo;
    EXPECT_EQ(r.Executar(), c.sucesso) << static_cast<int>(c.tipo) << " " << c.silencioso;
    EXPECT_FALSE(r.Cancelada);
    if (c.sucesso) {
      EXPECT_EQ(r.Retorno.Ler("versao").AsString().size(), 6000u);
    }
  }
}

// The sync thread's stop aborts its download in flight.
class SincParada : public TSincTeste {};

TEST_F(SincParada, PararInterrompeODownloadEmCurso) {
  TServidorMudo mudo;
  EscreverConf(mudo.UrlBase());
  auto s = NovaSinc();
  s->Iniciar();
  ASSERT_TRUE([&] {
    for (int i = 0; i < 200 && mudo.Conexoes() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return mudo.Conexoes() > 0;
  }());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto pedido = Relogio::now();
  s->Parar();
  EXPECT_LT(Relogio::now() - pedido, kParadaRapida);
  EXPECT_TRUE(s->Terminou());
  EXPECT_FALSE(PrimeiraSincronizacaoConfirmada.load());
}

}  // namespace

namespace {

// The first-load script over a link slower than the interactive limit: a
// transfer that keeps arriving has no total limit, so the first
// synchronisation completes.
TEST_F(SincParada, PrimeiraSincronizacaoPorLinkLentoCompleta) {
  ASSERT_TRUE(CriarTabelasServidor());
  TRequisicao medida;  // the script as sent (gzip), to size the link by it
  medida.UrlBase = GetURLBase(5);
  medida.Token = ObterTokenJWT();
  medida.Metodo = "get";
  medida.Endpoint = "general/pdv/" + UpperCase(terminal.token) + "/download";
  ASSERT_TRUE(medida.Executar(false, false));
  const size_t tamanho = medida.Resposta.Text().size();
  ASSERT_GT(tamanho, 1000u);

  devserver::TFalha lenta;
  lenta.rota = "general/pdv/{token}/download";
  lenta.bytesPorSegundo = static_cast<int>(tamanho / 3);  // about three seconds
  servidor->DefinirFalha(lenta);
  banco->Pasta().Escrever("conf.ini", "[servidor]\ntempo_total=1\ntempo_parado=2\n" +
                                          LinhasServidorLocal(*servidor) + SecaoTerminal(terminal));
  const auto inicio = Relogio::now();
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_GT(Relogio::now() - inicio, std::chrono::seconds(1));  // slower than the interactive limit
  EXPECT_TRUE(PrimeiraSincronizacaoConfirmada.load()) << Log("log_request");
  EXPECT_GT(banco->Contar("produtos"), 0);
}

}  // namespace
