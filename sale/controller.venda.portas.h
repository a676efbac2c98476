// What the sale screen's actions do beyond the sale on screen, apart from
// its widgets: the till actions and their checks, the cost view behind its
// release, the pre-sale import, and the doors to the other screens of the
// store, each opened by its registered name.
#ifndef SALE_CONTROLLER_VENDA_PORTAS_H
#define SALE_CONTROLLER_VENDA_PORTAS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jsonpack.h"

// The state of the sale screen that the till checks read.
struct TContextoCaixa {
  bool PreVenda = false;        // TSessao.IsPreVendaPadrao
  bool Checkout = true;         // TSessao.ConsultarActiveCheckout
  bool Balcao = false;          // the counter layout
  bool CaixaAberto = false;     // pnlBasePDV visible at the checkout
  bool VendasAbertas = false;   // at least one draft tab
  // The screen's state read from the session (the flags above but the
  // last two, which the caller gives).
  static TContextoCaixa DaSessao(bool caixaAberto, bool vendasAbertas);
};

enum class TAcaoCaixa { Abrir, Fechar, Sangria, Suprimento };

// The outcome of a till check: a message to show (then nothing happens),
// or go on; Recarregar says whether the tabs are rebuilt afterwards.
struct TDecisaoCaixa {
  std::optional<std::string> Mensagem;
  bool Executar = false;     // run the session's till routine
  bool Recarregar = false;   // then CarregarVendasAbertas
};
TDecisaoCaixa DecidirCaixa(TAcaoCaixa acao, const TContextoCaixa& contexto);

// Runs the till action: the check, its message as an error box, the
// session's routine and whether the tabs are to be rebuilt.
bool ExecutarAcaoCaixa(TAcaoCaixa acao, const TContextoCaixa& contexto);

// The customer that the history screens get: the header's cliente_id, or
// 1 (the default consumer) when the sale has none (a customer registered
// offline, or no sale).
int64_t ClienteHistorico(const TJsonObject& cabecalho);

// The doors. Each opens its screen modally by name; the money doors refuse
// on a pre-sale terminal with kMensagemPreVenda.
void AbrirHistorico(const TJsonObject& cabecalho);
void AbrirHistoricoItem(const TJsonObject& cabecalho, int64_t produtoId);
// Nothing without an item (produtoId 0).
void AbrirInfoProduto(int64_t produtoId);
void AbrirConsultaPreco();
void AbrirCondicional();
// Invoicing a conditional's items into the draft (0: none open); the screen
// that does it is the conditional sales' own.
void ImportarCondicional(int64_t vendaId, bool balcao);
void AbrirDevolucao();
void AbrirRecebimento();
void AbrirPendente();

// The cost view of the sale: a release of kind 8 (referent the sale id),
// then Tf_vendaCusto with VendaId. Nothing without a sale, or when refused.
void VerCustoVenda(int64_t vendaId);
// The pre-sale list; true when a pre-sale became a local draft (the screen
// then rebuilds its tabs, selecting the last one).
bool ImportarPreVenda();

extern const char* const kMensagemPreVenda;

#endif
