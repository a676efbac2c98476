// The store-credit and credit-voucher routes of the stand-in back end:
//   GET cadastro/pessoa/<id>/crediario       [pessoa/{id}/crediario]           Bearer
//       -> {"resultado": {"limiteDisponivel", "vencido", "limitecredito"}}: the customer's
//          limit less the open instalments of the sales received from the terminals
//          (the server adds the store-credit ones still open: AbertoVendasRecebidas),
//          and the overdue amount of dados/financeiro.json
//   GET financeiro/vale_credito/<numero>     [financeiro/vale_credito/{numero}] Bearer
//       -> {"resultado": {"id", "valor", "status"}}: the vouchers of dados/financeiro.json;
//          one that a received sale paid with reads "U"
#ifndef DEVSERVER_ROTAS_FINANCEIRO_H
#define DEVSERVER_ROTAS_FINANCEIRO_H

#include <map>
#include <string>

#include "loja.h"

namespace devserver {

// True when the route is one of these; status and corpo are then the reply.
bool AtenderFinanceiro(TLoja& loja, const std::string& pastaDados, const std::string& rota,
                       const std::map<std::string, std::string>& parametros, int& status, json& corpo);

}  // namespace devserver

#endif
