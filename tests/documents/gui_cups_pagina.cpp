// A page report sent to the default printer of a real CUPS scheduler (no
// PDF folder): the job reaches the queue's device as a PDF of its pages.
#include <gtest/gtest.h>

#include <QPagedPaintDevice>
#include <QPainter>
#include <cstdlib>
#include <fstream>

#include "cups_local.h"
#include "cupom_fixture.h"
#include "dav_exemplo.h"
#include "pdf_leitura.h"
#include "report.dav.custom.h"

namespace {

TEST_F(TCupomTeste, RelatorioDePaginasNaImpressoraPadraoDoCups) {
  TCupsLocal cups;
  if (!cups.Ok()) GTEST_SKIP() << "sem agendador CUPS para o teste: " << cups.Motivo();
  setenv("CUPS_SERVER", cups.Servidor().c_str(), 1);
  ASSERT_TRUE(cups.CriarFila("pdvlaser", true)) << cups.Motivo();

  EXPECT_TRUE(Tf_davCustom().Imprimir(VendaExemplo(), true));
  EXPECT_TRUE(dialogos_.Registros().empty());
  std::string trabalho = cups.ProximoTrabalho();
  unsetenv("CUPS_SERVER");
  ASSERT_EQ(trabalho.substr(0, 5), "%PDF-") << trabalho.substr(0, 64);
  std::string arquivo = banco_.Pasta().Arquivo("recebido.pdf");
  std::ofstream(arquivo, std::ios::binary) << trabalho;
  if (FerramentasPdfInstaladas()) {
    EXPECT_NE(TextoPdf(arquivo).find("DAV:003000000042"), std::string::npos);
  }
}

}  // namespace
