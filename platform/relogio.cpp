/*
 * Supplies the program's clock and converts between instants, calendar parts and TDateTime day
 * counts. Now, Date and NowUTC all start from Relogio::Agora, so fixing it moves them together.
 * Dates pass through a count of days from 1970, shifted by 25569 to the TDateTime origin, and
 * times through whole milliseconds. Only the local conversions consult the system's time zone.
 */
#include "relogio.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace {
std::atomic<bool> fixo{false};
std::atomic<int64_t> instanteFixoMs{0};

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DiasDesdeEpoca(int64_t y, unsigned m, unsigned d) {
  // Counts years from March, so the leap day falls at the end and month lengths follow one
  // formula. For 2000-03-01: era 5, yoe 0, doy 0, and 5 * 146097 - 719468 = 11017 days.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilDeDias(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  // The inverse of DiasDesdeEpoca: 11017 becomes 730485, which is era 5 with nothing left over,
  // hence 2000-03-01. The shift by 146096 makes the division round down for negative counts.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

constexpr int64_t kDiasEpocaDelphi = 25569;  // 1970-01-01 as a TDateTime

int64_t MsDeInstante(Relogio::Instante t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
Relogio::Instante InstanteDeMs(int64_t ms) {
  return Relogio::Instante(std::chrono::milliseconds(ms));
}

// Plain division rounds toward zero, which is wrong before the origin: FloorDiv(-1, 1000) is -1,
// leaving 999 ms, where -1 / 1000 gives 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
}  // namespace

namespace Relogio {
Instante Agora() {
  if (fixo.load()) return InstanteDeMs(instanteFixoMs.load());
  return std::chrono::system_clock::now();
}
void Fixar(Instante t) {
  // The instant is stored before the flag, so a thread that sees the clock newly fixed does not
  // read a stale instant.
  instanteFixoMs.store(MsDeInstante(t));
  fixo.store(true);
}
void Liberar() { fixo.store(false); }
}  // namespace Relogio

bool DataValida(int ano, int mes, int dia) {
  return ano >= 1 && ano <= 9999 && mes >= 1 && mes <= 12 && dia >= 1 && dia <= DiasNoMes(ano, mes);
}

int DiasNoMes(int ano, int mes) {
  static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mes < 1 || mes > 12) return 0;
  // 2000 is a leap year, 1900 is not.
  bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  return mes == 2 && bissexto ? 29 : dias[mes - 1];
}

TDateTime EncodeDate(int ano, int mes, int dia) {
  // Does not check its arguments; DataValida does that. 2000-01-01 is 10957 + 25569 = 36526.
  return static_cast<double>(DiasDesdeEpoca(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)) +
                             kDiasEpocaDelphi);
}

TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo) {
  // 18:00 gives 64800000 / 86400000 = 0.75.
  return (((hora * 60.0 + minuto) * 60.0 + segundo) * 1000.0 + milissegundo) / 86400000.0;
}

TDateTime EncodeDateTime(const TPartesData& p) {
  return EncodeDate(p.ano, p.mes, p.dia) + EncodeTime(p.hora, p.minuto, p.segundo, p.milissegundo);
}

TPartesData DecodeDateTime(TDateTime d) {
  // The whole value is rounded before it is split, so a time a hair under midnight carries into
  // the next day instead of showing 24 hours. -0.25 becomes day -1 with 64800000 ms left, 18:00 on
  // 29/12/1899.
  int64_t ms = static_cast<int64_t>(std::llround(d * 86400000.0));
  int64_t dias = FloorDiv(ms, 86400000);
  int64_t resto = ms - dias * 86400000;
  TPartesData p;
  CivilDeDias(dias - kDiasEpocaDelphi, p.ano, p.mes, p.dia);
  p.hora = static_cast<int>(resto / 3600000);
  p.minuto = static_cast<int>(resto / 60000 % 60);
  p.segundo = static_cast<int>(resto / 1000 % 60);
  p.milissegundo = static_cast<int>(resto % 1000);
  return p;
}

TDateTime DateOf(TDateTime d) {
  TPartesData p = DecodeDateTime(d);
  return EncodeDate(p.ano, p.mes, p.dia);
}

TDateTime InstanteParaUTC(Relogio::Instante t) {
  return static_cast<double>(MsDeInstante(t)) / 86400000.0 + kDiasEpocaDelphi;
}

Relogio::Instante UTCParaInstante(TDateTime utc) {
  return InstanteDeMs(static_cast<int64_t>(std::llround((utc - kDiasEpocaDelphi) * 86400000.0)));
}

TDateTime InstanteParaLocal(Relogio::Instante t) {
  int64_t ms = MsDeInstante(t);
  // Rounded down so that the milliseconds left over stay within 0 to 999, also before 1970.
  time_t seg = static_cast<time_t>(FloorDiv(ms, 1000));
  std::tm tm{};
  localtime_r(&seg, &tm);
  TPartesData p{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms - static_cast<int64_t>(seg) * 1000)};
  return EncodeDateTime(p);
}

Relogio::Instante LocalParaInstante(TDateTime local) {
  TPartesData p = DecodeDateTime(local);
  std::tm tm{};
  tm.tm_year = p.ano - 1900;
  tm.tm_mon = p.mes - 1;
  tm.tm_mday = p.dia;
  tm.tm_hour = p.hora;
  tm.tm_min = p.minuto;
  tm.tm_sec = p.segundo;
  // Lets the system decide whether daylight saving applied on that date; a 0 here would read
  // summer times as standard time.
  tm.tm_isdst = -1;
  time_t seg = mktime(&tm);
  return InstanteDeMs(static_cast<int64_t>(seg) * 1000 + p.milissegundo);
}

TDateTime Now() { return InstanteParaLocal(Relogio::Agora()); }
TDateTime Date() { return DateOf(Now()); }
TDateTime NowUTC() { return InstanteParaUTC(Relogio::Agora()); }
