// The stand-in tax authority: NFeStatusServico4, NFeAutorizacao4
// (synchronous) and NFeRetAutorizacao4 over SOAP 1.2 on a second listener,
// HTTPS on 127.0.0.1 with a client certificate required, all of it from
// test certificates made at start. It runs its own checks on what it
// receives (schema, signature by a certificate of the issuer's CNPJ, the
// key and its check digit, the NFC-e QR hash with the store's CSC, the
// totals, cNF, tpAmb) and answers as the authority would.
//
// Control (POST /__controle/sefaz on the main listener, or Controlar):
//   {"cstat": N, "onde": "protocolo"|"lote", "xmotivo": "..."}  that answer
//   {"processando": true}   a 103 with a receipt; the receipt query answers
//   {"falha_soap": true}    a SOAP fault (HTTP 500)
//   {"atraso_ms": N}        answers N ms later (at most 120 s)
//   {"sem_resposta": true}  never answers (holds the connection until the
//                           client gives up or the server stops, 120 s at most)
//   "vezes": N (how many requests it hits, -1 every one), "servico": name
//   {"ambiente": 1|2}       answers as production (tpAmb 1) or homologation
//                           from now on; a document of the other is refused
//                           (252). DELETE goes back to the starting one.
// Addresses: /ws/<servico> (the state's authoriser), /producao/ws/<servico>
// (production's own address, same checks), /svcan/ws/... and /svcrs/ws/...
// (the contingency authorisers: only tpEmis 6, resp. 7, else 114). Each
// received document records the address it came to ("endereco").
// GET gives the documents received with each check's result; DELETE clears
// the modes and the documents.
#ifndef DEVSERVER_SEFAZ_H
#define DEVSERVER_SEFAZ_H

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "certificados.h"

namespace devserver {

struct TOpcoesSefaz {
  std::string pasta;         // certificates go here
  std::string esquemas;      // the layout's XSD folder
  std::string cnpjEmpresa, razaoSocial;
  std::string csc, idCsc;    // the store's NFC-e security code
  int tpAmb = 2;
};

class TSefaz {
 public:
  explicit TSefaz(TOpcoesSefaz opcoes);
  ~TSefaz();
  TSefaz(const TSefaz&) = delete;
  TSefaz& operator=(const TSefaz&) = delete;

  int Iniciar();  // the port; throws std::runtime_error
  void Parar();
  int Porta() const;
  // "https://127.0.0.1:N/ws/<servico>" (NFeStatusServico4, ...); with an
  // endereco ("producao", "svcan", "svcrs") "https://127.0.0.1:N/<endereco>/ws/<servico>".
  std::string Url(const std::string& servico, const std::string& endereco = "") const;
  std::string UrlQRCode() const;
  std::string UrlConsulta() const;
  const TCertificadosTeste& Certificados() const;

  // The control route: method and JSON body; gives the reply's JSON.
  nlohmann::ordered_json Controlar(const std::string& metodo, const std::string& corpo);
  nlohmann::ordered_json Recebidos() const;

 private:
  struct TEstado;
  std::unique_ptr<TEstado> e_;
};

}  // namespace devserver

#endif
