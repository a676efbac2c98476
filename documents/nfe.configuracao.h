// Where the fiscal documents go: the tax authority's addresses per
// environment, the CA file that vouches for its servers and the time
// limits, from conf.ini [nfe]:
//   status_homologacao, autorizacao_homologacao, ret_autorizacao_homologacao,
//   qrcode_homologacao, consulta_homologacao (and the same with _producao)
//   arquivo_ca     trusted CAs of the authority's servers ("" = the system's)
//   tempo_conexao  seconds to connect (10), tempo_total seconds per request (60)
#ifndef DOCUMENTS_NFE_CONFIGURACAO_H
#define DOCUMENTS_NFE_CONFIGURACAO_H

#include <string>

#include "nfe.envio.h"

// tpAmb 1 production, 2 homologation. The certificate is the caller's.
nfe::TConfigEnvio ConfiguracaoEnvioNFe(int tpAmb, int cUF, const std::string& arquivoPfx, const std::string& senha);
// The NFC-e QR code's and the consultation's addresses of that environment.
std::string UrlQRCodeNFCe(int tpAmb);
std::string UrlConsultaNFCe(int tpAmb);

#endif
