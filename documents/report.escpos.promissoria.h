// The promissory note of a sale paid in instalments, and the credit
// voucher ("contra-vale") given as change; both from the sale report record.
#ifndef DOCUMENTS_REPORT_ESCPOS_PROMISSORIA_H
#define DOCUMENTS_REPORT_ESCPOS_PROMISSORIA_H

#include <string>

#include "jsonpack.h"

void MontarPromissoria(TJsonObject venda, std::string& texto);
// Reads the sale's valeCredito {dataemissao, codigooff, valor}.
void MontarContraVale(TJsonObject venda, std::string& texto);

// The data of the promissory-note and booklet page reports, built from the
// sale record and the local tables: {itens: a copy of desdobramento,
// empresa: the company's row, cliente: the customer's row with its address
// (endereco, numero, complemento, bairro, cidade, uf, cep; empty texts when
// the customer has none)}. The ids are bound values, whatever they hold.
TJsonObject MontarDadosPromissoria(TJsonObject venda);

#endif
