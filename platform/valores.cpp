/*
 * Lets outside numbers in only after checking them. A JSON number passes finite, range and sign
 * checks; a typed text is split at its comma, has its grouping dots verified and dropped, and is
 * then parsed and held to the same range and sign rules. A refused value returns false before the
 * caller's output is assigned.
 */
#include "valores.h"

#include <cctype>
#include <cmath>

namespace {

bool SinalAceito(double v, TSinal sinal) {
  switch (sinal) {
    case TSinal::Positivo: return v > 0;
    case TSinal::NaoNegativo: return v >= 0;
    case TSinal::Qualquer: return true;
  }
  return false;
}

bool Digito(char c) { return c >= '0' && c <= '9'; }

// The integer part as typed: plain digits, or groups of three after the
// first one to three digits ("1.234.567"). The digits alone in digitos.
bool ParteInteira(std::string_view s, std::string& digitos) {
  if (s.empty()) return false;
  if (s.find('.') == std::string_view::npos) {
    for (char c : s)
      if (!Digito(c)) return false;
    digitos = s;
    return true;
  }
  size_t ponto = s.find('.');
  if (ponto == 0 || ponto > 3) return false;
  digitos.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    // Counting from the first dot, a dot is due at every fourth place: in "1.234.567" ponto is 1
    // and the dots stand at 1 and 5.
    const bool lugarDePonto = i >= ponto && (i - ponto) % 4 == 0;
    if (lugarDePonto != (s[i] == '.')) return false;
    if (!lugarDePonto) {
      if (!Digito(s[i])) return false;
      digitos += s[i];
    }
  }
  return (s.size() - ponto) % 4 == 0;  // the last group is whole
}

}  // namespace

bool ValorExterno(const TJsonValor& v, TSinal sinal, double maximo, double& valor) {
  if (!v.IsNumber()) return false;
  const double d = v.AsNumber();
  if (!std::isfinite(d) || std::fabs(d) > maximo || !SinalAceito(d, sinal)) return false;
  valor = d;
  return true;
}

bool LerValorDigitado(std::string_view texto, TSinal sinal, double maximo, Currency& valor, int casas) {
  std::string t = Trim(texto);
  std::string_view s = t;
  bool negativo = false;
  if (!s.empty() && s.front() == '-') {
    negativo = true;
    s.remove_prefix(1);
  }
  const size_t virgula = s.find(',');
  std::string digitos;
  if (!ParteInteira(s.substr(0, virgula), digitos)) return false;
  std::string decimais;
  if (virgula != std::string_view::npos) {
    decimais = s.substr(virgula + 1);
    // A comma needs at least one digit after it: "12," is refused.
    if (decimais.empty() || static_cast<int>(decimais.size()) > casas) return false;
    for (char c : decimais)
      if (!Digito(c)) return false;
  }
  // Too many digits for any amount the program takes: refused before reading.
  while (digitos.size() > 1 && digitos.front() == '0') digitos.erase(0, 1);
  // Leading zeros are already gone and do not count towards the 15.
  if (digitos.size() > 15) return false;
  double lido = 0;
  // The text is rebuilt without grouping: "1.234,56" arrives here as "1234,56".
  if (!TryStrToFloat(digitos + (decimais.empty() ? "" : "," + decimais), lido)) return false;
  if (negativo) lido = -lido;
  // A typed minus is refused unless sinal is Qualquer, even in "-0", whose value alone would pass
  // NaoNegativo.
  if (lido > maximo || lido < -maximo || !SinalAceito(lido, sinal) || (negativo && sinal != TSinal::Qualquer))
    return false;
  valor = ParaCurrency(lido);
  return true;
}

bool SomarCurrency(Currency a, Currency b, Currency& r) {
  Currency x;
  // The sum goes to x first, so r keeps its value on overflow.
  if (__builtin_add_overflow(a, b, &x)) return false;
  r = x;
  return true;
}

bool SubtrairCurrency(Currency a, Currency b, Currency& r) {
  Currency x;
  if (__builtin_sub_overflow(a, b, &x)) return false;
  r = x;
  return true;
}
