/*
 * Encodes, hashes, compresses and signs byte strings, and builds small picture and zip files in
 * memory. Binary data travels in std::string throughout: the text digests pass through Resumo and
 * Hexadecimal, and the file builders append their fields with the Anexar helpers. TChaveAssinatura
 * holds one OpenSSL key, which Carregar or Gerar must install before Assinar or Gravar can
 * succeed; ManifestoAtualizacao joins that signature to the content's hash. The date functions
 * convert through years that begin in March, which puts the leap day at the end of a year.
 */
#include "utilitarios.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <stdexcept>

namespace devserver {

namespace {

const char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kAlfabetoUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Turns three bytes into four characters; a tail of one or two bytes gives two or three
// characters, then '=' up to four when preencher is set. "M" (0x4D) splits into 19 and 16, so it
// reads "TQ==", or "TQ" without padding.
std::string Codificar64(std::string_view d, const char* alfabeto, bool preencher) {
  std::string s;
  s.reserve((d.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size is unsigned: size - 2 would wrap around for inputs
  // shorter than two bytes.
  for (; i + 2 < d.size(); i += 3) {
    // The uint8_t casts stop bytes from 0x80 up being sign-extended over their neighbours' bits
    // where char is signed.
    uint32_t v = (uint8_t(d[i]) << 16) | (uint8_t(d[i + 1]) << 8) | uint8_t(d[i + 2]);
    s += alfabeto[v >> 18];
    s += alfabeto[(v >> 12) & 63];
    s += alfabeto[(v >> 6) & 63];
    s += alfabeto[v & 63];
  }
  if (i < d.size()) {
    uint32_t v = uint8_t(d[i]) << 16;
    if (i + 1 < d.size()) v |= uint8_t(d[i + 1]) << 8;
    s += alfabeto[v >> 18];
    s += alfabeto[(v >> 12) & 63];
    if (i + 1 < d.size())
      s += alfabeto[(v >> 6) & 63];
    else if (preencher)
      s += '=';
    if (preencher) s += '=';
  }
  return s;
}

void Anexar32(std::string& s, uint32_t v) {  // big-endian
  s += char(v >> 24);
  s += char(v >> 16);
  s += char(v >> 8);
  s += char(v);
}

// Keeps just the low 16 bits of v, low byte first.
void Anexar16le(std::string& s, uint32_t v) {
  s += char(v);
  s += char(v >> 8);
}

// Low half first, so 0x04034b50 comes out as the bytes 50 4b 03 04.
void Anexar32le(std::string& s, uint32_t v) {
  Anexar16le(s, v & 0xffff);
  Anexar16le(s, v >> 16);
}

EVP_PKEY* Chave(const std::shared_ptr<void>& p) { return static_cast<EVP_PKEY*>(p.get()); }

// Takes ownership of k. The deleter travels with the pointer, so the header can hold a
// shared_ptr<void> without OpenSSL's types, and copies of a TChaveAssinatura share one key that
// the last of them frees.
std::shared_ptr<void> Guardar(EVP_PKEY* k) {
  return std::shared_ptr<void>(k, [](void* p) { EVP_PKEY_free(static_cast<EVP_PKEY*>(p)); });
}

}  // namespace

std::string Base64(std::string_view dados) { return Codificar64(dados, kAlfabeto, true); }

std::string Base64Url(std::string_view dados) { return Codificar64(dados, kAlfabetoUrl, false); }

// On false, saida holds whatever was decoded before the bad character, so callers must not use it
// without checking the result.
bool Base64Decodificar(std::string_view texto, std::string& saida) {
  saida.clear();
  uint32_t acumulado = 0;
  int bits = 0;
  size_t fim = texto.size();
  while (fim > 0 && texto[fim - 1] == '=') --fim;
  if (texto.size() - fim > 2) return false;
  for (size_t i = 0; i < fim; ++i) {
    char c = texto[i];
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || c == '-') v = 62;
    else if (c == '/' || c == '_') v = 63;
    else return false;
    // Older bits are left to shift out at the top: fewer than 8 are pending between characters,
    // and the output step masks the byte it needs.
    acumulado = (acumulado << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      saida += char((acumulado >> bits) & 0xff);
    }
  }
  // "TQ" leaves 4 bits and "TWE" leaves 2, which are accepted without looking at their value; "T"
  // leaves 6 and is refused.
  return bits < 6;  // a lone sixth of a byte is not base64
}

namespace {

// Gives the raw digest, not hex: 16 bytes for MD5, 20 for SHA-1, 32 for SHA-256. The buffer has
// room for OpenSSL's largest digest and n says how much of it was filled.
std::string Resumo(const EVP_MD* algoritmo, std::string_view dados) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(dados.data(), dados.size(), md, &n, algoritmo, nullptr);
  return std::string(reinterpret_cast<char*>(md), n);
}

}  // namespace

std::string Hexadecimal(std::string_view bytes, bool maiusculas) {
  const char* digitos = maiusculas ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string s;
  // The unsigned loop variable keeps c >> 4 within 0 to 15; a negative char would index before the
  // table.
  for (unsigned char c : bytes) {
    s += digitos[c >> 4];
    s += digitos[c & 15];
  }
  return s;
}

std::string Md5Hex(std::string_view texto) { return Hexadecimal(Resumo(EVP_md5(), texto)); }

std::string Sha1Hex(std::string_view texto) { return Hexadecimal(Resumo(EVP_sha1(), texto), true); }

std::string HmacSha256(std::string_view chave, std::string_view dados) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), chave.data(), int(chave.size()),
       reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), md, &n);
  return std::string(reinterpret_cast<char*>(md), n);
}

std::string Sha256Hex(std::string_view dados) { return Hexadecimal(Resumo(EVP_sha256(), dados)); }

std::string ManifestoAtualizacao(const TChaveAssinatura& chave, const std::string& versao,
                                 std::string_view conteudo) {
  // The signed text is not part of the manifest, so a verifier has to rebuild it byte for byte
  // from the version and the content's hash, final newline included. Assinar throws when the key
  // is not loaded.
  const std::string assinado = "pdv-atualizacao\n" + versao + "\n" + Sha256Hex(conteudo) + "\n";
  return "versao=" + versao + "\nassinatura=" + Base64(chave.Assinar(assinado)) + "\n";
}

std::string BytesAleatorios(size_t n) {
  std::string s(n, '\0');
  // Just 1 means success; throwing keeps the zero-filled string from being taken for random bytes.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(s.data()), int(n)) != 1)
    throw std::runtime_error("gerador aleatório indisponível");
  return s;
}

std::string HexAleatorio(size_t bytes) { return Hexadecimal(BytesAleatorios(bytes)); }

bool IguaisSeguro(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads a.size() bytes from both sides, so the lengths have to be compared first;
  // texts of different lengths return at once.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Changes ASCII letters alone, whatever the locale; the bytes of accented UTF-8 letters pass
// through unchanged.
std::string Minusculas(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

std::string Aparar(std::string_view s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  // Covers the empty text and one made of blanks; without it substr would throw on npos.
  if (a == std::string_view::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(a, b - a + 1));
}

std::string Compactar(std::string_view dados) {
  z_stream z{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
  // own.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("zlib: deflateInit2");
  // Sized for the worst case, so one deflate call with Z_FINISH can take the whole input; a result
  // other than Z_STREAM_END is therefore an error and not a request for more room.
  std::string saida(deflateBound(&z, uLong(dados.size())) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
  z.avail_in = uInt(dados.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = uInt(saida.size());
  int rc = deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  // Runs before the result is tested, so the compressor's state is freed on the throwing path too.
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("zlib: deflate");
  return saida;
}

// Inflates in 16 KB pieces, so the output size need not be known. Empty input returns false, and
// on false saida keeps what was decoded up to that point.
bool Descompactar(std::string_view gz, std::string& saida) {
  saida.clear();
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  z.avail_in = uInt(gz.size());
  char bloco[16384];
  int rc = Z_OK;
  while (true) {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof bloco;
    rc = inflate(&z, Z_NO_FLUSH);
    saida.append(bloco, sizeof bloco - z.avail_out);
    if (rc == Z_STREAM_END) {
      // Success needs the input to end exactly where a member ends; further bytes are read as a
      // new gzip header, so trailing rubbish makes the result false.
      if (z.avail_in == 0) break;
      inflateReset(&z);  // another gzip member follows
      continue;
    }
    if (rc != Z_OK) break;
    // A full block may mean that more output is waiting inside zlib, so the loop goes round again
    // even with no input left. With room to spare there is nothing more to come, and rc is still
    // Z_OK, which returns false.
    if (z.avail_in == 0 && z.avail_out != 0) break;  // input ended inside the stream
  }
  inflateEnd(&z);
  return rc == Z_STREAM_END;
}

// ---------------------------------------------------------------- Ed25519

bool TChaveAssinatura::Carregar(const std::string& arquivo) {
  FILE* f = std::fopen(arquivo.c_str(), "rb");
  if (!f) return false;
  EVP_PKEY* k = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  if (!k) return false;
  // Another kind of key is refused here because Assinar signs without a digest, as Ed25519
  // requires. Nothing owns k yet, so it is freed by hand, and a key loaded earlier stays in place.
  if (EVP_PKEY_get_id(k) != EVP_PKEY_ED25519) {
    EVP_PKEY_free(k);
    return false;
  }
  chave_ = Guardar(k);
  return true;
}

void TChaveAssinatura::Gerar() {
  EVP_PKEY* k = nullptr;
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
  // EVP_PKEY_CTX_free accepts null, so one branch serves a failure at each of the three steps.
  if (!ctx || EVP_PKEY_keygen_init(ctx) != 1 || EVP_PKEY_keygen(ctx, &k) != 1) {
    EVP_PKEY_CTX_free(ctx);
    throw std::runtime_error("não foi possível gerar a chave Ed25519");
  }
  EVP_PKEY_CTX_free(ctx);
  chave_ = Guardar(k);
}

bool TChaveAssinatura::Gravar(const std::string& arquivo) const {
  if (!chave_) return false;
  // A file created under this mask is readable by its owner alone from the first moment, with no
  // later chmod. The mask belongs to the whole process, so it is put back straight after fopen.
  mode_t antes = umask(077);
  FILE* f = std::fopen(arquivo.c_str(), "wb");
  umask(antes);
  if (!f) return false;
  bool ok = PEM_write_PrivateKey(f, Chave(chave_), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  // fclose stands first in the expression so that the file is closed even after a failed write,
  // and an error in flushing the last bytes counts as failure.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

std::string TChaveAssinatura::Assinar(std::string_view dados) const {
  if (!chave_) throw std::runtime_error("chave de assinatura ausente");
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  size_t n = 0;
  std::string sig;
  // Ed25519 hashes internally, hence the null digest and the one-shot call. The first
  // EVP_DigestSign has no output buffer and just stores the signature's length in n; the second
  // one writes it.
  bool ok = ctx && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, Chave(chave_)) == 1 &&
            EVP_DigestSign(ctx, nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()),
                           dados.size()) == 1;
  if (ok) {
    sig.resize(n);
    ok = EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &n,
                        reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
    sig.resize(n);
  }
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("falha ao assinar");
  return sig;
}

std::string TChaveAssinatura::ChavePublicaDer() const {
  if (!chave_) return "";
  unsigned char* der = nullptr;
  // With der null, OpenSSL allocates the buffer itself; it is copied into the string and must be
  // released with OPENSSL_free.
  int n = i2d_PUBKEY(Chave(chave_), &der);
  if (n <= 0) return "";
  std::string s(reinterpret_cast<char*>(der), size_t(n));
  OPENSSL_free(der);
  return s;
}

bool TChaveAssinatura::Verificar(std::string_view chavePublicaDer, std::string_view dados,
                                 std::string_view assinatura) {
  // d2i_PUBKEY moves the pointer it is given, so it gets a local one. A key that does not parse, a
  // failed setup and a wrong signature all end in false.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(chavePublicaDer.data());
  EVP_PKEY* k = d2i_PUBKEY(nullptr, &p, long(chavePublicaDer.size()));
  if (!k) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, k) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(assinatura.data()),
                             assinatura.size(),
                             reinterpret_cast<const unsigned char*>(dados.data()),
                             dados.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(k);
  return ok;
}

// ------------------------------------------------------------ picture files

std::string GerarPng(int largura, int altura, uint32_t rgb) {
  // The uncompressed picture: each row is a filter byte and three bytes a pixel, so 2x2 pixels
  // take 2 * (1 + 6) = 14 bytes.
  std::string linhas;
  for (int y = 0; y < altura; ++y) {
    linhas += '\0';  // filter: none
    for (int x = 0; x < largura; ++x) {
      bool borda = x == 0 || y == 0 || x == largura - 1 || y == altura - 1;
      // Halves the three channels in one shift; the mask removes the bit that falls from one
      // channel into the next. 0x0101ff shifts to 0x0080ff and is masked to 0x00007f.
      uint32_t c = borda ? (rgb >> 1) & 0x7f7f7f : rgb;
      linhas += char(c >> 16);
      linhas += char(c >> 8);
      linhas += char(c);
    }
  }
  // n goes into compress2 as the buffer's capacity and comes back as the compressed size. The
  // result is a zlib stream, the form IDAT needs, not gzip as in Compactar.
  uLongf n = compressBound(uLong(linhas.size()));
  std::string idat(n, '\0');
  if (compress2(reinterpret_cast<Bytef*>(idat.data()), &n,
                reinterpret_cast<const Bytef*>(linhas.data()), uLong(linhas.size()), 9) != Z_OK)
    throw std::runtime_error("zlib: compress2");
  idat.resize(n);

  // Appends one PNG chunk: the length counts the data alone, while the CRC covers the type and the
  // data.
  auto bloco = [](std::string& png, const char* tipo, const std::string& dados) {
    Anexar32(png, uint32_t(dados.size()));
    std::string corpo = std::string(tipo, 4) + dados;
    png += corpo;
    Anexar32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(corpo.data()),
                                 uInt(corpo.size()))));
  };
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  Anexar32(ihdr, uint32_t(largura));
  Anexar32(ihdr, uint32_t(altura));
  // The explicit length keeps the zero bytes; without it the string would stop after two.
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  bloco(png, "IHDR", ihdr);
  bloco(png, "IDAT", idat);
  bloco(png, "IEND", "");
  return png;
}

std::string GerarBmp(int largura, int altura, uint32_t rgb) {
  // BMP rows are padded to a multiple of four bytes: width 3 needs 9 and takes 12, width 4 needs
  // 12 and stays there.
  int linha = (largura * 3 + 3) / 4 * 4;
  uint32_t tamanhoImagem = uint32_t(linha * altura);
  std::string b = "BM";
  // The pixels start at byte 54, after a 14-byte file header and a 40-byte information header.
  Anexar32le(b, 54 + tamanhoImagem);
  Anexar32le(b, 0);
  Anexar32le(b, 54);
  Anexar32le(b, 40);
  Anexar32le(b, uint32_t(largura));
  // A positive height means that rows are stored from the bottom up, which makes no difference to
  // a picture of one colour.
  Anexar32le(b, uint32_t(altura));
  Anexar16le(b, 1);
  Anexar16le(b, 24);
  Anexar32le(b, 0);  // BI_RGB
  Anexar32le(b, tamanhoImagem);
  Anexar32le(b, 2835);
  Anexar32le(b, 2835);
  Anexar32le(b, 0);
  Anexar32le(b, 0);
  for (int y = 0; y < altura; ++y) {
    std::string l;
    for (int x = 0; x < largura; ++x) {
      // BMP wants blue first, the lowest byte of rgb, the reverse of the order in GerarPng.
      l += char(rgb);
      l += char(rgb >> 8);
      l += char(rgb >> 16);
    }
    l.resize(size_t(linha), '\0');
    b += l;
  }
  return b;
}

// A 32x32 grey baseline JPEG: one component, quantisation 1, and Huffman
// tables with just the symbols it needs (DC categories 10 and 0, AC end of
// block), so every block is its DC value and an end-of-block code.
std::string JpegPadrao() {
  std::string j("\xff\xd8", 2);
  // A segment's length counts its own two bytes but not the marker.
  auto segmento = [&j](unsigned char marcador, const std::string& dados) {
    j += char(0xff);
    j += char(marcador);
    j += char((dados.size() + 2) >> 8);
    j += char((dados.size() + 2) & 0xff);
    j += dados;
  };
  segmento(0xdb, std::string(1, '\0') + std::string(64, '\x01'));
  segmento(0xc0, std::string("\x08\x00\x20\x00\x20\x01\x01\x11\x00", 9));
  std::string dc(1, '\x00');
  std::string contagem(16, '\0');
  contagem[1] = 2;  // two codes of two bits: 00 -> category 10, 01 -> category 0
  dc += contagem + std::string("\x0a\x00", 2);
  segmento(0xc4, dc);
  std::string ac(1, '\x10');
  contagem.assign(16, '\0');
  contagem[1] = 1;  // 00 -> end of block
  ac += contagem + std::string(1, '\0');
  segmento(0xc4, ac);
  segmento(0xda, std::string("\x01\x01\x00\x00\x3f\x00", 6));

  std::string dados;
  uint32_t acumulado = 0;
  int bits = 0;
  // Writes the n low bits of valor, highest first, and keeps an unfinished byte for the next call.
  auto escrever = [&](uint32_t valor, int n) {
    for (int i = n - 1; i >= 0; --i) {
      acumulado = (acumulado << 1) | ((valor >> i) & 1);
      if (++bits == 8) {
        dados += char(acumulado);
        // In scan data an 0xff byte must be followed by a zero, or a decoder would read it as a
        // marker.
        if ((acumulado & 0xff) == 0xff) dados += '\0';
        acumulado = 0;
        bits = 0;
      }
    }
  };
  // A flat 8x8 block has a DC of eight times its level: 8 * 88 = 704, which lies within category
  // 10 (512 to 1023) and, being positive, is written as its plain ten bits.
  const uint32_t dcValor = 8 * (216 - 128);  // grey 216 after level shift, category 10
  escrever(0b00, 2);
  escrever(dcValor, 10);
  escrever(0b00, 2);
  // DC is coded as the difference from the block before, so the other 15 of the 16 blocks write
  // category 0 with no value bits. The scan comes to 14 + 15 * 4 = 74 bits, then filled with ones
  // up to 80.
  for (int bloco = 1; bloco < 16; ++bloco) {
    escrever(0b01, 2);
    escrever(0b00, 2);
  }
  while (bits != 0) escrever(1, 1);
  j += dados;
  j += std::string("\xff\xd9", 2);
  return j;
}

// Writes the local entries and collects the central directory in the same pass, so both headers of
// an entry carry the same CRC, sizes and time. Names must not be empty, since nome.back() is read.
std::string GerarZip(const std::vector<std::pair<std::string, std::string>>& arquivos) {
  std::string zip, central;
  for (const auto& [nome, conteudo] : arquivos) {
    uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(conteudo.data()),
                                  uInt(conteudo.size())));
    // Taken before the local header is appended, because the central record has to point at that
    // header.
    uint32_t posicao = uint32_t(zip.size());
    // A fixed stamp, 2024-01-01 12:00 in the packed DOS form, so equal contents give identical
    // archives.
    const uint32_t hora = (12 << 11), data = ((2024 - 1980) << 9) | (1 << 5) | 1;
    Anexar32le(zip, 0x04034b50);
    Anexar16le(zip, 10);
    Anexar16le(zip, 0x0800);  // names in UTF-8
    Anexar16le(zip, 0);       // stored
    Anexar16le(zip, hora);
    Anexar16le(zip, data);
    Anexar32le(zip, crc);
    // Compressed and plain size are equal because the entries are stored.
    Anexar32le(zip, uint32_t(conteudo.size()));
    Anexar32le(zip, uint32_t(conteudo.size()));
    Anexar16le(zip, uint32_t(nome.size()));
    Anexar16le(zip, 0);
    zip += nome;
    zip += conteudo;

    Anexar32le(central, 0x02014b50);
    Anexar16le(central, 20);
    Anexar16le(central, 10);
    Anexar16le(central, 0x0800);
    Anexar16le(central, 0);
    Anexar16le(central, hora);
    Anexar16le(central, data);
    Anexar32le(central, crc);
    Anexar32le(central, uint32_t(conteudo.size()));
    Anexar32le(central, uint32_t(conteudo.size()));
    Anexar16le(central, uint32_t(nome.size()));
    Anexar16le(central, 0);
    Anexar16le(central, 0);
    Anexar16le(central, 0);
    Anexar16le(central, 0);
    // A name ending in '/' is a folder and gets the DOS directory attribute.
    Anexar32le(central, nome.back() == '/' ? 0x10 : 0);
    Anexar32le(central, posicao);
    central += nome;
  }
  uint32_t inicioCentral = uint32_t(zip.size());
  zip += central;
  Anexar32le(zip, 0x06054b50);
  Anexar16le(zip, 0);
  Anexar16le(zip, 0);
  Anexar16le(zip, uint32_t(arquivos.size()));
  Anexar16le(zip, uint32_t(arquivos.size()));
  Anexar32le(zip, uint32_t(central.size()));
  Anexar32le(zip, inicioCentral);
  Anexar16le(zip, 0);
  return zip;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DiasCivis(int a, int m, int d) {
  // January and February count as months of the year before. For 1970-01-01 this gives year 1969,
  // era 4, year 369 of the era and day 306; 584388 + 135080 - 719468 = 0.
  a -= m <= 2;
  // Rounds down for negative years too, where plain division would round towards zero.
  const int64_t era = (a >= 0 ? a : a - 399) / 400;
  const int64_t ano = a - era * 400;
  // From March on, each five months hold 153 days, so this formula gives the days before a month
  // without a table.
  const int64_t diaAno = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t diaEra = ano * 365 + ano / 4 - ano / 100 + diaAno;
  return era * 146097 + diaEra - 719468;
}

std::string DataCivil(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t diaEra = z - era * 146097;
  // Takes out the leap days gathered so far, so that dividing by 365 cannot run past the year's
  // end. Day 11016 is day 146096 of era 4: year 399, day 365, month index 11, which is 2000-02-29.
  const int64_t ano = (diaEra - diaEra / 1460 + diaEra / 36524 - diaEra / 146096) / 365;
  const int64_t diaAno = diaEra - (365 * ano + ano / 4 - ano / 100);
  const int64_t mp = (5 * diaAno + 2) / 153;
  const int d = static_cast<int>(diaAno - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int a = static_cast<int>(ano + era * 400 + (m <= 2));
  char t[16];
  std::snprintf(t, sizeof t, "%04d-%02d-%02d", a, m, d);
  return t;
}

bool LerDia(const std::string& texto, int64_t& dias) {
  int a, m, d;
  // Reads the date at the front and ignores what follows, so "2024-01-02 10:00:00" gives its day.
  // On false, dias is left as it was.
  if (texto.size() < 10 || std::sscanf(texto.c_str(), "%4d-%2d-%2d", &a, &m, &d) != 3) return false;
  dias = DiasCivis(a, m, d);
  return true;
}

std::string AgoraIso() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[32];
  // The milliseconds are literal zeros, since time() counts whole seconds.
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S.000Z", &tm);
  return b;
}

}  // namespace devserver
