// The fixture of the product search and kit tests: a temporary database
// with the small catalogue of loja_produtos.h, a session and the scripted
// dialogs; and a kit component as the kit query gives it.
#ifndef TESTS_SALE_LOJA_PRODUTOS_TESTE_H
#define TESTS_SALE_LOJA_PRODUTOS_TESTE_H

#include <gtest/gtest.h>

#include <string>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "jsonpack.h"
#include "loja_produtos.h"
#include "zub.conexao.h"

class LojaProdutosTeste : public ::testing::Test {
 protected:
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  void SetUp() override {
    TConexao c;
    CriarLojaProdutos(c);
  }
};

inline TJsonObject ComponenteKit(int64_t produtoId, const std::string& descricao, int64_t gradeamentoId) {
  TJsonObject c;
  c.Put("produto_id", produtoId);
  c.Put("descricao", descricao);
  c.Put("n_unidade", "UN");
  c.Put("n_marca", "MARCA X");
  c.Put("gradeamento_id", gradeamentoId);
  return c;
}

#endif
