// The requests behind the customer's history that other screens share.
#ifndef SALE_MODEL_HISTORICO_CLIENTE_H
#define SALE_MODEL_HISTORICO_CLIENTE_H

#include <cstdint>
#include <functional>
#include <optional>

#include "jsonpack.h"

// GET vendas/<id>/report (kind 4, kind-report json, xmlEncode true): the
// sale's report record with xmlEncode set to true; nothing after a failure,
// whose message is shown. remoto runs the request (a screen's worker);
// empty: here.
std::optional<TJsonObject> BuscarVendaReport(int64_t vendaId,
                                             const std::function<void(const std::function<void()>&)>& remoto = {});

#endif
