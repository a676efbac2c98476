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
// x 10000 rounded to the nearest, ties to even, on the decimal form of the
// value (0.00005 gives 0, 0.00015 gives 2); NaN gives 0.
Currency ParaCurrency(double v);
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
// A "," placed after the decimals ("0.00,", "#,##0.00,") only turns the
// thousands separators on, and a "." with no placeholder after it means zero
// decimal places: "#,##0.," prints 1234.5 as "1.235", with no decimal
// separator. A negative value gets "-" right before its first digit (after a
// literal prefix: "R$ -5,00"); a value that rounds to zero prints without
// sign, through the zero section when there is one. "E+" notation is not
// supported (the letters are copied). NaN and infinities print "NAN", "INF".
std::string FormatFloat(std::string_view mascara, double v);

// Shortest text that reads back as the same double, with the decimal comma;
// beyond 15 integer digits or below 0,00001 in the form "1,5E20", "1E-6".
std::string FloatToStr(double v);
// Reads a number with the decimal comma (a "." is not accepted); blanks around
// are ignored. TryStrToFloat gives false where StrToFloat raises EConversao.
bool TryStrToFloat(std::string_view s, double& v);
double StrToFloat(std::string_view s);
double StrToFloatDef(std::string_view s, double padrao);
bool TryStrToInt(std::string_view s, int64_t& v);
int64_t StrToIntDef(std::string_view s, int64_t padrao);
int64_t StrToInt(std::string_view s);  // raises EConversao

// Delphi-style date formatting: d dd ddd dddd m mm mmm mmmm yy yyyy h hh
// n nn s ss z zzz (letters in either case; names in Portuguese), "m"/"mm"
// right after "h"/"hh" (only other characters between) means minutes; "/" and
// ":" are the separators; text in quotes is copied, other characters too.
std::string FormatDateTime(std::string_view formato, TDateTime d);
// "dd/mm/yyyy" (day and month of one or two digits, a two-digit year within
// 50 years of today) and, for TryStrToDateTime, optionally followed by
// " hh:nn[:ss[.zzz]]"; false when not a valid date or time.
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
