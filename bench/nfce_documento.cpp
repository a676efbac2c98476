// Building one NFC-e of 100 items from the sale JSON, signing it with the
// company's PKCS#12 (RSA 2048) and checking it against the layout's schema,
// as the emission does for each sale. The median of 101 runs is reported.
//
// Goal: median <= 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_apoio.h"
#include "certificados.h"
#include "model.fiscal.h"
#include "nfe.h"
#include "nfe_exemplo.h"
#include "pasta_temporaria.h"
#include "venda_fiscal.h"

namespace {

constexpr int kItens = 100;
constexpr int kExecucoes = 101;

TJsonObject VendaDeCemItens() {
  TJsonObject venda = VendaNFCeExemplo();
  TJsonArray itens;
  for (int i = 0; i < kItens; ++i) {
    TJsonObject item = ItemExemplo(1 + i % 7, "ITEM DE TESTE " + std::to_string(i), 1 + i % 3, 2.5 + i, i % 4 ? 0 : 0.5);
    item.Put("gtin", "7891000001004");
    itens.Add(item);
  }
  venda.Put("itens", itens);
  venda.Put("pagamento", TJsonArray());
  TotalizarExemplo(venda);
  return venda;
}

void BM_GerarAssinarValidarNFCe(benchmark::State& estado) {
  TPastaTemporaria pasta;
  devserver::TCertificadosTeste cert =
      devserver::GerarCertificadosTeste(pasta.Caminho() + "/cert", CNPJ_DEMO, "LOJA DEMO LTDA");
  TConfNFe conf;
  conf.arquivoPfx = cert.empresa.pfx;
  conf.senhaPfx = cert.empresa.senha;
  conf.csc = {"000001", CSC_DEMO};
  conf.urlQRCode = "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode";
  conf.urlConsulta = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta";
  const TJsonObject modelo = VendaDeCemItens();
  nfe::ValidarEsquema(GerarNFCe(conf, modelo.Clonar()).xml, EsquemaNFe());  // the schema's first load
  for (auto _ : estado) {
    std::vector<double> tempos;
    size_t problemas = 0;
    for (int i = 0; i < kExecucoes; ++i) {
      TJsonObject venda = modelo.Clonar();
      auto inicio = std::chrono::steady_clock::now();
      TDocumentoFiscal d = GerarNFCe(conf, venda);
      problemas += nfe::ValidarEsquema(d.xml, EsquemaNFe()).size();
      tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    std::printf("NFC-e de %d itens, gerar + assinar + esquema: mediana %.2f ms (meta <= 50 ms), %zu problemas de "
                "esquema\n",
                kItens, Mediana(tempos), problemas);
  }
}

}  // namespace

BENCHMARK(BM_GerarAssinarValidarNFCe)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
