// A server's reply as a screen takes it once the worker that made the
// request is done: whether it succeeded, its text and its JSON.
#ifndef CORE_MODEL_RESPOSTA_SERVIDOR_H
#define CORE_MODEL_RESPOSTA_SERVIDOR_H

#include <string>

#include "jsonpack.h"

class TRequisicao;

struct TRespostaServidor {
  bool Ok = false;      // 200 to 207 (a 204 too)
  std::string Texto;    // the reply text
  TJsonObject Retorno;  // the reply parsed ({} when it is not JSON)
  int Status = 0;       // the HTTP status; 0 when no reply was read
  // The reply's msg when not blank, else semMsg.
  std::string Mensagem(const std::string& semMsg) const;
};

// Sends the prepared request. Never raises: a failure to prepare or send
// is a failed reply with the reason as its text.
TRespostaServidor ExecutarRequisicao(TRequisicao& requisicao);

#endif
