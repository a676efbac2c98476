// Code pages of the receipt printer. The program's texts are UTF-8; a POS
// printer prints one byte per character from the code page it was told to
// use, so the text is converted before it is sent.
#ifndef PLATFORM_PAGINACODIGO_H
#define PLATFORM_PAGINACODIGO_H

#include <string>
#include <string_view>

// Positions as the printer settings store them (0 to 6).
enum class TPaginaCodigo { pcNone = 0, pc437, pc850, pc852, pc860, pcUTF8, pc1252 };

// The page names by position, as the settings list them.
constexpr const char* kNomesPaginaCodigo[] = {"pcNone", "pc437", "pc850", "pc852", "pc860", "pcUTF8", "pc1252"};

// The page of a settings position; anything out of 0..6 is pcNone.
TPaginaCodigo PaginaPorIndice(int indice);

// UTF-8 text into the bytes of the page. ASCII passes unchanged; a character
// the page lacks, and any invalid UTF-8 byte, becomes "?". pcNone and pcUTF8
// hand the text back as it is.
std::string ConverterParaPagina(std::string_view utf8, TPaginaCodigo pagina);

// The characters of bytes 0x80..0xFF of a one-byte page (0 where the page
// has none); nullptr for pcNone and pcUTF8.
const char32_t* TabelaPagina(TPaginaCodigo pagina);

// The table number of the page in the Epson "ESC t n" command; -1 for pcNone
// and pcUTF8, which are not chosen through it.
int NumeroEscPosPagina(TPaginaCodigo pagina);

// Appends the UTF-8 form of a code point.
void AcrescentarUtf8(std::string& destino, char32_t c);

#endif
