// The receipt of a cash withdrawal ("sangria") or supply ("suprimento"),
// built from the movement the server recorded.
#ifndef DOCUMENTS_REPORT_ESCPOS_CAIXA_H
#define DOCUMENTS_REPORT_ESCPOS_CAIXA_H

#include <string>

#include "jsonpack.h"

// movimento: operador_id, n_operador, caixa_id, id, datacriacao, valor, obs,
// pessoa_id, n_pessoa. sangria picks the withdrawal title.
void MontarCupomSaidaCaixa(TJsonObject movimento, bool sangria, std::string& texto);

#endif
