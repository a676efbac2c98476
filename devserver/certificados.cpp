/*
 * Builds a small test certificate hierarchy with OpenSSL and writes it to a folder.
 * GerarCertificadosTeste loads the providers, makes the CA first because the server's and two
 * companies' certificates are signed with its key, and returns the paths and passwords. Each
 * certificate goes through NovoCert, and each company through Empresa, which writes one key pair
 * as PEM and as two PKCS#12 files. OpenSSL objects and files are held by smart pointers, so an
 * exception from Falhar on the way leaks none of those. The CA's key is held in memory only and is
 * gone after the call, so a later run starts a new hierarchy.
 */
#include "certificados.h"

#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace devserver {

namespace {

// One deleter for four C types: the overload is picked by the pointer's type, so each unique_ptr
// frees with the function that belongs to it.
struct TLibera {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(PKCS12* p) const { PKCS12_free(p); }
  void operator()(FILE* f) const { std::fclose(f); }
};
using TChave = std::unique_ptr<EVP_PKEY, TLibera>;
using TCert = std::unique_ptr<X509, TLibera>;

// Reports the oldest entry of OpenSSL's error queue and empties the rest, so that a later failure
// does not show a stale reason.
[[noreturn]] void Falhar(const std::string& oque) {
  char b[256] = {0};
  ERR_error_string_n(ERR_get_error(), b, sizeof b);
  ERR_clear_error();
  throw std::runtime_error("certificados de teste: " + oque + ": " + b);
}

// Providers are loaded once per process. The legacy one supplies RC2-40; when it is absent the
// error is dropped here, and the old-format PKCS#12 in Empresa fails with its own message. Loading
// a provider by hand turns off the automatic load of the default one, hence both.
void Providers() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    OSSL_PROVIDER_load(nullptr, "default");
    if (!OSSL_PROVIDER_load(nullptr, "legacy")) ERR_clear_error();
  });
}

TChave NovaChave() {
  TChave k(EVP_RSA_gen(2048));
  if (!k) Falhar("chave RSA");
  return k;
}

// The context names the certificate and its issuer because some values are computed from them:
// "hash" digests the subject's public key, which must therefore be set before. X509_add_ext stores
// a copy, so the extension made here is freed here.
void Extensao(X509* cert, X509* emissor, int nid, const char* valor) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, emissor, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
  if (!ext) Falhar("extensão");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null emissor or chaveEmissor makes the certificate self-signed: its own subject becomes the
// issuer and its own key signs. san is left out when null.
TCert NovoCert(EVP_PKEY* chave, const std::string& cn, const std::string& org, X509* emissor, EVP_PKEY* chaveEmissor,
               bool ca, const char* san = nullptr) {
  TCert c(X509_new());
  // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(c.get(), 2);
  unsigned char serial[16];
  RAND_bytes(serial, sizeof serial);
  // With the top bit clear the positive number needs no leading zero byte in DER, so the serial
  // takes at most 16 bytes.
  serial[0] &= 0x7F;
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(c.get()));
  BN_free(bn);
  // Valid from a day ago, so that a client whose clock runs a little behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(c.get()), -24 * 3600);
  X509_gmtime_adj(X509_getm_notAfter(c.get()), 365L * 24 * 3600);
  X509_set_pubkey(c.get(), chave);
  X509_NAME* nome = X509_get_subject_name(c.get());
  for (const auto& [campo, valor] : {std::pair<const char*, std::string>{"C", "BR"}, {"O", org}, {"CN", cn}})
    if (!X509_NAME_add_entry_by_txt(nome, campo, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(valor.c_str()),
                                    -1, -1, 0))
      Falhar(std::string("campo ") + campo + " do certificado");
  // Must come after the subject is filled in, since a self-signed certificate copies its own
  // subject as issuer.
  X509* quem = emissor ? emissor : c.get();
  X509_set_issuer_name(c.get(), X509_get_subject_name(quem));
  Extensao(c.get(), quem, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
  Extensao(c.get(), quem, NID_key_usage,
           ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment,nonRepudiation");
  Extensao(c.get(), quem, NID_subject_key_identifier, "hash");
  if (!ca) Extensao(c.get(), quem, NID_ext_key_usage, "serverAuth,clientAuth");
  if (san) Extensao(c.get(), quem, NID_subject_alt_name, san);
  // Signing comes last: the signature covers the names, dates, key and extensions, and a change
  // after it would make it invalid.
  if (!X509_sign(c.get(), chaveEmissor ? chaveEmissor : chave, EVP_sha256())) Falhar("assinatura do certificado");
  return c;
}

// escrever returns 1 on success, as the OpenSSL writers used here do. The mode is replaced, not
// added to, so group and others end with no access.
void Gravar(const std::string& caminho, const std::function<int(FILE*)>& escrever) {
  std::unique_ptr<FILE, TLibera> f(std::fopen(caminho.c_str(), "wb"));
  if (!f || escrever(f.get()) != 1) Falhar("gravar " + caminho);
  fs::permissions(caminho, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

// The 57 characters leave out I, O, l, 0 and 1, which are easy to confuse. A byte of 200 gives 200
// % 57 = 29, the letter "f".
std::string SenhaAleatoria() {
  static const char* letras = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  unsigned char b[20];
  RAND_bytes(b, sizeof b);
  std::string s;
  for (unsigned char c : b) s += letras[c % 57];
  return s;
}

TCertificadoEmpresa Empresa(const std::string& pasta, const std::string& nome, const std::string& cnpj,
                            const std::string& razao, X509* ca, EVP_PKEY* chaveCa) {
  TCertificadoEmpresa r;
  r.cnpj = cnpj;
  r.senha = SenhaAleatoria();
  TChave chave = NovaChave();
  // A CN holds at most 64 characters: the name is cut, the CNPJ always fits.
  std::string nome64 = razao.substr(0, std::min<size_t>(razao.size(), 40));
  while (!nome64.empty() && (static_cast<unsigned char>(nome64.back()) & 0xC0) == 0x80) nome64.pop_back();
  // The loop above drops trailing continuation bytes and this drops their lead byte, so no half
  // UTF-8 character remains. With 40 bytes of name, ":" and a 14-digit CNPJ the CN has 55.
  if (!nome64.empty() && (static_cast<unsigned char>(nome64.back()) & 0xC0) == 0xC0) nome64.pop_back();
  TCert cert = NovoCert(chave.get(), nome64 + ":" + cnpj, nome64, ca, chaveCa, false);
  r.certPem = pasta + "/" + nome + ".pem";
  r.chavePem = pasta + "/" + nome + ".key";
  Gravar(r.certPem, [&](FILE* f) { return PEM_write_X509(f, cert.get()); });
  Gravar(r.chavePem,
         [&](FILE* f) { return PEM_write_PrivateKey(f, chave.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  // The stack only borrows the CA, which the caller owns; sk_X509_free below releases the list and
  // not its element. For the self-signed company it stays empty.
  STACK_OF(X509)* cadeia = sk_X509_new_null();
  if (ca) sk_X509_push(cadeia, ca);
  std::unique_ptr<PKCS12, TLibera> moderno(PKCS12_create(r.senha.c_str(), razao.c_str(), chave.get(), cert.get(),
                                                         cadeia, NID_aes_256_cbc, NID_aes_256_cbc, 2048, 2048, 0));
  // The MAC count of -1 makes PKCS12_create leave out the MAC; PKCS12_set_mac then adds one with
  // SHA-1 for readers of the old format.
  std::unique_ptr<PKCS12, TLibera> legado(PKCS12_create(r.senha.c_str(), razao.c_str(), chave.get(), cert.get(),
                                                        cadeia, NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                                                        NID_pbe_WithSHA1And40BitRC2_CBC, 2048, -1, 0));
  sk_X509_free(cadeia);
  if (!moderno) Falhar("PKCS#12");
  if (!legado) Falhar("PKCS#12 legado (provider legacy do OpenSSL)");
  if (!PKCS12_set_mac(legado.get(), r.senha.c_str(), -1, nullptr, 0, 2048, EVP_sha1())) Falhar("MAC SHA-1");
  r.pfx = pasta + "/" + nome + ".pfx";
  r.pfxLegado = pasta + "/" + nome + "-legado.pfx";
  Gravar(r.pfx, [&](FILE* f) { return i2d_PKCS12_fp(f, moderno.get()); });
  Gravar(r.pfxLegado, [&](FILE* f) { return i2d_PKCS12_fp(f, legado.get()); });
  return r;
}

}  // namespace

TCertificadosTeste GerarCertificadosTeste(const std::string& pasta, const std::string& cnpjEmpresa,
                                          const std::string& razaoSocial) {
  Providers();
  fs::create_directories(pasta);
  TCertificadosTeste r;
  r.pasta = pasta;
  TChave chaveCa = NovaChave();
  TCert ca = NovoCert(chaveCa.get(), "AC de Teste do pdv-devserver", "pdv-devserver", nullptr, nullptr, true);
  r.caPem = pasta + "/ca.pem";
  Gravar(r.caPem, [&](FILE* f) { return PEM_write_X509(f, ca.get()); });
  TChave chaveServidor = NovaChave();
  TCert servidor = NovoCert(chaveServidor.get(), "127.0.0.1", "pdv-devserver", ca.get(), chaveCa.get(), false,
                            "IP:127.0.0.1,DNS:localhost");
  r.servidorPem = pasta + "/servidor.pem";
  r.servidorChave = pasta + "/servidor.key";
  Gravar(r.servidorPem, [&](FILE* f) { return PEM_write_X509(f, servidor.get()); });
  Gravar(r.servidorChave,
         [&](FILE* f) { return PEM_write_PrivateKey(f, chaveServidor.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  r.empresa = Empresa(pasta, "empresa", cnpjEmpresa, razaoSocial, ca.get(), chaveCa.get());
  r.outraEmpresa = Empresa(pasta, "outra", "11444777000161", "OUTRA EMPRESA DE TESTE LTDA", ca.get(), chaveCa.get());
  // No issuer is given, so this one signs itself: same CNPJ and name as empresa, but it does not
  // chain to the CA.
  r.foraDaCadeia = Empresa(pasta, "fora", cnpjEmpresa, razaoSocial, nullptr, nullptr);
  return r;
}

}  // namespace devserver
