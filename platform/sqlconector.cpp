#include "sqlconector.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <thread>
#include <cstring>

#include "formatacao.h"

namespace {

// ansi_lower(text): lower case that also maps the accented capitals of
// Portuguese (SQLite's lower() and LIKE fold ASCII only), so searches can
// match "AÇÚCAR" when "açúcar" is typed. Null stays null.
void FuncaoAnsiLower(sqlite3_context* contexto, int, sqlite3_value** argumentos) {
  if (sqlite3_value_type(argumentos[0]) == SQLITE_NULL) {
    sqlite3_result_null(contexto);
    return;
  }
  // The text is asked for before its length, as SQLite requires: the conversion to UTF-8 may
  // change the byte count. A null here means memory ran out, since SQL nulls were handled above.
  const char* texto = reinterpret_cast<const char*>(sqlite3_value_text(argumentos[0]));
  if (!texto) {
    sqlite3_result_error_nomem(contexto);
    return;
  }
  std::string minusculo = AnsiLowerCase(std::string_view(texto, sqlite3_value_bytes(argumentos[0])));
  // SQLITE_TRANSIENT makes SQLite take its own copy, as the string dies on return.
  sqlite3_result_text(contexto, minusculo.data(), static_cast<int>(minusculo.size()), SQLITE_TRANSIENT);
}

}  // namespace

TConectorSQLite::TConectorSQLite(std::string caminho) : caminho_(std::move(caminho)) {}

TConectorSQLite::~TConectorSQLite() { Fechar(); }

sqlite3* TConectorSQLite::Handle() {
  auto trava = Travar();
  if (db_) return db_;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(caminho_.c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw ESQL("Não foi possível abrir o banco " + caminho_ + ": " + msg, rc);
  }
  // Another process (a technician's sqlite3 shell) may hold the file for a
  // moment; wait for it instead of failing the operation.
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 1);
  // No commit of this connection copies the log into the database file: a
  // checkpoint run by the screen's next commit after an import would hold
  // the program's lock for as long as copying the whole import takes. The
  // sync copies it on a connection of its own, without the lock, after
  // each pass.
  sqlite3_wal_autocheckpoint(db, 0);
  // A product search reads rows spread over the whole products table, a
  // few thousand pages: SQLite's default cache (2 MB) would read them from
  // the file again at every search.
  sqlite3_exec(db, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
  sqlite3_create_function(db, "ansi_lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                          FuncaoAnsiLower, nullptr, nullptr);
  db_ = db;
  return db_;
}

void TConectorSQLite::Fechar() {
  auto trava = Travar();
  if (db_) {
    // The v2 form accepts statements not yet finalised and frees the connection after the last of
    // them. A later Handle opens the file again.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

void TConectorSQLite::CederAVez() {
  // Leaves a gap for threads waiting on the connection, and gives up after 100 sleeps of 50
  // microseconds, at least 5 ms in total.
  for (int i = 0; i < 100 && esperando_.load() > 0; ++i) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void TConectorSQLite::Executar(std::string_view sql) {
  std::vector<TFalhaScript> falhas;
  TOpcoesScript opcoes;
  opcoes.PararNoErro = true;
  // Statements that ran before the failing one keep their effect unless a transaction surrounds
  // the call.
  if (!ExecutarScript(*this, sql, &falhas, opcoes))
    throw ESQL(falhas.empty() ? "Falha ao executar" : falhas.front().Mensagem,
               falhas.empty() ? 0 : falhas.front().Codigo);
}

// ----------------------------------------------------------- transactions

TTransacaoSQL::TTransacaoSQL(TConectorSQLite& c) : c_(c), trava_(c.Travar()) {
  // IMMEDIATE takes the write lock up front, so a busy file shows here and not halfway through the
  // work. A second level gets the savepoint pdv_sp1, a third pdv_sp2. The depth rises only after
  // the command worked, because a constructor that throws runs no destructor to lower it again.
  // The connection lock is held until the object dies, keeping other threads' statements out of
  // the transaction.
  if (c_.profundidade_ == 0) {
    c_.Executar("BEGIN IMMEDIATE");
  } else {
    ponto_ = "pdv_sp" + std::to_string(c_.profundidade_);
    c_.Executar("SAVEPOINT " + ponto_);
  }
  ++c_.profundidade_;
}

void TTransacaoSQL::Confirmar() {
  if (!ativa_) return;
  if (ponto_.empty())
    c_.Executar("COMMIT");
  else
    c_.Executar("RELEASE " + ponto_);
  // Reached only if the command worked. When COMMIT raises, the transaction stays active and the
  // destructor rolls it back.
  ativa_ = false;
  --c_.profundidade_;
}

TTransacaoSQL::~TTransacaoSQL() {
  if (!ativa_) return;
  --c_.profundidade_;
  try {
    if (ponto_.empty()) {
      c_.Executar("ROLLBACK");
    } else {
      // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE takes it
      // off.
      c_.Executar("ROLLBACK TO " + ponto_);
      c_.Executar("RELEASE " + ponto_);
    }
  } catch (...) {
    // SQLite may already have rolled back on its own (a full disk, for
    // example); there is nothing left to undo.
  }
}

void ComTransacao(TConectorSQLite& c, const std::function<void()>& fn) {
  TTransacaoSQL t(c);
  // If fn raises, Confirmar is skipped and t undoes the work as it leaves scope.
  fn();
  t.Confirmar();
}

// ----------------------------------------------------------------- script

namespace {

int AutorizadorSemAnexar(void*, int acao, const char*, const char*, const char*, const char*) {
  // SQLite asks while preparing a statement, so a refused one never starts to run.
  return (acao == SQLITE_ATTACH || acao == SQLITE_DETACH) ? SQLITE_DENY : SQLITE_OK;
}

bool NaLista(const std::vector<std::string>& lista, std::string_view nome) {
  for (const auto& n : lista)
    if (SameText(n, nome)) return true;
  return false;
}

bool TabelaDoSqlite(std::string_view t) {
  return t.size() >= 7 && SameText(t.substr(0, 7), "sqlite_");
}

// The state of one data-only run: the rules and the first refusal, which
// the failure message names.
struct TAutorizacaoDados {
  const TRegrasScript* regras;
  std::string recusa;
};

// Decides what a data-only script may do. SQLite calls it for each action while preparing a
// statement, and whatever has no case here, such as DROP, ALTER or creating a trigger, is refused
// by the default. What a1 and a2 hold depends on the action: the table comes first for a write,
// second for an index, and a function's name comes second. Null arguments are read as empty text.
int AutorizadorSoDados(void* p, int acao, const char* a1, const char* a2, const char*, const char* gatilho) {
  auto* aut = static_cast<TAutorizacaoDados*>(p);
  const TRegrasScript& r = *aut->regras;
  const std::string_view x = a1 ? a1 : "", y = a2 ? a2 : "";
  auto recusar = [&](const std::string& motivo) {
    // Keeps the first reason, the one nearest the cause.
    if (aut->recusa.empty()) aut->recusa = motivo;
    return SQLITE_DENY;
  };
  auto protegida = [&](std::string_view tabela) { return NaLista(r.TabelasProtegidas, tabela); };
  switch (acao) {
    case SQLITE_CREATE_TABLE:
      if (protegida(x) || TabelaDoSqlite(x)) return recusar("criação da tabela " + std::string(x));
      return SQLITE_OK;
    case SQLITE_CREATE_INDEX:
      if (protegida(y) || TabelaDoSqlite(y)) return recusar("índice na tabela " + std::string(y));
      return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      if (TabelaDoSqlite(x)) {
        // CREATE records the new table in the schema itself; nothing else may.
        if (acao != SQLITE_DELETE && gatilho == nullptr && SameText(x, "sqlite_master")) return SQLITE_OK;
        return recusar("escrita em " + std::string(x));
      }
      if (protegida(x)) return recusar("escrita na tabela " + std::string(x));
      // Protected columns are listed as "tabela.coluna". SQLite asks once for each column an
      // UPDATE sets, so one protected column refuses the whole statement.
      if (acao == SQLITE_UPDATE && NaLista(r.ColunasProtegidas, std::string(x) + "." + std::string(y)))
        return recusar("alteração de " + std::string(x) + "." + std::string(y));
      if (acao == SQLITE_DELETE && NaLista(r.TabelasSemApagar, x)) return recusar("exclusão em " + std::string(x));
      return SQLITE_OK;
    case SQLITE_READ:
      if (protegida(x)) return recusar("leitura da tabela " + std::string(x));
      return SQLITE_OK;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
    case SQLITE_REINDEX:  // rebuilding an index changes no data
      return SQLITE_OK;
    case SQLITE_FUNCTION: {
      static const char* const proibidas[] = {"load_extension", "readfile", "writefile", "edit", "fts3_tokenizer",
                                              "zipfile", "sqlar_compress", "sqlar_uncompress"};
      for (const char* f : proibidas)
        if (SameText(y, f)) return recusar("função " + std::string(y));
      return SQLITE_OK;
    }
    case SQLITE_PRAGMA: return recusar("PRAGMA " + std::string(x));
    case SQLITE_TRANSACTION:
    // A script that could commit or roll back would end the transaction its caller may have opened
    // around it.
    case SQLITE_SAVEPOINT: return recusar("controle de transação");
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return recusar("ATTACH/DETACH");
    default: return recusar("comando não permitido (código " + std::to_string(acao) + ")");
  }
}

// VACUUM has no authorizer code of its own.
bool EhVacuum(std::string_view comando) {
  size_t i = 0;
  while (i < comando.size()) {
    if (std::isspace(static_cast<unsigned char>(comando[i]))) {
      ++i;
    } else if (comando.substr(i, 2) == "--") {
      while (i < comando.size() && comando[i] != '\n') ++i;
    } else if (comando.substr(i, 2) == "/*") {
      size_t f = comando.find("*/", i + 2);
      i = f == std::string_view::npos ? comando.size() : f + 2;
    } else {
      break;
    }
  }
  return comando.size() - i >= 6 && SameText(comando.substr(i, 6), "vacuum");
}

bool SoEspacosOuComentarios(const char* p) {
  // Such a piece has nothing to run. An unclosed comment goes to the end of the string, and the
  // test before the last step of 2 keeps p from passing the terminator.
  while (*p) {
    if (std::isspace(static_cast<unsigned char>(*p)) || *p == ';') {
      ++p;
    } else if (p[0] == '-' && p[1] == '-') {
      while (*p && *p != '\n') ++p;
    } else if (p[0] == '/' && p[1] == '*') {
      p += 2;
      while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
      if (*p) p += 2;
    } else {
      return false;
    }
  }
  return true;
}

// Between two looks at the stop flag SQLite runs this many steps of its
// machine: well under a millisecond.
constexpr int kPassosEntreConsultas = 10000;

// A non-zero answer makes SQLite abort the running statement with SQLITE_INTERRUPT.
int ConsultarParada(void* p) { return (*static_cast<const std::function<bool()>*>(p))() ? 1 : 0; }

const char* const kScriptInterrompido = "importação interrompida";

// fn gets each statement and the offset just after it.
void ParaCadaComando(std::string_view sql, const std::function<bool(std::string&&, size_t)>& fn);

}  // namespace

bool ExecutarScript(TConectorSQLite& c, std::string_view sql, std::vector<TFalhaScript>* falhas,
                    const TOpcoesScript& opcoes) {
  auto trava = c.Travar();
  sqlite3* db;
  try {
    db = c.Handle();
  } catch (const ESQL& e) {
    if (falhas) falhas->push_back({e.what(), std::string(sql)});
    return false;
  }
  TAutorizacaoDados autorizacao{&opcoes.Regras, {}};
  if (opcoes.SoDados)
    sqlite3_set_authorizer(db, AutorizadorSoDados, &autorizacao);
  else if (opcoes.RecusarAnexar)
    sqlite3_set_authorizer(db, AutorizadorSemAnexar, nullptr);
  struct TDesligar {
    sqlite3* db;
    bool ligado;
    ~TDesligar() {
      if (ligado) sqlite3_set_authorizer(db, nullptr, nullptr);
    }
  } desligar{db, opcoes.SoDados || opcoes.RecusarAnexar};
  struct TSemConsulta {
    sqlite3* db;
    bool ligado;
    ~TSemConsulta() {
      if (ligado) sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
  } semConsulta{db, static_cast<bool>(opcoes.Parar)};
  if (opcoes.Parar) {
    auto* parar = const_cast<std::function<bool()>*>(&opcoes.Parar);
    sqlite3_progress_handler(db, kPassosEntreConsultas, ConsultarParada, parar);
  }
  bool ok = true;
  ParaCadaComando(sql, [&](std::string&& comando, size_t lido) {
    if (opcoes.AoAvancar) opcoes.AoAvancar(lido);
    if (SoEspacosOuComentarios(comando.c_str())) return true;
    if (opcoes.Parar && opcoes.Parar()) {
      if (falhas) falhas->push_back({kScriptInterrompido, "", SQLITE_INTERRUPT});
      ok = false;
      return false;
    }
    if (opcoes.SoDados && EhVacuum(comando)) {
      if (falhas) falhas->push_back({"comando recusado: VACUUM", comando});
      ok = false;
      return !opcoes.PararNoErro;
    }
    autorizacao.recusa.clear();
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, comando.c_str(), static_cast<int>(comando.size()), &st, nullptr);
    if (rc == SQLITE_OK && st) {
      do {
        rc = sqlite3_step(st);
      } while (rc == SQLITE_ROW);
      if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
      const bool interrompido = (rc & 0xFF) == SQLITE_INTERRUPT && opcoes.Parar;
      std::string mensagem = interrompido ? kScriptInterrompido : sqlite3_errmsg(db);
      if (!autorizacao.recusa.empty()) mensagem = "comando recusado: " + autorizacao.recusa + " (" + mensagem + ")";
      if (falhas) falhas->push_back({mensagem, comando, rc});
      ok = false;
    }
    sqlite3_finalize(st);
    if ((rc & 0xFF) == SQLITE_INTERRUPT && opcoes.Parar) return false;
    return ok || !opcoes.PararNoErro;
  });
  return ok;
}

namespace {

// Hands each statement of the script to fn as soon as it is read (the
// script is never split whole first); fn returns false to end the walk.
void ParaCadaComando(std::string_view sql, const std::function<bool(std::string&&, size_t)>& fn) {
  std::string atual;
  size_t i = 0, n = sql.size();
  bool seguir = true;
  auto fechar = [&](bool forcar) {
    std::string t = atual;
    if (!forcar && !sqlite3_complete(t.c_str())) return false;  // a trigger body goes on
    size_t a = t.find_first_not_of(" \t\r\n;");
    if (a != std::string::npos) {
      size_t b = t.find_last_not_of(" \t\r\n");
      if (t[b] == ';') --b;
      seguir = fn(t.substr(a, b - a + 1), i);
    }
    atual.clear();
    return true;
  };
  while (i < n && seguir) {
    char ch = sql[i];
    if (ch == '\'' || ch == '"' || ch == '`' || ch == '[') {
      char fim = ch == '[' ? ']' : ch;
      atual += ch;
      ++i;
      while (i < n) {
        atual += sql[i];
        if (sql[i] == fim) {
          if (fim != ']' && i + 1 < n && sql[i + 1] == fim) {  // doubled quote
            atual += sql[++i];
          } else {
            ++i;
            break;
          }
        }
        ++i;
      }
    } else if (ch == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') atual += sql[i++];
    } else if (ch == '/' && i + 1 < n && sql[i + 1] == '*') {
      size_t f = sql.find("*/", i + 2);
      size_t ate = f == std::string_view::npos ? n : f + 2;
      atual.append(sql.substr(i, ate - i));
      i = ate;
    } else if (ch == ';') {
      atual += ch;
      ++i;
      fechar(false);
    } else {
      atual += ch;
      ++i;
    }
  }
  if (seguir) fechar(true);
}

}  // namespace

std::vector<std::string> SepararComandos(std::string_view sql) {
  std::vector<std::string> comandos;
  ParaCadaComando(sql, [&comandos](std::string&& c, size_t) {
    comandos.push_back(std::move(c));
    return true;
  });
  return comandos;
}

std::string QuotedStr(std::string_view texto) {
  std::string s;
  s.reserve(texto.size() + 2);
  s += '\'';
  for (char ch : texto) {
    // Doubles each quote inside the text, so D'água becomes 'D''água' and the literal does not end
    // early.
    if (ch == '\'') s += '\'';
    s += ch;
  }
  s += '\'';
  return s;
}

bool NomeSQLValido(std::string_view nome) {
  if (nome.empty()) return false;
  // Plain ASCII ranges, so the result does not depend on the locale: "itens_2" passes, while
  // "2itens", "preço" and an empty name fail.
  auto letra = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; };
  if (!letra(nome[0])) return false;
  for (char ch : nome)
    if (!letra(ch) && !(ch >= '0' && ch <= '9')) return false;
  return true;
}
