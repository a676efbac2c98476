// One package downloaded by the synchronisation:
//   {"registro": rows in the package, "protocolo": text sent back in the
//    confirmation, "resultado": {"<local table>": [row objects], ...}}
#ifndef CORE_JSONOBJECT_H
#define CORE_JSONOBJECT_H

#include <cstdint>
#include <string>
#include <string_view>

#include "jsonpack.h"

class TJsonSincronize {
 public:
  TJsonSincronize();  // an empty package, "{}"

  // Parses a reply. False, with an empty package and the reason in erro,
  // when the text is not one JSON object.
  bool Carregar(std::string_view texto, std::string* erro = nullptr);

  int64_t GetRegistro() const;
  std::string GetProtocolo() const;
  int Count() const;                // tables in resultado
  std::string GetItem(int i) const; // the i-th table name
  // Selects a table's rows, by position or by name; a member that is not an
  // array gives an empty one.
  TJsonArray Selecionar(int i);
  TJsonArray Selecionar(const std::string& tabela);
  TJsonArray Linhas() const { return linhas_; }  // rows of the table last selected
  // Back to a package with registro 0 and an empty protocolo.
  void Limpar();

  bool Processado = false;

 private:
  TJsonObject objeto_;
  TJsonObject resultado_;
  TJsonArray linhas_;
};

#endif
