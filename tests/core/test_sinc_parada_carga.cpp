// A stop that comes while the first synchronisation imports its initial
// script (the program closing, Esc at the login) ends the import within a
// second: the script rolls back whole, nothing is confirmed, the terminal's
// row and the upload queue stay, and the next start runs the first
// synchronisation again and completes it.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "catalogo.h"
#include "funcoes.esquema.h"
#include "processo.h"
#include "test_sinc_base.h"

namespace fs = std::filesystem;

namespace {

using Cronometro = std::chrono::steady_clock;

// Products of the catalogue: its import takes about a second.
constexpr int kProdutos = 12000;
const char* const kConfirmar = "general/pdv/{token}/confirm-download/{protocolo}";
const char* const kImportando = "A Importação podera levar alguns minutos aguarde...";

class SincParadaCarga : public TSincTeste {
 protected:
  void SetUp() override {
    TSincTeste::SetUp();
    const auto catalogo = devserver::GerarCatalogo(kProdutos);
    for (const auto& [tabela, linhas] : catalogo.items()) servidor->AdicionarLinhas(tabela, linhas);
  }
};

}  // namespace

TEST_F(SincParadaCarga, PararNaImportacaoDesfazTudoEAProximaCompleta) {
  ASSERT_TRUE(CriarTabelasServidor());
  banco->Executar(R"(insert into sincronizacao (json) values ('{"venda":{"hibrido_id":9}}'))");
  std::atomic<bool> importando{false};
  auto s = std::make_unique<TSincDownload>(terminal.token, [&](const std::string& texto, bool falha) {
    status.Saida()(texto, falha);
    if (texto == kImportando) importando = true;
  });
  s->Iniciar();
  ASSERT_TRUE(EsperarAte([&] { return importando.load(); }, std::chrono::seconds(120))) << Log("log_request");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into the import, which lasts about a second
  const auto pedido = Cronometro::now();
  s->Parar();
  const auto parada = Cronometro::now() - pedido;
  EXPECT_LT(parada, std::chrono::seconds(1));
  EXPECT_TRUE(s->Terminou());
  EXPECT_FALSE(s->TerminouComErro());
  EXPECT_FALSE(status.Contem("Falha ao importar a carga inicial"));  // stopped, not failed

  EXPECT_FALSE(PrimeiraSincronizacaoConfirmada.load());
  EXPECT_EQ(servidor->Contar(kConfirmar), 0);
  EXPECT_EQ(Valor("select count(*) from produtos"), "0");  // the script rolled back whole
  EXPECT_EQ(Valor("select count(*) from usuarios"), "0");
  EXPECT_EQ(Valor("select count(*) from zub_pdv where token_remoto = '" + terminal.token +
                  "' and coalesce(primeira_sinc, '') <> 'N'"),
            "1");
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "1");
  EXPECT_EQ(Valor("pragma integrity_check"), "ok");
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("script.db")));
  EXPECT_NE(Log().find(" Importação SQL : importação interrompida"), std::string::npos) << Log();
  EXPECT_NE(Log("log_request").find("Importar Script : interrompida"), std::string::npos);

  // The next start imports it whole; the import the stop cut short is
  // seen to last far longer than the stop took.
  status.Limpar();
  auto inicio = Cronometro::now();
  auto s2 = NovaSinc();
  s2->ExecutarPasso();
  EXPECT_TRUE(PrimeiraSincronizacaoConfirmada.load()) << Log("log_request");
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_GT(std::stoi(Valor("select count(*) from produtos")), kProdutos);
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "1");
  EXPECT_GT(Cronometro::now() - inicio, std::chrono::milliseconds(100) + parada);
}
