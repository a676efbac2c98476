// The session's printing routines on the ESC/POS receipt printer: a printer
// object is set up afresh from the printer settings (ConfigImpressora), used
// for one operation and freed; nothing stays open between printouts.
#ifndef CORE_TALMERA_PDV_IMPRESSORA_H
#define CORE_TALMERA_PDV_IMPRESSORA_H

#include <string>

#include "jsonpack.h"

class TPosPrinter;

// Sets every property of the printer from the settings object (keys as
// conf.ini is loaded into it). Tags are always translated, whatever
// `traduzirtags` holds.
void ConfigurarImpressora(TPosPrinter& impressora, TJsonObject config);

// The logo support file: talmera.bmp of the current folder, else of the
// program folder; "talmera.bmp" when neither has it.
std::string ArquivoLogoImpressora();

// Prints a tagged receipt and offers reprints ("Reemprimir <titulo>?"):
// asked again after each reprint when repetirPergunta is set, not at all
// when only semPergunta is, once otherwise. Each copy is a job of its own,
// handed to the printer before the question. A blank text or an empty port
// prints nothing. A port that cannot be opened, or a failed send, raises
// EPosPrinter to the caller.
void ImprimirTextoImpressora(TJsonObject config, const std::string& texto, const std::string& titulo,
                             bool imprimirLogo, bool semPergunta, bool repetirPergunta);

// Stores the logo file in the printer's memory under the configured key
// codes. Without a port it does nothing; a failure is shown to the operator
// as a warning and goes no further.
void GravarLogoNaImpressora(TJsonObject config);

#endif
