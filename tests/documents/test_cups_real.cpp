// The receipt printer through a real CUPS scheduler: the port search lists
// its queue, and a receipt sent to "RAW:<fila>" arrives byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cups_local.h"
#include "cupom_fixture.h"
#include "dav_exemplo.h"
#include "posprinter.portas.h"
#include "report.escpos.venda.h"

namespace {

class CupsReal : public TCupomTeste {
 protected:
  void SetUp() override {
    cups_ = std::make_unique<TCupsLocal>();
    if (!cups_->Ok()) GTEST_SKIP() << "sem agendador CUPS para o teste: " << cups_->Motivo();
    setenv("CUPS_SERVER", cups_->Servidor().c_str(), 1);
    ASSERT_TRUE(cups_->CriarFila("pdvtermica")) << cups_->Motivo();
  }
  void TearDown() override { unsetenv("CUPS_SERVER"); }

  // The receipt's bytes as the printer layer writes them on a port.
  std::string Imprimir(const std::string& texto, const std::string& porta) {
    Sessao->ConfigImpressora.Put("porta", porta);
    Sessao->ConfigImpressora.Put("modelo", "1");
    dialogos_.Responder({false});
    Sessao->ImprimirTexto(texto, "Venda", false, true, false);
    std::ifstream f(porta, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  std::unique_ptr<TCupsLocal> cups_;
};

TEST_F(CupsReal, ProcurarPortasListaAFilaDoAgendador) {
  std::vector<std::string> portas = ListarPortasImpressora();
  EXPECT_NE(std::find(portas.begin(), portas.end(), "RAW:pdvtermica"), portas.end());
}

TEST_F(CupsReal, CupomEnviadoAFilaChegaByteAByte) {
  std::string texto;
  MontarCupomDav(VendaExemplo(), texto);
  std::string esperado = Imprimir(texto, banco_.Pasta().Arquivo("impressora.prn"));
  ASSERT_GT(esperado.size(), 500u);
  Sessao->ConfigImpressora.Put("porta", "RAW:pdvtermica");
  dialogos_.Responder({false});
  Sessao->ImprimirTexto(texto, "Venda", false, true, false);
  std::string chegou = cups_->ProximoTrabalho();
  EXPECT_EQ(chegou.size(), esperado.size());
  EXPECT_TRUE(chegou == esperado) << "the job changed on its way through the scheduler";
}

}  // namespace
