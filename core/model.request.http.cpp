#include "model.request.http.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "sqlquery.h"
#include "udm.h"

namespace {

// Seconds, except kIntervaloParadaMs. They are long because curl_easy_setopt is variadic and reads
// its numeric options as long.
constexpr long kTempoConexaoPadrao = 10;
constexpr long kTempoTotalPadrao = 30;
constexpr long kTempoParadoPadrao = 30;
constexpr long kIntervaloParadaMs = 100;

// Not owned: the flag must outlive the TCancelamentoDaThread that installed it here.
thread_local const std::atomic<bool>* CancelamentoDaThread = nullptr;

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, the same code
// ExecutarCurl sets when it notices the cancellation itself, so EnviarUmaVez tests one code for
// both. p is the request's Cancelar and may be null.
int AoProgredirRequisicao(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return RequisicaoCancelada(static_cast<const std::atomic<bool>*>(p)) ? 1 : 0;
}
const char* const kFalhaDescompactar = "Falha ao descompactar a resposta do servidor";

// A missing, unreadable, zero or negative setting gives the default. Zero must not get through:
// for CURLOPT_TIMEOUT it would mean no time limit at all.
long SegundosDoConf(const char* chave, long padrao) {
  int64_t v = 0;
  if (!TryStrToInt(Trim(LerConfIni("servidor", chave)), v) || v <= 0) return padrao;
  return static_cast<long>(v);
}

// Header text must not break the request: no CR/LF or other control
// characters; names also lose blanks and colons.
std::string LimparValorHeader(std::string_view v) {
  std::string s;
  for (unsigned char c : TextoUtf8(v))
    if (c >= 0x20 && c != 0x7F) s += static_cast<char>(c);
  return Trim(s);
}

std::string LimparNomeHeader(std::string_view v) {
  std::string s;
  // Keeps the printable ASCII from 0x21 to 0x7E without the colon: "Pdv Token:" becomes
  // "PdvToken". A name with nothing left is skipped by EnviarUmaVez.
  for (unsigned char c : v)
    if (c > 0x20 && c < 0x7F && c != ':') s += static_cast<char>(c);
  return s;
}

// Headers whose value MascararRequisicao hides in the log; a new header that carries a token has
// to be added here.
bool EhHeaderDeToken(std::string_view campo) {
  return SameText(campo, "pdv-token") || SameText(campo, "token-pdv") || SameText(campo, "canal-token");
}

// Replaces each occurrence of segredo by "***", whatever its case. Positions found in the
// lower-case copy are used on the original, so LowerCase must keep the length. With "x=ABCD&y" and
// "abcd" the match is at 2, "x=" and "***" go out, inicio becomes 6 and the tail "&y" follows.
std::string SubstituirSemCaixa(std::string texto, std::string_view segredo) {
  if (segredo.size() < 4) return texto;  // too short to tell apart from ordinary text
  std::string minusculo = LowerCase(texto);
  std::string alvo = LowerCase(segredo);
  std::string saida;
  size_t inicio = 0;
  for (size_t p = minusculo.find(alvo); p != std::string::npos; p = minusculo.find(alvo, inicio)) {
    saida.append(texto, inicio, p - inicio);
    saida += "***";
    inicio = p + alvo.size();
  }
  saida.append(texto, inicio, std::string::npos);
  return saida;
}

// Reads the token from the database on each call, so masking a text costs a query. An empty result
// is harmless to SubstituirSemCaixa, which ignores secrets under four characters.
std::string TokenDoTerminal() {
  if (!dm) return "";
  try {
    TSQLQuery q(dm->Conector());
    q.SQL.Add("select token_remoto from zub_pdv");
    q.Open();
    return q.IsEmpty() ? "" : Trim(q.FieldByName("token_remoto").AsString());
  } catch (const std::exception&) {
    return "";  // no table yet: nothing to mask
  }
}

// Also serves as a marker: EnviarUmaVez compares Descompactar's error with this text to tell an
// exceeded cap from damaged gzip, so both must build it here with the same limit.
std::string TextoLimite(size_t limite) {
  return "Resposta do servidor acima do limite de " + std::to_string(limite) + " bytes";
}

// Tests the two gzip signature bytes. The casts matter where char is signed, since 0x8B would
// otherwise compare as a negative number.
bool PareceGzip(std::string_view corpo) {
  return corpo.size() >= 2 && static_cast<unsigned char>(corpo[0]) == 0x1F &&
         static_cast<unsigned char>(corpo[1]) == 0x8B;
}

// A 2xx body on its way into a file: decoded from gzip as it arrives when it
// is gzip, written to a private temporary file in the destination's folder
// that takes the destination's name only in Concluir. Whatever is not
// concluded is removed with the object.
class TCorpoEmArquivo {
 public:
  // Only stores its arguments. Nothing touches the disk before the first write or Concluir, so an
  // error reply leaves an existing destination as it was.
  TCorpoEmArquivo(std::string destino, size_t limite) : destino_(std::move(destino)), limite_(limite) {}
  ~TCorpoEmArquivo() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporario_.empty()) ::unlink(temporario_.c_str());
    if (zlibIniciado_) inflateEnd(&z_);
  }
  // The object owns a descriptor, a temporary name and a zlib stream whose state points back to
  // z_; a copy would release them twice.
  TCorpoEmArquivo(const TCorpoEmArquivo&) = delete;
  TCorpoEmArquivo& operator=(const TCorpoEmArquivo&) = delete;

  // gzip: the reply says it is encoded; forcar: decode it when it starts
  // as gzip does (the package comes gzip without the header).
  void Decodificar(bool gzip, bool forcar) {
    gzip_ = gzip;
    decidido_ = gzip || !forcar;
  }

  // False when the transfer must stop: see ErroGzip, ErroGravacao, Excedeu.
  bool Receber(const char* dados, size_t n) {
    if (n > 0) recebeuAlgo_ = true;
    if (decidido_) return Entregar(dados, n);
    // The signature needs two bytes and a chunk may bring only one. A lone 0x1F waits in
    // pendente_; when 0x8B arrives both go on together to Entregar, so no byte is lost.
    pendente_.append(dados, n);
    if (pendente_.size() < 2) return true;
    decidido_ = true;
    gzip_ = PareceGzip(pendente_);
    std::string inicio = std::move(pendente_);
    return Entregar(inicio.data(), inicio.size());
  }

  // The whole body arrived: true once the file bears the destination's name.
  bool Concluir() {
    // A body of no bytes or a single one never reached the decision and is written raw.
    if (!decidido_ && !Gravar(pendente_.data(), pendente_.size())) return false;
    // A gzip body must end exactly at the end of a member. A reply with no bytes at all is exempt
    // and gives an empty file, even when its header announced gzip.
    if (gzip_ && recebeuAlgo_ && !fimDoMembro_) {
      erroGzip_ = "gzip truncado";
      return false;
    }
    // Creates the file when nothing has been written yet; with the descriptor already open it
    // changes nothing.
    if (!Abrir()) return false;
    if (temporario_.empty()) return DarNome();
    const int fd = fd_;
    // Cleared before close so that the destructor does not close the same number again. If close
    // or rename fails, temporario_ is still set and the destructor removes the file.
    fd_ = -1;
    if (::close(fd) != 0) return FalhaGravacao();
    if (::rename(temporario_.c_str(), destino_.c_str()) != 0) return FalhaGravacao();
    temporario_.clear();
    return true;
  }

  const std::string& ErroGzip() const { return erroGzip_; }
  const std::string& ErroGravacao() const { return erroGravacao_; }
  bool Excedeu() const { return excedeu_; }

 private:
  bool Entregar(const char* dados, size_t n) { return gzip_ ? Inflar(dados, n) : Gravar(dados, n); }

  // One or more gzip members, as Descompactar reads them.
  bool Inflar(const char* dados, size_t n) {
    if (!zlibIniciado_) {
      // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of the
      // zlib format.
      if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK) return FalhaGzip("zlib indisponível");
      zlibIniciado_ = true;
    }
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
    z_.avail_in = static_cast<uInt>(n);
    char bloco[64 * 1024];
    while (true) {
      // Runs at the start of a chunk or right after a member ended. With input left, another
      // member follows and the stream is reset, which keeps next_in and avail_in; with none left
      // the body may end here, and fimDoMembro_ stays true for Concluir.
      if (fimDoMembro_) {
        if (z_.avail_in == 0) return true;
        if (inflateReset(&z_) != Z_OK) return FalhaGzip("gzip inválido");
        fimDoMembro_ = false;
      }
      z_.next_out = reinterpret_cast<Bytef*>(bloco);
      z_.avail_out = sizeof bloco;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (!Gravar(bloco, sizeof bloco - z_.avail_out)) return false;
      if (rc == Z_STREAM_END) {
        fimDoMembro_ = true;
        continue;
      }
      // Stops only when the input is used up and the block was not filled. A full 64 KB block can
      // mean that zlib still holds output, so the loop then goes round again even with avail_in at
      // 0.
      if (rc == Z_BUF_ERROR || (rc == Z_OK && z_.avail_in == 0 && z_.avail_out != 0)) return true;  // wants more
      if (rc != Z_OK) return FalhaGzip(z_.msg ? z_.msg : "gzip inválido");
    }
  }

  bool Gravar(const char* dados, size_t n) {
    // Counts decoded bytes, so a small gzip that expands past the cap is stopped too. escritos_
    // never exceeds limite_, so the subtraction cannot wrap, whereas escritos_ + n could.
    if (n > limite_ - escritos_) {
      excedeu_ = true;
      return false;
    }
    if (!Abrir()) return false;
    while (n > 0) {
      // write may take fewer bytes than asked or be interrupted by a signal; the loop advances by
      // what was really written.
      const ssize_t w = ::write(fd_, dados, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return FalhaGravacao();
      dados += w;
      n -= static_cast<size_t>(w);
      escritos_ += static_cast<size_t>(w);
    }
    return true;
  }

  // Preferably a file without a name in the destination's folder: a
  // process killed halfway leaves nothing behind. Else mkstemp's. Both are
  // owner-only and never follow a planted link.
  bool Abrir() {
    if (fd_ >= 0) return true;
    // An object opens its file once. After Concluir closed it, or after a failed opening, later
    // calls fail instead of starting a second file.
    if (aberto_) return false;  // already written and closed
    aberto_ = true;
    const size_t barra = destino_.rfind('/');
    // The temporary must be in the destination's own file system, because neither rename nor
    // linkat crosses to another. "/a/b.db" gives "/a/"; a name without a slash gives ".".
    const std::string pasta = barra == std::string::npos ? "." : destino_.substr(0, barra + 1);
    // DarNome reaches the nameless file through /proc/self/fd, so without that folder this way is
    // not tried. A file system that does not support O_TMPFILE also falls through to mkstemp.
    if (::access("/proc/self/fd", X_OK) == 0) {
      fd_ = ::open(pasta.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
      if (fd_ >= 0) return true;
    }
    std::string modelo = destino_ + ".parcial-XXXXXX";
    // mkstemp writes the chosen name over the X characters, which is why modelo is a modifiable
    // string and is copied to temporario_ only on success.
    fd_ = ::mkstemp(modelo.data());
    if (fd_ < 0) return FalhaGravacao();
    temporario_ = modelo;
    return true;
  }

  // The nameless file, whole, takes the destination's name.
  bool DarNome() {
    // AT_SYMLINK_FOLLOW makes linkat follow this /proc entry to the open file itself rather than
    // link the entry.
    const std::string proprio = "/proc/self/fd/" + std::to_string(fd_);
    bool ligado = false;
    for (int tentativa = 0; tentativa < 3 && !ligado; ++tentativa) {
      ::unlink(destino_.c_str());
      // Unlike rename, linkat does not replace an existing name, so the old file goes first.
      // EEXIST means the name came back in between and is tried up to three times; another error
      // ends the loop at once.
      ligado = ::linkat(AT_FDCWD, proprio.c_str(), AT_FDCWD, destino_.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!ligado && errno != EEXIST) break;
    }
    if (!ligado) return FalhaGravacao();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) == 0) return true;
    // Comes before the unlink, which could change the errno that the message reports.
    FalhaGravacao();
    ::unlink(destino_.c_str());
    return false;
  }

  // Takes its reason from errno, so call it right after the system call that failed. Returns false
  // so that callers can return it directly.
  bool FalhaGravacao() {
    erroGravacao_ = "não foi possível gravar " + destino_ + ": " + std::strerror(errno);
    return false;
  }
  bool FalhaGzip(const std::string& motivo) {
    erroGzip_ = motivo;
    return false;
  }

  std::string destino_;
  size_t limite_;
  std::string temporario_;  // mkstemp's name, while it has one
  int fd_ = -1;
  bool aberto_ = false;
  // Bytes written, after decoding; at most limite_.
  size_t escritos_ = 0;
  bool decidido_ = true;
  bool gzip_ = false;
  bool recebeuAlgo_ = false;
  std::string pendente_;  // the first byte, while it cannot yet tell gzip
  z_stream z_{};
  bool zlibIniciado_ = false;
  bool fimDoMembro_ = false;
  bool excedeu_ = false;
  std::string erroGzip_;
  std::string erroGravacao_;
};

std::string ValorContentEncoding(const std::vector<std::string>& linhas);

// The body as it arrives, up to its cap (past it the transfer stops): in
// memory, or, once the reply shows a 2xx status, into the request's file.
struct TRecepcao {
  // Must be set before the transfer starts: Decidir asks this handle for the status.
  CURL* curl = nullptr;
  const std::vector<std::string>* headers = nullptr;
  bool forcarGzip = false;
  size_t limite = SIZE_MAX;
  size_t recebidos = 0;
  bool excedeu = false;
  std::string texto;
  TCorpoEmArquivo* arquivo = nullptr;  // the request has a file for its body
  bool paraArquivo = false;
  bool decidido = false;

  void Decidir() {
    decidido = true;
    long codigo = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &codigo);
    // The subtraction is made unsigned so that one comparison covers 200 to 207: 204 gives 4,
    // while 199 wraps to a huge number and fails. Other replies stay in memory, where their error
    // text can be read, even when a file was asked for.
    paraArquivo = arquivo && static_cast<unsigned>(codigo - 200) < 8u;
    if (paraArquivo) arquivo->Decodificar(!ValorContentEncoding(*headers).empty(), forcarGzip);
  }
};

size_t AoReceberCorpo(char* dados, size_t tamanho, size_t n, void* destino) {
  auto* corpo = static_cast<TRecepcao*>(destino);
  const size_t bytes = tamanho * n;
  // Counts bytes as received, still compressed; the decoded size is checked separately in Gravar
  // and Descompactar.
  if (bytes > corpo->limite - corpo->recebidos) {
    corpo->excedeu = true;
    // Returning a count other than the one offered makes libcurl abort with a write error; excedeu
    // then tells EnviarUmaVez that the cap was the cause.
    return 0;
  }
  corpo->recebidos += bytes;
  // The status and headers are complete once the first body bytes arrive, so the choice between
  // memory and file is made here, once.
  if (!corpo->decidido) corpo->Decidir();
  if (!corpo->paraArquivo) {
    corpo->texto.append(dados, bytes);
    return bytes;
  }
  if (corpo->arquivo->Receber(dados, bytes)) return bytes;
  corpo->excedeu = corpo->arquivo->Excedeu();
  return 0;
}

// Keeps the header lines of the last reply only (a 100-continue or a proxy
// answer comes before the real one).
size_t AoReceberHeader(char* dados, size_t tamanho, size_t n, void* destino) {
  auto* linhas = static_cast<std::vector<std::string>*>(destino);
  std::string linha(dados, tamanho * n);
  if (ComecaCom(linha, "HTTP/")) linhas->clear();
  else if (!Trim(linha).empty()) linhas->push_back(Trim(linha));
  return tamanho * n;
}

std::string ValorContentEncoding(const std::vector<std::string>& linhas) {
  for (const auto& l : linhas) {
    // 16 is the length of "content-encoding". "Content-Encoding: gzip" gives "gzip"; without such
    // a line the result is empty.
    if (l.size() >= 16 && LowerCase(l.substr(0, 16)) == "content-encoding") {
      size_t p = l.find(':');
      return p == std::string::npos ? "" : Trim(l.substr(p + 1));
    }
  }
  return "";
}

struct TLiberaCurl {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct TLiberaLista {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

std::atomic<bool> EncerrandoPrograma{false};

// Remembers the flag that was in force, so nested objects on a thread restore each other's in
// reverse order. Create and destroy it on the same thread.
TCancelamentoDaThread::TCancelamentoDaThread(const std::atomic<bool>* flag) : anterior_(CancelamentoDaThread) {
  CancelamentoDaThread = flag;
}

TCancelamentoDaThread::~TCancelamentoDaThread() { CancelamentoDaThread = anterior_; }

// Any one of three flags is enough: the program's, the current thread's, or the request's own. The
// last two may be null.
bool RequisicaoCancelada(const std::atomic<bool>* proprio) {
  return EncerrandoPrograma.load() || (CancelamentoDaThread && CancelamentoDaThread->load()) ||
         (proprio && proprio->load());
}

void AplicarLimitesCurl(CURL* c, TTipoRequisicao tipo) {
  if (tipo == TTipoRequisicao::Transferencia) {
    // A long transfer has no total limit; it fails only after staying below 1 byte per second for
    // tempo_parado seconds.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, SegundosDoConf("tempo_parado", kTempoParadoPadrao));
  } else {
    curl_easy_setopt(c, CURLOPT_TIMEOUT, SegundosDoConf("tempo_total", kTempoTotalPadrao));
  }
}

// Uses the multi interface so that cancellation is noticed within about 100 ms even while the
// server is silent. The caller keeps ownership of c, which is detached before the multi handle is
// freed.
CURLcode ExecutarCurl(CURL* c, const std::atomic<bool>* cancelar) {
  CURLM* m = curl_multi_init();
  if (!m) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(m, c) != CURLM_OK) {
    curl_multi_cleanup(m);
    return CURLE_FAILED_INIT;
  }
  CURLcode rc = CURLE_OK;
  int rodando = 1;
  while (true) {
    if (curl_multi_perform(m, &rodando) != CURLM_OK) {
      rc = CURLE_RECV_ERROR;
      break;
    }
    if (!rodando) {
      int restantes = 0;
      // curl_multi_perform reports only on the driving of transfers; the result of this one comes
      // from its DONE message.
      while (CURLMsg* msg = curl_multi_info_read(m, &restantes))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == c) rc = msg->data.result;
      break;
    }
    if (RequisicaoCancelada(cancelar)) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(m, nullptr, 0, kIntervaloParadaMs, nullptr);
  }
  curl_multi_remove_handle(m, c);
  curl_multi_cleanup(m);
  return rc;
}

void IniciarCurl() {
  static std::once_flag uma;
  // Global initialisation must happen once, before the first handle; call_once makes threads that
  // arrive together wait for it.
  std::call_once(uma, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// erroCurl needs CURL_ERROR_SIZE bytes and must live as long as the handle may write to it.
void PrepararConexaoCurl(CURL* c, const std::string& url, char* erroCurl) {
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erroCurl);
  // Keeps libcurl from using signals for timeouts, which does not work in a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A redirect is not followed: its 3xx status reaches the caller as a reply without success.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  const std::string arquivoCA = Trim(LerConfIni("servidor", "arquivo_ca"));
  if (!arquivoCA.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, arquivoCA.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, SegundosDoConf("tempo_conexao", kTempoConexaoPadrao));
}

// ------------------------------------------------------------ TLinhasTexto

TLinhasTexto& TLinhasTexto::Add(std::string_view linha) {
  // vazio_ tells no lines from one empty line. Add("") on an empty object gives Count 1, a second
  // Add("") stores "\n" and gives 2, while SetText("") gives 0.
  if (!vazio_) texto_ += '\n';
  texto_ += linha;
  vazio_ = false;
  return *this;
}

void TLinhasTexto::SetText(std::string_view texto) {
  texto_ = texto;
  vazio_ = texto_.empty();
}

void TLinhasTexto::Assumir(std::string texto) {
  texto_ = std::move(texto);
  vazio_ = texto_.empty();
}

std::string TLinhasTexto::Liberar() {
  std::string texto = std::move(texto_);
  // A moved-from string has an unspecified value, hence the Clear.
  Clear();
  return texto;
}

int TLinhasTexto::Count() const {
  if (vazio_) return 0;
  int n = 1;
  for (char c : texto_) n += c == '\n';
  return n;
}

// ------------------------------------------------------------------ THeader

THeaderItens& THeader::Add(const std::string& campo, const std::string& valor) {
  itens_.push_back({campo, valor});
  return itens_.back();
}

// -------------------------------------------------------------- TRequisicao

namespace {
std::atomic<TRenovadorToken> renovadorToken{nullptr};
}  // namespace

void DefinirRenovadorToken(TRenovadorToken renovador) { renovadorToken.store(renovador); }

TRequisicao::TRequisicao() {
  // Creating a request is enough to raise the flag, even if it is never sent.
  if (!ThreadDeSincronizacao) SincronizacaoPendente = true;
}

TRequisicao::~TRequisicao() = default;

void TRequisicao::AdicionarHeader(const std::string& campo, const std::string& valor) { Headers.Add(campo, valor); }

std::string TRequisicao::MontarURL() const {
  std::string base = Trim(UrlBase);
  if (base.empty()) base = GetURLRaizPadrao();
  std::string endpoint = Trim(Endpoint);
  // Only the slash after Endpoint and the one after Parametro are added here; the base and
  // Complemento must bring their own. Endpoint "a", Complemento "b/" and Parametro "7" append
  // "a/b/7/" to the base.
  std::string url = endpoint.empty() ? base + Trim(Complemento) : base + endpoint + "/" + Trim(Complemento);
  if (!Trim(Parametro).empty()) url += Parametro + "/";
  return url;
}

bool TRequisicao::Executar(bool parse, bool forcarGzip) {
  Cancelada = false;
  bool ok = EnviarUmaVez(parse, forcarGzip);
  std::string recusado = Trim(Token);
  if (!ok && Status == 401 && !recusado.empty() && !Cancelada) {
    // The server no longer takes the cached token: one fresh token, one retry.
    TRenovadorToken renovar = renovadorToken.load();
    std::string novo = renovar ? renovar(recusado) : "";
    if (!novo.empty()) {
      Token = novo;
      ok = EnviarUmaVez(parse, forcarGzip);
    }
  }
  return ok;
}

// Adds this request's own token and token headers to the general masking. Texts that may hold the
// URL, a reply or an error go through here before GravarLog.
std::string TRequisicao::MascararRequisicao(std::string_view texto) const {
  std::string s = MascararSegredos(texto);
  s = SubstituirSemCaixa(std::move(s), Trim(Token));
  for (const auto& h : Headers)
    if (EhHeaderDeToken(Trim(h.Campo))) s = SubstituirSemCaixa(std::move(s), Trim(h.Valor));
  return s;
}

bool TRequisicao::EnviarUmaVez(bool parse, bool forcarGzip) {
  Status = 0;
  Resposta.Clear();
  Retorno.Clear();
  const std::string url = MontarURL();
  const size_t limite = static_cast<size_t>(LimiteResposta > 0 ? LimiteResposta : LimiteBytes(TLimite::Resposta));
  FalhaArquivo = false;
  std::vector<std::string> headersResposta;
  std::optional<TCorpoEmArquivo> arquivo;
  if (!ArquivoResposta.empty()) arquivo.emplace(ArquivoResposta, limite);
  TRecepcao recebido;
  recebido.headers = &headersResposta;
  recebido.forcarGzip = forcarGzip;
  recebido.limite = limite;
  recebido.arquivo = arquivo ? &*arquivo : nullptr;
  std::string& corpoResposta = recebido.texto;
  char erroCurl[CURL_ERROR_SIZE] = {0};

  IniciarCurl();
  std::unique_ptr<CURL, TLiberaCurl> h(curl_easy_init());
  if (!h) {
    GravarLog("====================================");
    GravarLog("host " + MascararRequisicao(url));
    GravarLog("Error Request : falha ao iniciar o cliente HTTP");
    GravarLog("teste : ");
    return false;
  }

  std::vector<std::string> linhas;
  if (std::string t = LimparValorHeader(Token); !t.empty()) linhas.push_back("Authorization: Bearer " + t);
  linhas.push_back("Accept: */*");
  linhas.push_back("Content-Type: application/json");
  linhas.push_back("Accept-Encoding: gzip");
  if (!Usuario.empty())
    linhas.push_back("Authorization: Basic " + CodificarBase64(TextoUtf8(Usuario) + ":" + TextoUtf8(Senha)));
  for (const auto& item : Headers) {
    std::string campo = LimparNomeHeader(item.Campo);
    if (campo.empty()) continue;
    std::string valor = LimparValorHeader(item.Valor);
    // "Name;" is how libcurl sends a header with an empty value.
    linhas.push_back(valor.empty() ? campo + ";" : campo + ": " + valor);
  }
  linhas.push_back("Expect:");  // no 100-continue round trip for large bodies
  std::unique_ptr<curl_slist, TLiberaLista> lista;
  for (const auto& l : linhas) {
    curl_slist* nova = curl_slist_append(lista.get(), l.c_str());
    if (nova) {
      lista.release();
      lista.reset(nova);
    }
  }

  std::string metodo = UpperCase(Trim(Metodo));
  if (metodo.empty()) metodo = "POST";
  const std::string corpo = Corpo.Text();
  const bool comCorpo = !Trim(corpo).empty();

  CURL* c = h.get();
  recebido.curl = c;
  PrepararConexaoCurl(c, url, erroCurl);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
  // The body is decoded here (gzip with or without the header), never by libcurl.
  curl_easy_setopt(c, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  AplicarLimitesCurl(c, Tipo);
  if (TempoTotal > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(TempoTotal));
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, AoProgredirRequisicao);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, Cancelar);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AoReceberCorpo);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &recebido);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limite));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, AoReceberHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &headersResposta);
  if (metodo == "GET" && !comCorpo) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(comCorpo ? corpo.size() : 0));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, comCorpo ? corpo.c_str() : "");
  }
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, metodo.c_str());

  CURLcode rc = ExecutarCurl(c, Cancelar);
  // The file could not take the body: the disk, or gzip that does not decode.
  auto falhaNoArquivo = [&]() {
    long codigoArquivo = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigoArquivo);
    Status = static_cast<int>(codigoArquivo);
    if (!arquivo->ErroGravacao().empty()) {
      FalhaArquivo = true;
      GravarLog("====================================");
      GravarLog("host " + MascararRequisicao(url));
      GravarLog("Error Request : " + arquivo->ErroGravacao());
      Resposta.SetText(arquivo->ErroGravacao());
    } else {
      // Past the cap once decoded, as Descompactar says it.
      const std::string erro = arquivo->Excedeu() ? TextoLimite(limite) : arquivo->ErroGzip();
      GravarLog("Descompactar: " + erro + " (" + MascararRequisicao(url) + ")");
      Resposta.SetText(arquivo->Excedeu() ? erro : kFalhaDescompactar);
    }
    Retorno.Put("json_error", Resposta.Text());
    return false;
  };
  if (recebido.paraArquivo &&
      (!arquivo->ErroGravacao().empty() || !arquivo->ErroGzip().empty() || arquivo->Excedeu()))
    return falhaNoArquivo();
  if (rc == CURLE_ABORTED_BY_CALLBACK && !recebido.excedeu) {
    // Stopped on purpose (the program closes, the sync stops): not a fault.
    Cancelada = true;
    return false;
  }
  if (recebido.excedeu || rc == CURLE_FILESIZE_EXCEEDED) {
    GravarLog("====================================");
    GravarLog("host " + MascararRequisicao(url));
    GravarLog("Error Request : " + TextoLimite(limite));
    Resposta.SetText(TextoLimite(limite));
    Retorno.Put("json_error", Resposta.Text());
    return false;
  }
  if (rc != CURLE_OK) {
    // A reply cut short is no reply: the caller sees a transport failure.
    std::string mensagem = erroCurl[0] ? erroCurl : curl_easy_strerror(rc);
    GravarLog("====================================");
    GravarLog("host " + MascararRequisicao(url));
    GravarLog("Error Request : " + MascararRequisicao(mensagem));
    GravarLog("teste : " + TrechoParaLog(MascararRequisicao(corpoResposta)));
    Resposta.SetText(corpoResposta);
    return false;
  }

  long codigo = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
  Status = static_cast<int>(codigo);
  bool sucesso = static_cast<unsigned>(Status - 200) < 8u;
  if (arquivo && sucesso) {
    if (!recebido.decidido) recebido.Decidir();  // a reply without a body: an empty file
    return arquivo->Concluir() || falhaNoArquivo();
  }

  // Forced decoding is for gzip sent without its header; a body that is not
  // gzip at all (an error text, say) is taken as it came.
  const bool pareceGzip = PareceGzip(corpoResposta);
  std::string texto;
  if (!corpoResposta.empty() && (!ValorContentEncoding(headersResposta).empty() || (forcarGzip && pareceGzip))) {
    std::string erro;
    if (!Descompactar(corpoResposta, texto, &erro, limite)) {
      GravarLog("Descompactar: " + erro + " (" + MascararRequisicao(url) + ")");
      texto = erro == TextoLimite(limite) ? erro : kFalhaDescompactar;
      sucesso = false;
    }
  } else {
    texto = std::move(corpoResposta);
  }
  // A package can be most of the program's memory: moved, never copied.
  Resposta.Assumir(std::move(texto));
  const std::string& lido = Resposta.Text();

  if (lido.empty() || lido.front() != '{') {
    Retorno.Put("json_error", lido);
  } else if (parse) {
    std::string erro;
    TJsonObject objeto;
    if (TJsonObject::TentarParse(lido, objeto, &erro))
      Retorno = objeto;
    else
      GravarLog("Parse ao fazer parse: " + MascararRequisicao(erro));  // Retorno stays empty
  }
  return sucesso;
}

// A reply that is not a JSON object is itself the message.
std::string TRequisicao::GetMensagem() const {
  const std::string& texto = Resposta.Text();
  TJsonObject o;
  if (!TJsonObject::TentarParse(texto, o)) return texto;
  return o.Ler("msg").AsString();
}

void TRequisicao::MostrarMensagem() const { dialogos().Informacao(GetMensagem()); }

// Gives a list in each case: an array is cloned, a single object becomes a list of one, and
// anything else an empty list.
TJsonArray TRequisicao::ResultadoParaDataSet() {
  TJsonValor v = Retorno.Ler("resultado");
  if (v.IsArray()) return ResultadoParaDataSet(v.AsArray());
  TJsonArray a;
  if (v.IsObject()) a.Add(v.AsObject().Clonar());
  return a;
}

TJsonArray TRequisicao::ResultadoParaDataSet(const TJsonArray& dados) const { return dados.Clonar(); }

// On failure texto is left empty, never half decoded, and erro, when given, holds the reason. An
// empty input counts as truncated.
bool TRequisicao::Descompactar(std::string_view compactado, std::string& texto, std::string* erro, size_t limite) {
  texto.clear();
  auto falha = [&](const std::string& m) {
    if (erro) *erro = m;
    texto.clear();
    return false;
  };
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return falha("zlib indisponível");
  // Frees the zlib state on every return path below.
  std::unique_ptr<z_stream, int (*)(z_stream*)> fim(&z, inflateEnd);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compactado.data()));
  z.avail_in = static_cast<uInt>(compactado.size());
  char bloco[64 * 1024];
  while (true) {
    z.next_out = reinterpret_cast<Bytef*>(bloco);
    z.avail_out = sizeof bloco;
    int rc = inflate(&z, Z_NO_FLUSH);
    const size_t produzidos = sizeof bloco - z.avail_out;
    // texto never exceeds limite, so the subtraction cannot wrap; the check comes before the
    // append so that the text never grows past the cap.
    if (produzidos > limite - texto.size()) return falha(TextoLimite(limite));
    texto.append(bloco, produzidos);
    if (rc == Z_STREAM_END) {
      if (z.avail_in == 0) return true;
      // Concatenated gzip members decode as one text.
      if (inflateReset(&z) != Z_OK) return falha("gzip inválido");
      continue;
    }
    // No progress with the input used up and no end of stream: the data stops inside a member.
    if (rc == Z_BUF_ERROR && z.avail_in == 0) return falha("gzip truncado");
    if (rc != Z_OK) return falha(z.msg ? z.msg : "gzip inválido");
  }
}

// -------------------------------------------------------------- helpers

int64_t LimiteBytes(TLimite tipo) {
  struct TPadrao {
    const char* chave;
    int64_t megas;
  };
  static const TPadrao padroes[] = {{"limite_resposta_mb", 32},
                                    {"limite_pacote_mb", 2048},
                                    {"limite_apoio_mb", 64},
                                    {"limite_imagem_mb", 16},
                                    {"limite_atualizacao_mb", 256}};
  // The enum's value is the index, so the table must keep the order in which TLimite declares its
  // values.
  const TPadrao& p = padroes[static_cast<int>(tipo)];
  int64_t megas = 0;
  // Accepts 1 to 65536 MB; anything else falls back to the table. The default of 32 gives 33554432
  // bytes.
  if (!TryStrToInt(Trim(LerConfIni("servidor", p.chave)), megas) || megas <= 0 || megas > 64 * 1024)
    megas = p.megas;
  return megas * 1024 * 1024;
}

// Makes a text fit for one segment of a URL: "/" becomes "%2F", so it cannot split the path, and
// an "é" becomes "%C3%A9" whether it came as UTF-8 or as a single Latin-1 byte.
std::string CodificarSegmento(std::string_view texto) {
  static const char* hex = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : TextoUtf8(texto)) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      s += static_cast<char>(c);
    } else {
      s += '%';
      s += hex[c >> 4];
      s += hex[c & 15];
    }
  }
  return s;
}

namespace {

// Each pass below reads the text once, left to right, and never goes back
// over what it has passed: a reply of any size costs one read, and no
// pattern engine recurses per character.

bool LetraJwt(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }
bool LetraCredencial(char c) { return LetraJwt(c) || c == '.' || c == '~' || c == '+' || c == '/' || c == '='; }
bool Branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

size_t FimDe(std::string_view s, size_t i, bool (*letra)(char)) {
  while (i < s.size() && letra(s[i])) ++i;
  return i;
}

// "eyJ<letters>.<letters>.<letters>", the three parts of a JSON Web Token.
std::string MascararJwt(std::string_view s) {
  std::string r;
  size_t copiado = 0;
  for (size_t p = s.find("eyJ"); p != std::string_view::npos; p = s.find("eyJ", p)) {
    const size_t fim1 = FimDe(s, p + 3, LetraJwt);
    if (fim1 < s.size() && s[fim1] == '.') {
      const size_t fim2 = FimDe(s, fim1 + 1, LetraJwt);
      if (fim2 > fim1 + 1 && fim2 < s.size() && s[fim2] == '.') {
        const size_t fim3 = FimDe(s, fim2 + 1, LetraJwt);
        r.append(s.substr(copiado, p - copiado)).append("***");
        copiado = p = fim3;
        continue;
      }
    }
    // A token starting later inside the same run of letters would end where
    // this one did: it cannot match either.
    p = fim1;
  }
  return r.append(s.substr(copiado));
}

// "Bearer <credential>" and "Basic <credential>", in any letter case.
std::string MascararAutorizacao(std::string_view s) {
  std::string r;
  size_t copiado = 0;
  for (size_t p = 0; p + 5 < s.size(); ++p) {
    size_t palavra = 0;
    if (SameText(s.substr(p, 6), "bearer")) palavra = 6;
    else if (SameText(s.substr(p, 5), "basic")) palavra = 5;
    if (!palavra) continue;
    size_t i = p + palavra;
    const size_t brancos = i;
    while (i < s.size() && Branco(s[i])) ++i;
    const size_t fim = FimDe(s, i, LetraCredencial);
    if (i == brancos || fim == i) continue;
    r.append(s.substr(copiado, i - copiado)).append("***");
    copiado = fim;
    p = fim - 1;
  }
  return r.append(s.substr(copiado));
}

bool MembroSecreto(std::string_view nome) {
  static const char* const nomes[] = {"jwt_token", "token", "senha", "password", "canal_token", "canal-token",
                                      "pdv_token", "pdv-token", "token_pdv", "token-pdv", "token_remoto"};
  for (const char* n : nomes)
    if (SameText(nome, n)) return true;
  return false;
}

// The JSON text value of every secret member: "senha": "..." -> "senha": "***".
std::string MascararMembros(std::string_view s) {
  std::string r;
  size_t copiado = 0;
  for (size_t p = s.find('"'); p != std::string_view::npos; p = s.find('"', p + 1)) {
    const size_t fimNome = s.find('"', p + 1);
    if (fimNome == std::string_view::npos) break;
    if (fimNome - p - 1 > 16 || !MembroSecreto(s.substr(p + 1, fimNome - p - 1))) continue;
    size_t i = fimNome + 1;
    while (i < s.size() && Branco(s[i])) ++i;
    if (i >= s.size() || s[i] != ':') continue;
    ++i;
    while (i < s.size() && Branco(s[i])) ++i;
    if (i >= s.size() || s[i] != '"') continue;
    size_t fim = i + 1;
    while (fim < s.size() && s[fim] != '"') fim += s[fim] == '\\' ? 2 : 1;
    if (fim >= s.size()) {
      // A secret whose text never closes: nothing after it is kept.
      r.append(s.substr(copiado, i - copiado)).append("\"***");
      return r;
    }
    r.append(s.substr(copiado, i - copiado)).append("\"***\"");
    copiado = fim + 1;
    p = fim;
  }
  return r.append(s.substr(copiado));
}

}  // namespace

std::string MascararSegredos(std::string_view texto) {
  std::string s(texto);
  s = SubstituirSemCaixa(std::move(s), TokenDoTerminal());
  s = SubstituirSemCaixa(std::move(s), Trim(GetCanalToken()));
  s = MascararMembros(s);
  s = MascararAutorizacao(s);
  return MascararJwt(s);
}

std::string TrechoParaLog(std::string_view texto) {
  std::string s = MascararSegredos(texto);
  if (s.size() <= kRespostaNoLog) return s;
  size_t corte = kRespostaNoLog;
  while (corte > 0 && (static_cast<unsigned char>(s[corte]) & 0xC0) == 0x80) --corte;  // whole characters only
  s.resize(corte);
  return s + "... (" + std::to_string(texto.size()) + " bytes)";
}

namespace {
// True for valid UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool Utf8Valido(std::string_view t) {
  static const uint32_t minimo[] = {0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < t.size()) {
    unsigned char c = t[i];
    // The lead byte's high bits give the number of continuation bytes; 4 marks a byte that cannot
    // begin a character, such as a stray 0x80.
    size_t extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (extra == 4 || i + extra >= t.size()) return false;
    // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1, C3 & 1F is 3, and (3 <<
    // 6) | 29 hex is E9, the code of "é".
    uint32_t cp = extra ? c & (0x3F >> extra) : c;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char d = t[i + k];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < minimo[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}
}  // namespace

// Valid UTF-8 comes back unchanged, so applying it twice does no harm. Otherwise the whole text is
// read as Latin-1, one character per byte: E9 becomes C3 (C0 | 3) and A9 (80 | 29 hex).
std::string TextoUtf8(std::string_view texto) {
  if (Utf8Valido(texto)) return std::string(texto);
  std::string s;
  for (unsigned char c : texto) {
    if (c < 0x80) {
      s += static_cast<char>(c);
    } else {
      s += static_cast<char>(0xC0 | (c >> 6));
      s += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return s;
}
