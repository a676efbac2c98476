#include "jsonpacote.h"

#include <simdjson.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "formatacao.h"

namespace {

using jsonpack::Valor;

// Rows lie three levels down (the object, the tables, the table's array).
constexpr int kNivelDasLinhas = 3;
// How often, in bytes of text, the reading reports how far it got.
constexpr size_t kPassoAvanco = size_t{8} << 20;
// A text at least this long has its rows checked on a second thread.
constexpr size_t kTextoVerificadoAParte = size_t{1} << 20;
constexpr size_t kLinhasPorLote = 256;
// How many blocks of rows the reading may be ahead of their check: the
// pages it has read are let go only once checked, so this bounds them.
constexpr size_t kLotesAdiante = 8;

// These four are the whole of JSON's whitespace. std::isspace would also let through form feeds
// and vertical tabs, and depends on the locale.
bool Espaco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* PularEspaco(const char* p, const char* fim) {
  while (p < fim && Espaco(*p)) ++p;
  return p;
}

// p at the opening quote: just past the closing one, or nullptr.
const char* FimTexto(const char* p, const char* fim) {
  ++p;
  for (;;) {
    const void* q = std::memchr(p, '"', static_cast<size_t>(fim - p));
    if (!q) return nullptr;
    const char* aspas = static_cast<const char*>(q);
    size_t barras = 0;
    // A quote closes the text only after an even number of backslashes. One backslash escapes the
    // quote, so the search goes on; two are an escaped backslash, so the quote after them closes.
    for (const char* b = aspas; b > p && b[-1] == '\\'; --b) ++barras;
    if (barras % 2 == 0) return aspas + 1;
    p = aspas + 1;
  }
}

// Kinds of byte inside a value that the skipping looks at.
enum : unsigned char { kOutro, kAspas, kAbre, kFecha, kFimEscalar };

// Bytes not set here stay 0, which means kOutro only as long as that is the first enumerator.
struct TClasses {
  unsigned char c[256] = {};
  constexpr TClasses() {
    c[static_cast<unsigned char>('"')] = kAspas;
    c[static_cast<unsigned char>('{')] = kAbre;
    c[static_cast<unsigned char>('[')] = kAbre;
    c[static_cast<unsigned char>('}')] = kFecha;
    c[static_cast<unsigned char>(']')] = kFecha;
  }
};
constexpr TClasses kClasses;

// Just past the value that starts at p (not checked beyond its extent: the
// caller parses it), or nullptr with the reason.
const char* FimValor(const char* p, const char* fim, int nivel, std::string& erro) {
  if (p >= fim) {
    erro = "valor esperado no fim do texto";
    return nullptr;
  }
  if (*p == '"') {
    const char* q = FimTexto(p, fim);
    if (!q) erro = "texto sem fim";
    return q;
  }
  // A scalar runs up to the next separator, closing bracket or space. A missing value, as after
  // the comma in [1,], gives an empty extent, which the caller's parse then refuses.
  if (*p != '{' && *p != '[') {
    while (p < fim && *p != ',' && *p != '}' && *p != ']' && !Espaco(*p)) ++p;
    return p;
  }
  int profundidade = 0;
  while (p < fim) {
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    switch (kClasses.c[static_cast<unsigned char>(*p)]) {
      case kAspas:
        p = FimTexto(p, fim);
        if (!p) {
          erro = "texto sem fim";
          return nullptr;
        }
        // FimTexto has already moved past the closing quote, so the increment below must be
        // skipped. Jumping over whole texts also keeps brackets inside them out of the count.
        continue;
      case kAbre:
        // Each piece is parsed on its own and its parser counts depth from zero, so the levels
        // around it are added here. For a row, nivel is 3: 509 open brackets reach 512 and pass,
        // the 510th is refused.
        if (nivel + ++profundidade > jsonpack::kProfundidadeMaxima) {
          erro = "JSON com mais de " + std::to_string(jsonpack::kProfundidadeMaxima) + " níveis de aninhamento";
          return nullptr;
        }
        break;
      case kFecha:
        // Both kinds of bracket share one counter, so [} ends here as if it matched; it is the
        // parse of the extent that rejects it.
        if (--profundidade == 0) return p + 1;
        break;
      default:
        break;
    }
    ++p;
  }
  erro = "objeto ou array sem fim";
  return nullptr;
}

// Values from simdjson's document, as the tree parser builds them.
Valor Converter(simdjson::dom::element e) {
  using simdjson::dom::element_type;
  // value_unsafe skips the error check, which holds only because each case has just matched the
  // element's type. The recursion goes no deeper than the parser's own depth limit.
  switch (e.type()) {
    case element_type::NULL_VALUE: return nullptr;
    case element_type::BOOL: return e.get_bool().value_unsafe();
    case element_type::INT64: return e.get_int64().value_unsafe();
    // simdjson reports this type only for integers above the int64_t maximum, so
    // 9223372036854775808 becomes a real and may lose its low digits.
    case element_type::UINT64: return static_cast<double>(e.get_uint64().value_unsafe());
    case element_type::DOUBLE: return e.get_double().value_unsafe();
    case element_type::STRING: return std::string(e.get_string().value_unsafe());
    case element_type::ARRAY: {
      auto a = std::make_shared<jsonpack::NoArray>();
      // A copy, not a reference into the temporary result that holds it.
      const simdjson::dom::array itens = e.get_array().value_unsafe();
      for (simdjson::dom::element item : itens) a->itens.push_back(Converter(item));
      return a;
    }
    case element_type::OBJECT: {
      auto o = std::make_shared<jsonpack::NoObjeto>();
      simdjson::dom::object obj = e.get_object().value_unsafe();
      o->membros.reserve(obj.size());
      for (simdjson::dom::key_value_pair kv : obj) {
        // Keys are compared without regard to case, so {"a":1,"b":2,"A":3} gives a = 3, b = 2,
        // with a still first.
        bool repetida = false;
        for (auto& [chave, valor] : o->membros)
          if (chave.size() == kv.key.size() && SameText(chave, kv.key)) {
            valor = Converter(kv.value);  // a repeated key keeps the last value
            repetida = true;
            break;
          }
        if (!repetida) o->membros.emplace_back(std::string(kv.key), Converter(kv.value));
      }
      return o;
    }
  }
  return nullptr;
}

// The member's value as the tree parser would give it, texts left in place.
void LerMembro(std::string_view nome, simdjson::dom::element e, TMembroLinha& m) {
  using simdjson::dom::element_type;
  // The name and a text's view point into memory of the simdjson parser, which the next parse
  // overwrites. They must be used or copied before another row is read.
  m.nome = nome;
  m.texto = e.type() == element_type::STRING;
  if (m.texto) {
    m.vista = e.get_string().value_unsafe();
    m.valor = nullptr;
  } else {
    m.vista = {};
    m.valor = Converter(e);
  }
}

// Rows are kept as offsets rather than pointers, so they remain right when the text moves to
// another buffer and only the view is renewed.
struct TTabela {
  std::string nome;
  std::vector<std::pair<size_t, size_t>> linhas;  // start and length in the text
};

void PrepararParser(simdjson::dom::parser& parser) {
  if (parser.allocate(64 * 1024, jsonpack::kProfundidadeMaxima - kNivelDasLinhas) != simdjson::SUCCESS) {
    // the parser then takes its default limits at its first document
  }
}

// simdjson's reading of one value of the text. It reads a little past the
// value's end: in place where the text goes on that far, else from a
// padded copy.
simdjson::simdjson_result<simdjson::dom::element> Analisar(simdjson::dom::parser& parser, std::string& copia,
                                                             std::string_view texto, size_t inicio, size_t tamanho) {
  if (inicio + tamanho + simdjson::SIMDJSON_PADDING <= texto.size())
    return parser.parse(texto.data() + inicio, tamanho, false);
  copia.assign(texto.data() + inicio, tamanho);
  copia.append(simdjson::SIMDJSON_PADDING, ' ');
  return parser.parse(copia.data(), tamanho, false);
}

// One value of the text parsed, by simdjson, else (numbers past 64 bits,
// say) by the tree parser; false with the reason when neither takes it.
bool Ler(simdjson::dom::parser& parser, std::string& copia, std::string_view texto, size_t inicio, size_t tamanho,
         Valor* destino, std::string& erro) {
  auto r = Analisar(parser, copia, texto, inicio, tamanho);
  if (!r.error()) {
    if (destino) *destino = Converter(r.value_unsafe());
    return true;
  }
  Valor v;
  if (!jsonpack::LerValor(texto.substr(inicio, tamanho), v, &erro)) return false;
  if (destino) *destino = std::move(v);
  return true;
}

// The rows of a large text checked on a thread of its own, in the order
// they are handed over, while the reading goes on finding where the next
// rows end. The first row refused stops the checking; as every row handed
// over lies before where the reading is, its reason is the text's first.
class TVerificadorLinhas {
 public:
  explicit TVerificadorLinhas(std::string_view texto) : texto_(texto), thread_([this] { Rodar(); }) {}
  ~TVerificadorLinhas() { Encerrar(); }
  TVerificadorLinhas(const TVerificadorLinhas&) = delete;
  TVerificadorLinhas& operator=(const TVerificadorLinhas&) = delete;

  void Verificar(size_t inicio, size_t tamanho) {
    lote_.emplace_back(inicio, tamanho);
    if (lote_.size() >= kLinhasPorLote) Entregar();
  }
  bool Recusou() const { return recusou_.load(std::memory_order_relaxed); }
  // The end of the last row checked and found good.
  size_t Verificado() const { return verificado_.load(std::memory_order_acquire); }
  // Waits for every row handed over; false with the reason of the one refused.
  bool Concluir(std::string& erro) {
    Entregar();
    Encerrar();
    if (!recusou_) return true;
    erro = erro_;
    return false;
  }

 private:
  void Entregar() {
    if (lote_.empty()) return;
    {
      std::unique_lock l(trava_);
      livre_.wait(l, [this] { return fila_.size() < kLotesAdiante || parou_; });
      fila_.push_back(std::move(lote_));
    }
    lote_ = {};
    aviso_.notify_one();
  }

  void Encerrar() {
    {
      std::lock_guard l(trava_);
      fim_ = true;
    }
    aviso_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Rodar() {
    simdjson::dom::parser parser;
    std::string copia;
    try {
      PrepararParser(parser);
      for (;;) {
        std::vector<std::pair<size_t, size_t>> lote;
        {
          std::unique_lock l(trava_);
          aviso_.wait(l, [this] { return fim_ || !fila_.empty(); });
          if (fila_.empty()) break;
          lote = std::move(fila_.front());
          fila_.pop_front();
        }
        livre_.notify_one();
        if (recusou_) continue;
        for (const auto& [inicio, tamanho] : lote) {
          if (!Ler(parser, copia, texto_, inicio, tamanho, nullptr, erro_)) {
            recusou_ = true;
            break;
          }
          verificado_.store(inicio + tamanho, std::memory_order_release);
        }
      }
    } catch (const std::exception& e) {
      erro_ = e.what();
      recusou_ = true;
    }
    {
      std::lock_guard l(trava_);
      parou_ = true;  // no more blocks are taken: the reading waits for none
    }
    livre_.notify_one();
  }

  std::string_view texto_;
  std::vector<std::pair<size_t, size_t>> lote_;  // the reading's rows not yet handed over
  std::mutex trava_;
  std::condition_variable aviso_;  // a block to check, or the end
  std::condition_variable livre_;  // room in the queue
  std::deque<std::vector<std::pair<size_t, size_t>>> fila_;
  bool fim_ = false;
  bool parou_ = false;  // the checking thread has ended
  std::string erro_;  // the checking thread's until it ends
  std::atomic<bool> recusou_{false};
  std::atomic<size_t> verificado_{0};
  std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace

struct TJsonPacote::TDados {
  std::string dono;
  std::string_view texto;
  std::vector<std::pair<std::string, TJsonValor>> membros;
  std::vector<TTabela> tabelas;
  std::function<void(size_t)> avancar;
  size_t avancado = 0;
  mutable simdjson::dom::parser parser{};
  mutable std::string copia;  // one row with the padding the parser reads past its end

  std::unique_ptr<TVerificadorLinhas> verificador;  // while a large text is read

  TDados() { PrepararParser(parser); }

  void Avancar(size_t ate) {
    // Reports come at row ends, at least 8388608 bytes apart. After one at 9000000 the next waits
    // for 17388608 or beyond, and going back to earlier rows reports nothing until that mark is
    // passed.
    if (avancar && ate >= avancado + kPassoAvanco) {
      avancado = ate;
      avancar(ate);
    }
  }

  simdjson::simdjson_result<simdjson::dom::element> Analisar(size_t inicio, size_t tamanho) const {
    return ::Analisar(parser, copia, texto, inicio, tamanho);
  }

  bool Ler(size_t inicio, size_t tamanho, Valor* destino, std::string& erro) const {
    return ::Ler(parser, copia, texto, inicio, tamanho, destino, erro);
  }

  bool LerPeloArvore(const char* a, const char* b, Valor& destino, std::string& erro) const {
    return jsonpack::LerValor(std::string_view(a, static_cast<size_t>(b - a)), destino, &erro);
  }

  bool Indexar(std::string_view membroTabelas, std::string& erro);
  bool IndexarTexto(std::string_view membroTabelas, std::string& erro);
  bool IndexarTabelas(const char*& p, const char* fim, std::string& erro);
  bool IndexarLinhas(const char*& p, const char* fim, TTabela& tabela, std::string& erro);
  bool LerChave(const char*& p, const char* fim, std::string& chave, std::string& erro) const;
};

bool TJsonPacote::TDados::LerChave(const char*& p, const char* fim, std::string& chave, std::string& erro) const {
  // On success p is left at the first byte of the member's value, where the callers look to choose
  // how to read it.
  p = PularEspaco(p, fim);
  if (p >= fim || *p != '"') {
    erro = "nome de membro esperado";
    return false;
  }
  const char* q = FimTexto(p, fim);
  if (!q) {
    erro = "texto sem fim";
    return false;
  }
  Valor v;
  if (!LerPeloArvore(p, q, v, erro)) return false;
  chave = std::move(std::get<std::string>(v));
  p = PularEspaco(q, fim);
  if (p >= fim || *p != ':') {
    erro = "':' esperado depois de um nome de membro";
    return false;
  }
  p = PularEspaco(p + 1, fim);
  return true;
}

// p just past "[": the rows up to the closing "]", each parsed once.
bool TJsonPacote::TDados::IndexarLinhas(const char*& p, const char* fim, TTabela& tabela, std::string& erro) {
  p = PularEspaco(p, fim);
  if (p < fim && *p == ']') {
    ++p;
    return true;
  }
  for (;;) {
    const char* inicio = p;
    const char* q = FimValor(p, fim, kNivelDasLinhas, erro);
    if (!q) return false;
    const size_t de = static_cast<size_t>(inicio - texto.data());
    const size_t tamanho = static_cast<size_t>(q - inicio);
    if (verificador) {
      if (verificador->Recusou()) return false;  // its reason comes first
      verificador->Verificar(de, tamanho);
      Avancar(verificador->Verificado());
    } else {
      if (!Ler(de, tamanho, nullptr, erro)) return false;
      Avancar(de + tamanho);
    }
    tabela.linhas.emplace_back(de, tamanho);
    p = PularEspaco(q, fim);
    if (p < fim && *p == ',') {
      p = PularEspaco(p + 1, fim);
      continue;
    }
    if (p < fim && *p == ']') {
      ++p;
      return true;
    }
    erro = "',' ou ']' esperado entre as linhas da tabela " + tabela.nome;
    return false;
  }
}

// p just past "{" of the tables' member.
bool TJsonPacote::TDados::IndexarTabelas(const char*& p, const char* fim, std::string& erro) {
  tabelas.clear();
  std::unordered_map<std::string, size_t> porNome;
  p = PularEspaco(p, fim);
  if (p < fim && *p == '}') {
    ++p;
    return true;
  }
  for (;;) {
    TTabela t;
    if (!LerChave(p, fim, t.nome, erro)) return false;
    if (p < fim && *p == '[') {
      ++p;
      if (!IndexarLinhas(p, fim, t, erro)) return false;
    } else {
      const char* q = FimValor(p, fim, kNivelDasLinhas - 1, erro);
      Valor descartado;
      if (!q || !LerPeloArvore(p, q, descartado, erro)) return false;
      p = q;  // not an array: a table without rows
    }
    // A name seen before (in any letter case) keeps its place and takes the
    // later rows; looked up by hash, as a package may name many tables.
    auto [lugar, nova] = porNome.try_emplace(LowerCase(t.nome), tabelas.size());
    if (!nova)
      tabelas[lugar->second].linhas = std::move(t.linhas);
    else
      tabelas.push_back(std::move(t));
    p = PularEspaco(p, fim);
    if (p < fim && *p == ',') {
      ++p;
      continue;
    }
    if (p < fim && *p == '}') {
      ++p;
      return true;
    }
    erro = "',' ou '}' esperado entre as tabelas";
    return false;
  }
}

bool TJsonPacote::TDados::Indexar(std::string_view membroTabelas, std::string& erro) {
  if (texto.size() < kTextoVerificadoAParte) return IndexarTexto(membroTabelas, erro);
  verificador = std::make_unique<TVerificadorLinhas>(texto);
  const bool lido = IndexarTexto(membroTabelas, erro);
  const bool linhasBoas = verificador->Concluir(erro);
  verificador.reset();
  return lido && linhasBoas;
}

bool TJsonPacote::TDados::IndexarTexto(std::string_view membroTabelas, std::string& erro) {
  const char* p = texto.data();
  const char* fim = p + texto.size();
  p = PularEspaco(p, fim);
  if (p >= fim || *p != '{') {
    erro = "o texto não é um objeto JSON";
    return false;
  }
  p = PularEspaco(p + 1, fim);
  if (p < fim && *p == '}') {
    ++p;
  } else {
    for (;;) {
      std::string chave;
      if (!LerChave(p, fim, chave, erro)) return false;
      if (SameText(chave, membroTabelas)) {
        if (p < fim && *p == '{') {
          ++p;
          if (!IndexarTabelas(p, fim, erro)) return false;
        } else {
          const char* q = FimValor(p, fim, 1, erro);
          Valor descartado;
          if (!q || !LerPeloArvore(p, q, descartado, erro)) return false;
          tabelas.clear();
          p = q;
        }
      } else {
        const char* q = FimValor(p, fim, 1, erro);
        Valor v;
        if (!q || !LerPeloArvore(p, q, v, erro)) return false;
        p = q;
        TJsonArray dono;
        dono.No()->itens.push_back(std::move(v));
        bool repetido = false;
        for (auto& [nome, valor] : membros)
          if (SameText(nome, chave)) {
            valor = dono.Item(0);
            repetido = true;
          }
        if (!repetido) membros.emplace_back(std::move(chave), dono.Item(0));
      }
      p = PularEspaco(p, fim);
      if (p < fim && *p == ',') {
        ++p;
        continue;
      }
      if (p < fim && *p == '}') {
        ++p;
        break;
      }
      erro = "',' ou '}' esperado entre os membros";
      return false;
    }
  }
  if (PularEspaco(p, fim) != fim) {
    erro = "texto depois do fim do objeto JSON";
    return false;
  }
  return true;
}

TJsonPacote::TJsonPacote() : d_(std::make_unique<TDados>()) {}
// The destructor and the moves are defined here because unique_ptr needs the complete TDados to
// delete it. A moved-from object has no TDados left and may only be destroyed or assigned to.
TJsonPacote::~TJsonPacote() = default;
TJsonPacote::TJsonPacote(TJsonPacote&&) noexcept = default;
TJsonPacote& TJsonPacote::operator=(TJsonPacote&&) noexcept = default;

bool TJsonPacote::Indexar(std::string_view texto, std::string_view membroTabelas, std::string* erro) {
  auto avancar = std::move(d_->avancar);
  // This frees any text kept from an earlier call, so texto must not be a view into it.
  Limpar();
  d_->avancar = std::move(avancar);
  d_->texto = texto;
  std::string motivo;
  if (d_->Indexar(membroTabelas, motivo)) {
    d_->avancado = 0;  // the rows are read again from the start
    return true;
  }
  if (erro) *erro = motivo;
  Limpar();
  return false;
}

bool TJsonPacote::Indexar(std::string texto, std::string_view membroTabelas, std::string* erro) {
  // The text waits in a local because the overload called below starts with Limpar, which would
  // free it if it were already in d_->dono.
  std::string dono = std::move(texto);
  std::string_view vista = dono;
  if (!Indexar(vista, membroTabelas, erro)) return false;
  d_->dono = std::move(dono);  // a moved string keeps its buffer: the view stays valid
  // A short string is stored inside the string object itself, so its address changes with the
  // move; the view is therefore taken again from the member.
  d_->texto = d_->dono;
  return true;
}

// The progress callback and the parser's buffers stay for the next text. Values already handed out
// by Membro remain usable, as they share ownership of their arrays.
void TJsonPacote::Limpar() {
  std::string().swap(d_->dono);  // assigning an empty string would keep the buffer
  d_->texto = {};
  d_->membros.clear();
  d_->tabelas = {};
  d_->avancado = 0;
  std::string().swap(d_->copia);
}

TJsonValor TJsonPacote::Membro(std::string_view nome) const {
  for (const auto& [chave, valor] : d_->membros)
    if (SameText(chave, nome)) return valor;
  return TJsonValor();
}

int TJsonPacote::Tabelas() const { return static_cast<int>(d_->tabelas.size()); }

std::string TJsonPacote::NomeTabela(int i) const {
  return i >= 0 && i < Tabelas() ? d_->tabelas[i].nome : std::string();
}

int TJsonPacote::TabelaPorNome(std::string_view nome) const {
  for (int i = 0; i < Tabelas(); ++i)
    if (SameText(d_->tabelas[i].nome, nome)) return i;
  return -1;
}

int TJsonPacote::Linhas(int i) const {
  return i >= 0 && i < Tabelas() ? static_cast<int>(d_->tabelas[i].linhas.size()) : 0;
}

void TJsonPacote::LerLinhas(int i, int inicio, int fim, TJsonArray& destino) const {
  if (i < 0 || i >= Tabelas()) return;
  const auto& linhas = d_->tabelas[i].linhas;
  // The range is cut to the rows that exist: with 10 rows, asking for [8, 12) gives rows 8 and 9,
  // and a start past the end gives none.
  if (inicio < 0) inicio = 0;
  if (fim > static_cast<int>(linhas.size())) fim = static_cast<int>(linhas.size());
  for (int j = inicio; j < fim; ++j) {
    Valor v;
    std::string erro;
    // Rows appended before a throw stay in destino.
    if (!d_->Ler(linhas[j].first, linhas[j].second, &v, erro)) throw EJson(erro);  // read once already
    destino.No()->itens.push_back(std::move(v));
    d_->Avancar(linhas[j].first + linhas[j].second);
  }
}

int TJsonPacote::VisitarLinhas(int i, int inicio, int fim,
                               const std::function<bool(const TMembrosLinha&)>& visitar) const {
  if (i < 0 || i >= Tabelas()) return 0;
  const auto& linhas = d_->tabelas[i].linhas;
  if (inicio < 0) inicio = 0;
  if (fim > static_cast<int>(linhas.size())) fim = static_cast<int>(linhas.size());
  TMembrosLinha membros;
  for (int j = inicio; j < fim; ++j) {
    const auto [de, tamanho] = linhas[j];
    // Stays true for a row that is not an object, so such rows are counted but never end the
    // visit.
    bool seguir = true;
    auto r = d_->Analisar(de, tamanho);
    membros.clear();
    if (!r.error()) {
      simdjson::dom::object objeto;
      if (r.value_unsafe().get_object().get(objeto) == simdjson::SUCCESS) {
        for (simdjson::dom::key_value_pair kv : objeto) LerMembro(kv.key, kv.value, membros.emplace_back());
        seguir = visitar(membros);
      }
    } else {
      // What simdjson declines the tree parser takes (it was read once already).
      Valor v;
      std::string erro;
      if (!d_->Ler(de, tamanho, &v, erro)) throw EJson(erro);
      // The members are views into the tree held by v, so v has to live until visitar returns.
      if (auto* o = std::get_if<std::shared_ptr<jsonpack::NoObjeto>>(&v)) {
        MembrosDoObjeto(**o, membros);
        seguir = visitar(membros);
      }
    }
    d_->Avancar(de + tamanho);
    // The row that stopped the visit is counted: starting at 5 and stopping at row 7 gives 3, so a
    // caller resumes at inicio plus the result.
    if (!seguir) return j + 1 - inicio;
  }
  return fim > inicio ? fim - inicio : 0;
}

void MembrosDoObjeto(const jsonpack::NoObjeto& objeto, TMembrosLinha& destino) {
  // Texts are only viewed, so destino goes stale once the object changes or is freed. Nested
  // objects and arrays are shared by pointer, not cloned.
  destino.clear();
  for (const auto& [nome, valor] : objeto.membros) {
    TMembroLinha& m = destino.emplace_back();
    m.nome = nome;
    m.texto = std::holds_alternative<std::string>(valor);
    if (m.texto)
      m.vista = std::get<std::string>(valor);
    else
      m.valor = valor;
  }
}

// An empty function turns the reports off, since Avancar tests it before calling.
void TJsonPacote::AoAvancar(std::function<void(size_t)> avancar) { d_->avancar = std::move(avancar); }
