// The till routes of the stand-in back end, on the terminal's own tills
// (financeiro_caixa rows whose pdv_id is the token's terminal):
//   PUT  financeiro/checkout/<id>/fechar            closes an open till
//   GET  financeiro/checkout/<id>                   expected and informed values
//   PUT  financeiro/checkout/<id>/dadosadicionais   final remarks {obs}
//   POST financeiro/checkout/<id>/sangria | suprimento
//        {pessoa_id, valor, obs, empresa_id} on an open till -> the movement
// Expected cash: opening + cash (efetivo, cheque, troco) of the sales queued
// with caixa_id = the till's local key + supplies - withdrawals; debit,
// credit and voucher totals of the same sales; the settlements made at the
// till (by its server id) count likewise. A test may set them instead.
#ifndef DEVSERVER_ROTAS_CAIXA_H
#define DEVSERVER_ROTAS_CAIXA_H

#include <cstdint>
#include <string>

#include "loja.h"

namespace devserver {

struct TRespostaCaixa {
  int status = 200;
  json corpo;
};

// rota: the route's name ("financeiro/checkout/{id}/fechar", ...).
TRespostaCaixa AtenderCaixa(TLoja& loja, const std::string& rota, const std::string& id, const std::string& corpo,
                            int64_t pdvId, int64_t usuarioId);

// Expected values {esperado_fechamento, ...} the GET of that till answers
// with, in place of the computed ones.
void DefinirEsperadoCaixa(TLoja& loja, int64_t caixaId, const json& valores);

}  // namespace devserver

#endif
