/*
 * Asks the server how a product was sold to a customer before: one function builds the body, the
 * other posts it and returns either the rows or a text to show, never both.
 */
#include "model.historicoItem.h"

#include "formatacao.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "talmera_pdv.sessao.h"

TJsonObject CorpoHistoricoItem(const std::string& clienteId, const std::string& produtoId,
                               const std::string& dataEmissao) {
  TJsonObject corpo;
  corpo.Put("clienteID", clienteId);
  corpo.Put("produtoID", produtoId);
  corpo.Put("dataEmissao", dataEmissao);
  return corpo;
}

// The failure text is returned instead of shown, because the window calls this from a worker.
TResultadoHistoricoItem BuscarHistoricoItem(const TJsonObject& corpo) {
  TRequisicao r;
  r.UrlBase = GetURLBase(4);
  r.Endpoint = "vendas";
  r.Complemento = "item/historico";
  r.Metodo = "post";
  r.Token = ObterTokenJWT();
  r.Corpo = corpo.Stringify();
  TResultadoHistoricoItem x;
  x.Ok = r.Executar();
  if (x.Ok) {
    x.Linhas = r.ResultadoParaDataSet();
    return x;
  }
  // A failure always says something, even when the server sent no msg.
  x.Mensagem = Trim(r.GetMensagem());
  if (x.Mensagem.empty()) x.Mensagem = "Verifique sua conexão com internet: " + r.Resposta.Text();
  return x;
}
