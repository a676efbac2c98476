// The stand-in back end of the store: a small REST server on 127.0.0.1 that
// plays the maker's server for the demo and for tests, from a demo store
// kept in its own SQLite file (first filled from devserver/dados/).
//
// Routes (each under /api/v1/, /api/v1/cadastro/ and /api/pdv/; a trailing
// "/" is accepted; the names in brackets are the route names that the test
// helpers and the control routes use):
//   GET  auth/token                                   [auth/token]
//        Basic user:password (usuarios.senha = MD5 hex), pdv-token, canal-token
//        -> {"jwt_token": "..."}
//   POST auth/permission                              [auth/permission]           Bearer
//   GET  auth/permission/<id>                         [auth/permission/{id}]      Bearer
//   PUT  auth/permission/<id>  (header motivo)        [auth/permission/{id}]      Bearer
//   GET  general/pdv/app/version (header app: pdv)    [general/pdv/app/version]
//   GET  general/pdv/table/all-ddl                    [general/pdv/table/all-ddl] Basic + both tokens
//   GET  general/pdv/table/ddl (header table)         [general/pdv/table/ddl]     Basic + both tokens
//   GET  general/pdv/<token>/download                 [general/pdv/{token}/download]  Bearer
//        gzip body without Content-Encoding: the first-load SQL script until
//        the terminal confirms "first", then a package {"registro",
//        "protocolo", "resultado"}, or 204 when nothing is new
//   PUT  general/pdv/<token>/confirm-download/<protocolo>
//                                                     [general/pdv/{token}/confirm-download/{protocolo}] Bearer
//   POST hibrido/send-json  (headers token-pdv, empresa-id, usuario-id, chave-envio:
//        a record sent again under a key already received is stored once)
//                                                     [hibrido/send-json]
//   PUT  financeiro/checkout/<id>/fechar, GET financeiro/checkout/<id>,
//   PUT  financeiro/checkout/<id>/dadosadicionais,
//   POST financeiro/checkout/<id>/sangria | suprimento   Bearer (rotas.caixa.h)
// Files (no authorisation):
//   GET /download/<default.jpg|talmera.bmp|biblioteca.zip|schemas.zip|logos.zip|bg.png>
//                                                     [download/{arquivo}]
//   GET /atualizacao/new_pdv.exe                      [atualizacao/new_pdv.exe]
//   GET /atualizacao/new_pdv.exe.sig  (versao= and assinatura= lines: the
//        published version and the file's SHA-256 signed together, Ed25519)
//                                                     [atualizacao/new_pdv.exe.sig]
//   GET /imagens/<produto_id>/<filename>              [imagens/{produto_id}/{arquivo}]
// Store credit and credit vouchers: rotas.financeiro.h
// Open instalments, settlement receipts and boleto requests: rotas.receber.h
// A sale's report (GET vendas/<id>/report, the sale report record): rotas.prevenda.h

// The server's sales, pre-sales and budgets (GET vendas/<id>, POST
// vendas/pre-venda/listar): rotas.prevenda.h
// A product's cost and its stock at the branches (GET vendas/item/<id>/custo,
// POST produto/estoque): rotas.produto.h
// The company's files (Bearer, kind 6):
//   GET  parametro/certificado   -> {"resultado": {"url"}}: where the company's
//        certificate (PKCS#12) can be fetched; 404 {msg} when it has none
//   GET  file/<id>/              -> {"arquivo": {"file_name", "url"}, "arquivo_id"}
//        of a served file (ServirArquivo; the company logo of
//        empresa.logo_arquivo_id is 1, the certificate 7001 with the
//        stand-in authority on); 404 {msg} for another id
//   Both urls are /arquivos/<random key>/<file_name> (no authorisation),
//   good for ten minutes; a new one at each request.
//   PUT  vendas/<id>/setconvertida {modelo_conversao_id 1|2, serie_conversao_id}
//        marks a sale the server holds as converted; 404 {msg} for an
//        unknown id, 422 {msg} for a body without them (rotas.prevenda.h)
// With the stand-in authority on, its e-CNPJ of the company is the store's
// certificate: parametros_certificado gets its file's id, password and expiry.
// Control (only with TOpcoes::controle), the same as the helpers below:
//   GET    /__controle/recebidas[?rota=...]   DELETE /__controle/recebidas
//   POST   /__controle/falhas  {rota, metodo, status, corpo, tipo_conteudo,
//          atraso_ms, fechar_conexao, gzip_truncado, corpo_nao_json,
//          corpo_contem, vezes, bytes_por_segundo, gravar_e_fechar,
//          cortar_no_meio}
//                                                     DELETE /__controle/falhas
//   POST   /__controle/tokens/expirar
//   POST   /__controle/versao {versao}
//   GET    /__controle/liberacoes
//   POST   /__controle/liberacoes/<id|0> {status, n_autorizador, meio_liberacao}
//   POST   /__controle/linhas/<tabela>[?pdv_id=N]  [rows]
//   POST   /__controle/terminais/<id>/redefinir
//   GET    /__controle/registros[?tipo=...]
//   POST   /__controle/dia {data: "yyyy-mm-dd" or ""}
//   GET|POST|DELETE /__controle/sefaz                 (sefaz.h)
#ifndef DEVSERVER_DEVSERVER_H
#define DEVSERVER_DEVSERVER_H

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "loja.h"
#include "sefaz.h"

#ifndef PDV_DEVSERVER_DADOS
#define PDV_DEVSERVER_DADOS "dados"
#endif

namespace devserver {

struct TOpcoes {
  std::string pastaDados = PDV_DEVSERVER_DADOS;
  std::string pastaEstado;           // a temporary folder, removed at the end, when empty
  bool controle = false;             // the /__controle/ routes
  int porta = 0;                     // 0: any free port
  bool registrarRequisicoes = false; // one line per request on stdout (terminal token masked)
  int validadeTokenSegundos = 12 * 3600;
  bool sefaz = false;                // the stand-in tax authority (sefaz.h), on its own TLS port
  int bytesPorSegundo = 0;           // every reply's body at this rate (a slow link); 0: full speed
  int produtosCatalogo = 0;          // generated products added to the store at the start
};

// One request as the server received it.
struct TRequisicaoRecebida {
  std::string metodo;     // "GET", "POST", ...
  std::string caminho;    // path as sent, without the query
  std::string rota;       // route name, "" when no route matched
  std::vector<std::pair<std::string, std::string>> cabecalhos;
  std::string corpo;
  int status = 0;         // status of the reply

  std::string Cabecalho(const std::string& nome) const;  // any letter case; "" when absent
  int ContarCabecalho(const std::string& nome) const;
};

// A failure the server plays on a route instead of (or on top of) its reply.
struct TFalha {
  std::string rota = "*";            // route name, or "*" for every route
  std::string metodo;                // "" for any method
  int status = 0;                    // reply status; 0 keeps the route's own
  std::string corpo;                 // reply body when status is set
  std::string tipoConteudo = "application/json";
  int atrasoMs = 0;                  // answer this much later
  bool fecharConexao = false;        // send the headers, then close mid-body
  bool gzipTruncado = false;         // the route's reply gzip-compressed and cut in half
  bool corpoNaoJson = false;         // the route's status with an HTML body
  std::string corpoContem;           // only requests whose body contains this text
  int vezes = -1;                    // how many requests it hits; -1 every one
  int bytesPorSegundo = 0;           // the reply's body sent at this rate
  bool gravarEFechar = false;        // the route does its work (stores), then the connection drops
  bool cortarNoMeio = false;         // the route's reply, its whole length announced, cut after half its body
};

// A file served by file/<id>/.
struct TArquivoServido {
  std::string nome;      // file_name
  std::string tipo;      // Content-Type
  std::string conteudo;
};

class TServidor {
 public:
  explicit TServidor(TOpcoes opcoes = {});
  ~TServidor();
  TServidor(const TServidor&) = delete;
  TServidor& operator=(const TServidor&) = delete;

  // Opens the store and starts listening on 127.0.0.1; returns the port.
  // Throws std::runtime_error when the data or the port is unusable.
  int Iniciar();
  void Parar();
  int Porta() const;
  std::string UrlBase() const;  // "http://127.0.0.1:N"

  // The demo store's identities, as read from the data folder.
  std::string CanalToken() const;
  std::vector<TTerminal> Terminais() const;
  json CredenciaisDemo() const;  // [{usuario, senha, nivel, cartao}]
  // base64 of the DER SubjectPublicKeyInfo of the update's Ed25519 key
  std::string ChavePublicaAtualizacao() const;

  // --- test helpers (also reachable through the control routes)
  std::vector<TRequisicaoRecebida> Recebidas(const std::string& rota = "") const;
  int Contar(const std::string& rota, const std::string& metodo = "") const;
  void LimparRecebidas();

  void DefinirFalha(const TFalha& falha);  // rules are tried in the order given
  void LimparFalhas();

  void ExpirarTokens();                      // every token issued so far is refused
  std::string EmitirToken(int64_t usuarioId, int64_t pdvId);  // a valid token, no request
  void DefinirVersao(const std::string& versao);
  // Replaces the update file. Its signature file (ManifestoAtualizacao) is
  // made at each request with the published version, unless a whole
  // signature file is given here.
  void DefinirAtualizacao(const std::string& conteudo, const std::string& assinaturaBase64 = "");
  std::string Atualizacao() const;

  std::vector<TLiberacaoRemota> Liberacoes() const;
  // id 0: the newest pending request. Any status text, as a server might
  // send it ("autorizado", "AUTORIZADO", "negado", "pendente").
  bool ResponderLiberacao(int64_t id, const std::string& status, const std::string& autorizador,
                          const std::string& meio);

  std::vector<TRegistroRecebido> Registros(const std::string& tipo = "") const;
  // Rows (an object or an array) upserted into a table and carried by the
  // next package: to every terminal (pdvId 0) or to one.
  void AdicionarLinhas(const std::string& tabela, const json& linhas, int64_t pdvId = 0);
  // The values {esperado_fechamento, ...} that GET financeiro/checkout/<id>
  // answers for that till, in place of the computed ones.
  void DefinirEsperadoCaixa(int64_t caixaId, const json& valores);
  // Adds columns {"name": "type"} to a published definition (a new table too).
  void DefinirColunas(const std::string& tabela, const json& colunas);
  // The terminal is due for its first synchronisation again.
  void RedefinirTerminal(int64_t pdvId);
  // The server's day "yyyy-mm-dd" that instalments are charged for; empty:
  // today in UTC.
  void DefinirDia(const std::string& dia);
  // The customer's open instalments from now on (entries as the parcelas of
  // dados/financeiro.json; an empty array: none), in place of the seeded ones.
  void DefinirParcelas(int64_t cliente, const json& parcelas);
  // First column of the first row of a query on the server's store.
  std::string Consultar(const std::string& sql) const;
  // The stand-in tax authority (TOpcoes::sefaz), null when off.
  TSefaz* Sefaz() const;
  // Serves (replaces) or withdraws a file of file/<id>/.
  void ServirArquivo(int64_t id, const TArquivoServido& arquivo);
  void RemoverArquivo(int64_t id);

 private:
  struct TEstado;
  std::unique_ptr<TEstado> e_;
};

}  // namespace devserver

#endif
