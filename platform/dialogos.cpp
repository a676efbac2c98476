/*
 * Keeps the program's current dialog implementation and cursor hooks, both replaceable while it
 * runs. Dialogs are reached through an atomic pointer that starts at the silent object, so it is
 * never null; the hooks are guarded by a mutex.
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
  bool AbrirModal(const std::string&, const std::map<std::string, std::string>&) override { return false; }
};

DialogosSilenciosos silenciosos;
std::atomic<Dialogos*> instalado{&silenciosos};

std::mutex travaCursor;
TGanchosCursor ganchos;

}  // namespace

Dialogos& dialogos() { return *instalado.load(); }

// Null brings the silent one back. The object is not owned and must outlive its installation.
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
    std::lock_guard l(travaCursor);
    // Copied under the lock but called after its release, so a hook may itself use these functions
    // without deadlock.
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
