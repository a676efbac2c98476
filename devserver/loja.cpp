/*
 * Keeps the demo store in one SQLite database and moves its rows both ways between the server and
 * the terminals. Starting up reads the configuration and table definitions, creates the tables and
 * fills them once. Changes a terminal must hear about are logged in srv_alteracoes under a growing
 * number, and each terminal has a position in that log. A terminal first takes ScriptInicial and
 * confirms it with "first"; after that Pacote gathers what lies beyond its position and Confirmar
 * moves the position on. Uploads enter through ReceberRegistro, which stores the record and, for
 * tills and customers, also writes the store tables and logs the change for later packages.
 */
#include "loja.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "utilitarios.h"

namespace fs = std::filesystem;

namespace devserver {

namespace {

// ------------------------------------------------------------ SQLite glue

class TComando {
 public:
  // Only the first statement of the text is compiled, so a script of several must go through
  // Executar without parameters. When preparing fails SQLite leaves st_ null, so throwing here,
  // where the destructor will not run, leaks no statement.
  TComando(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &st_, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db) + " em: " + sql);
  }
  ~TComando() { sqlite3_finalize(st_); }
  TComando(const TComando&) = delete;
  TComando& operator=(const TComando&) = delete;

  // Binds parameter i, counted from 1. Booleans become the texts "true" and "false", and arrays or
  // objects become their JSON text. SQLITE_TRANSIENT makes SQLite copy the text, which it must:
  // the string from dump() is gone as soon as the bind call returns.
  void Ligar(int i, const json& v) {
    int rc;
    if (v.is_null())
      rc = sqlite3_bind_null(st_, i);
    else if (v.is_boolean())
      rc = sqlite3_bind_text(st_, i, v.get<bool>() ? "true" : "false", -1, SQLITE_TRANSIENT);
    else if (v.is_number_integer() || v.is_number_unsigned())
      rc = sqlite3_bind_int64(st_, i, v.get<int64_t>());
    else if (v.is_number_float())
      rc = sqlite3_bind_double(st_, i, v.get<double>());
    else if (v.is_string())
      rc = sqlite3_bind_text(st_, i, v.get_ref<const std::string&>().c_str(), -1, SQLITE_TRANSIENT);
    else
      rc = sqlite3_bind_text(st_, i, v.dump().c_str(), -1, SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db_));
  }

  // True while there is a row to read, false at the end. Anything else throws, including a lock
  // that outlasts the busy timeout.
  bool Passo() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw std::runtime_error(std::string("SQL: ") + sqlite3_errmsg(db_));
  }

  int Colunas() const { return sqlite3_column_count(st_); }
  std::string Nome(int i) const { return sqlite3_column_name(st_, i); }

  // Goes by the type of the stored value, not of the column, since store columns are declared
  // without one. The text is fetched before its byte count because the fetch may convert the value
  // and change that count.
  json Coluna(int i) const {
    switch (sqlite3_column_type(st_, i)) {
      case SQLITE_INTEGER: return json(int64_t(sqlite3_column_int64(st_, i)));
      case SQLITE_FLOAT: return json(sqlite3_column_double(st_, i));
      case SQLITE_NULL: return json();
      default: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
        return json(std::string(t ? t : "", size_t(sqlite3_column_bytes(st_, i))));
      }
    }
  }

 private:
  // Borrowed from TLoja, which closes it; a command must be finished before the connection is.
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
};

bool NomeValido(const std::string& nome) {
  static const std::regex padrao("^[A-Za-z_][A-Za-z0-9_]*$");
  return std::regex_match(nome, padrao);
}

// Table and column names cannot be bound as parameters, so they pass through here before they
// enter SQL text. "_a1" comes back in double quotes; "1a", "a-b" and an empty name throw.
std::string Id(const std::string& nome) {  // quoted identifier of a checked name
  if (!NomeValido(nome)) throw std::runtime_error("nome inválido: " + nome);
  return "\"" + nome + "\"";
}

// For files the server cannot start without: a missing file and malformed JSON both throw, with
// the path in the message. LerObjetoDados is the tolerant counterpart.
json LerJson(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  if (!f) throw std::runtime_error("não foi possível ler " + arquivo.string());
  try {
    return json::parse(f);
  } catch (const json::exception& e) {
    throw std::runtime_error(arquivo.string() + ": " + e.what());
  }
}

// Booleans are kept as the texts 'true' and 'false', as the terminal
// compares them; everything else as JSON gave it.
json ValorLoja(const json& v) {
  if (v.is_boolean()) return json(v.get<bool>() ? "true" : "false");
  // A column holds a single value, so a nested object or array is kept as its JSON text.
  if (v.is_object() || v.is_array()) return json(v.dump());
  return v;
}


// A value of the first-synchronisation script as an SQL literal.
std::string LiteralSql(const json& v) {
  if (v.is_null()) return "NULL";
  if (v.is_number_integer() || v.is_number_unsigned()) return std::to_string(v.get<int64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    // SQL has no literal for infinity or NaN.
    if (!std::isfinite(d)) return "NULL";
    char b[64];
    // to_chars writes the shortest text that reads back as the same double, with a point whatever
    // the locale, so 0.1 gives 0.1 and 5.0 gives 5. The 64 bytes are ample for any double, hence
    // no check of the result.
    auto r = std::to_chars(b, b + sizeof b, d);
    return std::string(b, r.ptr);
  }
  // Booleans arrive here as text too, so true is written as 'true' in quotes. A quote inside the
  // text is doubled: d'agua becomes 'd''agua'.
  std::string s = Texto(ValorLoja(v)), q = "'";
  for (char c : s) {
    q += c;
    if (c == '\'') q += '\'';
  }
  return q + "'";
}

bool IgualSemCaixa(const std::string& a, const std::string& b) { return Minusculas(a) == Minusculas(b); }

// The spelling under which records are stored. ReceberRegistro matches the sender's key to this
// list in any letter case, and Registros then filters by exactly this spelling.
const char* const kTiposRegistro[] = {"venda", "preVenda", "caixa", "logFinanceiro", "cliente"};

// The tills the terminal learns back carry only their keys and state; the
// rest of the row is the terminal's own and may have moved on meanwhile.
const std::set<std::string> kColunasCaixaNoPacote = {"id",          "hibrido_id", "pdv_id",
                                                     "operador_id", "empresa_id", "status"};

}  // namespace

// Accepts both a JSON boolean and the text "true", because ValorLoja turns booleans into text on
// their way into the store. A missing key, a null, the number 1 or "TRUE" all count as not
// converted.
bool VendaConvertida(const json& venda) {
  if (!venda.is_object() || !venda.contains("convertida")) return false;
  const json& c = venda["convertida"];
  return c.is_boolean() ? c.get<bool>() : Texto(c) == "true";
}

// Reads an id or count leniently: 42 and "42" give 42, and 3.9 gives 3. Null, booleans and
// unreadable text give 0, which callers take as "no id".
int64_t Inteiro(const json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_float()) return int64_t(v.get<double>());
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    int64_t n = 0;
    auto t = Aparar(s);
    auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text must be a number that fits, so "42a" and a value beyond 64 bits fall through
    // to 0.
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return n;
  }
  return 0;
}

// A string comes back without its quotes and null as empty; the rest is its JSON form, such as
// true or 1.5.
std::string Texto(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

// Unlike Inteiro, this accepts a number followed by other text: stod reads "12abc" as 12. Text
// with no leading number, or one out of range, makes stod throw and gives 0.
double Numero(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    try {
      return std::stod(v.get<std::string>());
    } catch (...) {
    }
  }
  return 0;
}

// Accepts digits only, so a sign or a space is refused; "007" gives 7. The largest 64-bit value
// has 19 digits, so 18 always fit and strtoll cannot overflow. On false, v is left as it was.
bool IdDigitos(const std::string& s, int64_t& v) {
  if (s.empty() || s.size() > 18) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  v = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

json LerObjetoDados(const std::string& arquivo) {
  std::ifstream f(arquivo);
  if (!f) return json::object();
  // With exceptions off, malformed JSON yields a discarded value that is not an object. A missing
  // file, a broken one and one holding something else therefore all end as an empty object.
  json j = json::parse(f, nullptr, false);
  return j.is_object() ? j : json::object();
}

// ------------------------------------------------------------ construction

TLoja::TLoja(const std::string& pastaDados, const std::string& arquivoBanco) {
  // Both files are read and checked before the database is opened, so bad data stops the start
  // without touching the state.
  LerConfiguracao(pastaDados);
  LerDefinicoes(pastaDados);
  if (sqlite3_open(arquivoBanco.c_str(), &db_) != SQLITE_OK) {
    // A failed open usually still hands back a handle that carries the message and must be closed;
    // it is null only when memory ran out. The message is copied before the close, which frees it.
    std::string msg = db_ ? sqlite3_errmsg(db_) : "sem memória";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("não foi possível abrir " + arquivoBanco + ": " + msg);
  }
  // Waits up to five seconds for a lock held by another connection before a statement fails.
  sqlite3_busy_timeout(db_, 5000);
  Executar("PRAGMA journal_mode=WAL");
  try {
    CriarEstrutura();
    // The mark "carregado" is committed together with the seeded rows, so a load that fails
    // halfway leaves neither and the next start repeats it whole. CriarEstrutura has to run first,
    // since Meta reads srv_meta.
    if (Meta("carregado") != "1") {
      Executar("BEGIN");
      CarregarDados(pastaDados);
      DefinirMeta("versao_publicada", versaoInicial_);
      DefinirMeta("carregado", "1");
      Executar("COMMIT");
    } else {
      // A kept state folder: the data files may have gained tables since.
      for (auto& [tabela, _] : definicoes_.items()) CriarTabelaLoja(tabela);
    }
  } catch (...) {
    // The destructor does not run when the constructor throws, so the connection is closed here.
    // Closing it also rolls back a load still in its transaction.
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

TLoja::~TLoja() { sqlite3_close(db_); }

void TLoja::LerConfiguracao(const std::string& pastaDados) {
  json c = LerJson(fs::path(pastaDados) / "servidor.json");
  canalToken_ = c.value("canal_token", "");
  static const std::regex hex32("^[0-9a-f]{32}$");
  if (!std::regex_match(canalToken_, hex32))
    throw std::runtime_error("servidor.json: canal_token deve ter 32 caracteres hexadecimais minúsculos");
  versaoInicial_ = c.value("versao_publicada", "");
  // Maps a table to the name of its column that holds a terminal's id; LinhaDoTerminal uses it to
  // keep rows from the other terminals. Tables not named here go to every terminal.
  porTerminal_ = c.value("tabelas_por_terminal", json::object());
  credenciaisDemo_ = c.value("credenciais_demo", json::array());
}

// Fills three maps of table to columns. definicoes_ is what terminals are told about, colunasPdv_
// adds columns that may also be sent to them, and colunasServidor_ adds columns that exist in the
// store but are dropped by LinhaParaTerminal.
void TLoja::LerDefinicoes(const std::string& pastaDados) {
  json d = LerJson(fs::path(pastaDados) / "definicoes.json");
  definicoes_ = d.value("tabelas", json::object());
  colunasPdv_ = d.value("colunas_do_pdv", json::object());
  colunasServidor_ = d.value("colunas_do_servidor", json::object());
  if (definicoes_.empty()) throw std::runtime_error("definicoes.json: nenhuma tabela");
  for (const json* grupo : {&definicoes_, &colunasPdv_, &colunasServidor_}) {
    for (auto& [tabela, colunas] : grupo->items()) {
      // The prefix srv_ is kept for the server's own tables, so a store table can never collide
      // with one. Checking names here also matters to ScriptInicial, which writes them without
      // quotes.
      if (!NomeValido(tabela) || tabela.rfind("srv_", 0) == 0)
        throw std::runtime_error("definicoes.json: nome de tabela inválido: " + tabela);
      // The two extra groups can only extend a defined table: tables are created by walking
      // definicoes_, so one named only in the others would never exist.
      if (grupo != &definicoes_ && !definicoes_.contains(tabela))
        throw std::runtime_error("definicoes.json: tabela sem definição: " + tabela);
      for (auto& [coluna, tipo] : colunas.items())
        if (!NomeValido(coluna) || !tipo.is_string())
          throw std::runtime_error("definicoes.json: coluna inválida: " + tabela + "." + coluna);
    }
  }
}

// In srv_alteracoes, linha is a rowid and pdv_id 0 means every terminal; AUTOINCREMENT keeps a seq
// from being reused, which the positions in srv_terminais rely on. The primary key of srv_pacotes
// allows one unconfirmed package per terminal. IF NOT EXISTS leaves existing tables alone, so a
// column added to this text does not reach a state file that already has the table.
void TLoja::CriarEstrutura() {
  Executar(
      "CREATE TABLE IF NOT EXISTS srv_meta (chave TEXT PRIMARY KEY, valor TEXT);"
      "CREATE TABLE IF NOT EXISTS srv_alteracoes (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
      " tabela TEXT NOT NULL, linha INTEGER NOT NULL, pdv_id INTEGER NOT NULL DEFAULT 0);"
      "CREATE TABLE IF NOT EXISTS srv_terminais (pdv_id INTEGER PRIMARY KEY,"
      " primeira INTEGER NOT NULL DEFAULT 0, seq_confirmado INTEGER NOT NULL DEFAULT 0,"
      " seq_script INTEGER);"
      "CREATE TABLE IF NOT EXISTS srv_pacotes (pdv_id INTEGER PRIMARY KEY, protocolo TEXT,"
      " seq_ate INTEGER, registros INTEGER, corpo TEXT);"
      "CREATE TABLE IF NOT EXISTS srv_recebidos (id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " pdv_id INTEGER, usuario_id INTEGER, tipo TEXT, json TEXT, id_servidor INTEGER, recebido_em TEXT);"
      "CREATE TABLE IF NOT EXISTS srv_chaves_envio (pdv_id INTEGER, chave TEXT, recebido_id INTEGER,"
      " id_servidor INTEGER, PRIMARY KEY (pdv_id, chave));"
      "CREATE TABLE IF NOT EXISTS srv_liberacoes (id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " pdv_id INTEGER, corpo TEXT, status TEXT, autorizador TEXT, meio TEXT,"
      " cancelamentos INTEGER NOT NULL DEFAULT 0, motivo TEXT, criado_em TEXT);"
      "CREATE TABLE IF NOT EXISTS srv_liquidacoes (id INTEGER PRIMARY KEY, tipo TEXT, pdv_id INTEGER,"
      " usuario_id INTEGER, caixa_id INTEGER, pessoa_id INTEGER, json TEXT, recebido_em TEXT);"
      "CREATE TABLE IF NOT EXISTS srv_liquidacao_parcelas (liquidacao_id INTEGER, financeiro_id INTEGER,"
      " valor_pago REAL, restante REAL);"
      "CREATE TABLE IF NOT EXISTS srv_vendas_liquidadas (venda_id INTEGER PRIMARY KEY, liquidacao_id INTEGER);");
}

std::vector<std::string> TLoja::ColunasLoja(const std::string& tabela) const {
  std::vector<std::string> r;
  for (const auto& l : Linhas("SELECT name FROM pragma_table_info(?)", {tabela}))
    r.push_back(l["name"].get<std::string>());
  return r;
}

// Creates the table, or adds the columns it lacks, from the union of the three groups; it never
// drops one, so it can be run again at any time. Columns have no declared type, so SQLite keeps
// values as given and the number 5 does not equal the text "5". The index on id is not unique,
// because rows of produtos may share an id.
void TLoja::CriarTabelaLoja(const std::string& tabela) {
  std::vector<std::string> colunas;
  auto juntar = [&](const json& grupo) {
    if (!grupo.contains(tabela)) return;
    for (auto& [c, _] : grupo[tabela].items())
      if (std::find(colunas.begin(), colunas.end(), c) == colunas.end()) colunas.push_back(c);
  };
  juntar(definicoes_);
  juntar(colunasPdv_);
  juntar(colunasServidor_);
  auto existentes = ColunasLoja(tabela);
  if (existentes.empty()) {
    std::string sql = "CREATE TABLE " + Id(tabela) + " (";
    for (size_t i = 0; i < colunas.size(); ++i) sql += (i ? ", " : "") + Id(colunas[i]);
    Executar(sql + ")");
  } else {
    for (const auto& c : colunas)
      if (std::find(existentes.begin(), existentes.end(), c) == existentes.end())
        Executar("ALTER TABLE " + Id(tabela) + " ADD COLUMN " + Id(c));
  }
  // Rows are found by id when a test adds many at once.
  if (std::find(colunas.begin(), colunas.end(), "id") != colunas.end())
    Executar("CREATE INDEX IF NOT EXISTS " + Id("srv_id_" + tabela) + " ON " + Id(tabela) + " (id)");
}

void TLoja::CarregarDados(const std::string& pastaDados) {
  for (auto& [tabela, _] : definicoes_.items()) CriarTabelaLoja(tabela);
  fs::path pasta = fs::path(pastaDados) / "tabelas";
  // Without a folder of rows the store simply starts with empty tables.
  if (!fs::is_directory(pasta)) return;
  std::vector<fs::path> arquivos;
  for (const auto& e : fs::directory_iterator(pasta))
    if (e.path().extension() == ".json") arquivos.push_back(e.path());
  // Directory order is unspecified; sorting makes the load, and the first error reported, the same
  // on every machine.
  std::sort(arquivos.begin(), arquivos.end());
  for (const auto& arquivo : arquivos) {
    std::string tabela = arquivo.stem().string();
    if (!definicoes_.contains(tabela))
      throw std::runtime_error(arquivo.string() + ": tabela sem definição em definicoes.json");
    json linhas = LerJson(arquivo);
    if (!linhas.is_array()) throw std::runtime_error(arquivo.string() + ": esperado um array de linhas");
    for (const auto& linha : linhas) {
      if (!linha.is_object()) throw std::runtime_error(arquivo.string() + ": linha que não é objeto");
      // Seeded rows are checked and inserted but not logged as changes: a terminal gets them from
      // the script of its first load.
      GarantirColunas(tabela, linha);
      GravarLinha(tabela, linha);
    }
  }
}

// Every key of a row must be a column that the server or the terminal
// knows for the table, so a misspelt column in the data stops the start.
void TLoja::GarantirColunas(const std::string& tabela, const json& linha) {
  for (auto& [c, _] : linha.items()) {
    bool conhecida = false;
    // The table is looked up with contains first because operator[] on a const object requires the
    // key to exist.
    for (const json* g : {&definicoes_, &colunasPdv_, &colunasServidor_})
      conhecida = conhecida || (g->contains(tabela) && (*g)[tabela].contains(c));
    if (!conhecida) throw std::runtime_error("coluna desconhecida: " + tabela + "." + c);
  }
}

// Always inserts, so looking for an existing row is the caller's task. Returns the rowid, the key
// MarcarAlterada expects, and not the row's own id column.
int64_t TLoja::GravarLinha(const std::string& tabela, const json& linha) {
  std::string cols, marcas;
  std::vector<json> valores;
  for (auto& [c, v] : linha.items()) {
    cols += (cols.empty() ? "" : ", ") + Id(c);
    marcas += marcas.empty() ? "?" : ", ?";
    valores.push_back(ValorLoja(v));
  }
  // SQLite does not accept an empty column list, so a row without keys needs its own form.
  if (cols.empty())
    Executar("INSERT INTO " + Id(tabela) + " DEFAULT VALUES");
  else
    Executar("INSERT INTO " + Id(tabela) + " (" + cols + ") VALUES (" + marcas + ")", valores);
  // Holds the last insert on this connection, so it must be read before any other insert.
  return sqlite3_last_insert_rowid(db_);
}

// ------------------------------------------------------------ small helpers

void TLoja::Executar(const std::string& sql, const std::vector<json>& parametros) const {
  // Without parameters the text may hold several statements, as in CriarEstrutura; with parameters
  // it must be a single one.
  if (parametros.empty()) {
    char* erro = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
      std::string msg = erro ? erro : "erro";
      sqlite3_free(erro);
      throw std::runtime_error("SQL: " + msg + " em: " + sql);
    }
    return;
  }
  TComando c(db_, sql);
  for (size_t i = 0; i < parametros.size(); ++i) c.Ligar(int(i + 1), parametros[i]);
  // Rows the statement may return are stepped over and dropped.
  while (c.Passo()) {
  }
}

// Each row becomes an object keyed by column name, so two result columns with the same name would
// overwrite each other. Expressions get an alias in the queries, such as AS n, to have a key to
// read.
std::vector<json> TLoja::Linhas(const std::string& sql, const std::vector<json>& parametros) const {
  TComando c(db_, sql);
  for (size_t i = 0; i < parametros.size(); ++i) c.Ligar(int(i + 1), parametros[i]);
  std::vector<json> r;
  while (c.Passo()) {
    json l = json::object();
    for (int i = 0; i < c.Colunas(); ++i) l[c.Nome(i)] = c.Coluna(i);
    r.push_back(std::move(l));
  }
  return r;
}

std::string TLoja::Valor(const std::string& sql) const {
  auto l = Linhas(sql);
  if (l.empty() || l[0].empty()) return "";
  return Texto(l[0].begin().value());
}

// A key never set reads as an empty string, so callers cannot tell it from one set to empty.
std::string TLoja::Meta(const std::string& chave) const {
  auto l = Linhas("SELECT valor FROM srv_meta WHERE chave = ?", {chave});
  return l.empty() ? "" : Texto(l[0]["valor"]);
}

void TLoja::DefinirMeta(const std::string& chave, const std::string& valor) {
  Executar("INSERT OR REPLACE INTO srv_meta (chave, valor) VALUES (?, ?)", {chave, valor});
}

// Ids may be stored as text, and SQLite ranks any text above any number, so they are cast before
// max: ids 3 and "10" give 11. An empty table gives 1.
int64_t TLoja::ProximoId(const std::string& tabela) const {
  auto l = Linhas("SELECT coalesce(max(CAST(id AS INTEGER)), 0) + 1 AS n FROM " + Id(tabela));
  return Inteiro(l[0]["n"]);
}

int64_t TLoja::UltimaAlteracao() const {
  return Inteiro(Linhas("SELECT coalesce(max(seq), 0) AS n FROM srv_alteracoes")[0]["n"]);
}

// Logs that a row must go out in a package, to one terminal or, with pdvId 0, to all. It takes the
// rowid, and the content is read only when the package is built. Marking a row repeatedly is
// harmless, as Pacote groups the marks. Callers mark in the same transaction as the write, so
// neither stands without the other.
void TLoja::MarcarAlterada(const std::string& tabela, int64_t rowid, int64_t pdvId) {
  Executar("INSERT INTO srv_alteracoes (tabela, linha, pdv_id) VALUES (?, ?, ?)",
           {tabela, rowid, pdvId});
}

// ------------------------------------------------------------ identities

std::string TLoja::Versao() const { return Meta("versao_publicada"); }

void TLoja::DefinirVersao(const std::string& versao) { DefinirMeta("versao_publicada", versao); }

namespace {
TTerminal TerminalDe(const json& l) {
  TTerminal t;
  t.id = Inteiro(l["id"]);
  t.token = Texto(l["token_remoto"]);
  t.apelido = Texto(l["apelido"]);
  t.empresaId = Inteiro(l["empresa_id"]);
  return t;
}

TUsuario UsuarioDe(const json& l) {
  TUsuario u;
  u.id = Inteiro(l["id"]);
  u.usuario = Texto(l["usuario"]);
  u.nomeCompleto = Texto(l["nome_completo"]);
  u.senhaMd5 = Minusculas(Aparar(Texto(l["senha"])));
  // Only the text "false" makes a user inactive; a null or empty column counts as active.
  u.ativo = Minusculas(Aparar(Texto(l["ativo"]))) != "false";
  return u;
}
}  // namespace

std::vector<TTerminal> TLoja::Terminais() const {
  std::vector<TTerminal> r;
  for (const auto& l : Linhas("SELECT id, token_remoto, apelido, empresa_id FROM zub_pdv ORDER BY id"))
    r.push_back(TerminalDe(l));
  return r;
}

std::optional<TTerminal> TLoja::TerminalPorToken(const std::string& token) const {
  std::string t = Minusculas(Aparar(token));
  // An empty token is refused before the search, or it would match a terminal whose token_remoto
  // is empty.
  if (t.empty()) return std::nullopt;
  for (const auto& pdv : Terminais())
    if (IguaisSeguro(Minusculas(Aparar(pdv.token)), t)) return pdv;
  return std::nullopt;
}

std::optional<TTerminal> TLoja::TerminalPorId(int64_t id) const {
  for (const auto& pdv : Terminais())
    if (pdv.id == id) return pdv;
  return std::nullopt;
}

// Both sides of the comparison are folded, so case and surrounding spaces do not matter. When two
// users share a name, the one with the lowest id is taken.
std::optional<TUsuario> TLoja::UsuarioPorNome(const std::string& usuario) const {
  auto l = Linhas(
      "SELECT id, usuario, nome_completo, senha, ativo FROM usuarios"
      " WHERE lower(trim(usuario)) = ? ORDER BY id LIMIT 1",
      {Minusculas(Aparar(usuario))});
  if (l.empty()) return std::nullopt;
  return UsuarioDe(l[0]);
}

std::optional<TUsuario> TLoja::UsuarioPorId(int64_t id) const {
  auto l = Linhas("SELECT id, usuario, nome_completo, senha, ativo FROM usuarios WHERE id = ?", {id});
  if (l.empty()) return std::nullopt;
  return UsuarioDe(l[0]);
}

// The id comes in as text while the column may hold a number, and SQLite never finds those equal
// without the cast. A product 7 is thus found by "7" but not by "07".
bool TLoja::ImagemProduto(const std::string& produtoId, const std::string& arquivo) const {
  return !Linhas("SELECT 1 FROM produtos_imagem WHERE CAST(produto_id AS TEXT) = ? AND filename = ?",
                 {produtoId, arquivo})
              .empty();
}

// ------------------------------------------------------------ definitions

namespace {
json ColunasPublicadas(const json& colunas) {
  json ddl = json::array();
  // Turns a map of names to types into the published list, one object with column_name and
  // data_type for each column.
  for (auto& [c, tipo] : colunas.items())
    ddl.push_back({{"column_name", c}, {"data_type", tipo}});
  return ddl;
}
}  // namespace

json TLoja::TodasDefinicoes() const {
  json r = json::array();
  for (auto& [tabela, colunas] : definicoes_.items())
    r.push_back({{"item", tabela}, {"ddl", ColunasPublicadas(colunas)}});
  return r;
}

std::optional<json> TLoja::Definicao(const std::string& tabela) const {
  std::string t = Aparar(tabela);
  if (!definicoes_.contains(t)) return std::nullopt;
  return ColunasPublicadas(definicoes_[t]);
}

// Changes the definitions in memory and then the table itself. After a restart on a kept state
// folder the column is still in the table, but it is published only if definicoes.json has it.
void TLoja::DefinirColunas(const std::string& tabela, const json& colunas) {
  if (!NomeValido(tabela) || tabela.rfind("srv_", 0) == 0)
    throw std::runtime_error("nome de tabela inválido: " + tabela);
  // operator[] adds a null entry for a table not yet defined, which the next line turns into an
  // empty definition.
  json& def = definicoes_[tabela];
  if (def.is_null()) def = json::object();
  for (auto& [c, tipo] : colunas.items()) {
    if (!NomeValido(c) || !tipo.is_string()) throw std::runtime_error("coluna inválida: " + c);
    def[c] = tipo;
  }
  CriarTabelaLoja(tabela);
}

// ------------------------------------------------------------ synchronisation

bool TLoja::LinhaDoTerminal(const std::string& tabela, const json& linha, int64_t pdvId) const {
  // A table without an entry in porTerminal_ belongs to everyone. With an entry naming pdv_id,
  // say, a row whose pdv_id is 2 goes to terminal 2 alone, and a row with a null there reads as 0
  // and matches no terminal with a positive id.
  if (!porTerminal_.contains(tabela)) return true;
  std::string coluna = porTerminal_[tabela].get<std::string>();
  return linha.contains(coluna) && Inteiro(linha[coluna]) == pdvId;
}

// A store row as the terminal receives it: only the columns its table has
// (published ones and those it adds itself), no nulls, and the local key
// hibrido_id only where the row came from the terminal (its tills).
json TLoja::LinhaParaTerminal(const std::string& tabela, const json& linha) const {
  json r = json::object();
  for (auto& [c, v] : linha.items()) {
    if (v.is_null()) continue;
    // The table must be a defined one; callers get its name by walking definicoes_.
    bool publicada = definicoes_[tabela].contains(c) ||
                     (colunasPdv_.contains(tabela) && colunasPdv_[tabela].contains(c));
    if (!publicada) continue;
    // For tills the short list alone decides, and it lets hibrido_id through, so the terminal can
    // tie the server's id to its own till. In other tables that key is dropped.
    if (tabela == "financeiro_caixa") {
      if (!kColunasCaixaNoPacote.count(c)) continue;
    } else if (c == "hibrido_id") {
      continue;
    }
    // The terminal's token and its first-load flag are not sent back, even though its zub_pdv row
    // is part of the first package.
    if (tabela == "zub_pdv" && (c == "token_remoto" || c == "primeira_sinc")) continue;
    r[c] = v;
  }
  return r;
}

// A terminal without a row in srv_terminais, new or just reset, counts as not confirmed.
bool TLoja::PrimeiraConfirmada(int64_t pdvId) const {
  auto l = Linhas("SELECT primeira FROM srv_terminais WHERE pdv_id = ?", {pdvId});
  return !l.empty() && Inteiro(l[0]["primeira"]) == 1;
}

// Tables the first load leaves out: the terminal keeps its own zub_pdv row,
// product pictures are not stored (the first package brings them), and a
// till exists only once the terminal has opened it.
static bool ForaDaCarga(const std::string& tabela) {
  return tabela == "zub_pdv" || tabela == "produtos_imagem" || tabela == "financeiro_caixa";
}

// Writes one insert per row that belongs to the terminal, then notes how far the change log had
// got. Asking again before confirming builds a fresh script and moves that note.
std::string TLoja::ScriptInicial(int64_t pdvId) {
  auto pdv = TerminalPorId(pdvId);
  std::ostringstream s;
  s << "-- pdv-devserver: carga inicial do terminal " << (pdv ? pdv->apelido : "") << " ("
    << pdvId << ")\n";
  for (auto& [tabela, _] : definicoes_.items()) {
    if (ForaDaCarga(tabela)) continue;
    for (const auto& linha : Linhas("SELECT * FROM " + Id(tabela) + " ORDER BY rowid")) {
      if (!LinhaDoTerminal(tabela, linha, pdvId)) continue;
      json l = LinhaParaTerminal(tabela, linha);
      if (l.empty()) continue;
      std::string cols, vals;
      for (auto& [c, v] : l.items()) {
        // Names go in unquoted; LerDefinicoes and DefinirColunas let in only letters, digits and
        // underscores.
        cols += (cols.empty() ? "" : ",") + c;
        vals += (vals.empty() ? "" : ",") + LiteralSql(v);
      }
      s << "insert into " << tabela << " (" << cols << ") values (" << vals << ");\n";
    }
  }
  // The row must exist for the update below to have any effect; an existing one keeps its state.
  // seq_script then tells Confirmar where the script ended: with the script taken at change 40,
  // changes 41 and 42 come in the first package instead of being lost.
  Executar("INSERT INTO srv_terminais (pdv_id) VALUES (?) ON CONFLICT(pdv_id) DO NOTHING", {pdvId});
  Executar("UPDATE srv_terminais SET seq_script = ? WHERE pdv_id = ?", {UltimaAlteracao(), pdvId});
  return s.str();
}

std::optional<TPacote> TLoja::Pacote(int64_t pdvId, const std::string& urlBase) {
  // A package not yet confirmed goes out again exactly as it was.
  auto pendente = Linhas("SELECT protocolo, registros, corpo FROM srv_pacotes WHERE pdv_id = ?", {pdvId});
  if (!pendente.empty())
    return TPacote{Texto(pendente[0]["protocolo"]), Inteiro(pendente[0]["registros"]),
                   Texto(pendente[0]["corpo"])};

  auto est = Linhas("SELECT seq_confirmado FROM srv_terminais WHERE pdv_id = ?", {pdvId});
  // A terminal with no recorded position starts from the beginning of the log.
  int64_t desde = est.empty() ? 0 : Inteiro(est[0]["seq_confirmado"]);
  // Grouping sends a row once, however often it changed. With change 5 on row 1, 6 on row 2 and 7
  // on row 1 again, rows 1 and 2 go out with their present content and the package reaches up to
  // 7.
  auto alteracoes = Linhas(
      "SELECT tabela, linha, max(seq) AS seq FROM srv_alteracoes"
      " WHERE seq > ? AND (pdv_id = 0 OR pdv_id = ?) GROUP BY tabela, linha ORDER BY min(seq)",
      {desde, pdvId});
  if (alteracoes.empty()) return std::nullopt;

  int64_t ate = 0;
  std::map<std::string, std::vector<int64_t>> porTabela;
  for (const auto& a : alteracoes) {
    porTabela[a["tabela"].get<std::string>()].push_back(Inteiro(a["linha"]));
    ate = std::max(ate, Inteiro(a["seq"]));
  }
  json resultado = json::object();
  int64_t registros = 0;
  for (auto& [tabela, _] : definicoes_.items()) {  // tables in the order of the definitions
    auto it = porTabela.find(tabela);
    if (it == porTabela.end()) continue;
    json linhas = json::array();
    for (int64_t rowid : it->second) {
      auto l = Linhas("SELECT * FROM " + Id(tabela) + " WHERE rowid = ?", {rowid});
      // A row deleted since its change was logged, or one belonging to another terminal, is left
      // out.
      if (l.empty() || !LinhaDoTerminal(tabela, l[0], pdvId)) continue;
      json linha = LinhaParaTerminal(tabela, l[0]);
      if (tabela == "produtos_imagem" && linha.contains("url")) {
        std::string url = Texto(linha["url"]);
        // Pictures kept as a path on this server get its address in front, since the port may
        // differ from run to run; a full address is left alone.
        if (!url.empty() && url[0] == '/') linha["url"] = urlBase + url;
      }
      linhas.push_back(std::move(linha));
    }
    if (linhas.empty()) continue;
    registros += int64_t(linhas.size());
    resultado[tabela] = std::move(linhas);
  }
  // Changes that hold nothing for this terminal make no package. Its position stays where it was,
  // so they are looked at again on the next request.
  if (registros == 0) return std::nullopt;

  TPacote p;
  p.protocolo = HexAleatorio(16);
  p.registros = registros;
  p.json = json{{"registro", registros}, {"protocolo", p.protocolo}, {"resultado", resultado}}.dump();
  // The body is kept so that a repeated request gets the same text and protocol. seq_ate is the
  // last change included, not the end of the log at confirmation time, so changes logged in
  // between wait for the next package.
  Executar("INSERT OR REPLACE INTO srv_pacotes (pdv_id, protocolo, seq_ate, registros, corpo)"
           " VALUES (?, ?, ?, ?, ?)",
           {pdvId, p.protocolo, ate, registros, p.json});
  return p;
}

// Ends the first load with "first", or accepts the pending package by its protocol. False means
// the protocol is not the pending one, and nothing moves.
bool TLoja::Confirmar(int64_t pdvId, const std::string& protocolo) {
  std::string p = Aparar(protocolo);
  Executar("INSERT INTO srv_terminais (pdv_id) VALUES (?) ON CONFLICT(pdv_id) DO NOTHING", {pdvId});
  if (IgualSemCaixa(p, "first")) {
    auto est = Linhas("SELECT seq_script FROM srv_terminais WHERE pdv_id = ?", {pdvId});
    // Normally the position noted by ScriptInicial. If no script was taken since the terminal's
    // row was made, the present end of the log is used.
    int64_t seq = est[0]["seq_script"].is_null() ? UltimaAlteracao() : Inteiro(est[0]["seq_script"]);
    Executar("BEGIN");
    Executar("UPDATE srv_terminais SET primeira = 1, seq_confirmado = ? WHERE pdv_id = ?", {seq, pdvId});
    // A package left from before this load would otherwise be sent again ahead of the new changes.
    Executar("DELETE FROM srv_pacotes WHERE pdv_id = ?", {pdvId});
    // The first package completes the load: the terminal's own settings
    // (its zub_pdv row) and the product pictures to fetch.
    for (const auto& l : Linhas("SELECT rowid AS r FROM zub_pdv WHERE id = ?", {pdvId}))
      MarcarAlterada("zub_pdv", Inteiro(l["r"]), pdvId);
    // These marks come after the position just set, so they fall in the first package. They carry
    // this terminal's id, so the others do not receive the pictures again.
    for (const auto& l : Linhas("SELECT rowid AS r FROM produtos_imagem ORDER BY rowid"))
      MarcarAlterada("produtos_imagem", Inteiro(l["r"]), pdvId);
    Executar("COMMIT");
    return true;
  }
  auto pendente = Linhas("SELECT protocolo, seq_ate FROM srv_pacotes WHERE pdv_id = ?", {pdvId});
  // Once a package is confirmed its row is gone, so confirming the same protocol again also
  // returns false.
  if (pendente.empty() || p.empty() || Texto(pendente[0]["protocolo"]) != Minusculas(p)) return false;
  // Position and package change together. If only the position moved, the old package would keep
  // going out; if only the package went, its changes would be packed again.
  Executar("BEGIN");
  Executar("UPDATE srv_terminais SET seq_confirmado = ? WHERE pdv_id = ?",
           {Inteiro(pendente[0]["seq_ate"]), pdvId});
  Executar("DELETE FROM srv_pacotes WHERE pdv_id = ?", {pdvId});
  Executar("COMMIT");
  return true;
}

// Without its row PrimeiraConfirmada turns false and the load starts over. The log is left alone;
// the next "first" sets a new position in it.
void TLoja::RedefinirTerminal(int64_t pdvId) {
  Executar("DELETE FROM srv_terminais WHERE pdv_id = ?", {pdvId});
  Executar("DELETE FROM srv_pacotes WHERE pdv_id = ?", {pdvId});
}

void TLoja::AdicionarLinhas(const std::string& tabela, const json& linhas, int64_t pdvId) {
  if (!definicoes_.contains(tabela)) throw std::runtime_error("tabela sem definição: " + tabela);
  // A single object is treated as a list of one.
  json lista = linhas.is_array() ? linhas : json::array({linhas});
  // All rows or none: one bad row undoes those before it, along with their marks.
  Executar("BEGIN");
  try {
    for (const auto& linha : lista) {
      if (!linha.is_object()) throw std::runtime_error("linha que não é objeto");
      GarantirColunas(tabela, linha);
      std::vector<json> chave;
      std::string onde;
      // A row without an id cannot be matched, so it is always inserted.
      if (linha.contains("id") && !linha["id"].is_null()) {
        onde = " WHERE id = ?";
        chave.push_back(linha["id"]);
        // In produtos the id alone does not name a row: id 5 with gradeamento_id 1 and id 5 with 2
        // are separate. A missing gradeamento_id counts as 0 on both sides.
        if (tabela == "produtos") {
          onde += " AND coalesce(gradeamento_id, 0) = ?";
          chave.push_back(json(Inteiro(linha.value("gradeamento_id", json(0)))));
        }
      }
      int64_t rowid = 0;
      if (!onde.empty()) {
        auto l = Linhas("SELECT rowid AS r FROM " + Id(tabela) + onde, chave);
        if (!l.empty()) rowid = Inteiro(l[0]["r"]);
      }
      // Rowids given out by SQLite start at 1, so 0 can stand for "not found".
      if (rowid) {
        std::string sets;
        std::vector<json> valores;
        // Only the columns given are changed; the rest of the row stays as it was.
        for (auto& [c, v] : linha.items()) {
          sets += (sets.empty() ? "" : ", ") + Id(c) + " = ?";
          valores.push_back(ValorLoja(v));
        }
        // The rowid is bound last because its mark comes after those of the SET list.
        valores.push_back(rowid);
        if (!sets.empty()) Executar("UPDATE " + Id(tabela) + " SET " + sets + " WHERE rowid = ?", valores);
      } else {
        rowid = GravarLinha(tabela, linha);
      }
      MarcarAlterada(tabela, rowid, pdvId);
    }
    Executar("COMMIT");
  } catch (...) {
    Executar("ROLLBACK");
    throw;
  }
}

// ------------------------------------------------------------ upload queue

namespace {
// The keys of a record that are columns of the store table.
json SoColunas(const json& registro, const std::vector<std::string>& colunas) {
  // Drops unknown keys silently, where GarantirColunas would throw: a terminal may send more than
  // the store keeps. Values leave here already in store form, ready to bind.
  json r = json::object();
  for (auto& [c, v] : registro.items())
    if (std::find(colunas.begin(), colunas.end(), c) != colunas.end()) r[c] = ValorLoja(v);
  return r;
}
}  // namespace

// Stores a till sent by a terminal and returns the server's id for it. The row is sought by the
// server's id and then by hibrido_id, both times within this terminal, since two terminals can
// each have a till with hibrido_id 1.
int64_t TLoja::GravarCaixa(const TTerminal& pdv, const json& caixa) {
  int64_t id = Inteiro(caixa.value("id", json()));
  int64_t hibrido = Inteiro(caixa.value("hibrido_id", json()));
  std::vector<json> existente;
  if (id > 0)
    existente = Linhas("SELECT rowid AS r, id FROM financeiro_caixa WHERE id = ? AND pdv_id = ?", {id, pdv.id});
  if (existente.empty() && hibrido > 0)
    existente = Linhas("SELECT rowid AS r, id FROM financeiro_caixa WHERE hibrido_id = ? AND pdv_id = ?",
                       {hibrido, pdv.id});
  // An opening sent again never reopens a till that was closed meanwhile.
  if (!existente.empty() && Aparar(Texto(caixa.value("status", json()))) != "F" &&
      !Linhas("SELECT 1 FROM financeiro_caixa WHERE rowid = ? AND trim(status) = 'F'", {existente[0]["r"]}).empty())
    return Inteiro(existente[0]["id"]);
  // Reached when the till is new, when the stored one is not closed, or when the record itself
  // carries status F.
  json linha = SoColunas(caixa, ColunasLoja("financeiro_caixa"));
  linha["pdv_id"] = pdv.id;  // the terminal is the one the token names
  int64_t rowid;
  if (!existente.empty()) {
    id = Inteiro(existente[0]["id"]);
    // An existing till keeps the id it was given, whatever the record carries.
    linha["id"] = id;
    rowid = Inteiro(existente[0]["r"]);
    std::string sets;
    std::vector<json> valores;
    for (auto& [c, v] : linha.items()) {
      sets += (sets.empty() ? "" : ", ") + Id(c) + " = ?";
      valores.push_back(v);
    }
    valores.push_back(rowid);
    Executar("UPDATE financeiro_caixa SET " + sets + " WHERE rowid = ?", valores);
  } else {
    // An id that matched no till of this terminal is not taken over; the server assigns the next
    // one.
    id = ProximoId("financeiro_caixa");
    linha["id"] = id;
    rowid = GravarLinha("financeiro_caixa", linha);
  }
  // Marked for its own terminal only, whose next package then brings the server's id and the state
  // of the till.
  MarcarAlterada("financeiro_caixa", rowid, pdv.id);
  return id;
}

// Stores a customer under codigooff, which ReceberRegistro has checked is not empty, and returns
// the server's id. Phones are matched one by one, so the same record can arrive twice without
// making duplicates.
int64_t TLoja::GravarCliente(const TTerminal& pdv, const json& cliente) {
  std::string codigooff = Aparar(Texto(cliente.value("codigooff", json())));
  json pessoa = SoColunas(cliente, ColunasLoja("pessoas"));
  // The keys in the record are not used: the server finds the person by codigooff and assigns its
  // own id.
  pessoa.erase("id");
  pessoa.erase("hibrido_id");
  pessoa["codigooff"] = codigooff;
  // Fills a column only when the record left it out or sent it empty, so what the terminal did
  // send wins.
  auto padrao = [&pessoa](const char* c, json v) {
    if (!pessoa.contains(c) || Texto(pessoa[c]).empty()) pessoa[c] = std::move(v);
  };
  std::string documento;
  for (char ch : Texto(pessoa.value("cpf_cnpj", json())))
    if (ch >= '0' && ch <= '9') documento += ch;
  // Only the digits are counted: a CNPJ such as 00.000.000/0000-00 has 14 and gives "j". A CPF,
  // with 11, or no document at all gives "f".
  padrao("tipo_pessoa", documento.size() == 14 ? "j" : "f");
  padrao("fantasia", pessoa.value("nome", json("")));
  padrao("cliente", "true");
  padrao("colaborador", "false");
  padrao("produtor_rural", "false");
  padrao("ativo", "true");
  padrao("empresa_registro_id", pdv.empresaId);
  pessoa["dataatualizacao"] = AgoraIso();

  // A record sent again (its reply was lost) updates the person it made.
  auto existente = Linhas("SELECT rowid AS r, id FROM pessoas WHERE codigooff = ? AND id IS NOT NULL",
                          {codigooff});
  int64_t id, rowid;
  if (!existente.empty()) {
    id = Inteiro(existente[0]["id"]);
    rowid = Inteiro(existente[0]["r"]);
    std::string sets;
    std::vector<json> valores;
    for (auto& [c, v] : pessoa.items()) {
      sets += (sets.empty() ? "" : ", ") + Id(c) + " = ?";
      valores.push_back(v);
    }
    valores.push_back(rowid);
    Executar("UPDATE pessoas SET " + sets + " WHERE rowid = ?", valores);
  } else {
    id = ProximoId("pessoas");
    pessoa["id"] = id;
    // Set only when the person is created, so a resend does not put a default date over the first
    // one.
    padrao("datacriacao", AgoraIso());
    rowid = GravarLinha("pessoas", pessoa);
  }
  // Unlike a till, a customer goes to every terminal, hence the 0.
  MarcarAlterada("pessoas", rowid, 0);

  if (cliente.contains("fones") && cliente["fones"].is_array()) {
    auto colunas = ColunasLoja("pessoas_fone");
    for (const auto& f : cliente["fones"]) {
      if (!f.is_object()) continue;
      json fone = SoColunas(f, colunas);
      fone.erase("id");
      fone.erase("hibrido_id");
      fone["pessoa_id"] = id;
      fone["codigooff"] = codigooff;
      // The same number and country code for this person is taken as the same phone. Its row is
      // marked again but not rewritten.
      auto igual = Linhas(
          "SELECT rowid AS r FROM pessoas_fone WHERE pessoa_id = ? AND fone = ? AND "
          "coalesce(codigo_pais, '') = ?",
          {id, Texto(fone.value("fone", json(""))), Texto(fone.value("codigo_pais", json("")))});
      int64_t r;
      if (!igual.empty()) {
        r = Inteiro(igual[0]["r"]);
      } else {
        fone["id"] = ProximoId("pessoas_fone");
        r = GravarLinha("pessoas_fone", fone);
      }
      MarcarAlterada("pessoas_fone", r, 0);
    }
  }
  return id;
}

// Takes one uploaded record of the form {"caixa": {...}}. Tills and customers are also written to
// the store; the other types are only kept as received, so their server id stays at its initial
// value. A refused record leaves neither a row nor its key, so it can be corrected and sent under
// the same key.
TResultadoEnvio TLoja::ReceberRegistro(const TTerminal& pdv, int64_t usuarioId, const json& corpo,
                                       const std::string& chave) {
  if (!corpo.is_object() || corpo.size() != 1)
    return {400, "Registro inválido: esperado um objeto com uma única chave", 0};
  std::string tipo;
  for (const char* t : kTiposRegistro)
    if (IgualSemCaixa(corpo.begin().key(), t)) tipo = t;
  if (tipo.empty()) return {400, "Tipo de registro desconhecido: " + corpo.begin().key(), 0};
  const json& conteudo = corpo.begin().value();
  // A financial log may come as a list; the other types must be a single object.
  bool lista = tipo == "logFinanceiro" && conteudo.is_array();
  if (!conteudo.is_object() && !lista) return {400, "Registro inválido: " + tipo + " sem objeto", 0};

  TResultadoEnvio r;
  // The store row, the received record and its key are committed together. A terminal that repeats
  // a send after a failure therefore finds all of them or none.
  Executar("BEGIN");
  try {
    if (!chave.empty()) {
      // A record sent again under its key (its reply was lost) is stored once.
      auto visto = Linhas("SELECT id_servidor FROM srv_chaves_envio WHERE pdv_id = ? AND chave = ?", {pdv.id, chave});
      if (!visto.empty()) {
        Executar("ROLLBACK");
        // The repeat gets status 200 and the id given the first time, so the terminal can finish
        // as if the first reply had arrived. Keys are told apart by terminal.
        return {200, "Registro já recebido", Inteiro(visto.front()["id_servidor"])};
      }
    }
    if (tipo == "caixa") {
      if (Inteiro(conteudo.value("id", json())) <= 0 && Inteiro(conteudo.value("hibrido_id", json())) <= 0) {
        // A plain return would leave the transaction open and make the next BEGIN fail, so each
        // early exit rolls back first.
        Executar("ROLLBACK");
        return {422, "Caixa sem identificação (id ou hibrido_id)", 0};
      }
      r.id = GravarCaixa(pdv, conteudo);
    } else if (tipo == "cliente") {
      if (Aparar(Texto(conteudo.value("codigooff", json()))).empty()) {
        Executar("ROLLBACK");
        return {422, "Cliente sem codigooff", 0};
      }
      r.id = GravarCliente(pdv, conteudo);
    }
    Executar("INSERT INTO srv_recebidos (pdv_id, usuario_id, tipo, json, id_servidor, recebido_em)"
             " VALUES (?, ?, ?, ?, ?, ?)",
             {pdv.id, usuarioId, tipo, conteudo.dump(), r.id, AgoraIso()});
    // last_insert_rowid() here still refers to the row just put in srv_recebidos, so no other
    // insert may come between the two.
    if (!chave.empty())
      Executar("INSERT INTO srv_chaves_envio (pdv_id, chave, recebido_id, id_servidor)"
               " VALUES (?, ?, last_insert_rowid(), ?)",
               {pdv.id, chave, r.id});
    Executar("COMMIT");
  } catch (...) {
    Executar("ROLLBACK");
    throw;
  }
  r.status = 200;
  r.msg = "Registro recebido";
  return r;
}

std::vector<TRegistroRecebido> TLoja::Registros(const std::string& tipo) const {
  std::vector<TRegistroRecebido> r;
  // An empty tipo switches the filter off, which is why it is bound twice.
  for (const auto& l : Linhas("SELECT id, pdv_id, usuario_id, tipo, json, id_servidor FROM srv_recebidos"
                              " WHERE ? = '' OR tipo = ? ORDER BY id",
                              {tipo, tipo})) {
    TRegistroRecebido x;
    x.id = Inteiro(l["id"]);
    x.pdvId = Inteiro(l["pdv_id"]);
    x.usuarioId = Inteiro(l["usuario_id"]);
    x.tipo = Texto(l["tipo"]);
    x.conteudo = json::parse(Texto(l["json"]));
    x.idServidor = Inteiro(l["id_servidor"]);
    r.push_back(std::move(x));
  }
  return r;
}

// ------------------------------------------------------------ releases

int64_t TLoja::CriarLiberacao(int64_t pdvId, const json& corpo) {
  Executar("INSERT INTO srv_liberacoes (pdv_id, corpo, status, criado_em) VALUES (?, ?, 'pendente', ?)",
           {pdvId, corpo.dump(), AgoraIso()});
  // The id column is an INTEGER PRIMARY KEY, so the rowid is the request's id.
  return sqlite3_last_insert_rowid(db_);
}

namespace {
TLiberacaoRemota LiberacaoDe(const json& l) {
  TLiberacaoRemota x;
  x.id = Inteiro(l["id"]);
  x.pdvId = Inteiro(l["pdv_id"]);
  // A body that cannot be parsed gives a discarded value instead of throwing. Columns still null
  // before an answer, such as autorizador, read as empty text.
  x.corpo = json::parse(Texto(l["corpo"]), nullptr, false);
  x.status = Texto(l["status"]);
  x.autorizador = Texto(l["autorizador"]);
  x.meio = Texto(l["meio"]);
  x.cancelamentos = int(Inteiro(l["cancelamentos"]));
  x.motivo = Texto(l["motivo"]);
  return x;
}
}  // namespace

std::optional<TLiberacaoRemota> TLoja::Liberacao(int64_t id) const {
  auto l = Linhas("SELECT * FROM srv_liberacoes WHERE id = ?", {id});
  if (l.empty()) return std::nullopt;
  return LiberacaoDe(l[0]);
}

std::vector<TLiberacaoRemota> TLoja::Liberacoes() const {
  std::vector<TLiberacaoRemota> r;
  for (const auto& l : Linhas("SELECT * FROM srv_liberacoes ORDER BY id")) r.push_back(LiberacaoDe(l));
  return r;
}

bool TLoja::CancelarLiberacao(int64_t id, const std::string& motivo) {
  // An update of an unknown id would change nothing without an error, so the id is checked to give
  // the caller a false.
  if (!Liberacao(id)) return false;
  // Only a request still waiting is withdrawn; an answered one keeps its
  // answer, but every cancellation received is counted.
  Executar(
      "UPDATE srv_liberacoes SET cancelamentos = cancelamentos + 1, motivo = ?,"
      " status = CASE WHEN status = 'pendente' THEN 'cancelado' ELSE status END WHERE id = ?",
      {motivo, id});
  return true;
}

bool TLoja::ResponderLiberacao(int64_t id, const std::string& status, const std::string& autorizador,
                               const std::string& meio) {
  // Id 0 picks the newest request still waiting, and false means none is. With a given id the
  // status is not looked at, so a new answer replaces an earlier one or a cancellation.
  if (id == 0) {
    auto l = Linhas("SELECT id FROM srv_liberacoes WHERE status = 'pendente' ORDER BY id DESC LIMIT 1");
    if (l.empty()) return false;
    id = Inteiro(l[0]["id"]);
  }
  if (!Liberacao(id)) return false;
  // The status is kept exactly as given. Only the text "pendente" in lower case counts as waiting,
  // here and in CancelarLiberacao.
  Executar("UPDATE srv_liberacoes SET status = ?, autorizador = ?, meio = ? WHERE id = ?",
           {status, autorizador, meio, id});
  return true;
}

}  // namespace devserver
