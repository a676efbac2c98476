/*
 * Recomputes the check digits of a digits-only text and compares them with the ones it carries.
 * CPF and CNPJ share one mod-11 routine, fed with different lengths and weights, while GTIN has a
 * mod-10 one. Length and content are tested first, because the arithmetic indexes characters
 * without checking them.
 */
#include "validador.h"

namespace {

bool SoDigitos(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Reads s[0], so the text must not be empty; the callers test the length first.
bool Repetido(std::string_view s) { return s.find_first_not_of(s[0]) == std::string_view::npos; }

// Mod-11 digit over the first n digits with the given weights.
int DigitoMod11(std::string_view s, size_t n, const int* pesos) {
  int soma = 0;
  for (size_t i = 0; i < n; ++i) soma += (s[i] - '0') * pesos[i];
  int resto = soma % 11;
  // Sum 25 leaves 3 and gives 8; sum 12 leaves 1 and gives 0, because 11 - 1 is not a single
  // digit.
  return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

std::string ValidarCPF(std::string_view d) {
  const std::string erro = "CPF inválido";
  if (d.size() != 11 || !SoDigitos(d) || Repetido(d)) return erro;
  static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
  if (DigitoMod11(d, 9, p1) != d[9] - '0' || DigitoMod11(d, 10, p2) != d[10] - '0') return erro;
  return "";
}

std::string ValidarCNPJ(std::string_view d) {
  const std::string erro = "CNPJ inválido";
  if (d.size() != 14 || !SoDigitos(d) || Repetido(d)) return erro;
  static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  if (DigitoMod11(d, 12, p1) != d[12] - '0' || DigitoMod11(d, 13, p2) != d[13] - '0') return erro;
  return "";
}

int DigitoGTIN(std::string_view s) {
  if (!SoDigitos(s)) return -1;
  int soma = 0;
  bool tres = true;  // the digit next to the check digit weighs 3
  for (size_t i = s.size(); i-- > 0;) {
    soma += (s[i] - '0') * (tres ? 3 : 1);
    tres = !tres;
  }
  // The outer % 10 turns 10 into 0: 1234567 sums to 60 and gets 0.
  return (10 - soma % 10) % 10;
}

std::string ValidarGTIN(std::string_view d) {
  const std::string erro = "GTIN inválido";
  if (!(d.size() == 8 || d.size() == 12 || d.size() == 13 || d.size() == 14) || !SoDigitos(d)) return erro;
  if (DigitoGTIN(d.substr(0, d.size() - 1)) != d.back() - '0') return erro;
  return "";
}
