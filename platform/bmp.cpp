/*
 * Turns the bytes of a BMP into a picture of one value per pixel, black or white. The file
 * function loads everything into memory and hands it to the parser, which reads the headers, then
 * the colour masks or the palette, and last the pixels. U16 and U32 do not check bounds, so the
 * size tests must stay ahead of the reads that depend on them. A failed test leaves through
 * Invalido as an EBitmap, before a picture is returned.
 */
#include "bmp.h"

#include <fstream>
#include <iterator>

namespace {

const uint32_t kBiRgb = 0;
const uint32_t kBiBitfields = 3;
const uint32_t kBiAlphaBitfields = 6;

// Little-endian, low byte first. The cast to uint8_t keeps a byte of 0x80 or more from being
// sign-extended over the other bits.
uint32_t U16(std::string_view s, size_t p) {
  return static_cast<uint8_t>(s[p]) | (static_cast<uint8_t>(s[p + 1]) << 8);
}

uint32_t U32(std::string_view s, size_t p) {
  return U16(s, p) | (U16(s, p + 2) << 16);
}

// One channel of a bit-field pixel, scaled to 0..255.
int Canal(uint32_t pixel, uint32_t mascara) {
  // A zero mask has no lowest set bit for the loop below to find, so a missing channel counts as
  // full.
  if (mascara == 0) return 255;
  int desloc = 0;
  while (!((mascara >> desloc) & 1)) ++desloc;
  // The mask's bits must be contiguous. For 0x7C00 the shift is 10 and the maximum 31, so a value
  // of 16 becomes 16 * 255 / 31 = 131.
  uint32_t maximo = mascara >> desloc;
  uint32_t valor = (pixel & mascara) >> desloc;
  return static_cast<int>(valor * 255 / maximo);
}

// The weights add up to 1000, so the limit is scaled too: grey 127 is dark, grey 128 is not.
bool Escuro(int r, int g, int b) { return 299 * r + 587 * g + 114 * b < 128 * 1000; }

[[noreturn]] void Invalido(const std::string& motivo) { throw EBitmap(motivo); }

}  // namespace

TBitmapMono LerBmpMonocromatico(std::string_view s) {
  // 26 bytes are enough to read the header size at offset 14; the fields beyond are covered by the
  // test that follows it.
  if (s.size() < 26 || s[0] != 'B' || s[1] != 'M') Invalido("o arquivo não é um bitmap BMP");
  const uint32_t inicioDados = U32(s, 10);
  const uint32_t tamCabecalho = U32(s, 14);
  if (tamCabecalho < 40) Invalido("formato de bitmap BMP não suportado");
  if (s.size() < 14 + static_cast<size_t>(tamCabecalho)) Invalido("o arquivo BMP está incompleto");

  const int32_t largura = static_cast<int32_t>(U32(s, 18));
  const int32_t alturaBruta = static_cast<int32_t>(U32(s, 22));
  const uint32_t bits = U16(s, 28);
  const uint32_t compressao = U32(s, 30);
  const uint32_t coresUsadas = U32(s, 46);
  // Tested before the sign is changed below, so negating the height cannot overflow.
  if (largura <= 0 || alturaBruta == 0 || largura > 65535 || alturaBruta > 65535 || alturaBruta < -65535)
    Invalido("dimensões do bitmap inválidas");
  // A negative height means that the rows are stored from the top.
  const bool deCimaParaBaixo = alturaBruta < 0;
  const int altura = deCimaParaBaixo ? -alturaBruta : alturaBruta;

  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    Invalido("bitmap de " + std::to_string(bits) + " bits não suportado");
  const bool comMascaras = compressao == kBiBitfields || compressao == kBiAlphaBitfields;
  if (!(compressao == kBiRgb || (bits == 32 && comMascaras)))
    Invalido("bitmap BMP compactado não suportado");

  // Channel masks of a 32-bit picture: in the header from version 2 on,
  // otherwise right after the 40-byte header.
  uint32_t mR = 0x00FF0000, mG = 0x0000FF00, mB = 0x000000FF, mA = 0;
  if (comMascaras) {
    // Both layouts put the masks at 14 + 40 = 54, inside a longer header or just behind a 40-byte
    // one.
    size_t p = 54;
    const size_t quantas = (tamCabecalho >= 56 || compressao == kBiAlphaBitfields) ? 4 : 3;
    if (s.size() < p + 4 * quantas) Invalido("o arquivo BMP está incompleto");
    mR = U32(s, p);
    mG = U32(s, p + 4);
    mB = U32(s, p + 8);
    if (quantas == 4) mA = U32(s, p + 12);
    if (mR == 0 && mG == 0 && mB == 0) Invalido("máscaras de cor do bitmap inválidas");
  }

  std::vector<bool> paleta;  // true = dark entry
  if (bits <= 8) {
    // Zero colours used means a full palette, 256 entries for 8 bits; a larger count is cut to
    // that.
    size_t quantas = coresUsadas ? coresUsadas : (1u << bits);
    if (quantas > (1u << bits)) quantas = 1u << bits;
    const size_t p = 14 + tamCabecalho;
    if (s.size() < p + 4 * quantas) Invalido("o arquivo BMP está incompleto");
    for (size_t k = 0; k < quantas; ++k) {
      const size_t e = p + 4 * k;
      paleta.push_back(Escuro(static_cast<uint8_t>(s[e + 2]), static_cast<uint8_t>(s[e + 1]),
                              static_cast<uint8_t>(s[e])));
    }
  }

  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits give (72 + 31) / 32 * 4 = 12
  // bytes, 9 of them used.
  const uint64_t passo = (static_cast<uint64_t>(bits) * largura + 31) / 32 * 4;
  // The first test keeps the subtraction from wrapping. Together they cover the pixel reads in the
  // loop.
  if (inicioDados > s.size() || passo * altura > s.size() - inicioDados) Invalido("o arquivo BMP está incompleto");

  TBitmapMono img;
  img.Largura = largura;
  img.Altura = altura;
  img.Pontos.assign(static_cast<size_t>(largura) * altura, 0);
  for (int y = 0; y < altura; ++y) {
    const int linhaArquivo = deCimaParaBaixo ? y : altura - 1 - y;
    const size_t base = inicioDados + static_cast<size_t>(linhaArquivo) * passo;
    for (int x = 0; x < largura; ++x) {
      bool preto;
      if (bits <= 8) {
        const size_t bitInicial = static_cast<size_t>(x) * bits;
        const uint8_t byte = static_cast<uint8_t>(s[base + bitInicial / 8]);
        // The leftmost pixel sits in the high bits: with 4 bits, x = 0 shifts by 4 and x = 1 by 0.
        // An index past the palette comes out white.
        const unsigned indice = (byte >> (8 - bits - bitInicial % 8)) & ((1u << bits) - 1);
        preto = indice < paleta.size() && paleta[indice];
      } else if (bits == 24) {
        const size_t e = base + static_cast<size_t>(x) * 3;
        preto = Escuro(static_cast<uint8_t>(s[e + 2]), static_cast<uint8_t>(s[e + 1]), static_cast<uint8_t>(s[e]));
      } else {
        const uint32_t pixel = U32(s, base + static_cast<size_t>(x) * 4);
        preto = Escuro(Canal(pixel, mR), Canal(pixel, mG), Canal(pixel, mB)) && (mA == 0 || Canal(pixel, mA) >= 128);
      }
      img.Pontos[static_cast<size_t>(y) * largura + x] = preto ? 1 : 0;
    }
  }
  return img;
}

TBitmapMono LerArquivoBmpMonocromatico(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) throw EBitmap("arquivo não encontrado");
  std::string conteudo((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) throw EBitmap("não foi possível ler o arquivo");
  return LerBmpMonocromatico(conteudo);
}
