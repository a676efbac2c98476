// Where the receipt printer's bytes go. The settings name the port as text:
//
//   "TCP:host:porta", "TCP:host"   a raw socket (port 9100 when left out),
//                                  e.g. "TCP:192.168.0.50:9100", "TCP:[::1]:9100"
//   "RAW:fila"                     a CUPS queue, sent as a raw job (the
//                                  queue must not filter it)
//   "\\servidor\fila"              a shared printer: the local CUPS queue
//                                  "fila" that reaches it, raw as above
//   "/dev/usb/lp0", "/dev/ttyUSB0", "/dev/ttyS0", any "/dev/..."
//                                  a device, opened for writing; serial
//                                  settings are left as the system has them
//   "LPT1".."LPT9", "COM1".."COM99" the same as /dev/lp0.., /dev/ttyS0..
//   anything else                  a file, created when missing and appended to
//
// Opening, writing and closing never wait longer than the time limit given
// (connecting, and each wait for the device or the network to take more
// bytes), so a printer that is off never hangs the screen.
#ifndef PLATFORM_POSPRINTER_PORTA_H
#define PLATFORM_POSPRINTER_PORTA_H

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// Every failure of the printer layer; what() is the message for the operator.
struct EPosPrinter : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class TPortaImpressora {
 public:
  virtual ~TPortaImpressora() = default;
  // Sends all of dados or raises EPosPrinter ("Não foi possível enviar os
  // dados para a impressora: <porta> (<motivo>)").
  virtual void Enviar(std::string_view dados) = 0;
  // Ends the job (for a CUPS queue, hands it to the spooler); raises as
  // Enviar. Closing twice does nothing.
  virtual void Fechar() = 0;

  // Opens the port; raises EPosPrinter "Não foi possível abrir a porta da
  // impressora: <porta> (<motivo>)". titulo names a CUPS job.
  static std::unique_ptr<TPortaImpressora> Abrir(const std::string& porta, int tempoLimiteMs,
                                                 const std::string& titulo = "PDV");
};

#endif
