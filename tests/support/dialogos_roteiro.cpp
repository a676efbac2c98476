#include "dialogos_roteiro.h"

TDialogosRoteiro::TDialogosRoteiro() { InstalarDialogos(this); }
TDialogosRoteiro::~TDialogosRoteiro() { InstalarDialogos(nullptr); }

void TDialogosRoteiro::Mensagem(TTipoMensagem tipo, const std::string& texto, const std::string& titulo) {
  std::lock_guard l(m_);
  registros_.push_back({tipo, texto, titulo});
}

bool TDialogosRoteiro::Perguntar(const std::string& texto, TTipoMensagem tipo, const std::string& titulo) {
  std::lock_guard l(m_);
  // The log holds Pergunta whatever tipo the caller passed, so Registros can't show which type was
  // asked for.
  registros_.push_back({TTipoMensagem::Pergunta, texto, titulo});
  if (respostas_.empty()) {
    ++semResposta_;
    return false;
  }
  bool r = respostas_.front();
  respostas_.pop_front();
  return r;
}

std::optional<std::string> TDialogosRoteiro::PedirTexto(const std::string& titulo, const std::string& rotulo,
                                                        const std::string& inicial, bool) {
  std::lock_guard l(m_);
  registros_.push_back({TTipoMensagem::Pergunta, rotulo, titulo, inicial});
  if (textos_.empty()) {
    ++semResposta_;
    return std::nullopt;
  }
  auto r = textos_.front();
  textos_.pop_front();
  return r;
}

bool TDialogosRoteiro::TelaRegistrada(const std::string& nomeClasse) const {
  std::lock_guard l(m_);
  return tratadores_.count(nomeClasse) > 0;
}

bool TDialogosRoteiro::AbrirModal(const std::string& nomeClasse, const TJsonObject& argumentos) {
  std::function<void(const TJsonObject&)> f;
  {
    std::lock_guard l(m_);
    modais_.push_back(nomeClasse);
    auto it = tratadores_.find(nomeClasse);
    if (it == tratadores_.end()) return false;
    f = it->second;
  }
  f(argumentos);
  return true;
}

void TDialogosRoteiro::Responder(std::initializer_list<bool> respostas) {
  std::lock_guard l(m_);
  for (bool r : respostas) respostas_.push_back(r);
}

void TDialogosRoteiro::ResponderTexto(std::optional<std::string> resposta) {
  std::lock_guard l(m_);
  textos_.push_back(std::move(resposta));
}

void TDialogosRoteiro::AoAbrir(const std::string& nomeClasse,
                               std::function<void(const TJsonObject&)> tratador) {
  std::lock_guard l(m_);
  tratadores_[nomeClasse] = std::move(tratador);
}

std::vector<TDialogosRoteiro::Registro> TDialogosRoteiro::Registros() const {
  std::lock_guard l(m_);
  return registros_;
}

std::vector<std::string> TDialogosRoteiro::Textos() const {
  std::lock_guard l(m_);
  std::vector<std::string> t;
  for (const auto& r : registros_) t.push_back(r.texto);
  return t;
}

std::string TDialogosRoteiro::Ultimo() const {
  std::lock_guard l(m_);
  return registros_.empty() ? "" : registros_.back().texto;
}

bool TDialogosRoteiro::Mostrou(const std::string& texto) const {
  std::lock_guard l(m_);
  for (const auto& r : registros_)
    if (r.texto == texto) return true;
  return false;
}

int TDialogosRoteiro::PerguntasSemResposta() const {
  std::lock_guard l(m_);
  return semResposta_;
}

std::vector<std::string> TDialogosRoteiro::ModaisAbertos() const {
  std::lock_guard l(m_);
  return modais_;
}

void TDialogosRoteiro::Limpar() {
  // Queued replies and handlers survive: after Responder({true, false}) and one question, the
  // false still answers the next question.
  std::lock_guard l(m_);
  registros_.clear();
  modais_.clear();
  semResposta_ = 0;
}
