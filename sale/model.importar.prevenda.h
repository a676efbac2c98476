// The server's open pre-sales of this company, and the import of the chosen
// one into a local draft (ImportarVendaServidor, model 3, pre-sale copy).
#ifndef SALE_MODEL_IMPORTAR_PREVENDA_H
#define SALE_MODEL_IMPORTAR_PREVENDA_H

#include "jsonpack.h"
#include "model.venda.h"

class TImportarPreVenda {
 public:
  // {documento, data_emissao, total_nota, total_produtos, status,
  //  n_vendedor, n_prazo, comanda, nome, id} per pre-sale.
  TJsonArray Lista;
  // A pre-sale was written as a local draft.
  bool Confirmado = false;
  // Where the requests run (the form: a worker); empty: inline.
  TExecutarRemoto Remoto;

  // Empties the list, then POST vendas/pre-venda/listar; a failure shows
  // the server's msg or "#003 Verifique sua conexão com internet: " + the
  // reply, and leaves the list empty.
  bool ListarPreVendas();
  // Imports the pre-sale of that row; true once its draft is written.
  bool Confirmar(int linha);
};

#endif
