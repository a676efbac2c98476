// The list report of the conditional list screen: the rows it shows, in its
// order, with their pending total, on A4 pages with the operator and the
// page number at the foot. Shown in the print preview (or written to the
// PDF folder), from which the operator prints.
#ifndef OPERATIONS_GUI_VIEW_CONDICIONAL_LISTA_H
#define OPERATIONS_GUI_VIEW_CONDICIONAL_LISTA_H

#include "gui.bandas.h"
#include "gui.saida.pagina.h"
#include "jsonpack.h"
#include "model.condicional.telas.h"

class TfrmCondicionalLista {
 public:
  // False, after a warning, when the report could not be shown or written.
  bool Visualizar(const TJsonArray& linhas);

  static TTrabalhoPagina Trabalho();
  static TRelatorioBandas Montar(const TListaCondicionais& lista);
};

#endif
