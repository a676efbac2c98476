// Scripted dialogs for tests: every text shown is recorded, questions and
// prompts are answered from lists, and pick dialogs run the handler that the
// test registered under the dialog's class name. Installs itself while alive.
#ifndef TESTS_SUPPORT_DIALOGOS_ROTEIRO_H
#define TESTS_SUPPORT_DIALOGOS_ROTEIRO_H

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dialogos.h"

class TDialogosRoteiro : public Dialogos {
 public:
  struct Registro {
    TTipoMensagem tipo;
    std::string texto;
    std::string titulo;
    std::string inicial;  // a prompt's prefilled text
  };

  TDialogosRoteiro();
  ~TDialogosRoteiro() override;

  void Mensagem(TTipoMensagem tipo, const std::string& texto, const std::string& titulo) override;
  bool Perguntar(const std::string& texto, TTipoMensagem tipo, const std::string& titulo) override;
  std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& rotulo,
                                        const std::string& inicial, bool oculto) override;
  bool AbrirModal(const std::string& nomeClasse, const TJsonObject& argumentos) override;
  // A name given to AoAbrir.
  bool TelaRegistrada(const std::string& nomeClasse) const override;

  // Answers for the next questions (Yes = true); an unanswered question
  // gets No and is recorded as unexpected.
  void Responder(std::initializer_list<bool> respostas);
  void ResponderTexto(std::optional<std::string> resposta);
  void AoAbrir(const std::string& nomeClasse,
               std::function<void(const TJsonObject&)> tratador);

  std::vector<Registro> Registros() const;
  std::vector<std::string> Textos() const;  // every text shown or asked, in order
  std::string Ultimo() const;               // "" when nothing was shown
  bool Mostrou(const std::string& texto) const;
  int PerguntasSemResposta() const;
  std::vector<std::string> ModaisAbertos() const;
  void Limpar();

 private:
  mutable std::mutex m_;
  std::vector<Registro> registros_;
  std::deque<bool> respostas_;
  std::deque<std::optional<std::string>> textos_;
  std::map<std::string, std::function<void(const TJsonObject&)>> tratadores_;
  std::vector<std::string> modais_;
  int semResposta_ = 0;
};

#endif
