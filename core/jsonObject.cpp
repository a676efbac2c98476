#include "jsonObject.h"

TJsonSincronize::TJsonSincronize() = default;

bool TJsonSincronize::Carregar(std::string_view texto, std::string* erro) {
  TJsonObject lido;
  linhas_ = TJsonArray();
  Processado = false;
  if (!TJsonObject::TentarParse(texto, lido, erro)) {
    objeto_ = TJsonObject();
    resultado_ = TJsonObject();
    return false;
  }
  objeto_ = lido;
  TJsonValor r = objeto_.Ler("resultado");
  resultado_ = r.IsObject() ? r.AsObject() : TJsonObject();
  return true;
}

int64_t TJsonSincronize::GetRegistro() const { return objeto_.Ler("registro").AsInteger(); }

std::string TJsonSincronize::GetProtocolo() const { return objeto_.Ler("protocolo").AsString(); }

int TJsonSincronize::Count() const { return resultado_.Count(); }

std::string TJsonSincronize::GetItem(int i) const { return resultado_.Nome(i); }

TJsonArray TJsonSincronize::Selecionar(int i) {
  TJsonValor v = resultado_.Valor(i);
  linhas_ = v.IsArray() ? v.AsArray() : TJsonArray();
  return linhas_;
}

TJsonArray TJsonSincronize::Selecionar(const std::string& tabela) {
  int i = resultado_.Find(tabela);
  if (i < 0) {
    linhas_ = TJsonArray();
    return linhas_;
  }
  return Selecionar(i);
}

void TJsonSincronize::Limpar() {
  objeto_ = TJsonObject();
  objeto_.Put("registro", 0);
  objeto_.Put("protocolo", "");
  resultado_ = TJsonObject();
  linhas_ = TJsonArray();
  Processado = false;
}
