/*
 * Writes numbers and amounts of money in Portuguese words. An amount is rounded by FormatFloat
 * into text and split at the comma; reais and centavos then go separately through ExtensoNumero,
 * which cuts a number into groups of three digits and has Centena word each non-zero group.
 */
#include "extenso.h"

#include <cmath>
#include <vector>

#include "formatacao.h"

namespace {

const char* const kUnidades[] = {"",      "um",    "dois",    "três",     "quatro",   "cinco",
                                 "seis",  "sete",  "oito",    "nove",     "dez",      "onze",
                                 "doze",  "treze", "quatorze", "quinze",  "dezesseis", "dezessete",
                                 "dezoito", "dezenove"};
const char* const kDezenas[] = {"", "", "vinte", "trinta", "quarenta", "cinquenta",
                                "sessenta", "setenta", "oitenta", "noventa"};
const char* const kCentenas[] = {"", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
                                 "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Names of the groups of three digits, singular and plural.
const char* const kGrupos[][2] = {{"", ""},
                                  {"mil", "mil"},
                                  {"milhão", "milhões"},
                                  {"bilhão", "bilhões"},
                                  {"trilhão", "trilhões"},
                                  {"quatrilhão", "quatrilhões"}};

// 1..999 in words.
std::string Centena(int n) {
  // Only the exact hundred is "cem"; 101 takes "cento" from the table.
  if (n == 100) return "cem";
  std::string r;
  auto juntar = [&](const std::string& p) {
    // Zero digits map to empty words and are skipped here, so 120 gives "cento e vinte" with no
    // stray "e".
    if (p.empty()) return;
    if (!r.empty()) r += " e ";
    r += p;
  };
  juntar(kCentenas[n / 100]);
  int d = n % 100;
  if (d < 20) {
    juntar(kUnidades[d]);
  } else {
    juntar(kDezenas[d / 10]);
    juntar(kUnidades[d % 10]);
  }
  return r;
}

}  // namespace

std::string ExtensoNumero(uint64_t n) {
  if (n == 0) return "zero";
  std::vector<int> grupos;  // lowest first
  while (n > 0) {
    grupos.push_back(static_cast<int>(n % 1000));
    n /= 1000;
  }
  // The search ends because n was not zero, so some group is not zero either.
  int ultimo = 0;  // the lowest group that is not zero
  while (grupos[static_cast<size_t>(ultimo)] == 0) ++ultimo;
  std::string r;
  // Highest group first. 1200000 splits into 0, 200, 1: "um milhão", then 200 as the last non-zero
  // group takes the "e", giving "um milhão e duzentos mil".
  for (int g = static_cast<int>(grupos.size()) - 1; g >= 0; --g) {
    int v = grupos[static_cast<size_t>(g)];
    if (v == 0) continue;
    std::string parte;
    if (g == 1 && v == 1)
      parte = "mil";  // never "um mil"
    else
      parte = Centena(v) + (g > 0 ? std::string(" ") + kGrupos[g][v == 1 ? 0 : 1] : "");
    if (!r.empty()) {
      // "e" before the last group when it is below a hundred or a round
      // hundred: "mil e um", "mil e cem", but "mil cento e um".
      r += g == ultimo && (v < 100 || v % 100 == 0) ? " e " : " ";
    }
    r += parte;
  }
  return r;
}

std::string ExtensoMoeda(double valor) {
  if (!std::isfinite(valor)) return "";
  // Rounding before the split lets cents carry over: 1.999 becomes "2,00", not 1 real and 100
  // centavos.
  std::string texto = FormatFloat("0.00", std::fabs(valor));
  size_t virgula = texto.find(',');
  // Up to 18 digits fit in uint64_t, so stoull cannot overflow.
  if (virgula == std::string::npos || virgula > 18) return FormatFloat("#,##0.00", valor);
  uint64_t reais = std::stoull(texto.substr(0, virgula));
  int centavos = std::stoi(texto.substr(virgula + 1));
  if (reais >= 1000000000000000000ULL) return FormatFloat("#,##0.00", valor);

  std::string r;
  if (reais > 0) {
    r = ExtensoNumero(reais);
    // "de" after a round million, billion...: "um milhão de reais".
    bool redondo = reais >= 1000000 && reais % 1000000 == 0;
    // 1500000 is not round and gives "um milhão e quinhentos mil reais", without "de".
    r += reais == 1 ? " real" : redondo ? " de reais" : " reais";
  }
  if (centavos > 0) {
    if (!r.empty()) r += " e ";
    r += ExtensoNumero(static_cast<uint64_t>(centavos)) + (centavos == 1 ? " centavo" : " centavos");
  }
  // Also reached by amounts that round to zero, so -0.004 carries no "menos".
  if (r.empty()) return "zero reais";
  return (valor < 0 ? "menos " : "") + r;
}
