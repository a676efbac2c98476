// The receivables routes of the stand-in back end, from dados/financeiro.json:
//   GET  financeiro/receber/<cliente>/pendencias    [financeiro/receber/{id}/pendencias]   Bearer
//        -> {"resultado": {empresa, cliente, itens: [one object per open instalment]}}
//        the instalments of parcelas and those of the store-credit sales the
//        terminals uploaded (financeiro_id = the sale's server id × 1000 + its
//        position; origem_id the sale's id), charged for the server's day (README)
//   GET  financeiro/receber/liquidacao/<protocolo>  [financeiro/receber/liquidacao/{id}]   Bearer
//        -> {"resultado": the settlement of liquidacoes, with empresa and cliente}
//   POST financeiro/receber/boleto_pdf               [financeiro/receber/boleto_pdf]       Bearer
//        {documentos: [financeiro_id, ...], carteira_id?, layout?}
//        -> {layout, carteira, empresa, itens}: the boleto request of those
//           instalments, on carteira_id or the first instalment's wallet
// The server's day is "yyyy-mm-dd" (TServidor::DefinirDia; today in UTC
// when not set).
#ifndef DEVSERVER_ROTAS_RECEBER_H
#define DEVSERVER_ROTAS_RECEBER_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "loja.h"

namespace devserver {

// Instalments a test put in place of a customer's seeded ones (parcelas
// entries of financeiro.json, pessoa_id filled in), by customer.
using TParcelasDefinidas = std::map<int64_t, json>;

struct TRespostaReceber {
  int status = 200;
  json corpo;
};

TRespostaReceber AtenderReceber(TLoja& loja, const std::string& pastaDados, const std::string& rota,
                                const std::map<std::string, std::string>& p, const std::string& corpo,
                                const std::string& dia, const TParcelasDefinidas& definidas = {});

// What the customer's instalments (seeded and uploaded) have overdue on
// that day: the open amount of each one past its due date.
double VencidoParcelas(TLoja& loja, const std::string& pastaDados, int64_t cliente, const std::string& dia,
                       const TParcelasDefinidas& definidas = {});

// What the customer still owes, without charges, on the instalments of the
// store-credit sales the terminals uploaded (after the settlements).
double AbertoVendasRecebidas(TLoja& loja, const std::string& pastaDados, int64_t cliente, const std::string& dia);

// The sale's term is a store-credit one (prazo_pagamento.crediario).
bool VendaCrediario(const TLoja& loja, const json& venda);

// The instalment as charged on that day, after the settlements that paid
// part of it; none when it is paid in full or does not exist.
std::optional<json> ParcelaEmAberto(TLoja& loja, const std::string& pastaDados, int64_t financeiroId,
                                    const std::string& dia, const TParcelasDefinidas& definidas = {});

// The open instalments of a sale (origem_id), seeded or uploaded, as its
// booklet prints them: documento, parcela, parcela_de, vencimento and
// datacriacao for that day, valor.
std::vector<json> ParcelasDaVenda(TLoja& loja, const std::string& pastaDados, int64_t vendaId, const std::string& dia,
                                  const TParcelasDefinidas& definidas = {});

// Today in UTC as "yyyy-mm-dd".
std::string DiaUtcHoje();

}  // namespace devserver

#endif
