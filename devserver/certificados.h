// Test certificates made at start: a CA, the tax authority's TLS server
// certificate for 127.0.0.1, and e-CNPJ-like certificates of a company (its
// CNPJ after ":" in the subject's CN) as PKCS#12 files in a modern (AES) and
// an old (3DES/RC2) encryption, with a random password. Never stored in the
// repository: written to a folder of the caller's.
#ifndef DEVSERVER_CERTIFICADOS_H
#define DEVSERVER_CERTIFICADOS_H

#include <string>

namespace devserver {

struct TCertificadoEmpresa {
  std::string cnpj;
  std::string pfx;        // AES-256 (OpenSSL 3's default)
  std::string pfxLegado;  // 3DES key, RC2-40 certificate, SHA-1 MAC
  std::string certPem, chavePem;  // the same certificate and key as PEM files
  std::string senha;
};

struct TCertificadosTeste {
  std::string pasta;
  std::string caPem;                        // trust this to reach the server
  std::string servidorPem, servidorChave;   // 127.0.0.1 / localhost
  TCertificadoEmpresa empresa;              // the demo company
  TCertificadoEmpresa outraEmpresa;         // another CNPJ, same CA
  TCertificadoEmpresa foraDaCadeia;         // the demo CNPJ, self-signed
};

// Makes every file under pasta (created when missing). Throws
// std::runtime_error when OpenSSL fails.
TCertificadosTeste GerarCertificadosTeste(const std::string& pasta, const std::string& cnpjEmpresa,
                                          const std::string& razaoSocial);

}  // namespace devserver

#endif
