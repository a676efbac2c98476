#include "registro.documentos.h"

#include "sessao.ganchos.h"

// Each routine of documents/ behind a session hook adds its line here.
void RegistrarRotinasDocumentos() {
  [[maybe_unused]] TGanchosSessao& ganchos = GanchosSessao();
}
