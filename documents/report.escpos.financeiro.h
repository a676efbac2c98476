// The store-credit receipts: a customer's statement of open instalments
// and the receipt of one settlement, from the resultado of their server
// requests. Tagged text for TSessao.ImprimirTexto, as the other receipts.
#ifndef DOCUMENTS_REPORT_ESCPOS_FINANCEIRO_H
#define DOCUMENTS_REPORT_ESCPOS_FINANCEIRO_H

#include <string>

#include "jsonpack.h"

// The statement of a customer's open instalments (the resultado of the
// pendencias request): company head, customer, one line per instalment and
// the overdue (due today or earlier, or unreadable), to-fall-due and total
// sums, then the common foot. Amounts are never cut: a line they do not fit
// at the printer's width flows onto the next.
void MontarPendenciasFinanceiras(TJsonObject pendencias, std::string& texto);
// The receipt of one settlement: customer, protocol and date, the detail
// of each instalment, the six totals and the payment kinds.
void MontarReciboBaixa(TJsonObject liquidacao, std::string& texto);

#endif
