// The stored logo: BMP files written by the test, read back in black and
// white and sent as NV graphics.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp.h"
#include "escpos_decodificador.h"
#include "pasta_temporaria.h"
#include "posprinter.h"

namespace {

using namespace std::string_literals;

// The picture every case draws: 10 x 3, black at (0,0), (9,0), the whole
// middle row and (1,2).
bool PretoNoDesenho(int x, int y) { return (y == 0 && (x == 0 || x == 9)) || y == 1 || (y == 2 && x == 1); }
const int kLargura = 10, kAltura = 3;

// Puts the low byte first and drops anything above 16 bits, so Le32 can build on it: 2835 is
// 0x0B13 and goes out as 13 0B.
void Le16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Le32(std::string& s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}

// The cases set fields with designated initialisers, which C++20 requires in declaration order, so
// moving a field here breaks them.
struct TBmpTeste {
  int bits = 24;
  bool deCimaParaBaixo = false;
  bool paletaInvertida = false;  // 1 bit: entry 0 white, entry 1 black
  bool comAlfa = false;          // 32 bits: a V4 header with an alpha mask
  int largura = kLargura, altura = kAltura;
  std::function<bool(int, int)> preto = PretoNoDesenho;
  std::function<bool(int, int)> transparente = nullptr;  // 32 bits with alpha
};

// Writes a BMP file the way common programs do.
std::string EscreverBmp(const TBmpTeste& t) {
  const uint32_t cabecalho = t.comAlfa ? 108 : 40;
  const uint32_t cores = t.bits <= 8 ? (1u << t.bits) : 0;
  // Rows are padded to a multiple of 4 bytes: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 *
  // 4 = 32 bytes, while at 1 bit they take 4.
  const uint32_t passo = (t.bits * t.largura + 31) / 32 * 4;
  // The pixels follow the 14-byte file header, the info header and 4 bytes per palette entry: 54
  // at 24 bits, 14 + 40 + 8 = 62 at 1 bit.
  const uint32_t inicio = 14 + cabecalho + 4 * cores;
  std::string s = "BM";
  Le32(s, inicio + passo * t.altura);
  Le32(s, 0);
  Le32(s, inicio);
  Le32(s, cabecalho);
  Le32(s, t.largura);
  // A negative height marks rows stored from the top down; the cast keeps its two's complement, so
  // -3 is written as 0xFFFFFFFD.
  Le32(s, static_cast<uint32_t>(t.deCimaParaBaixo ? -t.altura : t.altura));
  Le16(s, 1);
  Le16(s, t.bits);
  // 3 is BI_BITFIELDS: the channel masks appended below then say where red, green, blue and alpha
  // lie. 0 means plain uncompressed pixels.
  Le32(s, t.comAlfa ? 3 : 0);
  Le32(s, passo * t.altura);
  Le32(s, 2835);
  Le32(s, 2835);
  Le32(s, cores);
  Le32(s, 0);
  if (t.comAlfa) {
    Le32(s, 0x00FF0000);
    Le32(s, 0x0000FF00);
    Le32(s, 0x000000FF);
    Le32(s, 0xFF000000);
    // 40 header bytes and four masks of 4 make 56; zeros fill the V4 header up to 108, or the
    // pixel offset computed above would be wrong.
    s.append(108 - 56, '\0');
  }
  for (uint32_t k = 0; k < cores; ++k) {
    uint8_t cinza;
    // With 4 bits the entries are 17 apart, so index 1 is grey 17 and index 14 is grey 238; with 8
    // bits the index is the grey itself.
    if (t.bits == 1)
      cinza = (k == 0) != t.paletaInvertida ? 0 : 255;
    else
      cinza = static_cast<uint8_t>(k * 255 / (cores - 1));
    // Blue, green and red are equal, which makes a grey, and the fourth byte of a palette entry is
    // reserved.
    s += std::string(3, static_cast<char>(cinza)) + '\0';
  }
  for (int linha = 0; linha < t.altura; ++linha) {
    // Unless the height is negative, the bottom row comes first in the file: with 3 rows, linha 0
    // holds y = 2.
    const int y = t.deCimaParaBaixo ? linha : t.altura - 1 - linha;
    std::string dados(passo, '\0');
    for (int x = 0; x < t.largura; ++x) {
      const bool p = t.preto(x, y);
      if (t.bits == 1) {
        // Entry 1 is white in the normal palette, so white pixels set the bit; in the inverted one
        // it is black and black pixels set it.
        const bool indice1 = p == t.paletaInvertida;
        // The leftmost pixel is the highest bit: x = 9 sets 0x40 in byte 1.
        if (indice1) dados[x / 8] |= static_cast<char>(0x80 >> (x % 8));
      } else if (t.bits == 4) {
        const int indice = p ? 1 : 14;  // dark and light greys of the palette
        // Two pixels share a byte, the even x in the high half.
        dados[x / 2] |= static_cast<char>(x % 2 ? indice : indice << 4);
      } else if (t.bits == 8) {
        dados[x] = static_cast<char>(p ? 20 : 230);
      } else {
        const int bytes = t.bits / 8;
        const char v = static_cast<char>(p ? 0x10 : 0xF0);
        for (int c = 0; c < 3; ++c) dados[x * bytes + c] = v;
        // An empty std::function throws when called, hence the test before the call. Without a
        // predicate each pixel is opaque, 255.
        if (bytes == 4) dados[x * 4 + 3] = static_cast<char>(t.transparente && t.transparente(x, y) ? 0 : 255);
      }
    }
    s += dados;
  }
  return s;
}

// Turns the image into rows of text, so a failed comparison shows the picture itself.
std::vector<std::string> Desenho(const TBitmapMono& img) {
  std::vector<std::string> linhas;
  for (int y = 0; y < img.Altura; ++y) {
    std::string l;
    for (int x = 0; x < img.Largura; ++x) l += img.Preto(x, y) ? '#' : '.';
    linhas.push_back(l);
  }
  return linhas;
}

const std::vector<std::string> kDesenho = {"#........#", "##########", ".#........"};

TEST(Bmp, LeCadaProfundidadeEmPretoEBranco) {
  const TBmpTeste casos[] = {
      {.bits = 1},
      {.bits = 1, .paletaInvertida = true},
      {.bits = 4},
      {.bits = 8},
      {.bits = 24},
      {.bits = 24, .deCimaParaBaixo = true},
      {.bits = 32},
      {.bits = 32, .comAlfa = true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits" + (c.deCimaParaBaixo ? " de cima" : "") +
                 (c.paletaInvertida ? " paleta invertida" : "") + (c.comAlfa ? " alfa" : ""));
    EXPECT_EQ(Desenho(LerBmpMonocromatico(EscreverBmp(c))), kDesenho);
  }
}

TEST(Bmp, TransparenteSaiBranco) {
  TBmpTeste t{.bits = 32, .comAlfa = true};
  // These pixels are still written dark, 0x10, with alpha 0; they come out white because of the
  // alpha and not the colour.
  t.transparente = [](int x, int y) { return y == 1 && x >= 5; };
  EXPECT_EQ(Desenho(LerBmpMonocromatico(EscreverBmp(t))),
            (std::vector<std::string>{"#........#", "#####.....", ".#........"}));
}

TEST(Bmp, LimiarDaLuminancia) {
  // 8 bits over a 256-grey palette: 127 is black, 128 white.
  TBmpTeste t{.bits = 8, .largura = 2, .altura = 1};
  std::string b = EscreverBmp(t);
  // Two pixels at 8 bits are padded to a 4-byte row, and it is the single row, so the last 4 bytes
  // of the file are the pixels.
  const size_t dados = b.size() - 4;
  b[dados] = static_cast<char>(127);
  b[dados + 1] = static_cast<char>(128);
  EXPECT_EQ(Desenho(LerBmpMonocromatico(b)), (std::vector<std::string>{"#."}));
}

TEST(Bmp, ArquivosInvalidos) {
  // The damaged copies patch fixed header offsets: width at 18, bits per pixel at 28, compression
  // at 30. The low byte is enough, as the fields are little-endian and the values small.
  const std::string bom = EscreverBmp({.bits = 24});
  std::string dezesseis = bom;
  dezesseis[28] = 16;
  std::string compactado = EscreverBmp({.bits = 8});
  compactado[30] = 1;  // RLE8
  std::string semLargura = bom;
  semLargura.replace(18, 4, "\0\0\0\0"s);
  // The two cuts fail at different places: one byte short loses the end of the pixels, while 40
  // bytes end inside the 54 bytes of headers.
  const std::pair<std::string, std::string> casos[] = {
      {"", "o arquivo não é um bitmap BMP"},
      {"GIF89a" + std::string(40, '\0'), "o arquivo não é um bitmap BMP"},
      {bom.substr(0, bom.size() - 1), "o arquivo BMP está incompleto"},
      {bom.substr(0, 40), "o arquivo BMP está incompleto"},
      {dezesseis, "bitmap de 16 bits não suportado"},
      {compactado, "bitmap BMP compactado não suportado"},
      {semLargura, "dimensões do bitmap inválidas"},
  };
  for (const auto& [conteudo, motivo] : casos) {
    try {
      LerBmpMonocromatico(conteudo);
      ADD_FAILURE() << motivo;
    } catch (const EBitmap& e) {
      EXPECT_EQ(e.what(), motivo);
    }
  }
}

class LogoNaImpressora : public ::testing::Test {
 protected:
  TPastaTemporaria pasta;
  TPosPrinter imp;
  // What Ativar sends with Modelo 1, ahead of any job: ESC @ resets the printer and ESC t 2
  // selects the code page.
  const std::string inicio = "\x1b@\x1bt\x02";

  void SetUp() override {
    imp.Porta = pasta.Arquivo("saida.prn");
    imp.Modelo = 1;
    imp.ConfigLogo = {32, 33, 1, 1};
  }
  // Stores the file and hands back what reached the port after activation.
  std::string Gravar(const std::string& arquivo) {
    // A file port adds to what the file holds, so it is emptied first, or bytes of an earlier call
    // would be read as this one's.
    pasta.Escrever("saida.prn", "");
    imp.Ativar();
    try {
      imp.GravarLogo(arquivo);
    } catch (...) {
      // Closes the port before the error goes on, so that FalhaAoGravar reads a finished file and
      // the next call can activate again.
      imp.Desativar();
      throw;
    }
    imp.Desativar();
    std::string b = pasta.Ler("saida.prn");
    EXPECT_EQ(b.substr(0, inicio.size()), inicio);
    return b.substr(inicio.size());
  }
  // Returns the message of the expected EPosPrinter. The file must hold just the start bytes,
  // which proves the picture and key codes are checked before a command goes out.
  std::string FalhaAoGravar(const std::string& arquivo) {
    try {
      Gravar(arquivo);
    } catch (const EPosPrinter& e) {
      EXPECT_EQ(pasta.Ler("saida.prn"), inicio) << "nothing but the reset is sent";
      return e.what();
    }
    ADD_FAILURE() << "stored " << arquivo;
    return "";
  }
};

// The length 0x11 0x00 is 17, low byte first. Ten dots take 2 bytes a row, the leftmost in the
// highest bit: "#........#" is 80 40, the full row ff c0, ".#........" 40 00. The s suffix keeps
// the zero bytes, where a plain literal would end at the first.
TEST_F(LogoNaImpressora, GravaComOCabecalhoGSLExato) {
  // Delete the key codes, then define 10 x 3 dots of one colour: 11 bytes of
  // parameters + 2 bytes a row x 3 rows.
  const std::string esperado = "\x1d(L\x04\x00\x30\x42\x20\x21"s +
                               "\x1d(L\x11\x00\x30\x43\x30\x20\x21\x01\x0a\x00\x03\x00\x31"s +
                               "\x80\x40\xff\xc0\x40\x00"s;
  for (int bits : {1, 8, 24, 32}) {
    SCOPED_TRACE(bits);
    pasta.Escrever("talmera.bmp", EscreverBmp({.bits = bits}));
    const std::string b = Gravar(pasta.Arquivo("talmera.bmp"));
    EXPECT_EQ(b, esperado);
    EXPECT_EQ(DecodificarEscPos(b), (std::vector<std::string>{"[apaga logo kc1=32 kc2=33][grava logo kc1=32 kc2=33 10x3]"}));
  }
}

TEST_F(LogoNaImpressora, CodigosPequenosDasConfiguracoesSaoDigitos) {
  // The settings' default key codes 3 and 3 store and print the key "33".
  imp.ConfigLogo = {3, 3, 1, 1};
  pasta.Escrever("talmera.bmp", EscreverBmp({.bits = 1}));
  const std::string b = Gravar(pasta.Arquivo("talmera.bmp"));
  EXPECT_EQ(DecodificarEscPos(b), (std::vector<std::string>{"[apaga logo kc1=51 kc2=51][grava logo kc1=51 kc2=51 10x3]"}));
  pasta.Escrever("saida.prn", "");
  imp.Ativar();
  imp.ImprimirLogo();
  imp.Desativar();
  // Key code 3 becomes the character '3', 0x33 or 51, in the print command too. The search leaves
  // out the last two of its six parameter bytes.
  EXPECT_NE(pasta.Ler("saida.prn").find("\x1d(L\x06\x00\x30\x45\x33\x33"s), std::string::npos);
}

TEST_F(LogoNaImpressora, LogoGrandeUsaOComandoDeQuatroBytes) {
  // 600 x 900 dots are 67500 bytes, more than GS ( L carries.
  pasta.Escrever("talmera.bmp", EscreverBmp({.bits = 1, .largura = 600, .altura = 900,
                                             .preto = [](int x, int) { return x < 8; }}));
  const std::string b = Gravar(pasta.Arquivo("talmera.bmp"));
  // 600 dots are 75 bytes a row, so n is 67511, or 0x107B7, beyond the 65535 of a two-byte length.
  // The four length bytes are B7 07 01 00; further on, 58 02 is the width 600 and 84 03 the height
  // 900.
  const uint32_t n = 11 + 75 * 900;
  const std::string cabecalho = "\x1d(L\x04\x00\x30\x42\x20\x21"s + "\x1d\x38L"s +
                                std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                                            static_cast<char>(n >> 16), 0} +
                                "\x30\x43\x30\x20\x21\x01\x58\x02\x84\x03\x31"s;
  ASSERT_EQ(b.size(), cabecalho.size() + 75 * 900);
  EXPECT_EQ(b.substr(0, cabecalho.size()), cabecalho);
  EXPECT_EQ(b.substr(cabecalho.size(), 2), "\xff\x00"s);  // first row: 8 black dots, then white
}

TEST_F(LogoNaImpressora, FalhasSaoInformadas) {
  // The first check needs the file to be absent, so it must run before the writes below.
  const std::string arq = pasta.Arquivo("talmera.bmp");
  const std::string prefixo = "Não foi possível gravar o logotipo na impressora: " + arq + " (";

  EXPECT_EQ(FalhaAoGravar(arq), prefixo + "arquivo não encontrado)");

  pasta.Escrever("talmera.bmp", "isto não é uma imagem");
  EXPECT_EQ(FalhaAoGravar(arq), prefixo + "o arquivo não é um bitmap BMP)");

  const std::string bom = EscreverBmp({.bits = 24});
  pasta.Escrever("talmera.bmp", bom.substr(0, bom.size() - 5));
  EXPECT_EQ(FalhaAoGravar(arq), prefixo + "o arquivo BMP está incompleto)");

  pasta.Escrever("talmera.bmp", EscreverBmp({.bits = 1, .largura = 8200, .altura = 1}));
  EXPECT_EQ(FalhaAoGravar(arq), prefixo + "imagem de 8200x1 pontos; o máximo é 8192x2304)");

  pasta.Escrever("talmera.bmp", bom);
  // The picture is good again, so just the codes can fail. Each pair has one valid code and one a
  // step outside a range: 10, 127, 31 and -1.
  for (auto [kc1, kc2] : {std::pair{10, 40}, {32, 127}, {31, 40}, {-1, 40}}) {
    imp.ConfigLogo.KeyCode1 = kc1;
    imp.ConfigLogo.KeyCode2 = kc2;
    EXPECT_EQ(FalhaAoGravar(arq), prefixo + "códigos de chave KC1 e KC2 devem estar entre 0 e 9 ou entre 32 e 126)");
  }
}

// The picture's path was not written, yet GravarLogo does not throw, and not even the start bytes
// reach the port.
TEST_F(LogoNaImpressora, Modelo0NaoGravaNada) {
  imp.Modelo = 0;
  pasta.Escrever("saida.prn", "");
  imp.Ativar();
  imp.GravarLogo(pasta.Arquivo("nao_existe.bmp"));
  imp.Desativar();
  EXPECT_EQ(pasta.Ler("saida.prn"), "");
}

}  // namespace
