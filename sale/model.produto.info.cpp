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
  TRespostaCusto r;
  try {
    TRequisicao req;
    req.UrlBase = GetURLBase(4);
    req.Token = ObterTokenJWT();
    req.Metodo = "get";
    req.Endpoint = "vendas";
    req.Complemento = "item/" + CodificarSegmento(produtoId) + "/custo";
    r.Ok = req.Executar();
    r.Texto = req.Resposta.Text();
    if (!req.Retorno.Contem("json_error")) r.Retorno = req.Retorno;
  } catch (const std::exception& e) {
    r.Ok = false;
    r.Texto = e.what();
  }
  return r;
}

std::optional<std::string> TextoCustoProduto(const TRespostaCusto& resposta) {
  if (!resposta.Ok) {
    std::string msg = resposta.Retorno.Ler("msg").AsString();
    dialogos().Erro(!Trim(msg).empty() ? msg : resposta.Texto);
    return std::nullopt;
  }
  TJsonValor resultado = resposta.Retorno.Ler("resultado");
  double custo = 0;
  if (resultado.IsObject()) custo = resultado.AsObject().Ler("custo_markup").AsNumber();
  return FormatFloat(Sessao->GetMascaraUnitario(true), custo);
}
