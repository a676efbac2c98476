// The boleto digits as the tests work them out for themselves, from the
// banks' published layouts, to hold the program's codes against.
#ifndef TESTS_SUPPORT_BOLETO_CONFERENCIA_H
#define TESTS_SUPPORT_BOLETO_CONFERENCIA_H

#include <chrono>
#include <string>

namespace conferencia {

// Days from 07/10/1997; past 9999 (21/02/2025) it begins again at 1000.
inline int Fator(int a, int m, int d) {
  using namespace std::chrono;
  auto dias = (sys_days{year{a} / m / d} - sys_days{year{1997} / 10 / 7}).count();
  return dias <= 9999 ? static_cast<int>(dias) : static_cast<int>(1000 + (dias - 10000) % 9000);
}

// Sum of digit x weight, the weights cycling from de to ate from the right.
inline int SomaPesos(const std::string& d, int de, int ate) {
  int soma = 0, peso = de;
  for (int i = static_cast<int>(d.size()) - 1; i >= 0; --i) {
    soma += (d[i] - '0') * peso;
    peso = peso == ate ? de : peso + 1;
  }
  return soma;
}

inline int Mod10(const std::string& d) {
  int soma = 0;
  bool dois = true;
  for (int i = static_cast<int>(d.size()) - 1; i >= 0; --i, dois = !dois) {
    int p = (d[i] - '0') * (dois ? 2 : 1);
    soma += p > 9 ? p - 9 : p;
  }
  return soma % 10 == 0 ? 0 : 10 - soma % 10;
}

// The general digit of the 43 other digits of the bar code.
inline int DigitoGeral(const std::string& sem) {
  int d = 11 - SomaPesos(sem, 2, 9) % 11;
  return d == 0 || d > 9 ? 1 : d;
}

}  // namespace conferencia

#endif
