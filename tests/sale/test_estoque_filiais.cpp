// The stock at the other branches: the request bodies, what a reply opens
// or shows, and the rows, grade columns and colours read from it, against
// the stand-in back end's demo store.
#include <gtest/gtest.h>

#include "model.estoque.filiais.h"
#include "produto_servidor_fixture.h"

namespace {

// Counts the openings of the branch-stock window and keeps the data it received, so a test can
// tell "opened with nothing in it" from "never opened".
class EstoqueFiliais : public ProdutoServidorTeste {
 protected:
  // The reply the window was opened with (the last opening).
  void SetUp() override {
    ProdutoServidorTeste::SetUp();
    dialogos.AoAbrir(kTelaEstoqueFiliais, [this](const TJsonObject& a) {
      ++aberturas;
      // Overwritten at every opening and left alone when none happens, so a test reads it before
      // its next query and checks aberturas where a stale value could pass.
      dados = a.Ler("dados").AsObject();
    });
  }
  int aberturas = 0;
  TJsonObject dados;
};

}  // namespace

TEST_F(EstoqueFiliais, CorpoSoLevaAGradeQuandoHa) {
  Sessao->ConsultarEstoqueFiliais(100, 2);
  // Zero and negative grade ids mean no grade: the key is left out of the body, not sent as 0 or
  // -1.
  Sessao->ConsultarEstoqueFiliais(1, 0);
  Sessao->ConsultarEstoqueFiliais(1, -1);
  EXPECT_EQ(Corpos("produto/estoque"), (std::vector<std::string>{R"({"produtoID":100,"gradeamentoID":2})",
                                                                  R"({"produtoID":1})", R"({"produtoID":1})"}));
  EXPECT_EQ(servidor->Recebidas("produto/estoque").at(0).caminho, "/api/v1/cadastro/produto/estoque/");
  EXPECT_EQ(aberturas, 3);
}

TEST_F(EstoqueFiliais, ProdutoComDuasGradesEProdutoSemGrade) {
  // Grade id 0 asks for the product without narrowing by grade, giving six rows here; id 3 further
  // down cuts the same product to one.
  Sessao->ConsultarEstoqueFiliais(100, 0);
  TEstoqueFiliais e = LerEstoqueFiliais(dados);
  EXPECT_EQ(e.Produto, "Camiseta Gola V");
  EXPECT_TRUE(e.MostrarGrade1);
  EXPECT_TRUE(e.MostrarGrade2);
  EXPECT_EQ(e.TituloGrade1, "Tamanho");
  EXPECT_EQ(e.TituloGrade2, "Cor");
  ASSERT_EQ(e.Linhas.size(), 6u);
  EXPECT_EQ(e.Linhas[0].Unidade, "Loja Demo Centro");
  EXPECT_EQ(e.Linhas[0].Local, "Loja");
  EXPECT_EQ(e.Linhas[0].Grade1 + " " + e.Linhas[0].Grade2, "P Azul");
  EXPECT_EQ(e.Linhas[5].Unidade, "Loja Demo Bairro");

  Sessao->ConsultarEstoqueFiliais(100, 3);
  e = LerEstoqueFiliais(dados);
  ASSERT_EQ(e.Linhas.size(), 1u);
  EXPECT_EQ(e.Linhas[0].Unidade, "Loja Demo Shopping");
  EXPECT_EQ(e.Linhas[0].Grade1, "G");

  Sessao->ConsultarEstoqueFiliais(1, 0);
  e = LerEstoqueFiliais(dados);
  EXPECT_EQ(e.Produto, "Arroz Tipo 1 5kg");
  EXPECT_FALSE(e.MostrarGrade1);
  EXPECT_FALSE(e.MostrarGrade2);
  ASSERT_EQ(e.Linhas.size(), 3u);
  EXPECT_DOUBLE_EQ(*e.Linhas[0].Saldo, 0.4);
  EXPECT_DOUBLE_EQ(*e.Linhas[1].Condicional, -2);

  // One grade only: the second column stays hidden.
  Sessao->ConsultarEstoqueFiliais(101, 0);
  e = LerEstoqueFiliais(dados);
  EXPECT_TRUE(e.MostrarGrade1);
  EXPECT_FALSE(e.MostrarGrade2);
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(EstoqueFiliais, QuantidadesQueNaoPassamDeZeroEmVermelho) {
  struct Caso {
    double valor;
    // The boundary sits at 1, not just above 0: 0.999 is still red and 1.0 is not, as if the
    // fraction were dropped before comparing with zero.
    bool vermelho;
  } casos[] = {{0.4, true}, {1.0, false}, {-2, true}, {0, true}, {0.999, true}, {-0.4, true}, {1.5, false}, {36, false}};
  for (const Caso& c : casos) EXPECT_EQ(QuantidadeEmVermelho(c.valor), c.vermelho) << c.valor;
}

TEST_F(EstoqueFiliais, SucessoSemResultadoAbreJanelaVazia) {
  Sessao->ConsultarEstoqueFiliais(3, 0);  // no stock anywhere: 204
  EXPECT_EQ(servidor->Recebidas("produto/estoque").at(0).status, 204);
  EXPECT_EQ(aberturas, 1);
  EXPECT_TRUE(LerEstoqueFiliais(dados).Linhas.empty());

  // Successful replies without a usable row: no resultado, one of the wrong type, a list with no
  // object in it, and text that is not JSON. The product name stays empty even where n_produto
  // comes outside a list.
  for (const char* corpo : {R"({"msg":"ok"})", R"({"resultado":{"n_produto":"X"}})", R"({"resultado":"nada"})",
                            R"({"resultado":[1,"dois",null,[]]})", "sem json"}) {
    Falhar("produto/estoque", 200, corpo);
    Sessao->ConsultarEstoqueFiliais(1, 0);
    servidor->LimparFalhas();
    TEstoqueFiliais e = LerEstoqueFiliais(dados);
    EXPECT_TRUE(e.Linhas.empty()) << corpo;
    EXPECT_EQ(e.Produto, "") << corpo;
  }
  // One opening for the 204 and five for the bodies above. Without this count a reply that opened
  // nothing would pass on the empty data of the one before.
  EXPECT_EQ(aberturas, 6);
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(EstoqueFiliais, FalhaMostraAMensagemENaoAbreNada) {
  // A msg in the body is shown as it came; the other two bodies, JSON without msg included, are
  // shown whole behind the #002 prefix.
  struct Caso {
    int status;
    const char* corpo;
    const char* mensagem;
  } casos[] = {
      {500, R"({"msg":"Serviço de estoque indisponível"})", "Serviço de estoque indisponível"},
      {500, "Falha geral do servidor", "#002 Verifique sua conexão com internet: Falha geral do servidor"},
      {400, R"({"erro":"x"})", R"(#002 Verifique sua conexão com internet: {"erro":"x"})"},
  };
  for (const Caso& c : casos) {
    dialogos.Limpar();
    Falhar("produto/estoque", c.status, c.corpo);
    Sessao->ConsultarEstoqueFiliais(1, 0);
    servidor->LimparFalhas();
    EXPECT_EQ(dialogos.Ultimo(), c.mensagem);
  }
  dialogos.Limpar();
  Sessao->ConsultarEstoqueFiliais(999999, 0);
  EXPECT_EQ(dialogos.Ultimo(), "Produto não encontrado");

  dialogos.Limpar();
  ServidorForaDoAr();
  Sessao->ConsultarEstoqueFiliais(1, 0);
  // Position 0 makes rfind a starts-with test; what follows the prefix is the connection error's
  // own text, which can vary.
  EXPECT_EQ(dialogos.Ultimo().rfind("#002 Verifique sua conexão com internet: ", 0), 0u) << dialogos.Ultimo();
  EXPECT_EQ(aberturas, 0);
}
