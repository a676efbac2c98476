// The terminal's client of the back end's returns (and exchanges): the list,
// a return built step by step under the server's protocol (the sale loaded,
// items added and removed, then saved, which issues the credit voucher),
// its receipt and its cancellation. Nothing is kept locally.
//
// Each request runs through the session's ExecutarSemTravar hook (a worker
// while the screen keeps answering) with the wait cursor; the failure
// boxes and prompts are shown on the calling thread. A refused request
// leaves Dados as it was, so a screen keeps showing what the server last
// confirmed.
#ifndef OPERATIONS_CONTROLLER_DEVOLUCAO_H
#define OPERATIONS_CONTROLLER_DEVOLUCAO_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "jsonpack.h"
#include "formatacao.h"

class TDevolucao {
 public:
  TDevolucao();
  virtual ~TDevolucao();

  bool Ativo = true;             // list filter: active (true) or cancelled returns
  std::string ClienteId;         // list filters
  std::string CreditoId;
  std::string EmissaoFinal;      // "dd/mm/yyyy"
  std::string EmissaoInicial;
  std::string EmpresaDevolucao;
  int64_t Id = 0;                // the return that printing and cancelling address
  std::string NomeCliente;
  std::string Obs;               // sent when the return is saved
  Currency TotalDevolucao = 0;   // sum of the listed returns
  TJsonObject Dados;             // the return being built, or the receipt record

  // The item selection screen, shown modally on this object; set by the
  // screens' registration at start (logic cannot open a form itself).
  static std::function<void(TDevolucao&)> TelaSelecao;

  // The rows of vendas/devolucao/listar into dados (emptied first). A date
  // that does not read as "dd/mm/yyyy" raises EConversao after emptying it,
  // before anything is sent.
  void Listar(TJsonArray& dados);
  // Asks "Motivo Cancelamento"; a cancelled prompt sends nothing.
  void Cancelar();
  // With buscar, the receipt record is fetched into Dados first; a failed
  // fetch prints nothing. True when the receipt went to the printer.
  bool Imprimir(bool buscar);
  // The sale (its number as digits only; anything else sends nothing) under
  // the protocol Dados holds (empty: a new return). True when loaded.
  bool CarregarVenda(const std::string& vendaId);
  // itens: {itens: [{venda_item_id, quantidade}]}; protocolo and venda_id
  // are added from Dados.
  bool AdicionarItem(TJsonObject itens);
  // The sale item id as text.
  bool RemoverItem(const std::string& itemId);
  // {protocolo, venda_id as text, obs}; then prints the reply. True when saved.
  bool Salvar();
  void SelecionarItens();
  // The sales of vendas/devolucao/listarvendas for that body into linhas
  // (emptied first); a failure shows the server's msg or "#150 ...".
  bool ListarVendas(const TJsonObject& corpo, TJsonArray& linhas);

  // The filter body of Listar, in the server's key order.
  TJsonObject CorpoListar() const;
  // The failure text of a refused request: the reply's msg, else
  // "#" + numero + " Verifique sua conexão com internet: " + the reply.
  static std::string TextoFalha(const std::string& numero, int status, const std::string& resposta,
                                const TJsonObject& retorno);

  struct TResposta {
    bool Ok = false;
    int Status = 0;
    std::string Texto;
    TJsonObject Retorno;
  };

 private:
  TResposta Requisitar(const std::string& metodo, const std::string& caminho, const std::string& corpo,
                       const std::vector<std::pair<std::string, std::string>>& cabecalhos = {});
  bool Falhou(const TResposta& r, const std::string& numero);
  std::string Protocolo() const;
};

#endif
