// What follows a closed sale once the closing has committed it: the
// printouts that belong to it and, for a sale with a conversion model, its
// fiscal document in place of the DAV. Runs outside the closing's
// transaction, before the wizard closes; a failure of one step is shown and
// the steps after it still run (the sale is already queued).
#ifndef SALE_MODEL_FECHAMENTO_IMPRESSOES_H
#define SALE_MODEL_FECHAMENTO_IMPRESSOES_H

#include "jsonpack.h"
#include "model.venda.h"

// DadosVenda: the sale as the closing finalised and packed it
// (modelo_conversao_id, serie_conversao_id, contra_vale_off, valeCredito,
// desdobramento, ...). A conversion model 1 (NF-e) or 2 (NFC-e) converts a
// copy of it (ConverterVendaFiscal) with DadosVenda as the receipt's
// auxiliary data. Requests to servers run through remoto (a worker while
// the screen waits; inline when empty).
void ImprimirAposFechamento(TJsonObject& DadosVenda, bool imprimirComprovanteTroca,
                            const TExecutarRemoto& remoto = {});

#endif
