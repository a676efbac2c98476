#include "devserver.h"
#include "rotas.financeiro.h"

#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "catalogo.h"
#include "rotas.caixa.h"
#include "rotas.devolucao.h"
#include "rotas.condicional.h"
#include "rotas.historico.h"
#include "rotas.prevenda.h"
#include "rotas.produto.h"
#include "rotas.receber.h"
#include "rotas.liquidacao.h"
#include "utilitarios.h"

namespace fs = std::filesystem;

#if defined(__SANITIZE_THREAD__)
// Debian's cpp-httplib is a shared library built without ThreadSanitizer:
// its inlined guards of function-local statics (the regexes it builds on
// first use) look like races to the instrumented program. The server's own
// code stays checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so\nrace:libcpp-httplib.so\n"; }
#endif

namespace devserver {

namespace {

// API roots: the business roots of kinds 0-4 and 2/6, and the second root
// of kind 5. The longest first, so that cadastro/ is not read as a route.
const char* const kRaizes[] = {"/api/v1/cadastro/", "/api/v1/", "/api/pdv/"};

const char kTipoJson[] = "application/json";
// Link adds this to the current second to get an address's expiry, which Atender compares with the
// clock when the address is fetched.
const int64_t kValidadeLinkSegundos = 600;
// This id and the logo's are keys of the same map that ServirArquivo writes to, so serving another
// file as 7001 or 1 replaces the certificate or the logo.
const int64_t kCertificadoArquivoId = 7001;
const int64_t kLogoArquivoId = 1;

// One entry of the route table. The name is more than a pattern: Atender branches on it, faults
// are matched by it and recorded requests carry it, so it must be spelt alike in all of those
// places.
struct TRota {
  std::string metodo;
  std::string nome;                         // also the pattern, "{x}" per parameter
  bool api = true;                          // under the API roots (or at the root: files)
  // The name split at "/", kept so that Encontrar can compare a path piece by piece without
  // splitting the names again.
  std::vector<std::string> segmentos;
};

// Splits at each "/" and keeps empty pieces: "a//b" gives "a", "", "b", and an empty text gives
// one empty piece. The result therefore has at least one element, and joining it with "/" restores
// the input, which Mascarar relies on.
std::vector<std::string> Separar(const std::string& caminho) {
  std::vector<std::string> r;
  size_t i = 0;
  while (true) {
    size_t j = caminho.find('/', i);
    r.push_back(caminho.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return r;
}

// Builds the table that Encontrar searches. A name listed here also needs a branch in Atender,
// otherwise its requests end in the 404 at the end of that method. Several entries may share a
// name under different methods, as condicional/{id} does for GET, PUT and DELETE.
std::vector<TRota> CriarRotas() {
  auto rota = [](const char* metodo, const char* nome, bool api = true) {
    TRota r;
    r.metodo = metodo;
    r.nome = nome;
    r.api = api;
    r.segmentos = Separar(nome);
    return r;
  };
  return {
      rota("GET", "auth/token"),
      rota("POST", "auth/permission"),
      rota("GET", "auth/permission/{id}"),
      rota("PUT", "auth/permission/{id}"),
      rota("GET", "general/pdv/app/version"),
      rota("GET", "general/pdv/table/all-ddl"),
      rota("GET", "general/pdv/table/ddl"),
      rota("GET", "general/pdv/{token}/download"),
      rota("PUT", "general/pdv/{token}/confirm-download/{protocolo}"),
      rota("POST", "hibrido/send-json"),
      rota("GET", "financeiro/checkout/listagem_baixa"),
      rota("POST", "financeiro/checkout/liquidar_vendas"),
      rota("PUT", "financeiro/checkout/{id}/fechar"),
      rota("GET", "financeiro/checkout/{id}"),
      rota("PUT", "financeiro/checkout/{id}/dadosadicionais"),
      rota("POST", "financeiro/checkout/{id}/sangria"),
      rota("POST", "financeiro/checkout/{id}/suprimento"),
      rota("GET", "download/{arquivo}", false),
      rota("GET", "atualizacao/new_pdv.exe", false),
      rota("GET", "atualizacao/new_pdv.exe.sig", false),
      rota("GET", "imagens/{produto_id}/{arquivo}", false),
      rota("GET", "pessoa/{id}/crediario"),
      rota("GET", "financeiro/vale_credito/{numero}"),
      rota("GET", "vendas/{id}"),
      rota("POST", "vendas/pre-venda/listar"),
      rota("POST", "vendas/item/historico"),
      rota("POST", "vendas/historico"),
      rota("POST", "financeiro/vale_credito/listar"),
      rota("POST", "financeiro/receber/liquidados"),
      rota("GET", "financeiro/carne/{venda}"),
      rota("GET", "vendas/item/{id}/custo"),
      rota("POST", "produto/estoque"),
      rota("GET", "parametro/certificado"),
      rota("GET", "file/{id}"),
      rota("GET", "arquivos/{chave}/{arquivo}", false),
      rota("PUT", "vendas/{id}/setconvertida"),
      rota("GET", "vendas/{id}/report"),
      rota("GET", "financeiro/receber/{id}/pendencias"),
      rota("GET", "financeiro/receber/liquidacao/{id}"),
      rota("POST", "financeiro/receber/boleto_pdf"),
      rota("POST", "financeiro/receber/liquidar"),
      rota("POST", "vendas/devolucao/listar"),
      rota("GET", "vendas/devolucao/venda/{venda_id}"),
      rota("POST", "vendas/devolucao/item"),
      rota("DELETE", "vendas/devolucao/item/{venda_item_id}"),
      rota("POST", "vendas/devolucao"),
      rota("DELETE", "vendas/devolucao/{id}"),
      rota("GET", "vendas/devolucao/{id}/report"),
      rota("POST", "vendas/devolucao/listarvendas"),
      rota("POST", "vendas/devolucao-sem-origem"),
      rota("POST", "condicional/listar"),
      rota("POST", "condicional/criar"),
      rota("POST", "condicional/devolve"),
      rota("GET", "condicional/{id}"),
      rota("PUT", "condicional/{id}"),
      rota("DELETE", "condicional/{id}"),
      rota("GET", "condicional/{id}/itensfaturar"),
      rota("POST", "condicional/{id}/item/{codigo}/search"),
      rota("POST", "condicional/{id}/item/{codigo}/search/{grade}"),
      rota("DELETE", "condicional/{id}/item/{item}"),
      rota("GET", "condicional/report/{id}"),
  };
}

// The result of Encontrar. The pointer leads into the vector that was searched, so that vector
// must outlive it and stay unchanged; it is null when no entry fits the path under any method. The
// parameters are already percent-decoded.
struct TAchado {
  const TRota* rota = nullptr;
  bool metodoErrado = false;
  std::map<std::string, std::string> parametros;
};

// Literal routes win over routes with parameters; a path that fits a
// route only under another method is reported as such.
TAchado Encontrar(const std::vector<TRota>& rotas, const std::string& metodo, const std::string& caminho) {
  std::string resto;
  bool api = false;
  for (const char* raiz : kRaizes) {
    std::string r = raiz;
    if (caminho.compare(0, r.size(), r) == 0) {
      resto = caminho.substr(r.size());
      api = true;
      break;
    }
  }
  // Outside the API roots only the leading "/" goes, so "/download/x" becomes "download/x" and is
  // compared with the entries whose api flag is false.
  if (!api) resto = caminho.empty() ? "" : caminho.substr(1);
  // One trailing slash is ignored: "vendas/5/" finds the same entry as "vendas/5". Without this
  // the empty last piece would change the number of segments.
  if (!resto.empty() && resto.back() == '/') resto.pop_back();
  auto segmentos = Separar(resto);

  TAchado melhor;
  int melhorParametros = 1 << 20;
  for (const auto& rota : rotas) {
    if (rota.api != api || rota.segmentos.size() != segmentos.size()) continue;
    std::map<std::string, std::string> p;
    bool ok = true;
    for (size_t i = 0; ok && i < segmentos.size(); ++i) {
      const std::string& s = rota.segmentos[i];
      // Decoding happens after the split, so an encoded slash stays inside its segment: "12%2F3"
      // is one piece and reaches the parameter as "12/3". The false keeps a "+" as it is instead
      // of turning it into a space.
      std::string segmento = httplib::detail::decode_url(segmentos[i], false);
      if (s.size() > 2 && s.front() == '{' && s.back() == '}')
        p[s.substr(1, s.size() - 2)] = segmento;
      else
        ok = s == segmento;
    }
    if (!ok) continue;
    // Read before p is moved into the result below.
    int n = int(p.size());
    bool metodoCerto = rota.metodo == metodo;
    bool melhorCerto = melhor.rota && !melhor.metodoErrado;
    // A right method beats a wrong one, and between equals fewer parameters win. GET
    // financeiro/checkout/listagem_baixa also fits financeiro/checkout/{id}, but 0 parameters beat
    // 1. For PUT condicional/5 the GET entry is taken first as a wrong-method match, the PUT entry
    // replaces it, and the DELETE entry no longer can. On a full tie the earlier entry stays.
    if (!melhor.rota || (metodoCerto && !melhorCerto) ||
        (metodoCerto == melhorCerto && n < melhorParametros)) {
      melhor.rota = &rota;
      melhor.metodoErrado = !metodoCerto;
      melhor.parametros = std::move(p);
      melhorParametros = n;
    }
  }
  return melhor;
}

// The request's path without its query, still percent-encoded.
std::string CaminhoBruto(const httplib::Request& req) {
  // The library hands over req.path already decoded, so it is only the fallback; the target is the
  // text as it stood in the request line.
  std::string alvo = req.target.empty() ? req.path : req.target;
  return alvo.substr(0, alvo.find('?'));
}

void Responder(httplib::Response& res, int status, const json& corpo) {
  res.status = status;
  // Texts that came in (paths, headers, bodies) may not be UTF-8.
  res.set_content(corpo.dump(-1, ' ', false, json::error_handler_t::replace), kTipoJson);
}

// Gives refusals their common shape, an object with "msg". It only fills in the reply and does not
// end the caller, so the caller has to return by itself.
void Erro(httplib::Response& res, int status, const std::string& msg) {
  Responder(res, status, json{{"msg", msg}});
}

// Reads a whole number with an optional minus and nothing else besides what Aparar removes. An
// empty text, "-", "+5" and "12a" all give 0 with ok false, so the result means something only
// when ok is true.
int64_t ParaInteiro(const std::string& s, bool& ok) {
  std::string t = Aparar(s);
  ok = false;
  if (t.empty()) return 0;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return 0;
  // k - i counts digits from 0, so 18 digits pass and the 19th is refused. The largest accepted
  // value, 999999999999999999, fits in 64 bits, which means stoll below cannot overflow and throw.
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9' || k - i > 17) return 0;
  ok = true;
  return std::stoll(t);
}

// Whole seconds since the Unix epoch, the unit shared by the tokens' iat and exp and by the links'
// expiry.
int64_t Agora() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Builds a fault from a control request. A member left out takes a default that switches that
// effect off, and a missing "rota" means "*", which fits all requests. A member of the wrong type
// makes value() throw, which Tratar answers with 400.
TFalha FalhaDeJson(const json& j) {
  TFalha f;
  f.rota = j.value("rota", std::string("*"));
  f.metodo = j.value("metodo", std::string());
  f.status = j.value("status", 0);
  // A text is sent as it stands, so a test can give a body that is not JSON; any other value is
  // sent as its JSON text.
  f.corpo = j.contains("corpo") ? (j["corpo"].is_string() ? j["corpo"].get<std::string>() : j["corpo"].dump())
                                : std::string();
  f.tipoConteudo = j.value("tipo_conteudo", std::string(kTipoJson));
  f.atrasoMs = j.value("atraso_ms", 0);
  f.fecharConexao = j.value("fechar_conexao", false);
  f.gzipTruncado = j.value("gzip_truncado", false);
  f.corpoNaoJson = j.value("corpo_nao_json", false);
  f.corpoContem = j.value("corpo_contem", std::string());
  // -1 means without limit. Tratar counts only positive values down and skips a fault that has
  // reached 0.
  f.vezes = j.value("vezes", -1);
  f.bytesPorSegundo = j.value("bytes_por_segundo", 0);
  f.gravarEFechar = j.value("gravar_e_fechar", false);
  f.cortarNoMeio = j.value("cortar_no_meio", false);
  return f;
}

json RecebidaParaJson(const TRequisicaoRecebida& r) {
  // Headers become a list of [name, value] pairs, which keeps order and repeated names; an object
  // would hold one value per name.
  json cab = json::array();
  for (const auto& [k, v] : r.cabecalhos) cab.push_back({k, v});
  return {{"metodo", r.metodo}, {"caminho", r.caminho}, {"rota", r.rota},
          {"cabecalhos", cab}, {"corpo", r.corpo}, {"status", r.status}};
}

json LiberacaoParaJson(const TLiberacaoRemota& l) {
  return {{"id", l.id},
          {"pdv_id", l.pdvId},
          {"status", l.status},
          {"n_autorizador", l.autorizador},
          {"meio_liberacao", l.meio},
          {"cancelamentos", l.cancelamentos},
          {"motivo", l.motivo},
          {"corpo", l.corpo}};
}

}  // namespace

// Returns the first header of that name, ignoring case. An absent header and an empty one both
// give "", and ContarCabecalho tells them apart.
std::string TRequisicaoRecebida::Cabecalho(const std::string& nome) const {
  for (const auto& [k, v] : cabecalhos)
    if (Minusculas(k) == Minusculas(nome)) return v;
  return "";
}

int TRequisicaoRecebida::ContarCabecalho(const std::string& nome) const {
  int n = 0;
  for (const auto& [k, v] : cabecalhos)
    if (Minusculas(k) == Minusculas(nome)) ++n;
  return n;
}

// ---------------------------------------------------------------- state

struct TSessaoJwt {
  // Both ids stay 0 until ValidarJwt has accepted signature and expiry. They are filled before the
  // user and terminal are looked up, so they may be used only when its message came back empty.
  int64_t usuarioId = 0;
  int64_t pdvId = 0;
};

// Holds what the server's threads share. Canal, Pdv, Basic, Bearer, Atender, Controle, Link and
// Mascarar expect the caller to hold m already. The mutex is not recursive, so locking it again
// inside any of them would deadlock.
struct TServidor::TEstado {
  TOpcoes opcoes;
  std::string pastaEstado;
  // Set only when Iniciar made the folder itself. The destructor deletes the folder only then, so
  // a folder named in the options survives the server.
  bool pastaTemporaria = false;
  std::unique_ptr<TLoja> loja;
  std::unique_ptr<httplib::Server> http;
  std::thread fio;
  std::unique_ptr<TSefaz> sefaz;
  // Set by Iniciar before the listening thread starts, because the addresses handed out in replies
  // contain it.
  int porta = 0;
  // Not changed after construction, so Encontrar reads it without the lock and the pointers it
  // returns stay valid.
  std::vector<TRota> rotas = CriarRotas();

  mutable std::mutex m;  // everything below, and the store
  std::vector<TRequisicaoRecebida> recebidas;
  std::vector<TFalha> falhas;
  // Random bytes drawn by Iniciar, so a token issued before a restart no longer passes the
  // signature check.
  std::string chaveJwt;
  // Written into each token as "ger" and compared in ValidarJwt. Raising it by one expires the
  // tokens issued so far without keeping a list of them.
  int64_t geracaoToken = 1;
  TChaveAssinatura chaveAtualizacao;
  std::string atualizacao;
  std::string assinaturaAtualizacao;  // the signature file as set by a test; "" signs the current one
  std::map<std::string, std::pair<std::string, std::string>> arquivos;  // name -> (type, bytes)
  std::map<int64_t, TArquivoServido> arquivosServidos;                   // file/<id>/
  struct TLink {
    int64_t arquivoId = 0;
    int64_t expira = 0;
  };
  std::map<std::string, TLink> links;  // random key of arquivos/<chave>/<nome> -> file
  int64_t certificadoId = 0;          // arquivosServidos' row of the company's certificate
  std::string dia;                    // the server's day; "" today (UTC)
  TParcelasDefinidas parcelas;        // a customer's instalments set by a test

  // Separate from m because delayed and throttled replies wait on it for long stretches; waiting
  // under m would stop all other requests.
  std::mutex mParada;
  std::condition_variable cvParada;
  bool parando = false;

  // --- tokens
  std::string EmitirJwt(int64_t usuarioId, int64_t pdvId, int64_t empresaId) const {
    // The clock is read once, so exp minus iat is exactly the configured validity.
    int64_t agora = Agora();
    json cab = {{"alg", "HS256"}, {"typ", "JWT"}};
    json carga = {{"sub", std::to_string(usuarioId)}, {"usuario_id", usuarioId}, {"pdv_id", pdvId},
                  {"empresa_id", empresaId},          {"iat", agora},            {"exp", agora + opcoes.validadeTokenSegundos},
                  {"ger", geracaoToken}};
    // The signature covers the encoded header, the dot and the encoded payload as text. ValidarJwt
    // signs the received text again, so the order of members in the JSON does not matter.
    std::string corpo = Base64Url(cab.dump()) + "." + Base64Url(carga.dump());
    return corpo + "." + Base64Url(HmacSha256(chaveJwt, corpo));
  }

  // Empty message: valid.
  std::string ValidarJwt(const std::string& token, TSessaoJwt& s) const {
    size_t a = token.find('.'), b = token.rfind('.');
    // The first and the last dot mark the payload. No dot gives npos and a single dot gives a ==
    // b, so both are refused before anything is decoded.
    if (a == std::string::npos || a == b) return "Token de acesso inválido";
    std::string corpo = token.substr(0, b);
    std::string textoCab, textoCarga;
    // The signature's text is compared with its one canonical encoding: a
    // changed padding bit or a trailing "=" decodes alike but is refused.
    if (!IguaisSeguro(token.substr(b + 1), Base64Url(HmacSha256(chaveJwt, corpo))) ||
        !Base64Decodificar(token.substr(0, a), textoCab) ||
        !Base64Decodificar(token.substr(a + 1, b - a - 1), textoCarga))
      return "Token de acesso inválido";
    // Parsing with exceptions off returns a discarded value for broken JSON, which is not an
    // object and so fails the test below instead of throwing.
    json cab = json::parse(textoCab, nullptr, false), carga = json::parse(textoCarga, nullptr, false);
    if (!cab.is_object() || cab.value("alg", "") != "HS256" || !carga.is_object())
      return "Token de acesso inválido";
    // The expiry second itself already counts as expired: a token issued at 1000 with a validity
    // of 60 is accepted up to 1059 and refused from 1060 on.
    if (carga.value("exp", int64_t(0)) <= Agora() || carga.value("ger", int64_t(0)) != geracaoToken)
      return "Token de acesso expirado";
    s.usuarioId = carga.value("usuario_id", int64_t(0));
    s.pdvId = carga.value("pdv_id", int64_t(0));
    // User and terminal are looked up at each use, so a token stops working as soon as its user is
    // made inactive or its terminal is gone, even before it expires.
    auto u = loja->UsuarioPorId(s.usuarioId);
    if (!u || !u->ativo || !loja->TerminalPorId(s.pdvId)) return "Token de acesso inválido";
    return "";
  }

  // --- authorisation checks (under the lock); false: the reply is set
  bool Canal(const httplib::Request& req, httplib::Response& res) const {
    // The header is trimmed and put in lower case, while the store's token is compared as it
    // stands.
    std::string v = Minusculas(Aparar(req.get_header_value("canal-token")));
    if (v.empty()) {
      Erro(res, 403, "Canal não informado (canal-token)");
      return false;
    }
    if (!IguaisSeguro(v, loja->CanalToken())) {
      Erro(res, 403, "Canal não autorizado");
      return false;
    }
    return true;
  }

  // The header name is a parameter because the routes differ: auth/token and the table definitions
  // read "pdv-token", hibrido/send-json reads "token-pdv". An empty result means that the 403
  // reply is already set.
  std::optional<TTerminal> Pdv(const httplib::Request& req, httplib::Response& res,
                               const char* cabecalho) const {
    std::string v = req.get_header_value(cabecalho);
    if (Aparar(v).empty()) {
      Erro(res, 403, std::string("PDV não informado (") + cabecalho + ")");
      return std::nullopt;
    }
    auto t = loja->TerminalPorToken(v);
    if (!t) Erro(res, 403, "PDV não autorizado");
    return t;
  }

  // Finds the user from a Basic Authorization header. A request may carry several Authorization
  // headers, so those of other schemes are passed over. The first Basic one decides, and a later
  // one is not tried if it fails.
  std::optional<TUsuario> Basic(const httplib::Request& req, httplib::Response& res) const {
    auto faixa = req.headers.equal_range("Authorization");
    for (auto it = faixa.first; it != faixa.second; ++it) {
      std::string v = Aparar(it->second);
      // 6 is the length of "basic " with its space; the scheme's name is compared without regard
      // to case.
      if (v.size() < 6 || Minusculas(v.substr(0, 6)) != "basic ") continue;
      std::string par;
      size_t dois;
      // dois is assigned only when the decoding succeeded, and it marks the first colon. A
      // password may therefore contain colons: "ana:a:b" is user "ana" with password "a:b".
      if (!Base64Decodificar(Aparar(v.substr(6)), par) || (dois = par.find(':')) == std::string::npos) {
        Erro(res, 401, "Autorização Basic inválida");
        return std::nullopt;
      }
      auto u = loja->UsuarioPorNome(par.substr(0, dois));
      // An unknown name and a wrong password get the same message. The store holds the password as
      // an MD5 text, so what was sent is hashed before the comparison.
      if (!u || !IguaisSeguro(Md5Hex(par.substr(dois + 1)), u->senhaMd5)) {
        Erro(res, 401, "Usuário ou senha inválidos");
        return std::nullopt;
      }
      // Tested after the password, so only someone who gave the right one learns that the user is
      // inactive.
      if (!u->ativo) {
        Erro(res, 401, "Usuário inativo");
        return std::nullopt;
      }
      return u;
    }
    Erro(res, 401, "Usuário e senha não informados");
    return std::nullopt;
  }

  // Walks the Authorization headers like Basic, passing over other schemes, and lets the first
  // Bearer one decide. On failure the 401 carries ValidarJwt's message, which tells an expired
  // token from an invalid one.
  std::optional<TSessaoJwt> Bearer(const httplib::Request& req, httplib::Response& res) const {
    auto faixa = req.headers.equal_range("Authorization");
    for (auto it = faixa.first; it != faixa.second; ++it) {
      std::string v = Aparar(it->second);
      if (v.size() < 7 || Minusculas(v.substr(0, 7)) != "bearer ") continue;
      TSessaoJwt s;
      std::string msg = ValidarJwt(Aparar(v.substr(7)), s);
      if (!msg.empty()) {
        Erro(res, 401, msg);
        return std::nullopt;
      }
      return s;
    }
    Erro(res, 401, "Token de acesso não informado");
    return std::nullopt;
  }

  // The terminal named in the path must be the one the token was issued to.
  std::optional<TTerminal> PdvDoCaminho(const std::string& token, const TSessaoJwt& s,
                                        httplib::Response& res) const {
    auto t = loja->TerminalPorToken(token);
    if (!t) {
      Erro(res, 404, "PDV não encontrado");
      return std::nullopt;
    }
    // The token in the path exists but belongs to another terminal than the session's, hence 403
    // here and 404 above.
    if (t->id != s.pdvId) {
      Erro(res, 403, "Token de acesso emitido para outro PDV");
      return std::nullopt;
    }
    return t;
  }

  // --- routes
  void Atender(const TRota& rota, const std::map<std::string, std::string>& p,
               const httplib::Request& req, httplib::Response& res);
  void Controle(const httplib::Request& req, httplib::Response& res);
  void Tratar(const httplib::Request& req, httplib::Response& res);
  std::string Mascarar(const std::string& caminho) const;
  // Waits up to ms milliseconds, but returns at once when Parar sets parando; testing the flag in
  // the wait also covers spurious wake-ups. Call it without holding m, or the whole server waits
  // too.
  void Esperar(int ms) {
    std::unique_lock<std::mutex> t(mParada);
    cvParada.wait_for(t, std::chrono::milliseconds(ms), [this] { return parando; });
  }
  void PrepararArquivos();
  std::string Dia() const { return dia.empty() ? DiaUtcHoje() : dia; }
  // The reply's body sent at that rate.
  void Estrangular(httplib::Response& res, int bytesPorSegundo);
  // A new address of a served file, good for kValidadeLinkSegundos.
  std::string Link(int64_t arquivoId);
  void PublicarCertificado();
  void CortarNoMeio(httplib::Response& res);
};

// The NF-e layout's schema files as schemas/NFe/<file>, from the folder
// scripts/deps fills. The stand-in authority needs them, so without them it
// does not start; without it the archive holds the empty folders.
std::vector<std::pair<std::string, std::string>> EsquemasNFe(bool exigir) {
  // The entries with a trailing slash and no content are the archive's folders.
  std::vector<std::pair<std::string, std::string>> r = {{"schemas/", ""}, {"schemas/NFe/", ""}};
  fs::path pasta = PDV_ESQUEMAS_NFE;
  // This one file stands for the whole set: if it is there, the folder is taken as filled.
  if (!fs::exists(pasta / "nfe_v4.00.xsd")) {
    if (!exigir) return r;
    throw std::runtime_error("esquemas da NF-e ausentes em " + pasta.string() + ": rode scripts/deps");
  }
  for (const auto& a : fs::directory_iterator(pasta)) {
    if (a.path().extension() != ".xsd") continue;
    std::ifstream f(a.path(), std::ios::binary);
    r.emplace_back("schemas/NFe/" + a.path().filename().string(), std::string(std::istreambuf_iterator<char>(f), {}));
  }
  return r;
}

// Fills both file maps. Iniciar calls it before the server listens, so it works without taking m.
void TServidor::TEstado::PrepararArquivos() {
  auto png = [](uint32_t cor) { return std::make_pair(std::string("image/png"), GerarPng(64, 64, cor)); };
  arquivos["default.jpg"] = {"image/jpeg", JpegPadrao()};
  arquivos["talmera.bmp"] = {"image/bmp", GerarBmp(48, 24, 0x005f8c)};
  arquivos["bg.png"] = png(0x005f8c);
  arquivos["biblioteca.zip"] = {
      "application/zip",
      GerarZip({{"biblioteca/", ""},
                {"biblioteca/leiame.txt", "Bibliotecas do PDV (pacote de demonstração do pdv-devserver).\n"}})};
  arquivos["schemas.zip"] = {"application/zip", GerarZip(EsquemasNFe(opcoes.sefaz))};
  arquivos["logos.zip"] = {"application/zip",
                           GerarZip({{"logos/", ""}, {"logos/logo.png", GerarPng(32, 32, 0x005f8c)}})};
  // The company's logo, empresa.logo_arquivo_id of the demo.
  arquivosServidos[kLogoArquivoId] = {"logo_empresa.png", "image/png", GerarPng(120, 60, 0x2e7d32)};
  // Files of the data folder take the place of the generated ones.
  fs::path pasta = fs::path(opcoes.pastaDados) / "arquivos";
  // Only names already in the map are looked for, so another file in the data folder does not
  // become downloadable. The type stays that of the generated file. An empty replacement file
  // leaves empty content, which the download route answers with 404.
  for (auto& [nome, conteudo] : arquivos) {
    std::ifstream f(pasta / nome, std::ios::binary);
    if (f) conteudo.second.assign(std::istreambuf_iterator<char>(f), {});
  }
}

std::string TServidor::TEstado::Link(int64_t arquivoId) {
  int64_t agora = Agora();
  // Each new address first clears out those past their time, so the map does not grow without end.
  // An address whose expiry is the current second is kept, in line with the test in Atender.
  for (auto it = links.begin(); it != links.end();) it = it->second.expira < agora ? links.erase(it) : std::next(it);
  std::string chave = HexAleatorio(16);
  links[chave] = {arquivoId, agora + kValidadeLinkSegundos};
  // The caller must have checked that the id exists, because operator[] would otherwise add an
  // empty file under it. Atender does so before both of its calls.
  return "http://127.0.0.1:" + std::to_string(porta) + "/arquivos/" + chave + "/" + arquivosServidos[arquivoId].nome;
}

// The stand-in authority's e-CNPJ of the company becomes the store's
// certificate: a served file, and the parametros_certificado row that the
// terminals download (its file's id, password and expiry).
void TServidor::TEstado::PublicarCertificado() {
  // The certificates belong to the authority object, so Iniciar calls this only after creating and
  // starting it.
  const TCertificadoEmpresa& c = sefaz->Certificados().empresa;
  // c.pfx is the path of the PKCS#12 file; its bytes are copied into memory and served from there.
  std::ifstream f(c.pfx, std::ios::binary);
  certificadoId = kCertificadoArquivoId;
  arquivosServidos[certificadoId] = {"certificado_" + c.cnpj + ".pfx", "application/x-pkcs12",
                                     std::string(std::istreambuf_iterator<char>(f), {})};
  std::time_t validade = std::time(nullptr) + 364L * 24 * 3600;
  std::tm tm{};
  // The expiry is written as a UTC date 364 days ahead. "yyyy-mm-dd" takes 10 characters plus the
  // terminator, which fits the 16 of the buffer.
  gmtime_r(&validade, &tm);
  char vencimento[16];
  std::strftime(vencimento, sizeof vencimento, "%Y-%m-%d", &tm);
  json linha = {{"id", 1}, {"arquivo_id", certificadoId}, {"vencimento", vencimento}, {"senha", c.senha}};
  loja->AdicionarLinhas("parametros_certificado", json::array({linha}));
}

std::string TServidor::TEstado::Mascarar(const std::string& caminho) const {
  auto partes = Separar(caminho);
  std::string r;
  for (size_t i = 0; i < partes.size(); ++i) {
    std::string s = partes[i];
    if (s.size() >= 8 && loja->TerminalPorToken(s)) s = "****";
    r += (i ? "/" : "") + s;
  }
  return r;
}

// Handles one request in stages: record it and choose a fault under m, wait out a delay without m,
// build the answer under m, and finally note the status under m. The lock is given up in between
// so that a slow reply does not hold back other requests.
void TServidor::TEstado::Tratar(const httplib::Request& req, httplib::Response& res) {
  // Control requests are taken out first, so they are neither recorded nor hit by faults. With the
  // option off, such a path goes on like any other and ends in a 404.
  if (opcoes.controle && req.path.rfind("/__controle/", 0) == 0) {
    try {
      std::lock_guard<std::mutex> t(m);
      Controle(req, res);
    } catch (const std::exception& e) {
      Erro(res, 400, e.what());
    }
    return;
  }

  // Routes match the path as sent: a typed code may hold an encoded "/".
  TAchado achado = Encontrar(rotas, req.method, CaminhoBruto(req));
  // A path that fits no route has the empty name, and a fault for "*" still applies to it. A path
  // that fits only under another method keeps the route's name.
  std::string nomeRota = achado.rota ? achado.rota->nome : "";
  size_t indice;
  std::optional<TFalha> falha;
  {
    std::lock_guard<std::mutex> t(m);
    TRequisicaoRecebida r;
    r.metodo = req.method;
    r.caminho = req.path;
    r.rota = nomeRota;
    for (const auto& [k, v] : req.headers) r.cabecalhos.emplace_back(k, v);
    r.corpo = req.body;
    recebidas.push_back(std::move(r));
    indice = recebidas.size() - 1;
    // The first fault that fits in order of addition is the one used, so a general fault added
    // early hides a more specific one added later.
    for (auto& f : falhas) {
      if (f.vezes == 0) continue;
      if (f.rota != "*" && f.rota != nomeRota) continue;
      if (!f.metodo.empty() && Minusculas(f.metodo) != Minusculas(req.method)) continue;
      if (!f.corpoContem.empty() && req.body.find(f.corpoContem) == std::string::npos) continue;
      // A fault with vezes 2 hits two requests and is then skipped at 0; a negative count is never
      // changed.
      if (f.vezes > 0) --f.vezes;
      // A copy, because the list may change once the lock is released.
      falha = f;
      break;
    }
  }

  if (falha && falha->atrasoMs > 0) Esperar(falha->atrasoMs);

  // The request is dropped before Atender runs, so nothing is stored. The headers announce 4096
  // bytes, the provider then returns false, and the library closes the connection without a body.
  if (falha && falha->fecharConexao && !falha->gravarEFechar) {
    res.status = 200;
    res.set_content_provider(
        4096, kTipoJson, [](size_t, size_t, httplib::DataSink&) { return false; });
  } else if (falha && falha->status != 0 && !falha->gzipTruncado && !falha->corpoNaoJson) {
    // A fixed status replaces the route altogether, so its effects do not happen either. Together
    // with a truncated gzip or a non-JSON body the status is applied further down instead, after
    // the route has run.
    res.status = falha->status;
    res.set_content(falha->corpo, falha->tipoConteudo.c_str());
  } else {
    try {
      // Held only while the answer is built and released at the end of the try block. An exception
      // from a route becomes a 500 reply rather than leaving the handler.
      std::lock_guard<std::mutex> t(m);
      if (!achado.rota)
        Erro(res, 404, "Rota não encontrada: " + req.path);
      else if (achado.metodoErrado)
        Erro(res, 405, "Método " + req.method + " não permitido em " + req.path);
      else
        Atender(*achado.rota, achado.parametros, req, res);
    } catch (const std::exception& e) {
      Erro(res, 500, std::string("Erro interno: ") + e.what());
    }
    if (falha && falha->gzipTruncado) {
      std::string corpo = res.body;
      // 0x1f 0x8b opens a gzip stream, so a body that the download route has already compressed is
      // not compressed a second time.
      if (corpo.size() < 2 || uint8_t(corpo[0]) != 0x1f || uint8_t(corpo[1]) != 0x8b) corpo = Compactar(corpo);
      // Only the first half is sent, so 200 compressed bytes become 100. The length announced is
      // that of the half: the transfer looks complete and the failure shows when the client
      // unpacks it.
      res.set_content(corpo.substr(0, corpo.size() / 2), "application/octet-stream");
      res.set_header("Content-Encoding", "gzip");
      if (falha->status) res.status = falha->status;
      // A 204 reply has no body, so it becomes 200 for the damaged body to be sent at all.
      if (res.status == 204) res.status = 200;
    } else if (falha && falha->corpoNaoJson) {
      // The route has run and its changes stay; only its reply is swapped for an HTML page.
      res.set_content("<html><head><title>Erro</title></head><body><h1>Servidor indisponível</h1></body></html>",
                      "text/html");
      if (falha->status) res.status = falha->status;
    }
    if (falha && falha->cortarNoMeio) CortarNoMeio(res);
    if (falha && falha->gravarEFechar) {
      // Done and stored, but the reply never arrives.
      res.status = 200;
      res.body.clear();
      // Naming a content provider adds a Content-Type header, and the header map allows repeats,
      // so the old one is removed first.
      res.headers.erase("Content-Type");
      res.set_content_provider(4096, kTipoJson, [](size_t, size_t, httplib::DataSink&) { return false; });
    }
  }
  // A fault's own rate goes before the general option, and 0 in both means no limit. Replies sent
  // through a provider have an empty body by now, so a reply cut in the middle is not slowed down
  // as well.
  const int taxa = falha && falha->bytesPorSegundo > 0 ? falha->bytesPorSegundo : opcoes.bytesPorSegundo;
  if (taxa > 0 && !res.body.empty()) Estrangular(res, taxa);

  std::lock_guard<std::mutex> t(m);
  recebidas[indice].status = res.status;
  if (opcoes.registrarRequisicoes) {
    std::cout << req.method << " " << Mascarar(req.path) << " " << res.status << std::endl;
  }
}

void TServidor::TEstado::Estrangular(httplib::Response& res, int bytesPorSegundo) {
  // Shared ownership, because the library calls the provider after this method has returned; the
  // lambda's copy keeps the bytes alive until the reply is finished.
  auto corpo = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  std::string tipo = res.get_header_value("Content-Type");
  res.headers.erase("Content-Type");
  // Tenths of a second, each with its share of the rate.
  const size_t bloco = std::max<size_t>(1, static_cast<size_t>(bytesPorSegundo) / 10);
  // A rate of 5000 bytes per second gives blocks of 500, one every 100 ms. Rates under 10 still
  // send one byte per block, which makes 10 bytes per second the slowest. The library calls again
  // with a higher start until the whole length has been sent.
  res.set_content_provider(corpo->size(), tipo.empty() ? kTipoJson : tipo.c_str(),
                           [this, corpo, bloco](size_t inicio, size_t tamanho, httplib::DataSink& sink) {
                             Esperar(100);
                             {
                               // Once the server is stopping, the transfer is given up; otherwise
                               // Parar would have to wait for the slow reply to finish.
                               std::lock_guard<std::mutex> t(mParada);
                               if (parando) return false;
                             }
                             return sink.write(corpo->data() + inicio, std::min(tamanho, bloco));
                           });
}

// The client is told the whole length, gets the first half, and the
// connection drops.
void TServidor::TEstado::CortarNoMeio(httplib::Response& res) {
  auto corpo = std::make_shared<std::string>(std::move(res.body));
  res.body.clear();
  std::string tipo = res.get_header_value("Content-Type");
  res.headers.erase("Content-Type");
  if (res.status == 204) res.status = 200;
  res.set_content_provider(corpo->size(), tipo.empty() ? kTipoJson : tipo.c_str(),
                           [corpo](size_t inicio, size_t tamanho, httplib::DataSink& sink) {
                             // For a body of 1000 bytes the client is promised 1000, receives 0 to
                             // 499, and the call at 500 returns false, which drops the connection.
                             // One write may take fewer bytes than asked, hence the limit of
                             // metade - inicio.
                             const size_t metade = corpo->size() / 2;
                             if (inicio >= metade) return false;
                             return sink.write(corpo->data() + inicio, std::min(tamanho, metade - inicio));
                           });
}

// Runs the matched route under m. The authorisation helpers fill in the reply when they refuse, so
// the branches just return. The order of the branches matters: those that test a prefix stand
// after the exact names they would otherwise swallow.
void TServidor::TEstado::Atender(const TRota& rota, const std::map<std::string, std::string>& p,
                                 const httplib::Request& req, httplib::Response& res) {
  const std::string& n = rota.nome;

  if (n == "auth/token") {
    // Channel, terminal and user are checked in that order, and the reply names the first that
    // fails.
    if (!Canal(req, res)) return;
    auto pdv = Pdv(req, res, "pdv-token");
    if (!pdv) return;
    auto u = Basic(req, res);
    if (!u) return;
    Responder(res, 200, {{"jwt_token", EmitirJwt(u->id, pdv->id, pdv->empresaId)}});
    return;
  }

  if (n == "general/pdv/app/version") {
    std::string app = Minusculas(Aparar(req.get_header_value("app")));
    if (app.empty()) return Erro(res, 400, "Aplicação não informada (app)");
    if (app != "pdv") return Erro(res, 400, "Aplicação desconhecida: " + app);
    Responder(res, 200, {{"versao", loja->Versao()}});
    return;
  }

  if (n == "general/pdv/table/all-ddl" || n == "general/pdv/table/ddl") {
    // The chain stops at the first refusal, so a later check cannot overwrite the reply already
    // set.
    if (!Canal(req, res) || !Pdv(req, res, "pdv-token") || !Basic(req, res)) return;
    if (n == "general/pdv/table/all-ddl") {
      Responder(res, 200, loja->TodasDefinicoes());
      return;
    }
    std::string tabela = Aparar(req.get_header_value("table"));
    if (tabela.empty()) return Erro(res, 400, "Tabela não informada (table)");
    auto def = loja->Definicao(tabela);
    if (!def) return Erro(res, 404, "Tabela não encontrada: " + tabela);
    Responder(res, 200, *def);
    return;
  }

  if (n == "general/pdv/{token}/download" || n == "general/pdv/{token}/confirm-download/{protocolo}") {
    auto s = Bearer(req, res);
    if (!s) return;
    auto pdv = PdvDoCaminho(p.at("token"), *s, res);
    if (!pdv) return;
    if (n == "general/pdv/{token}/confirm-download/{protocolo}") {
      // The protocol is confirmed for the session's terminal, so one that the store does not know
      // for that terminal gives 404.
      if (!loja->Confirmar(pdv->id, p.at("protocolo")))
        return Erro(res, 404, "Protocolo não encontrado: " + p.at("protocolo"));
      Responder(res, 200, {{"msg", "Download confirmado"}, {"protocolo", p.at("protocolo")}});
      return;
    }
    std::string corpo;
    // Until a first download has been confirmed the terminal gets the initial script at each
    // request, so a lost reply only needs to be asked for again. After that it gets packages, or
    // 204 when there is none.
    if (!loja->PrimeiraConfirmada(pdv->id)) {
      corpo = loja->ScriptInicial(pdv->id);
    } else {
      auto pacote = loja->Pacote(pdv->id, "http://127.0.0.1:" + std::to_string(porta));
      if (!pacote) {
        res.status = 204;
        return;
      }
      corpo = pacote->json;
    }
    res.status = 200;
    // Compressed without a Content-Encoding header, so an HTTP client passes the bytes on as they
    // are and the receiver has to unpack them.
    res.set_content(Compactar(corpo), "application/octet-stream");
    return;
  }

  if (n == "hibrido/send-json") {
    auto pdv = Pdv(req, res, "token-pdv");
    if (!pdv) return;
    bool ok;
    // This route takes no Bearer token: terminal, company and user come in headers of their own.
    // The company must be the terminal's, and a value that is not a number is refused like a wrong
    // one.
    int64_t empresa = ParaInteiro(req.get_header_value("empresa-id"), ok);
    if (!ok || empresa != pdv->empresaId) return Erro(res, 403, "Empresa não confere com o PDV (empresa-id)");
    int64_t usuario = ParaInteiro(req.get_header_value("usuario-id"), ok);
    auto u = ok ? loja->UsuarioPorId(usuario) : std::nullopt;
    if (!u || !u->ativo) return Erro(res, 403, "Usuário não autorizado (usuario-id)");
    json corpo = json::parse(req.body, nullptr, false);
    if (corpo.is_discarded()) return Erro(res, 400, "Registro inválido: JSON mal formado");
    TResultadoEnvio r = loja->ReceberRegistro(*pdv, usuario, corpo, Aparar(req.get_header_value("chave-envio")));
    // The store decides the status. From 300 up the answer is a refusal with the message alone;
    // below that the id is added when it is not 0.
    if (r.status >= 300) return Erro(res, r.status, r.msg);
    json resp = {{"msg", r.msg}};
    if (r.id) resp["id"] = r.id;
    Responder(res, r.status, resp);
    return;
  }

  // Before the till routes, which take any financeiro/checkout/<id>.
  if (n == "financeiro/receber/liquidar" || n == "financeiro/checkout/listagem_baixa" ||
      n == "financeiro/checkout/liquidar_vendas") {
    auto s = Bearer(req, res);
    if (!s) return;
    TPedidoLiquidacao pedido{n, req.body, opcoes.pastaDados, Dia(), s->pdvId, s->usuarioId, &parcelas};
    TRespostaLiquidacao r = AtenderLiquidacao(*loja, pedido);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "financeiro/receber/liquidacao/{id}") {
    // Looks among the settlements posted to this server first. When the id is not there, the code
    // goes on to the financeiro/receber/ branch below, which answers from AtenderReceber.
    if (!Bearer(req, res)) return;
    int64_t id = 0;
    if (IdDigitos(p.at("id"), id))
      if (auto postada = LiquidacaoPostada(*loja, id)) {
        json& r = *postada;
        // The posted record is completed with the company and customer blocks of its person's
        // pending list. If that list cannot be had, the settlement is answered without them.
        TRespostaReceber empresa = AtenderReceber(*loja, opcoes.pastaDados, "financeiro/receber/{id}/pendencias",
                                                  {{"id", std::to_string(r.value("pessoa_id", int64_t(0)))}}, "",
                                                  Dia(), parcelas);
        if (empresa.status == 200) {
          r["empresa"] = empresa.corpo["resultado"]["empresa"];
          r["cliente"] = empresa.corpo["resultado"]["cliente"];
        }
        return Responder(res, 200, {{"resultado", r}});
      }
  }

  if (n.rfind("financeiro/checkout/", 0) == 0) {
    auto s = Bearer(req, res);
    if (!s) return;
    // The two checkout routes without an id were answered above, so p.at("id") finds its parameter
    // for the names that reach this point.
    TRespostaCaixa r = AtenderCaixa(*loja, n, p.at("id"), req.body, s->pdvId, s->usuarioId);
    Responder(res, r.status, r.corpo);
    return;
  }

  if (n.rfind("auth/permission", 0) == 0) {
    auto s = Bearer(req, res);
    if (!s) return;
    if (n == "auth/permission") {
      json corpo = json::parse(req.body, nullptr, false);
      if (!corpo.is_object()) return Erro(res, 400, "Solicitação de liberação inválida");
      int64_t id = loja->CriarLiberacao(s->pdvId, corpo);
      Responder(res, 201, {{"id", id}, {"status", "pendente"}, {"msg", "Solicitação de liberação registrada"}});
      return;
    }
    bool ok;
    int64_t id = ParaInteiro(p.at("id"), ok);
    auto l = ok ? loja->Liberacao(id) : std::nullopt;
    // A request made by another terminal is answered as if it did not exist.
    if (!l || l->pdvId != s->pdvId) return Erro(res, 404, "Solicitação de liberação não encontrada");
    // GET and PUT share this name, so the method tells reading from cancelling. The record is read
    // again afterwards because l holds the state from before the cancellation.
    if (req.method == "PUT") {
      loja->CancelarLiberacao(id, req.get_header_value("motivo"));
      l = loja->Liberacao(id);
    }
    Responder(res, 200,
              {{"id", l->id}, {"status", l->status}, {"n_autorizador", l->autorizador}, {"meio_liberacao", l->meio}});
    return;
  }

  if (n == "vendas/historico" || n == "financeiro/vale_credito/listar" || n == "financeiro/receber/liquidados") {
    if (!Bearer(req, res)) return;
    TRespostaHistorico r = n == "vendas/historico"                 ? AtenderHistoricoVendas(*loja, opcoes.pastaDados, req.body, Dia())
                           : n == "financeiro/vale_credito/listar" ? AtenderValesCreditoListar(*loja, opcoes.pastaDados, req.body, Dia())
                                                                   : AtenderLiquidados(*loja, opcoes.pastaDados, req.body);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "financeiro/carne/{venda}") {
    if (!Bearer(req, res)) return;
    TRespostaHistorico r = AtenderCarne(*loja, opcoes.pastaDados, p.at("venda"), Dia(), parcelas);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "pessoa/{id}/crediario" || n == "financeiro/vale_credito/{numero}") {
    if (!Bearer(req, res)) return;
    int status = 0;
    json corpo;
    AtenderFinanceiro(*loja, opcoes.pastaDados, n, p, status, corpo);
    int64_t cliente = 0;
    // Only the customer's credit is adjusted, not the vouchers. Overdue instalments are added and
    // open received sales are taken off: with 100 overdue and 1000 available, instalments of 50
    // and open sales of 200 give 150 and 800.
    if (status == 200 && n == "pessoa/{id}/crediario" && IdDigitos(p.at("id"), cliente)) {
      json& r = corpo["resultado"];
      r["vencido"] = r.value("vencido", 0.0) + VencidoParcelas(*loja, opcoes.pastaDados, cliente, Dia(), parcelas);
      r["limiteDisponivel"] =
          r.value("limiteDisponivel", 0.0) - AbertoVendasRecebidas(*loja, opcoes.pastaDados, cliente, Dia());
    }
    return Responder(res, status, corpo);
  }

  if (n.rfind("financeiro/receber/", 0) == 0) {
    if (!Bearer(req, res)) return;
    // Serves the names under this prefix that were not answered above: liquidar and liquidados
    // have already returned, and liquidacao/{id} arrives here when it was not among the posted
    // ones.
    TRespostaReceber r = AtenderReceber(*loja, opcoes.pastaDados, n, p, req.body, Dia(), parcelas);
    return Responder(res, r.status, r.corpo);
  }

  // The prefix has no final slash, so it also takes vendas/devolucao itself and
  // vendas/devolucao-sem-origem.
  if (n.rfind("vendas/devolucao", 0) == 0) {
    auto s = Bearer(req, res);
    if (!s) return;
    TPedidoDevolucao pedido;
    pedido.rota = n;
    pedido.p = p;
    pedido.corpo = req.body;
    pedido.protocolo = Aparar(req.get_header_value("protocolo"));
    pedido.motivo = req.get_header_value("motivo");
    pedido.dia = Dia();
    pedido.pdvId = s->pdvId;
    pedido.usuarioId = s->usuarioId;
    TRespostaDevolucao r = AtenderDevolucao(*loja, opcoes.pastaDados, pedido);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "vendas/item/historico") {
    if (!Bearer(req, res)) return;
    TRespostaHistorico r = AtenderHistoricoItem(*loja, opcoes.pastaDados, req.body);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "vendas/{id}" || n == "vendas/pre-venda/listar" || n == "vendas/{id}/report") {
    auto s = Bearer(req, res);
    if (!s) return;
    TRespostaPreVenda r = AtenderPreVenda(*loja, opcoes.pastaDados, n, p, req.body, s->pdvId);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "vendas/item/{id}/custo" || n == "produto/estoque") {
    if (!Bearer(req, res)) return;
    TRespostaProduto r = AtenderProduto(*loja, opcoes.pastaDados, n, p, req.body);
    // A null body means a reply of the status alone. The cast to void drops the assignment's value
    // so that it can stand in the return of a void function.
    if (r.corpo.is_null()) return void(res.status = r.status);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "parametro/certificado" || n == "file/{id}") {
    if (!Bearer(req, res)) return;
    // Stays 0 when no certificate was published, and the lookup then normally ends in the 404. For
    // file/{id}, an id that is not made of digits becomes -1 to get the same result.
    int64_t id = certificadoId;
    if (n == "file/{id}" && !IdDigitos(p.at("id"), id)) id = -1;
    auto it = arquivosServidos.find(id);
    if (it == arquivosServidos.end())
      return Erro(res, 404, n == "file/{id}" ? "Arquivo não encontrado: " + p.at("id") : "Certificado não cadastrado");
    if (n == "parametro/certificado") return Responder(res, 200, {{"resultado", {{"url", Link(id)}}}});
    return Responder(res, 200, {{"arquivo", {{"file_name", it->second.nome}, {"url", Link(id)}}}, {"arquivo_id", id}});
  }

  if (n == "arquivos/{chave}/{arquivo}") {
    // No Bearer token is asked for here: the random key, the time limit and the exact file name
    // decide.
    auto l = links.find(p.at("chave"));
    // An unknown key gives the end of the file map, and the next test checks that first, so l is
    // not read when it points nowhere.
    auto it = l == links.end() ? arquivosServidos.end() : arquivosServidos.find(l->second.arquivoId);
    if (it == arquivosServidos.end() || l->second.expira < Agora() || it->second.nome != p.at("arquivo"))
      return Erro(res, 404, "Arquivo não encontrado ou endereço expirado");
    res.status = 200;
    res.set_content(it->second.conteudo, it->second.tipo.c_str());
    return;
  }

  if (n == "vendas/{id}/setconvertida") {
    if (!Bearer(req, res)) return;
    TRespostaPreVenda r = MarcarConvertidaServidor(*loja, opcoes.pastaDados, p.at("id"), req.body);
    return Responder(res, r.status, r.corpo);
  }

  if (n.rfind("condicional/", 0) == 0) {
    auto s = Bearer(req, res);
    if (!s) return;
    TPedidoCondicional pedido;
    // condicional/{id} exists for GET, PUT and DELETE, so the method is put in front, as in "PUT
    // condicional/{id}". The other names have one method each and are passed on unchanged.
    pedido.rota = n == "condicional/{id}" ? req.method + " " + n : n;
    pedido.p = p;
    pedido.corpo = req.body;
    pedido.motivo = req.get_header_value("motivo");
    pedido.reenviar = req.get_header_value("reenviar");
    pedido.pdvId = s->pdvId;
    pedido.usuarioId = s->usuarioId;
    TRespostaCondicional r = AtenderCondicional(*loja, opcoes.pastaDados, pedido);
    return Responder(res, r.status, r.corpo);
  }

  if (n == "download/{arquivo}") {
    auto it = arquivos.find(p.at("arquivo"));
    // A file left with no content counts as missing.
    if (it == arquivos.end() || it->second.second.empty())
      return Erro(res, 404, "Arquivo não encontrado: " + p.at("arquivo"));
    res.status = 200;
    res.set_content(it->second.second, it->second.first.c_str());
    return;
  }

  if (n == "atualizacao/new_pdv.exe") {
    res.status = 200;
    res.set_content(atualizacao, "application/octet-stream");
    return;
  }

  if (n == "atualizacao/new_pdv.exe.sig") {
    res.status = 200;
    // Without a signature set by a test, it is made afresh from the current version and bytes, so
    // it follows later changes to either.
    res.set_content(assinaturaAtualizacao.empty() ? ManifestoAtualizacao(chaveAtualizacao, loja->Versao(), atualizacao)
                                                  : assinaturaAtualizacao,
                    "text/plain");
    return;
  }

  if (n == "imagens/{produto_id}/{arquivo}") {
    if (!loja->ImagemProduto(p.at("produto_id"), p.at("arquivo")))
      return Erro(res, 404, "Imagem não encontrada");
    uint32_t cor = 0x404040;
    // The colour comes from the file name, so the same name gives the same picture. The mask and
    // the 0x404040 keep each channel between 0x40 and 0x7f; for the name "a" the sum ends in
    // 0xc7c821 and the colour is 0x474861.
    for (char c : p.at("arquivo")) cor = cor * 31 + uint8_t(c);
    res.status = 200;
    res.set_content(GerarPng(64, 64, (cor & 0x7f7f7f) | 0x404040), "image/png");
    return;
  }

  Erro(res, 404, "Rota não encontrada: " + req.path);
}

// Runs a control request under m, held by Tratar, which also turns an exception from here into a
// 400. It must therefore not call TServidor's public methods, which lock the same mutex.
void TServidor::TEstado::Controle(const httplib::Request& req, httplib::Response& res) {
  auto partes = Separar(req.path.substr(std::string("/__controle/").size()));
  // Drops the empty piece left by a trailing slash; a bare /__controle/ leaves no pieces at all
  // and ends in the 404.
  if (!partes.empty() && partes.back().empty()) partes.pop_back();
  // The conditional yields a new string, which the reference keeps alive to the end of the method,
  // so an empty list is no problem.
  const std::string& m0 = partes.empty() ? std::string() : partes[0];
  // An empty body counts as {}, so members read with value() take their defaults. Text that is not
  // JSON throws and becomes a 400.
  auto corpo = [&req]() {
    json j = json::parse(req.body.empty() ? "{}" : req.body, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("JSON mal formado");
    return j;
  };

  // The answer goes through its text, which converts it whatever JSON type the authority uses.
  // Without an authority the request falls through to the 404 at the end.
  if (m0 == "sefaz" && sefaz) return Responder(res, 200, json::parse(sefaz->Controlar(req.method, req.body).dump()));
  if (m0 == "recebidas" && req.method == "GET") {
    std::string rota = req.get_param_value("rota");
    json r = json::array();
    // The filter is the route's pattern, such as vendas/{id}, not the path that was requested.
    for (const auto& x : recebidas)
      if (rota.empty() || x.rota == rota) r.push_back(RecebidaParaJson(x));
    return Responder(res, 200, r);
  }
  if (m0 == "recebidas" && req.method == "DELETE") {
    recebidas.clear();
    return Responder(res, 200, {{"msg", "ok"}});
  }
  if (m0 == "falhas" && req.method == "POST") {
    falhas.push_back(FalhaDeJson(corpo()));
    return Responder(res, 200, {{"msg", "ok"}});
  }
  if (m0 == "falhas" && req.method == "DELETE") {
    falhas.clear();
    return Responder(res, 200, {{"msg", "ok"}});
  }
  if (m0 == "tokens" && partes.size() == 2 && partes[1] == "expirar" && req.method == "POST") {
    ++geracaoToken;
    return Responder(res, 200, {{"msg", "ok"}});
  }
  if (m0 == "versao" && req.method == "POST") {
    loja->DefinirVersao(corpo().value("versao", std::string()));
    return Responder(res, 200, {{"versao", loja->Versao()}});
  }
  if (m0 == "liberacoes" && partes.size() == 1 && req.method == "GET") {
    json r = json::array();
    for (const auto& l : loja->Liberacoes()) r.push_back(LiberacaoParaJson(l));
    return Responder(res, 200, r);
  }
  if (m0 == "liberacoes" && partes.size() == 2 && req.method == "POST") {
    bool ok;
    int64_t id = ParaInteiro(partes[1], ok);
    json j = corpo();
    // ok is tested first, so an id that is not a number never reaches the store.
    if (!ok || !loja->ResponderLiberacao(id, j.value("status", std::string()), j.value("n_autorizador", std::string()),
                                         j.value("meio_liberacao", std::string())))
      return Erro(res, 404, "Solicitação de liberação não encontrada");
    return Responder(res, 200, {{"msg", "ok"}});
  }
  if (m0 == "linhas" && partes.size() == 2 && req.method == "POST") {
    bool ok;
    int64_t pdv = ParaInteiro(req.get_param_value("pdv_id"), ok);
    // A pdv_id that is missing or not a number is passed as 0.
    loja->AdicionarLinhas(partes[1], corpo(), ok ? pdv : 0);
    return Responder(res, 200, {{"msg", "ok"}});
  }
  if (m0 == "terminais" && partes.size() == 3 && partes[2] == "redefinir" && req.method == "POST") {
    bool ok;
    int64_t id = ParaInteiro(partes[1], ok);
    if (!ok) return Erro(res, 400, "id inválido");
    loja->RedefinirTerminal(id);
    return Responder(res, 200, {{"msg", "ok"}});
  }
  if (m0 == "dia" && req.method == "POST") {
    // Leaving "data" out, or sending it empty, brings back today's UTC date, and the reply shows
    // the day now in force.
    dia = corpo().value("data", std::string());
    return Responder(res, 200, {{"data", Dia()}});
  }
  if (m0 == "registros" && req.method == "GET") {
    json r = json::array();
    for (const auto& x : loja->Registros(req.get_param_value("tipo")))
      r.push_back({{"id", x.id},
                   {"pdv_id", x.pdvId},
                   {"usuario_id", x.usuarioId},
                   {"tipo", x.tipo},
                   {"id_servidor", x.idServidor},
                   {"conteudo", x.conteudo}});
    return Responder(res, 200, r);
  }
  Erro(res, 404, "Controle desconhecido: " + req.path);
}

// ---------------------------------------------------------------- server

TServidor::TServidor(TOpcoes opcoes) : e_(std::make_unique<TEstado>()) { e_->opcoes = std::move(opcoes); }

// Threads first, then the store, then the folder: the store's database lies in that folder and
// must be closed before it is deleted. The error_code form keeps a failed deletion from throwing
// out of the destructor.
TServidor::~TServidor() {
  Parar();
  e_->loja.reset();
  if (e_->pastaTemporaria && !e_->pastaEstado.empty()) {
    std::error_code ec;
    fs::remove_all(e_->pastaEstado, ec);
  }
}

// Starts the server and returns its port; while it runs, a second call just returns the same port.
// The order matters: the store comes first because the update text and the authority's settings
// are read from it, and the port is opened last.
int TServidor::Iniciar() {
  if (e_->http) return e_->porta;
  TEstado& e = *e_;
  if (e.opcoes.pastaEstado.empty()) {
    std::string modelo = (fs::temp_directory_path() / "pdv-devserver-XXXXXX").string();
    // mkdtemp replaces the six X's inside the string itself, which is why it gets data() and the
    // name is read back from modelo.
    if (!mkdtemp(modelo.data())) throw std::runtime_error("não foi possível criar a pasta de estado");
    e.pastaEstado = modelo;
    e.pastaTemporaria = true;
  } else {
    e.pastaEstado = e.opcoes.pastaEstado;
    fs::create_directories(e.pastaEstado);
  }
  e.loja = std::make_unique<TLoja>(e.opcoes.pastaDados, (fs::path(e.pastaEstado) / "devserver.db").string());
  // The generated rows are the same for the same count, so starting again on a kept state folder
  // does not add different products.
  if (e.opcoes.produtosCatalogo > 0) AdicionarCatalogo(*e.loja, e.opcoes.produtosCatalogo);

  e.chaveJwt = BytesAleatorios(32);
  // The update key: the data folder's, else the one kept in the state
  // folder, else a new one kept there.
  std::string chaveDados = (fs::path(e.opcoes.pastaDados) / "chave_atualizacao.pem").string();
  std::string chaveEstado = (fs::path(e.pastaEstado) / "chave_atualizacao.pem").string();
  if (!e.chaveAtualizacao.Carregar(chaveDados) && !e.chaveAtualizacao.Carregar(chaveEstado)) {
    e.chaveAtualizacao.Gerar();
    e.chaveAtualizacao.Gravar(chaveEstado);
  }
  e.atualizacao = "pdv-devserver: pacote de atualização de demonstração, versão " + e.loja->Versao() + "\n";
  e.PrepararArquivos();
  if (e.opcoes.sefaz) {
    // Company and fiscal credentials come from the store's first rows, so the authority and the
    // terminals work with the same values.
    TOpcoesSefaz o{(fs::path(e.pastaEstado) / "sefaz").string(), PDV_ESQUEMAS_NFE,
                   e.loja->Valor("select cnpj from empresa order by id limit 1"),
                   e.loja->Valor("select empresa from empresa order by id limit 1"),
                   e.loja->Valor("select nfc_token from parametros_fiscal order by id limit 1"),
                   e.loja->Valor("select nfc_idtoken from parametros_fiscal order by id limit 1")};
    e.sefaz = std::make_unique<TSefaz>(o);
    e.sefaz->Iniciar();
    e.PublicarCertificado();
  }

  e.http = std::make_unique<httplib::Server>();
  auto tratar = [&e](const httplib::Request& req, httplib::Response& res) { e.Tratar(req, res); };
  // One handler takes all paths of these methods; routing is left to Encontrar, so unknown
  // addresses are recorded and can be given faults too.
  e.http->Get(".*", tratar);
  e.http->Post(".*", tratar);
  e.http->Put(".*", tratar);
  e.http->Delete(".*", tratar);
  e.http->Patch(".*", tratar);
  // A connection left idle is closed after 2 seconds, so it does not occupy a worker thread for
  // long, which matters when stopping.
  e.http->set_keep_alive_timeout(2);
  // 64 MiB, or 67108864 bytes; the library refuses a larger body.
  e.http->set_payload_max_length(64u << 20);

  // Port 0 asks the system for any free one. Binding is done here and not in the thread, so that a
  // failure throws to the caller of Iniciar.
  if (e.opcoes.porta == 0) {
    e.porta = e.http->bind_to_any_port("127.0.0.1");
    if (e.porta <= 0) throw std::runtime_error("não foi possível abrir uma porta em 127.0.0.1");
  } else {
    if (!e.http->bind_to_port("127.0.0.1", e.opcoes.porta))
      throw std::runtime_error("não foi possível abrir a porta " + std::to_string(e.opcoes.porta));
    e.porta = e.opcoes.porta;
  }
  e.fio = std::thread([&e] { e.http->listen_after_bind(); });
  // stop() only works once the loop runs; the socket already accepts.
  for (int i = 0; i < 2000 && !e.http->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return e.porta;
}

// Ends the waits before stopping the library and joining the thread, because the join would
// otherwise last as long as the slowest delayed reply. Without a running server it does nothing,
// so the destructor can call it after an explicit stop.
void TServidor::Parar() {
  if (!e_->http) return;
  {
    // The flag is set under the lock so that a thread between testing it and going to sleep cannot
    // miss the notification.
    std::lock_guard<std::mutex> t(e_->mParada);
    e_->parando = true;
  }
  e_->cvParada.notify_all();
  e_->http->stop();
  if (e_->fio.joinable()) e_->fio.join();
  e_->http.reset();
  if (e_->sefaz) e_->sefaz->Parar();
}

int TServidor::Porta() const { return e_->porta; }

std::string TServidor::UrlBase() const { return "http://127.0.0.1:" + std::to_string(e_->porta); }

// Empty before Iniciar, when there is no store yet.
std::string TServidor::CanalToken() const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->loja ? e_->loja->CanalToken() : "";
}

std::vector<TTerminal> TServidor::Terminais() const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->loja ? e_->loja->Terminais() : std::vector<TTerminal>{};
}

json TServidor::CredenciaisDemo() const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->loja ? e_->loja->CredenciaisDemo() : json::array();
}

std::string TServidor::ChavePublicaAtualizacao() const {
  std::lock_guard<std::mutex> t(e_->m);
  return Base64(e_->chaveAtualizacao.ChavePublicaDer());
}

// Returns copies, so the caller can read them while new requests are still coming in. An empty
// route name returns all of them.
std::vector<TRequisicaoRecebida> TServidor::Recebidas(const std::string& rota) const {
  std::lock_guard<std::mutex> t(e_->m);
  std::vector<TRequisicaoRecebida> r;
  for (const auto& x : e_->recebidas)
    if (rota.empty() || x.rota == rota) r.push_back(x);
  return r;
}

// Unlike in Recebidas, an empty route is compared too and counts the requests that fitted no
// route. An empty method counts all methods.
int TServidor::Contar(const std::string& rota, const std::string& metodo) const {
  std::lock_guard<std::mutex> t(e_->m);
  int n = 0;
  for (const auto& x : e_->recebidas)
    if (x.rota == rota && (metodo.empty() || Minusculas(x.metodo) == Minusculas(metodo))) ++n;
  return n;
}

void TServidor::LimparRecebidas() {
  std::lock_guard<std::mutex> t(e_->m);
  e_->recebidas.clear();
}

// Added behind the existing faults, so an earlier one that fits the same request is used first
// until its count runs out.
void TServidor::DefinirFalha(const TFalha& falha) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->falhas.push_back(falha);
}

void TServidor::LimparFalhas() {
  std::lock_guard<std::mutex> t(e_->m);
  e_->falhas.clear();
}

void TServidor::ExpirarTokens() {
  std::lock_guard<std::mutex> t(e_->m);
  ++e_->geracaoToken;
}

// Issues a token without checking credentials or that the ids exist. An unknown terminal gets
// company 0, and ValidarJwt refuses its token when it is used.
std::string TServidor::EmitirToken(int64_t usuarioId, int64_t pdvId) {
  std::lock_guard<std::mutex> t(e_->m);
  auto pdv = e_->loja->TerminalPorId(pdvId);
  return e_->EmitirJwt(usuarioId, pdvId, pdv ? pdv->empresaId : 0);
}

void TServidor::DefinirVersao(const std::string& versao) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->loja->DefinirVersao(versao);
}

// An empty signature goes back to signing the current content at each request; any other text is
// served unchanged.
void TServidor::DefinirAtualizacao(const std::string& conteudo, const std::string& assinaturaBase64) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->atualizacao = conteudo;
  e_->assinaturaAtualizacao = assinaturaBase64;
}

std::string TServidor::Atualizacao() const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->atualizacao;
}

std::vector<TLiberacaoRemota> TServidor::Liberacoes() const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->loja->Liberacoes();
}

bool TServidor::ResponderLiberacao(int64_t id, const std::string& status, const std::string& autorizador,
                                   const std::string& meio) {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->loja->ResponderLiberacao(id, status, autorizador, meio);
}

std::vector<TRegistroRecebido> TServidor::Registros(const std::string& tipo) const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->loja->Registros(tipo);
}

void TServidor::AdicionarLinhas(const std::string& tabela, const json& linhas, int64_t pdvId) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->loja->AdicionarLinhas(tabela, linhas, pdvId);
}

void TServidor::DefinirEsperadoCaixa(int64_t caixaId, const json& valores) {
  std::lock_guard<std::mutex> t(e_->m);
  // The qualified name is needed because this method hides the namespace's function of the same
  // name.
  devserver::DefinirEsperadoCaixa(*e_->loja, caixaId, valores);
}

void TServidor::DefinirColunas(const std::string& tabela, const json& colunas) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->loja->DefinirColunas(tabela, colunas);
}

void TServidor::RedefinirTerminal(int64_t pdvId) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->loja->RedefinirTerminal(pdvId);
}

// Null without the option or before Iniciar. The object stays owned by the server, so the caller
// must not delete it or keep the pointer longer than the server lives.
TSefaz* TServidor::Sefaz() const { return e_->sefaz.get(); }

// Replaces a file already served under that id; addresses given out earlier then bring the new
// content, as long as its name is the same.
void TServidor::ServirArquivo(int64_t id, const TArquivoServido& arquivo) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->arquivosServidos[id] = arquivo;
}

// Addresses already given out for the file answer 404 from now on, since they hold only its id.
void TServidor::RemoverArquivo(int64_t id) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->arquivosServidos.erase(id);
}

void TServidor::DefinirParcelas(int64_t cliente, const json& parcelas) {
  std::lock_guard<std::mutex> t(e_->m);
  // Anything but an array is stored as an empty one, so the customer still gets an entry, with no
  // instalments in it.
  e_->parcelas[cliente] = parcelas.is_array() ? parcelas : json::array();
}

void TServidor::DefinirDia(const std::string& dia) {
  std::lock_guard<std::mutex> t(e_->m);
  e_->dia = dia;
}

std::string TServidor::Consultar(const std::string& sql) const {
  std::lock_guard<std::mutex> t(e_->m);
  return e_->loja->Valor(sql);
}

}  // namespace devserver
