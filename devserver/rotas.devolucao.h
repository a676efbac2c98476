// Returns of goods (also exchanges) on the stand-in back end. A return is
// built under a protocol while the operator works, then saved, which
// issues a credit voucher ("P") of its value to the customer:
//   POST   vendas/devolucao/listar           filter -> {resultado: rows, total: {total_devolucao}}
//   GET    vendas/devolucao/venda/<venda_id> header protocolo: empty opens a new return of that
//          sale, else continues it -> {resultado: the return being built}
//   POST   vendas/devolucao/item             {itens: [{venda_item_id, quantidade}], protocolo, venda_id}
//   DELETE vendas/devolucao/item/<venda_item_id>   headers protocolo, motivo
//   POST   vendas/devolucao                  {protocolo, venda_id, obs}: saved once -> the receipt record
//   DELETE vendas/devolucao/<id>             header motivo: cancelled, its unused voucher "C"
//   GET    vendas/devolucao/<id>/report      the receipt record
//   POST   vendas/devolucao/listarvendas     {emissao_inicial, emissao_final, empresas, vendedor_id,
//          produto_id} -> the sales of the period holding that product
//   POST   vendas/devolucao-sem-origem       a return without its sale, saved at once (also a voucher)
// What a sale item can still give back (disponivel) is what it sold, less
// what saved returns took, less what this protocol holds; more than that,
// or a sale older than parametros_devolucao.dias_maximodevolucao days
// (the server's day), is answered 422 with msg.
#ifndef DEVSERVER_ROTAS_DEVOLUCAO_H
#define DEVSERVER_ROTAS_DEVOLUCAO_H

#include <cstdint>
#include <map>
#include <string>

#include "loja.h"

namespace devserver {

struct TRespostaDevolucao {
  int status = 200;
  json corpo;
};

struct TPedidoDevolucao {
  std::string rota;                      // the route's name
  std::map<std::string, std::string> p;  // its parameters, decoded
  std::string corpo;
  std::string protocolo, motivo;         // headers
  std::string dia;                       // the server's day, "yyyy-mm-dd"
  int64_t pdvId = 0, usuarioId = 0;
};

TRespostaDevolucao AtenderDevolucao(TLoja& loja, const std::string& pastaDados, const TPedidoDevolucao& pedido);

}  // namespace devserver

#endif
