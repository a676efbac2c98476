// The receipt printer: turns the program's tagged receipt texts into ESC/POS
// commands (or plain text) and sends them to the configured port.
//
// Use: set the properties, Ativar() (opens the port and resets the printer),
// then ImprimirLogo(), Imprimir(texto) and GravarLogo(arquivo) as needed,
// and Desativar() (the destructor does it too). Every failure raises
// EPosPrinter with a message for the operator.
//
// Tags, matched without regard to letter case ("</N>" is "</n>"):
//
//   </zera>            resets the printer (ESC @), then selects the code page
//                      and the line spacing again; all styles and alignment off
//   </ae> </ce> </ad>  left, centred, right alignment from this line on
//   <ae>..</ae>, <ce>..</ce>, <ad>..</ad>
//                      the lines of the block take that alignment; after the
//                      block's line ends the alignment in force comes back
//   <e>..</e>          expanded: double-width characters
//   <a>..</a>          double-height characters
//   <n>..</n>          bold
//   <c>..</c>          condensed: the printer's small font (font B), whose
//                      line holds ColunasFonteCondensada() characters
//   <in>..</in>        inverted: white on black
//   </fn>              normal font: every character style above off, and
//                      font B of </fb> too
//   </fb>              font B until </fn> or </zera> (the same small font as
//                      <c>, but not a pair: </c> does not undo it)
//   </linha_simples>   a line of "-" across the current width; </linha_dupla>
//                      the same with "="
//   </lf>              a line feed
//   </pular_linhas>    LinhasEntreCupons line feeds
//   </corte_total>     full cut; </corte> partial cut; both left out when
//                      CortaPapel is off
//   <code128>..</code128>
//                      Code 128 subset B of the enclosed text, with the bar
//                      width, height and human-readable line of ConfigBarras
//   </logo>            prints the logo stored in the printer (ConfigLogo)
//   <qrcode_tipo>n</qrcode_tipo>, <qrcode_largura>n</qrcode_largura>,
//   <qrcode_error>n</qrcode_error>
//                      model, module width and error level of the QR codes
//                      that follow in this text (until </zera>), kept within
//                      1..2, 1..16 and 0..3 like ConfigQRCode
//   <qrcode>..</qrcode>
//                      a QR code of the enclosed text, drawn by the printer
//
// "Current width" is ColunasFonteNormal, or ColunasFonteCondensada() in the
// small font, halved while expanded. A line break in the text (CR LF or LF)
// ends the printed line, and so does each line feed of </lf> and
// </pular_linhas> (a text line holding only "</lf>" feeds twice). The line
// tags, cuts, logo, barcodes and </zera> start a new line first when the
// current one holds text. Any other "<...>" is text. Bytes below 0x20 in
// the text (other than line breaks) are dropped, so no text can carry a
// printer command.
//
// Models (Modelo, 0 to 13, named by kNomesModeloPosPrinter). Model 0
// (ppTexto) is a plain text printer: no
// commands; the line tags still give their text ("-"/"=" lines, line feeds,
// LinhasEntreCupons blank lines), a barcode or QR code prints its content as
// text, every other tag is dropped, lines end in CR LF. Every other model
// speaks the Epson ESC/POS command set: the receipts use only its common
// core, which the ESC/POS modes of those printers accept, and no model
// difference is applied.
//
// Text is converted from UTF-8 to PaginaDeCodigo (positions of
// TPaginaCodigo); ESC/POS models are told the page at activation and at each
// </zera>: "ESC t n" for 437, 850, 852, 860 and 1252, "FS ( C" (UTF-8
// encoding) for UTF-8, nothing for none.
//
// IgnorarTags drops every tag (formatting, lines, cuts, barcodes' markup;
// the text between a barcode's or QR code's tags stays as text); the reset
// and code page of activation are still sent. TraduzirTags off (with
// IgnorarTags off) prints the tags as text.
#ifndef PLATFORM_POSPRINTER_H
#define PLATFORM_POSPRINTER_H

#include <memory>
#include <string>

#include "paginacodigo.h"
#include "posprinter.porta.h"

// The model names by position, as the settings list them.
constexpr const char* kNomesModeloPosPrinter[] = {
    "ppTexto",     "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
    "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos",   "ppEscPosStar", "ppEscZJiang",
    "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi",    "ppExterno"};

struct TConfigBarras {
  bool MostrarCodigo = true;  // human-readable line under the bars (GS H 2)
  int LarguraLinha = 0;       // module width, GS w (1..6); 0 = printer's own
  int Altura = 0;             // bar height in dots, GS h (1..255); 0 = printer's own
};

struct TConfigQRCode {
  int Tipo = 2;           // QR model, kept within 1..2
  int LarguraModulo = 4;  // module size in dots, kept within 1..16
  int ErrorLevel = 0;     // 0 L, 1 M, 2 Q, 3 H; kept within 0..3
};

// Key codes of the logo in the printer's NV memory and its scale when
// printed (the printer takes 1 or 2; larger is 2). The printer takes key
// codes 32..126; the settings' small values 0..9 stand for the digit
// characters "0".."9" (48..57), so the default codes 3 and 3 name the key
// "33". Anything else is refused when the logo is stored.
struct TConfigLogo {
  int KeyCode1 = 32;
  int KeyCode2 = 32;
  int FatorX = 1;
  int FatorY = 1;
};

// The byte sent for a logo key code, -1 when the code is not usable.
int ByteChaveLogo(int codigo);

class TPosPrinter {
 public:
  // Settings, read when the printer is activated and when each job is made.
  std::string Porta;            // see posprinter.porta.h; empty: Ativar raises
  int Modelo = 0;               // 0..13, above
  std::string ArqLOG;           // when set, every byte sent is appended here
                                // (path as given; relative to the current folder)
  int LinhasBuffer = 0;         // send every this many lines; 0 = the whole job at once
  int LinhasEntreCupons = 1;    // lines fed by </pular_linhas>
  int EspacoEntreLinhas = 0;    // ESC 3 n (0..255); 0 = printer's default (ESC 2)
  int ColunasFonteNormal = 48;  // characters per line in the normal font
  // Kept for the settings: the port is opened by Ativar and closed by
  // Desativar whatever its value, and a printer object lives for one job,
  // so the port is held only while that job is sent.
  bool ControlePorta = false;
  bool CortaPapel = true;
  bool TraduzirTags = true;
  bool IgnorarTags = false;
  int PaginaDeCodigo = 2;       // TPaginaCodigo position; out of 0..6 = none
  TConfigBarras ConfigBarras;
  TConfigQRCode ConfigQRCode;
  TConfigLogo ConfigLogo;
  // Longest wait for the port: to connect, and each time the printer or the
  // network takes no more bytes.
  int TempoLimiteMs = 5000;

  TPosPrinter();
  ~TPosPrinter();  // Desativar, with any failure swallowed
  TPosPrinter(const TPosPrinter&) = delete;
  TPosPrinter& operator=(const TPosPrinter&) = delete;

  // Opens the port and sends the reset, code page and line spacing.
  // Raises for an empty port, a model out of 0..13, or a port that cannot
  // be opened or written. Activating an active printer does nothing.
  void Ativar();
  // Closes the port (for a CUPS queue, hands the job over). Raises when
  // that fails; the printer is inactive afterwards either way.
  void Desativar();
  bool Ativo() const;

  // Prints the stored logo (ConfigLogo). Nothing on model 0.
  void ImprimirLogo();
  // Translates the tagged text and sends it; no line feed is added.
  void Imprimir(const std::string& texto);
  // Reads the BMP file, makes it black and white and stores it in the
  // printer's NV memory under ConfigLogo's key codes (replacing what was
  // there). Raises "Não foi possível gravar o logotipo na impressora: ..."
  // for a missing or unreadable file, a key code out of 32..126 or a picture
  // larger than the printer takes; a failed send raises as Imprimir.
  // Nothing on model 0.
  void GravarLogo(const std::string& arquivoBmp);

  // The condensed line, which no setting holds: 4/3 of the normal one
  // (48 columns give 64, 42 give 56), as the small font is 3/4 as wide.
  int ColunasFonteCondensada() const;

 private:
  struct TEstado;
  void Enviar(const std::string& dados);
  void Registrar(const std::string& texto);
  std::string ComandosIniciais() const;
  bool SemComandos() const { return Modelo == 0; }

  std::unique_ptr<TPortaImpressora> porta_;
  std::unique_ptr<TEstado> estado_;
};

#endif
