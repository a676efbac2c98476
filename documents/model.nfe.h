// The NF-e (model 55) of a sale: its checks of the recipient, the Simples
// Nacional adjustment of the ICMS and the builder.
#ifndef DOCUMENTS_MODEL_NFE_H
#define DOCUMENTS_MODEL_NFE_H

#include "jsonpack.h"
#include "model.fiscal.h"
#include "nfe.configuracao.h"

// The recipient's data an NF-e cannot go without; the first missing one is
// shown and stops the operation (EAbortar). A phone shorter than 8
// characters becomes "0000000000" in the sale.
void ValidacaoNFE(TJsonObject venda);
// A company of the Simples Nacional (regime 1) gives no ICMS on its
// outgoing documents: every item's aliq_icms, vl_icms, bc_icms and the
// sale's bc_icms, total_icms become 0 (not on a return). A regime outside
// 1..4 stops the operation with its message.
void AjustarIcmsSimplesNacional(TJsonObject venda);

// The signed NF-e of a sale (the same sale JSON as GerarNFCe, with the
// NF-e's own keys when present: emitente, transportador, destino_operacao,
// referencia_fiscal, ...). ValidacaoNFE and AjustarIcmsSimplesNacional run
// first and change the sale as they say; their messages, and any other
// the sale cannot carry, stop it (EAbortar) before anything is signed.
TDocumentoFiscal GerarNFe(const TConfNFe& conf, TJsonObject venda);

// ------------------------------------------------ the certificate's file
// The file of the certificate record's arquivo_id as the server serves it:
// GET file/<arquivo_id>/ (kind 6, Bearer), into pedido.arquivo {file_name,
// url, arquivo_id} (all three null first). Only a plain file name is taken.
// Safe on a worker thread: it shows nothing; false with the reason in
// falha (the reply's msg, else its text) when the name did not come.
bool BuscarArquivoCertificado(TJsonObject pedido, std::string* falha = nullptr);
// A file name that stays inside its folder: letters, digits, ".", "-" and
// "_", not starting with "." and at most 120 characters.
bool NomeArquivoSimples(const std::string& nome);

#endif
