// The enveloped signature of infNFe with xmlsec (OpenSSL back end), and its
// verification for whoever receives a document.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/list.h>
#include <xmlsec/templates.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>

#include "nfe.h"
#include "nfe.xml.h"

namespace nfe {

namespace {

// libxml2 wants unsigned characters; only the type changes, so the pointer lives no longer than
// the string it came from.
const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// Built on first use. AssinarNFe and VerificarAssinatura hold it from before the parse until they
// return, so one document at a time goes through xmlsec.
std::mutex& TravaXmlsec() {
  static std::mutex m;
  return m;
}

// Once per process: OpenSSL's default and legacy providers (old PKCS#12
// files are RC2/3DES), then xmlsec with no line breaks of its own, so the
// signed document has nothing between its tags.
void IniciarXmlsec() {
  // The lambda returns normally even when the setup fails, so the flag counts as done and nothing
  // is tried again; erro keeps the message for every later call.
  static std::once_flag uma;
  static std::string erro;
  std::call_once(uma, [] {
    // Loading any provider by hand switches off OpenSSL's automatic loading of the default one, so
    // both are asked for. A missing legacy provider is tolerated: only its queued error is
    // dropped.
    OSSL_PROVIDER_load(nullptr, "default");
    if (!OSSL_PROVIDER_load(nullptr, "legacy")) ERR_clear_error();
    xmlInitParser();
    // A program that also verifies (the stand-in authority in a test) may
    // have set xmlsec up already.
    if (xmlSecTransformIdsGet()->id == xmlSecTransformIdListId) {
      xmlSecSetDefaultLineFeed(X(""));
      xmlSecBase64SetDefaultLineSize(1 << 20);
      return;
    }
    if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0) {
      erro = "Falha ao iniciar a biblioteca de assinatura";
      return;
    }
    xmlSecSetDefaultLineFeed(X(""));
    xmlSecBase64SetDefaultLineSize(1 << 20);  // one line: no breaks inside the certificate
  });
  // Thrown out here and not inside the lambda: an exception leaving call_once would reset the flag
  // and run the setup again on the next call.
  if (!erro.empty()) throw ENFe(erro);
}

// Gives the oldest queued error as text and empties the queue, so that leftovers don't show up in
// a later, unrelated message. Empty when nothing was queued.
std::string ErroOpenSSL() {
  unsigned long e = ERR_get_error();
  ERR_clear_error();
  if (!e) return "";
  char b[256];
  ERR_error_string_n(e, b, sizeof b);
  return b;
}

// ok tells only whether the file opened: an empty file gives ok with an empty string, which LerPfx
// has to test for itself.
std::string LerArquivo(const std::string& caminho, bool& ok) {
  std::ifstream f(caminho, std::ios::binary);
  ok = static_cast<bool>(f);
  return ok ? std::string(std::istreambuf_iterator<char>(f), {}) : std::string();
}

// Runs a PEM writer against a memory BIO. The bytes belong to the BIO, so they are copied before
// BIO_free; a writer that fails gives an empty string.
std::string PemDe(int (*escrever)(BIO*, void*), void* objeto) {
  BIO* bio = BIO_new(BIO_s_mem());
  std::string r;
  if (escrever(bio, objeto) == 1) {
    char* dados = nullptr;
    long n = BIO_get_mem_data(bio, &dados);
    r.assign(dados, static_cast<size_t>(n));
  }
  BIO_free(bio);
  return r;
}

// No cipher and no passphrase are passed, so the key comes out as unencrypted PEM.
int EscreverChave(BIO* b, void* k) {
  return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0, nullptr, nullptr);
}
int EscreverCert(BIO* b, void* c) { return PEM_write_bio_X509(b, static_cast<X509*>(c)); }

struct TCertificado {
  std::string chavePem, certPem;
};

// The key and its certificate from a PKCS#12 file, as PEM in memory.
TCertificado LerPfx(const std::string& arquivo, const std::string& senha) {
  bool ok;
  std::string dados = LerArquivo(arquivo, ok);
  if (!ok || dados.empty()) throw ENFe("Certificado não encontrado: " + arquivo);
  // d2i_PKCS12 moves the pointer it is given past what it read, hence a separate variable.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(dados.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size()));
  if (!p12) {
    ERR_clear_error();
    throw ENFe("Arquivo de certificado inválido (não é PKCS#12): " + arquivo);
  }
  // Checked before parsing so that a wrong password gets its own message instead of the general
  // failure below.
  if (!PKCS12_verify_mac(p12, senha.c_str(), static_cast<int>(senha.size()))) {
    PKCS12_free(p12);
    ERR_clear_error();
    throw ENFe("Senha do certificado inválida");
  }
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  // The key and certificate come back as objects of their own, to be freed here, so p12 can go at
  // once. The null last argument leaves out further certificates in the file.
  int parse = PKCS12_parse(p12, senha.c_str(), &chave, &cert, nullptr);
  PKCS12_free(p12);
  if (!parse) {
    std::string e = ErroOpenSSL();
    throw ENFe("Não foi possível ler o certificado (" + (e.empty() ? std::string("cifra não suportada") : e) + ")");
  }
  TCertificado r;
  // Either object may be null when the file lacks it. Its PEM then stays empty, and the test
  // further down throws after both have been freed.
  if (chave) r.chavePem = PemDe(EscreverChave, chave);
  if (cert) r.certPem = PemDe(EscreverCert, cert);
  EVP_PKEY_free(chave);
  X509_free(cert);
  if (r.chavePem.empty() || r.certPem.empty()) throw ENFe("Certificado sem chave privada ou sem certificado");
  return r;
}

// Looks at direct children only and gives the first element with that local name, whatever its
// namespace. A null parent gives null, so a document without a root needs no test of its own.
xmlNodePtr Filho(xmlNodePtr pai, const char* nome) {
  for (xmlNodePtr n = pai ? pai->children : nullptr; n; n = n->next)
    if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, X(nome))) return n;
  return nullptr;
}

// Marks infNFe's Id as an XML ID, so that "#NFe..." points to it; gives the Id.
std::string MarcarId(xmlDocPtr doc, xmlNodePtr infNFe) {
  xmlAttrPtr attr = xmlHasProp(infNFe, X("Id"));
  if (!attr) throw ENFe("infNFe sem Id");
  xmlChar* valor = xmlNodeListGetString(doc, attr->children, 1);
  std::string id = valor ? reinterpret_cast<const char*>(valor) : "";
  xmlFree(valor);
  // xmlAddID refuses a value that is registered already, so it is called only when the lookup
  // finds nothing.
  if (!xmlGetID(doc, X(id.c_str()))) xmlAddID(nullptr, doc, X(id.c_str()), attr);
  return id;
}

// Lets a unique_ptr destroy the key if something throws before the signature context takes it
// over.
struct TLiberaChave {
  void operator()(xmlSecKeyPtr k) const { xmlSecKeyDestroy(k); }
};

}  // namespace

// The output strings are assigned only after LerPfx has succeeded; when it throws, the caller's
// values stay as they were.
void CertificadoPem(const std::string& arquivo, const std::string& senha, std::string& chavePem, std::string& certPem) {
  IniciarXmlsec();
  TCertificado c = LerPfx(arquivo, senha);
  chavePem = std::move(c.chavePem);
  certPem = std::move(c.certPem);
}

// Builds an empty signature template under the root, then lets xmlsec fill in the digest, the
// signature value and the certificate. Bad input, a document already signed or a failed signature
// throws ENFe.
std::string AssinarNFe(const std::string& texto, const std::string& arquivoPfx, const std::string& senha) {
  IniciarXmlsec();
  TCertificado cert = LerPfx(arquivoPfx, senha);
  std::lock_guard<std::mutex> t(TravaXmlsec());
  xml::TDoc doc = xml::Ler(texto);
  if (!doc) throw ENFe("XML da nota mal formado");
  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
  xmlNodePtr infNFe = Filho(raiz, "infNFe");
  if (!infNFe) throw ENFe("Documento sem infNFe");
  if (Filho(raiz, "Signature")) throw ENFe("Documento já assinado");
  std::string id = MarcarId(doc.get(), infNFe);

  xmlNodePtr assinatura =
      xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
  // Goes last under the root, beside infNFe and not inside it.
  xmlAddChild(raiz, assinatura);
  xmlNodePtr ref = xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr,
                                                   X(("#" + id).c_str()), nullptr);
  // The transforms run in the order they are added: first any enclosing signature is taken out,
  // then the rest is canonicalised into the bytes that are hashed. A verifier repeats the same
  // order.
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformEnvelopedId);
  xmlSecTmplReferenceAddTransform(ref, xmlSecTransformInclC14NId);
  xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
  xmlNodePtr x509 = xmlSecTmplKeyInfoAddX509Data(keyInfo);
  // Only an empty place for the certificate; signing fills it from the certificate attached to the
  // key below.
  xmlSecTmplX509DataAddCertificate(x509);

  std::unique_ptr<xmlSecKey, TLiberaChave> chave(
      xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte*>(cert.chavePem.data()),
                                   static_cast<xmlSecSize>(cert.chavePem.size()), xmlSecKeyDataFormatPem, nullptr,
                                   nullptr, nullptr));
  if (!chave) throw ENFe("Chave privada do certificado ilegível");
  if (xmlSecCryptoAppKeyCertLoadMemory(chave.get(), reinterpret_cast<const xmlSecByte*>(cert.certPem.data()),
                                       static_cast<xmlSecSize>(cert.certPem.size()), xmlSecKeyDataFormatPem) < 0)
    throw ENFe("Certificado ilegível");
  xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(nullptr);
  // The context owns signKey and destroys it with itself, so the unique_ptr must let go or the key
  // would be freed twice.
  ctx->signKey = chave.release();
  int r = xmlSecDSigCtxSign(ctx, assinatura);
  // The results are already written into the document's nodes, so the context can go before the
  // outcome is tested, which also covers the throw.
  xmlSecDSigCtxDestroy(ctx);
  if (r < 0) throw ENFe("Falha ao assinar o documento " + ErroOpenSSL());
  return xml::SemDeclaracao(doc.get());
}

// Text that doesn't parse gives an empty string, which QRCodeNFCe refuses for its offline form.
std::string DigestValue(const std::string& xmlAssinado) {
  xml::TDoc doc = xml::Ler(xmlAssinado);
  if (!doc) return "";
  xml::TBusca busca(doc.get());
  return busca.TextoDe("/n:NFe/ds:Signature/ds:SignedInfo/ds:Reference/ds:DigestValue");
}

// Reports every refusal as false with a reason in erro, turning the ENFe of the helpers into the
// same form. The structure is checked first, the cryptography after. certificadoPem is written
// only when the signature is valid; both pointers may be null.
bool VerificarAssinatura(const std::string& xmlAssinado, const std::vector<std::string>& arquivosCA, std::string* erro,
                         std::string* certificadoPem) {
  auto falha = [&](const std::string& e) {
    if (erro) *erro = e;
    return false;
  };
  try {
    IniciarXmlsec();
  } catch (const ENFe& e) {
    return falha(e.what());
  }
  std::lock_guard<std::mutex> t(TravaXmlsec());
  xml::TDoc doc = xml::Ler(xmlAssinado);
  if (!doc) return falha("XML mal formado");
  xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
  xmlNodePtr infNFe = Filho(raiz, "infNFe");
  if (!infNFe) return falha("Documento sem infNFe");
  std::string id;
  try {
    id = MarcarId(doc.get(), infNFe);
  } catch (const ENFe& e) {
    return falha(e.what());
  }
  xmlNodePtr assinatura = xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs);
  if (!assinatura) return falha("Documento sem assinatura");
  // What is signed must be this infNFe and nothing else.
  xml::TBusca busca(doc.get());
  auto refs = busca.Todos("/n:NFe/ds:Signature/ds:SignedInfo/ds:Reference");
  if (refs.size() != 1) return falha("A assinatura deve ter uma referência");
  xmlChar* uri = xmlGetProp(refs[0], X("URI"));
  // A missing URI gives null and counts as wrong. Only the exact "#" plus Id passes.
  bool uriCerta = uri && std::string(reinterpret_cast<const char*>(uri)) == "#" + id;
  xmlFree(uri);
  if (!uriCerta) return falha("A assinatura não se refere ao infNFe");

  xmlSecKeysMngrPtr gerente = xmlSecKeysMngrCreate();
  if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente) < 0) {
    if (gerente) xmlSecKeysMngrDestroy(gerente);
    return falha("Falha ao preparar a verificação");
  }
  // These files are the trust anchors for the signer's certificate; one that can't be loaded ends
  // the verification instead of being skipped.
  for (const auto& ca : arquivosCA) {
    if (xmlSecCryptoAppKeysMngrCertLoad(gerente, ca.c_str(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0) {
      xmlSecKeysMngrDestroy(gerente);
      return falha("Certificado de confiança ilegível: " + ca);
    }
  }
  xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(gerente);
  // Once a transform is enabled, the context accepts just the enabled ones, so a document signed
  // with RSA-SHA256, for example, is refused. The list has to match what AssinarNFe writes.
  xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformInclC14NId);
  xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformRsaSha1Id);
  xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformEnvelopedId);
  xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformInclC14NId);
  xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformSha1Id);
  int r = xmlSecDSigCtxVerify(ctx, assinatura);
  // A non-negative return only says that the processing ran to its end; the verdict is in status,
  // so both are needed.
  bool valida = r >= 0 && ctx->status == xmlSecDSigStatusSucceeded;
  if (valida && certificadoPem && ctx->signKey) {
    // The certificate belongs to the context's key, so it is copied out as PEM before the context
    // is destroyed.
    xmlSecKeyDataPtr dados = xmlSecKeyGetData(ctx->signKey, xmlSecOpenSSLKeyDataX509Id);
    X509* cert = dados ? xmlSecOpenSSLKeyDataX509GetKeyCert(dados) : nullptr;
    *certificadoPem = cert ? PemDe(EscreverCert, cert) : "";
  }
  xmlSecDSigCtxDestroy(ctx);
  xmlSecKeysMngrDestroy(gerente);
  ERR_clear_error();
  if (!valida) return falha(r < 0 ? "Assinatura ou certificado inválido" : "Assinatura não confere");
  return true;
}

// Looks for 14 digits after the last colon of the subject's common name, then in its serialNumber
// attribute. Gives an empty string when the PEM can't be read or neither place has exactly 14.
std::string CNPJDoCertificado(const std::string& certificadoPem) {
  BIO* bio = BIO_new_mem_buf(certificadoPem.data(), static_cast<int>(certificadoPem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!cert) {
    ERR_clear_error();
    return "";
  }
  auto campo = [&](int nid) {
    // Zeroed so that an attribute missing from the subject reads as an empty string.
    char b[512] = {0};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), nid, b, sizeof b);
    return std::string(b);
  };
  auto digitos = [](const std::string& s) {
    std::string r;
    for (char c : s)
      if (c >= '0' && c <= '9') r += c;
    return r;
  };
  std::string cn = campo(NID_commonName);
  std::string cnpj;
  // The last colon counts, as the name itself may hold one: "LOJA A:B:12345678000195" gives
  // 12345678000195. An 11-digit number there fails the size test and leads to serialNumber.
  size_t dois = cn.rfind(':');
  if (dois != std::string::npos) cnpj = digitos(cn.substr(dois + 1));
  if (cnpj.size() != 14) cnpj = digitos(campo(NID_serialNumber));
  X509_free(cert);
  return cnpj.size() == 14 ? cnpj : "";
}

}  // namespace nfe
