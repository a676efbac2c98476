// libxml2 helpers of the NF-e layer: documents freed by scope, parsing
// without network or entities, XPath over the NF-e namespace (prefix "n"),
// schema validation and serialisation without the XML declaration.
#ifndef PLATFORM_NFE_XML_H
#define PLATFORM_NFE_XML_H

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace nfe::xml {

struct TLiberaDoc {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};
using TDoc = std::unique_ptr<xmlDoc, TLiberaDoc>;

TDoc Ler(const std::string& texto);  // null when not well-formed
std::string Texto(xmlNodePtr no);    // the node's text content
std::string SemDeclaracao(xmlDocPtr doc);
std::string SemDeclaracaoTexto(const std::string& texto);  // drops a leading "<?xml ...?>"
std::string Escapar(const std::string& texto);
std::vector<std::string> ValidarEsquema(const std::string& texto, const std::string& arquivoXsd);

class TBusca {
 public:
  explicit TBusca(xmlDocPtr doc);
  ~TBusca();
  TBusca(const TBusca&) = delete;
  TBusca& operator=(const TBusca&) = delete;
  std::vector<xmlNodePtr> Todos(const std::string& caminho);
  xmlNodePtr Um(const std::string& caminho);
  std::string TextoDe(const std::string& caminho);  // "" when absent

 private:
  void* contexto_;
};

}  // namespace nfe::xml

#endif
