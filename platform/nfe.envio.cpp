#include "nfe.envio.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "nfe.h"
#include "nfe.xml.h"

namespace nfe {

// In nfe.assinatura.cpp: the key and certificate of a PKCS#12 as PEM.
void CertificadoPem(const std::string& arquivo, const std::string& senha, std::string& chavePem,
                    std::string& certPem);

namespace {

// The service name is appended directly, so the final slash is needed in both the body's namespace
// and the action.
const char* const WSDL = "http://www.portalfiscal.inf.br/nfe/wsdl/";

struct TLiberaCurl {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// libcurl hands over the body in pieces of tamanho * n bytes; a return value different from that
// count aborts the transfer.
size_t Receber(char* dados, size_t tamanho, size_t n, void* destino) {
  auto* corpo = static_cast<std::string*>(destino);
  // The limit is 8 x 1,048,576 = 8,388,608 bytes in total. Returning 0 makes curl_easy_perform
  // fail, which Postar reports as a communication failure.
  if (corpo->size() + tamanho * n > (8u << 20)) return 0;  // a reply is never this big
  corpo->append(dados, tamanho * n);
  return tamanho * n;
}

int Progresso(void* dados, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* parar = static_cast<const std::function<bool()>*>(dados);
  return (*parar)() ? 1 : 0;
}

// mensagem is inserted as markup, unescaped, so it must be well formed and carry no XML
// declaration, which is illegal inside an element.
std::string Envelope(const std::string& servico, const std::string& mensagem) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
         "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>" +
         "<nfeDadosMsg xmlns=\"" + WSDL + servico + "\">" + mensagem + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
}

// Posts the envelope and gives the message inside nfeResultMsg.
std::string Postar(const TConfigEnvio& c, const std::string& url, const std::string& servico,
                   const std::string& operacao, const std::string& mensagem) {
  if (url.empty()) throw ENFe("Endereço do serviço " + servico + " não configurado");
  std::string chave, cert;
  CertificadoPem(c.pfx, c.senha, chave, cert);
  std::unique_ptr<CURL, TLiberaCurl> h(curl_easy_init());
  if (!h) throw ENFe("Falha ao preparar a conexão");
  CURL* k = h.get();
  std::string corpo = Envelope(servico, mensagem), resposta;
  std::string tipo = "Content-Type: application/soap+xml; charset=utf-8; action=\"" + std::string(WSDL) + servico +
                     "/" + operacao + "\"";
  curl_slist* cab = curl_slist_append(nullptr, tipo.c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(cab, curl_slist_free_all);
  curl_blob blobCert{cert.data(), cert.size(), CURL_BLOB_COPY};
  curl_blob blobChave{chave.data(), chave.size(), CURL_BLOB_COPY};
  curl_easy_setopt(k, CURLOPT_URL, url.c_str());
  curl_easy_setopt(k, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(k, CURLOPT_POST, 1L);
  curl_easy_setopt(k, CURLOPT_POSTFIELDS, corpo.data());
  curl_easy_setopt(k, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo.size()));
  curl_easy_setopt(k, CURLOPT_HTTPHEADER, cab);
  curl_easy_setopt(k, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(k, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(k, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!c.arquivoCA.empty()) curl_easy_setopt(k, CURLOPT_CAINFO, c.arquivoCA.c_str());
  curl_easy_setopt(k, CURLOPT_SSLCERTTYPE, "PEM");
  curl_easy_setopt(k, CURLOPT_SSLCERT_BLOB, &blobCert);
  curl_easy_setopt(k, CURLOPT_SSLKEYTYPE, "PEM");
  curl_easy_setopt(k, CURLOPT_SSLKEY_BLOB, &blobChave);
  curl_easy_setopt(k, CURLOPT_CONNECTTIMEOUT, c.tempoConexao);
  curl_easy_setopt(k, CURLOPT_TIMEOUT, c.tempoTotal);
  curl_easy_setopt(k, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(k, CURLOPT_WRITEFUNCTION, Receber);
  curl_easy_setopt(k, CURLOPT_WRITEDATA, &resposta);
  if (c.parar) {
    curl_easy_setopt(k, CURLOPT_XFERINFOFUNCTION, Progresso);
    curl_easy_setopt(k, CURLOPT_XFERINFODATA, &c.parar);
    curl_easy_setopt(k, CURLOPT_NOPROGRESS, 0L);
  }
  CURLcode r = curl_easy_perform(k);
  if (r == CURLE_ABORTED_BY_CALLBACK) throw ENFe("Envio ao serviço " + servico + " interrompido");
  if (r == CURLE_OPERATION_TIMEDOUT) throw ENFe("Tempo esgotado esperando o serviço " + servico);
  if (r != CURLE_OK) throw ENFe("Falha de comunicação com o serviço " + servico + ": " + curl_easy_strerror(r));
  long status = 0;
  curl_easy_getinfo(k, CURLINFO_RESPONSE_CODE, &status);

  xml::TDoc doc = xml::Ler(resposta);
  if (!doc) throw ENFe("Resposta ilegível do serviço " + servico + " (HTTP " + std::to_string(status) + ")");
  xml::TBusca busca(doc.get());
  std::string falha = busca.TextoDe("//*[local-name()='Fault']//*[local-name()='Text']");
  if (!falha.empty() || busca.Um("//*[local-name()='Fault']"))
    throw ENFe("O serviço " + servico + " respondeu com falha: " + falha);
  if (status != 200) throw ENFe("O serviço " + servico + " respondeu HTTP " + std::to_string(status));
  xmlNodePtr msg = busca.Um("//*[local-name()='nfeResultMsg']");
  xmlNodePtr filho = msg ? msg->children : nullptr;
  while (filho && filho->type != XML_ELEMENT_NODE) filho = filho->next;
  if (!filho) throw ENFe("Resposta sem mensagem do serviço " + servico);
  xmlBufferPtr buf = xmlBufferCreate();
  xmlNodeDump(buf, doc.get(), filho, 0, 0);
  std::string r2(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return r2;
}

// Empty, non-numeric and out-of-range texts give 0, which Ler takes as a missing cStat.
int Inteiro(const std::string& s) {
  try {
    return s.empty() ? 0 : std::stoi(s);
  } catch (...) {
    return 0;
  }
}

TRetornoSefaz Ler(const std::string& mensagem) {
  TRetornoSefaz r;
  r.resposta = mensagem;
  xml::TDoc doc = xml::Ler(mensagem);
  if (!doc) throw ENFe("Mensagem do serviço ilegível");
  xml::TBusca b(doc.get());
  r.cStat = Inteiro(b.TextoDe("/*/n:cStat"));
  r.xMotivo = b.TextoDe("/*/n:xMotivo");
  // The receipt number is looked for inside infRec first, then directly under the root.
  r.nRec = b.TextoDe("/*/n:infRec/n:nRec");
  if (r.nRec.empty()) r.nRec = b.TextoDe("/*/n:nRec");
  // cStat speaks for the batch and cStatProt for the document, so an accepted batch can still hold
  // a refused document.
  if (xmlNodePtr prot = b.Um("//n:protNFe")) {
    r.cStatProt = Inteiro(b.TextoDe("//n:protNFe/n:infProt/n:cStat"));
    r.xMotivoProt = b.TextoDe("//n:protNFe/n:infProt/n:xMotivo");
    r.chNFe = b.TextoDe("//n:protNFe/n:infProt/n:chNFe");
    r.nProt = b.TextoDe("//n:protNFe/n:infProt/n:nProt");
    xmlBufferPtr buf = xmlBufferCreate();
    xmlNodeDump(buf, doc.get(), prot, 0, 0);
    r.protNFe.assign(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<size_t>(xmlBufferLength(buf)));
    xmlBufferFree(buf);
  }
  if (r.cStat == 0) throw ENFe("Mensagem do serviço sem cStat");
  return r;
}

const char* NS = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

}  // namespace

TRetornoSefaz ConsultarStatusServico(const TConfigEnvio& c) {
  std::string msg = std::string("<consStatServ ") + NS + " versao=\"4.00\"><tpAmb>" + std::to_string(c.tpAmb) +
                    "</tpAmb><cUF>" + std::to_string(c.cUF) + "</cUF><xServ>STATUS</xServ></consStatServ>";
  return Ler(Postar(c, c.urlStatusServico, "NFeStatusServico4", "nfeStatusServicoNF", msg));
}

// Makes a single query: a 105 goes back to the caller, as the waiting is done in AutorizarNFe.
TRetornoSefaz ConsultarRecibo(const TConfigEnvio& c, const std::string& nRec) {
  std::string msg = std::string("<consReciNFe ") + NS + " versao=\"4.00\"><tpAmb>" + std::to_string(c.tpAmb) +
                    "</tpAmb><nRec>" + nRec + "</nRec></consReciNFe>";
  return Ler(Postar(c, c.urlRetAutorizacao, "NFeRetAutorizacao4", "nfeRetAutorizacaoLote", msg));
}

TRetornoSefaz AutorizarNFe(const TConfigEnvio& c, const std::string& xmlAssinado, int64_t idLote) {
  std::string nfeTexto = xml::SemDeclaracaoTexto(xmlAssinado);
  std::string lote = std::to_string(idLote < 1 ? 1 : idLote);
  std::string msg = std::string("<enviNFe ") + NS + " versao=\"4.00\"><idLote>" + lote +
                    "</idLote><indSinc>1</indSinc>" + nfeTexto + "</enviNFe>";
  TRetornoSefaz r = Ler(Postar(c, c.urlAutorizacao, "NFeAutorizacao4", "nfeAutorizacaoLote", msg));
  for (int i = 0; r.cStat == 103 && !r.nRec.empty() && i < c.tentativasRecibo; ++i) {
    for (int espera = 0; espera < c.esperaReciboMs; espera += 50) {
      if (c.parar && c.parar()) throw ENFe("Consulta do recibo interrompida");
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(50, c.esperaReciboMs - espera)));
    }
    TRetornoSefaz consulta = ConsultarRecibo(c, r.nRec);
    if (consulta.cStat == 105) continue;  // still in process
    consulta.nRec = r.nRec;
    r = consulta;
  }
  return r;
}

}  // namespace nfe
