// The data module: owns the one connection to ./tabela/zub.db (relative to
// the current folder) and the program-wide database lock.
#ifndef CORE_UDM_H
#define CORE_UDM_H

#include <atomic>
#include <memory>
#include <string>

#include "sqlconector.h"

class Tdm {
 public:
  // DataModuleCreate: creates the tabela folder under pastaAtual when missing,
  // notes whether zub.db is new, and sets up the connection without opening
  // it (the first statement opens it).
  explicit Tdm(const std::string& pastaAtual = ".");

  TConectorSQLite& Conector() { return *conector_; }
  const std::string& CaminhoBanco() const { return conector_->Caminho(); }

  // True while the database file did not exist when the module was created
  // (or was empty, or no SQLite file: that one is set aside);
  // the first TConexao of a new file gives it zub_pdv and clears it.
  std::atomic<bool> NovoBanco{false};
  // Set once the program's own tables have been checked in this run.
  std::atomic<bool> EstruturaVerificada{false};

 private:
  std::unique_ptr<TConectorSQLite> conector_;
};

// The program's data module; exists from start-up to the end of the run.
extern Tdm* dm;

// Asks the sync thread for a download on its next pass. Set by every new
// TConexao and TRequisicao and by a few screens; taken by the sync thread.
extern std::atomic<bool> SincronizacaoPendente;
// True on the sync thread: the TConexao and TRequisicao objects it makes for
// its own work do not ask it for another download.
extern thread_local bool ThreadDeSincronizacao;

#endif
