// The terminal's client of the back end's conditional sales and
// reservations: listing, creating, loading, adding and removing items,
// giving items back, saving the observation, printing and cancelling.
// Nothing is kept locally. An instance serves one action of a screen: the
// caller sets the fields an operation reads, calls it and drops it.
//
// Every request goes through Remoto, which a screen points at a worker
// (the screen stays live while it runs); the questions, prompts and
// failure boxes are shown on the calling thread, before or after it.
#ifndef OPERATIONS_CONTROLLER_CONDICIONAL_H
#define OPERATIONS_CONTROLLER_CONDICIONAL_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "jsonpack.h"

// The screens the client opens by their registered names.
inline const char* const kTelaCondicional = "Tf_condicional";                 // "dados": the conditional
inline const char* const kTelaCondicionalExtorno = "Tf_condicionalExtorno";   // "id"
inline const char* const kTelaCondicionalGrade = "TfrmCondicionalSeleciona";  // "itens": candidates

class TCondicional {
 public:
  TCondicional();
  virtual ~TCondicional();

  int CanalVendaId = 0;
  int ClienteId = 0;
  TJsonObject Dados;       // the conditional as last read
  int EmpresaId = 0;
  int64_t Id = 0;
  std::string Motivo;      // reason of a removal or a cancellation
  std::string NomeCliente;
  std::string Observacao;
  int OperadorId = 0;      // kept, not sent
  int TabelaPrecoId = 0;
  int TipoOperacao = 0;    // 1 condicional, 2 reserva
  std::string NomeVendedor;
  int VendedorId = 0;
  std::string Retorno;     // JSON text of resultado after AdicionarItem / RemoverItem

  // Runs one request; empty: on the calling thread.
  std::function<void(const std::function<void()>&)> Remoto;

  // Rows of condicional/listar into dados (emptied first). Status, Tipo and
  // Empresa "full" mean no filter; a date that does not read as
  // "dd/mm/yyyy" raises EConversao before anything is sent.
  void Listar(TJsonArray& dados, const std::string& status, const std::string& clienteId, int opcaoPagina,
              const std::string& referencia, const std::string& nProduto, const std::string& conclusaoFinal,
              const std::string& conclusaoInicial, const std::string& emissaoFinal,
              const std::string& emissaoInicial, const std::string& empresa, const std::string& tipo);
  // Creates it and opens the editing screen on it; true once that closed.
  bool Criar();
  // GET condicional/<id>/ into Dados; with exibir, the editing screen.
  bool Carregar(bool exibir);
  // The pending items into Dados.itens, and the header keys the invoicing
  // reads (cliente_id, tipo_operacao, canal_venda_id, vendedor_id) from the
  // first one.
  bool CarregarItensFaturar();
  // Searches a code for this conditional (the server adds a single match).
  // A 203 reply is a question: Yes sends it again with reenviar "true".
  bool AdicionarItem(const std::string& codigo, const std::string& grade, bool reenviar);
  // Asks "Motivo Removação" first; cancelled, nothing is sent.
  bool RemoverItem(int64_t itemId);
  // Gives back every row whose devolver is true (its id).
  bool Devolver(const TJsonArray& itens);
  // PUT {observacao}, then the receipt.
  bool SalvarObservacao();
  // GET condicional/report/<id> printed as the conditional receipt.
  bool Imprimir();
  // Asks "Motivo Cancelamento" first; cancelled, nothing is sent.
  bool Cancelar();
  // The give-back screen, then "Reemprimir".
  void Extornar();

  // The filter body of Listar, in the server's key order.
  static TJsonObject CorpoListar(const std::string& nomeCliente, const std::string& nomeVendedor,
                                 const std::string& status, const std::string& clienteId, int opcaoPagina,
                                 const std::string& referencia, const std::string& nProduto,
                                 const std::string& conclusaoFinal, const std::string& conclusaoInicial,
                                 const std::string& emissaoFinal, const std::string& emissaoInicial,
                                 const std::string& empresa, const std::string& tipo);

  struct TResposta {
    bool Ok = false;
    int Status = 0;
    std::string Texto;
    TJsonObject Retorno;
  };

 private:
  TResposta Requisitar(const std::string& metodo, const std::string& caminho, const std::string& corpo,
                       const std::vector<std::pair<std::string, std::string>>& cabecalhos = {});
  bool AbrirEdicao(TJsonObject resultado);
  std::optional<std::string> PedirMotivo(const std::string& rotulo);
};

#endif
