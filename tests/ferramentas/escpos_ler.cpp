// Reads what was sent to an ESC/POS printer (a printer file such as the
// demo's impressora.prn, or standard input) and writes it as text, one
// printed line per line, with the printer commands as bracketed markers.
//
//   pdv-escpos demo/<pasta>/impressora.prn
//   pdv-escpos --texto impressora.prn     # only the text, no markers
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "escpos_decodificador.h"

namespace {

std::string SemMarcas(const std::string& linha) {
  std::string r;
  bool marca = false;
  for (char c : linha) {
    if (c == '[') marca = true;
    else if (c == ']' && marca) marca = false;
    else if (!marca) r += c;
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  bool soTexto = false;
  std::string arquivo;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--texto")
      soTexto = true;
    else if (a == "-h" || a == "--help") {
      std::cout << "uso: pdv-escpos [--texto] [arquivo]\n";
      return 0;
    } else
      arquivo = a;
  }
  std::string bytes;
  if (arquivo.empty() || arquivo == "-") {
    bytes.assign(std::istreambuf_iterator<char>(std::cin), {});
  } else {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) {
      std::cerr << "pdv-escpos: não foi possível ler " << arquivo << "\n";
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(f), {});
  }
  for (const std::string& linha : DecodificarEscPos(bytes)) std::cout << (soTexto ? SemMarcas(linha) : linha) << "\n";
  return 0;
}
