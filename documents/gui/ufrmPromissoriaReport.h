// The promissory notes of a sale's instalments as a page report: one note
// per instalment, four to an A4 page, each with a blank guarantor column and
// a rule to cut along. Always shown in the print preview (or written to the
// PDF folder), from which the operator prints.
#ifndef DOCUMENTS_GUI_UFRMPROMISSORIAREPORT_H
#define DOCUMENTS_GUI_UFRMPROMISSORIAREPORT_H

#include <QImage>

#include "gui.bandas.h"
#include "gui.saida.pagina.h"
#include "jsonpack.h"
#include "promissoria.campos.h"

class TfrmPromissoriaReport {
 public:
  // dados: MontarDadosPromissoria's object or the server's booklet reply.
  // False, after a warning, when the report could not be shown or written.
  bool Visualizar(TJsonObject dados);

  static TTrabalhoPagina Trabalho();
  static TRelatorioBandas Montar(const std::vector<TParcelaImpressa>& parcelas, const QImage& logo);

 private:
  TJsonObject dados_;
  QImage logo_;
};

#endif
