// The conditional sales and reservations of the stand-in back end, each
// kept whole as one record with all its items (pending, given back,
// invoiced), first seeded from condicionais_servidor.json (data folder):
//   POST   condicional/listar              filter -> rows of the list
//   POST   condicional/criar               {empresa_id, vendedor_id, cliente_id,
//          tipo_operacao, tabela_preco_id, estoque_id, canal_venda_id}
//   GET    condicional/<id>                the conditional with itens,
//          devolvido and faturado
//   PUT    condicional/<id>                {observacao}
//   DELETE condicional/<id>                header motivo: cancelled
//   GET    condicional/<id>/itensfaturar   the pending items with their goods'
//          fiscal fields and the header keys the invoicing reads
//   POST   condicional/<id>/item/<codigo>/search[/<grade>]   header reenviar:
//          one match is added; several grade entries answer the candidates;
//          a product without stock asks (203) until reenviar is "true"; an
//          unknown code answers 404
//   DELETE condicional/<id>/item/<item>    header motivo
//   POST   condicional/devolve             {condicional_id, itens: [{id}]}
//   GET    condicional/report/<id>         the receipt's record
// An uploaded sale whose condicionalImport is true moves the pending items
// named by its items' condicional_item_id to the invoiced list, with the
// sale's server id; a conditional with nothing pending is "faturado".
#ifndef DEVSERVER_ROTAS_CONDICIONAL_H
#define DEVSERVER_ROTAS_CONDICIONAL_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "loja.h"

namespace devserver {

struct TRespostaCondicional {
  int status = 200;
  json corpo;
};

struct TPedidoCondicional {
  std::string rota;                           // the route's name
  std::map<std::string, std::string> p;       // its parameters, decoded
  std::string corpo;
  std::string motivo, reenviar;               // headers
  int64_t pdvId = 0, usuarioId = 0;
};

TRespostaCondicional AtenderCondicional(TLoja& loja, const std::string& pastaDados, const TPedidoCondicional& pedido);

}  // namespace devserver

#endif
