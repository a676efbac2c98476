// The sale receipts, from the sale report record (RelatorioVenda): the
// DAV, the exchange voucher, the sale notice of the parameters and the
// customer block at the foot of the NFC-e receipt. An empty text means
// there is nothing to print.
#ifndef DOCUMENTS_REPORT_ESCPOS_VENDA_H
#define DOCUMENTS_REPORT_ESCPOS_VENDA_H

#include <string>

#include "jsonpack.h"

void MontarCupomDav(TJsonObject venda, std::string& texto);
void MontarComprovanteTroca(TJsonObject venda, std::string& texto);
void MontarAviso(std::string& texto);
void MontarRodapeCliente(TJsonObject venda, std::string& texto);

#endif
