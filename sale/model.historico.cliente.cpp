#include "model.historico.cliente.h"

#include "funcoes.h"
#include "model.request.http.h"
#include "talmera_pdv.sessao.h"
#include "wcursos.h"

std::optional<TJsonObject> BuscarVendaReport(int64_t vendaId,
                                             const std::function<void(const std::function<void()>&)>& remoto) {
  TRequisicao r;
  r.UrlBase = GetURLBase(4);
  r.Endpoint = "vendas";
  r.Complemento = std::to_string(vendaId) + "/report";
  r.Metodo = "get";
  r.AdicionarHeader("kind-report", "json");
  r.AdicionarHeader("xmlEncode", "true");
  bool ok = false;
  {
    TCursorEspera cursor;
    auto trabalho = [&] {
      r.Token = ObterTokenJWT();
      ok = r.Executar();
    };
    if (remoto)
      remoto(trabalho);
    else
      trabalho();
  }
  if (!ok) {
    r.MostrarMensagem();
    return std::nullopt;
  }
  TJsonObject venda = r.Retorno.Clonar();
  venda.Put("xmlEncode", true);
  return venda;
}
