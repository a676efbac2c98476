// Number, date and text conversions in the program's regional formats:
// decimal separator ",", thousands separator ".", dates "dd/mm/yyyy".
// The C locale is never changed; these routines do the work themselves.
#ifndef PLATFORM_FORMATACAO_H
#define PLATFORM_FORMATACAO_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "relogio.h"

struct EConversao : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Fixed-point amounts: int64 scaled by 10000.
using Currency = int64_t;
Currency ParaCurrency(double v);         // x 10000, ties to even
double CurrencyParaDouble(Currency c);

// The platform's float formatter with the program's separators. Masks as
// the program uses them: "#,##0.00", "#0.000", "0.00,", "###,###,##0",
// "000000", "R$ #,##0.00,", "% #0.00,", "0.00 KB/s", "#0.0000000".
// Rules: "0" is a digit that is always written, "#" one written when
// significant; a "," anywhere in the number part turns the thousands
// separators on (its position does not matter); "." starts the decimals,
// and a "." with no digit placeholder after it writes no decimal separator;
// other characters (and quoted text) are copied; ";" separates the positive,
// negative and zero sections. Rounding is half away from zero on the decimal
// form of the value (1.005 with two places gives 1,01).
std::string FormatFloat(std::string_view mascara, double v);

// Shortest text that reads back as the same double, with the decimal comma.
std::string FloatToStr(double v);
// Reads a number with the decimal comma (a "." is not accepted); blanks around
// are ignored. TryStrToFloat gives false where StrToFloat raises EConversao.
bool TryStrToFloat(std::string_view s, double& v);
double StrToFloat(std::string_view s);
double StrToFloatDef(std::string_view s, double padrao);
bool TryStrToInt(std::string_view s, int64_t& v);
int64_t StrToIntDef(std::string_view s, int64_t padrao);
int64_t StrToInt(std::string_view s);  // raises EConversao

// Delphi-style date formatting: d dd m mm mmm yy yyyy h hh n nn s ss z zzz,
// "mm" right after "h"/"hh" means minutes; "/" and ":" are the separators;
// text in quotes is copied.
std::string FormatDateTime(std::string_view formato, TDateTime d);
// "dd/mm/yyyy" and "dd/mm/yyyy hh:nn[:ss]"; false when not a valid date.
bool TryStrToDate(std::string_view s, TDateTime& d);
bool TryStrToDateTime(std::string_view s, TDateTime& d);

// ASCII letter case and blanks (UTF-8 bytes above 127 are left as they are).
std::string Trim(std::string_view s);
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);
bool SameText(std::string_view a, std::string_view b);
// Upper case that also maps the accented Latin letters of Portuguese.
std::string AnsiUpperCase(std::string_view s);
std::string AnsiLowerCase(std::string_view s);
std::string StringReplaceAll(std::string_view s, std::string_view antigo, std::string_view novo,
                             bool ignorarCaixa = false);
bool ComecaCom(std::string_view s, std::string_view prefixo);
bool TerminaCom(std::string_view s, std::string_view sufixo);
// Number of characters (code points) of a UTF-8 text, and a part of it.
size_t TamanhoUtf8(std::string_view s);
std::string CopiaUtf8(std::string_view s, size_t inicio, size_t quantos);  // 0-based

#endif
