// The two DAV page layouts written to PDF through [default_print] pasta_pdf
// and read back by poppler (pdftotext, pdfinfo, pdfimages).
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "cupom_fixture.h"
#include "dav_exemplo.h"
#include "funcoes.h"
#include "pdf_leitura.h"
#include "report.dav.custom.h"
#include "report.dav.espelhada.h"

namespace {

// Prints a sample sale through either DAV report class into a PDF folder, then checks the text,
// page count, page size or images read back from the file. Matricial and Espelhado do the printing
// and return the path from UnicoPdf, which expects exactly one PDF in the folder, so a test that
// prints more than once empties the folder in between. SetUp selects the folder before anything is
// printed, and the failure test overrides that setting. EmOrdem checks reading order where a plain
// search would only prove presence.
class LayoutsDav : public TCupomTeste {
 protected:
  void SetUp() override {
    if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) não instalado";
    // The setting is a relative path, while the tests look for the output under banco_.Pasta(), so
    // both must resolve to the same folder.
    GravarConfIni("default_print", "pasta_pdf", "pdf");
    // The default of 0 leaves the company without a logo id until the logo test sets one.
    banco_.Executar("alter table empresa add column logo_arquivo_id integer default 0");
  }

  // The one PDF the job wrote.
  std::string UnicoPdf() {
    auto pdfs = PdfsDaPasta(banco_.Pasta().Arquivo("pdf"));
    // An EXPECT lets the function go on, since ASSERT cannot be used where a value is returned;
    // with no PDF it ends by returning an empty path.
    EXPECT_EQ(pdfs.size(), 1u);
    // When the variable names a directory, the PDF is also copied there under the test's name, so
    // a test that prints several times keeps its last one.
    if (const char* guardar = std::getenv("PDV_IMAGENS_GUI"); guardar && !pdfs.empty())
      std::system(("cp '" + pdfs[0] + "' '" + std::string(guardar) + "/" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pdf'")
                      .c_str());
    return pdfs.empty() ? "" : pdfs[0];
  }
  std::string Matricial(TJsonObject venda) {
    EXPECT_TRUE(Tf_davCustom().Imprimir(venda, true));
    return UnicoPdf();
  }
  std::string Espelhado(TJsonObject venda) {
    EXPECT_TRUE(TfReportEspelhado().Imprimir(venda, true));
    return UnicoPdf();
  }
};

// Positions of the texts in the drawing order, each after the one before.
bool EmOrdem(const std::string& texto, const std::vector<std::string>& partes) {
  size_t p = 0;
  for (const std::string& parte : partes) {
    // The search resumes where the previous match ended, with any text allowed in between.
    // Repeated parts therefore need separate occurrences: four "0,00" in the list take four zeros
    // in the text.
    p = texto.find(parte, p);
    if (p == std::string::npos) return false;
    p += parte.size();
  }
  return true;
}

TEST_F(LayoutsDav, MatricialNaMeiaFolhaComCabecalhoColunasETotais) {
  std::string pdf = Matricial(VendaExemplo());
  // Half a millimetre of tolerance absorbs the rounding between PDF points and millimetres.
  TTamanhoMm t = TamanhoPaginaPdf(pdf);
  EXPECT_NEAR(t.largura, 210, 0.5);
  EXPECT_NEAR(t.altura, 139, 0.5);
  EXPECT_EQ(PaginasPdf(pdf), 1);
  std::string texto = TextoPdf(pdf);
  // The sample's figures agree with each other: 12,50 less 10 % is 11,25, times 2 gives the 22,50
  // subtotal, and the instalments 7,99 + 8,00 + 8,00 make the 23,99 to pay.
  for (const char* esperado :
       {"Documento Auxiliar de Venda", "Loja Exemplo", "Rua das Flores,100,Centro", "(41) 3333-4444",
        "DAV:003000000042", "Data: 10-05-2024 14:30", "Vendedor: 5 JOAO VENDEDOR", "Nome: 000042 Ana Cliente",
        "Endereco: Rua B,12,Batel", "Cidade: Curitiba,PR", "Telefone: (41) 9999-0001", "Codigo", "Qtde", "UN",
        "Descrição", "S/Desconto", "ALiq %", "Valor Unitario", "SubTotal", "CAMISETA BRANCA", "Total S/Desc :",
        "R$ 34,99", "Total Desconto :", "R$ 2,50", "Frete :", "Outros :", "Total Entradas :", "Total Pagar :",
        "R$ 23,99", "Entregar no periodo da tarde", "CONDIÇÃO :Crediario", "PRAZO :30/60/90", "-- Parcelamento"})
    EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
  // Two instalments on a line, the third alone.
  EXPECT_NE(texto.find("(Parc: 001 Vcto: 10/06/2024 Valor: R$ 7,99) (Parc: 002 Vcto: 10/07/2024 Valor: R$ 8,00)"),
            std::string::npos)
      << texto;
  std::string cru = TextoPdfCru(pdf);
  // The "\n" between the second and third instalments is what proves the line break.
  EXPECT_TRUE(EmOrdem(cru, {"(Parc: 002", "\n", "(Parc: 003 Vcto: 10/08/2024 Valor: R$ 8,00)"})) << cru;
  // The item row: code, quantity, unit, description, the four amounts.
  EXPECT_TRUE(EmOrdem(cru, {"101", "2,00", "UN", "CAMISETA BRANCA", "12,50", "10,00", "11,25", "22,50"})) << cru;
}

TEST_F(LayoutsDav, MatricialDeMuitosItensRepeteAsColunasEDizAUltimaPagina) {
  std::string pdf = Matricial(VendaExemplo(60));
  int paginas = PaginasPdf(pdf);
  // On a single page the repeated headings below would prove nothing, so the test stops here.
  ASSERT_GT(paginas, 1);
  std::string texto = TextoPdf(pdf);
  // Column headings come once per page, while the document's own header is printed on one page
  // only.
  EXPECT_EQ(Ocorrencias(texto, "Valor Unitario"), paginas);
  EXPECT_EQ(Ocorrencias(texto, "DAV:003000000042"), 1);
  std::vector<std::string> itens;
  for (int n = 1; n <= 60; ++n) itens.push_back(DescricaoItemExemplo(n));
  itens.push_back("Total Pagar :");
  // All 60 descriptions in sequence, then the total, show that no item is lost or moved at a page
  // break.
  EXPECT_TRUE(EmOrdem(texto, itens));
  // The last page ends with its number.
  std::string ultima = texto.substr(texto.rfind('\f', texto.size() - 2) + 1);
  // pdftotext closes each page with a form feed, the last one too. Searching back from size - 2
  // skips that final one and finds the end of the page before, so ultima holds just the last page.
  EXPECT_NE(ultima.find(std::to_string(paginas)), std::string::npos) << ultima;
}

TEST_F(LayoutsDav, EspelhadoAte16ItensImprimeDuasCopiasNaFolha) {
  std::string pdf = Espelhado(VendaExemplo(16));
  EXPECT_EQ(PaginasPdf(pdf), 1);
  TTamanhoMm t = TamanhoPaginaPdf(pdf);
  EXPECT_NEAR(t.largura, 210, 0.5);
  EXPECT_NEAR(t.altura, 297, 0.5);
  std::string texto = TextoPdf(pdf);
  // Sixteen is the largest count that still gives two copies, hence every description twice on one
  // page.
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(Ocorrencias(texto, DescricaoItemExemplo(n)), 2) << n;
  for (const char* duas : {"TOTAL NOTA :", "003/42", "Unidade :", "Total Entrada :", "Impresso em 05/03/2024 14:07 Term: 007"})
    EXPECT_EQ(Ocorrencias(texto, duas), 2) << duas << "\n" << texto;
  EXPECT_NE(texto.find("Cidade: Curitiba,PR Telefone: (41) 9999-0002"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Rua das Flores,100,Centro (41) 3333-4444"), std::string::npos) << texto;
  EXPECT_NE(texto.find("Parc: 003 Vencimento: 10/08/2024 Valor : R$ 8,00"), std::string::npos) << texto;
  // PRODUTO 001 must turn up again after the first total, so the copies follow one another instead
  // of interleaving.
  EXPECT_TRUE(EmOrdem(texto, {"PRODUTO 016", "TOTAL NOTA :", "PRODUTO 001", "PRODUTO 016", "TOTAL NOTA :"}));
}

TEST_F(LayoutsDav, EspelhadoA17ItensUmaCopiaComOsTotaisNoFim) {
  // 17 is the first count past the two-copy limit; 60 and 90 must also spill over several pages.
  for (int itens : {17, 60, 90}) {
    std::filesystem::remove_all(banco_.Pasta().Arquivo("pdf"));
    std::string pdf = Espelhado(VendaExemplo(itens));
    std::string texto = TextoPdf(pdf);
    std::vector<std::string> ordem;
    for (int n = 1; n <= itens; ++n) {
      EXPECT_EQ(Ocorrencias(texto, DescricaoItemExemplo(n)), 1) << n;
      ordem.push_back(DescricaoItemExemplo(n));
    }
    ordem.push_back("TOTAL NOTA :");
    EXPECT_TRUE(EmOrdem(texto, ordem)) << itens;
    EXPECT_EQ(Ocorrencias(texto, "TOTAL NOTA :"), 1);
    EXPECT_EQ(Ocorrencias(texto, "003/42"), 1);
    if (itens > 17) {
      EXPECT_GT(PaginasPdf(pdf), 1);
    }
    // Column heads on every page that has items.
    for (size_t inicio = 0, fim; (fim = texto.find('\f', inicio)) != std::string::npos; inicio = fim + 1) {
      std::string pagina = texto.substr(inicio, fim - inicio);
      // A page left with nothing but totals needs no column heads.
      if (pagina.find("PRODUTO") != std::string::npos) {
        EXPECT_NE(pagina.find("V. Unitario"), std::string::npos) << pagina;
      }
    }
  }
}

TEST_F(LayoutsDav, OrcamentoSemValoresUnitariosZeraOsPrecosMasNaoOTotalBruto) {
  TJsonObject venda = VendaExemplo();
  venda.Put("n_modelo_documento_abreviado", "ORC");
  for (bool matricial : {true, false}) {
    std::filesystem::remove_all(banco_.Pasta().Arquivo("pdf"));
    // The answer has to be queued before each print, because the question comes up while printing.
    dialogos_.Responder({false});
    std::string pdf = matricial ? Matricial(venda) : Espelhado(venda);
    EXPECT_EQ(dialogos_.Ultimo(), "Imprimir Valores Unitario?");
    std::string cru = TextoPdfCru(pdf);
    // MEIA belongs to the next item, so the four zeros are looked for after the shirt's
    // description and before a later MEIA.
    EXPECT_TRUE(EmOrdem(cru, {"CAMISETA BRANCA", "0,00", "0,00", "0,00", "0,00", "MEIA"})) << cru;
    EXPECT_EQ(cru.find("12,50"), std::string::npos) << cru;
    EXPECT_EQ(cru.find("22,50"), std::string::npos) << cru;
    EXPECT_NE(cru.find("R$ 34,99"), std::string::npos) << "2 × 12,50 + 9,99\n" << cru;
  }
}

TEST_F(LayoutsDav, LogoDaEmpresaQuandoOArquivoExiste) {
  std::string pdf = Espelhado(VendaExemplo());
  // A first print without a logo shows that an image found later comes from the logo.
  EXPECT_EQ(ImagensPdf(pdf), 0);
  QImage logo(120, 60, QImage::Format_RGB32);
  logo.fill(Qt::darkBlue);
  ASSERT_TRUE(logo.save(QString::fromStdString(banco_.Pasta().Arquivo("logo.png"))));
  // The company's logo file as the session keeps it: its id in empresa and in conf.ini.
  banco_.Executar("update empresa set logo_arquivo_id = 17");
  GravarConfIni("logo", "arquivoID", "17");
  GravarConfIni("logo", "fileName", "logo.png");
  std::filesystem::remove_all(banco_.Pasta().Arquivo("pdf"));
  pdf = Espelhado(VendaExemplo());
  EXPECT_GE(ImagensPdf(pdf), 1);
}

TEST_F(LayoutsDav, LayoutQueNaoImprimeAvisaEDevolveFalso) {
  // A plain file sits where the setting needs a directory, so the folder arquivo/pdf cannot be
  // created.
  banco_.Pasta().Escrever("arquivo", "");
  GravarConfIni("default_print", "pasta_pdf", "arquivo/pdf");
  EXPECT_FALSE(Tf_davCustom().Imprimir(VendaExemplo(), true));
  EXPECT_FALSE(TfReportEspelhado().Imprimir(VendaExemplo(), true));
  int avisos = 0;
  for (const auto& m : dialogos_.Registros())
    if (m.texto.rfind("Falha ao imprimir o DAV: ", 0) == 0) ++avisos;
  // One warning from each layout; rfind with position 0 matches only at the start of the text.
  EXPECT_EQ(avisos, 2);
}

}  // namespace
