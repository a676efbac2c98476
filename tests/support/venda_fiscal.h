// Sales of the demo store as the fiscal builders receive them (the packed
// sale after the conversion), and the checks a document must pass on its
// own: the layout's schema by xmllint, the signature by xmlsec1, the access
// key and the NFC-e QR hash recomputed here from the document's fields.
#ifndef TESTS_SUPPORT_VENDA_FISCAL_H
#define TESTS_SUPPORT_VENDA_FISCAL_H

#include <string>
#include <vector>

#include "jsonpack.h"

// NFC-e 1 of series 1 (hibrido_id 1 too, as on a new terminal), the demo
// company (Simples Nacional, CEP 01001000), Consumidor Final without CPF,
// two items: a T-shirt of 25,00 with 2,60 off and rice of 24,90 without
// GTIN unit; 50,00 in cash with its -2,70 change row, total 47,30.
TJsonObject VendaNFCeExemplo();
// The same sale as an NF-e (model 55) to João da Silva of São Paulo.
TJsonObject VendaNFeExemplo();
// The sale's totals as the closing sums them from the items not cancelled
// (total_produtos, total_desconto, total_nota, bc_icms, total_icms, ...).
void TotalizarExemplo(TJsonObject venda);
// An item of the demo shape: quantity, list price, unit discount.
TJsonObject ItemExemplo(int produto, const std::string& descricao, double quantidade, double unitario,
                        double descontoUnitario = 0);

// Each independent check that fails, as a line ("" entries never): the
// schema (xmllint), the signature (xmlsec1 against the CA), the key
// against ide's fields and its check digit, and for an NFC-e the QR code's
// hash with the CSC. pasta is where the files for the tools go.
std::vector<std::string> ConferirDocumento(const std::string& xml, const std::string& caPem, const std::string& csc,
                                           const std::string& pasta);
// The text of the first element by its path ("ide/nNF", "det/prod/vProd",
// "pag/detPag/tPag"...) under infNFe ("" when none); Todos: every match.
std::string Tag(const std::string& xml, const std::string& caminho);
std::vector<std::string> Tags(const std::string& xml, const std::string& caminho);
int ContarTags(const std::string& xml, const std::string& caminho);

#endif
