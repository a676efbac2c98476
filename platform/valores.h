// Amounts and quantities that come from outside the program (a server's
// reply, a field the operator typed), checked where they enter: a value
// that is not a number, not finite, out of the range the program counts in
// or of the wrong sign is refused, never stored as it came.
#ifndef PLATFORM_VALORES_H
#define PLATFORM_VALORES_H

#include <string>
#include <string_view>

#include "formatacao.h"
#include "jsonpack.h"

// The largest amount the program takes from outside: R$ 1 trillion, so
// that sums and products of many of them still fit in a Currency.
constexpr double kValorMaximo = 1e12;
// The largest quantity of one item.
constexpr double kQuantidadeMaxima = 1e6;

enum class TSinal {
  Positivo,     // > 0
  NaoNegativo,  // >= 0
  Qualquer,
};

// A JSON number (a text, even "10", is refused), finite, |v| <= maximo,
// with the sign asked. False leaves valor untouched.
bool ValorExterno(const TJsonValor& v, TSinal sinal, double maximo, double& valor);

// A typed amount in the Brazilian form: digits, optionally grouped by "."
// in threes ("1.234.567"), then optionally "," and at most casas decimals;
// a leading "-" only when sinal is Qualquer. Blanks around are ignored.
// "1.234,56", "1234,56" and "1234" are read; "1.5", "1,234.5", "1e20" and
// texts are not. False also past maximo or with the wrong sign.
bool LerValorDigitado(std::string_view texto, TSinal sinal, double maximo, Currency& valor, int casas = 2);

// Checked Currency arithmetic: false (r untouched) when the result would
// not fit.
bool SomarCurrency(Currency a, Currency b, Currency& r);
bool SubtrairCurrency(Currency a, Currency b, Currency& r);

#endif
