// The server's sales as a terminal fetches and lists them:
//   GET  vendas/<id>                  one sale record with its itens
//   GET  vendas/<id>/report           (kind-report: json) the sale report
//        record of any sale held: the whole reply, with empresa, cliente
//        and the names n_vendedor, n_prazo, n_meio_pagamento filled in
//   POST vendas/pre-venda/listar      {status: [...], empresas: [...]} ->
//        the pre-sales of those companies in those states
// One id space holds the seeded pre-sales, budgets and past sales of
// vendas_servidor.json (data folder) and what the terminals upload: a
// preVenda record becomes a listed pre-sale; an uploaded venda becomes a
// past sale, takes its pre_venda_id off the list ("concluida") and marks
// its orcamento_id won (orcamento_ganho true).
#ifndef DEVSERVER_ROTAS_PREVENDA_H
#define DEVSERVER_ROTAS_PREVENDA_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "loja.h"

namespace devserver {

struct TRespostaPreVenda {
  int status = 200;
  json corpo;
};

// rota: "vendas/{id}", "vendas/{id}/report" or "vendas/pre-venda/listar".
TRespostaPreVenda AtenderPreVenda(TLoja& loja, const std::string& pastaDados, const std::string& rota,
                                  const std::map<std::string, std::string>& p, const std::string& corpo,
                                  int64_t pdvId);

// The report record (as GET vendas/<id>/report answers it) of every past
// sale (or of tipo "orcamento": every budget) the server holds, seeded or
// uploaded, in id order; each item has the id the server gave it.
std::vector<json> RelatoriosVendasServidor(TLoja& loja, const std::string& pastaDados,
                                           const std::string& tipo = "venda");

// Keeps one more past sale (demo data); its id.
int64_t GravarVendaServidor(TLoja& loja, const std::string& pastaDados, json venda);

// PUT vendas/<id>/setconvertida: the sale's conversion model and series,
// and convertida true; 404 for an id it does not hold, 422 for a body
// without a model 1 or 2 and a series.
TRespostaPreVenda MarcarConvertidaServidor(TLoja& loja, const std::string& pastaDados, const std::string& id,
                                           const std::string& corpo);

// The server's id of the sale that the terminal uploaded as record
// recebidoId (0 when it is not a sale of the store).
int64_t IdVendaRecebida(TLoja& loja, const std::string& pastaDados, int64_t recebidoId);

// A sale the terminals uploaded: its last record, the terminal that sent
// it and the server's id of its first upload (the id vendas/<id> knows).
struct TVendaRecebida {
  int64_t id = 0;
  int64_t pdvId = 0;
  json venda;
};

// One per terminal and local key (hibrido_id), in the order they first
// came; fiscal copies (convertida) left out.
std::vector<TVendaRecebida> VendasRecebidasServidor(TLoja& loja, const std::string& pastaDados);

}  // namespace devserver

#endif
