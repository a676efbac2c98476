#include "gui.registro.documentos.h"

#include "dialogos.qt.h"
#include "report.boleto.h"
#include "sessao.ganchos.h"

// Each screen of documents/ opened by name, and each hook that shows a
// page report, adds its line here.
void RegistrarFormulariosDocumentos() {
  [[maybe_unused]] TGanchosSessao& ganchos = GanchosSessao();
  ganchos.ImprimirBoleto = ImprimirBoleto;
}
