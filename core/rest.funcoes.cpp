/*
 * Builds the base addresses of server requests from conf.ini, obtains and caches the operator's
 * token, and words the failures of requests. Both token entry points take travaToken first and the
 * session's lock inside it, and keep travaToken through the request. A thread that had to wait
 * therefore looks at the cache only after the other has filled it, and needs no request of its
 * own.
 */
#include "rest.funcoes.h"

#include <cstdio>
#include <mutex>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"

namespace {

// Serialises the read, the request and the write of the token cache, so
// that only one token request is ever in flight.
std::mutex travaToken;

std::string Servidor(const char* chave) { return Trim(LerConfIni("servidor", chave)); }

std::string SemBarraFinal(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string ComBarraFinal(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// An unset host gives "" rather than a bare path. Slashes at the end of the setting are dropped
// first, because caminho brings its own: "host//" and "/api/v1/" give "host/api/v1/".
std::string BaseDoHost(const char* caminho) {
  std::string host = SemBarraFinal(Servidor(ModoTeste ? "url_desenvolvimento" : "url_producao"));
  return host.empty() ? "" : host + caminho;
}

std::string TokenRemoto() {
  if (!dm) return "";
  TSQLQuery q(dm->Conector());
  q.SQL.Add("select token_remoto from zub_pdv");
  q.Open();
  return q.IsEmpty() ? "" : q.FieldByName("token_remoto").AsString();
}

// Called with travaToken held.
std::string ObterTokenTravado() {
  if (!Sessao) return "";
  if (std::string t = Sessao->GetTokenJwt(); !t.empty()) return t;
  std::string usuario, senha;
  {
    // User and password are copied under one lock, so they belong to the same moment, and the lock
    // is released before the network request so that nobody waits on it for the session.
    std::lock_guard l(Sessao->Trava());
    usuario = Sessao->Usuario;
    senha = Sessao->Senha;
  }
  TRequisicao r;
  // The database read of TokenRemoto can throw; caught here, it reaches callers as the same ""
  // that a failed request gives.
  try {
    r.UrlBase = GetURLBase(5);
    r.Usuario = usuario;
    r.Senha = senha;
    r.AdicionarHeader("pdv-token", TokenRemoto());
    r.AdicionarHeader("canal-token", GetCanalToken());
  } catch (const std::exception& e) {
    GravarLog("Erro: Linha 129 " + MascararSegredos(e.what()));
    return "";
  }
  r.Metodo = "get";
  r.Endpoint = "auth/token";
  r.Complemento = "";
  if (!r.Executar(true)) {
    GravarLog("Erro: Linha 129 " + MascararSegredos(r.Resposta.Text()));
    return "";
  }
  std::string jwt = r.Retorno.Ler("jwt_token").AsString();
  Sessao->SetTokenJwt(jwt);
  return jwt;
}

}  // namespace

std::string GetURLBase(int tipo) {
  switch (tipo) {
    case 0:
    case 1:
    case 3:
    case 4: return BaseDoHost("/api/v1/");
    case 2:
    case 6: return BaseDoHost("/api/v1/cadastro/");
    case 5: return ModoTeste ? "" : ComBarraFinal(Servidor("url_producao_pdv"));
    default: return "";
  }
}

std::string GetURLRaizPadrao() { return ComBarraFinal(Servidor("url_desenvolvimento_raiz")); }

std::string GetCanalToken() { return Servidor("canal_token"); }

std::string GetURLArquivos() { return SemBarraFinal(Servidor("url_arquivos")); }

std::string ObterTokenJWT() {
  std::lock_guard l(travaToken);
  return ObterTokenTravado();
}

std::string RenovarTokenJWT(const std::string& recusado) {
  std::lock_guard l(travaToken);
  if (!Sessao) return "";
  {
    std::lock_guard s(Sessao->Trava());
    // Two threads may both be refused with token A. The first clears it and fetches B; the second
    // finds B, which differs from A, keeps it and returns it without a request.
    if (Sessao->TokenJwt == recusado) Sessao->TokenJwt.clear();
  }
  return ObterTokenTravado();
}

TJsonValor TextoParaJSONData(std::string_view texto) { return JsonParseValor(TextoUtf8(texto)); }

std::string MensagemFalha(const TRequisicao& requisicao, int numero) {
  std::string msg = requisicao.Retorno.Ler("msg").AsString();
  // A msg of blanks alone counts as absent, so the numbered text is shown instead.
  if (!Trim(msg).empty()) return msg;
  // Sixteen bytes hold any 32-bit number: "#", up to eleven characters and the terminator. 7
  // becomes "#007".
  char prefixo[16];
  std::snprintf(prefixo, sizeof prefixo, "#%03d", numero);
  return std::string(prefixo) + " Verifique sua conexão com internet: " + requisicao.Resposta.Text();
}

void MostrarFalha(const TRequisicao& requisicao, int numero) { dialogos().Erro(MensagemFalha(requisicao, numero)); }
