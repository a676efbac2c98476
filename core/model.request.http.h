// One REST request to the back end: the caller fills in the base URL,
// resource, path, method, headers, credentials and body, calls Executar,
// tests the result and reads the reply as text or JSON. Runs synchronously
// on the calling thread, over libcurl with TLS verification on.
//
// Installation settings (conf.ini, section [servidor]):
//   url_producao              production API host, without a path
//                             ("https://api.loja.com.br"); kinds 0-4 and 6
//   url_producao_pdv          the second production API root, a full base
//                             ending in "/"; kind 5
//   url_desenvolvimento       development API host, without a path
//   url_desenvolvimento_raiz  development API root, ending in "/": the base
//                             of a request whose UrlBase is empty
//   url_arquivos              host of the support files and the update
//   canal_token               the channel key sent as canal-token
//   arquivo_ca                CA bundle (PEM) to verify the server with;
//                             empty: the system's store
//   tempo_conexao             connect timeout in seconds (default 10)
//   tempo_total               whole-request limit of an interactive request
//                             in seconds (default 30)
//   tempo_parado              a transfer (package, first-load script, file)
//                             has no total limit: it is given up only when
//                             nothing arrives for this many seconds
//                             (default 30)
//   limite_resposta_mb, limite_pacote_mb, limite_apoio_mb, limite_imagem_mb,
//   limite_atualizacao_mb     size caps of what the server sends (TLimite)
// [geral] teste = "true" picks the development hosts (ModoTeste of funcoes).
// A missing setting gives an empty base.
#ifndef CORE_MODEL_REQUEST_HTTP_H
#define CORE_MODEL_REQUEST_HTTP_H

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

#include "jsonpack.h"

// A text kept as lines: Add appends a line, Text gives the lines joined by
// line breaks (no break after the last one); SetText keeps a text as it is.
class TLinhasTexto {
 public:
  void Clear() { texto_.clear(); vazio_ = true; }
  TLinhasTexto& Add(std::string_view linha);
  void SetText(std::string_view texto);
  // Takes the text as it is, without copying it.
  void Assumir(std::string texto);
  // Gives the text away, leaving this empty.
  std::string Liberar();
  const std::string& Text() const { return texto_; }
  int Count() const;
  TLinhasTexto& operator=(std::string_view texto) {
    SetText(texto);
    return *this;
  }

 private:
  std::string texto_;
  bool vazio_ = true;  // no line yet (an empty first line still counts)
};

class THeaderItens {
 public:
  std::string Campo;
  std::string Valor;
};

// Custom request headers, sent in insertion order.
class THeader {
 public:
  THeaderItens& Add(const std::string& campo, const std::string& valor);
  int Count() const { return static_cast<int>(itens_.size()); }
  const THeaderItens& Items(int i) const { return itens_.at(i); }
  void Clear() { itens_.clear(); }
  std::vector<THeaderItens>::const_iterator begin() const { return itens_.begin(); }
  std::vector<THeaderItens>::const_iterator end() const { return itens_.end(); }

 private:
  std::vector<THeaderItens> itens_;
};

// What a request is for, which sets its time limits: an interactive one
// (token, checks, releases, lookups) has a short total limit; a transfer
// only a stall limit, so a large body over a slow but live link arrives.
enum class TTipoRequisicao { Interativa, Transferencia };

// Gives the token to retry with after the server refused `recusado` ("" for
// none). The token routine (funcoes.servidor.h) hands itself when it first
// runs; until then a refused token is not retried.
using TRenovadorToken = std::string (*)(const std::string& recusado);
void DefinirRenovadorToken(TRenovadorToken renovador);

class TRequisicao {
 public:
  // Sets SincronizacaoPendente.
  TRequisicao();
  ~TRequisicao();
  TRequisicao(const TRequisicao&) = delete;
  TRequisicao& operator=(const TRequisicao&) = delete;

  std::string Usuario;      // Basic authorisation when not empty
  std::string Senha;
  TLinhasTexto Corpo;       // sent when its text, trimmed, is not empty
  std::string Complemento;  // path after the resource
  std::string Parametro;    // a further segment appended last, with "/"
  THeader Headers;
  std::string Metodo = "post";  // any case; sent in upper case
  TLinhasTexto Resposta;        // reply body as text (after gzip decoding)
  int Status = 0;               // HTTP status; 0 when no reply was read
  TJsonObject Retorno;          // parsed reply, or {"json_error": reply text}
  std::string Endpoint;         // resource, e.g. "auth/token"
  std::string Token;            // Bearer token when not empty (trimmed)
  std::string UrlBase;          // normally GetURLBase(kind)
  int TempoTotal = 0;           // seconds for the whole request; 0: the setting
  // Most bytes the reply may bring, before and after gzip decoding; past it
  // the request fails and nothing of the body is kept. 0: TLimite::Resposta.
  int64_t LimiteResposta = 0;
  TTipoRequisicao Tipo = TTipoRequisicao::Interativa;
  // Stops the request in flight when it turns true (besides the calling
  // thread's stop flag and EncerrandoPrograma).
  const std::atomic<bool>* Cancelar = nullptr;
  bool Cancelada = false;       // the last Executar was stopped by a flag
  // When set, the body of a 2xx reply goes to this file instead of Resposta
  // and Retorno, decoded from gzip as it arrives (as Executar decodes it in
  // memory), LimiteResposta applied to what is written. It is written,
  // owner-only, under a temporary name beside it and takes the name only
  // once the whole body is in: a failed, cut or stopped transfer leaves no
  // file (an old one of that name stays as it was). Any other reply stays
  // in memory, as without it.
  std::string ArquivoResposta;
  bool FalhaArquivo = false;    // the last Executar could not write ArquivoResposta

  void AdicionarHeader(const std::string& campo, const std::string& valor);

  // Base (trimmed; the development root when empty) + trimmed Endpoint +
  // "/" + trimmed Complemento (no Endpoint: base + trimmed Complemento);
  // then, when Parametro is not blank, Parametro + "/".
  std::string MontarURL() const;

  // Sends the request. True for a status of 200 to 207 whose body could be
  // read (a gzip body that does not decode is a failure). A 401 on a Bearer
  // request drops the cached JWT and is sent once more with a fresh one.
  // Transport failures log four lines to log.txt, leave Status 0 and give
  // false. Never raises.
  bool Executar(bool parse = true, bool forcarGzip = false);

  // The reply's msg (the raw reply text when the reply is not JSON).
  std::string GetMensagem() const;
  void MostrarMensagem() const;

  // The resultado array of Retorno (a single object becomes a one-item
  // array, anything else an empty one), or the array given; a copy.
  TJsonArray ResultadoParaDataSet();
  TJsonArray ResultadoParaDataSet(const TJsonArray& dados) const;

  // Decodes a gzip body (one or more members). False when it is not gzip,
  // is cut short or would grow past limite bytes; erro then says why.
  static bool Descompactar(std::string_view compactado, std::string& texto, std::string* erro = nullptr,
                           size_t limite = SIZE_MAX);

 private:
  bool EnviarUmaVez(bool parse, bool forcarGzip);
  std::string MascararRequisicao(std::string_view texto) const;
};

// Size caps, in bytes, of what the server sends, by kind: conf.ini
// [servidor] limite_<kind>_mb when set to a positive number, else the
// default (replies 32 MB; sync packages and the first-load script 2048 MB,
// as they go to a file, not to memory; support files and what they unpack
// to 64 MB; pictures 16 MB; the update 256 MB).
enum class TLimite { Resposta, Pacote, Apoio, Imagem, Atualizacao };
int64_t LimiteBytes(TLimite tipo);

// One path segment made of typed or downloaded text, percent-encoded so that
// "/", "?", "#", blanks and the like stay inside the segment.
std::string CodificarSegmento(std::string_view texto);

// The text with the secrets a log must never hold masked as "***": the
// terminal's remote token (any letter case), JSON Web Tokens, Bearer and
// Basic credentials, and the values of jwt_token, token, senha and
// password members. Reads zub_pdv when a data module exists.
std::string MascararSegredos(std::string_view texto);
// What a log keeps of a reply or a message from outside: masked as above,
// then at most its first kRespostaNoLog bytes and its size.
constexpr size_t kRespostaNoLog = 2000;
std::string TrechoParaLog(std::string_view texto);

// The text as UTF-8: valid UTF-8 is kept; anything else is read as Latin-1.
std::string TextoUtf8(std::string_view texto);

// libcurl set-up shared by every request and download of the program:
// http/https only, no redirects, TLS certificate and host-name checks on
// (conf.ini [servidor] arquivo_ca may name the CA file), the connect
// timeout of [servidor] tempo_conexao (10 s when unset).
void IniciarCurl();
void PrepararConexaoCurl(CURL* c, const std::string& url, char* erroCurl);
// The time limits of that kind of request (conf.ini, above).
void AplicarLimitesCurl(CURL* c, TTipoRequisicao tipo);
// Performs the transfer of c, looking at the stop flags at least every
// 100 ms (libcurl's own wait can last a second): a stop ends it at once
// with CURLE_ABORTED_BY_CALLBACK.
CURLcode ExecutarCurl(CURL* c, const std::atomic<bool>* cancelar = nullptr);

// ------------------------------------------------------------- stopping
// Set when the program closes: every request and download in flight stops.
extern std::atomic<bool> EncerrandoPrograma;
// The stop flag of the requests made by the calling thread while the object
// lives (the sync thread's stop, a form's worker); the previous one comes
// back at its end.
class TCancelamentoDaThread {
 public:
  explicit TCancelamentoDaThread(const std::atomic<bool>* flag);
  ~TCancelamentoDaThread();
  TCancelamentoDaThread(const TCancelamentoDaThread&) = delete;
  TCancelamentoDaThread& operator=(const TCancelamentoDaThread&) = delete;

 private:
  const std::atomic<bool>* anterior_;
};
// True when a request of this thread must stop now: the program closes, the
// thread's flag or the one given is set.
bool RequisicaoCancelada(const std::atomic<bool>* proprio = nullptr);

#endif
