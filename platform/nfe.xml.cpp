/*
 * Wraps libxml2 for reading, writing, escaping, schema validation and XPath searches on XML held
 * in memory. Ler produces the document that validation and searches work on. TBusca does not own
 * its document: the document must outlive it, and the nodes it returns belong to that document.
 * Parsed schemas are the shared state, kept between calls behind a mutex.
 */
#include "nfe.xml.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace nfe::xml {

namespace {
// The parser may not fetch DTDs or entities from the network. Blank nodes are kept, as no option
// drops them.
const int OPCOES_LEITURA = XML_PARSE_NONET;

// Callback in printf style for libxml2; ctx must point to a vector of strings. Messages are cut at
// 1023 bytes and lose their trailing line break.
void ColetarErro(void* ctx, const char* formato, ...) {
  auto* erros = static_cast<std::vector<std::string>*>(ctx);
  char b[1024];
  va_list args;
  va_start(args, formato);
  std::vsnprintf(b, sizeof b, formato, args);
  va_end(args);
  std::string s = b;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  if (!s.empty()) erros->push_back(s);
}
}  // namespace

// Malformed input gives an empty TDoc, which callers must test. The UTF-8 argument overrides the
// encoding named in the declaration.
TDoc Ler(const std::string& texto) {
  return TDoc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "nfe.xml", "UTF-8", OPCOES_LEITURA));
}

// Joins the text of the node and its descendants; libxml2 allocates that copy, so it is freed
// here.
std::string Texto(xmlNodePtr no) {
  xmlChar* c = xmlNodeGetContent(no);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return s;
}

std::string SemDeclaracao(xmlDocPtr doc) {
  xmlBufferPtr buf = xmlBufferCreate();
  xmlSaveCtxtPtr ctx = xmlSaveToBuffer(buf, "UTF-8", XML_SAVE_NO_DECL);
  xmlSaveDoc(ctx, doc);
  // Closing flushes the pending output, so buf must not be read before this.
  xmlSaveClose(ctx);
  std::string s(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Works on the text, so the bytes after the prologue stay as they were: a BOM, a declaration, a
// line break and <NFe> give a result starting at <NFe>. A declaration with no closing ?> is left
// in place.
std::string SemDeclaracaoTexto(const std::string& texto) {
  size_t i = 0;
  if (texto.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;
  if (texto.compare(i, 5, "<?xml") == 0) {
    size_t fim = texto.find("?>", i);
    if (fim != std::string::npos) i = fim + 2;
  }
  while (i < texto.size() && (texto[i] == '\n' || texto[i] == '\r' || texto[i] == ' ')) ++i;
  return texto.substr(i);
}

// Takes raw text: input already escaped is escaped again, "&amp;" becoming "&amp;amp;".
// Apostrophes pass unchanged, so attribute values need double quotes.
std::string Escapar(const std::string& texto) {
  std::string r;
  for (char c : texto) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      case '"': r += "&quot;"; break;
      default: r += c;
    }
  }
  return r;
}

std::vector<std::string> ValidarEsquema(const std::string& texto, const std::string& arquivoXsd) {
  std::vector<std::string> erros;
  // Parsed schemas are kept: reading PL_010b takes longer than checking a note.
  static std::mutex trava;
  static std::map<std::string, xmlSchemaPtr> esquemas;
  // Held until the return, so validations run one at a time.
  std::lock_guard<std::mutex> t(trava);
  // A reference into the map: a successful parse is stored through it, while a failure leaves null
  // and the next call tries again.
  xmlSchemaPtr& esquema = esquemas[arquivoXsd];
  if (!esquema) {
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(arquivoXsd.c_str());
    if (!pc) return {"Esquema não encontrado: " + arquivoXsd};
    xmlSchemaSetParserErrors(pc, ColetarErro, ColetarErro, &erros);
    esquema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!esquema) {
      erros.insert(erros.begin(), "Esquema ilegível: " + arquivoXsd);
      return erros;
    }
  }
  TDoc doc = Ler(texto);
  if (!doc) return {"XML mal formado"};
  xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(esquema);
  xmlSchemaSetValidErrors(vc, ColetarErro, ColetarErro, &erros);
  int r = xmlSchemaValidateDoc(vc, doc.get());
  xmlSchemaFreeValidCtxt(vc);
  // Keeps an empty list meaning valid, even when the validator fails without a message.
  if (r != 0 && erros.empty()) erros.push_back("Documento fora do esquema");
  return erros;
}

// XPath 1.0 ignores default namespaces, so paths must write n:cStat; a bare cStat would not match
// an element of the NF-e namespace.
TBusca::TBusca(xmlDocPtr doc) : contexto_(xmlXPathNewContext(doc)) {
  auto* ctx = static_cast<xmlXPathContextPtr>(contexto_);
  xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>("n"),
                     reinterpret_cast<const xmlChar*>("http://www.portalfiscal.inf.br/nfe"));
  xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>("ds"),
                     reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/09/xmldsig#"));
}

TBusca::~TBusca() { xmlXPathFreeContext(static_cast<xmlXPathContextPtr>(contexto_)); }

// An invalid path or a result that is not a node set gives an empty vector. Freeing the result
// object leaves the document's nodes in place.
std::vector<xmlNodePtr> TBusca::Todos(const std::string& caminho) {
  std::vector<xmlNodePtr> r;
  xmlXPathObjectPtr o = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(caminho.c_str()),
                                               static_cast<xmlXPathContextPtr>(contexto_));
  if (o && o->nodesetval)
    for (int i = 0; i < o->nodesetval->nodeNr; ++i) r.push_back(o->nodesetval->nodeTab[i]);
  xmlXPathFreeObject(o);
  return r;
}

xmlNodePtr TBusca::Um(const std::string& caminho) {
  auto r = Todos(caminho);
  return r.empty() ? nullptr : r.front();
}

// A missing node and an empty one both give ""; use Um to tell them apart.
std::string TBusca::TextoDe(const std::string& caminho) {
  xmlNodePtr n = Um(caminho);
  return n ? Texto(n) : "";
}

}  // namespace nfe::xml
