// How the logic talks to the operator. The Qt program installs the message-box
// implementation at start-up; tests install TDialogosRoteiro, which records
// every text shown and answers from a list.
#ifndef PLATFORM_DIALOGOS_H
#define PLATFORM_DIALOGOS_H

#include <exception>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "jsonpack.h"

enum class TTipoMensagem { Erro, Informacao, Aviso, Pergunta };

// Asks that the running action end without anything more shown. Every
// action handler catches it silently.
struct EAbortar : std::exception {
  const char* what() const noexcept override { return "Operação abortada"; }
};

class Dialogos {
 public:
  virtual ~Dialogos() = default;
  // A message box with an OK button. An empty title uses the program's own.
  virtual void Mensagem(TTipoMensagem tipo, const std::string& texto, const std::string& titulo = "") = 0;
  // Yes/No question; true for Yes. tipo chooses the icon (Pergunta or Aviso).
  virtual bool Perguntar(const std::string& texto, TTipoMensagem tipo = TTipoMensagem::Pergunta,
                         const std::string& titulo = "") = 0;
  // A one-line input; nullopt when cancelled. Oculto hides what is typed.
  virtual std::optional<std::string> PedirTexto(const std::string& titulo, const std::string& rotulo,
                                                const std::string& inicial = "", bool oculto = false) = 0;
  // Opens a pick dialog (or another modal screen) by its class name, e.g.
  // "TfrmDefinirTabelaPreco"; the screen hands its choice back through the
  // session's RetornoId / RetornoComplemento. False when no such screen exists.
  // The arguments keep their types: ids as integers, flags as Booleans, texts
  // as texts, lists and records as JSON arrays and objects.
  virtual bool AbrirModal(const std::string& nomeClasse, const TJsonObject& argumentos = {}) = 0;
  // Whether AbrirModal has a screen of that name (the actions that open it
  // stay disabled until then).
  virtual bool TelaRegistrada(const std::string& nomeClasse) const { (void)nomeClasse; return false; }

  void Erro(const std::string& t) { Mensagem(TTipoMensagem::Erro, t); }
  void Informacao(const std::string& t) { Mensagem(TTipoMensagem::Informacao, t); }
  void Aviso(const std::string& t) { Mensagem(TTipoMensagem::Aviso, t); }
};

// A screen's named argument read with its type. A missing argument, or one of
// another type, reads as the default (objects and arrays as empty ones; they
// are copies, so the screen may change them freely).
std::string ArgumentoTexto(const TJsonObject& argumentos, std::string_view nome);
int64_t ArgumentoId(const TJsonObject& argumentos, std::string_view nome, int64_t padrao = 0);
// An id argument in decimal, for the screens that keep ids as text; "" when
// missing or not an integer.
std::string ArgumentoIdTexto(const TJsonObject& argumentos, std::string_view nome);
double ArgumentoValor(const TJsonObject& argumentos, std::string_view nome, double padrao = 0);
bool ArgumentoFlag(const TJsonObject& argumentos, std::string_view nome);
TJsonObject ArgumentoObjeto(const TJsonObject& argumentos, std::string_view nome);
TJsonArray ArgumentoArray(const TJsonObject& argumentos, std::string_view nome);

// The installed implementation; a silent one that answers No until a real one
// is installed (so a background thread can never block on a dialog).
Dialogos& dialogos();
void InstalarDialogos(Dialogos* d);

// Shows the message in an error box (OK) and ends the current action.
[[noreturn]] void MostrarErroAbortar(const std::string& mensagem);

// The screen cursor, for the wait cursor of long operations; the Qt program
// installs the hooks. Cursor numbers follow the platform's: 0 default,
// -11 hourglass. Safe to call from any thread (the Qt hooks post to the
// user-interface thread).
struct TGanchosCursor {
  std::function<int()> atual;
  std::function<void(int)> definir;
};
void InstalarGanchosCursor(TGanchosCursor g);
int CursorAtual();
void DefinirCursorTela(int cursor);

#endif
