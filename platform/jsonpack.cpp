/*
 * Parses JSON text into a tree of shared nodes, gives handles to read and edit it, and writes it
 * back as text. Construtor turns nlohmann's SAX events into Valor variants, whose containers are
 * nodes held by shared pointer. TJsonObject and TJsonArray share such a node and TJsonValor names
 * one slot in it, so a change through one handle shows through the others; Clonar gives an
 * independent tree. The variant indexes tested by number are 0 null, 1 boolean, 2 integer, 3 real,
 * 4 text, 5 object and 6 array, so their order must not change.
 */
#include "jsonpack.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <nlohmann/json.hpp>

#include "formatacao.h"

using jsonpack::NoArray;
using jsonpack::NoObjeto;
using jsonpack::Valor;

namespace jsonpack {

// The single rule for equal keys: "Nome" matches "NOME", while accented letters must match byte
// for byte. Dobrar has to fold the same letters, or the indexed and the linear search would
// disagree.
bool ChaveIgual(std::string_view a, std::string_view b) { return SameText(a, b); }

namespace {

// True for an object or array whose pointer is set. Moving a Valor out leaves its index at 5 or 6
// with a null pointer, and this test keeps such remains off the work list.
bool EhRamo(const Valor& v) {
  return (v.index() == 5 && std::get<5>(v)) || (v.index() == 6 && std::get<6>(v));
}

// Children that this tree alone holds are moved onto a work list and taken
// apart one by one, so the destructors below never call each other deeper
// than one level.
template <typename Extrair>
void DesmontarFilhos(Extrair&& extrair) {
  std::vector<Valor> pendentes;
  extrair(pendentes);
  while (!pendentes.empty()) {
    // When v is the last holder of its node, the node dies at the end of this pass, by then
    // without branches of its own, so its destructor finds nothing to queue.
    Valor v = std::move(pendentes.back());
    pendentes.pop_back();
    // A count of 1 means that nobody else holds the node, so its children may be taken. A node
    // still shared with a handle or another tree is left whole, and v merely drops its reference.
    if (v.index() == 5 && std::get<5>(v).use_count() == 1) {
      for (auto& m : std::get<5>(v)->membros)
        if (EhRamo(m.second)) pendentes.push_back(std::move(m.second));
    } else if (v.index() == 6 && std::get<6>(v).use_count() == 1) {
      for (auto& i : std::get<6>(v)->itens)
        if (EhRamo(i)) pendentes.push_back(std::move(i));
    }
  }
}

}  // namespace

// Plain member destruction would recurse once per nesting level and could exhaust the stack on a
// deep tree. Only branches are moved out; scalars are destroyed with the vector as usual.
NoObjeto::~NoObjeto() {
  DesmontarFilhos([this](std::vector<Valor>& p) {
    for (auto& m : membros)
      if (EhRamo(m.second)) p.push_back(std::move(m.second));
  });
}

NoArray::~NoArray() {
  DesmontarFilhos([this](std::vector<Valor>& p) {
    for (auto& i : itens)
      if (EhRamo(i)) p.push_back(std::move(i));
  });
}

namespace {

// Linear search in insertion order, giving the position or -1. A position survives later appends,
// but not the removal of a member before it.
int Procurar(const NoObjeto& o, std::string_view chave) {
  for (size_t i = 0; i < o.membros.size(); ++i)
    if (ChaveIgual(o.membros[i].first, chave)) return static_cast<int>(i);
  return -1;
}

// Strips control characters as well as blanks. Without the cast, bytes above 127 would be negative
// where char is signed, and accented letters at the ends would be cut off.
std::string_view Aparar(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// Succeeds only when the number takes up the whole trimmed text: " +12 " gives 12, while "12x", an
// empty text and values outside int64 fail. The "+" is removed by hand because from_chars does not
// accept one.
bool LerInteiro(std::string_view s, int64_t& out) {
  s = Aparar(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Works like LerInteiro, for reals. The decimal separator is "." whatever the C locale, because
// from_chars ignores it, so "1.5" is read and "1,5" is refused.
bool LerReal(std::string_view s, double& out) {
  s = Aparar(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Cuts the fraction toward zero (-2.7 gives -2). Casting a double outside the int64 range is
// undefined, so values from 9.2e18 on, slightly below 2^63, already go to the limit; NaN and
// infinities give 0.
int64_t TruncarReal(double d) {
  if (!std::isfinite(d)) return 0;
  if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Length of the valid UTF-8 sequence at s[i], 0 when it is not valid.
size_t SequenciaUtf8(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
  else return 0;
  if (i + n > s.size()) return 0;
  // Each continuation byte adds six bits: for C3 A9, cp starts at 3 and becomes 3 * 64 + 41 = 233,
  // the code of "é".
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  // These fit the bit pattern but are not valid UTF-8: overlong forms (C0 80 would decode to 0),
  // surrogates, and codes above U+10FFFF.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
      cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

void EscreverTexto(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\b': out += "\\b"; ++i; continue;
      case '\f': out += "\\f"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
      ++i;
      continue;
    }
    size_t n = SequenciaUtf8(s, i);
    if (n == 0) {  // stray byte: keep the document valid
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  out += '"';
}

// Declared ahead because objects and arrays write their children through it, and it writes them in
// turn.
void Escrever(std::string& out, const Valor& v);

void EscreverObjeto(std::string& out, const NoObjeto& o) {
  out += '{';
  bool primeiro = true;
  for (const auto& [k, val] : o.membros) {
    if (!primeiro) out += ',';
    primeiro = false;
    EscreverTexto(out, k);
    out += ':';
    Escrever(out, val);
  }
  out += '}';
}

void EscreverArray(std::string& out, const NoArray& a) {
  out += '[';
  for (size_t i = 0; i < a.itens.size(); ++i) {
    if (i) out += ',';
    Escrever(out, a.itens[i]);
  }
  out += ']';
}

void Escrever(std::string& out, const Valor& v) {
  switch (v.index()) {
    case 0: out += "null"; break;
    case 1: out += std::get<bool>(v) ? "true" : "false"; break;
    case 2: out += std::to_string(std::get<int64_t>(v)); break;
    // JSON has no notation for NaN or infinity, so they go out as null.
    case 3: {
      double d = std::get<double>(v);
      out += std::isfinite(d) ? JsonTextoReal(d) : "null";
      break;
    }
    case 4: EscreverTexto(out, std::get<std::string>(v)); break;
    case 5: EscreverObjeto(out, *std::get<5>(v)); break;
    case 6: EscreverArray(out, *std::get<6>(v)); break;
  }
}

// Deep copy: containers get new nodes and scalars are copied by value. A node that sits in two
// places of the source becomes two separate nodes in the copy.
Valor Copiar(const Valor& v) {
  if (v.index() == 5) {
    auto n = std::make_shared<NoObjeto>();
    n->membros.reserve(std::get<5>(v)->membros.size());
    for (const auto& [k, val] : std::get<5>(v)->membros) n->membros.emplace_back(k, Copiar(val));
    return n;
  }
  if (v.index() == 6) {
    auto n = std::make_shared<NoArray>();
    n->itens.reserve(std::get<6>(v)->itens.size());
    for (const auto& val : std::get<6>(v)->itens) n->itens.push_back(Copiar(val));
    return n;
  }
  return v;
}

// Builds the tree straight from nlohmann's SAX events.
class Construtor {
 public:
  using json = nlohmann::json;
  Valor raiz;
  std::string erro;

  bool null() { return Colocar(nullptr); }
  bool boolean(bool b) { return Colocar(b); }
  bool number_integer(json::number_integer_t n) { return Colocar(static_cast<int64_t>(n)); }
  // The tree's only integer type is int64. 9223372036854775808, one past its maximum, is therefore
  // kept as a double, which may round the last digits.
  bool number_unsigned(json::number_unsigned_t n) {
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      return Colocar(static_cast<double>(n));
    return Colocar(static_cast<int64_t>(n));
  }
  bool number_float(json::number_float_t d, const std::string&) { return Colocar(static_cast<double>(d)); }
  bool string(std::string& s) { return Colocar(std::move(s)); }
  // Required by the SAX interface; JSON text has no binary values.
  bool binary(json::binary_t&) { return Colocar(nullptr); }
  bool start_object(std::size_t) {
    if (!Aprofundar()) return false;
    auto o = std::make_shared<NoObjeto>();
    // The node is attached to its parent before it goes on the stack, because Colocar writes to
    // the top of the stack. Tree and stack share the pointer, so members added later appear in the
    // tree.
    Colocar(o);
    pilha_.push_back({o, {}});
    return true;
  }
  bool key(std::string& k) {
    // The name waits here until its value arrives. Colocar removes it even when the value is a
    // container, before the keys inside that container are read.
    chaves_.push_back(std::move(k));
    return true;
  }
  bool end_object() {
    pilha_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    if (!Aprofundar()) return false;
    auto a = std::make_shared<NoArray>();
    Colocar(a);
    pilha_.push_back({a, {}});
    return true;
  }
  bool end_array() {
    pilha_.pop_back();
    return true;
  }
  // Returning false ends the parse, and the message stays in erro for ParseValor to hand on.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    erro = ex.what();
    return false;
  }

 private:
  // An object being filled, with an index of its folded keys once it has
  // enough members for a linear search to cost.
  struct Quadro {
    // The object or array node, shared with the tree under construction; for arrays the index
    // stays empty.
    Valor no;
    std::unordered_map<std::string, size_t> indice;
  };
  static constexpr size_t kMembrosSemIndice = 16;

  // Tested before the new level is pushed, so exactly kProfundidadeMaxima open containers are
  // accepted. The limit also bounds the recursion of Escrever and Copiar on a tree as parsed.
  bool Aprofundar() {
    if (static_cast<int>(pilha_.size()) < kProfundidadeMaxima) return true;
    erro = "JSON com mais de " + std::to_string(kProfundidadeMaxima) + " níveis de aninhamento";
    return false;
  }

  static std::string Dobrar(std::string_view chave) { return LowerCase(chave); }

  int ProcurarNoQuadro(Quadro& q, std::string_view chave) {
    auto& o = *std::get<5>(q.no);
    if (o.membros.size() < kMembrosSemIndice) return Procurar(o, chave);
    // Built once, when a key is looked up with 16 members already present, so that large objects
    // do not take quadratic time. The stored positions stay right because parsing only appends
    // members or replaces their values.
    if (q.indice.empty())
      for (size_t i = 0; i < o.membros.size(); ++i) q.indice.emplace(Dobrar(o.membros[i].first), i);
    auto it = q.indice.find(Dobrar(chave));
    return it == q.indice.end() ? -1 : static_cast<int>(it->second);
  }

  // Puts a scalar or a new empty container in its place: as the root when no container is open,
  // under the waiting key in an object, or at the end of an array.
  bool Colocar(Valor v) {
    if (pilha_.empty()) {
      raiz = std::move(v);
      return true;
    }
    Quadro& topo = pilha_.back();
    if (topo.no.index() == 5) {
      auto& o = *std::get<5>(topo.no);
      std::string chave = std::move(chaves_.back());
      chaves_.pop_back();
      int i = ProcurarNoQuadro(topo, chave);
      // The first spelling and position remain: {"a":1,"b":2,"A":3} becomes {"a":3,"b":2}.
      if (i >= 0) {
        o.membros[i].second = std::move(v);  // a repeated key keeps the last value
      } else {
        // An index that exists must learn of each new member. This comes before the append because
        // the current size is the new position and chave is moved away on the next line.
        if (!topo.indice.empty()) topo.indice.emplace(Dobrar(chave), o.membros.size());
        o.membros.emplace_back(std::move(chave), std::move(v));
      }
    } else {
      std::get<6>(topo.no)->itens.push_back(std::move(v));
    }
    return true;
  }
  std::vector<Quadro> pilha_;
  std::vector<std::string> chaves_;
};

// Writes out only on success, so a failed parse leaves it as it was. Exceptions end in the same
// false result, with their text as the message.
bool ParseValor(std::string_view texto, Valor& out, std::string* erro) {
  Construtor c;
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(texto.begin(), texto.end(), &c);
  } catch (const std::exception& e) {
    c.erro = e.what();
    ok = false;
  }
  if (!ok) {
    if (erro) *erro = c.erro.empty() ? "JSON inválido" : c.erro;
    return false;
  }
  out = std::move(c.raiz);
  return true;
}

}  // namespace

bool LerValor(std::string_view texto, Valor& destino, std::string* erro) { return ParseValor(texto, destino, erro); }

}  // namespace jsonpack

std::string JsonTextoReal(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, p);
  // A whole value gets ".0" (5 becomes "5.0") so that it reads back as a real and not as an
  // integer. "1e+20" already shows its kind by the "e", and the "n" in the set leaves "nan" and
  // "inf" alone.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

// ---------------------------------------------------------------- TJsonValor

TJsonValor::TJsonValor() : solto_(std::make_shared<Valor>(nullptr)) {}
// Keeps the container and a position, not a pointer to the value: appending may reallocate the
// vector, and the shared pointer keeps the node alive for as long as the handle exists.
TJsonValor::TJsonValor(std::shared_ptr<NoObjeto> o, size_t i) : objeto_(std::move(o)), indice_(i) {}
TJsonValor::TJsonValor(std::shared_ptr<NoArray> a, size_t i) : array_(std::move(a)), indice_(i) {}

// Being const covers the handle, not the value, so the reference can be written through. The
// position is checked on each access because the container may have shrunk since the handle was
// made.
Valor& TJsonValor::Ref() const {
  if (solto_) return *solto_;
  if (objeto_) {
    if (indice_ >= objeto_->membros.size()) throw EJson("Referência a membro removido");
    return objeto_->membros[indice_].second;
  }
  if (indice_ >= array_->itens.size()) throw EJson("Referência a item removido");
  return array_->itens[indice_];
}

const Valor& TJsonValor::Bruto() const { return Ref(); }

TJsonTipo TJsonValor::Tipo() const {
  switch (Ref().index()) {
    case 0: return TJsonTipo::Nulo;
    case 1: return TJsonTipo::Booleano;
    case 2: return TJsonTipo::Inteiro;
    case 3: return TJsonTipo::Real;
    case 4: return TJsonTipo::Texto;
    case 5: return TJsonTipo::Objeto;
    default: return TJsonTipo::Array;
  }
}

// Null and text of only blanks count as empty; an object or array without children does not.
bool TJsonValor::IsEmpty() const {
  const Valor& v = Ref();
  if (v.index() == 0) return true;
  if (v.index() == 4) return jsonpack::Aparar(std::get<std::string>(v)).empty();
  return false;
}

std::string TJsonValor::AsString() const {
  const Valor& v = Ref();
  switch (v.index()) {
    case 0: return "";
    case 1: return std::get<bool>(v) ? "true" : "false";
    case 2: return std::to_string(std::get<int64_t>(v));
    case 3: {
      double d = std::get<double>(v);
      return std::isfinite(d) ? JsonTextoReal(d) : "";
    }
    case 4: return std::get<std::string>(v);
    // Objects and arrays come back as their JSON text. A text value, by contrast, is returned
    // above without quotes or escapes, unlike in Stringify.
    default: {
      std::string s;
      jsonpack::Escrever(s, v);
      return s;
    }
  }
}

int64_t TJsonValor::AsInteger() const {
  const Valor& v = Ref();
  switch (v.index()) {
    case 1: return std::get<bool>(v) ? 1 : 0;
    case 2: return std::get<int64_t>(v);
    case 3: return jsonpack::TruncarReal(std::get<double>(v));
    case 4: {
      int64_t n;
      // Whole numbers are tried first because a double would round large ones: "9007199254740993"
      // stays exact. "2.7" fails here, is read as a real and gives 2.
      if (jsonpack::LerInteiro(std::get<std::string>(v), n)) return n;
      double d;
      if (jsonpack::LerReal(std::get<std::string>(v), d)) return jsonpack::TruncarReal(d);
      return 0;
    }
    default: return 0;
  }
}

double TJsonValor::AsNumber() const {
  const Valor& v = Ref();
  switch (v.index()) {
    case 1: return std::get<bool>(v) ? 1 : 0;
    case 2: return static_cast<double>(std::get<int64_t>(v));
    case 3: return std::get<double>(v);
    case 4: {
      double d;
      return jsonpack::LerReal(std::get<std::string>(v), d) ? d : 0.0;
    }
    default: return 0;
  }
}

bool TJsonValor::AsBoolean() const {
  const Valor& v = Ref();
  switch (v.index()) {
    case 1: return std::get<bool>(v);
    case 2: return std::get<int64_t>(v) != 0;
    case 3: return std::get<double>(v) != 0;
    // Only "true" counts, in either case and with blanks around it; the text "1" gives false
    // although the number 1 gives true.
    case 4: return jsonpack::ChaveIgual(jsonpack::Aparar(std::get<std::string>(v)), "true");
    default: return false;
  }
}

TJsonObject TJsonValor::AsObject() {
  Valor& v = Ref();
  // A null turns into an empty object in its slot, so members can be added at once under a key
  // that Values has just created. Other non-object values raise EJson. AsArray works the same way.
  if (v.index() == 0) v = std::make_shared<NoObjeto>();
  if (v.index() != 5) throw EJson("Valor JSON não é um objeto: " + AsString());
  return TJsonObject(std::get<5>(v));
}

TJsonArray TJsonValor::AsArray() {
  Valor& v = Ref();
  if (v.index() == 0) v = std::make_shared<NoArray>();
  if (v.index() != 6) throw EJson("Valor JSON não é um array: " + AsString());
  return TJsonArray(std::get<6>(v));
}

void TJsonValor::Put(std::nullptr_t) { Ref() = nullptr; }
void TJsonValor::Put(bool v) { Ref() = v; }
void TJsonValor::Put(int64_t v) { Ref() = v; }
void TJsonValor::Put(double v) { Ref() = v; }
void TJsonValor::Put(std::string v) { Ref() = std::move(v); }
// Stores the node itself, not a copy: later changes through v also show in this tree. Pass
// v.Clonar() to keep the two apart.
void TJsonValor::Put(const TJsonObject& v) { Ref() = v.No(); }
void TJsonValor::Put(const TJsonArray& v) { Ref() = v.No(); }
void TJsonValor::Put(const TJsonValor& v) {
  // The source is copied before the target is touched, as both may lie in the same tree. For an
  // object or array this copies only the pointer, so the node becomes shared.
  Valor copia = v.Ref();
  Ref() = std::move(copia);
}

std::string TJsonValor::Stringify() const {
  std::string s;
  jsonpack::Escrever(s, Ref());
  return s;
}


// --------------------------------------------------------------- TJsonObject

TJsonObject::TJsonObject() : no_(std::make_shared<NoObjeto>()) {}

TJsonObject TJsonObject::Parse(std::string_view texto) {
  TJsonObject o;
  std::string erro;
  if (!TentarParse(texto, o, &erro)) throw EJson(erro);
  return o;
}

bool TJsonObject::TentarParse(std::string_view texto, TJsonObject& destino, std::string* erro) {
  jsonpack::Valor v;
  // Gives the caller a new empty object first, so after a failure destino holds no earlier
  // content.
  destino = TJsonObject();
  if (!jsonpack::ParseValor(texto, v, erro)) return false;
  if (v.index() != 5) {
    if (erro) *erro = "JSON não é um objeto";
    return false;
  }
  destino = TJsonObject(std::get<5>(v));
  return true;
}

// A missing key is added with null, so even a mere lookup through here can change the object and
// its JSON text. Ler looks up without adding.
TJsonValor TJsonObject::Values(std::string_view chave) {
  int i = jsonpack::Procurar(*no_, chave);
  if (i < 0) {
    no_->membros.emplace_back(std::string(chave), nullptr);
    i = static_cast<int>(no_->membros.size()) - 1;
  }
  return TJsonValor(no_, static_cast<size_t>(i));
}

TJsonArray TJsonObject::A(std::string_view chave) { return Values(chave).AsArray(); }

int TJsonObject::Find(std::string_view chave) const { return jsonpack::Procurar(*no_, chave); }

TJsonValor TJsonObject::Ler(std::string_view chave) const {
  int i = Find(chave);
  // The handle for a missing key holds a null of its own; a Put on it does not reach the object.
  if (i < 0) return TJsonValor();
  return TJsonValor(no_, static_cast<size_t>(i));
}

bool TJsonObject::Delete(std::string_view chave) {
  int i = Find(chave);
  if (i < 0) return false;
  no_->membros.erase(no_->membros.begin() + i);
  return true;
}

void TJsonObject::Clear() { no_->membros.clear(); }
int TJsonObject::Count() const { return static_cast<int>(no_->membros.size()); }

std::string TJsonObject::Nome(int i) const {
  if (i < 0 || i >= Count()) throw EJson("Índice fora do objeto");
  return no_->membros[i].first;
}

TJsonValor TJsonObject::Valor(int i) const {
  if (i < 0 || i >= Count()) throw EJson("Índice fora do objeto");
  return TJsonValor(no_, static_cast<size_t>(i));
}

std::string TJsonObject::Stringify() const {
  std::string s;
  jsonpack::EscreverObjeto(s, *no_);
  return s;
}

// Wraps the node in a Valor so that Copiar can do the deep copy; the result shares no node with
// this object.
TJsonObject TJsonObject::Clonar() const {
  return TJsonObject(std::get<5>(jsonpack::Copiar(jsonpack::Valor(no_))));
}

// ---------------------------------------------------------------- TJsonArray

TJsonArray::TJsonArray() : no_(std::make_shared<NoArray>()) {}

TJsonArray TJsonArray::Parse(std::string_view texto) {
  TJsonArray a;
  std::string erro;
  if (!TentarParse(texto, a, &erro)) throw EJson(erro);
  return a;
}

bool TJsonArray::TentarParse(std::string_view texto, TJsonArray& destino, std::string* erro) {
  jsonpack::Valor v;
  destino = TJsonArray();
  if (!jsonpack::ParseValor(texto, v, erro)) return false;
  // Text that is valid JSON but has another root type is refused as well, and destino stays the
  // empty array set above.
  if (v.index() != 6) {
    if (erro) *erro = "JSON não é um array";
    return false;
  }
  destino = TJsonArray(std::get<6>(v));
  return true;
}

int TJsonArray::Count() const { return static_cast<int>(no_->itens.size()); }

TJsonValor TJsonArray::Item(int i) const {
  if (i < 0 || i >= Count()) throw EJson("Índice fora do array");
  return TJsonValor(no_, static_cast<size_t>(i));
}

TJsonObject TJsonArray::AddObject() {
  auto o = std::make_shared<NoObjeto>();
  // Item and returned handle share the node, so members set through the handle appear in this
  // array.
  no_->itens.push_back(o);
  return TJsonObject(o);
}

// Adds the slot first and returns its handle, so the caller can fill it with Put, AsObject or
// AsArray.
TJsonValor TJsonArray::AdicionarNulo() {
  no_->itens.push_back(nullptr);
  return TJsonValor(no_, no_->itens.size() - 1);
}

void TJsonArray::Delete(int i) {
  if (i < 0 || i >= Count()) throw EJson("Índice fora do array");
  no_->itens.erase(no_->itens.begin() + i);
}

void TJsonArray::Clear() { no_->itens.clear(); }

std::string TJsonArray::Stringify() const {
  std::string s;
  jsonpack::EscreverArray(s, *no_);
  return s;
}

TJsonArray TJsonArray::Clonar() const {
  return TJsonArray(std::get<6>(jsonpack::Copiar(jsonpack::Valor(no_))));
}

TJsonValor JsonParseValor(std::string_view texto) {
  jsonpack::Valor v;
  std::string erro;
  if (!jsonpack::ParseValor(texto, v, &erro)) throw EJson(erro);
  // A TJsonValor built on a container needs one to live in, so the root goes into a one-item
  // array. The returned handle shares that array and keeps it alive after a is gone.
  TJsonArray a;
  a.No()->itens.push_back(std::move(v));
  return a.Item(0);
}
