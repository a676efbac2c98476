/*
 * Reads 13-digit scale labels by a layout with one letter per position. The constructor turns the
 * configured pattern into that layout and decides whether it is usable; Ler then checks a label
 * against it and collects the code, weight and total digit by digit.
 */
#include "balanca.h"

#include "formatacao.h"
#include "validador.h"

namespace {
bool Digito(char c) { return c >= '0' && c <= '9'; }
}  // namespace

TLeitorBalanca::TLeitorBalanca(std::string_view padrao) {
  std::string p = UpperCase(Trim(padrao));
  size_t n = 0;
  while (n < p.size() && Digito(p[n])) ++n;
  prefixo_ = p.substr(0, n);
  // A pattern of digits alone gets the default layout: "20" becomes "20CCCCCTTTTTD", 13 positions.
  // Six digits is the limit because at least one C must remain.
  if (n == p.size() && n >= 1 && n <= 6)
    layout_ = prefixo_ + std::string(7 - n, 'C') + "TTTTTD";
  else
    layout_ = p;

  if (prefixo_.empty() || layout_.size() != 13) return;
  bool temCodigo = false, temValor = false;
  for (size_t i = n; i < layout_.size(); ++i) {
    char c = layout_[i];
    if (c == 'C') temCodigo = true;
    if (c == 'P' || c == 'T') temValor = true;
    // The check digit may only be in the last position; a D elsewhere leaves the pattern invalid.
    if (c == 'D' && i != 12) return;
  }
  valido_ = temCodigo && temValor;
}

bool TLeitorBalanca::Ler(std::string_view barras, TEtiquetaBalanca& e, std::string* erro) const {
  auto falha = [&](const char* motivo) {
    if (erro) *erro = motivo;
    return false;
  };
  if (!valido_) return falha("Padrão de etiqueta de balança inválido");
  if (barras.size() != 13) return falha("A etiqueta de balança deve ter 13 dígitos");
  for (char c : barras)
    if (!Digito(c)) return falha("A etiqueta de balança deve ter apenas dígitos");
  if (!ComecaCom(barras, prefixo_)) return falha("A etiqueta não começa com o prefixo da balança");
  // The check digit is verified only when the layout ends in D.
  if (layout_[12] == 'D' && DigitoGTIN(barras.substr(0, 12)) != barras[12] - '0')
    return falha("Dígito verificador da etiqueta de balança inválido");

  TEtiquetaBalanca r;
  long long peso = 0, total = 0;
  // With "20CCCCCTTTTTD", a label starting 201234501299 gives Codigo "12345" and total 1299, which
  // becomes 12.99 below.
  for (size_t i = prefixo_.size(); i < 13; ++i) {
    int d = barras[i] - '0';
    switch (layout_[i]) {
      case 'C': r.Codigo += barras[i]; break;
      case 'P': peso = peso * 10 + d; break;
      case 'T': total = total * 10 + d; break;
      default: break;
    }
  }
  // P digits count thousandths and T digits hundredths: 01250 in P gives 1.25. A field absent from
  // the layout stays 0.
  r.Peso = static_cast<double>(peso) / 1000.0;
  r.Total = static_cast<double>(total) / 100.0;
  // The caller's label is assigned only after every check has passed, so a failure leaves it
  // unchanged.
  e = r;
  if (erro) erro->clear();
  return true;
}
