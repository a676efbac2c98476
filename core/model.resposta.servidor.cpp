#include "model.resposta.servidor.h"

#include "formatacao.h"
#include "model.request.http.h"

std::string TRespostaServidor::Mensagem(const std::string& semMsg) const {
  std::string msg = Retorno.Ler("msg").AsString();
  return Trim(msg).empty() ? semMsg : msg;
}

TRespostaServidor ExecutarRequisicao(TRequisicao& requisicao) {
  TRespostaServidor r;
  try {
    r.Ok = requisicao.Executar();
    r.Texto = requisicao.Resposta.Text();
    r.Status = requisicao.Status;
    if (!requisicao.Retorno.Contem("json_error")) r.Retorno = requisicao.Retorno;
  } catch (const std::exception& e) {
    r.Ok = false;
    r.Texto = e.what();
  }
  return r;
}
