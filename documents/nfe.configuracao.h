// Where the fiscal documents go: the tax authority's addresses per
// environment, the CA file that vouches for its servers and the time
// limits, from conf.ini [nfe]:
//   status_homologacao, autorizacao_homologacao, ret_autorizacao_homologacao,
//   qrcode_homologacao, consulta_homologacao (and the same with _producao)
//   arquivo_ca     trusted CAs of the authority's servers ("" = the system's)
//   tempo_conexao  seconds to connect (10), tempo_total seconds per request (60)
//   ambiente       "producao" (or 1) sends to production (tpAmb 1); anything
//                  else, and no setting, is homologation (tpAmb 2)
//   autorizacao_svcan_homologacao, ret_autorizacao_svcan_homologacao, and
//   _svcrs_ (and _producao): the contingency authorisers (SVC-AN, SVC-RS)
//   exportacao_uf, exportacao_local, exportacao_despacho  where exported
//                  goods leave the country (the NF-e's exporta group)
#ifndef DOCUMENTS_NFE_CONFIGURACAO_H
#define DOCUMENTS_NFE_CONFIGURACAO_H

#include <optional>
#include <string>

#include "nfe.envio.h"
#include "nfe.h"

// What the document builders (GerarNFCe, GerarNFe) take besides the sale:
// the environment, the company's certificate and, for an NFC-e, its
// security code and the QR code's addresses. The emission fills it for each
// document; the builders keep none of it.
struct TConfNFe {
  int tpAmb = 2;                       // 1 production, 2 homologation
  std::string arquivoPfx, senhaPfx;    // the company's PKCS#12 (A1) and its password
  nfe::TCSC csc;                       // NFC-e: the CSC's id ("000001") and token
  std::string urlQRCode, urlConsulta;  // NFC-e: UrlQRCodeNFCe / UrlConsultaNFCe of tpAmb
};

// One signed document of a closed sale, as the builders give it.
struct TDocumentoFiscal {
  std::string xml;     // the signed <NFe>; an NFC-e with its infNFeSupl
  std::string chave;   // the 44 digits of infNFe's Id
  std::string qrCode;  // NFC-e: the QR code's text, as in infNFeSupl
};

// tpAmb 1 production, 2 homologation. The certificate is the caller's.
nfe::TConfigEnvio ConfiguracaoEnvioNFe(int tpAmb, int cUF, const std::string& arquivoPfx, const std::string& senha);
// The NFC-e QR code's and the consultation's addresses of that environment.
std::string UrlQRCodeNFCe(int tpAmb);
std::string UrlConsultaNFCe(int tpAmb);
// [nfe] ambiente: 1 production, 2 homologation (the default).
int AmbienteNFe();
// A document issued in SVC contingency (tpEmis 6 SVC-AN, 7 SVC-RS) goes to
// that authoriser's addresses; any other tpEmis leaves the state's.
void EnderecosContingencia(nfe::TConfigEnvio& config, int tpEmis);
// The state's IBGE code of a state abbreviation ("SP" 35), any letter case;
// 0 when it is none.
int CodigoUF(const std::string& uf);
// The places of the NF-e's exporta group (UF and the two place texts).
nfe::TExporta ExportacaoNFe();
// The software maker's contact in every document (infRespTec), from the
// build's settings (CMake cache PDV_RESPTEC_CNPJ, _CONTATO, _EMAIL, _FONE);
// none when the CNPJ is not 14 digits.
std::optional<nfe::TRespTec> ResponsavelTecnicoNFe();

#endif
