// The DAV as a half-page form on the dot-matrix printer: 210 × 139 mm, the
// printer's draft fonts (6 and 17 characters an inch), heading on the first
// page, column heads on every page, totals and notes at the end.
#ifndef DOCUMENTS_GUI_REPORT_DAV_CUSTOM_H
#define DOCUMENTS_GUI_REPORT_DAV_CUSTOM_H

#include "dav.campos.h"
#include "formatacao.h"
#include "gui.bandas.h"
#include "gui.saida.pagina.h"
#include "jsonpack.h"

class Tf_davCustom {
 public:
  // Prints to the default printer (imprimirDireto) or shows the preview. A
  // budget asks first whether to show the unit values. False, after a
  // warning to the operator, when the report could not be printed.
  bool Imprimir(TJsonObject venda, bool imprimirDireto);

  static TTrabalhoPagina Trabalho(bool visualizar);
  static TRelatorioBandas Montar(const TDadosDav& dados);

 private:
  TJsonObject venda_;
  bool mostrarValores_ = true;
  Currency totalBruto_ = 0;
};

#endif
