// The promissory notes and the instalment booklet as page reports, written
// to PDF through [default_print] pasta_pdf and read back by poppler.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "cupom_fixture.h"
#include "dialogos.qt.h"
#include "funcoes.h"
#include "gui_base.h"
#include "pdf_leitura.h"
#include "ufrmCarneReport.h"
#include "ufrmPromissoriaReport.h"

#include "sessao.ganchos.h"

namespace {

// Builds company, customer and instalment data as JSON, prints it as promissory notes or as a
// booklet, and checks the PDF's text, pages and images. Dados feeds both reports, so the same
// figures are expected from each. UnicoPdf wants a single file in the folder, which is why Limpar
// runs between prints within a test. Most tests call the report classes directly; one opens them
// by screen name, with the same data passed as a parameter.
class RelatoriosParcelas : public TCupomTeste {
 protected:
  void SetUp() override {
    if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) não instalado";
    GravarConfIni("default_print", "pasta_pdf", "pdf");
    banco_.Executar("alter table empresa add column logo_arquivo_id integer default 0");
  }
  // Instalments differ only in number and due date; with 0 the itens array is present but empty.
  static TJsonObject Dados(int parcelas) {
    TJsonObject d = TJsonObject::Parse(R"({
      "empresa": {"empresa": "LOJA EXEMPLO LTDA", "endereco": "Rua das Flores", "numero": "100",
                  "complemento": "", "bairro": "Centro", "cidade": "Curitiba", "uf": "PR"},
      "cliente": {"nome": "Ana Cliente", "endereco": "Rua B", "numero": "12", "complemento": "Loja 1",
                  "bairro": "Batel", "cidade": "Curitiba", "uf": "PR"}})");
    TJsonArray itens;
    for (int n = 1; n <= parcelas; ++n) {
      TJsonObject i = itens.AddObject();
      i.Put("documento", "3000042");
      i.Put("parcela", n);
      i.Put("parcela_de", parcelas);
      // The leading zero is fixed and the month is 4 + n: instalment 1 falls on 2024-05-10 and 5
      // on 2024-09-10. This form holds for up to five instalments.
      i.Put("vencimento", "2024-0" + std::to_string(4 + n) + "-10");
      i.Put("valor", 33.33);
      // 17:07 UTC is still the same day in Brazil's time zones, so the reports are expected to
      // show 05/03/2024.
      i.Put("datacriacao", "2024-03-05T17:07:00.000Z");
    }
    d.Put("itens", itens);
    return d;
  }
  // The name tells apart the kept copies of a test that prints several PDFs.
  std::string UnicoPdf(const char* nome) {
    auto pdfs = PdfsDaPasta(banco_.Pasta().Arquivo("pdf"));
    EXPECT_EQ(pdfs.size(), 1u);
    if (pdfs.empty()) return "";
    // overwrite_existing lets a later run replace its copies; by default copy_file fails when the
    // target exists.
    if (const char* guardar = std::getenv("PDV_IMAGENS_GUI"))
      std::filesystem::copy_file(pdfs[0], std::string(guardar) + "/" + nome + ".pdf",
                                 std::filesystem::copy_options::overwrite_existing);
    return pdfs[0];
  }
  void Limpar() { std::filesystem::remove_all(banco_.Pasta().Arquivo("pdf")); }
};

TEST_F(RelatoriosParcelas, TresPromissoriasNumaPaginaComValorPorExtenso) {
  ASSERT_TRUE(TfrmPromissoriaReport().Visualizar(Dados(3)));
  std::string pdf = UnicoPdf("promissorias");
  EXPECT_EQ(PaginasPdf(pdf), 1);
  std::string texto = TextoPdf(pdf);
  // (pdftotext reads the number's two blanks as one.)
  for (const char* n : {"N: 3000042 (1/3)", "N: 3000042 (2/3)", "N: 3000042 (3/3)"})
    EXPECT_EQ(Ocorrencias(texto, n), 1) << n;
  // One due date per note, following the months Dados assigns to instalments 1 to 3.
  for (const char* vencimento : {"Ao(s) 10 de maio de 2024", "Ao(s) 10 de junho de 2024", "Ao(s) 10 de julho de 2024"})
    EXPECT_EQ(Ocorrencias(texto, vencimento), 1) << vencimento;
  // At least three, not exactly three, because a note may carry the same text more than once.
  for (const char* esperado :
       {"trinta e três reais e trinta e três centavos",
        "Pagarei por esta unica via de NOTA PROMISSÓRIA", "LOJA EXEMPLO LTDA", "ou á sua ordem, a quantia de",
        "em moeda corrente deste pais, pagágel em", "Curitiba, PR", "EMITENTE:", "Ana Cliente",
        "Rua B, 12, Loja 1", "Data Emissão", "05/03/2024", "Assinatura", "AVALISTA", "CPF / CNPJ :", "33,33"})
    EXPECT_GE(Ocorrencias(texto, esperado), 3) << esperado << "\n" << texto;
}

TEST_F(RelatoriosParcelas, CincoParcelasOcupamDuasPaginas) {
  ASSERT_TRUE(TfrmPromissoriaReport().Visualizar(Dados(5)));
  // Three notes fill a page, so five make 3 + 2. The booklet below breaks at the same point.
  EXPECT_EQ(PaginasPdf(UnicoPdf("promissorias5")), 2);
  Limpar();
  ASSERT_TRUE(TfrmCarneReport().Visualizar(Dados(5)));
  std::string pdf = UnicoPdf("carne5");
  EXPECT_EQ(PaginasPdf(pdf), 2);
  std::string texto = TextoPdf(pdf);
  // Everything from the first form feed on belongs to the second page, where the last instalment
  // must be.
  EXPECT_NE(texto.substr(texto.find('\f')).find("5/5"), std::string::npos);
}

TEST_F(RelatoriosParcelas, CarneComCanhotoECupomDeCadaParcela) {
  ASSERT_TRUE(TfrmCarneReport().Visualizar(Dados(3)));
  std::string pdf = UnicoPdf("carne");
  EXPECT_EQ(PaginasPdf(pdf), 1);
  std::string texto = TextoPdf(pdf);
  // Each number appears twice, once on the stub and once on the coupon.
  for (const char* parcela : {"1/3", "2/3", "3/3"}) EXPECT_EQ(Ocorrencias(texto, parcela), 2) << parcela;
  EXPECT_EQ(Ocorrencias(texto, "10/05/2024"), 2);
  for (const char* esperado :
       {"Parcela", "Vencimento", "Documento", "Valor Documento", "Data Pagamento", "Espécie", "Data Processamento",
        "Observação Geral", "Sacado", "LOJA EXEMPLO LTDA", "Rua das Flores, 100", "Centro, Curitiba, PR",
        "Ana Cliente", "Rua B, 12, Loja 1", "Batel, Curitiba, PR", "R$", "3000042", "33,33", "05/03/2024"})
    EXPECT_GE(Ocorrencias(texto, esperado), 3) << esperado << "\n" << texto;
  // The company's complement is empty, so the street number must not be followed by a comma,
  // unlike the customer's "Rua B, 12, Loja 1".
  EXPECT_EQ(Ocorrencias(texto, "Rua das Flores, 100,"), 0) << "no empty complement";
}

TEST_F(RelatoriosParcelas, LogoQuandoHaArquivoESemParcelasNenhumaBanda) {
  QImage logo(90, 40, QImage::Format_RGB32);
  logo.fill(Qt::darkRed);
  // The image is already on disk for the first print, which still shows none: the file alone is
  // not enough without the id and name set further down.
  ASSERT_TRUE(logo.save(QString::fromStdString(banco_.Pasta().Arquivo("logo.png"))));
  ASSERT_TRUE(TfrmCarneReport().Visualizar(Dados(1)));
  EXPECT_EQ(ImagensPdf(UnicoPdf("semlogo")), 0);
  Limpar();
  banco_.Executar("update empresa set logo_arquivo_id = 17");
  GravarConfIni("logo", "arquivoID", "17");
  GravarConfIni("logo", "fileName", "logo.png");
  ASSERT_TRUE(TfrmCarneReport().Visualizar(Dados(1)));
  EXPECT_GE(ImagensPdf(UnicoPdf("comlogo")), 1);
  Limpar();
  // The notes take the logo from the same settings, with nothing more to configure.
  ASSERT_TRUE(TfrmPromissoriaReport().Visualizar(Dados(1)));
  EXPECT_GE(ImagensPdf(UnicoPdf("promissorialogo")), 1);
  Limpar();
  // With no instalments the report still succeeds and writes its one PDF, only without any note in
  // it.
  ASSERT_TRUE(TfrmPromissoriaReport().Visualizar(Dados(0)));
  std::string pdf = UnicoPdf("vazio");
  EXPECT_EQ(TextoPdf(pdf).find("EMITENTE"), std::string::npos);
}

TEST_F(RelatoriosParcelas, AbertosPeloNomeComOsDadosEmJson) {
  // Must come first, as it fills the session hooks and makes the screen names known to AbrirModal.
  RegistrarTelas();
  // The closing's printouts reach both reports through the session.
  EXPECT_TRUE(GanchosSessao().VisualizarPromissorias);
  EXPECT_TRUE(GanchosSessao().VisualizarCarne);
  for (const char* tela : {"TfrmPromissoriaReport", "TfrmCarneReport"}) {
    // Clears the previous report's PDF so that each pass finds only its own.
    Limpar();
    EXPECT_TRUE(TDialogosQt().AbrirModal(tela, TJsonObject().Put("dados", Dados(2)))) << tela;
    std::string texto = TextoPdf(UnicoPdf(tela));
    // Both reports number the last of two instalments this way, so one check serves for either.
    EXPECT_NE(texto.find("2/2"), std::string::npos) << tela << "\n" << texto;
  }
}

}  // namespace

namespace {

// A store's long legal name as the payee is printed whole, not cut at the
// note's edge.
TEST_F(RelatoriosParcelas, CredorDeNomeLongoSaiInteiro) {
  TJsonObject d = Dados(1);
  const char* nome = "Loja Demonstração Comércio de Roupas e Alimentos Ltda";
  // Replaces just the company name; the rest of the sample data stays as it was.
  d.O("empresa").Put("empresa", nome);
  ASSERT_TRUE(TfrmPromissoriaReport().Visualizar(d));
  std::string texto = TextoPdf(UnicoPdf("credor_longo"));
  // The name is searched for as one unbroken string, so a cut or a line break inside it would give
  // 0.
  EXPECT_EQ(Ocorrencias(texto, nome), 1) << texto;
  // The amount in words must also survive whole beside the longer name.
  EXPECT_EQ(Ocorrencias(texto, "trinta e três reais e trinta e três centavos"), 1);
}

}  // namespace
