// A booklet of 24 boletos written as a PDF (conf.ini [default_print]
// pasta_pdf), from the server's request to the file: the bank rules, the
// pages and the PDF writer. Goal: 300 ms or less. Prints the median of ten
// runs, and keeps the last PDF of each layout when given a folder.
//   bench_boletos_carne [pasta para os PDFs]
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench_apoio.h"
#include "funcoes.h"
#include "report.boleto.h"

namespace {

TJsonObject Pedido(const char* layout, int quantos) {
  std::string itens;
  for (int i = 1; i <= quantos; ++i) {
    char item[512];
    std::snprintf(item, sizeof item,
                  R"(%s{"id":%d,"documento":"9201-%d","vencimento":"%04d-%02d-10","datacriacao":"2025-01-30",)"
                  R"("valor":%d.45,"cliente":{"nome":"João da Silva","cpf_cnpj":"52998224725",)"
                  R"("endereco":"Rua das Flores","numero":"25","bairro":"Centro","cidade":"São Paulo","uf":"SP",)"
                  R"("cep":"01002000"}})",
                  i > 1 ? "," : "", 500 + i, i, 2025 + (i + 1) / 12, (i + 1) % 12 + 1, 100 + i);
    itens += item;
  }
  return TJsonObject::Parse(std::string(R"({"layout":")") + layout +
                            R"(","carteira":{"codigo_banco":237,"agencia":"1234","digito_agencia":"0",)"
                            R"("conta_corrente":"0012345","digito_cc":"7","codigo_cedente":"12345","carteira":"09",)"
                            R"("nome_correntista":"Loja Demonstração","protesto":5},"empresa":{"cnpj":"11222333000181",)"
                            R"("bairro":"Sé","cep":"01001000","cidade":"São Paulo","complemento":"Loja 1"},"itens":[)" +
                            itens + "]}");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBancoTeste banco(false);
  GravarConfIni("default_print", "pasta_pdf", "pdf");
  std::vector<double> tempos;
  std::string erro;
  for (int i = 0; i < 10; ++i) {
    auto inicio = std::chrono::steady_clock::now();
    if (!GerarBoletos(Pedido("carne", 24), "carne", erro)) {
      std::fprintf(stderr, "falhou: %s\n", erro.c_str());
      return 1;
    }
    tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
  }
  std::printf("24 boletos em carnê para PDF: mediana %.1f ms (meta <= 300 ms), melhor %.1f ms\n", Mediana(tempos),
              *std::min_element(tempos.begin(), tempos.end()));
  if (argc > 1) {
    GerarBoletos(Pedido("padrao", 2), "padrao", erro);
    namespace fs = std::filesystem;
    for (const auto& e : fs::directory_iterator(banco.Pasta().Arquivo("pdf")))
      fs::copy_file(e.path(), fs::path(argv[1]) / e.path().filename(), fs::copy_options::overwrite_existing);
  }
  return 0;
}
