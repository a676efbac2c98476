// The banks' rules of the boleto: the free field of each bank, the 44-digit
// barcode with its check digit and due-date factor, the digitable line, the
// printed own number and beneficiary code, and the bars of the Interleaved
// 2 of 5 code. Plain digits in and out; nothing here knows the program.
//
// Banks: 237 Bradesco (11 is read as 237), 104 Caixa (SIGCB), 341 Itaú,
// 748 Sicredi, 756 Bancoob. A field that does not fit its bank's layout is
// refused, never cut.
#ifndef PLATFORM_BOLETO_BANCOS_H
#define PLATFORM_BOLETO_BANCOS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TDataBoleto {
  int ano = 0, mes = 0, dia = 0;
};

// The beneficiary's account, as the server's wallet gives it (texts of
// digits; empty where the bank needs nothing).
struct TContaBoleto {
  int banco = 0;
  std::string agencia, digitoAgencia, conta, digitoConta, codigoCedente, modalidade, carteira;
};

struct TTituloBoleto {
  std::string nossoNumero;  // digits
  TDataBoleto vencimento;
  TDataBoleto documento;    // the document's date (its year is in 748's own number)
  int64_t centavos = 0;     // the document value in cents
};

struct TCodigoBoleto {
  std::string barras;          // 44 digits
  std::string linhaDigitavel;  // "BBBMC.CCCCD CCCCC.CCCCCD CCCCC.CCCCCD D FFFFVVVVVVVVVV"
  std::string campoLivre;      // 25 digits
  std::string banco;           // printed with its digit: "237-2"
  std::string nossoNumero;     // printed with its digit
  std::string agenciaCodigo;   // "Agência / Código do Beneficiário"
  int fator = 0;
};

// The bank the code names (11 reads as 237), or 0 when it has no rules here.
int BancoBoleto(int codigo);

// Fills codigo; false with erro naming the field that does not fit (or the
// bank that is not supported, or a due date before the factor's start).
bool CalcularBoleto(const TContaBoleto& conta, const TTituloBoleto& titulo, TCodigoBoleto& codigo,
                    std::string& erro);

// Days from 07/10/1997, restarting at 1000 on 22/02/2025; 0 before the
// first valid day (03/07/2000).
int FatorVencimento(const TDataBoleto& vencimento);

// The barcode's check digit of the other 43 digits (position 5 left out):
// mod 11 with weights 2 to 9 from the right; 0, 10 and 11 give 1.
int DigitoGeralBarras(std::string_view barras43);
// Mod 10 with weights 2, 1 from the right, digits of the products summed.
int Modulo10(std::string_view digitos);
// Sum of the digits times 2..9 (pesoMaximo) from the right, mod 11.
int RestoModulo11(std::string_view digitos, int pesoMaximo = 9);

// The widths of the elements of an Interleaved 2 of 5 code, bars and
// spaces alternately from a bar, in narrow units (1 narrow, 3 wide): the
// start, the pairs of digits, the stop. An odd count gets a leading 0.
std::vector<int> ElementosI2of5(std::string_view digitos);

#endif
