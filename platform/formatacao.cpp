/*
 * Converts numbers, money, dates and text between their values and the Brazilian written form,
 * with decimal comma and day first. Numbers are written through TDecimal: Decompor takes the
 * decimal digits of a double and Arredondado rounds on those digits, not on the binary value.
 * FormatFloat splits a mask into sections, reads them into TSecao and lets FormatarSecao write the
 * chosen one. The Try functions trim the text, demand that the whole of it is read and set their
 * output only on success; StrToFloat, StrToInt and the Def forms rest on them.
 */
#include "formatacao.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// ======================================================== decimal digits
namespace {

// The value's shortest round-trip decimal form: value = 0.<digitos> x 10^ponto,
// so ponto is the count of digits before the decimal point (can be <= 0).
struct TDecimal {
  bool negativo = false;
  std::string digitos;  // no leading zeros; empty for zero
  int ponto = 0;
};

// Digits of |v|: the shortest that read back as v, or (digitos > 0) that many
// significant digits.
TDecimal Decompor(double v, int digitos = 0) {
  TDecimal d;
  // 12.5 becomes digits "125" with ponto 2, and 0.00015 becomes "15" with ponto -3. Zero returns
  // with no digits, but -0.0 keeps negativo set, so callers must look at the digits before writing
  // a sign.
  d.negativo = std::signbit(v);
  v = std::fabs(v);
  if (v == 0) return d;
  char buf[64];
  auto r = digitos > 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digitos - 1)
                       : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  size_t e = s.find('e');
  for (char c : s.substr(0, e))
    if (c != '.') d.digitos += c;
  int exp = 0;
  // from_chars does not take a plus sign, so the one in "e+01" is stepped over.
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  d.ponto = exp + 1;
  while (!d.digitos.empty() && d.digitos.back() == '0') d.digitos.pop_back();
  return d;
}

// Integer and fraction digits of |v| rounded half away from zero to `casas`
// decimals. The integer part has no leading zeros ("" for zero).
void Arredondado(const TDecimal& d, int casas, std::string& inteiro, std::string& fracao) {
  // All digits up to the last kept decimal, as one string of digits.
  int total = d.ponto + casas;  // digits kept, counted from the first significant one
  std::string kept;
  bool sobe = false;
  // Below zero, the first digit lies past the one that decides the rounding, so nothing can round
  // up: 0.0004 with two decimals gives 0.00. A total of 0 still looks at the first digit: 0.005
  // gives 0.01.
  if (total < 0) {
    kept.clear();
  } else {
    kept = d.digitos.substr(0, std::min<size_t>(static_cast<size_t>(total), d.digitos.size()));
    if (static_cast<size_t>(total) < d.digitos.size()) sobe = d.digitos[static_cast<size_t>(total)] >= '5';
    kept.append(static_cast<size_t>(total) - kept.size(), '0');
  }
  int ponto = d.ponto;
  // 9.995 with two decimals keeps "999", and the carry turns all of it into "000"; the 1 put in
  // front makes "1000" and ponto grows to 2, so the result is 10 and 00.
  if (sobe) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++kept[static_cast<size_t>(i)];
    } else {
      kept.insert(kept.begin(), '1');
      ++ponto;
    }
  }
  // kept = digits from 10^(ponto-1) down to 10^-casas.
  if (ponto > 0) {
    inteiro = kept.substr(0, static_cast<size_t>(ponto));
    fracao = kept.substr(static_cast<size_t>(ponto));
  } else {
    inteiro.clear();
    // Zeros between the point and the first digit are not in digitos and are put back here: 0.05
    // with two decimals has kept "5" and gets one 0 in front.
    fracao = std::string(static_cast<size_t>(std::min(-ponto, casas)), '0') + kept;
    fracao.resize(static_cast<size_t>(casas), '0');
  }
  size_t z = inteiro.find_first_not_of('0');
  inteiro = z == std::string::npos ? "" : inteiro.substr(z);
}

}  // namespace

// ============================================================== currency

Currency ParaCurrency(double v) {
  if (!std::isfinite(v)) return 0;
  // Scaled by 10000 this is 9.2e18, just under the end of a signed 64-bit integer; larger amounts
  // are pinned to the limits of Currency.
  if (std::fabs(v) >= 9.2e14) return v > 0 ? std::numeric_limits<Currency>::max() : std::numeric_limits<Currency>::min();
  // On the decimal form, so that 0.00015 is the tie 1.5 (-> 2) although its
  // binary value times 10000 is 1.4999999999999998.
  TDecimal d = Decompor(v);
  int casas = d.ponto + 4;  // digits of the scaled integer part
  Currency r = 0;
  for (size_t i = 0; static_cast<int>(i) < casas; ++i) r = r * 10 + (i < d.digitos.size() ? d.digitos[i] - '0' : 0);
  if (casas >= 0 && static_cast<size_t>(casas) < d.digitos.size()) {
    char proximo = d.digitos[static_cast<size_t>(casas)];
    bool resto = static_cast<size_t>(casas) + 1 < d.digitos.size();  // digits after it (never trailing zeros)
    // An exact tie goes to the even neighbour, unlike in Arredondado: 0.00025 gives 2, 0.00035
    // gives 4, and 0.000251 gives 3 because of the digit after the 5.
    if (proximo > '5' || (proximo == '5' && (resto || r % 2 == 1))) ++r;
  }
  return d.negativo ? -r : r;
}

double CurrencyParaDouble(Currency c) { return static_cast<double>(c) / 10000.0; }

namespace {

// --------------------------------------------------------- mask sections
struct TItemMascara {
  enum Tipo { Literal, Inteiro, Ponto, Decimal } tipo;
  char marca = 0;  // '0' or '#'
  std::string texto;
};

// "#,##0.00" reads as milhar true, placeInteiro 4, minInteiro 1, casas 2 and minCasas 2.
struct TSecao {
  std::vector<TItemMascara> itens;
  bool milhar = false;
  int placeInteiro = 0;   // integer placeholders
  int minInteiro = 0;     // digits always written (from the first '0')
  int casas = 0;          // decimal placeholders
  int minCasas = 0;       // decimals always written (up to the last '0')
};

// Splits at ';' outside quotes. The quotes stay in the text for LerSecao to remove, and the result
// has at least one element, so FormatFloat may take the first without asking.
std::vector<std::string> Secoes(std::string_view m) {
  std::vector<std::string> r(1);
  char aspas = 0;
  for (char c : m) {
    if (aspas) {
      if (c == aspas) aspas = 0;
      r.back() += c;
    } else if (c == '"' || c == '\'') {
      aspas = c;
      r.back() += c;
    } else if (c == ';') {
      r.emplace_back();
    } else {
      r.back() += c;
    }
  }
  return r;
}

TSecao LerSecao(std::string_view m) {
  TSecao s;
  bool depoisPonto = false;
  bool viuZero = false;
  auto literal = [&](std::string t) {
    if (!s.itens.empty() && s.itens.back().tipo == TItemMascara::Literal)
      s.itens.back().texto += t;
    else
      s.itens.push_back({TItemMascara::Literal, 0, std::move(t)});
  };
  for (size_t i = 0; i < m.size(); ++i) {
    char c = m[i];
    if (c == '"' || c == '\'') {
      size_t f = m.find(c, i + 1);
      if (f == std::string_view::npos) f = m.size();
      literal(std::string(m.substr(i + 1, f - i - 1)));
      i = f;
    } else if (c == ',') {
      // The comma asks for thousands separators wherever it stands and writes nothing itself.
      s.milhar = true;
    } else if (c == '.') {
      if (!depoisPonto) s.itens.push_back({TItemMascara::Ponto, 0, {}});
      depoisPonto = true;
    } else if (c == '0' || c == '#') {
      if (depoisPonto) {
        s.itens.push_back({TItemMascara::Decimal, c, {}});
        ++s.casas;
        // A '0' also fixes the '#' before it: "0.#0" gives minCasas 2, "0.0#" gives 1.
        if (c == '0') s.minCasas = s.casas;
      } else {
        s.itens.push_back({TItemMascara::Inteiro, c, {}});
        ++s.placeInteiro;
        if (c == '0' && !viuZero) {
          viuZero = true;
          s.minInteiro = 1;
        } else if (viuZero) {
          // After the first '0' a '#' counts too: "#0#" writes at least two digits.
          ++s.minInteiro;
        }
      }
    } else {
      literal(std::string(1, c));
    }
  }
  return s;
}

// Walks the section's items, feeding the rounded digits to the placeholders. Before that the
// integer part is filled with zeros up to minInteiro, and zeros past minCasas are dropped from the
// fraction: 1.5 in "0.0#" gives "1,5".
std::string FormatarSecao(const TSecao& s, const TDecimal& d, bool comSinal) {
  std::string inteiro, fracao;
  Arredondado(d, s.casas, inteiro, fracao);
  if (inteiro.size() < static_cast<size_t>(s.minInteiro))
    inteiro.insert(0, static_cast<size_t>(s.minInteiro) - inteiro.size(), '0');
  size_t nf = fracao.size();
  while (nf > static_cast<size_t>(s.minCasas) && fracao[nf - 1] == '0') --nf;
  fracao.resize(nf);

  std::string out;
  // The sign waits for the first digit or comma, so it follows a literal in front: -5 in "R$ 0.00"
  // gives "R$ -5,00".
  bool sinal = comSinal;
  auto numero = [&](char c) {
    if (sinal) {
      out += '-';
      sinal = false;
    }
    out += c;
  };
  const int n = static_cast<int>(inteiro.size());
  auto digito = [&](int k) {
    numero(inteiro[static_cast<size_t>(k)]);
    int resto = n - 1 - k;
    if (s.milhar && resto > 0 && resto % 3 == 0) out += '.';
  };
  int j = 0;  // integer placeholder index
  int jd = 0; // decimal placeholder index
  for (const auto& it : s.itens) {
    switch (it.tipo) {
      case TItemMascara::Literal: out += it.texto; break;
      case TItemMascara::Inteiro: {
        // Digits are aligned to the right of the placeholders, and the first placeholder also
        // takes those that do not fit. 1234567 in "#,##0" has n 7 against 4 placeholders, so pos
        // starts at 3 and writes "1.234.", leaving 567 to the other three. A negative pos leaves
        // its placeholder empty.
        int pos = j - (s.placeInteiro - n);
        if (j == 0)
          for (int k = 0; k <= pos; ++k) digito(k);
        else if (pos >= 0)
          digito(pos);
        ++j;
        break;
      }
      case TItemMascara::Ponto:
        // With no placeholder before the point the integer digits are written here: 12.5 in ".00"
        // gives "12,50".
        if (s.placeInteiro == 0)
          for (int k = 0; k < n; ++k) digito(k);
        if (!fracao.empty()) numero(',');
        break;
      case TItemMascara::Decimal:
        if (jd < static_cast<int>(fracao.size())) numero(fracao[static_cast<size_t>(jd)]);
        ++jd;
        break;
    }
  }
  if (sinal) out.insert(0, "-");  // nothing numeric was written
  return out;
}

// Zero as this section would show it: 0.004 counts as zero under "0.00" but not under "0.000".
bool EhZero(const TSecao& s, const TDecimal& d) {
  std::string i, f;
  Arredondado(d, s.casas, i, f);
  return i.empty() && f.find_first_not_of('0') == std::string::npos;
}

}  // namespace

std::string FormatFloat(std::string_view mascara, double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  auto textos = Secoes(mascara);
  // A double read as 15 significant digits, as the display has always shown
  // it: 1,42 x 6,75 is the tie 9,585 although its shortest form is 9,584999...
  TDecimal d = Decompor(v, 15);
  TSecao pos = LerSecao(textos[0]);
  if (EhZero(pos, d)) {
    if (textos.size() > 2 && !textos[2].empty()) return FormatarSecao(LerSecao(textos[2]), TDecimal{}, false);
    // A negative value that rounds to nothing loses its sign, so -0.004 in "0.00" is "0,00".
    d.negativo = false;
    return FormatarSecao(pos, d, false);
  }
  if (d.negativo) {
    // A negative section brings its own marks, so the minus is dropped: -5 in "0.00;(0.00)" gives
    // "(5,00)". It may have fewer decimals than the first section, hence the second test for zero.
    if (textos.size() > 1 && !textos[1].empty()) {
      TSecao neg = LerSecao(textos[1]);
      d.negativo = false;
      if (EhZero(neg, d) && textos.size() > 2 && !textos[2].empty())
        return FormatarSecao(LerSecao(textos[2]), TDecimal{}, false);
      return FormatarSecao(neg, d, false);
    }
    return FormatarSecao(pos, d, true);
  }
  return FormatarSecao(pos, d, false);
}

// Uses the shortest digits, not FormatFloat's 15, so that TryStrToFloat reads a finite nonzero
// value back to the same double.
std::string FloatToStr(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  TDecimal d = Decompor(v);
  if (d.digitos.empty()) return "0";
  std::string out = d.negativo ? "-" : "";
  // Plain notation from 0,00001 up to 15 integer digits; otherwise d,dddE+n.
  if (d.ponto > 15 || d.ponto < -4) {
    // 1e15 has ponto 16 and gives "1E15", with no plus sign; 0.000001 has ponto -5 and gives
    // "1E-6".
    out += d.digitos[0];
    if (d.digitos.size() > 1) out += "," + d.digitos.substr(1);
    int e = d.ponto - 1;
    out += e < 0 ? "E-" : "E";
    out += std::to_string(std::abs(e));
    return out;
  }
  if (d.ponto <= 0) {
    out += "0," + std::string(static_cast<size_t>(-d.ponto), '0') + d.digitos;
  } else if (static_cast<size_t>(d.ponto) >= d.digitos.size()) {
    out += d.digitos + std::string(static_cast<size_t>(d.ponto) - d.digitos.size(), '0');
  } else {
    out += d.digitos.substr(0, static_cast<size_t>(d.ponto)) + "," + d.digitos.substr(static_cast<size_t>(d.ponto));
  }
  return out;
}

// ============================================================ text to number

namespace {
// The cast to unsigned keeps the bytes of accented letters, above 0x7F, from counting as blanks;
// control characters do count.
bool Branco(char c) { return static_cast<unsigned char>(c) <= ' '; }
}  // namespace

bool TryStrToFloat(std::string_view s, double& v) {
  std::string t = Trim(s);
  // [sign] digits [, digits] [E [sign] digits], at least one mantissa digit.
  size_t i = 0;
  // conv is the same number with a point for from_chars, which ignores the locale. A '.' in the
  // text is refused, thousands separators included: "1.234,5" fails.
  std::string conv;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) conv += t[i++];
  int digitos = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') conv += t[i++], ++digitos;
  if (i < t.size() && t[i] == ',') {
    conv += '.';
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') conv += t[i++], ++digitos;
  }
  if (digitos == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    conv += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) conv += t[i++];
    int de = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') conv += t[i++], ++de;
    if (de == 0) return false;
  }
  if (i != t.size()) return false;
  const char* ini = conv.data() + (conv[0] == '+');
  double r = 0;
  auto res = std::from_chars(ini, conv.data() + conv.size(), r);
  if (res.ec != std::errc() || res.ptr != conv.data() + conv.size() || !std::isfinite(r)) return false;
  v = r;
  return true;
}

double StrToFloat(std::string_view s) {
  double v;
  if (!TryStrToFloat(s, v)) throw EConversao("'" + std::string(s) + "' não é um número válido");
  return v;
}

double StrToFloatDef(std::string_view s, double padrao) {
  double v;
  return TryStrToFloat(s, v) ? v : padrao;
}

bool TryStrToInt(std::string_view s, int64_t& v) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  // A plus sign is stepped over because from_chars refuses it, except before '-', where skipping
  // it would let "+-5" pass as -5.
  const char* ini = t.data() + (t[0] == '+' && t.size() > 1 && t[1] != '-');
  int64_t r = 0;
  auto res = std::from_chars(ini, t.data() + t.size(), r);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return false;
  v = r;
  return true;
}

int64_t StrToIntDef(std::string_view s, int64_t padrao) {
  int64_t v;
  return TryStrToInt(s, v) ? v : padrao;
}

int64_t StrToInt(std::string_view s) {
  int64_t v;
  if (!TryStrToInt(s, v)) throw EConversao("'" + std::string(s) + "' não é um número inteiro válido");
  return v;
}

// ================================================================== dates

namespace {
const char* const kMesesCurtos[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                    "jul", "ago", "set", "out", "nov", "dez"};
const char* const kMeses[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                              "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
const char* const kDiasCurtos[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kDias[] = {"domingo", "segunda-feira", "terça-feira", "quarta-feira",
                             "quinta-feira", "sexta-feira", "sábado"};

std::string Numero(int v, int largura) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<size_t>(largura - static_cast<int>(s.size())), '0');
  return s;
}

int DiaDaSemana(TDateTime d) {
  // 30/12/1899 was a Saturday.
  int64_t dias = static_cast<int64_t>(std::floor(d));
  // Day 0 must give index 6, the Saturday of kDias. The second + 7 serves dates before it, where %
  // gives a negative: day -8 gives -2, then 5, a Friday.
  return static_cast<int>(((dias + 6) % 7 + 7) % 7);
}
}  // namespace

std::string FormatDateTime(std::string_view formato, TDateTime d) {
  TPartesData p = DecodeDateTime(d);
  std::string out;
  char ultimo = 0;  // the last letter token, for "m" after "h"
  size_t i = 0;
  while (i < formato.size()) {
    char c = formato[i];
    if (c == '"' || c == '\'') {
      size_t f = formato.find(c, i + 1);
      if (f == std::string_view::npos) f = formato.size();
      out.append(formato.substr(i + 1, f - i - 1));
      i = f + 1;
      continue;
    }
    char t = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    size_t n = 1;
    // strchr also finds the terminator, so a zero character is kept out. Letters outside the list,
    // and punctuation, keep n at 1 and are copied as they are.
    if (t != 0 && std::strchr("YMDHNSZ", t))
      while (i + n < formato.size() && (formato[i + n] == t || formato[i + n] == (t | 0x20))) ++n;
    switch (t) {
      case 'Y': out += n <= 2 ? Numero(p.ano % 100, 2) : Numero(p.ano, 4); break;
      case 'M':
        // Punctuation and quoted text leave ultimo alone, so in "hh:mm" the 'm' still follows an
        // 'h' and means minutes, while in "dd/mm" it is the month. Setting t to 'N' makes a later
        // 'm' the month again.
        if (ultimo == 'H' && n <= 2) {
          out += Numero(p.minuto, static_cast<int>(n));
          t = 'N';
        } else if (n <= 2) {
          out += Numero(p.mes, static_cast<int>(n));
        } else {
          out += n == 3 ? kMesesCurtos[p.mes - 1] : kMeses[p.mes - 1];
        }
        break;
      case 'D':
        if (n <= 2)
          out += Numero(p.dia, static_cast<int>(n));
        else if (n == 3)
          out += kDiasCurtos[DiaDaSemana(d)];
        else if (n == 4)
          out += kDias[DiaDaSemana(d)];
        else
          out += FormatDateTime("dd/mm/yyyy", d);
        break;
      case 'H': out += Numero(p.hora, n >= 2 ? 2 : 1); break;
      case 'N': out += Numero(p.minuto, n >= 2 ? 2 : 1); break;
      case 'S': out += Numero(p.segundo, n >= 2 ? 2 : 1); break;
      case 'Z': out += Numero(p.milissegundo, n >= 3 ? 3 : 1); break;
      default: out += c; break;
    }
    if (t >= 'A' && t <= 'Z') ultimo = t;
    i += n;
  }
  return out;
}

namespace {
// Reads up to `max` digits; false when there is none.
bool LerNumero(std::string_view s, size_t& i, int max, int& v, int* lidos = nullptr) {
  int n = 0;
  v = 0;
  while (i < s.size() && n < max && s[i] >= '0' && s[i] <= '9') v = v * 10 + (s[i++] - '0'), ++n;
  if (lidos) *lidos = n;
  return n > 0;
}

// Day and month may have one or two digits, the year one, two or four. i is left after the last
// digit read, so a fifth year digit stays for the caller, and both callers refuse it.
bool LerData(std::string_view s, size_t& i, int& ano, int& mes, int& dia) {
  int nAno = 0;
  if (!LerNumero(s, i, 2, dia) || i >= s.size() || s[i++] != '/') return false;
  if (!LerNumero(s, i, 2, mes) || i >= s.size() || s[i++] != '/') return false;
  if (!LerNumero(s, i, 4, ano, &nAno) || nAno == 3) return false;
  if (nAno <= 2) {
    // Two-digit years fall within 50 years either side of the current year.
    int atual = DecodeDateTime(Date()).ano;
    // With 2025 as the current year limite is 1975: 80 becomes 1980, while 30 becomes 1930, lies
    // before it and moves to 2030.
    int limite = atual - 50;
    ano += limite / 100 * 100;
    if (ano < limite) ano += 100;
  }
  return DataValida(ano, mes, dia);
}

bool LerHora(std::string_view s, size_t& i, int& h, int& n, int& seg, int& ms) {
  seg = ms = 0;
  if (!LerNumero(s, i, 2, h) || i >= s.size() || s[i++] != ':') return false;
  if (!LerNumero(s, i, 2, n)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!LerNumero(s, i, 2, seg)) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      // The digits after the point are a fraction: ".5" is read as 5 and scaled to 500.
      int nd = 0;
      if (!LerNumero(s, i, 3, ms, &nd)) return false;
      while (nd++ < 3) ms *= 10;
    }
  }
  return h < 24 && n < 60 && seg < 60;
}
}  // namespace

bool TryStrToDate(std::string_view s, TDateTime& d) {
  std::string t = Trim(s);
  size_t i = 0;
  int ano, mes, dia;
  // Leftover text fails, so a date followed by a time is refused here; TryStrToDateTime takes both
  // forms.
  if (!LerData(t, i, ano, mes, dia) || i != t.size()) return false;
  d = EncodeDate(ano, mes, dia);
  return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& d) {
  std::string t = Trim(s);
  size_t i = 0;
  int ano, mes, dia;
  if (!LerData(t, i, ano, mes, dia)) return false;
  if (i == t.size()) {
    d = EncodeDate(ano, mes, dia);
    return true;
  }
  if (t[i] != ' ') return false;
  while (i < t.size() && t[i] == ' ') ++i;
  int h, n, seg, ms;
  if (!LerHora(t, i, h, n, seg, ms) || i != t.size()) return false;
  d = EncodeDateTime({ano, mes, dia, h, n, seg, ms});
  return true;
}

// =================================================================== text

std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && Branco(s[a])) ++a;
  while (b > a && Branco(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::string UpperCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

std::string LowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// Folds A to Z alone: accented letters must match byte by byte, so "Ação" and "AÇÃO" differ.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

namespace {
// The Latin-1 letters (U+00C0..U+00FE) are two-byte sequences C3 80..C3 BE;
// upper and lower case differ by 0x20 in the second byte, so the mapping keeps
// the text's length. U+00D7 and U+00F7 are signs, U+00DF has no capital.
std::string MapearCaixa(std::string_view s, bool maiuscula) {
  std::string r(s);
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (c < 0x80) {
      if (maiuscula && c >= 'a' && c <= 'z') r[i] = static_cast<char>(c - 32);
      if (!maiuscula && c >= 'A' && c <= 'Z') r[i] = static_cast<char>(c + 32);
    } else if (c == 0xC3 && i + 1 < r.size()) {
      unsigned char b = static_cast<unsigned char>(r[i + 1]);
      // 'ç' is C3 A7 and becomes C3 87. The range stops short of BF, 'ÿ', whose capital lies
      // outside this block.
      if (maiuscula && b >= 0xA0 && b <= 0xBE && b != 0xB7) r[i + 1] = static_cast<char>(b - 0x20);
      if (!maiuscula && b >= 0x80 && b <= 0x9E && b != 0x97) r[i + 1] = static_cast<char>(b + 0x20);
      ++i;
    }
  }
  return r;
}
}  // namespace

std::string AnsiUpperCase(std::string_view s) { return MapearCaixa(s, true); }
std::string AnsiLowerCase(std::string_view s) { return MapearCaixa(s, false); }

std::string StringReplaceAll(std::string_view s, std::string_view antigo, std::string_view novo, bool ignorarCaixa) {
  // find would match an empty text at the same place without end.
  if (antigo.empty()) return std::string(s);
  // The case mapping keeps byte positions, so matches found in the mapped
  // text are the places to replace in the original.
  std::string onde = ignorarCaixa ? AnsiUpperCase(s) : std::string(s);
  std::string procura = ignorarCaixa ? AnsiUpperCase(antigo) : std::string(antigo);
  std::string r;
  size_t i = 0;
  while (true) {
    size_t f = onde.find(procura, i);
    if (f == std::string::npos) break;
    r.append(s.substr(i, f - i));
    r.append(novo);
    // The search goes on after the match in the source, so the new text is not searched: replacing
    // "aa" by "a" in "aaaa" gives "aa".
    i = f + procura.size();
  }
  r.append(s.substr(i));
  return r;
}

bool ComecaCom(std::string_view s, std::string_view prefixo) { return s.substr(0, prefixo.size()) == prefixo; }

bool TerminaCom(std::string_view s, std::string_view sufixo) {
  return s.size() >= sufixo.size() && s.substr(s.size() - sufixo.size()) == sufixo;
}

// Counts the bytes that are not continuations (10xxxxxx), one per code point: "ção" has five bytes
// and gives 3.
size_t TamanhoUtf8(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// inicio counts code points from 0: CopiaUtf8("ação", 1, 2) gives "çã". A start past the end gives
// an empty text.
std::string CopiaUtf8(std::string_view s, size_t inicio, size_t quantos) {
  size_t i = 0, cp = 0;
  auto avancar = [&] {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++cp;
  };
  while (i < s.size() && cp < inicio) avancar();
  size_t a = i;
  // A sum that wraps around means up to the end, so quantos may be SIZE_MAX.
  size_t fim = inicio + quantos < inicio ? SIZE_MAX : inicio + quantos;
  while (i < s.size() && cp < fim) avancar();
  return std::string(s.substr(a, i - a));
}
