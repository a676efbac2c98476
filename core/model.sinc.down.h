// The background synchronisation: one thread that downloads packages of
// changed server rows into the local tables, confirms each package once all
// of it is stored, and uploads the local queue (sincronizacao). Started by
// the login before the operator is verified, it performs the first
// synchronisation instead (initial script, wipe, rebuild, import) and ends.
//
// Use:
//   login        TSincDownload s(token, linhaNoMemo);  s.Iniciar();
//                wait for s.Terminou() while the form keeps processing
//                events; then s.TerminouComErro() ("Aplicação Sera
//                Finalizada") and PrimeiraSincronizacaoConfirmada.
//   main window  sinc = std::make_unique<TSincDownload>(token, rodape);
//                sinc->Iniciar(); ... at close, sinc->Parar() before the
//                session and the data module go away.
//
// The status sink receives every status line with its failure flag (red in
// the footer, white otherwise). It runs on the sync thread, never with the
// database lock held; it must not block: the forms post the line to the
// user-interface thread with a queued call. During an import it receives one
// "Processando: " line per row.
#ifndef CORE_MODEL_SINC_DOWN_H
#define CORE_MODEL_SINC_DOWN_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "jsonObject.h"
#include "jsonpack.h"

class TConexao;
class TGravadorTabela;

// Set when the server has confirmed the first synchronisation ("first");
// the login clears it before starting the thread and reads it after.
extern std::atomic<bool> PrimeiraSincronizacaoConfirmada;

// A fault that tests put in the way of every sync thread: when set, it runs
// on the sync thread with each status text before the text is shown, and
// what it throws ends the pass as an error nobody foresaw would. May be set
// and cleared while a sync thread runs.
void DefinirFalhaDeStatus(std::function<void(const std::string& texto)> falha);

class TSincDownload {
 public:
  using TAoStatus = std::function<void(const std::string& texto, bool falha)>;

  // token: the terminal's remote token (zub_pdv.token_remoto).
  explicit TSincDownload(std::string token, TAoStatus aoStatus = {});
  ~TSincDownload();  // Parar()
  TSincDownload(const TSincDownload&) = delete;
  TSincDownload& operator=(const TSincDownload&) = delete;

  // Starts the thread (once). While the operator is not logged in
  // (TSessao::GetLogado) it runs the first synchronisation and ends;
  // afterwards it runs a pass every 5 seconds until Parar().
  void Iniciar();
  // Asks the thread to stop, wakes its sleep at once and waits until the
  // current step is over (an import stops between two blocks of rows and
  // leaves its package unconfirmed). Safe to call more than once.
  void Parar();
  // Waits for the thread to end by itself; true when it ended in time.
  void Aguardar();
  bool Aguardar(std::chrono::milliseconds limite);
  // The thread was started and its body has returned ("Sincronismo
  // encerrado" was the last line).
  bool Terminou() const;
  // The first synchronisation ended by an error it could not handle.
  bool TerminouComErro() const;
  // The last status text.
  std::string Status() const;

  // One pass on the calling thread, without the sleep (tests and tools;
  // never while the thread runs).
  void ExecutarPasso();

  // ------------------------------------------------ steps of a pass
  // The download; false when it failed (shown in red). After login the
  // package goes to pacote.json in the program folder, mapped into Pacote()
  // until LiberarPacote deletes it; before login the script is saved as
  // script.db there. Both owner-only, and neither left by a failure.
  bool Baixar();
  // Confirms Protocolo() ("first" before login); false on failure.
  bool ConfirmarDownload();
  // Stores rows of one table as the check/insert/update of TConexao would,
  // in one transaction. A row that can never be stored (a constraint or a
  // type the table refuses) is left out and logged to log.txt with its
  // table, key and error, and the others are stored: true. A failure of
  // the disk or the database (full, I/O, busy) stores nothing of them:
  // false, with CausaTransitoria() saying which, and the package is not
  // confirmed.
  bool GravarRegistro(const std::string& tabela, TJsonArray linhas);
  std::string CausaTransitoria() const { return causaTransitoria_; }
  int LinhasRecusadas() const { return linhasRecusadas_; }
  // Imports every table of the package, in blocks of rows with the
  // database lock released between blocks; true when every row was stored
  // and no table was missing.
  bool ImportarPacote();
  // Copies what the imports left in the database's log into its file, on a
  // connection of its own: the program's connection is not held meanwhile.
  void CopiarParaBanco();
  // Downloads the images that produtos_imagem rows name.
  void BaixarImagem(TJsonArray linhas);
  // Posts the queue in id order; an accepted row is deleted.
  void EnviarFila();
  // Checks the saved script, wipes the tables, rebuilds them and imports.
  bool PrimeiraSincronizacao();
  // Creates or widens the tables from the server's definitions.
  bool RecriarTabelas();
  // A table of that name exists; otherwise, with criar, it is created from
  // its definition (the answer is still false for this pass). At most
  // kDefinicoesPorPasso definitions are asked for in one import; the tables
  // past them wait for the next pass.
  static constexpr int kDefinicoesPorPasso = 20;
  bool TabelaLocalExiste(const std::string& tabela, bool criar);
  bool CriarTabela(const std::string& tabela);

  TJsonSincronize& Pacote() { return pacote_; }
  std::string Protocolo() const { return protocolo_; }
  bool TabelasRecriadas() const { return tabelasRecriadas_; }
  bool TabelaFaltando() const { return tabelaFaltando_; }

 private:
  void Executar();  // the thread body
  // One pass with its error handling; false when the thread must end.
  // espera: how long to sleep before the next pass.
  bool Volta(std::chrono::milliseconds& espera);
  void Passo();
  void Mostrar(const std::string& texto, bool falha = false);
  void Dormir(std::chrono::milliseconds tempo);
  bool Parando() const { return parar_.load(); }
  void LiberarPacote();
  bool GravarCaixas(TJsonArray linhas);
  // Rows [de, ate) of a built array or of the package's text handed one at a
  // time to the visitor until it answers false; how many were gone through.
  using TVisitarLinha = std::function<bool(const TMembrosLinha&)>;
  using TLinhas = std::function<int(int de, int ate, const TVisitarLinha&)>;
  // Rows [de, ate) in one transaction, or, with ceder, as many of them as
  // come before another thread asks for the database; feitas: how many.
  bool GravarLinhas(const std::string& tabela, const TLinhas& linhas, int de, int ate, bool ceder, int& feitas);
  bool GravarBloco(const std::string& tabela, const TLinhas& linhas, int de, int ate, bool ceder, bool linhaALinha,
                   int& feitas, int& codigo, std::string& erro);
  // The writer of that table, kept from block to block of an import.
  TGravadorTabela& Gravador(const std::string& tabela);
  struct TSoltarGravador {
    std::unique_ptr<TGravadorTabela>& gravador;
    ~TSoltarGravador();
  };

  std::string token_;
  TAoStatus aoStatus_;

  // Touched only by the thread that runs the passes.
  bool tabelasRecriadas_ = false;
  bool executando_ = true;
  std::string protocolo_;
  bool tabelaFaltando_ = false;
  int linhasRecusadas_ = 0;        // rows of the last package left out
  int definicoesPedidas_ = 0;      // table definitions asked for in this import
  std::string causaTransitoria_;   // why the last package could not be stored
  bool recebeuConteudo_ = false;  // the last download brought a body (not 204)
  bool logadoNoPasso_ = false;
  bool pedidoNoPasso_ = false;     // this pass took SincronizacaoPendente
  std::string falhaDownload_;      // what the last failed download showed
  std::string falhaEstrutura_;     // an index or table the last rebuild could not make
  std::unique_ptr<TConexao> conexao_;
  std::chrono::steady_clock::time_point inicio_;
  TJsonSincronize pacote_;
  std::string arquivoPacote_;      // the file pacote_ was loaded from, deleted with it
  std::unique_ptr<TGravadorTabela> gravador_;

  mutable std::mutex trava_;  // status text, start, end and the sleep
  std::condition_variable acordar_;
  std::string status_;
  std::thread thread_;
  bool iniciado_ = false;
  std::atomic<bool> parar_{false};
  std::atomic<bool> terminou_{false};
  std::atomic<bool> terminouComErro_{false};
};

#endif
