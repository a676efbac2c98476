// The one session object of a running terminal: who is logged in, the
// company's identity, the printer settings, the pick dialogs' result slots,
// cached parameters, and the getters that read the terminal's and the
// company's parameters from the local tables.
//
// Locking: every field is read and written under Trava(). The session lock is
// never held while a query runs or a dialog is open: a getter reads its cache
// under the lock, runs its query with only the database lock, and stores the
// result under the lock again (unless LimparCache ran in between). So a thread
// that holds the database lock may call any getter, and the lock order
// (session before database, never the reverse) can never be broken here.
//
// The public fields are for the user-interface thread, which owns them
// (RetornoId, ConfigImpressora, ...). Fields that the sync thread also reads
// or writes (the logged-in flag, operator, token, company data) are read from
// other threads through the Get... copies or Ler().
#ifndef CORE_TALMERA_PDV_SESSAO_H
#define CORE_TALMERA_PDV_SESSAO_H

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "jsonpack.h"
#include "relogio.h"

struct TPendencia;

// One price of a product in one price table, as the product screen lists it.
struct TPrecoProduto {
  double Valor = 0;
  std::string Tabela;
};

// What the product information screen shows about a product.
struct TInfoProduto {
  std::string Descricao;
  std::string Marca;
  std::string Gtin;
  std::string Referencia;
  std::string Saldo;  // saldo_disponivel with the quantity mask
  std::vector<TPrecoProduto> Precos;  // by the table's prioridade, then descricao
};

class TSessao {
 public:
  TSessao();

  std::recursive_mutex& Trava() const { return trava_; }
  // A copy of a field taken under the session lock.
  template <typename T>
  T Ler(const T& campo) const {
    std::lock_guard l(trava_);
    return campo;
  }

  // ------------------------------------------------------------ fields
  int AcimaDeQuantidade = 0;
  int AcimaDeTabelaId = 0;
  double AcimaDeValor = 0;
  std::string Layout;
  std::string ActiveCheckout;
  std::string RequisitarVendedor;
  std::string TokenJwt;
  std::string Cidade;
  std::string Cnpj;
  std::string RetornoId;
  std::string RetornoComplemento;
  // The duplicate-registration confirmation ("true" when confirmed), apart
  // from the picks' RetornoId so that a registration made inside a pick
  // never hands the pick a result.
  std::string RetornoConfirmacao;
  std::string Fantasia;
  std::string NomeResumido;
  std::string RazaoSocial;
  bool Logado = false;
  std::string Senha;
  std::string Usuario;
  std::string NomeUsuario;
  int UsuarioId = 0;
  int CasasDecimaisTotalizador = -1;
  int CasasDecimaisUnitario = -1;
  int CasasDecimaisQuantidade = -1;
  int ArmazenamentoId = -1;
  int ControleEntrega = -1;
  int MoedaPadraoId = -1;
  TJsonObject ConfigImpressora;

  // Empties the parameter caches (not ControleEntrega, read once per run).
  void LimparCache();

  // Thread-safe copies of fields that the sync thread reads.
  bool GetLogado() const;
  void SetLogado(bool v);
  std::string GetTokenJwt() const;
  void SetTokenJwt(const std::string& t);
  std::string GetUsuario() const;
  std::string GetSenha() const;
  int GetUsuarioId() const;
  // The login's record of the operator, all four fields at once.
  void SetUsuarioLogado(const std::string& usuario, const std::string& senha, int usuarioId,
                        const std::string& nomeUsuario);

  // ------------------------------------------------ terminal (zub_pdv)
  int GetPdvId();
  std::string GetTokenRemoto();
  std::string GetApelido();
  std::string GetLayout();
  bool GetActiveCheckout();
  bool ConsultarActiveCheckout();
  bool GetRequisitarVendedor();
  // 0 in zub_pdv opens the price-table chooser (every call).
  int GetTabelaPrecoId();
  int GetArmazenamentoId();
  bool GetPermitirVendas();
  bool GetPermitirBuscaProdutos();
  bool GetRequisitarCpfNota();
  bool GetConferenciaPreVenda();
  bool GetVendaSomentePreVenda();
  int GetContaCorrenteId();
  bool GetPrintPromissoria();
  bool GetPrintCarne();
  bool IsPreVendaPadrao();
  bool GetGerarControleEntrega();
  bool GetUpdateTableSell();
  // Fills AcimaDeQuantidade, AcimaDeValor and AcimaDeTabelaId.
  bool CarregarAcimaDe();

  // ----------------------------------------- sale parameters and returns
  bool GetVendaSemEstoque();
  bool GetGerarNfceCartao();
  bool GetGerarNfceCrediario();
  bool GetExigirLiberacaoSenha();
  bool GetInformarVendedor();
  int GetPrazoValidadeOrcamento();
  std::string GetCodigoBalanca();
  std::string GetModeloPromissoria();
  std::string GetMensagem1();
  std::string GetMensagem2();
  std::string GetNotificacaoReportVenda();
  std::string GetMsgReportDevolucao();
  std::string GetDevolucaoDisplay();
  int GetDiasMaximoDevolucao();

  // --------------------------------------------------- company and user
  // Also refreshes Cnpj, RazaoSocial, Fantasia, NomeResumido and Cidade.
  int GetEmpresaId();
  std::string GetSchemaInfoId();
  int GetMoedaPadraoId();
  std::string GetSimboloMoeda();
  // Empty usuarioId: the logged operator.
  std::string GetNivelUsuario(const std::string& usuarioId = "");

  // ------------------------------------ masks, decimal places, dates
  std::string GetMascaraTotalizador(bool comSimbolo);
  std::string GetMascaraUnitario(bool comSimbolo);
  std::string GetMascaraQuantidade();
  std::string GetMascaraPercentual(bool comSimbolo);
  int GetCasasDecimaisTotalizador();
  int GetCasasDecimaisUnitario();
  int GetCasasDecimaisQuantidade();
  static std::string GetFormatoDataHora() { return "dd/mm/yyyy hh:mm"; }
  // Local time of the server's ISO-8601 UTC text / of a UTC date-time, with
  // the offset in force at that instant.
  TDateTime DataServidorParaLocal(const std::string& texto);
  TDateTime UtcParaLocal(TDateTime utc);

  // ------------------------------------------------ screens
  // Opens the product information screen ("Tf_produtoInfo", argument
  // produto_id), which reads its data through CarregarInfoProduto.
  void MostrarInfoProduto(int64_t produtoId);
  TInfoProduto CarregarInfoProduto(const std::string& produtoId);
  // The product's (or variant's, gradeamentoId > 0) stock at the other
  // branches: the request, then the branch-stock window or the failure.
  // It waits for the server: a screen runs the two halves of
  // model.estoque.filiais instead, the request on a worker.
  void ConsultarEstoqueFiliais(int64_t produtoId, int64_t gradeamentoId);
  // The customer's open instalments into linhas (emptied first), from
  // GET financeiro/receber/<clienteId>/pendencias. clienteId must be digits
  // (anything else sends nothing: "Cliente Invalido"). A failure leaves
  // linhas as they were and returns false; with mostrarMensagem a refusal
  // shows "Nenhum Registro Encontrado", no reply or a 5xx the server's msg
  // or the "#017" connection message. The request runs while the screen
  // stays live (model.relatorios.servidor).
  bool CarregarPendencias(std::vector<TPendencia>& linhas, const std::string& clienteId, bool mostrarMensagem);
  // The company logo's path in the program folder, downloaded once per
  // change of empresa.logo_arquivo_id; "" when there is none (documents/
  // does the work through the session hook).
  std::string GetLogoEmpresa();
  // Leaves the id as it is.
  void ObterVendaAtual(int64_t& vendaId) {}

  // ------------------------------------------------ the company's files
  // Where the company's certificate (PKCS#12) can be fetched: GET
  // parametro/certificado (kind 6, Bearer), its resultado.url, with the wait
  // cursor. On failure the reply's msg (else its text) in an error box, "".
  std::string GetUrlCertificado();
  // The request alone, for a worker thread: the url, or "" and the text to
  // show in falha.
  static std::string ConsultarUrlCertificado(std::string& falha);

  // ------------------------------------------ series and cash register
  // Aborts with "Modelo De Documento Default não definido" when the model
  // has no series.
  int GetSerieFiscal(int modeloDocumentoId, bool retornarSerie);
  int ProximoNumeroDocumento(int serieId);
  static std::string GetTipoEmissao() { return "normal"; }
  // -1 when no till is open; aborts when the open till is another
  // operator's.
  int GetCaixaAberto(bool idServidor);
  std::string GetCaixaIdOperador();
  bool ValidarCaixaOperador();
  bool PossuiCaixaAberto();
  // The till actions. Opening asks the balance and records the till and
  // its queue record together; withdrawal, supply and closing open their
  // screens ("Tf_saidaCaixa" with Tipo and CaixaId, "Tf_fechamentoCaixa").
  void AbrirCaixa();
  void FecharCaixa();
  void SangriaCaixa();
  void SuprimentoCaixa();

  // ------------------------------------------------------- permissions
  bool VerificarPermissao(const std::string& url, const std::string& metodo, std::string nivelId);

  // -------------------------------------------------- printer settings
  TJsonObject CarregarConfigImpressora();
  // Also stores the logo (GravarLogoImpressora).
  void SalvarConfigImpressora();
  // Stores talmera.bmp in the printer when a port is set; a failure is
  // shown to the operator as a warning.
  void GravarLogoImpressora();
  // Prints a tagged receipt with the settings as they stand and offers
  // reprints (talmera_pdv.impressora.h); a port that cannot be opened or a
  // failed send raises EPosPrinter to the caller's action.
  void ImprimirTexto(const std::string& texto, const std::string& titulo, bool imprimirLogo, bool semPergunta,
                     bool repetirPergunta);
  std::string GetModeloImpressao();
  bool GetImpressaoDireta();
  int GetColunasImpressora();
  int GetJanela();
  std::string GetRodapeImpressao();

  // ------------------------------------ printouts done by documents/
  // Each calls its hook of GanchosSessao() (sessao.ganchos.h); an empty hook
  // is logged and reported as failure (false; modelo -1 for the chooser).
  bool ImprimirNFCe(const TJsonObject& documento, const TJsonObject* dadosAuxiliar);
  TJsonObject EscolherModeloImpressao();
  bool ImprimirDav(const TJsonObject& venda, const TJsonObject& escolha);
  bool ImprimirRelatorioVenda(int64_t vendaId);
  bool ImprimirPendencias(int64_t clienteId);
  bool ImprimirReciboLiquidacao(int64_t protocoloId);
  bool ImprimirBoleto(const TJsonObject& dados);

 private:
  // A cached value: read under the lock, queried without it, stored only
  // when LimparCache did not run meanwhile.
  int LerInteiroCache(int TSessao::*cache, const std::string& sql, const char* coluna);
  int LerCasas(int TSessao::*cache, const char* coluna);
  std::string LerTextoCache(std::string TSessao::*cache, const char* coluna);

  mutable std::recursive_mutex trava_;
  // Raised by LimparCache, so that a value read before the clearing is not
  // stored after it.
  uint64_t geracao_ = 0;
};

// The session of the run; created by the login form's creation.
extern TSessao* Sessao;

// The operator's JSON Web Token: the session's cached one, or one auth/token
// request (Basic by the session's user and password, pdv-token, canal-token)
// whose jwt_token is cached. "" on failure ("Erro: Linha 129 " + reply
// logged). Runs under its own lock, taken before the session's and the
// database's: call it holding neither.
std::string ObterTokenJWT();
// After the server refused `recusado`: drops it from the cache (unless
// another thread already replaced it) and gives the token to use now.
std::string RenovarTokenJWT(const std::string& recusado);

#endif
