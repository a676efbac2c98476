/*
 * Routes the logic's questions and cursor changes to whatever the program installed, and reads a
 * screen's typed arguments. The installed dialog is one atomic pointer; the two cursor hooks share
 * a mutex. Each Argumento function checks the JSON type first, so a value of another type reads as
 * the default instead of being converted.
 */
#include "dialogos.h"

#include <atomic>
#include <mutex>

namespace {

class DialogosSilenciosos : public Dialogos {
 public:
  void Mensagem(TTipoMensagem, const std::string&, const std::string&) override {}
  bool Perguntar(const std::string&, TTipoMensagem, const std::string&) override { return false; }
  std::optional<std::string> PedirTexto(const std::string&, const std::string&, const std::string&,
                                        bool) override {
    return std::nullopt;
  }
  bool AbrirModal(const std::string&, const TJsonObject&) override { return false; }
};

DialogosSilenciosos silenciosos;
// Points to an object that is not owned here: an implementation must outlive its installation, and
// InstalarDialogos(nullptr) brings the silent one back.
std::atomic<Dialogos*> instalado{&silenciosos};

std::mutex travaCursor;
TGanchosCursor ganchos;

}  // namespace

std::string ArgumentoTexto(const TJsonObject& argumentos, std::string_view nome) {
  TJsonValor v = argumentos.Ler(nome);
  return v.IsString() ? v.AsString() : "";
}

int64_t ArgumentoId(const TJsonObject& argumentos, std::string_view nome, int64_t padrao) {
  TJsonValor v = argumentos.Ler(nome);
  return v.IsInteger() ? v.AsInteger() : padrao;
}

std::string ArgumentoIdTexto(const TJsonObject& argumentos, std::string_view nome) {
  TJsonValor v = argumentos.Ler(nome);
  return v.IsInteger() ? std::to_string(v.AsInteger()) : "";
}

double ArgumentoValor(const TJsonObject& argumentos, std::string_view nome, double padrao) {
  TJsonValor v = argumentos.Ler(nome);
  return v.IsNumber() ? v.AsNumber() : padrao;
}

bool ArgumentoFlag(const TJsonObject& argumentos, std::string_view nome) {
  TJsonValor v = argumentos.Ler(nome);
  return v.IsBoolean() && v.AsBoolean();
}

TJsonObject ArgumentoObjeto(const TJsonObject& argumentos, std::string_view nome) {
  TJsonValor v = argumentos.Ler(nome);
  return v.IsObject() ? v.AsObject().Clonar() : TJsonObject();
}

TJsonArray ArgumentoArray(const TJsonObject& argumentos, std::string_view nome) {
  TJsonValor v = argumentos.Ler(nome);
  return v.IsArray() ? v.AsArray().Clonar() : TJsonArray();
}

Dialogos& dialogos() { return *instalado.load(); }

void InstalarDialogos(Dialogos* d) { instalado.store(d ? d : &silenciosos); }

void MostrarErroAbortar(const std::string& mensagem) {
  dialogos().Erro(mensagem);
  throw EAbortar();
}

void InstalarGanchosCursor(TGanchosCursor g) {
  std::lock_guard l(travaCursor);
  ganchos = std::move(g);
}

int CursorAtual() {
  std::function<int()> f;
  {
    // The hook is copied under the lock and called after it is released, so a slow hook does not
    // hold up other threads, and one that calls back into these functions does not deadlock on
    // travaCursor.
    std::lock_guard l(travaCursor);
    f = ganchos.atual;
  }
  return f ? f() : 0;
}

void DefinirCursorTela(int cursor) {
  std::function<void(int)> f;
  {
    std::lock_guard l(travaCursor);
    f = ganchos.definir;
  }
  if (f) f(cursor);
}
