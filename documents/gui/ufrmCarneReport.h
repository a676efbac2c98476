// The instalment booklet as a page report: for each instalment a payment
// coupon with its stub, both with the company logo, four to an A4 page.
// Always shown in the print preview (or written to the PDF folder).
#ifndef DOCUMENTS_GUI_UFRMCARNEREPORT_H
#define DOCUMENTS_GUI_UFRMCARNEREPORT_H

#include <QImage>

#include "gui.bandas.h"
#include "gui.saida.pagina.h"
#include "jsonpack.h"
#include "promissoria.campos.h"

class TfrmCarneReport {
 public:
  // As TfrmPromissoriaReport::Visualizar.
  bool Visualizar(TJsonObject dados);

  static TTrabalhoPagina Trabalho();
  static TRelatorioBandas Montar(const std::vector<TParcelaImpressa>& parcelas, const QImage& logo);

 private:
  TJsonObject dados_;
  QImage logo_;
};

#endif
