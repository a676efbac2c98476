/*
 * Answers the session's questions (parameters, company, user, till, permissions, printer settings)
 * from the local database and conf.ini, and holds the login state the rest of the program shares.
 * A getter builds a statement from a column name, runs it on a connection of its own through
 * Consultar and converts the first row. A few values are kept in fields guarded by trava_; queries
 * run with that lock released, and LimparCache starts a new generation so that a late result is
 * not stored. Till operations first check whose till is open. The operator's token has a second
 * lock, travaToken, taken before trava_. Printing goes to the printer unit or to hooks registered
 * elsewhere.
 */
#include "talmera_pdv.sessao.h"

#include <mutex>
#include <optional>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.fila.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "model.resposta.servidor.h"
#include "sessao.ganchos.h"
#include "sqlconector.h"
#include "talmera_pdv.impressora.h"
#include "udm.h"
#include "valores.h"
#include "wcursos.h"
#include "zub.conexao.h"

// The constructor does not assign this pointer, so the free functions in this unit that use it
// test it for null first and fall back to defaults or an empty token.
TSessao* Sessao = nullptr;

namespace {

// Every getter: a short-lived connection, one statement, the first row.
// Column names come only from the constants of this unit; values are
// quoted with Q().
template <typename F>
auto Consultar(const std::string& sql, F ler) {
  // The connection and its query end with this function, so a reader has to return values it has
  // copied out, not references into the query.
  TConexao c;
  c.Query.SQL.Add(sql);
  c.Query.Open();
  return ler(c.Query);
}

// There is no test for an empty result here. A caller that must tell "no row" from a blank value
// passes Consultar a reader that checks IsEmpty, as PrimeiroCaixaAberto does.
std::string Texto(const std::string& sql, const char* coluna) {
  return Consultar(sql, [&](TSQLQuery& q) { return q.FieldByName(coluna).AsString(); });
}

int Inteiro(const std::string& sql, const char* coluna) {
  return Consultar(sql, [&](TSQLQuery& q) { return static_cast<int>(q.FieldByName(coluna).AsInteger()); });
}

std::string Q(const std::string& v) { return QuotedStr(v); }
std::string Q(int v) { return QuotedStr(std::to_string(v)); }

// zub_pdv holds the terminal's one row; rowid keeps "the first" fixed.
std::string SqlPdv(const char* coluna) { return std::string("select ") + coluna + " from zub_pdv order by rowid"; }
// Takes the first parameter row by hibrido_id without passing through empresa; the decimal places
// in LerCasas follow the company's own parametros_venda_id instead.
std::string SqlVenda(const char* coluna) {
  return std::string("select ") + coluna + " from parametros_venda order by hibrido_id";
}
std::string SqlDevolucao(const char* coluna) {
  return std::string("select ") + coluna + " from parametros_devolucao order by hibrido_id";
}

// Exact comparison: "True", "1" and "true " all count as off. FlagAparada accepts surrounding
// blanks but is just as strict about case, so switching a column from one to the other changes
// which stored texts turn it on.
bool Flag(const std::string& texto) { return texto == "true"; }
bool FlagAparada(const std::string& texto) { return Trim(texto) == "true"; }

// The same name is used as the select list and as the field to read, so it has to be a bare column
// name: "id" becomes "select id from zub_pdv order by rowid" and is then read back as "id". An
// expression or a prefixed name would not match.
std::string PdvTexto(const char* coluna) { return Texto(SqlPdv(coluna), coluna); }
int PdvInteiro(const char* coluna) { return Inteiro(SqlPdv(coluna), coluna); }
std::string VendaTexto(const char* coluna) { return Texto(SqlVenda(coluna), coluna); }
std::string DevolucaoTexto(const char* coluna) { return Texto(SqlDevolucao(coluna), coluna); }

// The first open till, whoever opened it.
struct TCaixaAberto {
  // The server's id for the till; 0 is treated by AbrirSaidaCaixa as not yet synchronised.
  int Id = 0;
  // The local key, which a till has from the moment it is inserted, before any synchronisation.
  int HibridoId = 0;
  int OperadorId = 0;
  std::string Usuario;
};

// Trim makes "F " count as closed. A null status is left out too, since its comparison is not true
// in SQL, and the inner join drops a till whose operator has no row in usuarios.
std::optional<TCaixaAberto> PrimeiroCaixaAberto() {
  return Consultar(
      "select fc.*, u.usuario from financeiro_caixa fc inner join usuarios u on u.id = fc.operador_id "
      "where trim(fc.status) <> 'F' order by fc.hibrido_id",
      [](TSQLQuery& q) -> std::optional<TCaixaAberto> {
        if (q.IsEmpty()) return std::nullopt;
        TCaixaAberto c;
        c.Id = static_cast<int>(q.FieldByName("id").AsInteger());
        c.HibridoId = static_cast<int>(q.FieldByName("hibrido_id").AsInteger());
        c.OperadorId = static_cast<int>(q.FieldByName("operador_id").AsInteger());
        c.Usuario = q.FieldByName("usuario").AsString();
        return c;
      });
}

// The three columns as raw text, so that conversion and locking happen after the query's
// connection has ended.
struct TAcimaDe {
  std::string acima, tabela, tipo;
};

// Carries the company row out of the reader; GetEmpresaId fills it by position, so the order of
// these fields matters.
struct TEmpresa {
  int id = 0;
  std::string cnpj, razao, fantasia, resumido, cidade;
};

// Callers go on as if the till were the operator's own once this check is behind them, so
// MostrarErroAbortar must leave by an exception. Returning from a noreturn function is undefined
// behaviour.
[[noreturn]] void RecusarCaixaDeOutro(const TCaixaAberto& c) {
  MostrarErroAbortar("Ja Existe um Caixa aberto para usuario:" + c.Usuario);
}

// Two places give "#,##0.00,"; zero gives "#,##0.,". A negative count is taken as zero, because
// converted to the string's unsigned length it would become enormous and throw.
std::string MascaraValor(int casas) { return "#,##0." + std::string(casas > 0 ? casas : 0, '0') + ","; }

// ------------------------------------------------------ printer settings
enum class TTipoConfig { Texto, Inteiro, Booleano, Modelo };

// One row describes a setting for both loading and saving: section and key locate it in conf.ini,
// Json names it in ConfigImpressora. That object is flat, so the Json names must be unique across
// all sections; a second "tipo" or "numero" would overwrite the first.
struct TChaveConfig {
  const char* Secao;
  const char* Chave;
  const char* Json;
  TTipoConfig Tipo;
  int Padrao;  // integers and Booleans (1/0); texts default to empty
};

// In the order in which they are written to conf.ini.
constexpr TChaveConfig kConfig[] = {
    {"PosPrinter", "Porta", "porta", TTipoConfig::Texto, 0},
    {"PosPrinter", "Modelo", "modelo", TTipoConfig::Modelo, 0},
    {"PosPrinter", "DeviceParams", "deviceparams", TTipoConfig::Texto, 0},
    {"PosPrinter", "Colunas", "colunas", TTipoConfig::Inteiro, 48},
    {"PosPrinter", "EspacoEntreLinhas", "espacoentrelinhas", TTipoConfig::Inteiro, 5},
    {"PosPrinter", "LinhasBuffer", "linhasbuffer", TTipoConfig::Inteiro, 0},
    {"PosPrinter", "LinhasPular", "linhaspular", TTipoConfig::Inteiro, 1},
    {"PosPrinter", "CortarPapel", "cortarpapel", TTipoConfig::Booleano, 1},
    {"PosPrinter", "ControlePorta", "controleporta", TTipoConfig::Booleano, 0},
    {"PosPrinter", "TraduzirTags", "traduzirtags", TTipoConfig::Booleano, 1},
    {"PosPrinter", "IgnorarTags", "ignorartags", TTipoConfig::Booleano, 0},
    {"PosPrinter", "ArqLog", "arqlog", TTipoConfig::Texto, 0},
    {"PosPrinter", "PaginaDeCodigo", "paginadecodigo", TTipoConfig::Inteiro, 2},
    {"PosPrinter", "printDireto", "printDireto", TTipoConfig::Booleano, 1},
    {"PosPrinter", "printModelo", "printModelo", TTipoConfig::Inteiro, 0},
    {"Barras", "Largura", "largura", TTipoConfig::Inteiro, 0},
    {"Barras", "Altura", "altura", TTipoConfig::Inteiro, 0},
    {"Barras", "HRI", "hri", TTipoConfig::Booleano, 1},
    {"QRCode", "Tipo", "tipo", TTipoConfig::Inteiro, 2},
    {"QRCode", "LarguraModulo", "larguramodulo", TTipoConfig::Inteiro, 4},
    {"QRCode", "ErrorLevel", "errorlevel", TTipoConfig::Inteiro, 0},
    {"Logo", "KC1", "kc1", TTipoConfig::Inteiro, 3},
    {"Logo", "KC2", "kc2", TTipoConfig::Inteiro, 3},
    {"Logo", "FatorX", "fatorx", TTipoConfig::Inteiro, 1},
    {"Logo", "FatorY", "fatory", TTipoConfig::Inteiro, 1},
    {"Gaveta", "Numero", "numero", TTipoConfig::Inteiro, 1},
    {"Gaveta", "TempoOn", "tempoon", TTipoConfig::Inteiro, 50},
    {"Gaveta", "TempoOff", "tempooff", TTipoConfig::Inteiro, 20},
    {"Gaveta", "SinalInvertido", "sinalinvertido", TTipoConfig::Booleano, 0},
    {"Form", "janela", "janela", TTipoConfig::Inteiro, 2},
};

}  // namespace

// ------------------------------------------------------------ life cycle

namespace {

// What the shared routines are handed: the run's session as it stands.
int CasasTotaisSessao() { return Sessao ? Sessao->GetCasasDecimaisTotalizador() : 2; }
// These are plain functions handed over as pointers, and they look at Sessao on every call. They
// can therefore be registered before the pointer is set, answering 2 until then.
int CasasQuantidadeSessao() { return Sessao ? Sessao->GetCasasDecimaisQuantidade() : 2; }
std::string CodigoBalancaSessao() { return Sessao ? Sessao->GetCodigoBalanca() : ""; }

}  // namespace

// The registrations pass functions that read the global Sessao, not this object, so what they
// answer depends on which session that pointer holds when they are called.
TSessao::TSessao() {
  DefinirParametrosRotinas({&CasasTotaisSessao, &CasasQuantidadeSessao, &CodigoBalancaSessao});
  // A request whose token the server refuses asks for a fresh one here and
  // retries once.
  DefinirRenovadorToken(&RenovarTokenJWT);
  // Sets the marks by which the cached getters recognise "not read yet": -1 for numbers, empty for
  // texts.
  LimparCache();
  ConfigImpressora = TJsonObject();
  // Kept out of LimparCache on purpose of its rule: the value is read once per run, so clearing
  // the caches must not bring it back to -1.
  ControleEntrega = -1;
  CarregarConfigImpressora();
}

// Call this after the parameters in the database change; until then the cached getters go on
// returning what they read first. ControleEntrega, the login fields and the printer settings are
// not affected.
void TSessao::LimparCache() {
  std::lock_guard l(trava_);
  Layout.clear();
  ActiveCheckout.clear();
  RequisitarVendedor.clear();
  CasasDecimaisTotalizador = -1;
  CasasDecimaisUnitario = -1;
  CasasDecimaisQuantidade = -1;
  ArmazenamentoId = -1;
  MoedaPadraoId = -1;
  // Marks results of queries already under way as outdated. If a getter noted generation 4 and
  // this makes it 5 before the query returns, its caller still gets the value read, but the cache
  // stays empty and the next call queries again.
  ++geracao_;
}

bool TSessao::GetLogado() const { return Ler(Logado); }

void TSessao::SetLogado(bool v) {
  std::lock_guard l(trava_);
  Logado = v;
}

std::string TSessao::GetTokenJwt() const { return Ler(TokenJwt); }

void TSessao::SetTokenJwt(const std::string& t) {
  std::lock_guard l(trava_);
  TokenJwt = t;
}

std::string TSessao::GetUsuario() const { return Ler(Usuario); }
std::string TSessao::GetSenha() const { return Ler(Senha); }
int TSessao::GetUsuarioId() const { return Ler(UsuarioId); }

// The four fields change under one lock. Logado and TokenJwt are left as they are and have setters
// of their own.
void TSessao::SetUsuarioLogado(const std::string& usuario, const std::string& senha, int usuarioId,
                               const std::string& nomeUsuario) {
  std::lock_guard l(trava_);
  Usuario = usuario;
  Senha = senha;
  UsuarioId = usuarioId;
  NomeUsuario = nomeUsuario;
}

// ------------------------------------------------------------- caches

int TSessao::LerInteiroCache(int TSessao::*cache, const std::string& sql, const char* coluna) {
  // The generation is noted under the same lock as the cache test, then the lock is released so
  // that a slow query does not hold up other threads. Two threads may both run the query, which
  // costs time but does no harm to the cache.
  uint64_t geracao;
  {
    std::lock_guard l(trava_);
    if (this->*cache != -1) return this->*cache;
    geracao = geracao_;
  }
  int v = Inteiro(sql, coluna);
  std::lock_guard l(trava_);
  // Storing without this comparison could put a value from before LimparCache back into the cache,
  // where it would stay until the next clearing.
  if (geracao == geracao_) this->*cache = v;
  return v;
}

// Reads the parameter row the company points to. The column carries the pv prefix in the statement
// but is read back under its bare name.
int TSessao::LerCasas(int TSessao::*cache, const char* coluna) {
  return LerInteiroCache(cache,
                         std::string("select pv.") + coluna +
                             " from empresa e inner join parametros_venda pv on pv.id = e.parametros_venda_id"
                             " order by e.hibrido_id",
                         coluna);
}

// Works like LerInteiroCache with empty text as the "not read" mark, so a column that is blank in
// the database is queried again on every call.
std::string TSessao::LerTextoCache(std::string TSessao::*cache, const char* coluna) {
  uint64_t geracao;
  {
    std::lock_guard l(trava_);
    if (!(this->*cache).empty()) return this->*cache;
    geracao = geracao_;
  }
  std::string v = PdvTexto(coluna);
  std::lock_guard l(trava_);
  if (geracao == geracao_) this->*cache = v;
  return v;
}

int TSessao::GetCasasDecimaisTotalizador() { return LerCasas(&TSessao::CasasDecimaisTotalizador, "casadecimal_totalizador"); }
int TSessao::GetCasasDecimaisUnitario() { return LerCasas(&TSessao::CasasDecimaisUnitario, "casadecimal_unitario"); }
int TSessao::GetCasasDecimaisQuantidade() { return LerCasas(&TSessao::CasasDecimaisQuantidade, "casadecimal_quantidade"); }

// ------------------------------------------------------------ terminal

int TSessao::GetPdvId() { return PdvInteiro("id"); }
std::string TSessao::GetTokenRemoto() { return PdvTexto("token_remoto"); }
std::string TSessao::GetApelido() { return Trim(PdvTexto("apelido")); }
std::string TSessao::GetLayout() { return LerTextoCache(&TSessao::Layout, "layout"); }
// The raw text is what is cached, not the boolean, so a stored "false" is told apart from "not
// read" and is not queried again.
bool TSessao::GetActiveCheckout() { return Flag(LerTextoCache(&TSessao::ActiveCheckout, "active_checkout")); }
// Bypasses the cache in both directions: it sees a change made in the database at once, and leaves
// what GetActiveCheckout returns untouched.
bool TSessao::ConsultarActiveCheckout() { return Flag(PdvTexto("active_checkout")); }
bool TSessao::GetRequisitarVendedor() { return Flag(LerTextoCache(&TSessao::RequisitarVendedor, "requisitar_vendedor")); }

// Not a plain read: when the terminal has no price table (0), it opens a modal screen and waits
// for the operator. The choice is returned but not written to zub_pdv here.
int TSessao::GetTabelaPrecoId() {
  int id = PdvInteiro("tabela_preco_id");
  if (id != 0) return id;
  {
    std::lock_guard l(trava_);
    // Clearing first keeps the answer of an earlier screen from being taken as this one's; if
    // nothing is chosen, the empty text converts to 0. The lock ends with this block, so it is not
    // held while the operator decides.
    RetornoId.clear();
  }
  dialogos().AbrirModal("TfrmDefinirTabelaPreco");
  return static_cast<int>(StrToIntDef(Ler(RetornoId), 0));
}

// A stored 0 is cached like any other id, since only -1 means "not read".
int TSessao::GetArmazenamentoId() {
  return LerInteiroCache(&TSessao::ArmazenamentoId, SqlPdv("produtos_armazenamento_id"), "produtos_armazenamento_id");
}

bool TSessao::GetPermitirVendas() { return Flag(PdvTexto("permitir_vendas")); }
bool TSessao::GetPermitirBuscaProdutos() { return Flag(PdvTexto("permitir_busca_produtos")); }
bool TSessao::GetRequisitarCpfNota() { return Flag(PdvTexto("requisitar_cpf_nota")); }
bool TSessao::GetConferenciaPreVenda() { return FlagAparada(PdvTexto("conferencia_pre_venda")); }
bool TSessao::GetVendaSomentePreVenda() { return FlagAparada(PdvTexto("venda_somente_atraves_de_pre_venda")); }
int TSessao::GetContaCorrenteId() { return PdvInteiro("conta_corrente_id"); }
bool TSessao::GetPrintPromissoria() { return Flag(PdvTexto("print_promissoria")); }
bool TSessao::GetPrintCarne() { return Flag(PdvTexto("print_carne")); }
// Any text other than exactly "padrao", blank included, selects the other model.
bool TSessao::IsPreVendaPadrao() { return PdvTexto("modelo_pre_venda") == "padrao"; }
bool TSessao::GetUpdateTableSell() { return FlagAparada(PdvTexto("update_table_sell")); }

// ControleEntrega has three states: -1 not read, 0 off, 1 on. This flag ignores case as well as
// surrounding blanks, so " True " counts as on, unlike the flags read through Flag and
// FlagAparada.
bool TSessao::GetGerarControleEntrega() {
  {
    std::lock_guard l(trava_);
    if (ControleEntrega != -1) return ControleEntrega == 1;
  }
  bool v = LowerCase(Trim(PdvTexto("gerar_controle_entrega"))) == "true";
  std::lock_guard l(trava_);
  // Read once per run: the first value stored stays.
  if (ControleEntrega == -1) ControleEntrega = v ? 1 : 0;
  // Returns the stored state and not v, so that two threads that both ran the query give the same
  // answer even if the row changed between them.
  return ControleEntrega == 1;
}

// Loads the threshold from which another price table applies. With acima_de "10", type "p" sets
// AcimaDeValor to 10 and any other type sets AcimaDeQuantidade to 10; the other field stays 0.
bool TSessao::CarregarAcimaDe() {
  TAcimaDe r = Consultar("select acima_de, tabela_acima_de, tipo_acima_de from zub_pdv order by rowid",
                         [](TSQLQuery& q) {
                           return TAcimaDe{q.FieldByName("acima_de").AsString(),
                                           q.FieldByName("tabela_acima_de").AsString(),
                                           q.FieldByName("tipo_acima_de").AsString()};
                         });
  bool resultado = StrToIntDef(r.acima, 0) > 0;
  double valor = 0;
  // Text that is not a number counts as no threshold, whatever the failed conversion left in
  // valor.
  if (!TryStrToFloat(r.acima, valor)) valor = 0;

  std::lock_guard l(trava_);
  // All three are reset before any is set, so a threshold removed or changed in kind leaves
  // nothing behind from an earlier load. The single lock keeps a reader that holds it from seeing
  // a half-updated set.
  AcimaDeValor = 0;
  AcimaDeQuantidade = 0;
  AcimaDeTabelaId = 0;
  if (valor > 0) {
    if (UpperCase(Trim(r.tipo)) == "P")
      AcimaDeValor = valor;  // by amount
    else
      AcimaDeQuantidade = static_cast<int>(valor);  // by quantity
    AcimaDeTabelaId = static_cast<int>(StrToIntDef(Trim(r.tabela), 0));
  }
  return resultado;
}

// ---------------------------------------------------- sale parameters

bool TSessao::GetVendaSemEstoque() { return Flag(VendaTexto("venda_sem_estoque")); }
bool TSessao::GetGerarNfceCartao() { return Flag(VendaTexto("gerar_nfce_cartao")); }
bool TSessao::GetGerarNfceCrediario() { return Flag(VendaTexto("gerar_nfce_crediario")); }
bool TSessao::GetExigirLiberacaoSenha() { return FlagAparada(VendaTexto("exigir_liberacao_senha")); }
bool TSessao::GetInformarVendedor() { return FlagAparada(VendaTexto("informar_vendedor")); }
int TSessao::GetPrazoValidadeOrcamento() {
  return Inteiro(SqlVenda("prazo_validade_orcamento"), "prazo_validade_orcamento");
}
// Not cached, so each call opens a connection; the shared routines also reach it through
// CodigoBalancaSessao.
std::string TSessao::GetCodigoBalanca() { return Trim(VendaTexto("codigo_balanca")); }
std::string TSessao::GetModeloPromissoria() { return Trim(VendaTexto("modelo_promissoria")); }
std::string TSessao::GetMensagem1() { return Trim(VendaTexto("mensagem_1")); }
std::string TSessao::GetMensagem2() { return Trim(VendaTexto("mensagem_2")); }
std::string TSessao::GetNotificacaoReportVenda() { return Trim(VendaTexto("notificacao_report_venda")); }

std::string TSessao::GetMsgReportDevolucao() { return Trim(DevolucaoTexto("msg_report")); }
std::string TSessao::GetDevolucaoDisplay() { return Trim(DevolucaoTexto("devolucao_display")); }
// A blank or non-numeric text gives 0 days.
int TSessao::GetDiasMaximoDevolucao() {
  return static_cast<int>(StrToIntDef(Trim(DevolucaoTexto("dias_maximodevolucao")), 0));
}

// ---------------------------------------------------- company and user

int TSessao::GetEmpresaId() {
  // Besides returning the id, this refreshes the company fields of the session (Cnpj, RazaoSocial,
  // Fantasia, NomeResumido, Cidade). A call made just for the id, as in AbrirCaixa, updates them
  // too.
  TEmpresa e = Consultar("select * from empresa order by hibrido_id", [](TSQLQuery& q) {
    // Positional initialisation in the order of TEmpresa: the column "empresa" supplies razao.
    // Swapping two of the texts would still compile and would mix up the company data.
    return TEmpresa{static_cast<int>(q.FieldByName("id").AsInteger()), q.FieldByName("cnpj").AsString(),
                    q.FieldByName("empresa").AsString(),      q.FieldByName("fantasia").AsString(),
                    q.FieldByName("nomeresumido").AsString(), q.FieldByName("cidade").AsString()};
  });
  std::lock_guard l(trava_);
  Cnpj = e.cnpj;
  RazaoSocial = e.razao;
  Fantasia = e.fantasia;
  NomeResumido = e.resumido;
  Cidade = e.cidade;
  return e.id;
}

std::string TSessao::GetSchemaInfoId() {
  return Trim(Texto("select schema_info_id from empresa order by hibrido_id", "schema_info_id"));
}

int TSessao::GetMoedaPadraoId() {
  return LerInteiroCache(
      &TSessao::MoedaPadraoId,
      "select pg.moeda_padrao_id from empresa e inner join parametros_geral pg on pg.id = e.parametros_geral_id "
      "order by e.hibrido_id",
      "moeda_padrao_id");
}

// Runs a three-table query on each call, and the masks with a symbol call it each time, although
// their decimal places come from the cache.
std::string TSessao::GetSimboloMoeda() {
  return Trim(Texto(
      "select m.simbolo from empresa e inner join parametros_geral pg on pg.id = e.parametros_geral_id "
      "inner join moeda m on pg.moeda_padrao_id = m.id order by e.hibrido_id",
      "simbolo"));
}

// An empty id means the logged-in user. With several rows in usuario_schema, the one with the
// lowest hibrido_id decides.
std::string TSessao::GetNivelUsuario(const std::string& usuarioId) {
  std::string id = usuarioId.empty() ? std::to_string(GetUsuarioId()) : usuarioId;
  return Trim(Texto("select nivel_id from usuario_schema where usuario_id = " + Q(id) + " order by hibrido_id",
                    "nivel_id"));
}

// ------------------------------------------------------------- masks

std::string TSessao::GetMascaraTotalizador(bool comSimbolo) {
  // With two places and the symbol "R$" the result is "R$ #,##0.00,". The symbol is looked up only
  // when asked for.
  std::string m = MascaraValor(GetCasasDecimaisTotalizador());
  return comSimbolo ? GetSimboloMoeda() + " " + m : m;
}

std::string TSessao::GetMascaraUnitario(bool comSimbolo) {
  std::string m = MascaraValor(GetCasasDecimaisUnitario());
  return comSimbolo ? GetSimboloMoeda() + " " + m : m;
}

// Three places give "#0.000,"; zero or fewer give "#0.,".
std::string TSessao::GetMascaraQuantidade() {
  int n = GetCasasDecimaisQuantidade();
  return "#0." + std::string(n > 0 ? n : 0, '0') + ",";
}

std::string TSessao::GetMascaraPercentual(bool comSimbolo) { return comSimbolo ? "% #0.00," : "#0.00,"; }

// The parsed date is taken as UTC and then moved to local time, so the server's texts must carry
// UTC values.
TDateTime TSessao::DataServidorParaLocal(const std::string& texto) { return UtcParaLocal(ISO8601ParaData(texto)); }

TDateTime TSessao::UtcParaLocal(TDateTime utc) { return InstanteParaLocal(UTCParaInstante(utc)); }

// ------------------------------------------------------------ screens

void TSessao::MostrarInfoProduto(int64_t produtoId) {
  dialogos().AbrirModal("Tf_produtoInfo", TJsonObject().Put("produto_id", produtoId));
}

// Uses two queries of one connection: the product with its brand, then its prices. The left join
// keeps a product without a brand, and a product without prices returns an empty Precos.
TInfoProduto TSessao::CarregarInfoProduto(const std::string& produtoId) {
  TInfoProduto info;
  double saldo = 0;
  {
    TConexao c;
    c.Query.SQL.Add("select p.descricao, p.gtin, p.saldo_disponivel, p.referencia, p.preco_custo_g,")
        .Add("  pm.descricao n_marca")
        .Add("from produtos p")
        .Add("left join produtos_marcas pm on pm.id = p.marca_id")
        .Add("where p.id = " + Q(produtoId))
        .Add("order by p.hibrido_id");
    c.Query.Open();
    info.Descricao = c.Query.FieldByName("descricao").AsString();
    info.Marca = c.Query.FieldByName("n_marca").AsString();
    info.Gtin = c.Query.FieldByName("gtin").AsString();
    info.Referencia = c.Query.FieldByName("referencia").AsString();
    saldo = c.Query.FieldByName("saldo_disponivel").AsFloat();

    // Prices come out by table priority, then by table name, and Precos keeps that order.
    c.Query3.SQL.Add("select p.valor, t.descricao tabela")
        .Add("from produtos_preco_venda p")
        .Add("inner join tabela_preco t on t.id = p.tabela_id")
        .Add("where p.produto_id = " + Q(produtoId))
        .Add("order by t.prioridade, t.descricao");
    c.Query3.Open();
    for (c.Query3.First(); !c.Query3.Eof(); c.Query3.Next())
      info.Precos.push_back({c.Query3.FieldByName("valor").AsFloat(), c.Query3.FieldByName("tabela").AsString()});
  }
  // Done after the block has ended the connection, because GetMascaraQuantidade may open one of
  // its own when the decimal places are not cached.
  info.Saldo = FormatFloat(GetMascaraQuantidade(), saldo);
  return info;
}

std::string TSessao::GetLogoEmpresa() {
  // The routine is registered by another unit; when it is not, the call is logged and the caller
  // gets an empty text instead of an exception from an empty function.
  const auto& gancho = GanchosSessao().GetLogoEmpresa;
  if (!gancho) {
    GravarLog("Rotina sem registro: GetLogoEmpresa");
    return "";
  }
  return gancho();
}

// ------------------------------------------------ the company's files

std::string TSessao::ConsultarUrlCertificado(std::string& falha) {
  // Shows no dialog itself: the reason for failure goes back in falha, which is empty on success.
  // GetUrlCertificado is the variant that displays it.
  falha.clear();
  TRequisicao req;
  // Building the address and obtaining the token may throw; both end as a message in falha, so the
  // caller has one way to learn of a failure.
  try {
    req.UrlBase = GetURLBase(6);
    req.Token = ObterTokenJWT();
  } catch (const std::exception& e) {
    falha = e.what();
    return "";
  }
  req.Metodo = "get";
  req.Endpoint = "parametro";
  req.Complemento = "certificado";
  TRespostaServidor r = ExecutarRequisicao(req);
  // The type of "resultado" is checked before it is opened as an object. Any other shape gives an
  // empty address, which the next step turns into a failure even though the request itself
  // succeeded.
  std::string url = r.Ok ? Trim(r.Retorno.Ler("resultado").IsObject()
                                    ? r.Retorno.Ler("resultado").AsObject().Ler("url").AsString()
                                    : std::string())
                         : std::string();
  // Mensagem is given the response body as its text, or the fixed phrase when the body is empty.
  if (url.empty()) falha = r.Mensagem(r.Texto.empty() ? "Endereço do certificado não informado" : r.Texto);
  return url;
}

std::string TSessao::GetUrlCertificado() {
  TCursorEspera espera;
  std::string falha;
  std::string url = ConsultarUrlCertificado(falha);
  if (!falha.empty()) dialogos().Erro(falha);
  return url;
}

// ------------------------------------------------ series and cash register

int TSessao::GetSerieFiscal(int modeloDocumentoId, bool retornarSerie) {
  // retornarSerie chooses which column of the first matching row is returned: the series number
  // itself or the id of its row, which is what ProximoNumeroDocumento expects.
  std::optional<int> r = Consultar(
      "select sf.id, sf.serie from serie_fiscal sf where modelo_documento_id = " + Q(modeloDocumentoId) +
          " order by sf.hibrido_id",
      [&](TSQLQuery& q) -> std::optional<int> {
        if (q.IsEmpty()) return std::nullopt;
        return static_cast<int>(q.FieldByName(retornarSerie ? "serie" : "id").AsInteger());
      });
  // The dereference below relies on MostrarErroAbortar not returning when no series is configured.
  if (!r) MostrarErroAbortar("Modelo De Documento Default não definido");
  return *r;
}

int TSessao::ProximoNumeroDocumento(int serieId) {
  TConexao c;
  // Increment, read-back and reset as one step: the sync thread may write
  // serie_fiscal meanwhile.
  TTransacaoSQL t(dm->Conector());
  // The counter holds the last number issued: from 41 it goes to 42, and 42 is returned.
  // Incrementing before reading inside the transaction is what keeps two callers from getting the
  // same number.
  c.Query_exec.SQL.Add("update serie_fiscal set documento = documento + 1 where id = " + Q(serieId));
  c.Query_exec.ExecSQL();
  c.Query.SQL.Add("select documento from serie_fiscal where id = " + Q(serieId));
  c.Query.Open();
  int numero = static_cast<int>(c.Query.FieldByName("documento").AsInteger());
  // Numbering starts at 1. A counter that reads 0 after the increment, for example one stored as
  // -1, is set to 1 and that is returned.
  if (numero == 0) {
    // Query_exec still holds the increment, so its text has to be cleared before the second update
    // is added.
    c.Query_exec.SQL.Clear();
    c.Query_exec.SQL.Add("update serie_fiscal set documento = 1 where id = " + Q(serieId));
    c.Query_exec.ExecSQL();
    numero = 1;
  }
  t.Confirmar();
  return numero;
}

// Returns -1 when no till is open and aborts when the first open one belongs to another operator.
// Otherwise the result is the server id, which is 0 before synchronisation, or the local key.
int TSessao::GetCaixaAberto(bool idServidor) {
  std::optional<TCaixaAberto> c = PrimeiroCaixaAberto();
  if (!c) return -1;
  if (c->OperadorId != GetUsuarioId()) RecusarCaixaDeOutro(*c);
  return idServidor ? c->Id : c->HibridoId;
}

// The server id, as text, of the operator's own open till. It does not test for an empty result;
// AbrirSaidaCaixa calls it after GetCaixaAberto has confirmed that there is a till.
std::string TSessao::GetCaixaIdOperador() {
  return Consultar("select * from financeiro_caixa where operador_id = " + Q(GetUsuarioId()) +
                       " and trim(status) <> 'F' order by hibrido_id",
                   [](TSQLQuery& q) { return std::to_string(q.FieldByName("id").AsInteger()); });
}

// There is no false result: it returns true or leaves through the abort. The check applies only
// with active_checkout on, and having no open till passes.
bool TSessao::ValidarCaixaOperador() {
  if (!GetActiveCheckout()) return true;
  std::optional<TCaixaAberto> c = PrimeiroCaixaAberto();
  if (c && c->OperadorId != GetUsuarioId()) RecusarCaixaDeOutro(*c);
  return true;
}

// Asks for the local key, so a till not yet synchronised counts as open. Another operator's till
// aborts inside GetCaixaAberto rather than returning false.
bool TSessao::PossuiCaixaAberto() {
  if (GetCaixaAberto(false) < 1) {
    dialogos().Erro("Não possui caixa Aberto !!!!");
    return false;
  }
  return true;
}

void TSessao::AbrirCaixa() {
  // No value means the operator cancelled, which is different from confirming an empty text.
  std::optional<std::string> texto = dialogos().PedirTexto("Talmera", "Informe Saldo Abertura", "");
  if (!texto) return;
  // Empty opens the till with nothing in it; anything else must be an
  // amount as the operator writes it ("1.234,56"), never negative.
  Currency lido = 0;
  if (!Trim(*texto).empty() && !LerValorDigitado(*texto, TSinal::NaoNegativo, kValorMaximo, lido)) {
    dialogos().Erro("Saldo de abertura inválido: " + *texto);
    return;
  }
  const double saldo = CurrencyParaDouble(lido);
  TJsonObject caixa;
  caixa.Put("saldo_abertura", saldo);
  caixa.Put("data_abertura", AgoraISO8601UTC());
  caixa.Put("operador_id", GetUsuarioId());
  // These lookups open connections of their own and are made before the transaction starts, which
  // keeps it down to the insert and the queue record.
  caixa.Put("pdv_id", GetPdvId());
  caixa.Put("empresa_id", GetEmpresaId());
  caixa.Put("status", "A");
  // The row and its queue record stand or fall together; the record is
  // the row just written, found by its own key.
  TConexao c;
  TTransacaoSQL transacao(dm->Conector());
  // The object has no hibrido_id until this call, and the select below reads it from there, so the
  // insert must come first.
  c.Inserir("financeiro_caixa", caixa, true);
  TSQLQuery& q = c.Query;
  // Query is emptied of any previous text and parameters before it is reused to read the row back.
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("select * from financeiro_caixa fc where hibrido_id = :id");
  q.LimparParametros();
  q.ParamByName("id") = caixa.Ler("hibrido_id").AsInteger();
  q.Open();
  // Queues the row as the database holds it, including columns that were not set in caixa.
  GravarFilaSincronizacao(c, "caixa", TConexao::RegistroParaJson(q));
  transacao.Confirmar();
}

void TSessao::FecharCaixa() { dialogos().AbrirModal("Tf_fechamentoCaixa"); }

namespace {

void AbrirSaidaCaixa(TSessao& s, const std::string& tipo) {
  // Asks for the server id because the movement screen works with it: -1 means no open till, 0
  // means one the server does not know yet. Another operator's till aborts here.
  int servidorId = s.GetCaixaAberto(true);
  if (servidorId < 0) {
    dialogos().Erro("Não possui caixa Aberto !!!!");
    return;
  }
  if (servidorId == 0) {
    dialogos().Aviso("Caixa Não sincronizado com servidor tente mais tarde...");
    return;
  }
  dialogos().AbrirModal("Tf_saidaCaixa",
                        TJsonObject().Put("Tipo", tipo).Put("CaixaId", StrToIntDef(s.GetCaixaIdOperador(), 0)));
}

}  // namespace

void TSessao::SangriaCaixa() { AbrirSaidaCaixa(*this, "sangria"); }
void TSessao::SuprimentoCaixa() { AbrirSaidaCaixa(*this, "suprimento"); }

// -------------------------------------------------------- permissions

bool TSessao::VerificarPermissao(const std::string& url, const std::string& metodo, std::string nivelId) {
  // Level "1" from the caller stands for "use the logged-in user's level". If that user is at
  // level 3, the query checks level 3; if at level 1, access is granted without a query. Any other
  // level is checked as given.
  if (Trim(nivelId) == "1") nivelId = GetNivelUsuario("");
  if (Trim(nivelId) == "1") return true;  // the unrestricted level
  std::optional<std::string> permissao = Consultar(
      "select ni.permissao, r.nome, ra.acao, ra.id from nivel_itens ni "
      "left join recurso_acao ra on ra.id = ni.talmera_recurso_acao_id "
      "left join recurso r on r.id = ra.recurso_id "
      "where url = " + Q(url) + " and metodo = " + Q(metodo) + " and ni.nivel_id = " + Q(nivelId) +
          " order by ni.hibrido_id",
      [](TSQLQuery& q) -> std::optional<std::string> {
        if (q.IsEmpty()) return std::nullopt;
        return q.FieldByName("permissao").AsString();
      });
  // No row for this action refuses with a message, while a row whose permission is not exactly
  // "true" refuses silently.
  if (!permissao) {
    dialogos().Informacao("recurso não identificado");
    return false;
  }
  return *permissao == "true";
}

// --------------------------------------------------- printer settings

TJsonObject TSessao::CarregarConfigImpressora() {
  // Every key of the table is put into the object, so readers such as GetColunasImpressora find a
  // value even when conf.ini lacks the entry.
  for (const TChaveConfig& k : kConfig) {
    std::string v = LerConfIni(k.Secao, k.Chave);
    switch (k.Tipo) {
      case TTipoConfig::Texto:
      case TTipoConfig::Modelo: ConfigImpressora.Put(k.Json, v); break;
      // Missing or non-numeric entries take the default: Colunas "abc" loads as 48.
      case TTipoConfig::Inteiro: ConfigImpressora.Put(k.Json, StrToIntDef(Trim(v), k.Padrao)); break;
      // An empty entry takes the default; otherwise only the first character counts, so "1" is on
      // while "0" and "true" are off.
      case TTipoConfig::Booleano: ConfigImpressora.Put(k.Json, v.empty() ? k.Padrao != 0 : v[0] == '1'); break;
    }
  }
  return ConfigImpressora;
}

void TSessao::SalvarConfigImpressora() {
  for (const TChaveConfig& k : kConfig) {
    TJsonValor v = ConfigImpressora.Values(k.Json);
    std::string texto;
    switch (k.Tipo) {
      case TTipoConfig::Texto: texto = v.AsString(); break;
      // The model is loaded as the text found in conf.ini but written back as an integer.
      case TTipoConfig::Modelo:
      case TTipoConfig::Inteiro: texto = std::to_string(v.AsInteger()); break;
      // Written as the loader expects it: "1" or "0", not "true" or "false".
      case TTipoConfig::Booleano: texto = v.AsBoolean() ? "1" : "0"; break;
    }
    GravarConfIni(k.Secao, k.Chave, texto);
  }
  // Runs after all keys are written, so a printer that does not answer leaves the settings already
  // saved.
  GravarLogoImpressora();
}

void TSessao::GravarLogoImpressora() { GravarLogoNaImpressora(ConfigImpressora); }

void TSessao::ImprimirTexto(const std::string& texto, const std::string& titulo, bool imprimirLogo,
                            bool semPergunta, bool repetirPergunta) {
  ImprimirTextoImpressora(ConfigImpressora, texto, titulo, imprimirLogo, semPergunta, repetirPergunta);
}

std::string TSessao::GetModeloImpressao() {
  // Value 1 and any unknown number give "matricial"; a missing entry was loaded as 0 and gives
  // "cupom".
  switch (ConfigImpressora.I("printModelo")) {
    case 0: return "cupom";
    case 2: return "espelhado";
    case 3: return "a4";
    default: return "matricial";
  }
}

bool TSessao::GetImpressaoDireta() { return ConfigImpressora.B("printDireto"); }
int TSessao::GetColunasImpressora() { return static_cast<int>(ConfigImpressora.I("colunas")); }
int TSessao::GetJanela() { return static_cast<int>(ConfigImpressora.I("janela")); }

std::string TSessao::GetRodapeImpressao() {
  // In this format "nn" stands for minutes, as "mm" is the month. Terminal 7 is printed as 007.
  // The id and the nickname are each queried on every call.
  return "Impresso em " + FormatDateTime("dd/mm/yyyy hh:nn", Now()) + " Term: " + FormatFloat("000", GetPdvId()) +
         " " + GetApelido();
}

namespace {

// The hook's result, or false with a log line when documents/ left it empty.
template <typename TGancho, typename... Args>
bool ChamarGancho(const TGancho& gancho, const char* nome, Args&&... args) {
  // An empty std::function would throw when called. A false result may also be the routine's own
  // answer, so the log line is what tells the two apart.
  if (!gancho) {
    GravarLog(std::string("Rotina sem registro: ") + nome);
    return false;
  }
  return gancho(std::forward<Args>(args)...);
}

}  // namespace

bool TSessao::ImprimirNFCe(const TJsonObject& documento, const TJsonObject* dadosAuxiliar) {
  return ChamarGancho(GanchosSessao().ImprimirNFCe, "ImprimirNFCe", documento, dadosAuxiliar);
}

TJsonObject TSessao::EscolherModeloImpressao() {
  auto& gancho = GanchosSessao().EscolherModeloImpressao;
  if (gancho) return gancho();
  GravarLog("Rotina sem registro: EscolherModeloImpressao");
  // Without a registered routine the caller receives a cancelled choice with both keys present, so
  // it can read them as usual.
  TJsonObject cancelado;
  cancelado.Put("modelo", -1);
  cancelado.Put("visualizar", false);
  return cancelado;
}

bool TSessao::ImprimirDav(const TJsonObject& venda, const TJsonObject& escolha) {
  return ChamarGancho(GanchosSessao().ImprimirDav, "ImprimirDav", venda, escolha);
}

bool TSessao::ImprimirRelatorioVenda(int64_t vendaId) {
  return ChamarGancho(GanchosSessao().ImprimirRelatorioVenda, "ImprimirRelatorioVenda", vendaId);
}

bool TSessao::ImprimirPendencias(int64_t clienteId) {
  return ChamarGancho(GanchosSessao().ImprimirPendencias, "ImprimirPendencias", clienteId);
}

bool TSessao::ImprimirReciboLiquidacao(int64_t protocoloId) {
  return ChamarGancho(GanchosSessao().ImprimirReciboLiquidacao, "ImprimirReciboLiquidacao", protocoloId);
}

bool TSessao::ImprimirBoleto(const TJsonObject& dados) {
  return ChamarGancho(GanchosSessao().ImprimirBoleto, "ImprimirBoleto", dados);
}

// ------------------------------------------------ the operator's token

namespace {

// Serialises the read, the request and the write of the token cache, so
// that only one token request is ever in flight.
std::mutex travaToken;

// Called with travaToken held.
std::string ObterTokenTravado() {
  // travaToken is not recursive, so nothing called from here may come back through ObterTokenJWT
  // or RenovarTokenJWT on the same thread.
  if (!Sessao) return "";
  // A stored token is returned without asking the server whether it still holds; a refusal is
  // dealt with later by RenovarTokenJWT.
  if (std::string t = Sessao->GetTokenJwt(); !t.empty()) return t;
  std::string usuario = Sessao->GetUsuario();
  std::string senha = Sessao->GetSenha();
  TRequisicao r;
  // Reading the addresses and the terminal's tokens may throw. That ends as a log line and an
  // empty token, the same result the caller gets when the request fails.
  try {
    r.UrlBase = GetURLBase(5);
    r.Usuario = usuario;
    r.Senha = senha;
    r.AdicionarHeader("pdv-token", Sessao->GetTokenRemoto());
    r.AdicionarHeader("canal-token", GetCanalToken());
  } catch (const std::exception& e) {
    GravarLog("Erro: Linha 129 " + TrechoParaLog(e.what()));
    return "";
  }
  r.Metodo = "get";
  r.Endpoint = "auth/token";
  r.Complemento = "";
  if (!r.Executar(true)) {
    GravarLog("Erro: Linha 129 " + TrechoParaLog(r.Resposta.Text()));
    return "";
  }
  std::string jwt = r.Retorno.Ler("jwt_token").AsString();
  // Stored while travaToken is still held, so a thread waiting for it finds this token and sends
  // no request. An empty text here counts as no token, and the next call asks again.
  Sessao->SetTokenJwt(jwt);
  return jwt;
}

}  // namespace

std::string ObterTokenJWT() {
  std::lock_guard l(travaToken);
  return ObterTokenTravado();
}

std::string RenovarTokenJWT(const std::string& recusado) {
  std::lock_guard l(travaToken);
  if (!Sessao) return "";
  {
    std::lock_guard s(Sessao->Trava());
    // Clears the token only if it is still the refused one. Say two requests are refused with T1:
    // the first clears it and fetches T2, the second finds T2 stored, keeps it and returns it
    // without another login. The block releases the session's lock before the fetch, whose
    // SetTokenJwt takes it again.
    if (Sessao->TokenJwt == recusado) Sessao->TokenJwt.clear();
  }
  return ObterTokenTravado();
}
