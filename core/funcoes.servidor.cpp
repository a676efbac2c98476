#include "funcoes.servidor.h"

#include <cstdio>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "jsonpack.h"
#include "model.request.http.h"

std::string MensagemFalha(const TRequisicao& requisicao, int numero) {
  std::string msg = requisicao.Retorno.Ler("msg").AsString();
  if (!Trim(msg).empty()) return msg;
  char prefixo[16];
  std::snprintf(prefixo, sizeof prefixo, "#%03d", numero);
  return std::string(prefixo) + " Verifique sua conexão com internet: " + requisicao.Resposta.Text();
}

void MostrarFalha(const TRequisicao& requisicao, int numero) { dialogos().Erro(MensagemFalha(requisicao, numero)); }

TJsonValor TextoParaJSONData(std::string_view texto) { return JsonParseValor(TextoUtf8(texto)); }
