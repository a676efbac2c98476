// What the store-credit and the pending-sales screens do, Qt-free: the
// customer's instalments loaded, printed and settled, the pending checkout
// sales listed and settled, and the payment window both open by name
// ("Tf_liquidacao") over a TLiquidacao. Every request runs through
// AguardarServidor, so the screen stays live while it waits; Ocupado says
// that one is running (the screens keep "Concluir" and "Baixar" off then).
//
// A settlement needs the operator's till known to the server: none gives
// "Não possui caixa Aberto !!!!", one not yet synchronised the till's own
// warning; both before the payment window.
#ifndef OPERATIONS_CONTROLLER_CREDIARIO_H
#define OPERATIONS_CONTROLLER_CREDIARIO_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model.crediario.h"
#include "model.pagamento.h"
#include "model.resposta.servidor.h"

// Numbers of the connection messages of these requests.
inline constexpr const char* kFalhaLiquidacao = "#023";
inline constexpr const char* kFalhaVendasPendentes = "#024";

// POST financeiro/receber/liquidar, GET financeiro/checkout/listagem_baixa,
// POST financeiro/checkout/liquidar_vendas (kind 3, Bearer).
TRespostaServidor RequisitarLiquidacao(const TJsonObject& corpo);
TRespostaServidor RequisitarVendasPendentes();
TRespostaServidor RequisitarLiquidarVendas(const TJsonObject& corpo);

// The payment window of a settlement: the caller sets ValorReceber and
// ClienteId, opens it (MostrarLiquidacao) and reads Confirmado and
// Liquidacoes.
class TLiquidacao {
 public:
  double ValorReceber = 0;
  int ClienteId = 0;
  bool Confirmado = false;
  TJsonArray Liquidacoes;
  TModeloPagamento Pagamento;

  // FormShow: one instalment at most, this customer, this amount.
  void Iniciar();
  // "Receber": any change is accepted (given as change, a "troco" row).
  bool Receber();
};

// The window being shown (for the form opened by name); nullptr outside.
TLiquidacao* LiquidacaoEmExibicao();
// Shows it modally; Confirmado afterwards.
bool MostrarLiquidacao(TLiquidacao& liquidacao);

// The server id of the operator's open till, or the message and EAbortar.
int CaixaParaLiquidacao();

class TControllerCrediario {
 public:
  TModeloCrediario Modelo;
  std::string IdAnterior;  // the code when the field was entered
  std::string ClienteId, ClienteNome;
  bool Liquidado = false;
  bool Ocupado = false;
  std::function<void()> AoMudarOcupado;  // the screen enables its actions again

  // Enter in the customer code: false when the code is the same as on
  // entering (nothing done) or the customer was not found or loaded.
  bool EntrarCliente(const std::string& codigo);
  bool ClienteCarregado() const { return !Modelo.HashPendencias().empty(); }

  void AlterarPago(size_t linha, Currency valor);
  void AlterarDispensa(size_t linha, bool dispensar);

  void ImprimirVenda(size_t linha);  // "Este Registro não é uma venda" unless origem is "venda"
  void ImprimirPendencias();         // the customer code, 0 when not numeric

  // F6. True when the server took the settlement (the screen closes).
  // Raises EAbortar after a message that ends the action.
  bool Concluir();

  // The screen closes: the release logs of an abandoned settlement go.
  void Fechar();

 private:
  // The settlement's id into its release logs, their queue records, and
  // the logs gone: one transaction.
  void RegistrarLogs(const std::string& liquidacaoId);
};

class TControllerPendentes {
 public:
  std::vector<TVendaPendente> Vendas;
  bool Ocupado = false;
  std::function<void()> AoMudarOcupado;

  // On a failure the message with the reply and " Falha Conexão"; the list
  // stays. "Nenhum Registro Encontrado" for an empty list.
  bool CarregarPendentes();
  void ImprimirVenda(size_t linha);
  // "Baixar": true when the server took it (the list is reloaded).
  // Raises EAbortar after a message that ends the action.
  bool Baixar(size_t linhaAtual);
};

#endif
