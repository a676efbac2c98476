// The settlement routes of the stand-in back end:
//   POST financeiro/receber/liquidar         Bearer
//        {liquidacoes, caixa_id, conta_corrente_id, data_quitacao, tipo_registro, pdv_id, itens}
//        -> 201 {msg, resultado: {id}}: the instalments paid, what is left of
//           each, waived charges dropped
//   GET  financeiro/checkout/listagem_baixa  Bearer
//        -> {resultado: [the uploaded sales with caixaBalcao not settled yet]}
//   POST financeiro/checkout/liquidar_vendas Bearer
//        {liquidacoes, vendas: [venda_id, ...], caixa_id, conta_corrente_id, pdv_id}
//        -> 201 {msg, resultado: {id}}
// A settlement is refused (422 msg) unless caixa_id is an open till of the
// token's terminal, every instalment or sale is still open, nothing is paid
// above what it owes, the payments (change rows subtracted) cover the total
// and every voucher used is available; a voucher used is marked "U". The
// cash and cards of a settlement count in its till's expected values
// (ValoresLiquidacoesCaixa). A pending sale's venda_id is the server's id
// of the sale (vendas/<id>/report prints it). The instalments open to
// settle are those of financeiro/receber/<cliente>/pendencias: seeded and
// of the uploaded store-credit sales (rotas.receber.h).
#ifndef DEVSERVER_ROTAS_LIQUIDACAO_H
#define DEVSERVER_ROTAS_LIQUIDACAO_H

#include <cstdint>
#include <optional>
#include <string>

#include "loja.h"
#include "rotas.receber.h"

namespace devserver {

struct TPedidoLiquidacao {
  std::string rota, corpo, pastaDados, dia;
  int64_t pdvId = 0, usuarioId = 0;
  const TParcelasDefinidas* parcelas = nullptr;
};

struct TRespostaLiquidacao {
  int status = 200;
  json corpo;
};

TRespostaLiquidacao AtenderLiquidacao(TLoja& loja, const TPedidoLiquidacao& pedido);

// A settlement posted here, as liquidacao/<id> answers it (with the release
// logs uploaded for it); none when there is no such settlement.
std::optional<json> LiquidacaoPostada(TLoja& loja, int64_t id);

// {efetivo, debito, credito, vale} of the settlements made at that till
// (its server id).
json ValoresLiquidacoesCaixa(const TLoja& loja, int64_t caixaId);

}  // namespace devserver

#endif
