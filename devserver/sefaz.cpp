/*
 * Runs a local HTTPS server that answers as the tax authority's NF-e services do: status,
 * authorisation and the lookup of a receipt. Atender takes each request, applies a scripted mode
 * queued through Controlar (delay, fault, forced status) and calls the service. Autorizacao
 * validates the batch, cuts the document out of it, lets Verificar run the checks and records the
 * outcome in recebidos. TEstado holds what the handler threads share, so the service methods run
 * with its mutex held. Iniciar must come before a URL is used, and Parar must wake waiting
 * handlers before it joins the server's thread.
 */
#include "sefaz.h"

#include <httplib.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/list.h>
#include <xmlsec/transforms.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/x509.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "utilitarios.h"

namespace devserver {

using ojson = nlohmann::ordered_json;

namespace {

const char* const NS_NFE = "http://www.portalfiscal.inf.br/nfe";
const char* const WSDL = "http://www.portalfiscal.inf.br/nfe/wsdl/";
const char* const VER_APLIC = "pdv-devserver";

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// ------------------------------------------------------------- XML helpers
struct TLiberaDoc {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using TDoc = std::unique_ptr<xmlDoc, TLiberaDoc>;

TDoc Ler(const std::string& t) {
  return TDoc(xmlReadMemory(t.data(), static_cast<int>(t.size()), "sefaz.xml", "UTF-8", XML_PARSE_NONET));
}

// A missing node reads as an empty text, so checks can compare fields without testing each node
// first. For an attribute it gives the value, which Verificar uses for Id.
std::string Conteudo(xmlNodePtr n) {
  if (!n) return "";
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

struct TXPath {
  xmlXPathContextPtr ctx;
  explicit TXPath(xmlDocPtr d) : ctx(xmlXPathNewContext(d)) {
    xmlXPathRegisterNs(ctx, X("n"), X(NS_NFE));
    xmlXPathRegisterNs(ctx, X("ds"), X("http://www.w3.org/2000/09/xmldsig#"));
  }
  ~TXPath() { xmlXPathFreeContext(ctx); }
  std::vector<xmlNodePtr> Todos(const std::string& e) {
    std::vector<xmlNodePtr> r;
    xmlXPathObjectPtr o = xmlXPathEvalExpression(X(e.c_str()), ctx);
    if (o && o->nodesetval)
      for (int i = 0; i < o->nodesetval->nodeNr; ++i) r.push_back(o->nodesetval->nodeTab[i]);
    xmlXPathFreeObject(o);
    return r;
  }
  xmlNodePtr Um(const std::string& e) {
    auto r = Todos(e);
    return r.empty() ? nullptr : r[0];
  }
  std::string Texto(const std::string& e) { return Conteudo(Um(e)); }
};

std::string Serializar(xmlDocPtr d, xmlNodePtr n) {
  xmlBufferPtr b = xmlBufferCreate();
  xmlNodeDump(b, d, n, 0, 0);
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(b)), static_cast<size_t>(xmlBufferLength(b)));
  xmlBufferFree(b);
  return s;
}

void ColetarErro(void* ctx, const char* formato, ...) {
  // libxml2 calls this printf-style, perhaps several times for one document; ctx is the
  // std::string given when the handler was set. Only the first message is kept, cut to 1023
  // characters, and it ends up in the check's result.
  char b[1024];
  va_list a;
  va_start(a, formato);
  std::vsnprintf(b, sizeof b, formato, a);
  va_end(a);
  auto* s = static_cast<std::string*>(ctx);
  if (s->empty()) *s = b;
  while (!s->empty() && (s->back() == '\n')) s->pop_back();
}

// "12.34" as cents; false when it is not a decimal with at most 2 places.
bool Centavos(const std::string& t, long long& c) {
  // Whole cents let totals be compared exactly, with no rounding of binary fractions. 12.5 pads to
  // 50 cents and gives 1250; 1.234, 1,50 and -1.00 are refused. A refusal leaves c untouched, so a
  // caller that starts it at 0 reads a missing value as 0.
  if (t.empty()) return false;
  size_t ponto = t.find('.');
  std::string inteiro = t.substr(0, ponto), frac = ponto == std::string::npos ? "" : t.substr(ponto + 1);
  if (inteiro.empty() || frac.size() > 2) return false;
  for (char ch : inteiro + frac)
    if (ch < '0' || ch > '9') return false;
  while (frac.size() < 2) frac += '0';
  c = std::stoll(inteiro) * 100 + std::stoll(frac);
  return true;
}

std::string Reais(long long c) {
  char b[32];
  std::snprintf(b, sizeof b, "%lld.%02lld", c / 100, c % 100);
  return b;
}

std::string Maiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Empty parts are kept, since the QR code check counts the fields: a||b gives three parts, and an
// empty text gives one empty part.
std::vector<std::string> Partes(const std::string& s, char sep) {
  std::vector<std::string> r;
  size_t i = 0;
  while (true) {
    size_t j = s.find(sep, i);
    r.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return r;
}

std::string Agora() {
  // Takes three hours off UTC and writes the fixed offset, so the result does not depend on the
  // machine's time zone: 15:00 UTC becomes 12:00:00-03:00.
  std::time_t t = std::time(nullptr) - 3 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char b[40];
  std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  return b;
}

// ------------------------------------------------------------- signature
// xmlsec is process-wide; a program that signs as well may have set it up.
void IniciarXmlsec() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    xmlInitParser();
    // A filled transform list means that xmlSecInit has run elsewhere in the process; a second
    // setup is skipped.
    if (xmlSecTransformIdsGet()->id == xmlSecTransformIdListId) return;
    if (xmlSecInit() < 0 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
      throw std::runtime_error("sefaz: xmlsec não iniciou");
  });
}

// Taken inside VerificarAssinatura while the service already holds TEstado's m. Code that holds
// this lock must therefore not ask for m, or the two could wait for each other.
std::mutex& TravaXmlsec() {
  static std::mutex m;
  return m;
}

std::string CnpjDoCertificado(X509* cert) {
  char b[512] = {0};
  // Expects a common name such as LOJA TESTE:12345678000195 and keeps the digits after the last
  // colon; without a colon the result is empty.
  X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, b, sizeof b);
  std::string cn = b, r;
  size_t dois = cn.rfind(':');
  if (dois == std::string::npos) return "";
  for (char c : cn.substr(dois + 1))
    if (c >= '0' && c <= '9') r += c;
  return r;
}

// "" when infNFe's signature holds by a certificate of the CA; cnpj gets
// the signer's CNPJ.
std::string VerificarAssinatura(xmlDocPtr doc, xmlNodePtr nfe, const std::string& ca, std::string& cnpj) {
  std::lock_guard<std::mutex> t(TravaXmlsec());
  xmlNodePtr inf = nullptr, sig = nullptr;
  for (xmlNodePtr n = nfe->children; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    if (xmlStrEqual(n->name, X("infNFe"))) inf = n;
    if (xmlStrEqual(n->name, X("Signature"))) sig = n;
  }
  if (!inf || !sig) return "documento sem infNFe ou sem assinatura";
  xmlAttrPtr id = xmlHasProp(inf, X("Id"));
  if (!id) return "infNFe sem Id";
  xmlChar* v = xmlNodeListGetString(doc, id->children, 1);
  std::string idTexto = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  // No DTD declares Id as an identifier, so it is registered by hand; otherwise xmlsec could not
  // resolve the reference to it. The test before it avoids registering the same value twice.
  if (!xmlGetID(doc, X(idTexto.c_str()))) xmlAddID(nullptr, doc, X(idTexto.c_str()), id);
  // A signature can be valid and still cover another element. Exactly one Reference, pointing at
  // this infNFe, ties the digest to the document being checked.
  int referencias = 0;
  std::string uri;
  for (xmlNodePtr si = sig->children; si; si = si->next)
    if (si->type == XML_ELEMENT_NODE && xmlStrEqual(si->name, X("SignedInfo")))
      for (xmlNodePtr r = si->children; r; r = r->next)
        if (r->type == XML_ELEMENT_NODE && xmlStrEqual(r->name, X("Reference"))) {
          ++referencias;
          xmlChar* u = xmlGetProp(r, X("URI"));
          uri = u ? reinterpret_cast<const char*>(u) : "";
          xmlFree(u);
        }
  if (referencias != 1 || uri != "#" + idTexto) return "a assinatura não se refere ao infNFe";

  xmlSecKeysMngrPtr gerente = xmlSecKeysMngrCreate();
  std::string erro;
  // The CA file is loaded as trusted, so the certificates it issued are accepted. A manager that
  // could not be set up counts as a failed signature, not as a pass.
  if (!gerente || xmlSecCryptoAppDefaultKeysMngrInit(gerente) < 0 ||
      xmlSecCryptoAppKeysMngrCertLoad(gerente, ca.c_str(), xmlSecKeyDataFormatPem, xmlSecKeyDataTypeTrusted) < 0) {
    if (gerente) xmlSecKeysMngrDestroy(gerente);
    return "verificação indisponível";
  }
  // Once a transform is enabled on the context, those not enabled are refused. The list is what
  // this signature format uses: inclusive C14N with RSA-SHA1 for SignedInfo, and enveloped, C14N
  // and SHA-1 for the reference.
  xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(gerente);
  xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformInclC14NId);
  xmlSecDSigCtxEnableSignatureTransform(ctx, xmlSecTransformRsaSha1Id);
  xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformEnvelopedId);
  xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformInclC14NId);
  xmlSecDSigCtxEnableReferenceTransform(ctx, xmlSecTransformSha1Id);
  int r = xmlSecDSigCtxVerify(ctx, sig);
  // A negative result means that the verification could not be completed; a completed one that
  // does not match shows only in ctx->status, so both are tested.
  if (r < 0) {
    erro = "assinatura ou certificado inválido";
  } else if (ctx->status != xmlSecDSigStatusSucceeded) {
    erro = "assinatura difere do calculado";
  } else {
    // The key came from the one certificate the signature carries.
    TXPath x(doc);
    // With no certificate or more than one, der stays empty and so does cnpj, which the 213 check
    // then compares with the issuer's.
    auto certs = x.Todos("//ds:Signature/ds:KeyInfo/ds:X509Data/ds:X509Certificate");
    std::string der;
    if (certs.size() == 1) {
      std::string b64;
      // EVP_DecodeBlock takes no line breaks inside the text, so blanks are removed first. It
      // counts padding as zero bytes at the end of the result; d2i_X509 reads the length from the
      // DER itself and ignores them.
      for (char c : Conteudo(certs[0]))
        if (!std::isspace(static_cast<unsigned char>(c))) b64 += c;
      der.resize(b64.size());
      int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(der.data()),
                              reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
      der.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = der.empty() ? nullptr : d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    cnpj = cert ? CnpjDoCertificado(cert) : "";
    X509_free(cert);
  }
  xmlSecDSigCtxDestroy(ctx);
  xmlSecKeysMngrDestroy(gerente);
  // OpenSSL keeps its error queue per thread, and this thread goes on to answer over TLS, where a
  // leftover error could be taken for a failure of the connection.
  ERR_clear_error();
  return erro;
}

int DigitoChave(const std::string& k43) {
  int soma = 0;
  // Weights run 2 to 9 from the right and start over. For 123 the sum is 3x2 + 2x3 + 1x4 = 16, the
  // remainder by 11 is 5 and the digit 6; remainders 0 and 1 give 0. The caller makes sure that
  // the text holds digits only.
  for (size_t i = 0; i < k43.size(); ++i) soma += (k43[i] - '0') * static_cast<int>(2 + (k43.size() - 1 - i) % 8);
  int r = soma % 11;
  return r < 2 ? 0 : 11 - r;
}

std::string Zeros(const std::string& s, size_t n) { return s.size() >= n ? s : std::string(n - s.size(), '0') + s; }

const std::map<int, std::string>& Motivos() {
  static const std::map<int, std::string> m = {
      {100, "Autorizado o uso da NF-e"},
      {103, "Lote recebido com sucesso"},
      {104, "Lote processado"},
      {105, "Lote em processamento"},
      {106, "Lote não localizado"},
      {107, "Serviço em Operação"},
      {108, "Serviço Paralisado Momentaneamente (curto prazo)"},
      {109, "Serviço Paralisado sem Previsão"},
      {110, "Uso Denegado"},
      {114, "Rejeição: SVC desabilitada pela SEFAZ Origem"},
      {150, "Autorizado o uso da NF-e, autorização fora de prazo"},
      {204, "Rejeição: Duplicidade de NF-e"},
      {213, "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"},
      {225, "Rejeição: Falha no Schema XML do lote de NFe"},
      {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
      {253, "Rejeição: Digito Verificador da chave de acesso composta inválida"},
      {297, "Rejeição: Assinatura difere do calculado"},
      {301, "Uso Denegado: Irregularidade fiscal do emitente"},
      {397, "Rejeição: Parâmetro do QR-Code divergente da Nota Fiscal"},
      {464, "Rejeição: Código de Hash no QR-Code difere do calculado"},
      {502, "Rejeição: Erro na Chave de Acesso - Campo Id não corresponde à concatenação dos campos correspondentes"},
      {531, "Rejeição: Total da BC ICMS difere do somatório dos itens"},
      {532, "Rejeição: Total do ICMS difere do somatório dos itens"},
      {528, "Rejeição: Valor do ICMS difere do produto BC e Alíquota"},
      {533, "Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
      {534, "Rejeição: Total do ICMS-ST difere do somatório dos itens"},
      {535, "Rejeição: Total do Frete difere do somatório dos itens"},
      {536, "Rejeição: Total do Seguro difere do somatório dos itens"},
      {537, "Rejeição: Total do Desconto difere do somatório dos itens"},
      {538, "Rejeição: Total do IPI difere do somatório dos itens"},
      {564, "Rejeição: Total do Produto / Serviço difere do somatório dos itens"},
      {601, "Rejeição: Total do II difere do somatório dos itens"},
      {602, "Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
      {603, "Rejeição: Total do COFINS difere do somatório dos itens sujeitos ao ICMS"},
      {604, "Rejeição: Total do vOutro difere do somatório dos itens"},
      {610, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF."},
      {685, "Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens"},
      {865, "Rejeição: Total dos pagamentos menor que o total da nota"},
      {866, "Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota"},
      {869, "Rejeição: Valor do troco incorreto"},
      {897, "Rejeição: Código numérico em formato inválido"},
  };
  return m;
}

std::string Motivo(int cStat) {
  auto i = Motivos().find(cStat);
  return i == Motivos().end() ? "Rejeição: código " + std::to_string(cStat) : i->second;
}

}  // namespace

// ------------------------------------------------------------------ state
struct TSefaz::TEstado {
  TOpcoesSefaz opcoes;
  TCertificadosTeste cert;
  std::unique_ptr<httplib::SSLServer> servidor;
  std::thread fio;
  int porta = 0;
  int tpAmbInicial = 2;

  // Guards the modes, records, protocols, receipts, sequence, cached schemas, parando and the
  // current opcoes.tpAmb. It is not recursive, so the methods that expect it held must not lock it
  // again.
  std::mutex m;
  std::condition_variable cv;
  bool parando = false;
  ojson modos = ojson::array();
  ojson recebidos = ojson::array();
  std::map<std::string, std::string> autorizadas;              // key -> nProt
  std::map<std::string, std::string> recibos;                  // nRec -> protNFe (or "" for 105)
  long long sequencia = 0;
  std::map<std::string, xmlSchemaPtr> esquemas;

  ~TEstado() {
    for (auto& [n, e] : esquemas) xmlSchemaFree(e);
  }

  // The first mode that matches the service, used once more.
  ojson Modo(const std::string& servico) {
    // Modes are tried in the order they were queued. One without servico fits each service, and
    // one without vezes never runs out; with vezes 2 it serves two calls, reaches 0 and is passed
    // over while staying in the list. The loop's m is a mode and hides the mutex.
    for (auto& m : modos) {
      std::string s = m.value("servico", std::string());
      if (!s.empty() && s != servico) continue;
      int vezes = m.value("vezes", -1);
      if (vezes == 0) continue;
      if (vezes > 0) m["vezes"] = vezes - 1;
      return m;
    }
    return ojson();
  }

  std::string Esquema(const std::string& texto, const std::string& arquivo) {
    // The reference is the map's own slot, so a schema is parsed once per file. If parsing fails
    // the slot stays null, the call throws, and the next one tries again.
    xmlSchemaPtr& e = esquemas[arquivo];
    std::string erro;
    if (!e) {
      xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt((opcoes.esquemas + "/" + arquivo).c_str());
      xmlSchemaSetParserErrors(pc, ColetarErro, ColetarErro, &erro);
      e = pc ? xmlSchemaParse(pc) : nullptr;
      if (pc) xmlSchemaFreeParserCtxt(pc);
      if (!e) throw std::runtime_error("sefaz: esquema " + arquivo + " ilegível: " + erro);
    }
    TDoc d = Ler(texto);
    if (!d) return "XML mal formado";
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(e);
    xmlSchemaSetValidErrors(vc, ColetarErro, ColetarErro, &erro);
    int r = xmlSchemaValidateDoc(vc, d.get());
    xmlSchemaFreeValidCtxt(vc);
    // 0 means valid; any other result has to give a text, because an empty one is read as a pass.
    return r == 0 ? "" : (erro.empty() ? "fora do esquema" : erro);
  }

  bool Esperar(int ms) {
    // True when the whole time went by, false when Parar cut it short. The wait releases m, so
    // other requests are served meanwhile; the caller must not hold m itself. The cap is 120
    // seconds.
    std::unique_lock<std::mutex> t(m);
    return !cv.wait_for(t, std::chrono::milliseconds(std::min(ms, 120000)), [this] { return parando; });
  }

  // The first number is 135 followed by 2600000001 padded to twelve places: 135002600000001,
  // fifteen digits.
  std::string NovoProtocolo() { return "135" + Zeros(std::to_string(++sequencia + 2600000000LL), 12); }

  std::string Protocolo(const std::string& chave, int cStat, const std::string& motivo, const std::string& digVal,
                        const std::string& nProt) {
    std::string p = "<protNFe versao=\"4.00\"><infProt><tpAmb>" + std::to_string(opcoes.tpAmb) +
                    "</tpAmb><verAplic>" + VER_APLIC + "</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>" + Agora() +
                    "</dhRecbto>";
    if (!nProt.empty()) p += "<nProt>" + nProt + "</nProt>";
    if (!digVal.empty()) p += "<digVal>" + digVal + "</digVal>";
    return p + "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo></infProt></protNFe>";
  }

  std::string Cabecalho(int cStat, const std::string& motivo) {
    return "<tpAmb>" + std::to_string(opcoes.tpAmb) + "</tpAmb><verAplic>" + VER_APLIC + "</verAplic><cStat>" +
           std::to_string(cStat) + "</cStat><xMotivo>" + motivo + "</xMotivo>";
  }

  // ----------------------------------------------------------- the checks
  // Every check of one document, in the authority's order; the first that
  // fails gives the rejection.
  struct TVerificacao {
    ojson resultado = ojson::object();
    int cStat = 100;
    std::string chave, digVal;
    // Every check is listed in resultado, but only the first failure sets cStat. The order of the
    // calls is therefore the order of priority, and moving one can change the code a document
    // gets.
    void Registrar(const char* nome, int codigo, const std::string& erro) {
      resultado[nome] = erro.empty() ? "ok" : erro;
      if (!erro.empty() && cStat == 100) cStat = codigo;
    }
  };

  TVerificacao Verificar(xmlDocPtr doc, xmlNodePtr nfe, bool esquemaOk, const std::string& erroEsquema) {
    TVerificacao v;
    v.Registrar("esquema", 225, esquemaOk ? "" : erroEsquema);
    TXPath x(doc);
    const std::string ide = "//n:NFe/n:infNFe/n:ide/n:";
    auto campo = [&](const char* c) { return x.Texto(ide + c); };
    xmlNodePtr inf = x.Um("//n:NFe/n:infNFe");
    // An xmlAttr begins with the same fields as an xmlNode, so the cast lets Conteudo read it,
    // null included. The Id is NFe followed by the key, and the first three characters are
    // dropped.
    std::string id = inf ? Conteudo(reinterpret_cast<xmlNodePtr>(xmlHasProp(inf, X("Id")))) : "";
    v.chave = id.size() > 3 ? id.substr(3) : "";
    v.digVal = x.Texto("//n:NFe/ds:Signature/ds:SignedInfo/ds:Reference/ds:DigestValue");

    v.Registrar("ambiente", 252,
                campo("tpAmb") == std::to_string(opcoes.tpAmb) ? "" : "tpAmb " + campo("tpAmb"));

    std::string cnpjCert;
    std::string erroAss = VerificarAssinatura(doc, nfe, cert.caPem, cnpjCert);
    std::string cnpjEmit = x.Texto("//n:NFe/n:infNFe/n:emit/n:CNPJ");
    v.Registrar("assinatura", 297, erroAss);
    // The first eight digits of a CNPJ name the company and the next four the branch, so one
    // certificate serves all branches: 12345678000195 and 12345678000276 agree. After a failed
    // signature the comparison is left out, as its error is already recorded.
    v.Registrar("certificado", 213,
                erroAss.empty() && cnpjCert.substr(0, 8) != cnpjEmit.substr(0, 8)
                    ? "certificado do CNPJ " + cnpjCert + ", emitente " + cnpjEmit
                    : "");

    const std::string& k = v.chave;
    // Tested first because DigitoChave and k[43] need 44 digits.
    bool chaveNumerica = k.size() == 44 && std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; });
    v.Registrar("digito", 253,
                chaveNumerica && DigitoChave(k.substr(0, 43)) == k[43] - '0' ? "" : "dígito da chave " + k);
    std::string dh = campo("dhEmi");
    // The key is rebuilt from its fields in fixed widths: state 2, year and month 4, CNPJ 14,
    // model 2, series 3, number 9, emission type 1, code 8 and check digit 1, 44 in all. A dhEmi
    // of 2024-05-10 gives 2405. A missing field changes the length and so fails the comparison.
    std::string esperada = Zeros(campo("cUF"), 2) + (dh.size() >= 7 ? dh.substr(2, 2) + dh.substr(5, 2) : "") +
                           cnpjEmit + Zeros(campo("mod"), 2) + Zeros(campo("serie"), 3) + Zeros(campo("nNF"), 9) +
                           campo("tpEmis") + campo("cNF") + campo("cDV");
    v.Registrar("chave_ide", 502, esperada == k ? "" : "chave " + k + " difere de " + esperada);
    static const std::vector<std::string> proibidos = {
        "00000000", "11111111", "22222222", "33333333", "44444444", "55555555", "66666666",
        "77777777", "88888888", "99999999", "12345678", "23456789", "34567890", "45678901",
        "56789012", "67890123", "78901234", "89012345", "90123456", "01234567"};
    // nNF is padded to the eight places of cNF: number 123 clashes with the code 00000123.
    std::string cNF = campo("cNF"), nNF = Zeros(campo("nNF"), 8);
    bool cnfRuim = cNF == nNF || std::find(proibidos.begin(), proibidos.end(), cNF) != proibidos.end();
    v.Registrar("cnf", 897, cnfRuim ? "cNF " + cNF + " igual ao nNF ou sequência" : "");

    // Model 65, the consumer invoice, is the one held to a QR code here. Its fields are checked
    // before its hash, so a wrong field gives 397 rather than 464.
    if (campo("mod") == "65") {
      v.Registrar("qrcode_campos", 397, CamposQRCode(x, v.digVal, campo("tpEmis")));
      v.Registrar("qrcode", 464, QRCode(x, k, campo("tpAmb"), campo("tpEmis")));
    }
    v.Registrar("icms_item", 528, IcmsDosItens(x));
    Totais(x, v);
    // One method picks the code and the other the text; they test in the same order, so they
    // agree. When the text is empty the code is not used.
    v.Registrar("pagamentos", PagamentosContraTotal(x), ErroPagamentos(x));
    // A repeated key is looked at only when all else holds, and a rejected document may be sent
    // again under its key.
    if (v.cStat == 100 && autorizadas.count(k)) v.cStat = 204;
    return v;
  }

  std::string QRCode(TXPath& x, const std::string& chave, const std::string& tpAmb, const std::string& tpEmis) {
    std::string qr = x.Texto("//n:NFe/n:infNFeSupl/n:qrCode");
    size_t p = qr.find("?p=");
    if (p == std::string::npos) return "QR Code ausente";
    std::vector<std::string> campos = Partes(qr.substr(p + 3), '|');
    std::string id = opcoes.idCsc;
    // Drops leading zeros but leaves one digit: 000001 becomes 1 and 000 becomes 0, since the QR
    // code carries the identifier without padding.
    id.erase(0, std::min(id.find_first_not_of('0'), id.size() ? id.size() - 1 : 0));
    // Offline emission (tpEmis 9) has eight fields, with day, vNF and digest between the
    // environment and the identifier; the others have five. Identifier and hash are the last two
    // in both.
    size_t n = tpEmis == "9" ? 8 : 5;
    if (campos.size() != n) return "QR Code com " + std::to_string(campos.size()) + " campos";
    if (campos[0] != chave) return "QR Code de outra chave";
    if (campos[1] != "2" || campos[2] != tpAmb) return "versão ou ambiente do QR Code";
    if (campos[n - 2] != id) return "identificador do CSC " + campos[n - 2];
    std::string base;
    // The hash covers all fields but itself, joined by bars, with the CSC appended without one.
    for (size_t i = 0; i + 1 < n; ++i) base += (i ? "|" : "") + campos[i];
    if (Maiusculas(campos[n - 1]) != Sha1Hex(base + opcoes.csc)) return "hash do QR Code difere";
    return "";
  }

  // The offline QR code repeats the day of dhEmi, vNF and the signature's
  // digest (in hex): each must be the document's.
  std::string CamposQRCode(TXPath& x, const std::string& digVal, const std::string& tpEmis) {
    if (tpEmis != "9") return "";
    std::string qr = x.Texto("//n:NFe/n:infNFeSupl/n:qrCode");
    size_t p = qr.find("?p=");
    std::vector<std::string> campos = Partes(p == std::string::npos ? "" : qr.substr(p + 3), '|');
    if (campos.size() != 8) return "";  // the hash check names it
    std::string dh = x.Texto("//n:NFe/n:infNFe/n:ide/n:dhEmi");
    std::string vNF = x.Texto("//n:NFe/n:infNFe/n:total/n:ICMSTot/n:vNF");
    if (dh.size() < 10 || campos[3] != dh.substr(8, 2)) return "dia " + campos[3] + " do QR Code, dhEmi " + dh;
    long long qrVNF = 0, docVNF = 0;
    if (!Centavos(campos[4], qrVNF) || !Centavos(vNF, docVNF) || qrVNF != docVNF)
      return "vNF " + campos[4] + " do QR Code, documento " + vNF;
    // digVal is the digest text as the XML carries it, and is put into hex for the comparison; the
    // QR code's hex is lowered first, so a client may send either case.
    std::string digQR = campos[5];
    for (char& c : digQR) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (digQR != Hexadecimal(digVal)) return "digVal do QR Code difere da assinatura";
    return "";
  }

  // Each item's own ICMS is its base times its rate, within a cent.
  std::string IcmsDosItens(TXPath& x) {
    for (xmlNodePtr grupo : x.Todos("//n:NFe/n:infNFe/n:det/n:imposto/n:ICMS/*[n:vBC and n:pICMS and n:vICMS]")) {
      std::string vBC, pICMS, vICMS;
      for (xmlNodePtr n = grupo->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(n->name, X("vBC"))) vBC = Conteudo(n);
        if (xmlStrEqual(n->name, X("pICMS"))) pICMS = Conteudo(n);
        if (xmlStrEqual(n->name, X("vICMS"))) vICMS = Conteudo(n);
      }
      long long base = 0, valor = 0;
      if (!Centavos(vBC, base) || !Centavos(vICMS, valor)) continue;  // the schema check names it
      double esperado = static_cast<double>(base) * std::strtod(pICMS.c_str(), nullptr) / 100.0;
      // Example: 33.33 at 18 per cent is 599.94 cents, so 5.99 and 6.00 pass, while 6.01 is 1.06
      // off and fails. The tiny addition absorbs floating-point noise at exactly one cent.
      if (std::fabs(static_cast<double>(valor) - esperado) > 1.0 + 1e-6) {
        xmlNodePtr det = grupo->parent ? grupo->parent->parent ? grupo->parent->parent->parent : nullptr : nullptr;
        xmlChar* n = det ? xmlGetProp(det, X("nItem")) : nullptr;
        std::string item = n ? reinterpret_cast<const char*>(n) : "?";
        xmlFree(n);
        return "item " + item + ": vICMS " + vICMS + ", vBC " + vBC + " x pICMS " + pICMS;
      }
    }
    return "";
  }

  // The payments against vNF; a return, an adjustment or "no payment" (90)
  // are not held to it.
  struct TPagamentos {
    long long pagos = 0, troco = 0, vNF = 0;
    bool comTroco = false, aplica = true;
  };
  TPagamentos LerPagamentos(TXPath& x) {
    TPagamentos p;
    std::string fin = x.Texto("//n:NFe/n:infNFe/n:ide/n:finNFe");
    p.aplica = fin != "3" && fin != "4";
    long long c;
    for (xmlNodePtr d : x.Todos("//n:NFe/n:infNFe/n:pag/n:detPag")) {
      for (xmlNodePtr n = d->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        if (xmlStrEqual(n->name, X("tPag")) && Conteudo(n) == "90") p.aplica = false;
        if (xmlStrEqual(n->name, X("vPag")) && Centavos(Conteudo(n), c)) p.pagos += c;
      }
    }
    xmlNodePtr troco = x.Um("//n:NFe/n:infNFe/n:pag/n:vTroco");
    // Presence is kept apart from the amount: a vTroco of 0.00 is not the same as none when more
    // was paid than owed.
    p.comTroco = troco != nullptr;
    if (troco) Centavos(Conteudo(troco), p.troco);
    Centavos(x.Texto("//n:NFe/n:infNFe/n:total/n:ICMSTot/n:vNF"), p.vNF);
    return p;
  }
  int PagamentosContraTotal(TXPath& x) {
    TPagamentos p = LerPagamentos(x);
    if (!p.aplica) return 0;
    if (p.pagos < p.vNF) return 865;
    if (p.pagos > p.vNF && !p.comTroco) return 866;
    return 869;
  }
  std::string ErroPagamentos(TXPath& x) {
    TPagamentos p = LerPagamentos(x);
    if (!p.aplica) return "";
    if (p.pagos < p.vNF) return "pagos " + Reais(p.pagos) + " abaixo do vNF " + Reais(p.vNF);
    if (p.pagos > p.vNF && !p.comTroco) return "pagos " + Reais(p.pagos) + " acima do vNF sem vTroco";
    // Paid 50.00 against 42.30 needs a vTroco of 7.70; an exact payment may carry one only if it
    // is 0.00.
    if (p.comTroco && p.troco != p.pagos - p.vNF)
      return "vTroco " + Reais(p.troco) + ", pagos " + Reais(p.pagos) + " - vNF " + Reais(p.vNF);
    return "";
  }

  void Totais(TXPath& x, TVerificacao& v) {
    auto soma = [&](const std::string& caminho) {
      long long s = 0, c;
      for (xmlNodePtr n : x.Todos(caminho))
        if (Centavos(Conteudo(n), c)) s += c;
      return s;
    };
    auto total = [&](const char* tag) {
      // A total that is absent counts as 0, so a tax that neither the items nor the totals mention
      // agrees.
      long long c = 0;
      Centavos(x.Texto(std::string("//n:NFe/n:infNFe/n:total/n:ICMSTot/n:") + tag), c);
      return c;
    };
    const std::string det = "//n:NFe/n:infNFe/n:det/";
    auto confere = [&](const char* nome, int codigo, long long itens, long long declarado) {
      v.Registrar(nome, codigo,
                  itens == declarado ? "" : "declarado " + Reais(declarado) + ", itens " + Reais(itens));
    };
    // The order of the rows decides which mismatch gives the code, as each is registered in turn.
    // The star in a path steps over the tax group, whose name changes with the item's tax
    // situation.
    const struct {
      const char* nome;
      int codigo;
      const char* itens;
      const char* total;
    } somas[] = {
        {"total_vBC", 531, "n:imposto/n:ICMS/*/n:vBC", "vBC"},
        {"total_vICMS", 532, "n:imposto/n:ICMS/*/n:vICMS", "vICMS"},
        {"total_vBCST", 533, "n:imposto/n:ICMS/*/n:vBCST", "vBCST"},
        {"total_vST", 534, "n:imposto/n:ICMS/*/n:vICMSST", "vST"},
        {"total_vFrete", 535, "n:prod/n:vFrete", "vFrete"},
        {"total_vSeg", 536, "n:prod/n:vSeg", "vSeg"},
        {"total_vDesc", 537, "n:prod/n:vDesc", "vDesc"},
        {"total_vIPI", 538, "n:imposto/n:IPI/*/n:vIPI", "vIPI"},
        {"total_vProd", 564, "n:prod/n:vProd", "vProd"},
        {"total_vII", 601, "n:imposto/n:II/n:vII", "vII"},
        {"total_vPIS", 602, "n:imposto/n:PIS/*/n:vPIS", "vPIS"},
        {"total_vCOFINS", 603, "n:imposto/n:COFINS/*/n:vCOFINS", "vCOFINS"},
        {"total_vOutro", 604, "n:prod/n:vOutro", "vOutro"},
        {"total_vTotTrib", 685, "n:imposto/n:vTotTrib", "vTotTrib"},
    };
    for (const auto& s : somas) confere(s.nome, s.codigo, soma(det + s.itens), total(s.total));
    // Built from the declared totals, not from the items again: vProd 100.00, vDesc 10.00 and
    // vFrete 5.00 give 95.00.
    long long vNF = total("vProd") - total("vDesc") - total("vICMSDeson") + total("vST") + total("vFCPST") +
                    total("vFrete") + total("vSeg") + total("vOutro") + total("vII") + total("vIPI") +
                    total("vIPIDevol");
    confere("total_vNF", 610, vNF, total("vNF"));
  }

  // ---------------------------------------------------------- services
  std::string Autorizacao(const std::string& corpo, const ojson& modo, const std::string& onde) {
    TDoc doc = Ler(corpo);
    if (!doc) return Retorno(225, Motivo(225), "");
    TXPath x(doc.get());
    xmlNodePtr envi = x.Um("//*[local-name()='nfeDadosMsg']/n:enviNFe");
    if (!envi) return Retorno(225, Motivo(225), "");
    std::string textoLote = Serializar(doc.get(), envi);
    std::string erroEsquema = Esquema(textoLote, "enviNFe_v4.00.xsd");
    // The document is checked on its own, as the bytes that came: the
    // envelope's namespaces are not part of what was signed.
    size_t inicio = corpo.find("<NFe"), fim = corpo.rfind("</NFe>");
    if (!x.Um("//n:enviNFe/n:NFe") || inicio == std::string::npos || fim == std::string::npos || fim < inicio)
      return Retorno(225, Motivo(225), "");
    // Spans the first opening NFe tag to the last closing one, whose length is the 6. Two
    // documents in one batch would give a text with two roots, which Ler refuses, so a batch holds
    // one.
    std::string texto = corpo.substr(inicio, fim + 6 - inicio);
    TDoc docNFe = Ler(texto);
    if (!docNFe) return Retorno(225, Motivo(225), "");
    TVerificacao v = Verificar(docNFe.get(), xmlDocGetRootElement(docNFe.get()), erroEsquema.empty(), erroEsquema);
    // A contingency authoriser takes only its own emission type.
    std::string tpEmis = TXPath(docNFe.get()).Texto("//n:NFe/n:infNFe/n:ide/n:tpEmis");
    // 6 and 7 are the emission types of the two. Registered after Verificar, so it changes the
    // code only of a document that passed everything else.
    if (onde == "svcan" || onde == "svcrs")
      v.Registrar("svc", 114, tpEmis == (onde == "svcan" ? "6" : "7") ? "" : "tpEmis " + tpEmis + " em " + onde);
    ojson registro = {{"chave", v.chave}, {"verificacoes", v.resultado}, {"xml", texto},
                      {"endereco", onde.empty() ? "normal" : onde}, {"tpAmb", opcoes.tpAmb}};

    int cStat = v.cStat;
    std::string motivo = Motivo(cStat);
    // The checks have run by now and stay in the record; the mode only replaces the answer, even
    // for a document that failed. With onde set to lote the code answers for the batch and no
    // protNFe is sent.
    if (modo.is_object() && modo.contains("cstat")) {
      cStat = modo["cstat"].get<int>();
      motivo = modo.value("xmotivo", Motivo(cStat));
      if (modo.value("onde", std::string("protocolo")) == "lote") {
        registro["cStat"] = cStat;
        recebidos.push_back(registro);
        return Retorno(cStat, motivo, "");
      }
    } else if (cStat == 225) {
      registro["cStat"] = cStat;
      recebidos.push_back(registro);
      return Retorno(225, motivo + ": " + erroEsquema.substr(0, 200), "");
    }
    if (cStat == 204) motivo += " [nProt:" + autorizadas[v.chave] + "]";
    std::string nProt;
    // Authorised and denied documents get a protocol, rejected ones none. Only the authorised are
    // remembered, so a later copy of one of these gets 204.
    if (cStat == 100 || cStat == 150 || cStat == 110 || cStat == 301) {
      nProt = NovoProtocolo();
      if (cStat == 100 || cStat == 150) autorizadas[v.chave] = nProt;
    }
    std::string prot = Protocolo(v.chave, cStat, motivo, v.digVal, nProt);
    registro["cStat"] = cStat;
    registro["nProt"] = nProt;
    recebidos.push_back(registro);
    // Plays the batch that is still being worked on: the client gets 103 and a receipt number, 35
    // plus thirteen digits, and fetches the finished protNFe with it. The document is already
    // judged and recorded at this point.
    if (modo.is_object() && modo.value("processando", false)) {
      std::string nRec = "35" + Zeros(std::to_string(++sequencia), 13);
      recibos[nRec] = prot;
      return "<retEnviNFe xmlns=\"" + std::string(NS_NFE) + "\" versao=\"4.00\">" + Cabecalho(103, Motivo(103)) +
             "<cUF>35</cUF><dhRecbto>" + Agora() + "</dhRecbto><infRec><nRec>" + nRec +
             "</nRec><tMed>1</tMed></infRec></retEnviNFe>";
    }
    return Retorno(104, Motivo(104), prot);
  }

  std::string Retorno(int cStat, const std::string& motivo, const std::string& prot) {
    return "<retEnviNFe xmlns=\"" + std::string(NS_NFE) + "\" versao=\"4.00\">" + Cabecalho(cStat, motivo) +
           "<cUF>35</cUF><dhRecbto>" + Agora() + "</dhRecbto>" + prot + "</retEnviNFe>";
  }

  std::string RetAutorizacao(const std::string& corpo) {
    TDoc doc = Ler(corpo);
    std::string nRec = doc ? TXPath(doc.get()).Texto("//n:consReciNFe/n:nRec") : "";
    auto i = recibos.find(nRec);
    std::string r = "<retConsReciNFe xmlns=\"" + std::string(NS_NFE) + "\" versao=\"4.00\"><tpAmb>" +
                    std::to_string(opcoes.tpAmb) + "</tpAmb><verAplic>" + VER_APLIC + "</verAplic><nRec>" + nRec +
                    "</nRec>";
    // A receipt stays in the map after it is read, so asking again gives the same answer; an
    // unknown number gives 106.
    int cStat = i == recibos.end() ? 106 : 104;
    r += "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + Motivo(cStat) + "</xMotivo><cUF>35</cUF><dhRecbto>" +
         Agora() + "</dhRecbto>";
    if (i != recibos.end()) r += i->second;
    return r + "</retConsReciNFe>";
  }

  std::string StatusServico(const ojson& modo) {
    int cStat = modo.is_object() && modo.contains("cstat") ? modo["cstat"].get<int>() : 107;
    return "<retConsStatServ xmlns=\"" + std::string(NS_NFE) + "\" versao=\"4.00\">" + Cabecalho(cStat, Motivo(cStat)) +
           "<cUF>35</cUF><dhRecbto>" + Agora() + "</dhRecbto><tMed>1</tMed></retConsStatServ>";
  }

  void Atender(const std::string& servico, const std::string& onde, const httplib::Request& req,
               httplib::Response& res) {
    ojson modo;
    {
      // The lock covers the choice of the mode alone. Esperar takes m itself, so holding it
      // further would block this thread on its own lock.
      std::lock_guard<std::mutex> t(m);
      modo = Modo(servico);
    }
    if (modo.is_object()) {
      if (modo.value("sem_resposta", false)) {
        // Holds the request for two minutes or until Parar; no service runs, so nothing is
        // recorded.
        Esperar(120000);
        res.status = 504;
        return;
      }
      if (int atraso = modo.value("atraso_ms", 0); atraso > 0 && !Esperar(atraso)) return;
      if (modo.value("falha_soap", false)) {
        res.status = 500;
        res.set_content(
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><soap:Fault>"
            "<soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt\">"
            "Falha simulada do servidor</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
            "application/soap+xml; charset=utf-8");
        return;
      }
    }
    std::string mensagem;
    {
      // Held for the whole service: looking up the key and storing its protocol have to be one
      // step, or two copies sent at once could both be authorised.
      std::lock_guard<std::mutex> t(m);
      if (servico == "NFeAutorizacao4")
        mensagem = Autorizacao(req.body, modo, onde);
      else if (servico == "NFeRetAutorizacao4")
        mensagem = RetAutorizacao(req.body);
      else
        mensagem = StatusServico(modo);
    }
    res.set_content("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg xmlns=\"" +
                        std::string(WSDL) + servico + "\">" + mensagem +
                        "</nfeResultMsg></soap:Body></soap:Envelope>",
                    "application/soap+xml; charset=utf-8");
  }
};

TSefaz::TSefaz(TOpcoesSefaz opcoes) : e_(std::make_unique<TEstado>()) { e_->opcoes = std::move(opcoes); }

// The server's thread refers to the state in e_, so it has to be joined before that state goes
// away.
TSefaz::~TSefaz() { Parar(); }

int TSefaz::Iniciar() {
  if (e_->servidor) return e_->porta;
  TEstado& e = *e_;
  e.tpAmbInicial = e.opcoes.tpAmb;
  IniciarXmlsec();
  e.cert = GerarCertificadosTeste(e.opcoes.pasta, e.opcoes.cnpjEmpresa, e.opcoes.razaoSocial);
  // The client must show a certificate of the test CA.
  e.servidor = std::make_unique<httplib::SSLServer>(e.cert.servidorPem.c_str(), e.cert.servidorChave.c_str(),
                                                    e.cert.caPem.c_str(), nullptr);
  if (!e.servidor->is_valid()) throw std::runtime_error("sefaz: TLS não iniciou");
  // The normal authoriser, production's own address and the two
  // contingency authorisers (SVC-AN, SVC-RS), each on its own path.
  for (const char* local : {"", "producao", "svcan", "svcrs"})
    for (const char* s : {"NFeStatusServico4", "NFeAutorizacao4", "NFeRetAutorizacao4"}) {
      std::string servico = s, onde = local;
      // An empty onde gives /ws/NFeAutorizacao4, svcan gives /svcan/ws/NFeAutorizacao4. The
      // handler copies both names, which end with the loop, and refers to the state, which
      // outlives the server.
      e.servidor->Post((onde.empty() ? "" : "/" + onde) + "/ws/" + servico,
                       [&e, servico, onde](const httplib::Request& q, httplib::Response& r) {
                         e.Atender(servico, onde, q, r);
                       });
    }
  e.servidor->set_payload_max_length(8u << 20);
  e.porta = e.servidor->bind_to_any_port("127.0.0.1");
  if (e.porta <= 0) throw std::runtime_error("sefaz: nenhuma porta livre em 127.0.0.1");
  e.fio = std::thread([&e] { e.servidor->listen_after_bind(); });
  // Waits up to about two seconds until the server listens, as httplib's stop has no effect on one
  // that is not running yet.
  for (int i = 0; i < 2000 && !e.servidor->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return e.porta;
}

void TSefaz::Parar() {
  if (!e_->servidor) return;
  {
    // Set under the lock, so a handler about to wait cannot miss it. The order matters: waiting
    // handlers are released first, or the join would have to sit out their delay of up to two
    // minutes. With the server reset, a further call returns at once.
    std::lock_guard<std::mutex> t(e_->m);
    e_->parando = true;
  }
  e_->cv.notify_all();
  e_->servidor->stop();
  if (e_->fio.joinable()) e_->fio.join();
  e_->servidor.reset();
}

int TSefaz::Porta() const { return e_->porta; }
std::string TSefaz::Url(const std::string& servico, const std::string& endereco) const {
  return "https://127.0.0.1:" + std::to_string(e_->porta) + (endereco.empty() ? "" : "/" + endereco) + "/ws/" +
         servico;
}
std::string TSefaz::UrlQRCode() const { return "https://127.0.0.1:" + std::to_string(e_->porta) + "/qrcode"; }
std::string TSefaz::UrlConsulta() const { return "https://127.0.0.1:" + std::to_string(e_->porta) + "/consulta"; }
const TCertificadosTeste& TSefaz::Certificados() const { return e_->cert; }

ojson TSefaz::Recebidos() const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->recebidos;
}

ojson TSefaz::Controlar(const std::string& metodo, const std::string& corpo) {
  std::lock_guard<std::mutex> t(e_->m);
  if (metodo == "GET") return {{"recebidos", e_->recebidos}, {"modos", e_->modos}};
  if (metodo == "DELETE") {
    // Authorised keys, receipts and the sequence are kept, so a document authorised before the
    // reset still gets 204.
    e_->modos = ojson::array();
    e_->recebidos = ojson::array();
    e_->opcoes.tpAmb = e_->tpAmbInicial;
    return {{"msg", "ok"}};
  }
  ojson j = ojson::parse(corpo.empty() ? "{}" : corpo, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("JSON mal formado");
  // A body with ambiente only switches the environment; its other keys are ignored and no mode is
  // queued.
  if (j.contains("ambiente")) {
    int ambiente = j["ambiente"].is_number_integer() ? j["ambiente"].get<int>() : 0;
    if (ambiente != 1 && ambiente != 2) throw std::runtime_error("ambiente 1 (produção) ou 2 (homologação)");
    e_->opcoes.tpAmb = ambiente;
    return {{"msg", "ok"}, {"ambiente", ambiente}};
  }
  // Goes to the end of the list, so an earlier mode that fits the same service and is not used up
  // is taken first.
  e_->modos.push_back(j);
  return {{"msg", "ok"}};
}

}  // namespace devserver
