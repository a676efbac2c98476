// The receipt of a return or exchange: its items and totals, and the
// store-credit voucher it created.
#ifndef DOCUMENTS_REPORT_ESCPOS_DEVOLUCAO_H
#define DOCUMENTS_REPORT_ESCPOS_DEVOLUCAO_H

#include <string>

#include "jsonpack.h"

// devolucao: the reply of GET vendas/devolucao/<id>/report.
void MontarCupomDevolucao(TJsonObject devolucao, std::string& texto);

#endif
