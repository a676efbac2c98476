// A small reader of Windows BMP files, enough for the store's logo: 1, 4, 8,
// 24 and 32 bits per pixel, uncompressed (32 bits also with bit-field
// masks), bottom-up or top-down. The picture comes out in black and white,
// as a receipt printer prints it.
#ifndef PLATFORM_BMP_H
#define PLATFORM_BMP_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A file that is missing, cut short or not a BMP this reader understands;
// what() says why, in Portuguese.
struct EBitmap : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Rows from the top; Pontos holds Largura x Altura values, 1 for black.
struct TBitmapMono {
  int Largura = 0;
  int Altura = 0;
  std::vector<uint8_t> Pontos;
  bool Preto(int x, int y) const { return Pontos[static_cast<size_t>(y) * Largura + x] != 0; }
};

// A pixel is black when its luminance (0.299 R + 0.587 G + 0.114 B) is below
// 128; a pixel whose alpha (when the file has an alpha mask) is below 128 is
// white, since nothing is printed there.
TBitmapMono LerBmpMonocromatico(std::string_view conteudo);
TBitmapMono LerArquivoBmpMonocromatico(const std::string& arquivo);

#endif
