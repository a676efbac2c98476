// Local tables created as the terminal creates them, from the definitions the
// demo store publishes (devserver/dados/definicoes.json), with the columns
// the terminal adds itself.
#ifndef TESTS_SUPPORT_TABELAS_LOJA_H
#define TESTS_SUPPORT_TABELAS_LOJA_H

#include <string>
#include <vector>

// Fails the test when a table is not in the definitions or is not created.
void CriarTabelasLoja(const std::vector<std::string>& tabelas);

#endif
