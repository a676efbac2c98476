#include "banco_teste.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "funcoes.h"
#include "registro.documentos.h"
#include "sqlquery.h"

TBancoTeste::TBancoTeste(bool criarSessao) {
  RegistrarRotinasDocumentos();
  dm_ = std::make_unique<Tdm>(pasta_.Caminho());
  dm = dm_.get();
  if (criarSessao) {
    sessao_ = std::make_unique<TSessao>();
    Sessao = sessao_.get();
  }
}

TBancoTeste::~TBancoTeste() {
  // A pointer installed by another fixture stays in place. The session is freed while the data
  // module still exists.
  if (Sessao == sessao_.get()) Sessao = nullptr;
  sessao_.reset();
  if (dm == dm_.get()) dm = nullptr;
  dm_.reset();
}

void TBancoTeste::Instalar() {
  std::filesystem::current_path(pasta_.Caminho());
  DefinirPastaExecutavel(pasta_.Caminho());
  dm = dm_.get();
  if (sessao_) Sessao = sessao_.get();
}

void TBancoTeste::Executar(const std::string& sql) {
  std::vector<TFalhaScript> falhas;
  bool ok = ExecutarScript(dm_->Conector(), sql, &falhas);
  for (const auto& f : falhas) ADD_FAILURE() << f.Mensagem << "\n" << f.Comando;
  ASSERT_TRUE(ok);
}

std::string TBancoTeste::Valor(const std::string& sql) {
  TSQLQuery q(dm_->Conector());
  q.SQL.Add(sql);
  q.Open();
  return q.IsEmpty() ? "" : q.Fields(0).AsString();
}

int64_t TBancoTeste::Contar(const std::string& tabela) {
  TSQLQuery q(dm_->Conector());
  q.SQL.Add("select count(*) from " + tabela);
  q.Open();
  return q.Fields(0).AsInteger();
}
