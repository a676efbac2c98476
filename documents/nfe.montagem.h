// What the NFC-e and the NF-e builders share: reading a sale's issuer,
// items, totals, payments and additional texts into the fiscal layer's
// model (platform/nfe.h), and signing the result. The builders decide the
// groups that differ; these pieces take that as a rule (TRegraNota).
#ifndef DOCUMENTS_NFE_MONTAGEM_H
#define DOCUMENTS_NFE_MONTAGEM_H

#include <string>
#include <vector>

#include "jsonpack.h"
#include "nfe.configuracao.h"
#include "nfe.h"

extern const char* const MSG_REGIME_NAO_DEFINIDO;

// How the two documents differ in what they take from the sale.
struct TRegraNota {
  bool nfce = true;            // model 65
  int regime = 1;              // the issuer's regime_id (1..4)
  bool consumidorFinal = true; // cliente.consumidor_final as the document reads it
  bool devolucao = false;      // finalidade_documento "devolucao"
  bool importacao = false;     // "importacao"
  bool icmsUFDest = false;     // the document may carry ICMSUFDest (NF-e rule)
};

// The issuer's regime_id; outside 1..4 the regime message (EAbortar).
int RegimeEmpresa(TJsonObject empresa);
// The lower-cased, trimmed text of a key.
std::string TextoMinusculo(TJsonObject objeto, const char* chave);

// emit, ide's cUF and cMunFG, and autXML of the accountant, from the
// company object (empresa of the NFC-e, emitente or empresa of the NF-e).
void PreencherEmitenteNota(nfe::TNFe& nota, TJsonObject empresa, int regime);
// Eight random digits (a CSPRNG) that are not nNF and not a trivial run.
int CodigoNumericoNota(int nNF);
// The layout's date-time of an ISO-8601 UTC text of the sale, in local
// time; "" when the text is empty, the current time when unreadable.
std::string DataHoraNota(const std::string& iso);
// cliente.consumidor_final; a missing value counts as true for a recipient
// that is not a taxpayer (indIEDest 9), the packed customer has no such key.
bool ConsumidorFinal(TJsonObject venda, int indIEDest);

// The items the sale's totals take (every one not cancelled), in order.
std::vector<TJsonObject> ItensDaNota(TJsonObject venda);
// One det of an item (n from 1). Adds the item's vProd and vDesc to the
// sale's working keys vprodutos and vdesconto.
nfe::TItem ItemNota(TJsonObject venda, TJsonObject item, int n, const TRegraNota& regra);
// ICMSTot: the sums of what the items carry, vNF by the layout's rule,
// retTrib from the sale. A vNF other than total_nota (at two places) stops
// the build naming both.
nfe::TTotais TotaisNota(TJsonObject venda, const std::vector<nfe::TItem>& det);
// infCpl: dados_adicionais and the return credits, lines joined by "; ".
std::string InformacoesComplementares(TJsonObject venda);
// The approximate-tax texts (obsFisco), for a final consumer with a total.
std::vector<nfe::TObsFisco> TributosIBPT(TJsonObject venda, bool consumidorFinal);
// The value of the sale's open instalments (desdobramento).
nfe::TMoeda ValorParcelas(TJsonObject venda);

// Writes, signs and (model 65) adds the QR code.
TDocumentoFiscal AssinarNota(const nfe::TNFe& nota, const TConfNFe& conf);

#endif
