// The shared routines of server access that stand on the request: what a
// failed request shows, a reply's text as JSON.
#ifndef CORE_FUNCOES_SERVIDOR_H
#define CORE_FUNCOES_SERVIDOR_H

#include <string>
#include <string_view>

class TRequisicao;
class TJsonValor;

// What a caller shows when a request failed: the reply's msg when present,
// else "#" + the three-digit number + " Verifique sua conexão com internet: "
// + the reply text.
std::string MensagemFalha(const TRequisicao& requisicao, int numero);
// The same in an error box (OK).
void MostrarFalha(const TRequisicao& requisicao, int numero);

// The text as UTF-8 parsed as any JSON value; raises EJson when it is not JSON.
TJsonValor TextoParaJSONData(std::string_view texto);

#endif
