#include "registro.documentos.h"

#include "report.escpos.nfce.h"
#include "sessao.ganchos.h"
#include "sessao.relatorios.h"

// Each routine of documents/ behind a session hook adds its line here.
void RegistrarRotinasDocumentos() {
  [[maybe_unused]] TGanchosSessao& ganchos = GanchosSessao();
  ganchos.ImprimirRelatorioVenda = ImprimirRelatorioVenda;
  ganchos.ImprimirPendencias = ImprimirPendencias;
  ganchos.ImprimirReciboLiquidacao = ImprimirReciboLiquidacao;
  ganchos.GetLogoEmpresa = GetLogoEmpresa;
  ganchos.ImprimirNFCe = ImprimirNFCe;
}
