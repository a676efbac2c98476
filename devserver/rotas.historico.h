// How a product was sold to a customer before, across the chain's stores:
//   POST vendas/item/historico  {clienteID, produtoID, dataEmissao: "yyyy-mm-dd"}
//        -> {resultado: [{id, data_emissao, documento, n_vendedor, produto_id,
//           descricao, quantidade, valor_final, vl_produtos, n_unidade}]},
//           newest first
// The rows come from the past sales of vendas_servidor.json (data folder)
// and from the sales the terminals uploaded; a cancelled sale or item is
// left out.
#ifndef DEVSERVER_ROTAS_HISTORICO_H
#define DEVSERVER_ROTAS_HISTORICO_H

#include <string>

#include "loja.h"
#include "rotas.receber.h"

namespace devserver {

struct TRespostaHistorico {
  int status = 200;
  json corpo;
};

TRespostaHistorico AtenderHistoricoItem(const TLoja& loja, const std::string& pastaDados, const std::string& corpo);

// A customer's past sales and budgets:
//   POST vendas/historico {cliente_id, tipo: "venda" | "fiscal" | "orcamento",
//        status: [...], emissao_inicial: "yyyy-mm-dd", length?, n_produto,
//        empresas?: [id as number or numeric text]}
//        -> {resultado: [{abreviacao ("DAV" or "NFC"), id, documento,
//           data_emissao, total_nota, status, nome, fantasia, n_vendedor,
//           n_prazo, n_unidade, docfiscal, orcamento_ganho,
//           orcamento_validade}]}, newest first
// "fiscal" keeps the NFC-e sales only; a seeded "concluida" reads as
// "salva"; n_produto is looked for in the items' descriptions in any case.
// The customer's credit vouchers:
//   POST financeiro/vale_credito/listar {pessoa_id, emissao_inicial, status: [...]}
//        -> {resultado: [{id, dataemissao, referente, status, origem_id,
//           destino_id, origem, destino, n_unidade, valor}]}
// The settled instalments:
//   POST financeiro/receber/liquidados {pessoa_id, data_quitacao_inicio, length?}
//        -> {resultado: [one row per settled instalment, baixa_id the settlement]}
//        the receipts of financeiro.json and the settlements posted through
//        financeiro/receber/liquidar, newest payment first; a posted one's
//        pagamento is its data_quitacao as the terminal sent it
// The demo (sales of customer 2 and its vouchers P 10,00, P 20,00, B 5,00,
// U 7,00) is dated from the server's day (dia, "yyyy-mm-dd") and written
// once, at the first of these requests.
TRespostaHistorico AtenderHistoricoVendas(TLoja& loja, const std::string& pastaDados, const std::string& corpo,
                                          const std::string& dia);
TRespostaHistorico AtenderValesCreditoListar(TLoja& loja, const std::string& pastaDados, const std::string& corpo,
                                             const std::string& dia);
TRespostaHistorico AtenderLiquidados(TLoja& loja, const std::string& pastaDados, const std::string& corpo);

// A sale's booklet and promissory notes:
//   GET financeiro/carne/<venda>
//        -> {itens: [{documento, parcela, parcela_de, vencimento ("yyyy-mm-dd"),
//           valor, datacriacao}], empresa: {empresa, endereco, numero,
//           complemento, bairro, cidade, uf}, cliente: {nome, endereco, numero,
//           complemento, bairro, cidade, uf}}
// The instalments of an uploaded sale are its desdobramento (datacriacao,
// when a row lacks it, the sale's data_emissao); a seeded sale's are its
// instalments in financeiro.json. 404 for a sale the server does not hold.
TRespostaHistorico AtenderCarne(TLoja& loja, const std::string& pastaDados, const std::string& venda,
                                const std::string& dia, const TParcelasDefinidas& definidas = {});

}  // namespace devserver

#endif
