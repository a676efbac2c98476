// A closed sale packed for the server and queued for upload.
#ifndef CORE_FUNCOES_VENDA_H
#define CORE_FUNCOES_VENDA_H

#include <cstdint>

#include "jsonpack.h"

// The sale of that local key (vendas.hibrido_id) with its descriptions,
// customer, items, company and certificate, as one new object. Aborts with
// "Dados da Venda Invalido" when the sale does not exist.
TJsonObject CarregarVendaJSON(int64_t hibridoId);
// Completes the sale object with its receivables, settlements, payments,
// series and release log, queues it as {"venda": ...} and deletes the sale's
// local rows, all in one transaction: the sale is either queued and gone
// from the local tables, or left as it was (the error is raised). The
// queued copy never holds the certificate's password.
void EnfileirarVendaSincronizacao(TJsonObject venda, int64_t hibridoId);

#endif
