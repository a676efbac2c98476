// A data module on a fresh tabela/zub.db in a temporary folder, installed as
// the program's dm for the life of the fixture (and a session when asked).
#ifndef TESTS_SUPPORT_BANCO_TESTE_H
#define TESTS_SUPPORT_BANCO_TESTE_H

#include <memory>
#include <string>

#include "pasta_temporaria.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"

class TBancoTeste {
 public:
  explicit TBancoTeste(bool criarSessao = true);
  ~TBancoTeste();

  TPastaTemporaria& Pasta() { return pasta_; }
  // Makes this folder, its database and its session the program's again,
  // after another terminal's ran in the same process.
  void Instalar();
  // Runs a script and fails the test when a statement fails.
  void Executar(const std::string& sql);
  // First column of the first row as text ("" when no row).
  std::string Valor(const std::string& sql);
  int64_t Contar(const std::string& tabela);

 private:
  TPastaTemporaria pasta_;
  std::unique_ptr<Tdm> dm_;
  std::unique_ptr<TSessao> sessao_;
};

#endif
