// Issuing one fiscal document of a converted sale: the configuration of the
// document (environment, state, certificate, the NFC-e's security code),
// building and signing it, sending it to the tax authority and writing the
// answer into the sale (chave_nfe, xml, status, sefaz).
//
// Messages for the operator go through Dialogos on the calling thread (the
// screen's); every request to a server runs through the remoto executor the
// caller gives (a worker while the screen waits), inline when none.
#ifndef DOCUMENTS_CONTROLLER_NFE_H
#define DOCUMENTS_CONTROLLER_NFE_H

#include <functional>
#include <string>

#include "jsonpack.h"
#include "nfe.configuracao.h"
#include "nfe.envio.h"

using TExecutarRemotoNFe = std::function<void(const std::function<void()>&)>;

// Everything one emission needs besides the sale, as LoadConf fills it.
struct TEmissaoNFe {
  TConfNFe conf;             // what the builders take
  nfe::TConfigEnvio envio;   // the authority's addresses, time limits, the certificate
  int modelo = 65;           // 55 NF-e, 65 NFC-e
};

// The messages of the configuration and of the authority's answers.
extern const char* const MSG_TELEFONE_EMITENTE;      // "Telefone Emissor/Emitente Inferior a 08 Digitos"
extern const char* const MSG_TOKEN_NFC;              // "token NFC não informado"
extern const char* const MSG_UPLOAD_CERTIFICADO;     // "Faça Upload do certificado primeiro"
extern const char* const MSG_CERTIFICADO_AUSENTE;    // "Certificado não encontrado"
extern const char* const MSG_CERTIFICADO_VENCIDO;    // "Certificado Vencido"
extern const char* const MSG_FALHA_ENVIO;            // "Falha ao enviar ao sefaz(critico)"

// Configures the document of the sale (model by venda.modelo: "55" NF-e,
// anything else NFC-e). The environment is conf.ini [nfe] ambiente; the
// web services' state is empresa.uf. The certificate is certificados/ +
// certificado.file_name: a name looked up by arquivo_id when the sale has
// none (and kept in parametros_certificado.file_name), the file fetched
// from the server's certificate address when it is missing. A past
// vencimento is warned about and the emission goes on. False when a
// message stopped it (shown, EAbortar caught).
bool LoadConf(TEmissaoNFe& emissao, TJsonObject venda, const TExecutarRemotoNFe& remoto = {});

// Builds and signs the sale's document (modeloDocumento 1 NF-e, 2 NFC-e;
// another builds nothing): chave_nfe and xml (Base64 of the signed XML).
// A builder's refusal or the fiscal layer's failure (a wrong certificate
// password, say) is shown; false then, and the sale keeps no document.
bool GerarDocumentoFiscal(TJsonObject venda, const TEmissaoNFe& emissao);
// LoadConf, then the above; false when either stopped.
bool GerarDocumentoFiscal(TJsonObject venda, TEmissaoNFe& emissao, const TExecutarRemotoNFe& remoto);

// Sends the sale's signed document (its xml) and records the answer: an
// NF-e is checked first (schema, totals; a failure shows its lines and
// nothing is sent). cStat is the protocol's, else the batch's. 100 and 150
// "autorizada" (xml becomes the nfeProc, chave_nfe the protocol's); 110,
// 301, 302, 303 "denegada" with the denial message, no sefaz; 108 and 109
// their messages, nothing written; any other answer, or none, "salva" with
// sefaz.susesso false and the reason in sefaz.resultado, shown to the
// operator. With emissao null it runs LoadConf itself. Returns the status
// written ("" when nothing was sent).
std::string EnviarDocumentoFiscal(TJsonObject venda, int usuarioId, const TEmissaoNFe* emissao = nullptr,
                                  const TExecutarRemotoNFe& remoto = {});

#endif
