/*
 * Keeps one package as indexed text in pacote_ and builds rows from it on request. Each way of
 * loading first lets go of an earlier mapping and ends in Carregado, which resets the selection
 * and Processado. With a mapped file pacote_ reads straight from mapa_'s pages, so it must be
 * cleared before the mapping goes.
 */
#include "jsonObject.h"

#include <algorithm>

#include "arquivomapeado.h"

namespace {
constexpr std::string_view kResultado = "resultado";
}

TJsonSincronize::TJsonSincronize() = default;
// mapa_ is declared after pacote_ and would be destroyed first, so the package is cleared here
// while its pages still exist.
TJsonSincronize::~TJsonSincronize() { Limpar(); }

bool TJsonSincronize::Carregar(std::string texto, std::string* erro) {
  Desmapear();
  return Carregado(pacote_.Indexar(std::move(texto), kResultado, erro));
}

bool TJsonSincronize::CarregarVista(std::string_view texto, std::string* erro) {
  Desmapear();
  return Carregado(pacote_.Indexar(texto, kResultado, erro));
}

bool TJsonSincronize::CarregarArquivo(const std::string& caminho, std::string* erro) {
  Limpar();
  auto mapa = std::make_unique<TArquivoMapeado>();
  if (!mapa->Abrir(caminho, erro)) return Carregado(false);
  TArquivoMapeado* m = mapa.get();
  mapa_ = std::move(mapa);
  // Moving the unique_ptr does not move the object, so m stays valid until Desmapear, which
  // removes this callback before it frees the mapping.
  pacote_.AoAvancar([m](size_t ate) { m->Avancar(ate); });
  if (pacote_.Indexar(m->Texto(), kResultado, erro)) return Carregado(true);
  Desmapear();
  return Carregado(false);
}

void TJsonSincronize::Desmapear() {
  // Without a mapping nothing changes, so a callback set by the caller through AoAvancar stays in
  // place.
  if (!mapa_) return;
  pacote_.Limpar();  // nothing may point into the pages any more
  pacote_.AoAvancar({});
  mapa_.reset();
}

bool TJsonSincronize::Carregado(bool ok) {
  linhas_ = TJsonArray();
  Processado = false;
  return ok;
}

int64_t TJsonSincronize::GetRegistro() const { return pacote_.Membro("registro").AsInteger(); }

std::string TJsonSincronize::GetProtocolo() const { return pacote_.Membro("protocolo").AsString(); }

int TJsonSincronize::Count() const { return pacote_.Tabelas(); }

std::string TJsonSincronize::GetItem(int i) const { return pacote_.NomeTabela(i); }

int TJsonSincronize::ContarLinhas(int i) const { return pacote_.Linhas(i); }

TJsonArray TJsonSincronize::LerLinhas(int i, int inicio, int fim) const {
  TJsonArray linhas;
  pacote_.LerLinhas(i, inicio, fim, linhas);
  return linhas;
}

TJsonArray TJsonSincronize::Selecionar(int i) {
  linhas_ = LerLinhas(i, 0, ContarLinhas(i));
  return linhas_;
}

TJsonArray TJsonSincronize::Selecionar(const std::string& tabela) {
  int i = pacote_.TabelaPorNome(tabela);
  if (i < 0) {
    // An unknown name empties the selection, so Linhas() does not go on giving the previous
    // table's rows.
    linhas_ = TJsonArray();
    return linhas_;
  }
  return Selecionar(i);
}

void TJsonSincronize::Limpar() {
  pacote_.Limpar();
  Desmapear();
  linhas_ = TJsonArray();
  Processado = false;
}
