// Sale services: the item rows of a draft sale, the product lookup that
// feeds them, the price rules and the copy of a server sale into a draft.
#ifndef SALE_MODEL_VENDA_H
#define SALE_MODEL_VENDA_H

#include <cstdint>
#include <functional>
#include <string>

#include "jsonpack.h"

class TSQLQuery;

// ------------------------------------------------------------ price rules
// Promotions, the quantity-above price and the terminal's alternative price
// never touch rows that ignore campaigns or belong to a kit; the last two
// only touch open rows. A rule that changes stored rows recomputes their
// goods value, cost, profit and ICMS base in the same transaction. Failing
// statements raise ESQL to the caller.
#include "jsonpack.h"

// Before the item is written: the newest valid promotion of the product in
// the item's table and the session's company gives its price or its rate
// (promocao_id, valor_final, unit vl_desconto, promocional).
void AplicarPromocao(TJsonObject item);
// Before the item is written: when the item, with what the sale already
// holds of the product, reaches its quantity threshold, it takes the
// quantity-above price.
void VerificarPrecoAcimaDe(TJsonObject item);
// After the item was written with the quantity-above price: every eligible
// row of its product in the sale takes it.
void AplicarPrecoAcimaDe(TJsonObject item);
// After a removal: when the product's quantity fell below its threshold,
// the rows that had the quantity-above price go back to the table price
// (the query is logged to sqlAcima.txt).
void RevisarPrecoAcimaDe(int64_t vendaId, const std::string& produtoId);
// The terminal's threshold (quantity, or amount in alternative prices) over
// the sale's eligible rows: reached, they take their alternative price;
// with revisao and not reached, the rows that had it go back.
void AplicarValorAlternativoPDV(int64_t vendaId, bool revisao);
// Counter layout: list price, discount, goods value, cost and profit of
// every row of the sale from its final price.
void RecalcularItens(int64_t vendaId);



// ------------------------------------------------------- adding a product

// Puts into q (reset first) the statement that finds a product for a sale
// in one price table, with the code, the table and the grade bound: one row
// per matching product (each grade variant is a product row), by
// description. A code shorter than 9 characters is tried as the product id
// and as the three GTIN columns, a longer one only as GTIN; porId looks at
// the id alone (kit components). A grade above 0 keeps that variant only.
// A table that is not a non-zero number shows "tabela de preço não
// informada" and gives false. Always empties TSessao.RetornoComplemento.
bool MontarSQLProdutoVenda(TSQLQuery& q, const std::string& codigo, const std::string& armazenamentoId,
                           const std::string& tabelaId, const std::string& gradeId = "", bool porId = false);

// The local indexes that the product lookup and the sale's rows are read
// by (GTIN columns, NCM, the sale of an item); created when missing, once
// per run, before the first lookup. The server's table definitions carry
// none of them.
void PrepararIndicesVenda();

// Defaults and computed fields of an item row before it is written: price,
// discount and totals, freight, taxes and the taxable unit.
void PrepararVendaItem(TJsonObject& item);
// Prepares a finished item and inserts it into venda_itens.
void InserirVendaItem(TJsonObject item);

// The sale that receives the rows: an existing draft, or one that the item
// entry is starting, whose header is written by GravarVenda in the same
// transaction as its first rows (so a refused or failed item leaves no
// empty draft behind). After a pending draft was written, VendaId holds it.
struct TVendaDestino {
  int64_t VendaId = 0;
  int TabelaId = 0;         // of a pending draft
  int ArmazenamentoId = 0;  // of a pending draft
  std::function<int64_t()> GravarVenda;
  bool Pendente() const { return VendaId == 0 && GravarVenda != nullptr; }
};

// Looks the code up in the sale's price table (tabelaId -1), checks the
// product, prices it, checks the stock and writes its row (itemId 0) or
// overwrites row itemId. A kit writes its components, one set per kit unit.
// porTotal: the quantity is an amount to pay (a scale label), turned into a
// quantity by the unit price. True when at least one row was written; false
// when nothing was picked or a release was refused; the checks abort with
// their message.
bool AdicionarProdutoVenda(const std::string& codigo, int64_t vendaId, bool porTotal, int tabelaId,
                           int64_t itemId, double quantidade);
bool AdicionarProdutoVenda(const std::string& codigo, TVendaDestino& destino, bool porTotal, int tabelaId,
                           int64_t itemId, double quantidade);

// The product rows of a lookup with several matches, as the variant chooser
// lists them; the choice comes back in TSessao.RetornoId and
// TSessao.RetornoComplemento (empty RetornoId: nothing chosen).
bool EscolherProdutoVenda(TJsonArray produtos);

// The variant chooser, opened by name with "itens" (the rows, JSON) and
// "status".
inline const char* const kTelaSelecaoProduto = "Tf_produtosPesquisaSelecao";



// ---------------------------------------------- importing a server sale
// A sale recorded on the server (a pre-sale of another terminal, a budget,
// an earlier sale) copied into a new draft of this terminal: a new number
// of this terminal's series (model 3 DAV, 4 budget), status rascunho, fresh
// local keys.
//   importar false                  a plain copy (reopening a sale)
//   importar true, preVenda false   a budget: orcamento_id = its server id
//   importar true, preVenda true    a pre-sale: pre_venda_id = its server id
// The draft and its items are written in one transaction with the series
// counter: a failure leaves neither the draft nor a used number. Refusals
// are shown; both return whether the draft was written. Reloading the sale
// screen's tabs is the caller's.
#include <functional>

#include "jsonpack.h"

// Runs the piece of work that talks to the server; a form points it at a
// worker so that the screen stays alive. Empty: inline.
using TExecutarRemoto = std::function<void(const std::function<void()>&)>;

// GET vendas/<id>, then ImportarVenda with its resultado; a refusal shows
// the server's msg (or the reply text).
bool ImportarVendaServidor(int modelo, int64_t vendaId, bool importar, bool preVenda,
                           const TExecutarRemoto& remoto = {});
// A sale whose figures no till could hold (an amount that is a text, not
// finite or past kValorMaximo, a quantity not above 0, more items than
// conf.ini [servidor] limite_itens_venda, 5000 by default) is refused with
// its message before anything is written.
bool ImportarVenda(TJsonObject venda, int modelo, bool importar, bool preVenda);



// ------------------------------------------- fiscal copy of a closed sale
// The closed sale (as the closing packed it) becomes its fiscal copy and is
// issued: a new sale for the server (id null, convertida true) of the
// model's series (serie 0: the model's own; modelo 1 NF-e, 2 NFC-e), the
// series' next number, its own serie as n_serie, the items' taxable
// quantity and value, now as data_emissao, without the receivables of the
// closed sale (financeiro, financeiroBaixa, financeiroBaixaItens,
// financeiroLiquidacao, caixaBalcao, serie_fiscal; pagamento and
// desdobramento stay). Then the document is configured, built, signed and
// sent (documents/controller.nfe.h), the copy queued once as {"venda": ...}
// without the certificate object (it only signs), and for an NFC-e authorised or in
// contingency the receipt is printed (asked first without direct printing)
// through the session's ImprimirNFCe, when one is registered. venda is
// changed in place. Returns the copy's final status ("autorizada",
// "denegada" or "salva"). A model without a series stops with its message
// (EAbortar) before anything is queued.
std::string ConverterVendaFiscal(TJsonObject venda, int serie, int modelo, TJsonObject dadosAuxiliar,
                                 const TExecutarRemoto& remoto = {});

// PUT vendas/<id>/setconvertida (kind 4, Bearer, header xmlEncode "true")
// with {modelo_conversao_id: venda.modeloDocumento, serie_conversao_id:
// venda.serie_id}, the wait cursor on; a refusal shows the server's msg.
// True when the server took it.
bool MarcarVendaConvertida(TJsonObject venda, int64_t id, const TExecutarRemoto& remoto = {});

// Asks for the consumer's CPF (or CNPJ) until it is blank or valid, and
// stores it in venda.cpf ("" for blank or a cancelled prompt).
void SolicitarCPFNota(TJsonObject venda);

#endif
