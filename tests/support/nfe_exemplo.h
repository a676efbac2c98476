// Small fiscal documents of the demo company for the NF-e layer's tests and
// the stand-in tax authority's: an NFC-e of two items and an NF-e with a
// recipient, transport, billing and the normal regime's taxes.
#ifndef TESTS_SUPPORT_NFE_EXEMPLO_H
#define TESTS_SUPPORT_NFE_EXEMPLO_H

#include <string>

#include "nfe.h"

inline const char* const CNPJ_DEMO = "11222333000181";
inline const char* const CSC_DEMO = "DEMO0000000000000000000000000000000";

nfe::TNFe NFCeExemplo(int nNF = 101, int cNF = 5501);
nfe::TNFe NFeExemplo(int nNF = 202, int cNF = 7702);

// The schema file of a root element of the layout (nfe_v4.00.xsd, ...).
std::string EsquemaNFe(const std::string& arquivo = "nfe_v4.00.xsd");

// Runs a command line, gives its exit status and what it wrote (both outputs).
int Rodar(const std::string& comando, std::string* saida = nullptr);

#endif
