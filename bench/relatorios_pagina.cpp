// Page reports written as PDFs through the page-output seam: a 200-item DAV
// on each layout (the matrix half-page form and the mirrored A4 sheet) and
// 24 promissory notes and booklet coupons, each the whole road from the
// sale record (values, layout, drawing, the file on disk).
//
// Goal: 300 ms or less for each.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "../tests/core/test_sessao_tabelas.h"
#include "banco_teste.h"
#include "bench_apoio.h"
#include "dav_exemplo.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "report.dav.custom.h"
#include "report.dav.espelhada.h"
#include "ufrmCarneReport.h"
#include "ufrmPromissoriaReport.h"

namespace {

constexpr double kMetaMs = 300;

TJsonObject Parcelas(int n) {
  TJsonObject d = TJsonObject::Parse(R"({"empresa": {"empresa": "LOJA EXEMPLO LTDA", "cidade": "Curitiba", "uf": "PR"},
    "cliente": {"nome": "Ana Cliente", "endereco": "Rua B", "numero": "12", "cidade": "Curitiba", "uf": "PR"}})");
  TJsonArray itens;
  for (int i = 1; i <= n; ++i) {
    TJsonObject p = itens.AddObject();
    p.Put("documento", "3000042");
    p.Put("parcela", i);
    p.Put("parcela_de", n);
    p.Put("vencimento", "2024-05-10");
    p.Put("valor", 41.67);
  }
  d.Put("itens", itens);
  return d;
}

void Medir(const char* nome, const std::function<bool()>& rodar, const std::string& pasta) {
  std::vector<double> tempos;
  for (int i = 0; i < 7; ++i) {
    std::filesystem::remove_all(pasta);
    auto inicio = std::chrono::steady_clock::now();
    if (!rodar()) std::printf("  %s: FALHOU\n", nome);
    tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
  }
  double m = Mediana(tempos);
  std::printf("%-40s %7.1f ms (meta %.0f ms) %s\n", nome, m, kMetaMs, m <= kMetaMs ? "ok" : "ACIMA DA META");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBancoTeste banco;
  TDialogosRoteiro dlg;
  CriarLojaSessao(banco);
  GravarConfIni("default_print", "pasta_pdf", "pdf");
  const std::string pasta = banco.Pasta().Arquivo("pdf");
  TJsonObject venda = VendaExemplo(200);
  Medir("DAV matricial, 200 itens", [&] { return Tf_davCustom().Imprimir(venda, true); }, pasta);
  Medir("DAV espelhado, 200 itens", [&] { return TfReportEspelhado().Imprimir(venda, true); }, pasta);
  TJsonObject notas = Parcelas(24);
  Medir("24 promissórias", [&] { return TfrmPromissoriaReport().Visualizar(notas); }, pasta);
  Medir("carnê de 24 parcelas", [&] { return TfrmCarneReport().Visualizar(notas); }, pasta);
  return 0;
}
