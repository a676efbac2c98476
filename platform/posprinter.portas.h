// The ports the printer settings form offers: what this machine has (serial
// ports, USB printers, the CUPS queues of the scheduler libcups points at)
// and samples of the other kinds the port layer takes (posprinter.porta.h).
#ifndef PLATFORM_POSPRINTER_PORTAS_H
#define PLATFORM_POSPRINTER_PORTAS_H

#include <string>
#include <vector>

// At most this many serial ports are listed.
constexpr int kMaximoPortasSerie = 64;

// The serial devices (/dev/ttyS*, ttyUSB*, ttyACM*), then the USB and
// parallel printers (/dev/usb/lp*, /dev/lp*), then "RAW:<fila>" for every
// CUPS queue (the scheduler is asked with that time limit). Each sorted.
std::vector<std::string> ListarPortasImpressora(int tempoLimiteCupsMs = 2000);

// The samples that follow the machine's ports: "LPT1", a shared printer,
// a file and a network printer (each given by the caller).
std::vector<std::string> ExemplosPortaImpressora(const std::string& arquivo, const std::string& rede);

#endif
