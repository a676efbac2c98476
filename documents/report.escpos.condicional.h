// The receipt of a conditional sale (goods taken home on approval) or of a
// reservation, with its pending, returned and invoiced items, the
// customer's authorisation and signature, and for a reservation a second
// ticket for the goods set aside.
#ifndef DOCUMENTS_REPORT_ESCPOS_CONDICIONAL_H
#define DOCUMENTS_REPORT_ESCPOS_CONDICIONAL_H

#include <string>

#include "jsonpack.h"

// condicional: the reply of GET condicional/report/<id>.
void MontarCupomCondicional(TJsonObject condicional, std::string& texto);

#endif
