// Supervisor release of a guarded action. The calling screen creates a
// tLiberacao, sets Tipo, Referente (and Hash when it has one), adds the
// detail lines, calls Executar and reads Liberado:
//
//   tLiberacao l;
//   l.Tipo = 2;
//   l.Referente = std::to_string(vendaHibridoId);
//   l.AdicionarLinha("Tipo", "Cancelamento da venda", 15);
//   l.Executar();
//   if (!l.Liberado) return;
//
// The release is granted automatically (the operator's own level allows it
// and no password is demanded; he only confirms), by a supervisor's card or
// user and password at this terminal, or remotely by a supervisor answering
// a request posted to the server. Local and automatic grants are written to
// log_hibrido; a remote grant is kept by the server.
//
// The dialog's behaviour lives here, Qt-free, in TDialogoLiberacao; the
// window (TfrmLiberacao, opened by name through dialogos().AbrirModal) only
// wires its widgets to it through TJanelaLiberacao. Everything runs on the
// user-interface thread except TPermissaoWait.
#ifndef CORE_CONTROLLER_LIBERACAO_H
#define CORE_CONTROLLER_LIBERACAO_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TDialogoLiberacao;

class tLiberacao {
 public:
  // Reads conf.ini [liberacao] tipo (the way last used), puts the line
  // "Loja: " + the store's short name and an empty line into Linhas.
  tLiberacao();
  ~tLiberacao();
  tLiberacao(const tLiberacao&) = delete;
  tLiberacao& operator=(const tLiberacao&) = delete;

  std::string Hash;                 // of the guarded operation, when the caller has one
  bool Liberado = false;            // the result
  std::string Mensagem;             // outcome of a remote request
  bool LiberadoSemDialogo = false;  // the operator's own level allows the action
  std::string Referente;            // as a rule the sale's local id
  std::vector<std::string> Linhas;  // the detail lines, as sent to the server
  std::string Tabela = "vendas";
  uint8_t Tipo = 0;                 // 0 to 11 (GetDescricaoTipo)

  // "Rotulo....: Valor" in the memo (dots up to Largura characters; none
  // when the label is as long or longer), "Rotulo: Valor" in Linhas.
  void AdicionarLinha(const std::string& rotulo, const std::string& valor, int largura);
  void AdicionarLinhaEmBranco();

  // Shows the dialog modally: on its confirmation page when no password is
  // demanded and the operator's level allows the action, else on its
  // credentials page. Liberado is false unless a grant happened in it.
  void Executar();

  // The kind's caption (tipo_liberacao) and key (flag); empty for 7, 8 and
  // any value outside 0 to 11.
  std::string GetDescricaoTipo() const;
  std::string GetNomeTipo() const;

  // The kind's rule for the operator (ModoOperador: sets only
  // LiberadoSemDialogo) or for the credentials typed in the dialog (sets
  // Liberado and writes the log row of a grant).
  void VerificarRegra(bool modoOperador);
  void ValidarUsuario(const std::string& url, const std::string& metodo, bool modoOperador);
  // The level flags of the kinds 4, 5, 6, 7, 9, 10 and 11 for that level.
  bool VerificarNivel(const std::string& nivelId);
  // One row of log_hibrido for this grant.
  void GravarLog(const std::string& liberadorId);

  TDialogoLiberacao& Dialogo() { return *dialogo_; }

 private:
  std::unique_ptr<TDialogoLiberacao> dialogo_;
};

// The request whose dialog Executar is showing (for the window opened by
// name); nullptr outside Executar.
tLiberacao* LiberacaoEmExibicao();

// The server's id of the remote request of this run (empty before the
// server gave one; emptied when a new request starts).
std::string PermissaoPendenteId();

enum class TCampoLiberacao { Cartao, Usuario, Senha, Principal };

// What the dialog's window does for its logic; TfrmLiberacao implements it,
// tests script it. Called on the user-interface thread, except Postar.
class TJanelaLiberacao {
 public:
  virtual ~TJanelaLiberacao() = default;
  // Shows the logic's state again: memo, page, option, fields, waiting
  // panel and which controls are enabled.
  virtual void Atualizar() = 0;
  virtual void Focar(TCampoLiberacao campo) = 0;
  // Ends the modal showing.
  virtual void Fechar() = 0;
  // Runs the screen's messages (posted calls included) until pronto holds.
  virtual void Aguardar(const std::function<bool()>& pronto) = 0;
  // Queues the call to the user-interface thread and returns at once. Any
  // thread may call it.
  virtual void Postar(std::function<void()> chamada) = 0;
};

// The polling thread of a remote release: posts the request, then, from the
// seventh pass on (after six waits of one interval), asks the server about
// it before each wait, until the supervisor answers, a request fails or the
// dialog ends the wait. It touches no control: panel texts go out through
// AoMudarStatus, which must not block.
class TPermissaoWait {
 public:
  TPermissaoWait(std::string corpo, std::chrono::milliseconds intervalo,
                 std::function<void(const std::string&)> aoMudarStatus, std::function<void()> aoTerminar);
  // Ends the wait and waits for the thread.
  ~TPermissaoWait();
  TPermissaoWait(const TPermissaoWait&) = delete;
  TPermissaoWait& operator=(const TPermissaoWait&) = delete;

  void Iniciar();
  // Ends the wait. True when it was still waiting, so that no answer will be
  // taken any more; false when the thread had already ended it.
  bool Encerrar();
  bool Aguardando() const;
  bool Terminou() const { return terminou_; }
  void Esperar();

  // Read after Esperar.
  std::string StatusTexto;    // the last panel text
  std::string Mensagem;       // refusal, failure, or who granted it and how
  bool Liberado = false;
  std::string MeioLiberacao;  // meio_liberacao of a grant

 private:
  void Execute();
  // One status query. A decision (an answer or a failure) is taken only
  // when Encerrar shows the dialog was still waiting.
  void Consultar(const std::string& id);

  std::string corpo_;
  std::chrono::milliseconds intervalo_;
  std::function<void(const std::string&)> aoMudarStatus_;
  std::function<void()> aoTerminar_;
  mutable std::mutex trava_;
  std::condition_variable acordar_;
  bool aguardando_ = true;
  std::atomic<bool> terminou_{false};
  std::thread thread_;
};

// The logic of the release dialog: its memo, option and fields, its two
// pages, the waiting state of a remote request, and the actions "Liberar",
// "Avançar", "Rede" and "Fechar". Owned by its tLiberacao.
class TDialogoLiberacao {
 public:
  explicit TDialogoLiberacao(tLiberacao& liberacao);
  ~TDialogoLiberacao();

  std::vector<std::string> Memo;  // the detail memo
  bool OpcaoCartao = false;       // card option checked (else user and password)
  std::string Cartao;             // what the card reader typed
  std::string Usuario;
  std::string Senha;
  std::string StatusEspera;       // the waiting panel's line
  // The wait between two passes of the polling thread.
  std::chrono::milliseconds IntervaloEspera{1000};

  bool Exibido() const { return exibido_; }
  bool PaginaConfirmacao() const { return confirmacao_; }
  bool Aguardando() const { return aguardando_; }
  tLiberacao& Liberacao() { return liberacao_; }

  // The window attaches itself when created and detaches (nullptr) when it
  // goes away.
  void Ligar(TJanelaLiberacao* janela);

  void FormShow();
  // The radio option changed: empties the fields and, once shown, focuses
  // the card or the user field.
  void TrocarOpcao(bool cartao);
  void acAvancarExecute();
  void acLIberacaoExecute();
  void acRedeExecute();
  void acFecharExecute();
  // Ends a remote wait; the request is cancelled on the server once the
  // thread has finished and its id is known, then the dialog closes.
  void CancelarPermissao();
  // Writes conf.ini [liberacao] tipo; a failure is ignored.
  void FormCloseQuery();

 private:
  friend class tLiberacao;
  void Atualizar();
  void Focar(TCampoLiberacao campo);
  void FecharJanela();
  void ApagarSegredos();
  void EnviarCancelamento();
  std::string CorpoRequisicao();

  tLiberacao& liberacao_;
  TJanelaLiberacao* janela_ = nullptr;
  bool exibido_ = false;
  bool confirmacao_ = false;
  bool aguardando_ = false;
  bool cancelado_ = false;         // the operator ended the wait before an answer
  bool fecharAoTerminar_ = false;  // Esc came while the thread was finishing
  std::unique_ptr<TPermissaoWait> espera_;
};

#endif
