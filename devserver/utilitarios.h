// Small routines of the stand-in back end: encodings, hashes, gzip, the
// signing key of the update file and the tiny support files it serves.
// Tests use them too (to unpack a download, to check a signature).
#ifndef DEVSERVER_UTILITARIOS_H
#define DEVSERVER_UTILITARIOS_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver {

std::string Base64(std::string_view dados);
std::string Base64Url(std::string_view dados);  // URL alphabet, no padding
// Standard or URL alphabet, padding optional; false on any other character.
bool Base64Decodificar(std::string_view texto, std::string& saida);

// The bytes in hex, two digits a byte, lower case unless asked for upper.
std::string Hexadecimal(std::string_view bytes, bool maiusculas = false);
std::string Md5Hex(std::string_view texto);          // lower-case hexadecimal
std::string Sha1Hex(std::string_view texto);         // upper case, as the NFC-e QR code writes it
std::string HmacSha256(std::string_view chave, std::string_view dados);
std::string BytesAleatorios(size_t n);               // from OpenSSL's generator
std::string HexAleatorio(size_t bytes);              // lower-case hexadecimal
// Constant-time comparison of two secrets.
bool IguaisSeguro(std::string_view a, std::string_view b);

std::string Minusculas(std::string_view s);
std::string Aparar(std::string_view s);

// gzip member of the whole text; Descompactar also reads several members
// and fails (false) on a truncated or damaged stream.
std::string Compactar(std::string_view dados);
bool Descompactar(std::string_view gz, std::string& saida);

// Ed25519 key pair of the update signature.
class TChaveAssinatura {
 public:
  // Reads a PEM private key from the file; false when it cannot.
  bool Carregar(const std::string& arquivo);
  void Gerar();
  bool Gravar(const std::string& arquivo) const;   // PEM, mode 0600
  std::string Assinar(std::string_view dados) const;  // raw 64-byte signature
  std::string ChavePublicaDer() const;               // SubjectPublicKeyInfo
  bool Valida() const { return chave_ != nullptr; }

  // Checks a raw signature against a DER SubjectPublicKeyInfo.
  static bool Verificar(std::string_view chavePublicaDer, std::string_view dados,
                        std::string_view assinatura);

 private:
  std::shared_ptr<void> chave_;  // EVP_PKEY
};

// The update's signature file: "versao=<v>\nassinatura=<base64>\n", the
// signature over "pdv-atualizacao\n" + v + "\n" + SHA-256 hex of the file +
// "\n", so that the version and the content are signed together.
std::string Sha256Hex(std::string_view dados);
std::string ManifestoAtualizacao(const TChaveAssinatura& chave, const std::string& versao,
                                 std::string_view conteudo);

// Generated files: a PNG of one colour with a darker border, a 24-bit BMP,
// a baseline JPEG, a zip archive of stored entries.
std::string GerarPng(int largura, int altura, uint32_t rgb);
std::string GerarBmp(int largura, int altura, uint32_t rgb);
std::string JpegPadrao();
std::string GerarZip(const std::vector<std::pair<std::string, std::string>>& arquivos);

// Now in UTC as "yyyy-mm-ddThh:nn:ss.000Z", the stamp of the server's records.
std::string AgoraIso();

// Days: "yyyy-mm-dd" as days since 1970-01-01 (false when it does not
// read), and such a day as "yyyy-mm-dd".
bool LerDia(const std::string& texto, int64_t& dias);
std::string DataCivil(int64_t dias);

}  // namespace devserver

#endif
