// Item taxation and sale totals: the arithmetic that prices and taxes one
// sale item (a venda_itens row as JSON), spreads a sale's discount, freight
// and other expenses over its items, and sums the items into the vendas row.
//
// The arithmetic works on JSON alone (CalcularItem, RatearItens,
// MontarTotaisVenda, PreencherRegraTributacao); the routines taking a sale id
// or reading the tax rules are thin wrappers around it on a fresh TConexao.
// Every rounding goes through Arredondar; a rate over a zero base is 0.
#ifndef DOCUMENTS_MODEL_FISCAL_H
#define DOCUMENTS_MODEL_FISCAL_H

#include <cstdint>
#include <string>

#include "formatacao.h"
#include "jsonpack.h"
#include "nfe.configuracao.h"

// ------------------------------------------------------------ defaults
// Each sets the key only when its value is empty (missing, null or blank
// text); a present 0 or false stays.
void DefinirPadraoBooleano(TJsonObject item, const std::string& chave, bool valor);
void DefinirPadraoValor(TJsonObject item, const std::string& chave, Currency valor);
void DefinirPadraoTexto(TJsonObject item, const std::string& chave, const std::string& valor);

// The 24 tax value keys (vl_icms, vl_icms_st, vl_ipi, ...) set to 0.
void ZerarTributosItem(TJsonObject item);

// ------------------------------------------------------------ tax rules
// The newest tax rule of the item's NCM (cfop, csosn) with the tax keys the
// item lacks defaulted. A failing query raises ESQL.
void AplicarRegraTributacao(TJsonObject item);
// The same from a rule row already read ({} when the NCM has no rule): no
// cfop (or 0) means cfop 5102 and csosn 102.
void PreencherRegraTributacao(TJsonObject item, TJsonObject regra);

// ----------------------------------------------------------- item values
// Prices, discount, goods value, other expenses, cost, profit, sub_total,
// ICMS and ICMS ST of the item, in place. vl_desconto is a unit amount on
// entry and the item's amount on return; a quantity of 0 becomes 1.
void CalcularItem(TJsonObject& item);

// ------------------------------------------------------------ the spread
// Spreads the sale discount over the items without a discount of their own
// that are not promotional, other expenses over the goods net of the
// discount, freight over that plus other expenses; each share rounded on
// its own. The items are changed in place.
void RatearItens(TJsonArray itens, double desconto, double frete, double outrasDespesas);
// RatearItens over the sale's open items (status null or 'rascunho'), saved.
void RatearValoresVenda(int64_t vendaId, double desconto, double frete, double outrasDespesas);

// --------------------------------------------------------------- totals
// The totals query over the sale's items that are not cancelled: one row of
// sums (tprodutos, tdespesas, ...), tprodutos empty when no item was summed.
TJsonObject SomarItensVenda(int64_t vendaId);
// Puts the sale columns of the sums and total_nota into destino; false (and
// nothing put) when no item was summed.
bool CopiarTotaisVenda(TJsonObject somas, TJsonObject destino);
// The vendas row of the totals query's result (tprodutos, tdespesas, ...):
// only hibrido_id (and status "inutilizada" when cancelling) when no item
// was summed.
TJsonObject MontarTotaisVenda(int64_t vendaId, TJsonObject somas, bool cancelar, Currency entrada);
// Sums the sale's items that are not cancelled and updates its vendas row.
void TotalizarVenda(int64_t vendaId, bool cancelar, Currency entrada);

// ------------------------------------------------------- NFC-e builder
// The NFC-e (model 65) of a converted sale (the packed sale after the
// conversion: documento, n_serie, data_emissao, itens, empresa, cliente,
// pagamento, desdobramento, ...), signed with conf's certificate and with
// its QR code. Writes the working keys vprodutos and vdesconto into the
// sale and origem_mercadoria "0" into items without one; nothing else.
// What the sale cannot carry stops the build with a message for the
// operator (MostrarErroAbortar: EAbortar) before anything is signed; the
// fiscal layer raises nfe::ENFe for an unreadable certificate or a wrong
// password.
TDocumentoFiscal GerarNFCe(const TConfNFe& conf, TJsonObject venda);

#endif
