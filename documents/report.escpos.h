// What every ESC/POS receipt text shares: the list of lines, padding to a
// width, the number and date formats of the session's masks, the document
// number, the company head, the customer and message blocks and the common
// foot. The receipt builders (report.escpos.*) compose their texts from
// these pieces and return tagged text for TSessao.ImprimirTexto; none of
// them talks to the printer.
//
// Records are read leniently: a missing key, or one of another type, reads
// as an empty text, zero, an empty object or an empty list.
#ifndef DOCUMENTS_REPORT_ESCPOS_H
#define DOCUMENTS_REPORT_ESCPOS_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "jsonpack.h"

// A receipt as a list of lines; the text is each line followed by CR LF.
class TLinhasCupom {
 public:
  TLinhasCupom& Add(std::string linha);
  TLinhasCupom& Add(std::initializer_list<std::string_view> linhas);
  std::string Texto() const;
  const std::vector<std::string>& Linhas() const { return linhas_; }

 private:
  std::vector<std::string> linhas_;
};

// ------------------------------------------------------------- padding
// Blanks in front (behind) until the text has n characters; a longer text is
// cut to its first n. A width below 0 is 0.
std::string AlinharDireita(std::string_view texto, int n);
std::string AlinharEsquerda(std::string_view texto, int n);

// One field of a line laid out in columns. A value (amount, quantity, date,
// number) is never cut: when it is wider than its field it takes the padding
// blanks of the fields before it, the nearest first; a label is cut.
struct TCampo {
  std::string texto;
  int largura = 0;
  bool valor = true;       // false: a label, cut to its width
  bool esquerda = false;   // left-aligned (blanks behind)
};
std::string Colunas(std::initializer_list<TCampo> campos);
std::string Colunas(const std::vector<TCampo>& campos);
// abre + the fields laid out in columns + fecha when that fits the line;
// otherwise the fields that fit stay together and each one that does not
// starts a line of its own, right-aligned: nothing is cut.
void LinhaColunas(TLinhasCupom& l, std::string_view abre, const std::vector<TCampo>& campos, std::string_view fecha);
// The text centred in n: cut to n when longer, else half the missing
// blanks (rounded down) in front and the rest behind.
std::string Centrar(std::string_view texto, int n);
// "</fn><ae>" + text + value right-aligned in the room the text leaves,
// + "</ae>": the "N. DAV:...Emissão:..." lines. When both do not fit in the
// line, the value goes right-aligned on a line of its own.
void LinhaTextoEValor(TLinhasCupom& l, std::string_view texto, std::string_view valor);

// ---------------------------------------------------- numbers and dates
int ColunasCupom();  // TSessao.GetColunasImpressora, never below 0
std::string ComoDinheiro(double v);   // totals mask with the currency symbol
std::string ComoUnitario(double v);   // unit-price mask with the symbol
std::string ComoQuantidade(double v); // quantity mask
std::string ComZeros(int64_t v, int digitos);  // at least that many digits
// A server date-time (ISO-8601 UTC) in local time "dd/mm/yyyy hh:mm"; empty
// when missing or unreadable.
std::string ComoDataLocal(std::string_view texto);
// A "yyyy-mm-dd" date as "dd/mm/yyyy"; empty when missing or unreadable.
std::string ComoVencimento(std::string_view texto);
// Series as 000 then document as 000000000, trimmed.
std::string NumeroDocumento(int64_t serie, int64_t documento);

// -------------------------------------------------------- reading records
TJsonObject ObjetoDe(TJsonObject registro, std::string_view chave);
TJsonArray ListaDe(TJsonObject registro, std::string_view chave);
std::string TextoDe(TJsonObject registro, std::string_view chave);  // "" for null
double NumeroDe(TJsonObject registro, std::string_view chave);
int64_t InteiroDe(TJsonObject registro, std::string_view chave);

// ------------------------------------------------------------- blocks
// H1..H6 from the record's empresa object.
void CabecalhoEmpresa(TLinhasCupom& l, TJsonObject empresa);
// "</ce><n>" + title + "</N>"; a letter-spaced title wider than the line
// is printed with its letters joined ("*** DEVOLUÇÃO (TROCA) ***").
void TituloCupom(TLinhasCupom& l, std::string_view titulo);
// "<in><e></ce>" + text + "</e></in>", with as many of the given side
// blanks as the expanded line holds; a text that does not fit expanded
// prints in the normal width.
void FaixaInvertida(TLinhasCupom& l, std::string_view texto, int brancos);
void LinhaSemValorFiscal(TLinhasCupom& l);
// Bold centred sentences: as given when each fits the line, otherwise the
// words flowed again into lines that fit.
void ParagrafoCentrado(TLinhasCupom& l, std::initializer_list<std::string_view> frases);

enum class TVarianteCliente { Venda, Devolucao, Promissoria };
void BlocoCliente(TLinhasCupom& l, TJsonObject cliente, TVarianteCliente v = TVarianteCliente::Venda);
// The three parameter messages, each not empty one as its own line.
void BlocoMensagens(TLinhasCupom& l);
// The instalment table: a head line ("Documento", "Par", "Vencimento",
// "valor") and one line per instalment of the array.
void TabelaParcelas(TLinhasCupom& l, TJsonArray parcelas);
// F1..F7. The vendor line F2 is conf.ini [geral] rodape_fornecedor.
void RodapeComum(TLinhasCupom& l);

#endif
