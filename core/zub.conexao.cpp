/*
 * Turns JSON rows into SQL for the local SQLite tables and query results back into JSON, and also
 * creates, widens, empties and bulk-loads those tables. The row writers first load the table's
 * column names, which decide what JSON keys reach the statement. For a page of rows, ChecaSQL
 * marks those already stored; InserirLote then takes the unmarked rows and AtualizarLote the
 * marked ones. Table definitions pass through a name check and a type mapping before they become
 * CREATE or ALTER text. The objects share dm's connection, and the first one of a run prepares the
 * program's own tables.
 */
#include "zub.conexao.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "arquivomapeado.h"
#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "indice.pesquisa.h"
#include "udm.h"

namespace {

// Rows that InserirLote and AtualizarLote put into one script: 600 rows go out as 251, 251 and 98.
constexpr int kLinhasPorLote = 251;

std::string Minusculo(std::string_view s) { return LowerCase(Trim(s)); }

bool EhTabela(const std::string& tabela, std::string_view nome) { return SameText(Trim(tabela), nome); }

// Shortest text of the number that reads back the same, point decimal.
std::string NumeroExato(double d) {
  // NaN and the infinities have no number text that SQL or JSON could read back, so they become 0.
  if (!std::isfinite(d)) return "0";
  char buf[64];
  // to_chars writes no terminating zero, so the string is cut at p. Unlike printf it ignores the
  // locale, which could otherwise put a comma in the number.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, p);
}

// Gives "2024-03-05T14:07:09.250Z" as "2024-03-05 14:07:09.250": the zone mark is dropped and the
// hour is not shifted. A text that is no date comes back trimmed but otherwise unchanged, so
// nothing stored is lost here.
std::string ValorDataHora(const std::string& texto) {
  // Stored date-times are texts; written back in the serialiser's form.
  TDateTime d;
  std::string t = Trim(texto);
  // The length test comes first because the two dash tests index into the text.
  if (t.size() >= 10 && t[4] == '-' && t[7] == '-') {
    int ano = 0, mes = 0, dia = 0, h = 0, n = 0, s = 0, ms = 0;
    int lidos = std::sscanf(t.c_str(), "%4d-%2d-%2d%*[ T]%2d:%2d:%2d.%3d", &ano, &mes, &dia, &h, &n, &s, &ms);
    // Three numbers are enough: "2024-03-05" leaves the time fields at their zeros and becomes
    // midnight. The separator is matched by a suppressed conversion, which sscanf does not count.
    if (lidos >= 3 && DataValida(ano, mes, dia)) {
      d = EncodeDateTime({ano, mes, dia, h, n, s, ms});
      return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d);
    }
  }
  if (TryStrToDateTime(t, d)) return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", d);
  return t;
}

// The JSON type follows the column's declared type, while the index tells what the row really
// holds (0 null, 2 real). Both are needed because SQLite lets a column hold values of another
// type.
void ColocarCampo(TJsonObject& o, const TCampo& c) {
  const TValorSQL& v = c.Valor();
  if (v.index() == 0) {
    // The key is kept with a JSON null, so a reader can tell a null column from one that was not
    // selected.
    o.Put(c.FieldName(), nullptr);
    return;
  }
  switch (c.DataType()) {
    case TTipoCampo::Inteiro:
      // A real found in an integer column is cut toward zero: 12.9 gives 12 and -12.9 gives -12.
      if (v.index() == 2)
        o.Put(c.FieldName(), static_cast<int64_t>(std::trunc(std::get<double>(v))));
      else
        o.Put(c.FieldName(), c.AsInteger());
      break;
    case TTipoCampo::Real: o.Put(c.FieldName(), c.AsFloat()); break;
    case TTipoCampo::DataHora: o.Put(c.FieldName(), ValorDataHora(c.AsString())); break;
    case TTipoCampo::Texto:
      if (v.index() == 2)  // a real held by a text column keeps its point-decimal text
        o.Put(c.FieldName(), NumeroExato(std::get<double>(v)));
      else
        o.Put(c.FieldName(), Trim(c.AsString()));
      break;
  }
}

std::string Juntar(const std::vector<std::string>& partes, std::string_view sep) {
  std::string s;
  for (size_t i = 0; i < partes.size(); ++i) {
    if (i) s += sep;
    s += partes[i];
  }
  return s;
}

// The terminal's own row, from conf.ini [pdv] (token_remoto, apelido, id),
// when zub_pdv has none: the server knows the terminal only by that token.
void SemearTerminal(TConectorSQLite& c) {
  // Held to the end of the function, so no other thread can add a row between the count and the
  // insert and leave the terminal with two.
  auto trava = c.Travar();
  TSQLQuery q(c);
  q.SQL.Add("select count(*) from zub_pdv");
  q.Open();
  if (q.Fields(0).AsInteger() > 0) return;
  std::string token = Trim(LerConfIni("pdv", "token_remoto"));
  // Without a token no row is written, and zub_pdv stays empty until a later run finds one in
  // conf.ini.
  if (token.empty()) return;
  TSQLQuery ins(c);
  ins.SQL.Add("insert into zub_pdv (token_remoto, apelido, id)");
  ins.SQL.Add("values (:token_remoto, :apelido, :id)");
  ins.ParamByName(":token_remoto") = token;
  ins.ParamByName(":apelido") = Trim(LerConfIni("pdv", "apelido"));
  int64_t id = 0;
  // An id that is missing or not a number is stored as null; the token alone is enough to seed the
  // row.
  if (TryStrToInt(Trim(LerConfIni("pdv", "id")), id))
    ins.ParamByName(":id") = id;
  else
    ins.ParamByName(":id") = nullptr;
  ins.ExecSQL();
}

}  // namespace

// ------------------------------------------------------------ life cycle

TConexao::TConexao()
    : Query_exec(dm->Conector()), Query(dm->Conector()), Query3(dm->Conector()), QueryAtual(&Query),
      conector_(dm->Conector()) {
  try {
    // exchange hands the work to one object even when several threads create theirs together. The
    // flag is down before the work starts, so a failure is logged below and not tried again in
    // this run. This step precedes the next because SemearTerminal counts the rows of zub_pdv.
    if (dm->NovoBanco.exchange(false)) {
      CriarTabelaPdv();
      ExecutaSQL("PRAGMA journal_mode=WAL", "journal");
    }
    if (!dm->EstruturaVerificada.exchange(true)) {
      CriarTabelasPrograma();
      SemearTerminal(conector_);
    }
  } catch (const std::exception& e) {
    GravarLog(std::string("Create Conexao:") + e.what());
  }
  // On the sync thread this would raise again the very request that its pass is serving, and each
  // pass would call for another.
  if (!ThreadDeSincronizacao) SincronizacaoPendente = true;
}

// An exception that left a destructor would end the program, so a failed close is only logged.
TConexao::~TConexao() {
  try {
    Query3.Close();
  } catch (const std::exception& e) {
    GravarLog(std::string("erro ao destruir tconexao:") + e.what(), "log_conexao");
  }
}

// -------------------------------------------------------- JSON of results

TJsonObject TConexao::RegistroParaJson(const TSQLQuery& q) {
  TJsonObject o;
  // Past the last row, or on an empty result, the caller gets an object with no keys.
  if (q.Eof()) return o;
  for (int i = 0; i < q.FieldCount(); ++i) {
    TCampo c = q.Fields(i);
    if (o.Contem(c.FieldName())) continue;  // duplicate name of a join: the first one wins
    ColocarCampo(o, c);
  }
  return o;
}

TJsonArray TConexao::DataSetParaJsonArray(const TSQLQuery& q) {
  TJsonArray a;
  // The const is lifted only to move the cursor: the loop visits the rows from the first, and the
  // cursor then returns to the record it stood on, so a caller in the middle of its own loop is
  // not disturbed.
  TSQLQuery& m = const_cast<TSQLQuery&>(q);
  int volta = m.RecNo();
  for (m.First(); !m.Eof(); m.Next()) a.Add(RegistroParaJson(m));
  m.MoverPara(volta);
  return a;
}

TJsonArray TConexao::ResultadoJsonArray(bool usarQuery3) { return DataSetParaJsonArray(usarQuery3 ? Query3 : Query); }

TJsonObject TConexao::ResultadoJsonObject() { return RegistroParaJson(Query); }

// Reads the query that QueryAtual points to, which is Query until someone redirects it.
TJsonObject TConexao::RegistroAtualJson() { return RegistroParaJson(*QueryAtual); }

// ----------------------------------------------------------------- columns

void TConexao::CarregarColunas(const std::string& tabela) {
  // Must run before ColunaExiste, which knows only the table loaded last on this object. The name
  // is compared with SQLite's "=", so its case must match sqlite_master, although EhTabela
  // elsewhere ignores case. An unknown table throws ESQL before the previous lists are touched.
  TSQLQuery q(conector_);
  q.SQL.Add("SELECT")
      .Add("  p.name as column_name")
      .Add("FROM")
      .Add("  sqlite_master AS m")
      .Add("JOIN")
      .Add("  pragma_table_info(m.name) AS p")
      .Add("  where m.name = " + QuotedStr(tabela));
  q.Open();
  if (q.IsEmpty()) throw ESQL("Tabela Invalida " + tabela);
  Colunas = DataSetParaJsonArray(q);
  colunasMinusculas_.clear();
  for (q.First(); !q.Eof(); q.Next()) colunasMinusculas_.push_back(Minusculo(q.FieldByName("column_name").AsString()));
}

// The gate for JSON keys: column names are joined into the SQL text unquoted, so the writers let
// through just those that match a real column, ignoring case and outer blanks.
bool TConexao::ColunaExiste(const std::string& coluna) const {
  std::string nome = Minusculo(coluna);
  for (const auto& c : colunasMinusculas_)
    if (c == nome) return true;
  return false;
}

bool TConexao::TabelaExiste(const std::string& tabela) {
  TSQLQuery q(conector_);
  q.SQL.Add("SELECT p.name FROM sqlite_master AS m JOIN pragma_table_info(m.name) AS p")
      .Add("  where m.name = " + QuotedStr(tabela));
  q.Open();
  if (!q.IsEmpty()) return true;
  GravarLog("Tabela: " + tabela + " Não existe localmente ");
  return false;
}

// ------------------------------------------------------------------ script

bool TConexao::ExecutaSQL(const std::string& sql, const std::string& contexto,
                          std::vector<TFalhaScript>* falhasSaida) {
  // The failures go into a local list first, so they are logged whether or not the caller asked
  // for them. The caller's list is replaced, not extended, and is emptied when the script ran
  // without failures.
  std::vector<TFalhaScript> falhas;
  bool ok = ExecutarScript(conector_, sql, &falhas);
  for (const auto& f : falhas) {
    GravarLog(" ExecutaSQL : " + contexto + " " + f.Mensagem);
    GravarLog(f.Comando);
  }
  if (falhasSaida) *falhasSaida = std::move(falhas);
  return ok;
}

// ----------------------------------------------------------------- builders

std::string TConexao::RenderizarValor(const TJsonValor& v) {
  if (v.IsNull()) return "null";
  // Numbers and booleans are quoted too. SQLite's column affinity turns the text back on storing:
  // '12.5' in a REAL column becomes the number 12.5, while true stays the text 'true'.
  return QuotedStr(TextoValor(v));
}

std::string TConexao::TextoValor(const TJsonValor& v) { return TextoValor(v.Bruto()); }

std::string TConexao::TextoValor(const jsonpack::Valor& v) {
  // The case numbers are the positions of the alternatives in jsonpack::Valor and must follow any
  // change of their order. Nested objects and arrays end up in a column as their JSON text.
  switch (v.index()) {
    case 0: return "";
    case 1: return std::get<bool>(v) ? "true" : "false";
    case 2: return std::to_string(std::get<int64_t>(v));
    case 3: return NumeroExato(std::get<double>(v));
    case 4: return std::get<std::string>(v);
    case 5: return TJsonObject(std::get<5>(v)).Stringify();
    default: return TJsonArray(std::get<6>(v)).Stringify();
  }
}

// Leaves the finished statement in Query_exec without running it; Inserir executes it. Keys that
// are no column of the table are left out.
void TConexao::MontarInsert(const std::string& tabela, TJsonObject objeto) {
  CarregarColunas(tabela);
  std::vector<std::string> colunas, valores;
  for (int i = 0; i < objeto.Count(); ++i) {
    std::string nome = objeto.Nome(i);
    if (!ColunaExiste(nome)) continue;
    TJsonValor v = objeto.Valor(i);
    // An insert stores empty text as null, whereas Atualizar and AtualizarLote write ''. Queries
    // that test for a blank value therefore have to expect both.
    if (v.AsString().empty()) v.Put(nullptr);
    colunas.push_back(nome);
    valores.push_back(RenderizarValor(v));
  }
  Query_exec.Close();
  Query_exec.SQL.Clear();
  Query_exec.SQL.Add("insert into " + tabela + "(" + Juntar(colunas, ",") + ")")
      .Add(" values ")
      .Add("(" + Juntar(valores, ",") + ")");
}

void TConexao::Inserir(const std::string& tabela, TJsonObject objeto, bool retornarId) {
  // The lock covers the insert and the read of its new key.
  auto trava = conector_.Travar();
  MontarInsert(tabela, objeto);
  Query_exec.ExecSQL();
  // The local key goes into the object under hibrido_id, the name by which Atualizar later finds
  // rows of vendas and venda_itens.
  if (retornarId) objeto.Put("hibrido_id", Query_exec.UltimoIdInserido());
}

// Inserts the rows not marked "update", with one multi-row statement per batch. SQLite undoes a
// statement that fails, so one refused row keeps its whole batch out; later batches still run and
// the result is then false. A non-empty chave names a column that gets valor in each inserted row.
bool TConexao::InserirLote(const std::string& tabela, TJsonArray linhas, int64_t valor, const std::string& chave) {
  CarregarColunas(tabela);
  bool ok = true;
  int n = linhas.Count();
  for (int inicio = 0; inicio < n; inicio += kLinhasPorLote) {
    int fim = std::min(n, inicio + kLinhasPorLote);
    // The batch's columns: every known column of its rows, in the order met;
    // each row's values are taken by name, so rows whose keys differ in order
    // or number cannot shift values into other columns.
    std::vector<std::string> colunas;
    std::vector<TJsonObject> inseridas;
    for (int i = inicio; i < fim; ++i) {
      TJsonObject linha = linhas.O(i);
      if (linha.Ler("update").AsBoolean()) continue;
      // Done before the keys are collected, so the column joins the batch's list even when the
      // rows did not bring it.
      if (!chave.empty()) linha.Put(chave, valor);
      for (int k = 0; k < linha.Count(); ++k) {
        std::string nome = linha.Nome(k);
        if (!ColunaExiste(nome)) continue;
        bool tem = false;
        for (const auto& c : colunas)
          if (SameText(c, nome)) tem = true;
        if (!tem) colunas.push_back(nome);
      }
      inseridas.push_back(linha);
    }
    // A batch whose rows are all marked for update produces no statement; the next batch still has
    // its turn.
    if (inseridas.empty() || colunas.empty()) continue;
    std::string sql = "insert into " + tabela + " (" + Juntar(colunas, ",") + ")" + " values ";
    for (size_t r = 0; r < inseridas.size(); ++r) {
      std::vector<std::string> valores;
      for (const auto& c : colunas) {
        TJsonValor v = inseridas[r].Ler(c);
        if (inseridas[r].Contem(c) && v.AsString().empty()) v.Put(nullptr);
        valores.push_back(RenderizarValor(v));
      }
      sql += (r ? "\n,(" : "\n(") + Juntar(valores, ",") + ")";
    }
    if (!ExecutaSQL(sql, "InserirLote " + tabela)) ok = false;
  }
  return ok;
}

namespace {
// Per thread, so a scope opened on a worker does not change how failures are handled on the
// user-interface thread.
thread_local bool falhasLevantam = false;
}  // namespace

// Remembers the earlier setting, so that the end of an inner scope does not switch off an outer
// one that is still open.
TConexao::TFalhasLevantam::TFalhasLevantam() : antes_(falhasLevantam) { falhasLevantam = true; }
TConexao::TFalhasLevantam::~TFalhasLevantam() { falhasLevantam = antes_; }

// Updates one row with the keys the object brings; columns it does not name keep their values. A
// failure is logged and shown in a dialog, and the caller then goes on without knowing of it,
// unless a TFalhasLevantam is alive on this thread.
void TConexao::Atualizar(const std::string& tabela, TJsonObject objeto) {
  CarregarColunas(tabela);
  // The creation date belongs to the insert and must not change with an update.
  objeto.Delete("datacriacao");
  std::vector<std::string> atribuicoes;
  for (int i = 0; i < objeto.Count(); ++i) {
    std::string nome = objeto.Nome(i);
    if (SameText(nome, "id") || !ColunaExiste(nome)) continue;
    TJsonValor v = objeto.Valor(i);
    atribuicoes.push_back(nome + "=" + (v.AsString().empty() ? "''" : RenderizarValor(v)));
  }
  // Rows of vendas and venda_itens are found by the local key, others by id. financeiro_caixa goes
  // by id here but by hibrido_id in AtualizarLote.
  std::string chave = (EhTabela(tabela, "vendas") || EhTabela(tabela, "venda_itens"))
                          ? " where hibrido_id = " + QuotedStr(objeto.Ler("hibrido_id").AsString())
                          : " where id = " + QuotedStr(objeto.Ler("id").AsString());
  Query_exec.Close();
  Query_exec.SQL.Clear();
  Query_exec.SQL.Add("update " + tabela + " set ").Add(Juntar(atribuicoes, ",")).Add(chave);
  std::string texto = Query_exec.SQL.Text();
  if (EhTabela(tabela, "venda_itens")) GravarLog(texto, "vendaitens");
  try {
    Query_exec.ExecSQL();
  } catch (const std::exception& e) {
    GravarLog(e.what());
    GravarLog(texto);
    // Rethrown before the dialog, so code that runs under TFalhasLevantam opens no window and can
    // undo its own work.
    if (falhasLevantam) throw;
    dialogos().Erro(std::string("Erro :") + e.what());
  }
}

bool TConexao::AtualizarLote(const std::string& tabela, TJsonArray linhas, bool todos) {
  CarregarColunas(tabela);
  bool produtos = EhTabela(tabela, "produtos");
  bool porHibrido =
      EhTabela(tabela, "vendas") || EhTabela(tabela, "venda_itens") || EhTabela(tabela, "financeiro_caixa");
  bool ok = true;
  int n = linhas.Count();
  for (int inicio = 0; inicio < n; inicio += kLinhasPorLote) {
    int fim = std::min(n, inicio + kLinhasPorLote);
    std::string lote;
    for (int i = inicio; i < fim; ++i) {
      TJsonObject linha = linhas.O(i);
      if (!todos && !linha.Ler("update").AsBoolean()) continue;
      // A row with neither key above zero could not be matched to a stored one.
      if (linha.Ler("id").AsInteger() <= 0 && linha.Ler("hibrido_id").AsInteger() <= 0) continue;
      std::vector<std::string> atribuicoes;
      for (int k = 0; k < linha.Count(); ++k) {
        std::string nome = linha.Nome(k);
        if (SameText(nome, "id") || !ColunaExiste(nome)) continue;
        TJsonValor v = linha.Valor(k);
        // An empty grade key would blank every grade variation of the product.
        if (produtos && SameText(nome, "gradeamento_id") && v.AsString().empty()) continue;
        atribuicoes.push_back(nome + "=" + (v.AsString().empty() ? "''" : RenderizarValor(v)));
      }
      // An empty list would leave "set" with nothing after it, and the ", id =" added below needs
      // an assignment before its comma.
      if (atribuicoes.empty()) continue;
      lote += "update " + tabela + " set \n" + Juntar(atribuicoes, ",\n") + "\n";
      if (produtos) {
        // Variations of a product share its id, so the grade key narrows the update: id 10 with
        // grade 3 changes that one variation, while id 10 without a grade changes all rows of
        // product 10.
        lote += " where id = " + QuotedStr(linha.Ler("id").AsString());
        std::string grade = linha.Ler("gradeamento_id").AsString();
        if (!grade.empty()) lote += " and gradeamento_id = " + QuotedStr(grade);
        lote += ";";
      } else if (porHibrido) {
        // The loop above skips id, so it is assigned here: the row found by its local key receives
        // the id in the data. With hibrido_id 7 and id 912 the statement sets id = '912' where
        // hibrido_id = '7'.
        lote += ", id = " + QuotedStr(linha.Ler("id").AsString()) + "\n";
        lote += " where hibrido_id = " + QuotedStr(linha.Ler("hibrido_id").AsString()) + ";";
      } else {
        lote += " where id = " + QuotedStr(linha.Ler("id").AsString()) + ";";
      }
      lote += "\n\n";
    }
    if (!lote.empty() && !ExecutaSQL(lote, "AtualizarLote " + tabela)) ok = false;
  }
  return ok;
}

// Sets "update" on rows that are already stored, for InserirLote and AtualizarLote to divide the
// page. It works through Query, so a result the caller still had open there is lost. Errors are
// logged, not thrown.
void TConexao::ChecaSQL(const std::string& tabela, TJsonArray linhas) {
  std::string sql;
  try {
    if (!EhTabela(tabela, "produtos")) {
      std::vector<std::string> ids;
      for (int i = 0; i < linhas.Count(); ++i) ids.push_back(QuotedStr(linhas.O(i).Ler("id").AsString()));
      Query.Close();
      Query.SQL.Clear();
      // One query serves the whole page. SQLite accepts the empty list that a page without rows
      // produces.
      Query.SQL.Add("select id from " + tabela + " where id in (" + Juntar(ids, ",") + ")");
      sql = Query.SQL.Text();
      Query.Open();
      for (Query.First(); !Query.Eof(); Query.Next()) {
        int64_t id = Query.FieldByName("id").AsInteger();
        for (int i = 0; i < linhas.Count(); ++i) {
          TJsonObject linha = linhas.O(i);
          if (linha.Ler("id").AsInteger() == id) {
            // On this path the mark is only ever set to true; a row that is not found keeps
            // whatever it had. The products path below writes both true and false.
            linha.Put("update", true);
            break;
          }
        }
      }
      return;
    }
  } catch (const std::exception& e) {
    GravarLog(" ChecaSQL : " + tabela + ":" + e.what());
    return;
  }
  try {
    for (int i = 0; i < linhas.Count(); ++i) {
      TJsonObject linha = linhas.O(i);
      Query.Close();
      Query.SQL.Clear();
      // Products are asked for one at a time because the id alone does not identify a row; the
      // grade must be compared as well.
      Query.SQL.Add("select id, gradeamento_id from " + tabela + " where id = " +
                    QuotedStr(linha.Ler("id").AsString()));
      sql = Query.SQL.Text();
      Query.Open();
      bool existe;
      if (Query.IsEmpty()) {
        existe = false;
      } else {
        std::string grade = linha.Ler("gradeamento_id").AsString();
        // Without a grade, a stored row with the id is enough. With local grades 3 and 4 of
        // product 10, an incoming grade 4 is an update, grade 5 an insert, and an empty grade an
        // update.
        existe = grade.empty();
        for (Query.First(); !existe && !Query.Eof(); Query.Next())
          existe = Query.FieldByName("gradeamento_id").AsString() == grade;
      }
      linha.Put("update", existe);
    }
  } catch (const std::exception& e) {
    GravarLog(" insert sql : " + tabela + " " + e.what());
    GravarLog(sql);
  }
}

// ---------------------------------------------------- the terminal's tables

void TConexao::CriarTabelaPdv() {
  // journal mode and table are two statements: WAL from the first connection.
  ExecutaSQL("PRAGMA journal_mode=WAL", "zub_pdv");
  ExecutaSQL(
      "CREATE TABLE IF NOT EXISTS zub_pdv ( \n"
      "token_remoto text\n"
      ",apelido text\n"
      ",primeira_sinc text\n"
      ",id integer\n"
      ")",
      "zub_pdv");
}

void TConexao::GarantirChaveFila() {
  TSQLQuery q(dm->Conector());
  // ALTER TABLE ADD has no "if not exists" and fails on a column that is already there, hence the
  // count first.
  q.SQL.Add("select count(*) as n from pragma_table_info('sincronizacao') where lower(name) = 'chave'");
  q.Open();
  if (q.FieldByName("n").AsInteger() > 0) return;
  TSQLQuery a(dm->Conector());
  a.SQL.Add("alter table sincronizacao add chave text");
  a.ExecSQL();
}

void TConexao::CriarTabelasPrograma() {
  // The queue and the closed-conditional list exist from the start, so a
  // sale can be queued before the first synchronisation pass.
  ExecutaSQL("create table if not exists sincronizacao( id integer PRIMARY KEY AUTOINCREMENT ,json text)",
             "sincronizacao");
  // Comes after the create above, since the ALTER needs the table. On a new file it always adds
  // the column, which that create does not name.
  GarantirChaveFila();
  ExecutaSQL(
      "create table if not exists condicional_close( hibrido_id integer PRIMARY KEY AUTOINCREMENT "
      ",hibrido_venda_id integer,pdv_id integer)",
      "condicional_close");
}

// ------------------------------------------------- schema from the server

namespace {

struct TColunaExtra {
  const char* nome;
  const char* tipo;
};

// Columns the program adds to some server tables when it creates them.
std::vector<TColunaExtra> ColunasExtras(const std::string& tabela) {
  if (EhTabela(tabela, "vendas") || EhTabela(tabela, "venda_itens") || EhTabela(tabela, "financeiro_caixa"))
    return {{"finalizado", "text"}};
  if (EhTabela(tabela, "produtos"))
    return {{"gradeamento_id", "integer"}, {"gtin_grade", "text"},    {"gtin_interno", "text"},
            {"descricao_1", "text"},       {"preco_custo_f", "REAL"}, {"preco_custo_g", "REAL"},
            {"saldo_disponivel", "REAL"}};
  // CriarTabela indexes this table by tabela_id and produto_id, so produto_id has to exist even
  // when the definition lacks it.
  if (EhTabela(tabela, "produtos_preco_venda")) return {{"produto_id", "integer"}};
  return {};
}

struct TColunaTardia {
  const char* tabela;
  const char* coluna;
};

// Columns that later versions of the program read; added as text to tables
// created before them.
const TColunaTardia kColunasTardias[] = {
    {"financeiro_caixa", "uuid"},
    {"parametros_certificado", "file_name"},
    {"financeiro_baixa_itens", "venda_id"},
    {"financeiro_baixa", "venda_id"},
    {"financeiro_liquidacao", "venda_id"},
};

bool EhChaveHibrida(const std::string& coluna) { return Minusculo(coluna) == "hibrido_id"; }

// A name from the server for the log: control characters would split the line.
std::string NomeParaLog(std::string nome) {
  for (char& ch : nome)
    if (static_cast<unsigned char>(ch) < 32) ch = '?';
  return nome;
}

// Lower-case names of the table's columns (empty when it does not exist).
std::vector<std::string> ColunasDaTabela(TConectorSQLite& c, const std::string& tabela) {
  TSQLQuery q(c);
  q.SQL.Add("select name from pragma_table_info(:tabela)");
  q.ParamByName(":tabela") = tabela;
  q.Open();
  std::vector<std::string> nomes;
  for (q.First(); !q.Eof(); q.Next()) nomes.push_back(Minusculo(q.Fields(0).AsString()));
  return nomes;
}

// Some index of the table has that column first (a lookup by it can seek).
bool IndiceComecaPor(TConectorSQLite& c, const std::string& tabela, const std::string& coluna) {
  TSQLQuery q(c);
  q.SQL.Add("select 1 from pragma_index_list(:tabela) l, pragma_index_info(l.name) i")
      .Add(" where l.partial = 0 and i.seqno = 0 and lower(i.name) = lower(:coluna)");
  q.ParamByName(":tabela") = tabela;
  q.ParamByName(":coluna") = coluna;
  q.Open();
  return !q.IsEmpty();
}

// Columns looked up by equality on the sale's road; "*" is every table.
struct TIndiceConsulta {
  const char* tabela;
  const char* coluna;
};
constexpr TIndiceConsulta kIndicesConsulta[] = {
    {"*", "id"},
    {"produtos", "gtin"},
    {"produtos", "gtin_interno"},
    {"produtos", "gtin_grade"},
    {"lista_ncm", "ncm"},
};

// Only nome is lower-cased here; the list must already hold lower-case names, as ColunasDaTabela
// returns them.
bool Contem(const std::vector<std::string>& nomes, const std::string& nome) {
  std::string n = Minusculo(nome);
  for (const auto& x : nomes)
    if (x == n) return true;
  return false;
}

// The valid, distinct columns of a definition: name and mapped type.
std::vector<std::pair<std::string, std::string>> ColunasDaDefinicao(const std::string& tabela,
                                                                    const TJsonArray& definicao) {
  std::vector<std::pair<std::string, std::string>> colunas;
  std::vector<std::string> vistas;
  for (int i = 0; i < definicao.Count(); ++i) {
    TJsonValor item = definicao.Item(i);
    if (!item.IsObject()) continue;
    TJsonObject col = item.AsObject();
    std::string nome = Trim(col.Ler("column_name").AsString());
    // Names end up unquoted in CREATE and ALTER text, so one that fails the check is dropped, with
    // a log line, while the other columns go on.
    if (!NomeSQLValido(nome)) {
      GravarLog("Coluna com nome inválido ignorada: " + tabela + "." + NomeParaLog(nome));
      continue;
    }
    // SQLite ignores case in column names, so "Id" after "id" would make the whole CREATE TABLE
    // fail. The first one wins.
    if (Contem(vistas, nome)) {
      GravarLog("Coluna repetida ignorada: " + tabela + "." + nome);
      continue;
    }
    vistas.push_back(Minusculo(nome));
    colunas.emplace_back(nome, TConexao::TipoColuna(col.Ler("data_type").AsString()));
  }
  return colunas;
}

// Whether the index list already holds the column.
bool NoIndice(const std::string& indice, const std::string& coluna) {
  // Compares whole items, so "gtin" is not found inside "gtin_grade". The direction is cut off
  // first: "id DESC ,nome" is read as "id" and "nome".
  size_t inicio = 0;
  while (inicio <= indice.size()) {
    size_t fim = indice.find(',', inicio);
    if (fim == std::string::npos) fim = indice.size();
    std::string item = Minusculo(indice.substr(inicio, fim - inicio));
    if (item.size() > 5 && item.compare(item.size() - 5, 5, " desc") == 0) item = Trim(item.substr(0, item.size() - 5));
    if (item == Minusculo(coluna)) return true;
    inicio = fim + 1;
  }
  return false;
}

std::string DefinicaoColuna(const std::string& nome, const std::string& tipo) {
  // The local key is the autoincrement primary key, whatever type the server names.
  if (EhChaveHibrida(nome)) return nome + " INTEGER  PRIMARY KEY AUTOINCREMENT ";
  return nome + " " + tipo + " ";
}

}  // namespace

// Only these two exact type names become numbers; others, such as "bigint" or "boolean", are kept
// as TEXT.
std::string TConexao::TipoColuna(const std::string& dataType) {
  std::string t = Minusculo(dataType);
  if (t == "integer") return "INTEGER";
  if (t == "numeric") return "REAL";
  return "TEXT";
}

// Appends the column to the list of the table's one compound index if its name is known to be
// searched by. Columns id, nome and valor, in that order, give "id DESC ,nome". The order of the
// definition decides which column leads, and SQLite needs the leading one to seek;
// CriarIndicesConsulta makes up for that.
void TConexao::AdicionarColunaIndice(const std::string& coluna, std::string& indice) {
  static const char* const decrescentes[] = {"id", "produto_id", "produto_empresa_id", "produto_estoque_id"};
  static const char* const simples[] = {
      "nome",          "ativo",          "empresa_id",     "produto_armazenamento_id", "tabela_id",
      "subgrupo_id",   "hibrido_id",     "hibrido_venda_id", "grupo_id",              "unidade_id",
      "colecao_id",    "gtin_interno",   "gtin_grade",     "gtin",                     "referencia",
      "ncm_id",        "ncm",            "produto_gradeamento_id", "gradeamento_id",   "grade_item_id",
      "grade_id",      "grade_item2_id"};
  std::string nome = Minusculo(coluna);
  std::string sufixo;
  bool indexada = nome.rfind("data", 0) == 0 || nome.rfind("descricao", 0) == 0;
  for (const char* d : decrescentes)
    if (nome == d) indexada = true, sufixo = " DESC ";
  for (const char* s : simples)
    if (nome == s) indexada = true;
  if (!indexada) return;
  if (!indice.empty()) indice += ",";
  indice += Trim(coluna) + sufixo;
}

// True means that the table was created; an index that failed is recorded in errosIndice_ and does
// not change the result. False covers a refused name, a definition without usable columns and a
// failed CREATE, which includes a table that already exists.
bool TConexao::CriarTabela(const std::string& tabela, TJsonArray colunas) {
  if (!NomeSQLValido(tabela)) {
    GravarLog("Tabela com nome inválido ignorada: " + NomeParaLog(tabela));
    return false;
  }
  // The search index is the terminal's, whatever a definition says.
  if (EhTabelaDoIndicePesquisa(tabela)) {
    GravarLog("Tabela do terminal ignorada: " + NomeParaLog(tabela));
    return false;
  }
  auto definicao = ColunasDaDefinicao(tabela, colunas);
  if (definicao.empty()) return false;

  std::vector<std::string> linhas{"CREATE TABLE " + tabela + "("};
  std::vector<std::string> nomes;
  std::string indice;
  for (const auto& [nome, tipo] : definicao) {
    // nomes is still empty at the first column, which is how it goes without a leading comma.
    linhas.push_back((nomes.empty() ? "" : ",") + DefinicaoColuna(nome, tipo));
    nomes.push_back(Minusculo(nome));
    AdicionarColunaIndice(nome, indice);
  }
  for (const auto& extra : ColunasExtras(tabela)) {
    if (Contem(nomes, extra.nome)) continue;  // the server's definition already has it
    linhas.push_back(std::string(",") + extra.nome + " " + extra.tipo);
    nomes.push_back(extra.nome);
  }
  if (EhTabela(tabela, "produtos")) {
    // Its grade keys join the index (once, when the server's definition
    // has not already put them there).
    for (const char* c : {"gtin_grade", "gradeamento_id", "gtin_interno"})
      if (!NoIndice(indice, c)) indice += (indice.empty() ? "" : ",") + std::string(c);
  }
  // Replaces the list collected so far instead of adding to it.
  if (EhTabela(tabela, "produtos_preco_venda")) indice = "tabela_id desc, produto_id desc";
  linhas.push_back(")");

  std::string criar = Juntar(linhas, "\n");
  try {
    conector_.Executar(criar);
  } catch (const std::exception& e) {
    GravarLog(e.what());
    GravarLog(criar);
    return false;
  }
  if (!Trim(indice).empty()) CriarIndice("IDX_" + tabela, "CREATE INDEX IDX_" + tabela + " ON " + tabela + "(" + indice + ");");
  // Runs after the IDX_ index because it skips a column that some index already starts with. If
  // the definition begins with id, the table gets no second index for it.
  CriarIndicesConsulta(tabela);
  return true;
}

bool TConexao::CriarIndice(const std::string& nome, const std::string& sql) {
  try {
    conector_.Executar(sql);
    return true;
  } catch (const std::exception& e) {
    GravarLog(e.what());
    GravarLog(sql);
    // Kept besides the log so that it can be reported later; the table works without the index,
    // only slower.
    errosIndice_.push_back("Falha ao criar o índice " + nome + ": " + e.what());
    return false;
  }
}

void TConexao::CriarIndicesConsulta(const std::string& tabela) {
  if (!NomeSQLValido(tabela)) return;
  const std::vector<std::string> colunas = ColunasDaTabela(conector_, tabela);
  for (const auto& [alvo, coluna] : kIndicesConsulta) {
    // The string_view makes this a comparison of characters; two const char pointers would be
    // compared by address.
    if (std::string_view(alvo) != "*" && !EhTabela(tabela, alvo)) continue;
    // The columns were read from the database, so a missing table gives an empty list and no index
    // is attempted.
    if (!Contem(colunas, coluna) || IndiceComecaPor(conector_, tabela, coluna)) continue;
    const std::string nome = "IDXC_" + Trim(tabela) + "_" + coluna;
    CriarIndice(nome, "CREATE INDEX IF NOT EXISTS " + nome + " ON " + Trim(tabela) + "(" + coluna + ");");
  }
}

// Only adds columns: those that exist keep their type, and those the definition no longer names
// stay. The table must exist, or the ALTER statements fail and are logged.
void TConexao::AtualizarTabela(const std::string& tabela, TJsonArray colunas) {
  if (!NomeSQLValido(tabela)) {
    GravarLog("Tabela com nome inválido ignorada: " + NomeParaLog(tabela));
    return;
  }
  // The search index is the terminal's, whatever a definition says.
  if (EhTabelaDoIndicePesquisa(tabela)) {
    GravarLog("Tabela do terminal ignorada: " + NomeParaLog(tabela));
    return;
  }
  std::vector<std::string> existentes = ColunasDaTabela(conector_, tabela);
  std::string indice;
  for (const auto& [nome, tipo] : ColunasDaDefinicao(tabela, colunas)) {
    if (Contem(existentes, nome)) continue;
    std::string sql = "ALTER TABLE " + tabela + " ADD " + nome + " " + tipo + " ";
    if (EhChaveHibrida(nome)) sql += " PRIMARY KEY AUTOINCREMENT ";
    // A column that could not be added must not reach the index list, because the CREATE INDEX at
    // the end would then fail for all of them.
    if (!ExecutaSQL(sql, "AtualizarTabela " + tabela)) continue;
    existentes.push_back(Minusculo(nome));
    AdicionarColunaIndice(nome, indice);
  }
  // A table from before these indexes existed gets them at its next widening check.
  CriarIndicesConsulta(tabela);
  if (indice.empty()) return;

  // One new index per widening, named by the minute; a second widening in
  // the same minute gets the next free suffix.
  std::string base = "IDX_" + tabela + FormatDateTime("ddmmyyhhnn", Now());
  std::string nomeIndice = base;
  for (int n = 2;; ++n) {
    TSQLQuery q(conector_);
    // SQLite keeps tables and indexes in one namespace and ignores case in it, so the search is
    // not limited to indexes.
    q.SQL.Add("select 1 from sqlite_master where lower(name) = lower(:nome)");
    q.ParamByName(":nome") = nomeIndice;
    q.Open();
    if (q.IsEmpty()) break;
    nomeIndice = base + "_" + std::to_string(n);
  }
  // Unlike CriarIndice, a failure here is not caught and goes up to the caller.
  conector_.Executar("CREATE INDEX " + nomeIndice + " ON " + tabela + "(" + indice + ");");
}

void TConexao::VerificarColunas(const std::string& tabela) {
  std::vector<std::string> existentes = ColunasDaTabela(conector_, tabela);
  if (existentes.empty()) return;  // no such table: nothing to widen
  for (const auto& t : kColunasTardias) {
    if (!EhTabela(tabela, t.tabela) || Contem(existentes, t.coluna)) continue;
    ExecutaSQL("alter table " + Trim(tabela) + " add " + t.coluna + " text;", "VerificarColunas");
  }
}

void TConexao::LimparBanco() {
  // Emptied with the products, the search index would only slow the
  // import down; it is made again, whole, once the tables are filled.
  RemoverIndicePesquisa(conector_);
  TSQLQuery q(conector_);
  // zub_pdv is left out because its token is the terminal's identity towards the server.
  q.SQL.Add("SELECT m.name")
      .Add("FROM")
      .Add("  sqlite_master AS m")
      .Add("  where m.name <> " + QuotedStr("zub_pdv"))
      .Add(" and type = 'table' ");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    std::string nome = q.Fields(0).AsString();
    // The queue keeps the work not yet sent; SQLite's own tables are not ours.
    if (SameText(nome, "sincronizacao") || LowerCase(nome).rfind("sqlite_", 0) == 0) continue;
    if (!NomeSQLValido(nome)) {
      GravarLog("Tabela com nome inválido não foi limpa: " + NomeParaLog(nome));
      continue;
    }
    // Only the rows go; tables and their indexes stay for the next import. sqlite_sequence was
    // skipped above, so autoincrement keys continue after the last one used instead of being
    // handed out again.
    ExecutaSQL("delete from " + nome + ";", "LimparBanco");
  }
  // Rebuilds the file so that the emptied pages are given back to the disk. SQLite refuses VACUUM
  // inside a transaction, so this method must be called outside one.
  ExecutaSQL("VACUUM", "LimparBanco");
}

// Loads script.db from the program's folder as one transaction: either the whole script is stored
// or nothing of it. Errors are logged and reported as false, not thrown.
bool TConexao::ImportarScript(std::function<bool()> parar) {
  // Mapped, not read: a store's first load runs to hundreds of megabytes,
  // and the pages already run are let go behind the reading.
  TArquivoMapeado script;
  if (!script.Abrir(PastaExecutavel() + "script.db")) {
    GravarLog(" Importação SQL : script.db não encontrado");
    return false;
  }
  // A view into the mapping, not a copy, so script has to stay open until ExecutarScript returns.
  const std::string_view texto = script.Texto();
  try {
    TTransacaoSQL transacao(conector_);
    std::vector<TFalhaScript> falhas;
    TOpcoesScript opcoes;
    opcoes.RecusarAnexar = true;
    // The import is undone as a whole on a failure, so running the remaining statements would be
    // wasted work.
    opcoes.PararNoErro = true;
    // The script is data: it fills the server's tables and nothing else;
    // the terminal's own tables it may not even read.
    opcoes.SoDados = true;
    opcoes.Regras.TabelasProtegidas = {"zub_pdv", "sincronizacao", "condicional_close"};
    opcoes.Parar = std::move(parar);
    // Called with the position reached, so that the mapping can release what lies before it.
    opcoes.AoAvancar = [&script](size_t ate) { script.Avancar(ate); };
    if (!ExecutarScript(conector_, texto, &falhas, opcoes)) {
      // The statement itself is not logged: the script holds the users' password hashes.
      GravarLog(" Importação SQL : " + (falhas.empty() ? std::string("falha") : falhas.front().Mensagem));
      return false;  // the transaction rolls back
    }
    // Reached only when the script ran to its end; leaving the block by any other way discards the
    // rows.
    transacao.Confirmar();
    return true;
  } catch (const std::exception& e) {
    GravarLog(std::string(" Importação SQL : ") + e.what());
    return false;
  }
}
