// A return of goods the store cannot trace to a sale, as the screen builds
// it: one row per returned piece (the product found by its code, priced at
// the value typed), the totals of value and cost, and the one request that
// saves it, after which the server's receipt with its credit voucher is
// printed.
#ifndef OPERATIONS_MODEL_DEVOLUCAO_SEMORIGEM_H
#define OPERATIONS_MODEL_DEVOLUCAO_SEMORIGEM_H

#include <cstdint>
#include <string>

#include "formatacao.h"
#include "jsonpack.h"

inline const char* const kMsgSemProduto = "Nenhum Produto Informado";
inline const char* const kMsgSemValor = "Valor Unitario Não informado";
inline const char* const kMsgSemRelatorio = "Não foi possivel gerar o relatorio";

class TDevolucaoSemOrigem {
 public:
  TJsonArray Itens;            // the pieces, each with the keys the server takes, in its order
  TJsonObject ProdutoAtual;    // the product found for the code being entered
  Currency TotalDevolucao = 0;
  Currency TotalCusto = 0;

  // Looks the code up in the terminal's price table (a code of several
  // grade entries asks for one; no choice changes nothing). The product's
  // checks show their message and abort (EAbortar). True when ProdutoAtual
  // now holds the product.
  bool BuscarProduto(const std::string& codigo, const std::string& grade);

  enum class TRecusa { Nenhuma, Produto, Valor };
  // One piece of ProdutoAtual at the typed value ("1.234,50"); a missing
  // product or a value that is not above 0 is refused with its message
  // (the field to focus again). Accepted, the product is cleared.
  TRecusa Inserir(const std::string& valorDigitado);
  void AtualizarTotais();

  // The body of the save.
  TJsonObject Corpo(int64_t clienteId, int64_t vendedorId) const;
  // Posts the return and prints its receipt; a refusal shows the server's
  // words. True when the server saved it.
  bool Gravar(int64_t clienteId, int64_t vendedorId);
};

#endif
