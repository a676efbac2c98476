// Time as the program sees it. TDateTime is a local date-time counted in days
// since 30/12/1899 (the fraction is the time of day), as the platform's
// date routines use it, so "date + 1" is the next day.
//
// The clock is a seam: tests fix "now" (Relogio::Fixar) and every stamp,
// log line and "today" of the program follows it. The machine's time zone
// (TZ) decides local time; the offset applied is the one in force at the
// instant converted.
#ifndef PLATFORM_RELOGIO_H
#define PLATFORM_RELOGIO_H

#include <chrono>
#include <cstdint>

using TDateTime = double;

namespace Relogio {
using Instante = std::chrono::system_clock::time_point;
Instante Agora();  // the current instant (UTC), or the fixed one
void Fixar(Instante t);
void Liberar();
}  // namespace Relogio

struct TPartesData {
  int ano = 1899, mes = 12, dia = 30, hora = 0, minuto = 0, segundo = 0, milissegundo = 0;
};

// Calendar arithmetic, no time zone involved.
TDateTime EncodeDateTime(const TPartesData& p);
TDateTime EncodeDate(int ano, int mes, int dia);
TDateTime EncodeTime(int hora, int minuto, int segundo, int milissegundo = 0);
TPartesData DecodeDateTime(TDateTime d);  // rounded to the millisecond
bool DataValida(int ano, int mes, int dia);
int DiasNoMes(int ano, int mes);
TDateTime DateOf(TDateTime d);  // the date part

// Local date-time of an instant, and back.
TDateTime InstanteParaLocal(Relogio::Instante t);
Relogio::Instante LocalParaInstante(TDateTime local);
// UTC date-time of an instant, and back (no time zone).
TDateTime InstanteParaUTC(Relogio::Instante t);
Relogio::Instante UTCParaInstante(TDateTime utc);

TDateTime Now();    // local now
TDateTime Date();   // local today
TDateTime NowUTC(); // UTC now

#endif
