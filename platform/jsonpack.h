// JSON objects and arrays as the program uses them everywhere: records to and
// from the server, rows of the local database, settings, printouts.
//
// Semantics the callers rely on:
//  - TJsonObject and TJsonArray are handles: copying one copies the reference,
//    so a routine that receives an object changes the caller's object. Use
//    Clonar() for a deep copy.
//  - keys are matched without regard to ASCII letter case;
//  - reading a missing key through Values()/S()/I()/F()/B()/O()/A() adds it
//    with null (null reads as "", 0 or false); Contem() and Find() never add;
//  - members keep their insertion order; Stringify() is compact.
// Parsing is done by nlohmann's SAX parser straight into this tree; nesting
// deeper than jsonpack::kProfundidadeMaxima is a parse error, and an object
// with many members parses in linear time.
#ifndef PLATFORM_JSONPACK_H
#define PLATFORM_JSONPACK_H

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class TJsonObject;
class TJsonArray;

struct EJson : std::runtime_error {
  using std::runtime_error::runtime_error;
};

enum class TJsonTipo { Nulo, Booleano, Inteiro, Real, Texto, Objeto, Array };

namespace jsonpack {
struct NoObjeto;
struct NoArray;
using Valor = std::variant<std::nullptr_t, bool, int64_t, double, std::string,
                           std::shared_ptr<NoObjeto>, std::shared_ptr<NoArray>>;
// Freeing a tree never recurses, however deep it is (see DesmontarFilhos).
struct NoObjeto {
  std::vector<std::pair<std::string, Valor>> membros;
  NoObjeto() = default;
  NoObjeto(const NoObjeto&) = default;
  NoObjeto& operator=(const NoObjeto&) = default;
  ~NoObjeto();
};
struct NoArray {
  std::vector<Valor> itens;
  NoArray() = default;
  NoArray(const NoArray&) = default;
  NoArray& operator=(const NoArray&) = default;
  ~NoArray();
};
// Deepest nesting of objects and arrays that parsing accepts.
constexpr int kProfundidadeMaxima = 512;
bool ChaveIgual(std::string_view a, std::string_view b);
// Parses any JSON value; false, with the reason in erro, when it is not one.
bool LerValor(std::string_view texto, Valor& destino, std::string* erro = nullptr);
}  // namespace jsonpack

// A reference to one member of an object or one item of an array.
class TJsonValor {
 public:
  TJsonValor();  // a detached null

  TJsonTipo Tipo() const;
  bool IsNull() const { return Tipo() == TJsonTipo::Nulo; }
  bool IsString() const { return Tipo() == TJsonTipo::Texto; }
  bool IsNumber() const { return Tipo() == TJsonTipo::Inteiro || Tipo() == TJsonTipo::Real; }
  bool IsInteger() const { return Tipo() == TJsonTipo::Inteiro; }
  bool IsBoolean() const { return Tipo() == TJsonTipo::Booleano; }
  bool IsObject() const { return Tipo() == TJsonTipo::Objeto; }
  bool IsArray() const { return Tipo() == TJsonTipo::Array; }
  // Null, or a text that is empty after trimming.
  bool IsEmpty() const;

  // Text of the value: texts as they are, integers in decimal, reals in the
  // shortest form that reads back the same (point decimal), Booleans
  // "true"/"false", null "", objects and arrays as compact JSON.
  std::string AsString() const;
  // Integers as they are; reals truncated; texts read as a whole number
  // (a text holding a decimal number is truncated, other text gives 0);
  // Booleans 1/0; null 0.
  int64_t AsInteger() const;
  // Numbers as they are; texts read with a point decimal (0 when unreadable);
  // Booleans 1/0; null 0.
  double AsNumber() const;
  // Booleans as they are; the text "true" in any letter case; a number not 0.
  bool AsBoolean() const;
  // A null becomes an empty object (array) in place; another type raises EJson.
  TJsonObject AsObject();
  TJsonArray AsArray();

  void Put(std::nullptr_t);
  void Put(bool v);
  void Put(int v) { Put(static_cast<int64_t>(v)); }
  void Put(int64_t v);
  void Put(double v);
  void Put(const char* v) { Put(std::string(v)); }
  void Put(std::string v);
  void Put(const TJsonObject& v);
  void Put(const TJsonArray& v);
  void Put(const TJsonValor& v);  // copies the other value (objects by reference)

  std::string Stringify() const;

  const jsonpack::Valor& Bruto() const;

 private:
  friend class TJsonObject;
  friend class TJsonArray;
  TJsonValor(std::shared_ptr<jsonpack::NoObjeto> o, size_t i);
  TJsonValor(std::shared_ptr<jsonpack::NoArray> a, size_t i);
  jsonpack::Valor& Ref() const;

  std::shared_ptr<jsonpack::NoObjeto> objeto_;
  std::shared_ptr<jsonpack::NoArray> array_;
  size_t indice_ = 0;
  std::shared_ptr<jsonpack::Valor> solto_;  // detached value
};

class TJsonObject {
 public:
  TJsonObject();  // a new empty object

  // Raises EJson when the text is not one JSON object.
  static TJsonObject Parse(std::string_view texto);
  // False (and the object left empty) when the text is not one JSON object.
  static bool TentarParse(std::string_view texto, TJsonObject& destino, std::string* erro = nullptr);

  TJsonValor Values(std::string_view chave);  // adds a null member when missing
  TJsonValor operator[](std::string_view chave) { return Values(chave); }
  std::string S(std::string_view chave) { return Values(chave).AsString(); }
  int64_t I(std::string_view chave) { return Values(chave).AsInteger(); }
  double F(std::string_view chave) { return Values(chave).AsNumber(); }
  bool B(std::string_view chave) { return Values(chave).AsBoolean(); }
  TJsonObject O(std::string_view chave) { return Values(chave).AsObject(); }
  TJsonArray A(std::string_view chave);

  bool Contem(std::string_view chave) const { return Find(chave) >= 0; }
  int Find(std::string_view chave) const;  // index of the member, -1 when missing
  // The member's value when present; a detached null otherwise (never adds).
  TJsonValor Ler(std::string_view chave) const;

  // Sets the member (in place when present, appended otherwise).
  template <typename T>
  TJsonObject& Put(std::string_view chave, T&& valor) {
    Values(chave).Put(std::forward<T>(valor));
    return *this;
  }
  bool Delete(std::string_view chave);
  void Clear();

  int Count() const;
  std::string Nome(int i) const;
  TJsonValor Valor(int i) const;

  std::string Stringify() const;
  TJsonObject Clonar() const;
  bool Igual(const TJsonObject& outro) const { return no_ == outro.no_; }

  const std::shared_ptr<jsonpack::NoObjeto>& No() const { return no_; }
  explicit TJsonObject(std::shared_ptr<jsonpack::NoObjeto> no) : no_(std::move(no)) {}

 private:
  std::shared_ptr<jsonpack::NoObjeto> no_;
};

class TJsonArray {
 public:
  TJsonArray();

  static TJsonArray Parse(std::string_view texto);
  static bool TentarParse(std::string_view texto, TJsonArray& destino, std::string* erro = nullptr);

  int Count() const;
  TJsonValor Item(int i) const;  // raises EJson when out of range
  TJsonValor operator[](int i) const { return Item(i); }
  TJsonObject O(int i) const { return Item(i).AsObject(); }

  template <typename T>
  TJsonValor Add(T&& valor) {
    TJsonValor v = AdicionarNulo();
    v.Put(std::forward<T>(valor));
    return v;
  }
  TJsonObject AddObject();
  TJsonValor AdicionarNulo();
  void Delete(int i);
  void Clear();

  std::string Stringify() const;
  TJsonArray Clonar() const;

  const std::shared_ptr<jsonpack::NoArray>& No() const { return no_; }
  explicit TJsonArray(std::shared_ptr<jsonpack::NoArray> no) : no_(std::move(no)) {}

 private:
  std::shared_ptr<jsonpack::NoArray> no_;
};

// Parses any JSON value (object, array or scalar) into a detached value.
TJsonValor JsonParseValor(std::string_view texto);

// Shortest text of a double that reads back the same, with a point decimal;
// always holds a "." or an exponent so that it reads back as a real.
std::string JsonTextoReal(double v);

#endif
