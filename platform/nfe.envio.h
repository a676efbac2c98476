// Sending NF-e / NFC-e to the tax authority's web services: SOAP 1.2 over
// HTTPS (libcurl), TLS 1.2 or later, the server verified, the company's
// certificate as the TLS client certificate. Status, synchronous
// authorisation (indSinc 1) and the receipt query after a 103.
#ifndef PLATFORM_NFE_ENVIO_H
#define PLATFORM_NFE_ENVIO_H

#include <cstdint>
#include <functional>
#include <string>

namespace nfe {

struct TConfigEnvio {
  std::string urlStatusServico, urlAutorizacao, urlRetAutorizacao;
  std::string arquivoCA;     // trusted CAs of the authority's server; "" = the system's
  std::string pfx, senha;    // the company's PKCS#12 and its password
  int cUF = 35;
  int tpAmb = 2;
  long tempoConexao = 10;    // seconds
  long tempoTotal = 60;      // seconds, the whole request
  int tentativasRecibo = 3;  // receipt queries after a 103
  int esperaReciboMs = 1000; // before each of them
  // Asked while a request is in flight (at least every 100 ms) and between
  // receipt queries: true stops the exchange at once (ENFe).
  std::function<bool()> parar;
};

struct TRetornoSefaz {
  int cStat = 0;             // of the batch (retEnviNFe, retConsReciNFe, retConsStatServ)
  std::string xMotivo;
  std::string nRec;          // receipt number of a batch in process
  // The document's protocol, when there is one.
  int cStatProt = 0;
  std::string xMotivoProt, chNFe, nProt;
  std::string protNFe;       // the <protNFe> element as received
  std::string resposta;      // the SOAP body's message as received
};

// Each raises ENFe (nfe.h) when the exchange fails: no connection, TLS
// refused, time limit, an HTTP status other than 200, a SOAP fault or a
// reply that is not the service's message.
TRetornoSefaz ConsultarStatusServico(const TConfigEnvio& config);
// One signed document in a synchronous batch; its bytes are sent as they
// were signed. A 103 (batch received) is followed by receipt queries.
TRetornoSefaz AutorizarNFe(const TConfigEnvio& config, const std::string& xmlAssinado, int64_t idLote);
TRetornoSefaz ConsultarRecibo(const TConfigEnvio& config, const std::string& nRec);

}  // namespace nfe

#endif
