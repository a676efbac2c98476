// Labels printed by weighing scales: 13-digit EAN-13 codes that carry the
// product code and either the weight or the total price.
//
// The pattern (the sale parameters' codigo_balanca) gives the meaning of each
// of the 13 positions, one character per position, letters in either case:
//   leading digits  the prefix every label begins with ("2", "20", ...)
//   C               a digit of the product code (kept as printed, zeros too)
//   P               a digit of the weight in kg, three decimals
//   T               a digit of the total price, two decimals
//   D               the EAN-13 check digit; only in the last position
//   anything else   a position that is not read (a filler "0", or a
//                   scale's own check digit of the price: "X")
// For example "2CCCCCCPPPPPD" (weight), "2CCCCCCTTTTTD" (price) or
// "2CCCC0TTTTTTD". A pattern of digits only is the prefix of the usual
// layout: the code up to position 7, the total price in positions 8 to 12
// and the check digit, so "2" means "2CCCCCCTTTTTD" and "20" means
// "20CCCCCTTTTTD". Blanks around the pattern are ignored.
#ifndef PLATFORM_BALANCA_H
#define PLATFORM_BALANCA_H

#include <string>
#include <string_view>

struct TEtiquetaBalanca {
  std::string Codigo;
  double Peso = 0;   // kg; 0 when the pattern has no weight
  double Total = 0;  // amount; 0 when the pattern has no price
};

class TLeitorBalanca {
 public:
  explicit TLeitorBalanca(std::string_view padrao);

  // False for a pattern that does not describe 13 positions with a prefix,
  // a code and a weight or a price.
  bool Valido() const { return valido_; }
  const std::string& Prefixo() const { return prefixo_; }
  const std::string& Layout() const { return layout_; }  // the 13 positions

  // Splits a label. False (with the reason in erro) when the pattern is not
  // valid, the code is not 13 digits, lacks the prefix or its check digit is
  // wrong.
  bool Ler(std::string_view barras, TEtiquetaBalanca& etiqueta, std::string* erro = nullptr) const;

 private:
  std::string prefixo_;
  std::string layout_;
  bool valido_ = false;
};

#endif
