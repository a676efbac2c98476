// Amounts of money in words, in Brazilian Portuguese: "um real",
// "dois reais e cinquenta centavos", "mil e um reais", "um milhão de reais",
// "vinte centavos". The amount is first rounded to cents (half away from
// zero on its decimal form). Zero is "zero reais"; a negative amount starts
// with "menos ". Amounts up to 999 quatrilhões are written; larger ones give
// the amount in figures.
#ifndef PLATFORM_EXTENSO_H
#define PLATFORM_EXTENSO_H

#include <cstdint>
#include <string>

std::string ExtensoMoeda(double valor);
// A whole number in words, masculine: "cento e um", "dois mil e trezentos".
std::string ExtensoNumero(uint64_t n);

#endif
