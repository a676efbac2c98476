// What the sale screen's actions do to the sale of the selected tab: close
// it (the checks, then the closing screen by name), cancel it (reason,
// release, packing and queueing), remove an item or change its price (each
// after a supervisor release), and the customer, salesperson, CPF and notes
// of its header. They talk to the operator only through dialogos(); the
// form reloads the sale (or all tabs) when one answers true.
#ifndef SALE_CONTROLLER_VENDA_ACOES_H
#define SALE_CONTROLLER_VENDA_ACOES_H

#include <cstdint>
#include <string>
#include <vector>

#include "controller.venda.h"

// The screens the closing hands over to.
inline const char* const kTelaFechamentoVenda = "Tf_fechamento";
inline const char* const kTelaFechamentoPreVenda = "TfrmFechaPreVenda";

// vendedor_id of the sale (0 when none or unreadable).
int64_t GetVendedorId(int64_t vendaId);

// F6. Pre-sale terminal: salesperson when demanded, no negative total, then
// the pre-sale closing. Other terminals: the terminal may sell, something
// to charge, salesperson when demanded, a pre-sale's divergences released,
// at the counter the rows recalculated, then the closing wizard. The screen
// gets VendaId, TotalSemPromocao, DescontoPrazo 0 and TotalPromocao. True
// when the closing concluded (the sale is gone from the local tables).
bool FecharVenda(const TVendaTela& venda, const TTotaisVenda& totais, const std::vector<TItemVendaTela>& itens);

// The rows of a sale imported from a pre-sale whose scanned quantity differs
// from the expected one go into one release of kind 10; true when there
// were none or the release was granted.
bool LiberarDivergenciaPreVenda(int64_t vendaId, const std::vector<TItemVendaTela>& itens);

// F7: the question, the reason, the release of kind 2, then
// CancelarEEnfileirarVenda. True when the sale was cancelled.
bool CancelarVendaTela(int64_t vendaId);
// The sale's reason and its rows marked cancelled; the rows of this sale
// without a product are deleted. Runs in the caller's transaction.
void CancelarVenda(int64_t vendaId, const std::string& motivo);
// CancelarVenda, the totals with the cancel flag, packing and queueing, in
// one transaction: the sale is queued once and its rows gone, or nothing
// changed (the error is raised).
void CancelarEEnfileirarVenda(int64_t vendaId, const std::string& motivo);

// The sequence the operator typed, 1 to the number of rows; anything else
// shows "Sequencia Invalida" and aborts.
int LerSequencia(const std::string& texto, size_t linhas);

// F2: the sequence, the release of kind 1 listing the rows concerned (a
// kit's whole unit), the rows removed and the price rules revised. True
// when something was removed.
bool RemoverItem(int64_t vendaId, const std::vector<TItemVendaTela>& itens);
// The same for one row of the sale (with its kit's mark, "" when none),
// without the sequence: the counter grid's Delete.
bool RemoverLinhaVenda(int64_t vendaId, int64_t hibridoId, const std::string& hashKit);
// The same removal without the release: the counter grid's Delete, which
// only asks "Deletar Este Registro?".
bool ExcluirLinhaVenda(int64_t vendaId, int64_t hibridoId, const std::string& hashKit);

// Ctrl+A: the sequence, the new price, the release of kind 0; true when the
// new price was written.
bool AlterarPrecoItem(int64_t vendaId, const std::vector<TItemVendaTela>& itens);

// The customer search in pick mode; a sale converted from a conditional or
// a reservation keeps its customer. True when the header changed.
bool AlterarCliente(int64_t vendaId, TJsonObject cabecalho);
// The customer pick into the header: an offline customer's code (7
// characters or more) in cliente_codigooff, else cliente_id.
void GravarClienteVenda(int64_t vendaId, const std::string& escolha);
// The salesperson list; true when one was picked.
bool AlterarVendedor(int64_t vendaId);
// "Informe CPF", re-asked while invalid; true when written (cancelling the
// first prompt changes nothing).
bool AlterarCPF(int64_t vendaId, const std::string& cpfAtual);
void GravarDadosAdicionais(int64_t vendaId, const std::string& texto);

#endif
