// One package downloaded by the synchronisation:
//   {"registro": rows in the package, "protocolo": text sent back in the
//    confirmation, "resultado": {"<local table>": [row objects], ...}}
// The package is checked whole when it is loaded, but its rows are built
// only when asked for, a block at a time (LerLinhas): a package of a
// hundred thousand rows never becomes one tree.
#ifndef CORE_JSONOBJECT_H
#define CORE_JSONOBJECT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "jsonpack.h"
#include "jsonpacote.h"

class TArquivoMapeado;

class TJsonSincronize {
 public:
  TJsonSincronize();  // an empty package, "{}"
  ~TJsonSincronize();
  TJsonSincronize(const TJsonSincronize&) = delete;
  TJsonSincronize& operator=(const TJsonSincronize&) = delete;

  // Parses a reply, keeping its text (moved in, not copied). False, with
  // an empty package and the reason in erro, when the text is not one
  // JSON object.
  bool Carregar(std::string texto, std::string* erro = nullptr);
  // The same over a text that the caller keeps alive (a mapped file, say)
  // until the package is cleared or loaded again.
  bool CarregarVista(std::string_view texto, std::string* erro = nullptr);
  // The same over a file, mapped read-only until the package is cleared or
  // loaded again; the pages already read are let go behind the reading, so
  // memory holds little of the text however large the file is (the rows
  // are read again from the disk's cache). The file itself is left alone.
  bool CarregarArquivo(const std::string& caminho, std::string* erro = nullptr);

  int64_t GetRegistro() const;
  std::string GetProtocolo() const;
  int Count() const;                // tables in resultado
  std::string GetItem(int i) const; // the i-th table name
  // Rows of the i-th table (0 when its member is not an array).
  int ContarLinhas(int i) const;
  // Rows [inicio, fim) of the i-th table, built now.
  TJsonArray LerLinhas(int i, int inicio, int fim) const;
  // The same rows handed to visitar one at a time, without building them
  // (see TJsonPacote::VisitarLinhas).
  int VisitarLinhas(int i, int inicio, int fim, const std::function<bool(const TMembrosLinha&)>& visitar) const {
    return pacote_.VisitarLinhas(i, inicio, fim, visitar);
  }
  // Selects a table's rows, by position or by name, built whole; a member
  // that is not an array gives an empty one.
  TJsonArray Selecionar(int i);
  TJsonArray Selecionar(const std::string& tabela);
  TJsonArray Linhas() const { return linhas_; }  // rows of the table last selected
  // Back to a package with registro 0 and an empty protocolo, its text freed
  // (a mapped file unmapped).
  void Limpar();

  // How far the reading of the text got (see TJsonPacote::AoAvancar);
  // CarregarArquivo puts its own in place of it.
  void AoAvancar(std::function<void(size_t)> avancar) { pacote_.AoAvancar(std::move(avancar)); }

  bool Processado = false;

 private:
  bool Carregado(bool ok);
  void Desmapear();

  TJsonPacote pacote_;
  TJsonArray linhas_;
  std::unique_ptr<TArquivoMapeado> mapa_;
};

#endif
