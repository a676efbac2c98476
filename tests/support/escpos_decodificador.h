// Reads the bytes sent to an ESC/POS printer back into a transcript of what
// the paper shows, so tests compare receipts as a person would read them.
//
// One string per printed line (each LF ends one; a CR is dropped; bytes
// after the last LF make a last line). Text comes out in UTF-8, decoded from
// the code page in force (before any page command, bytes pass as they are).
// Commands appear as bracketed markers where they occur:
//
//   [zera]                          ESC @ (styles, alignment and page back to
//                                   the start)
//   [pagina 850]                    ESC t n for 437, 850, 852, 860, 1252;
//                                   [pagina utf8] for FS ( C fn 48 m 2
//   [espaco n], [espaco padrao]     ESC 3 n, ESC 2
//   [esquerda] [centro] [direita]   ESC a
//   [negrito] [/negrito]            ESC E (and bit 3 of ESC !)
//   [expandido] [/expandido]        double width from GS ! (and ESC !)
//   [alto] [/alto]                  double height from GS ! (and ESC !)
//   [fonte b] [/fonte b]            ESC M (and bit 0 of ESC !)
//   [invertido] [/invertido]        GS B
//   [avanca n]                      ESC d n
//   [corte total] [corte parcial]   GS V
//   [barras largura n], [barras altura n], [barras hri abaixo|acima|ambos|nao]
//                                   GS w, GS h, GS H
//   [code128 B 000000000345]        GS k 73: the subset letter and the data
//   [qrcode modelo n], [qrcode modulo n], [qrcode erro L|M|Q|H]
//                                   GS ( k settings
//   [qrcode <dados>]                GS ( k print, with the data stored before
//   [logo kc1=32 kc2=32 x=1 y=1]    GS ( L fn 69, print a stored logo
//   [apaga logo kc1=32 kc2=32]      GS ( L fn 66
//   [grava logo kc1=32 kc2=32 16x8] GS ( L or GS 8 L fn 67 (width x height)
//   [?1B 70]                        a command this decoder does not know:
//                                   its first two bytes in hex
//   [incompleto]                    the data ends inside a command
//
// Markers only appear when a command is sent; a style marker is written for
// each attribute the command changes.
#ifndef TESTS_SUPPORT_ESCPOS_DECODIFICADOR_H
#define TESTS_SUPPORT_ESCPOS_DECODIFICADOR_H

#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> DecodificarEscPos(std::string_view bytes);

#endif
