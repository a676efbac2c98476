// The one connection to the local SQLite database, with the program-wide
// recursive lock that serialises every statement, script and
// open-read-close sequence between the user-interface thread and the sync
// thread. The file is opened by the first statement, not by the constructor.
#ifndef PLATFORM_SQLCONECTOR_H
#define PLATFORM_SQLCONECTOR_H

#include <atomic>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

struct ESQL : std::runtime_error {
  explicit ESQL(const std::string& msg, int codigo = 0) : std::runtime_error(msg), Codigo(codigo) {}
  int Codigo;
};

class TConectorSQLite {
 public:
  explicit TConectorSQLite(std::string caminho);
  ~TConectorSQLite();
  TConectorSQLite(const TConectorSQLite&) = delete;
  TConectorSQLite& operator=(const TConectorSQLite&) = delete;

  const std::string& Caminho() const { return caminho_; }
  std::unique_lock<std::recursive_mutex> Travar() {
    ++esperando_;
    std::unique_lock trava(trava_);
    --esperando_;
    return trava;
  }
  // For a long series of transactions (an import), called between two of
  // them without the lock: a thread that waits for the lock takes it
  // before the series goes on (the lock is not fair: released and taken
  // again at once, it would stay with the series). Waits a few
  // milliseconds at most.
  void CederAVez();
  // Some thread waits for the lock now.
  bool HaQuemEspere() const { return esperando_.load(std::memory_order_relaxed) > 0; }

  // The open handle; opens the file on first use. Call with the lock held.
  sqlite3* Handle();
  bool Aberto() const { return db_ != nullptr; }
  void Fechar();

  // Runs one or several statements, stopping at the first failure, which is
  // raised as ESQL. No parameters.
  void Executar(std::string_view sql);

  // Whether a transaction opened by ComTransacao is in progress.
  int ProfundidadeTransacao() const { return profundidade_; }

 private:
  friend class TTransacaoSQL;
  std::string caminho_;
  sqlite3* db_ = nullptr;
  std::recursive_mutex trava_;
  std::atomic<int> esperando_{0};
  int profundidade_ = 0;
};

// Holds the lock and one transaction from construction to Confirmar(); a
// transaction not confirmed is rolled back by the destructor. Nested ones
// become savepoints of the outer transaction.
class TTransacaoSQL {
 public:
  explicit TTransacaoSQL(TConectorSQLite& c);
  ~TTransacaoSQL();
  TTransacaoSQL(const TTransacaoSQL&) = delete;
  TTransacaoSQL& operator=(const TTransacaoSQL&) = delete;
  void Confirmar();

 private:
  TConectorSQLite& c_;
  std::unique_lock<std::recursive_mutex> trava_;
  std::string ponto_;
  bool ativa_ = true;
};

// Runs fn inside one transaction: all of it or nothing. Exceptions pass.
void ComTransacao(TConectorSQLite& c, const std::function<void()>& fn);

// What a script from outside may do once SoDados is set: create tables and
// indexes and read and write rows, nothing else. Refused: triggers, views,
// virtual and temporary tables, DROP and ALTER, PRAGMA, transaction control
// and savepoints, ATTACH and DETACH, ANALYZE, VACUUM,
// load_extension and the file functions, any write to SQLite's own tables
// beyond what CREATE does, and every statement that touches a table of
// TabelasProtegidas; Colunas protegidas (as "tabela.coluna") may not be
// updated, and rows of TabelasSemApagar may not be deleted. Names are
// compared without letter case.
struct TRegrasScript {
  std::vector<std::string> TabelasProtegidas;
  std::vector<std::string> ColunasProtegidas;
  std::vector<std::string> TabelasSemApagar;
};

struct TOpcoesScript {
  bool RecusarAnexar = false;  // refuse ATTACH and DETACH while it runs
  bool PararNoErro = false;    // stop at the first failing statement
  bool SoDados = false;        // the rules of Regras (implies RecusarAnexar)
  TRegrasScript Regras;
  // Asked between statements and, inside a long one, every few thousand
  // steps of SQLite's machine: true stops the run at once (a failure with
  // SQLITE_INTERRUPT), so a stop waits for no statement to end.
  std::function<bool()> Parar;
  // Told, after each statement, how far into the script the run has read.
  std::function<void(size_t)> AoAvancar;
};

struct TFalhaScript {
  std::string Mensagem;
  std::string Comando;
  int Codigo = 0;  // SQLite's result code, 0 when the statement did not run
};

// Script runner: statements separated by ";" outside quotes and comments,
// each run in turn under the lock (one lock for the whole script). A failing
// statement is recorded and the next one runs, unless PararNoErro. Returns
// true when every statement ran.
bool ExecutarScript(TConectorSQLite& c, std::string_view sql, std::vector<TFalhaScript>* falhas = nullptr,
                    const TOpcoesScript& opcoes = {});

// Splits a script into its statements (used where a caller must look at each
// one, for example to refuse some kinds).
std::vector<std::string> SepararComandos(std::string_view sql);

// SQL text literal: single quotes, inner quotes doubled.
std::string QuotedStr(std::string_view texto);

// True when the name may be used as a table or column name in a statement.
bool NomeSQLValido(std::string_view nome);

#endif
