/*
 * Splits showing a cost into three steps for the caller to chain: the release, the request, and
 * the text made from its reply. The steps share no state; the reply carries both result and
 * failure.
 */
#include "model.produto.info.h"

#include "controller.liberacao.h"
#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "talmera_pdv.sessao.h"

bool LiberarVerCusto(const std::string& produtoId, const std::string& descricao) {
  tLiberacao l;
  l.Tipo = 8;
  l.Referente = "0";
  l.AdicionarLinha("Tipo", "Custo de Produto", 15);
  l.AdicionarLinha("Produto", produtoId + " " + descricao, 15);
  l.Executar();
  return l.Liberado;
}

TRespostaCusto RequisitarCustoProduto(const std::string& produtoId) {
  TRequisicao req;
  // An exception while getting the address or the token becomes a failed reply, so
  // TextoCustoProduto reports it like a server error.
  try {
    req.UrlBase = GetURLBase(4);
    req.Token = ObterTokenJWT();
  } catch (const std::exception& e) {
    return {false, e.what(), {}};
  }
  req.Metodo = "get";
  req.Endpoint = "vendas";
  req.Complemento = "item/" + CodificarSegmento(produtoId) + "/custo";
  return ExecutarRequisicao(req);
}

std::optional<std::string> TextoCustoProduto(const TRespostaCusto& resposta) {
  if (!resposta.Ok) {
    dialogos().Erro(resposta.Mensagem(resposta.Texto));
    return std::nullopt;
  }
  TJsonValor resultado = resposta.Retorno.Ler("resultado");
  // Stays 0 when the reply succeeds without a resultado object, and is then shown as a zero cost.
  double custo = 0;
  if (resultado.IsObject()) custo = resultado.AsObject().Ler("custo_markup").AsNumber();
  return FormatFloat(Sessao->GetMascaraUnitario(true), custo);
}
