// The DAV on an A4 page printer: up to 16 items, two identical copies on one
// sheet (16 rows each, the totals under the rows); from 17 items one copy over
// as many pages as needed, the totals after the last item.
#ifndef DOCUMENTS_GUI_REPORT_DAV_ESPELHADA_H
#define DOCUMENTS_GUI_REPORT_DAV_ESPELHADA_H

#include <QImage>

#include "dav.campos.h"
#include "formatacao.h"
#include "gui.bandas.h"
#include "gui.saida.pagina.h"
#include "jsonpack.h"

class TfReportEspelhado {
 public:
  // As Tf_davCustom::Imprimir.
  bool Imprimir(TJsonObject venda, bool imprimirDireto);

  // Items a copy holds when two go on one sheet.
  static constexpr int kLinhasCopia = 16;
  static TTrabalhoPagina Trabalho(bool visualizar);
  static TRelatorioBandas Montar(const TDadosDav& dados, const QImage& logo, const std::string& rodape);

 private:
  TJsonObject venda_;
  bool mostrarValores_ = true;
  Currency totalBruto_ = 0;
};

#endif
