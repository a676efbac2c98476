/*
 * Runs SQL text on the shared SQLite connection and turns its results into typed values held in
 * memory. Open prepares, binds and steps a statement, copying its columns and rows into the query;
 * the field views then point into that copy and no longer touch SQLite. ExecSQL walks through a
 * text of several statements for their effects and keeps the change count and row id. A stored
 * value keeps its SQLite storage class and is converted only when a field is read.
 */
#include "sqlquery.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "formatacao.h"

namespace {

// The first matching fragment wins, so the order of the tests matters: "BIGINT" is integer,
// "DATETIME" is date-time, and an empty declaration falls through to text.
TTipoCampo TipoPorDeclaracao(const std::string& declarado) {
  std::string d = UpperCase(declarado);
  if (d.find("INT") != std::string::npos) return TTipoCampo::Inteiro;
  if (d.find("DATE") != std::string::npos || d.find("TIME") != std::string::npos) return TTipoCampo::DataHora;
  if (d.find("CHAR") != std::string::npos || d.find("CLOB") != std::string::npos ||
      d.find("TEXT") != std::string::npos)
    return TTipoCampo::Texto;
  if (d.find("REAL") != std::string::npos || d.find("FLOA") != std::string::npos ||
      d.find("DOUB") != std::string::npos || d.find("NUMERIC") != std::string::npos ||
      d.find("DECIMAL") != std::string::npos)
    return TTipoCampo::Real;
  return TTipoCampo::Texto;
}

std::string_view Aparar(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Reads the whole trimmed text or fails. Commas become points only when there is no point: "1,5"
// gives 1.5, while "1.234,56" keeps its comma, parsing stops there and the result is false. The
// plus sign is removed by hand because from_chars does not accept one.
bool LerReal(std::string_view s, double& d) {
  s = Aparar(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  std::string t(s);
  if (t.find('.') == std::string::npos)
    for (auto& ch : t)
      if (ch == ',') ch = '.';
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  return ec == std::errc() && p == t.data() + t.size();
}

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 becomes "0,3".
std::string RealParaTexto(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15g", d);
  for (char* p = buf; *p; ++p)
    if (*p == '.') *p = ',';
  return buf;
}

// Binds by name, so one value serves each statement that mentions it. Names match with case;
// parameters without a name or a stored value stay unbound, which SQLite reads as NULL. The case
// numbers follow the order of the alternatives in TValorSQL.
void Vincular(sqlite3_stmt* st, const std::map<std::string, TSQLQuery::TParametro>& parametros) {
  int n = sqlite3_bind_parameter_count(st);
  for (int i = 1; i <= n; ++i) {
    const char* nome = sqlite3_bind_parameter_name(st, i);
    if (!nome || !*nome) continue;
    auto it = parametros.find(nome + 1);  // skip the ":" prefix
    if (it == parametros.end()) continue;
    const TValorSQL& v = it->second.valor;
    switch (v.index()) {
      case 0: sqlite3_bind_null(st, i); break;
      case 1: sqlite3_bind_int64(st, i, std::get<int64_t>(v)); break;
      case 2: sqlite3_bind_double(st, i, std::get<double>(v)); break;
      case 3: {
        const auto& s = std::get<std::string>(v);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        break;
      }
    }
  }
}

TValorSQL LerColuna(sqlite3_stmt* st, int i) {
  switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return std::monostate{};
    case SQLITE_INTEGER: return static_cast<int64_t>(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT: return sqlite3_column_double(st, i);
    default: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
      // The byte count is asked for after the text call, since that call may convert the value and
      // change its length. Passing the length keeps embedded zero bytes.
      return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, i)));
    }
  }
}

// Finalizes the statement on every way out, exceptions included. Declared after the lock in Open
// and ExecSQL, it is destroyed first, while the lock is still held.
struct Comando {
  sqlite3_stmt* st = nullptr;
  ~Comando() { sqlite3_finalize(st); }
};

}  // namespace

// ------------------------------------------------------------------ TCampo

TTipoCampo TCampo::DataType() const {
  if (!coluna_->Expressao) return coluna_->Tipo;
  switch (valor_->index()) {
    case 1: return TTipoCampo::Inteiro;
    case 2: return TTipoCampo::Real;
    default: return TTipoCampo::Texto;
  }
}

bool TCampo::IsNull() const { return valor_->index() == 0; }

std::string TCampo::AsString() const {
  switch (valor_->index()) {
    case 1: return std::to_string(std::get<int64_t>(*valor_));
    case 2: return RealParaTexto(std::get<double>(*valor_));
    case 3: return std::get<std::string>(*valor_);
    default: return "";
  }
}

int64_t TCampo::AsInteger() const {
  switch (valor_->index()) {
    case 1: return std::get<int64_t>(*valor_);
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    case 2: return static_cast<int64_t>(std::llround(std::get<double>(*valor_)));
    case 3: {
      std::string_view s = Aparar(std::get<std::string>(*valor_));
      if (!s.empty() && s.front() == '+') s.remove_prefix(1);
      int64_t n;
      auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
      if (ec == std::errc() && p == s.data() + s.size() && !s.empty()) return n;
      double d;
      // Reached by decimal texts and by whole numbers too large for int64_t. "2,7" gives 2; the
      // finite and 9e18 tests keep the cast within range, so a twenty-digit number gives 0.
      if (LerReal(s, d) && std::isfinite(d) && std::fabs(d) < 9e18) return static_cast<int64_t>(d);
      return 0;
    }
    default: return 0;
  }
}

double TCampo::AsFloat() const {
  switch (valor_->index()) {
    case 1: return static_cast<double>(std::get<int64_t>(*valor_));
    case 2: return std::get<double>(*valor_);
    case 3: {
      double d;
      return LerReal(std::get<std::string>(*valor_), d) ? d : 0.0;
    }
    default: return 0;
  }
}

bool TCampo::AsBoolean() const {
  switch (valor_->index()) {
    case 1: return std::get<int64_t>(*valor_) != 0;
    case 2: return std::get<double>(*valor_) != 0;
    // The text "1" is therefore false, although the integer 1 is true.
    case 3: return SameText(Aparar(std::get<std::string>(*valor_)), "true");
    default: return false;
  }
}

// -------------------------------------------------------------- TLinhasSQL

void TLinhasSQL::SetText(std::string_view texto) {
  // An empty text still gives one empty line, and a final line break adds an empty line at the
  // end.
  linhas_.clear();
  size_t inicio = 0;
  while (true) {
    size_t fim = texto.find('\n', inicio);
    std::string_view linha = texto.substr(inicio, fim == std::string_view::npos ? std::string_view::npos : fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
    linhas_.emplace_back(linha);
    if (fim == std::string_view::npos) break;
    inicio = fim + 1;
  }
}

std::string TLinhasSQL::Text() const {
  std::string s;
  for (const auto& l : linhas_) {
    s += l;
    // The break after each line keeps a "--" comment from swallowing the line that follows.
    s += '\n';
  }
  return s;
}

// --------------------------------------------------------------- TSQLQuery

TSQLQuery::TParametro& TSQLQuery::ParamByName(std::string_view nome) {
  // The colon is optional here. An unknown name creates a parameter holding null.
  if (!nome.empty() && nome.front() == ':') nome.remove_prefix(1);
  return parametros_[std::string(nome)];
}

void TSQLQuery::Close() {
  ativo_ = false;
  colunas_.clear();
  linhas_.clear();
  atual_ = 0;
}

void TSQLQuery::Open() {
  // Dropping the old result first leaves the query closed if anything below throws. Fields taken
  // from the earlier result must not be used any more.
  Close();
  std::string texto = SQL.Text();
  auto trava = conector_->Travar();
  sqlite3* db = conector_->Handle();
  Comando c;
  const char* resto = nullptr;
  if (sqlite3_prepare_v2(db, texto.c_str(), -1, &c.st, &resto) != SQLITE_OK)
    throw ESQL(sqlite3_errmsg(db), sqlite3_errcode(db));
  // A text of only blanks or comments prepares to a null statement. The column count is tested
  // before the first step, so a plain INSERT is refused without taking effect.
  if (!c.st || sqlite3_column_count(c.st) == 0)
    throw ESQL("O comando não retorna registros; use Executar para ele");
  int n = sqlite3_column_count(c.st);
  colunas_.reserve(n);
  for (int i = 0; i < n; ++i) {
    TColunaSQL col;
    col.Nome = sqlite3_column_name(c.st, i);
    const char* decl = sqlite3_column_decltype(c.st, i);
    // This call and the next one need an SQLite built with SQLITE_ENABLE_COLUMN_METADATA.
    const char* tabela = sqlite3_column_table_name(c.st, i);
    const char* origem = sqlite3_column_origin_name(c.st, i);
    col.TipoDeclarado = decl ? decl : "";
    col.Tabela = tabela ? tabela : "";
    col.Origem = origem ? origem : "";
    col.Expressao = decl == nullptr;
    col.Tipo = TipoPorDeclaracao(col.TipoDeclarado);
    colunas_.push_back(std::move(col));
  }
  Vincular(c.st, parametros_);
  int rc;
  while ((rc = sqlite3_step(c.st)) == SQLITE_ROW) {
    std::vector<TValorSQL> linha;
    linha.reserve(n);
    for (int i = 0; i < n; ++i) linha.push_back(LerColuna(c.st, i));
    linhas_.push_back(std::move(linha));
  }
  // An error midway discards the rows already read, so a partial result is never shown as open.
  if (rc != SQLITE_DONE) {
    std::string msg = sqlite3_errmsg(db);
    Close();
    throw ESQL(msg, rc);
  }
  ativo_ = true;
  atual_ = 0;
}

void TSQLQuery::ExecSQL() {
  std::string texto = SQL.Text();
  auto trava = conector_->Travar();
  sqlite3* db = conector_->Handle();
  const char* p = texto.c_str();
  afetadas_ = 0;
  while (*p) {
    Comando c;
    const char* resto = nullptr;
    // Each statement is prepared only after the previous one ran, so it can use a table created
    // just before it. Statements that ran before a failure keep their effect unless a transaction
    // encloses them.
    if (sqlite3_prepare_v2(db, p, -1, &c.st, &resto) != SQLITE_OK)
      throw ESQL(sqlite3_errmsg(db), sqlite3_errcode(db));
    if (c.st) {
      Vincular(c.st, parametros_);
      int rc;
      while ((rc = sqlite3_step(c.st)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) throw ESQL(sqlite3_errmsg(db), rc);
      // Overwritten by each statement, not summed: updates of 3 and then 2 rows leave 2. Both
      // values belong to the connection, so they are read before the lock is released.
      afetadas_ = sqlite3_changes(db);
      ultimoId_ = sqlite3_last_insert_rowid(db);
    }
    // Stops when SQLite consumed nothing, which would otherwise loop for ever.
    if (!resto || resto == p) break;
    p = resto;
  }
}

int TSQLQuery::IndiceCampo(std::string_view nome) const {
  for (size_t i = 0; i < colunas_.size(); ++i)
    if (SameText(colunas_[i].Nome, nome)) return static_cast<int>(i);
  return -1;
}

TCampo TSQLQuery::Fields(int i) const {
  if (i < 0 || i >= FieldCount()) throw ESQL("Campo fora do resultado: " + std::to_string(i));
  if (Eof()) {
    // Past the last row a field reads as null; the static value outlives the returned view.
    // Otherwise the view points at the row current now and does not follow later cursor moves.
    static const TValorSQL nulo;
    return TCampo(&colunas_[i], &nulo);
  }
  return TCampo(&colunas_[i], &linhas_[atual_][i]);
}

std::optional<TCampo> TSQLQuery::FindField(std::string_view nome) const {
  int i = IndiceCampo(nome);
  // An empty optional means that the column is missing; a null value still comes back as a field.
  if (i < 0) return std::nullopt;
  return Fields(i);
}

TCampo TSQLQuery::FieldByName(std::string_view nome) const {
  int i = IndiceCampo(nome);
  if (i < 0) throw ESQL("Campo não encontrado: " + std::string(nome));
  return Fields(i);
}
