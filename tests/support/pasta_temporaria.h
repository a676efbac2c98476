// A fresh folder per test that serves as both the current folder (tabela/)
// and the program folder (conf.ini, logs); removed at the end.
#ifndef TESTS_SUPPORT_PASTA_TEMPORARIA_H
#define TESTS_SUPPORT_PASTA_TEMPORARIA_H

#include <string>

class TPastaTemporaria {
 public:
  TPastaTemporaria();
  ~TPastaTemporaria();
  const std::string& Caminho() const { return caminho_; }
  std::string Arquivo(const std::string& nome) const { return caminho_ + "/" + nome; }
  std::string Ler(const std::string& nome) const;  // "" when missing
  void Escrever(const std::string& nome, const std::string& conteudo) const;

 private:
  std::string caminho_;
  std::string anterior_;
};

#endif
