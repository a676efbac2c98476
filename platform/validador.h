// Check digits of Brazilian documents and product codes: CPF (11 digits),
// CNPJ (14 digits) and GTIN (8, 12, 13 or 14 digits). Each check takes the
// digits only and gives "" when the document is valid, otherwise the reason
// in Portuguese, ready to show to the operator.
#ifndef PLATFORM_VALIDADOR_H
#define PLATFORM_VALIDADOR_H

#include <string>
#include <string_view>

// CPF and CNPJ made of one repeated digit (000.000.000-00 and the like) pass
// the arithmetic but are not issued; they are refused too.
std::string ValidarCPF(std::string_view digitos);   // "CPF inválido"
std::string ValidarCNPJ(std::string_view digitos);  // "CNPJ inválido"
std::string ValidarGTIN(std::string_view digitos);  // "GTIN inválido"

// The GS1 check digit (mod 10, weights 3 and 1 from the right) of the digits
// that precede it; -1 when the text holds anything but digits.
int DigitoGTIN(std::string_view semDigito);

#endif
