// Small routines the fiscal documents, the certificate and the support files
// lean on: a country's code for the NF-e, the GTIN and CPF/CNPJ checks with
// their messages, and a plain file download.
#ifndef DOCUMENTS_MODEL_UTILITARIOS_H
#define DOCUMENTS_MODEL_UTILITARIOS_H

#include <string>

// The codigo_pais of ibge_pais whose pais is the name in upper case
// (accented letters too); "Pais informado invalido" and EAbortar when no
// row has it.
int ValidaPais(const std::string& pais);

// Whether the digits of the code are a valid GTIN. When not and mostrar is
// true, the reason is shown (with " (item:N)" for an item index N >= 0) and
// the operation stops (EAbortar).
bool ValidarGTIN(const std::string& codigo, bool mostrar, int item = -1);

// Returns only when the digits are a valid CPF (11) or CNPJ (14); otherwise
// "Documento Invalido" or the reason, and EAbortar.
void ValidacaoDocumento(const std::string& documento);

// Fetches url into pasta + nome (pasta ends with its separator). Only a
// complete 2xx reply replaces the file: an error page or a cut transfer
// leaves whatever was there, so a caller that tests for the file never takes
// a failure for the file. nome must be a plain file name (no separator, no
// ".."); anything else is refused without a request. Shows nothing; true
// when the file was replaced.
bool BaixarArquivo(const std::string& url, const std::string& nome, const std::string& pasta);

#endif
