// A large JSON object of tables of rows, read without building its tree:
//   {"<member>": value, ..., "<tabelas>": {"<table>": [row, row, ...], ...}}
// Indexar checks the whole text once (every row is parsed and thrown away,
// the rest read as JSON) and keeps, for each table, where each of its rows
// lies in the text; the rows are then built a block at a time, so memory
// holds the text, 16 bytes a row and one block.
//
// The members other than the tables' are kept parsed (they are small). What
// the tree would say holds here too: keys match without regard to ASCII
// case, a repeated key keeps its first place and its last value, nesting
// deeper than jsonpack::kProfundidadeMaxima is an error, and a value is the
// same jsonpack::Valor the tree parser gives.
#ifndef PLATFORM_JSONPACOTE_H
#define PLATFORM_JSONPACOTE_H

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jsonpack.h"

// One member of a row as it is read, nothing built: a text (texto set)
// points into the reader's memory, any other value is in valor; both live
// as long as the row they came from.
struct TMembroLinha {
  std::string_view nome;
  bool texto = false;
  std::string_view vista;
  jsonpack::Valor valor;
};
using TMembrosLinha = std::vector<TMembroLinha>;

// The members of a built object in that form (views into the object).
void MembrosDoObjeto(const jsonpack::NoObjeto& objeto, TMembrosLinha& destino);

class TJsonPacote {
 public:
  TJsonPacote();
  ~TJsonPacote();
  TJsonPacote(TJsonPacote&&) noexcept;
  TJsonPacote& operator=(TJsonPacote&&) noexcept;

  // Reads texto (which must outlive this object, or be given to Manter) as
  // one JSON object whose member membroTabelas holds the tables. False,
  // with the reason in erro and nothing kept, when the text is not one
  // valid JSON object.
  bool Indexar(std::string_view texto, std::string_view membroTabelas, std::string* erro = nullptr);
  // The same over a text this object keeps (moved in, not copied).
  bool Indexar(std::string texto, std::string_view membroTabelas, std::string* erro = nullptr);
  // Back to nothing, freeing the text that it kept.
  void Limpar();

  // A member of the object other than the tables' (a detached null when
  // absent).
  TJsonValor Membro(std::string_view nome) const;

  int Tabelas() const;
  std::string NomeTabela(int i) const;
  int TabelaPorNome(std::string_view nome) const;  // -1 when absent
  // Rows of table i; 0 when its value is not an array.
  int Linhas(int i) const;
  // Rows [inicio, fim) of table i appended to destino, built as the tree
  // parser would build them.
  void LerLinhas(int i, int inicio, int fim, TJsonArray& destino) const;
  // The object rows among [inicio, fim) of table i, each handed to visitar
  // as its members in the text's order, repeated keys and all (where the
  // tree keeps a key's first place and its last value), until visitar
  // answers false; rows that are not objects are passed over. The members
  // are valid during the call only. How many rows were gone through.
  int VisitarLinhas(int i, int inicio, int fim, const std::function<bool(const TMembrosLinha&)>& visitar) const;

  // Optional: called with how far the reading got in the text, so that a
  // caller whose text is a mapped file can let the pages before it go.
  void AoAvancar(std::function<void(size_t)> avancar);

 private:
  struct TDados;
  std::unique_ptr<TDados> d_;
};

#endif
