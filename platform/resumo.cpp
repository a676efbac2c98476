/*
 * Takes a digest through OpenSSL in a single call, then spells its raw bytes as hex text.
 */
#include "resumo.h"

#include <openssl/evp.h>

namespace {

const EVP_MD* Algoritmo(TResumo tipo) {
  switch (tipo) {
    case TResumo::MD5: return EVP_md5();
    case TResumo::SHA1: return EVP_sha1();
    case TResumo::SHA256: return EVP_sha256();
  }
  return nullptr;
}

}  // namespace

std::string Hexadecimal(std::string_view bytes, bool maiusculas) {
  const char* digitos = maiusculas ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string r;
  r.reserve(bytes.size() * 2);
  // Unsigned, because a negative char would index before the digit table; byte 0xAF gives 10, then
  // 15: "af".
  for (unsigned char c : bytes) {
    r += digitos[c >> 4];
    r += digitos[c & 15];
  }
  return r;
}

std::string ResumoHex(TResumo tipo, std::string_view dados, bool maiusculas) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (EVP_Digest(dados.data(), dados.size(), md, &n, Algoritmo(tipo), nullptr) != 1) return "";
  // Only the first n bytes of md were filled: 16 for MD5, so 32 digits.
  return Hexadecimal(std::string_view(reinterpret_cast<const char*>(md), n), maiusculas);
}
