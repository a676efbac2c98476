/*
 * Turns an account and a title into the barcode, digitable line and printed numbers of a boleto.
 * CalcularBoleto picks the bank's function, which checks its inputs through Campo and builds the
 * free field in TLivre; the due-date factor and the value go in front of it, the general check
 * digit is computed over the result, and LinhaDigitavel rearranges the finished barcode.
 * ElementosI2of5 is a separate step for the caller. No state is kept between calls.
 */
#include "boleto.bancos.h"

#include <algorithm>
#include <cstdio>

namespace {

bool SoDigitos(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string Aparado(std::string_view s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string_view::npos ? "" : std::string(s.substr(a, b - a + 1));
}

// s must not be longer than n, since the unsigned subtraction would wrap; Campo checks the size
// before calling.
std::string Zeros(std::string_view s, size_t n) { return std::string(n - s.size(), '0') + std::string(s); }

// The field as n digits (zeros in front); false with erro when it has
// other characters or more than n significant digits.
bool Campo(std::string_view valor, size_t n, const char* nome, std::string& saida, std::string& erro,
           bool obrigatorio = true) {
  std::string v = Aparado(valor);
  if (!SoDigitos(v)) {
    erro = std::string(nome) + " \"" + v + "\" não é numérico";
    return false;
  }
  if (v.empty() && obrigatorio) {
    erro = std::string(nome) + " não informado";
    return false;
  }
  // Zeros in front are dropped before measuring: with n = 5, "00012345" fits, "123" becomes
  // "00123" and "123456" is refused.
  size_t inicio = v.find_first_not_of('0');
  std::string significativo = inicio == std::string::npos ? "" : v.substr(inicio);
  if (significativo.size() > n) {
    erro = std::string(nome) + " \"" + v + "\" não cabe em " + std::to_string(n) + " dígitos";
    return false;
  }
  saida = Zeros(significativo, n);
  return true;
}

// Days since 01/01/1970 in the Gregorian calendar. The year is counted from March, so the leap day
// falls at its end, and 400 years make 146097 days. 07/10/1997 gives era 4, year 397 and day 220
// of that year, which comes to 10141.
int64_t DiasCivis(const TDataBoleto& d) {
  int a = d.ano - (d.mes <= 2);
  const int64_t era = (a >= 0 ? a : a - 399) / 400;
  const int64_t ano = a - era * 400;
  const int64_t diaAno = (153 * (d.mes + (d.mes > 2 ? -3 : 9)) + 2) / 5 + d.dia - 1;
  return era * 146097 + ano * 365 + ano / 4 - ano / 100 + diaAno - 719468;
}

// 11 - remainder, above 9 giving 0: the check digit of 104's and 748's
// fields.
int DigitoModulo11Zero(std::string_view digitos) {
  int d = 11 - RestoModulo11(digitos);
  return d > 9 ? 0 : d;
}

char Digito(int d) { return static_cast<char>('0' + d); }

// What a bank's function hands back. campo must have exactly 25 digits, or the positions
// LinhaDigitavel cuts would shift; the other two are for printing.
struct TLivre {
  std::string campo, nossoNumero, agenciaCodigo;
};

// The free field is 4 + 2 + 11 + 7 digits and a closing 0. Here, as in the other banks' functions,
// the first field that fails ends the chain, so erro names that one.
bool Bradesco(const TContaBoleto& c, const TTituloBoleto& t, TLivre& l, std::string& erro) {
  std::string agencia, carteira, nosso, conta;
  if (!Campo(c.agencia, 4, "Agência", agencia, erro) || !Campo(c.carteira, 2, "Carteira", carteira, erro) ||
      !Campo(t.nossoNumero, 11, "Nosso número", nosso, erro) || !Campo(c.conta, 7, "Conta", conta, erro))
    return false;
  l.campo = agencia + carteira + nosso + conta + "0";
  // Mod 11 with weights 2 to 7 over wallet and own number; 1 prints "P".
  int r = RestoModulo11(carteira + nosso, 7);
  // Wallet 09 with own number 00000000001 sums 1 x 2 + 9 x 7 = 65, remainder 10, and prints
  // "09/00000000001-1".
  std::string dv = r == 0 ? "0" : r == 1 ? "P" : std::string(1, Digito(11 - r));
  l.nossoNumero = carteira + "/" + nosso + "-" + dv;
  l.agenciaCodigo = agencia + (c.digitoAgencia.empty() ? "" : "-" + c.digitoAgencia) + " / " + conta +
                    (c.digitoConta.empty() ? "" : "-" + c.digitoConta);
  return true;
}

bool Itau(const TContaBoleto& c, const TTituloBoleto& t, TLivre& l, std::string& erro) {
  std::string agencia, carteira, nosso, conta;
  if (!Campo(c.agencia, 4, "Agência", agencia, erro) || !Campo(c.carteira, 3, "Carteira", carteira, erro) ||
      !Campo(t.nossoNumero, 8, "Nosso número", nosso, erro) || !Campo(c.conta, 5, "Conta", conta, erro))
    return false;
  // These wallets' own-number digit leaves agency and account out.
  static const char* const kSoCarteira[] = {"126", "131", "146", "150", "168"};
  bool soCarteira = std::any_of(std::begin(kSoCarteira), std::end(kSoCarteira), [&](const char* k) { return carteira == k; });
  // The same dac closes the own number in the barcode and on paper. The account's digit is
  // computed below as well: digitoConta is not read for this bank.
  int dac = Modulo10(soCarteira ? carteira + nosso : agencia + conta + carteira + nosso);
  int dacConta = Modulo10(agencia + conta);
  l.campo = carteira + nosso + Digito(dac) + agencia + conta + Digito(dacConta) + "000";
  l.nossoNumero = carteira + "/" + nosso + "-" + Digito(dac);
  l.agenciaCodigo = agencia + " / " + conta + "-" + Digito(dacConta);
  return true;
}

bool Caixa(const TContaBoleto& c, const TTituloBoleto& t, TLivre& l, std::string& erro) {
  std::string agencia, cedente, nosso;
  if (!Campo(c.agencia, 4, "Agência", agencia, erro) || !Campo(c.codigoCedente, 6, "Beneficiário", cedente, erro) ||
      !Campo(t.nossoNumero, 15, "Nosso número", nosso, erro))
    return false;
  const char dvCedente = Digito(DigitoModulo11Zero(cedente));
  // Registered ("1"), issued by the beneficiary ("4").
  std::string campo = cedente + dvCedente + nosso.substr(0, 3) + "1" + nosso.substr(3, 3) + "4" + nosso.substr(6, 9);
  // The own number is split 3, 3 and 9 around the two marks: 123456789012345 enters as 123 1 456 4
  // 789012345. The last digit covers the 24 before it.
  l.campo = campo + Digito(DigitoModulo11Zero(campo));
  l.nossoNumero = "14" + nosso + "-" + Digito(DigitoModulo11Zero("14" + nosso));
  l.agenciaCodigo = agencia + " / " + cedente + "-" + dvCedente;
  return true;
}

// For this bank digitoAgencia carries the two digits of the posto, and the account's carteira is
// not read: the free field begins with a fixed "11".
bool Sicredi(const TContaBoleto& c, const TTituloBoleto& t, TLivre& l, std::string& erro) {
  std::string cooperativa, posto, cedente, sequencia;
  if (!Campo(c.agencia, 4, "Cooperativa", cooperativa, erro) || !Campo(c.digitoAgencia, 2, "Posto", posto, erro) ||
      !Campo(c.codigoCedente, 5, "Beneficiário", cedente, erro) ||
      !Campo(t.nossoNumero, 5, "Nosso número", sequencia, erro))
    return false;
  char ano[8];
  std::snprintf(ano, sizeof ano, "%02d", t.documento.ano % 100);
  // Byte 2 to 9: the own number generated by the beneficiary.
  const std::string byte = "2";
  // A document of 2024 with sequence 12 gives base "24200012", printed as "24/200012-" and its
  // digit. That digit also covers cooperative, posto and beneficiary, though they are not in base.
  std::string base = std::string(ano) + byte + sequencia;
  std::string nosso = base + Digito(DigitoModulo11Zero(cooperativa + posto + cedente + base));
  std::string campo = "11" + nosso + cooperativa + posto + cedente + (t.centavos > 0 ? "1" : "0") + "0";
  l.campo = campo + Digito(DigitoModulo11Zero(campo));
  l.nossoNumero = nosso.substr(0, 2) + "/" + nosso.substr(2, 6) + "-" + nosso.substr(8);
  l.agenciaCodigo = cooperativa + "." + posto + "." + cedente;
  return true;
}

bool Bancoob(const TContaBoleto& c, const TTituloBoleto& t, TLivre& l, std::string& erro) {
  std::string carteira, cooperativa, modalidade, cliente, nosso;
  if (!Campo(c.carteira, 1, "Carteira", carteira, erro) || !Campo(c.agencia, 4, "Cooperativa", cooperativa, erro) ||
      !Campo(c.modalidade, 2, "Modalidade", modalidade, erro) ||
      !Campo(c.codigoCedente, 7, "Beneficiário", cliente, erro) ||
      !Campo(t.nossoNumero, 7, "Nosso número", nosso, erro))
    return false;
  // Weights 3, 1, 9, 7 from the left over cooperative, client in 10 and
  // own number; a remainder of 0 or 1 gives 0.
  std::string base = cooperativa + "000" + cliente + nosso;
  static const int kPesos[] = {3, 1, 9, 7};
  int soma = 0;
  // Cooperative 0001, client 0000001 and own number 0000002 sum 1 x 7 + 1 x 1 + 2 x 3 = 14:
  // remainder 3, digit 8.
  for (size_t i = 0; i < base.size(); ++i) soma += (base[i] - '0') * kPesos[i % 4];
  int r = soma % 11;
  char dv = Digito(r <= 1 ? 0 : 11 - r);
  l.campo = carteira + cooperativa + modalidade + cliente + nosso + dv + "001";
  l.nossoNumero = nosso + "-" + dv;
  l.agenciaCodigo = cooperativa + " / " + cliente;
  return true;
}

const char* BancoImpresso(int banco) {
  switch (banco) {
    case 237: return "237-2";
    case 104: return "104-0";
    case 341: return "341-7";
    case 748: return "748-X";
    case 756: return "756-0";
    default: return "";
  }
}

// Expects the finished 44 digits: general digit at index 4, factor and value at 5 to 18, free
// field from 19. The free field moves forward, cut in 5, 10 and 10 digits; the three groups get a
// Modulo10 digit each, while the general digit and the factor with the value go last without one.
std::string LinhaDigitavel(const std::string& b) {
  auto campo = [](const std::string& d) { return d + Digito(Modulo10(d)); };
  std::string c1 = campo(b.substr(0, 4) + b.substr(19, 5));
  std::string c2 = campo(b.substr(24, 10));
  std::string c3 = campo(b.substr(34, 10));
  return c1.substr(0, 5) + "." + c1.substr(5) + " " + c2.substr(0, 5) + "." + c2.substr(5) + " " + c3.substr(0, 5) +
         "." + c3.substr(5) + " " + b.substr(4, 1) + " " + b.substr(5, 14);
}

}  // namespace

int BancoBoleto(int codigo) {
  switch (codigo) {
    case 11:
    case 237: return 237;
    case 104:
    case 341:
    case 748:
    case 756: return codigo;
    default: return 0;
  }
}

// The characters must be digits, as nothing checks them here. "123" gives 3 x 2 + 2 x 3 + 1 x 4 =
// 16, remainder 5.
int RestoModulo11(std::string_view digitos, int pesoMaximo) {
  int soma = 0, peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == pesoMaximo ? 2 : peso + 1;
  }
  return soma % 11;
}

int Modulo10(std::string_view digitos) {
  int soma = 0, peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    int p = (*it - '0') * peso;
    soma += p / 10 + p % 10;
    peso = 3 - peso;
  }
  // "85" gives 5 x 2 = 10, counted as 1 + 0, plus 8 x 1: sum 9, digit 1. The outer % 10 turns the
  // 10 of an exact multiple into 0.
  return (10 - soma % 10) % 10;
}

// Unlike DigitoModulo11Zero, remainders 0 and 1 give 1 here, so position 5 of the barcode is never
// 0.
int DigitoGeralBarras(std::string_view barras43) {
  int d = 11 - RestoModulo11(barras43);
  return d == 0 || d > 9 ? 1 : d;
}

int FatorVencimento(const TDataBoleto& vencimento) {
  const int64_t dias = DiasCivis(vencimento) - DiasCivis({1997, 10, 7});
  if (dias < 1000) return 0;
  // 21/02/2025 is day 9999 and the next day gives 1000 again; from there the cycle has 9000
  // values. 01/07/2025, day 10129, gives 1129.
  return static_cast<int>(dias < 10000 ? dias : (dias - 10000) % 9000 + 1000);
}

// codigo is filled only after every check has passed, so on false it keeps what it had.
bool CalcularBoleto(const TContaBoleto& conta, const TTituloBoleto& titulo, TCodigoBoleto& codigo,
                    std::string& erro) {
  const int banco = BancoBoleto(conta.banco);
  TLivre livre;
  bool ok = false;
  switch (banco) {
    case 237: ok = Bradesco(conta, titulo, livre, erro); break;
    case 341: ok = Itau(conta, titulo, livre, erro); break;
    case 104: ok = Caixa(conta, titulo, livre, erro); break;
    case 748: ok = Sicredi(conta, titulo, livre, erro); break;
    case 756: ok = Bancoob(conta, titulo, livre, erro); break;
    default: erro = "Banco " + std::to_string(conta.banco) + " sem boleto"; return false;
  }
  if (!ok) return false;
  const int fator = FatorVencimento(titulo.vencimento);
  if (fator == 0) {
    erro = "Vencimento fora do período do boleto";
    return false;
  }
  if (titulo.centavos < 0 || titulo.centavos > 9999999999LL) {
    erro = "Valor não cabe no boleto";
    return false;
  }
  char meio[32];
  std::snprintf(meio, sizeof meio, "%04d%010lld", fator, static_cast<long long>(titulo.centavos));
  std::string sem = std::to_string(banco) + "9" + meio + livre.campo;
  // sem has 43 digits: 3 + 1 + 4 + 10 + 25. The general digit is computed without its own position
  // and then inserted after the fourth digit.
  codigo.barras = sem.substr(0, 4) + Digito(DigitoGeralBarras(sem)) + sem.substr(4);
  codigo.linhaDigitavel = LinhaDigitavel(codigo.barras);
  codigo.campoLivre = livre.campo;
  codigo.banco = BancoImpresso(banco);
  codigo.nossoNumero = livre.nossoNumero;
  codigo.agenciaCodigo = livre.agenciaCodigo;
  codigo.fator = fator;
  return true;
}

std::vector<int> ElementosI2of5(std::string_view digitos) {
  static const char* const kPadrao[] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                        "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
  std::string d(digitos);
  if (d.size() % 2) d.insert(0, "0");
  std::vector<int> e = {1, 1, 1, 1};
  for (size_t i = 0; i + 1 < d.size(); i += 2) {
    // The first digit of a pair gives the five bars, the second the five spaces: "12" interleaves
    // wnnnw and nwnnw into 3 1 1 3 1 1 1 1 3 3. Each character indexes the table, so it must be a
    // digit.
    const char* barras = kPadrao[d[i] - '0'];
    const char* espacos = kPadrao[d[i + 1] - '0'];
    for (int k = 0; k < 5; ++k) {
      e.push_back(barras[k] == 'w' ? 3 : 1);
      e.push_back(espacos[k] == 'w' ? 3 : 1);
    }
  }
  e.insert(e.end(), {3, 1, 1});
  return e;
}
