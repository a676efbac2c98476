// The promissory note of a sale paid in instalments, and the credit
// voucher ("contra-vale") given as change; both from the sale report record.
#ifndef DOCUMENTS_REPORT_ESCPOS_PROMISSORIA_H
#define DOCUMENTS_REPORT_ESCPOS_PROMISSORIA_H

#include <string>

#include "jsonpack.h"

void MontarPromissoria(TJsonObject venda, std::string& texto);
// Reads the sale's valeCredito {dataemissao, codigooff, valor}.
void MontarContraVale(TJsonObject venda, std::string& texto);

#endif
