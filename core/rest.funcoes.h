// (temporary home until funcoes.h has landed; moves to the end of funcoes.h)
#ifndef CORE_REST_FUNCOES_H
#define CORE_REST_FUNCOES_H

#include <string>
#include <string_view>

#include "jsonpack.h"

class TRequisicao;

// ------------------------------------------------------- server access
// Base URL of a request by kind, in production or development (ModoTeste):
//   0, 1, 3, 4  API host + "/api/v1/"           (sales, store credit, cash, ...)
//   2, 6        API host + "/api/v1/cadastro/"  (queue upload; files, stock, credit)
//   5           production: the second API root; development: "" (the
//               request's default base, the development root, applies)
//   other       ""
// The hosts and roots are conf.ini [servidor] settings (model.request.http.h);
// a missing one gives "".
std::string GetURLBase(int tipo);
// [servidor] url_desenvolvimento_raiz ending in "/" ("" when unset): the
// base of a request whose UrlBase is empty.
std::string GetURLRaizPadrao();
// [servidor] canal_token: the channel key sent as canal-token.
std::string GetCanalToken();
// [servidor] url_arquivos without a trailing "/": host of the support files
// and the update.
std::string GetURLArquivos();

// The operator's JSON Web Token: the session's cached one, or one auth/token
// request (Basic by the session's user and password, pdv-token, canal-token)
// whose jwt_token is cached. "" on failure ("Erro: Linha 129 " + reply
// logged). Runs under its own lock, taken before the session's and the
// database's: call it holding neither.
std::string ObterTokenJWT();
// After the server refused `recusado`: drops it from the cache (unless
// another thread already replaced it) and gives the token to use now.
std::string RenovarTokenJWT(const std::string& recusado);

// The text as UTF-8 parsed as any JSON value; raises EJson when it is not JSON.
TJsonValor TextoParaJSONData(std::string_view texto);

// What a caller shows when a request failed: the reply's msg when present,
// else "#" + the three-digit number + " Verifique sua conexão com internet: "
// + the reply text.
std::string MensagemFalha(const TRequisicao& requisicao, int numero);
// The same in an error box (OK).
void MostrarFalha(const TRequisicao& requisicao, int numero);

#endif
