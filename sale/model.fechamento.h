// Closing a sale: what the closing wizard does between the sale screen's
// hand-over (the sale's local id and its two discount bases) and the sale
// queued for the server. Loads the terms, channels, strategies, boleto
// wallets and the sale; keeps the operator's choices; moves through the
// three steps (terms and discounts, payment, summary); and Concluir records
// the sale: every check and every look-up that can fail first, then the
// sale row, its totals, receivables, payments and the queue record in one
// transaction, so that a failure leaves the draft as it was and a retry
// records the sale once.
//
// The wizard's form is a thin layer over this class. Requests to the server
// run through ExecutarRemoto, which the form points at a worker so that the
// screen never waits on the network.
#ifndef SALE_MODEL_FECHAMENTO_H
#define SALE_MODEL_FECHAMENTO_H

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

#include "jsonpack.h"
#include "model.fechamento.calculo.h"
#include "model.pagamento.h"

// The summary page's texts.
struct TResumoFechamento {
  std::string Condicoes, Cliente, Vendedor, Cpf;
  std::string Total, Desconto, Acrescimo, Entrega, Entrada, TotalVenda;
  bool Crediario = false;
};

class TFechamento {
 public:
  TFechamento();

  // Set by the caller before Carregar: the sale's local key (hibrido_id).
  int64_t VendaId = 0;
  double TotalSemPromocao = 0;
  double TotalPromocao = 0;

  TCalculoFechamento Calculo;
  TModeloPagamento Pagamento;

  std::vector<TPrazoFechamento> Prazos;
  std::vector<TOpcaoLista> Modalidades, Canais, Boletos;
  int PrazoAtual = -1;  // index into Prazos
  int ModalidadeId = 1;
  int CanalId = 1;
  bool CanalHabilitado = true;
  bool BoletoHabilitado = false;
  int BoletoId = 0;
  std::string Observacao;
  bool Orcamento = false;
  TDateTime ValidadeOrcamento = 0;
  bool ReceberNaEntrega = false;
  bool TrocoEmVale = false;
  bool VendaTroca = false;  // exchange voucher asked for (printed after closing)
  std::vector<TParcelaFechamento> Parcelas;

  TJsonObject DadosVenda;
  std::string SerieVenda, DocumentoVenda;
  int Pagina = 0;           // 0 terms, 1 payment, 2 summary
  bool Concluida = false;

  // Runs a piece of work that talks to the server; the form runs it on a
  // worker while the screen stays alive. Inline by default.
  std::function<void(const std::function<void()>&)> ExecutarRemoto;

  // Everything the wizard shows when it opens, then the first calculation.
  void Carregar();
  void CarregarCanais();
  void CarregarModalidades();
  void CarregarPrazos();
  void CarregarDadosVenda();
  // Wallets of the current term; a boleto term without one is told so.
  void CarregarBoletos();

  const TPrazoFechamento* Prazo() const;
  // Chooses a term and recomputes; the result names a field a refusal reset.
  TCampoFechamento SelecionarPrazo(int indice);
  // CalcularDescontoAcrescimo and every term's plan line.
  TCampoFechamento Calcular();
  void MontarResumoCrediario();
  TResumoFechamento Resumo() const;
  static std::string TextoEtapa(int pagina);
  // Every instalment's due date moved to that day of its month.
  void AlterarDia(const std::string& dia);

  // F6 on each page. A refusal shows its message and raises EAbortar.
  void AvancarParaPagamento();
  void ConfirmarPagamento();
  void Concluir();
  // Step 3 whichever the page: the key's one entry point.
  void Proximo();

  // The customer's store credit (limiteDisponivel, vencido); {} after a
  // failure, whose message is shown.
  TJsonObject ConsultarCrediarioCliente(const std::string& clienteId);

  // The sale's totals and the spread of discount, freight and other
  // expenses over its items; called inside Concluir's transaction.
  static std::function<void(int64_t vendaId, double desconto, double frete, double outras,
                            Currency entrada)>& Totalizacao();

 private:
  void ValidarPrazo();
  void ValidarVencimentos();
  void ValidarCrediario();
  void GravarVenda(const TJsonObject& extra);
  void GravarBaixa(int caixaId, const TJsonObject& venda);
  void GravarParcelas(const TJsonObject& venda);
  void FinalizarVenda(TJsonObject venda);
  std::string ClienteId() const;
  bool ModeloOrcamento() const;
};

#endif
