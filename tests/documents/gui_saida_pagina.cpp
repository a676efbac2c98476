// The page-output seam: jobs written as PDFs to [default_print] pasta_pdf and
// read back by poppler; failures reported to the caller.
#include <gtest/gtest.h>

#include <QPagedPaintDevice>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "funcoes.h"
#include "gui.saida.pagina.h"
#include "pasta_temporaria.h"
#include "pdf_leitura.h"

namespace {

// Prints through ImprimirPaginas with pasta_pdf set in the configuration, then reads the folder's
// PDFs back for their number, name, page size and text. A test first chooses the folder, then
// hands over a TTrabalhoPagina and a drawing callback, and judges the return value together with
// erro. The failure cases spoil the folder, the callback or the printer and expect false with a
// reason.
class SaidaPagina : public ::testing::Test {
 protected:
  // Skipping here also keeps the test body from running, so a machine without poppler reports
  // skips rather than failures.
  void SetUp() override {
    if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) não instalado";
  }
  void UsarPastaPdf(const std::string& pasta) { GravarConfIni("default_print", "pasta_pdf", pasta); }

  TPastaTemporaria pasta_;
};

TTrabalhoPagina MeiaFolha() {
  TTrabalhoPagina t;
  t.titulo = "DAV:003000000042";
  t.tamanho = QPageSize(QSizeF(210, 139), QPageSize::Millimeter);
  t.margensMm = QMarginsF(5, 5, 5, 5);
  return t;
}

void DuasPaginas(QPainter& p, QPagedPaintDevice& d) {
  p.drawText(QPointF(200, 400), QStringLiteral("PRIMEIRA PÁGINA"));
  d.newPage();
  p.drawText(QPointF(200, 400), QStringLiteral("SEGUNDA PÁGINA"));
}

TEST_F(SaidaPagina, DuasPaginasViramUmPdfNovoNaPastaComOTamanhoPedido) {
  UsarPastaPdf("pdf");
  // The leftover text shows that a successful job clears erro instead of leaving it untouched.
  std::string erro = "sobra";
  ASSERT_TRUE(ImprimirPaginas(MeiaFolha(), DuasPaginas, erro)) << erro;
  EXPECT_EQ(erro, "");

  auto pdfs = PdfsDaPasta(pasta_.Arquivo("pdf"));
  ASSERT_EQ(pdfs.size(), 1u);
  // A colon in the title becomes an underscore in the file name.
  EXPECT_NE(pdfs[0].find("DAV_003000000042-"), std::string::npos) << pdfs[0];
  EXPECT_EQ(PaginasPdf(pdfs[0]), 2);
  TTamanhoMm t = TamanhoPaginaPdf(pdfs[0]);
  // Half a millimetre absorbs rounding to whole points: 210 mm is 595.28 pt, and 595 pt reads back
  // as 209.9 mm.
  EXPECT_NEAR(t.largura, 210, 0.5);
  EXPECT_NEAR(t.altura, 139, 0.5);
  std::string texto = TextoPdf(pdfs[0]);
  // pdftotext ends a page with a form feed, so the first one separates page one from page two.
  size_t quebra = texto.find('\f');
  ASSERT_NE(quebra, std::string::npos);
  EXPECT_NE(texto.substr(0, quebra).find("PRIMEIRA PÁGINA"), std::string::npos) << texto;
  EXPECT_NE(texto.substr(quebra).find("SEGUNDA PÁGINA"), std::string::npos) << texto;
}

TEST_F(SaidaPagina, CadaTrabalhoGanhaSeuArquivoEmOrdem) {
  UsarPastaPdf(pasta_.Arquivo("saida"));  // an absolute folder as well
  std::string erro;
  for (const char* texto : {"UM", "DOIS", "TRES"}) {
    TTrabalhoPagina t;
    // The three jobs share one title, so the name needs something more or a later job would
    // replace an earlier one.
    t.titulo = "Nota";
    ASSERT_TRUE(ImprimirPaginas(t, [&](QPainter& p, QPagedPaintDevice&) { p.drawText(QPointF(100, 100), texto); },
                                erro))
        << erro;
  }
  auto pdfs = PdfsDaPasta(pasta_.Arquivo("saida"));
  ASSERT_EQ(pdfs.size(), 3u);
  EXPECT_NE(TextoPdf(pdfs[0]).find("UM"), std::string::npos);
  EXPECT_NE(TextoPdf(pdfs[1]).find("DOIS"), std::string::npos);
  EXPECT_NE(TextoPdf(pdfs[2]).find("TRES"), std::string::npos);
}

TEST_F(SaidaPagina, PastaQueNaoSePodeCriarDizPorqueENaoDesenha) {
  // A plain file stands where the parent folder should be, so arquivo/pdf cannot be created.
  pasta_.Escrever("arquivo", "não é pasta");
  UsarPastaPdf("arquivo/pdf");
  bool desenhou = false;
  std::string erro;
  EXPECT_FALSE(ImprimirPaginas(MeiaFolha(), [&](QPainter&, QPagedPaintDevice&) { desenhou = true; }, erro));
  EXPECT_NE(erro.find("pasta dos PDFs"), std::string::npos) << erro;
  EXPECT_FALSE(desenhou);
}

TEST_F(SaidaPagina, RelatorioQueFalhaNoMeioNaoDeixaPdfPelaMetade) {
  UsarPastaPdf("pdf");
  std::string erro;
  EXPECT_FALSE(ImprimirPaginas(
      MeiaFolha(),
      [](QPainter& p, QPagedPaintDevice& d) {
        p.drawText(QPointF(10, 10), "antes");
        d.newPage();
        throw std::runtime_error("sem itens");
      },
      erro));
  EXPECT_EQ(erro, "Falha ao montar o relatório: sem itens");
  // Page one was already drawn when the callback threw, yet no file may remain.
  EXPECT_TRUE(PdfsDaPasta(pasta_.Arquivo("pdf")).empty());
}

TEST_F(SaidaPagina, SemPastaPdfESemImpressoraPadraoOTrabalhoFalhaComMotivo) {
  // A scheduler that is not there: no printer at all.
  setenv("CUPS_SERVER", (pasta_.Caminho() + "/sem-cups.sock").c_str(), 1);
  std::string erro;
  // No pasta_pdf is set in this test, so the job has to look for a default printer.
  EXPECT_FALSE(ImprimirPaginas(MeiaFolha(), DuasPaginas, erro));
  EXPECT_EQ(erro, "Nenhuma impressora padrão configurada");
}

}  // namespace
