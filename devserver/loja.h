// The demo store of the stand-in back end: table definitions, the store's
// rows, the terminals' synchronisation state, the records the terminals
// uploaded and the release requests, all in one SQLite file of the state
// folder, first filled from the data folder (devserver/dados/).
//
// Not thread-safe: the server calls it under its own lock.
#ifndef DEVSERVER_LOJA_H
#define DEVSERVER_LOJA_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace devserver {

using json = nlohmann::ordered_json;

// Lenient readers of a JSON value as the terminal sends it (numbers may come
// as texts): 0 or "" when it does not read.
int64_t Inteiro(const json& v);
double Numero(const json& v);
std::string Texto(const json& v);
// A sale's fiscal copy (convertida true): the closed sale it copies already
// counts its payments, instalments and vouchers, so the copy never does.
bool VendaConvertida(const json& venda);
// Digits only, not too long: the only ids the routes put into SQL.
bool IdDigitos(const std::string& s, int64_t& v);
// The JSON object of a data file; an empty object when it is missing or is
// not an object.
json LerObjetoDados(const std::string& arquivo);

struct TTerminal {
  int64_t id = 0;
  std::string token;     // zub_pdv.token_remoto
  std::string apelido;
  int64_t empresaId = 0;
};

struct TUsuario {
  int64_t id = 0;
  std::string usuario;
  std::string nomeCompleto;
  std::string senhaMd5;   // lower-case hexadecimal
  bool ativo = false;
};

struct TPacote {
  std::string protocolo;
  int64_t registros = 0;
  std::string json;       // the package text
};

struct TLiberacaoRemota {
  int64_t id = 0;
  int64_t pdvId = 0;
  json corpo;                    // the request as the terminal posted it
  std::string status;            // "pendente", then as answered or "cancelado"
  std::string autorizador;       // n_autorizador
  std::string meio;              // meio_liberacao
  int cancelamentos = 0;         // PUT requests received
  std::string motivo;            // header motivo of the last cancellation
};

struct TRegistroRecebido {
  int64_t id = 0;
  int64_t pdvId = 0;
  int64_t usuarioId = 0;         // header usuario-id of the upload
  std::string tipo;              // venda, preVenda, caixa, logFinanceiro, cliente
  json conteudo;                 // the object under the kind's key
  int64_t idServidor = 0;        // id given to a till or a customer
};

// Outcome of an uploaded record: 0 stored, otherwise the HTTP status and
// the message of the refusal.
struct TResultadoEnvio {
  int status = 200;
  std::string msg;
  int64_t id = 0;
};

class TLoja {
 public:
  // Opens (or creates and fills) the store file. Throws std::runtime_error
  // with a readable message when the data folder is unusable.
  TLoja(const std::string& pastaDados, const std::string& arquivoBanco);
  ~TLoja();
  TLoja(const TLoja&) = delete;
  TLoja& operator=(const TLoja&) = delete;

  // --- settings and identities
  std::string CanalToken() const { return canalToken_; }
  // [{usuario, senha, nivel, cartao}] of servidor.json, for the start-up notice
  json CredenciaisDemo() const { return credenciaisDemo_; }
  std::string Versao() const;
  void DefinirVersao(const std::string& versao);
  std::vector<TTerminal> Terminais() const;
  std::optional<TTerminal> TerminalPorToken(const std::string& token) const;  // any letter case
  std::optional<TTerminal> TerminalPorId(int64_t id) const;
  std::optional<TUsuario> UsuarioPorNome(const std::string& usuario) const;  // trimmed, any case
  std::optional<TUsuario> UsuarioPorId(int64_t id) const;

  // --- table definitions as the server publishes them
  json TodasDefinicoes() const;                       // [{"item", "ddl": [...]}...]
  std::optional<json> Definicao(const std::string& tabela) const;  // [{"column_name", "data_type"}...]
  // Adds columns (name -> type) to a published definition, creating the
  // table when it is new; the store gets the columns too.
  void DefinirColunas(const std::string& tabela, const json& colunas);

  // --- synchronisation
  bool PrimeiraConfirmada(int64_t pdvId) const;
  std::string ScriptInicial(int64_t pdvId);           // SQL text, not compressed
  std::optional<TPacote> Pacote(int64_t pdvId, const std::string& urlBase);  // none: nothing new
  // "first" or the pending package's protocol; false when it matches none.
  bool Confirmar(int64_t pdvId, const std::string& protocolo);
  void RedefinirTerminal(int64_t pdvId);             // first synchronisation due again

  // Upserts rows (by id, and gradeamento_id for produtos) and marks them
  // changed, for one terminal (pdvId > 0) or for every terminal (0).
  void AdicionarLinhas(const std::string& tabela, const json& linhas, int64_t pdvId = 0);

  // --- upload queue
  // chave (header chave-envio): a record already received under the same
  // key of that terminal is answered again and not stored twice.
  TResultadoEnvio ReceberRegistro(const TTerminal& pdv, int64_t usuarioId, const json& corpo,
                                  const std::string& chave = "");
  std::vector<TRegistroRecebido> Registros(const std::string& tipo = "") const;

  // --- remote releases
  int64_t CriarLiberacao(int64_t pdvId, const json& corpo);
  std::optional<TLiberacaoRemota> Liberacao(int64_t id) const;
  std::vector<TLiberacaoRemota> Liberacoes() const;
  bool CancelarLiberacao(int64_t id, const std::string& motivo);
  // id 0: the newest pending request. False when there is none.
  bool ResponderLiberacao(int64_t id, const std::string& status, const std::string& autorizador,
                          const std::string& meio);

  // A produtos_imagem row names this picture.
  bool ImagemProduto(const std::string& produtoId, const std::string& arquivo) const;

  // First column of the first row of a query on the store, as text.
  std::string Valor(const std::string& sql) const;

 private:
  friend class TCaixasLoja;  // the till routes (rotas.caixa.cpp)
  friend class TPreVendasLoja;  // the server's sales (rotas.prevenda.cpp)
  friend class TReceberLoja;    // the receivables (rotas.receber.cpp)
  friend class TValesLoja;      // the credit vouchers (vales.cpp)
  friend class TDevolucoesLoja; // the returns (rotas.devolucao.cpp)
  friend class TCondicionaisLoja;  // conditional sales (rotas.condicional.cpp)
  friend class TLiquidacoesLoja;  // the settlements (rotas.liquidacao.cpp)
  friend class THistoricoLoja;    // the customer's history (rotas.historico.cpp)
  void CriarEstrutura();
  void CarregarDados(const std::string& pastaDados);
  void LerConfiguracao(const std::string& pastaDados);
  void LerDefinicoes(const std::string& pastaDados);
  void CriarTabelaLoja(const std::string& tabela);
  std::vector<std::string> ColunasLoja(const std::string& tabela) const;
  void GarantirColunas(const std::string& tabela, const json& linha);
  int64_t GravarLinha(const std::string& tabela, const json& linha);  // returns the rowid
  void MarcarAlterada(const std::string& tabela, int64_t rowid, int64_t pdvId);
  json LinhaParaTerminal(const std::string& tabela, const json& linha) const;
  bool LinhaDoTerminal(const std::string& tabela, const json& linha, int64_t pdvId) const;
  std::vector<json> Linhas(const std::string& sql, const std::vector<json>& parametros = {}) const;
  int64_t ProximoId(const std::string& tabela) const;
  int64_t UltimaAlteracao() const;
  std::string Meta(const std::string& chave) const;
  void DefinirMeta(const std::string& chave, const std::string& valor);
  void Executar(const std::string& sql, const std::vector<json>& parametros = {}) const;

  int64_t GravarCaixa(const TTerminal& pdv, const json& caixa);
  int64_t GravarCliente(const TTerminal& pdv, const json& cliente);

  sqlite3* db_ = nullptr;
  std::string canalToken_;
  std::string versaoInicial_;
  json definicoes_;      // table -> {column: type}, as published
  json colunasPdv_;      // table -> {column: type}, added by the terminal itself
  json colunasServidor_; // table -> {column: type}, kept by the server only
  json porTerminal_;     // table -> column holding the terminal's id
  json credenciaisDemo_;
};

}  // namespace devserver

#endif
