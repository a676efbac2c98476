// The product screen's rules: where the photos come from and in which
// order, which photo buttons a position allows, the prices in every table,
// and the cost behind the supervisor's release, against the stand-in back
// end.
#include <gtest/gtest.h>

#include <filesystem>

#include "controller.liberacao.h"
#include "model.produto.imagens.h"
#include "model.produto.info.h"
#include "produto_servidor_fixture.h"

namespace fs = std::filesystem;

namespace {

// Base of the product screen tests. It replaces the supervisor's release window with a script that
// records what the window was asked for and answers with the current value of conceder.
class ProdutoInfo : public ProdutoServidorTeste {
 protected:
  void SetUp() override {
    ProdutoServidorTeste::SetUp();
    // The release window, scripted: grants or refuses as the test says.
    banco.Executar("alter table parametros_venda add exigir_liberacao_senha text;"
                   "update parametros_venda set exigir_liberacao_senha = 'true'");
    // Runs each time the window opens and reads conceder at that moment, so a test can change the
    // answer between two calls. Types and references pile up, one per opening, while the lines are
    // replaced and belong to the last one.
    dialogos.AoAbrir("TfrmLiberacao", [this](const TJsonObject&) {
      tLiberacao* l = LiberacaoEmExibicao();
      ASSERT_NE(l, nullptr);
      tipos.push_back(l->Tipo);
      referentes.push_back(l->Referente);
      linhas = l->Linhas;
      l->Liberado = conceder;
    });
  }
  bool conceder = true;
  std::vector<int> tipos;
  std::vector<std::string> referentes;
  std::vector<std::string> linhas;
};

}  // namespace

TEST_F(ProdutoInfo, PastaDasFotosSoComIdDeDigitos) {
  const std::string raiz = banco.Pasta().Caminho() + "/imagem/";
  EXPECT_EQ(PastaImagens(), raiz);
  EXPECT_EQ(PastaProdutoImagens("100"), raiz + "100/");
  // The id becomes part of a folder path, so anything but plain digits gives an empty path, signs
  // and surrounding blanks included. The last one is all digits and is refused for its length of
  // 19.
  for (const char* id : {"", "10a", "../1", "1/2", "-1", " 1", "1 ", "..", "1234567890123456789"})
    EXPECT_EQ(PastaProdutoImagens(id), "") << id;
}

TEST_F(ProdutoInfo, FotosEmOrdemDeNomeSemPastas) {
  const std::string pasta = PastaProdutoImagens("100");
  // Creates the product's folder along with a subfolder, which must not turn up among the photos.
  fs::create_directories(pasta + "sub");
  for (const char* nome : {"c.png", "a.png", "B.jpg", "b.jpg"}) banco.Pasta().Escrever("imagem/100/" + std::string(nome), "x");
  // The order is by character code, not alphabetical: capital B comes before small a.
  EXPECT_EQ(ListarFotosProduto(pasta), (std::vector<std::string>{"B.jpg", "a.png", "b.jpg", "c.png"}));
  EXPECT_TRUE(ListarFotosProduto(PastaProdutoImagens("101")).empty());  // no folder
  // An empty path is what a refused id yields, so it must list nothing rather than some other
  // folder.
  EXPECT_TRUE(ListarFotosProduto("").empty());
}

TEST_F(ProdutoInfo, BotoesDasFotosPelaPosicao) {
  // The index counts from zero. At 2 of 3 the last photo is showing, so only the previous button
  // works; with one photo or none both stay off.
  struct Caso {
    int indice, total;
    bool anterior, proxima;
  } casos[] = {{0, 3, false, true}, {1, 3, true, true}, {2, 3, true, false}, {0, 1, false, false}, {0, 0, false, false}};
  for (const Caso& c : casos) {
    TBotoesFoto b = EstadoBotoesFoto(c.indice, c.total);
    EXPECT_EQ(b.Anterior, c.anterior) << c.indice << "/" << c.total;
    EXPECT_EQ(b.Proxima, c.proxima) << c.indice << "/" << c.total;
  }
}

TEST_F(ProdutoInfo, PrecosPorPrioridadeDepoisDescricao) {
  // By name alone AAA ESPECIAL would come first. VAREJO ahead of it shows that the priority is
  // compared before the description.
  banco.Executar("insert into tabela_preco (id, prioridade, descricao, ativo) values (3, 2, 'AAA ESPECIAL', 'true');"
                 "insert into produtos_preco_venda (produto_id, tabela_id, valor) values (100, 3, 55)");
  TInfoProduto info = Sessao->CarregarInfoProduto("100");
  EXPECT_EQ(info.Descricao, "CAMISA POLO AZUL");
  std::vector<std::string> tabelas;
  for (const TPrecoProduto& p : info.Precos) tabelas.push_back(p.Tabela);
  EXPECT_EQ(tabelas, (std::vector<std::string>{"VAREJO", "AAA ESPECIAL", "ATACADO"}));
}

TEST_F(ProdutoInfo, CustoPedeALiberacaoDoTipo8) {
  EXPECT_TRUE(LiberarVerCusto("100", "CAMISA POLO AZUL"));
  conceder = false;
  EXPECT_FALSE(LiberarVerCusto("100", "CAMISA POLO AZUL"));
  // Two entries, one for each call: a release granted once is not remembered, and the next look at
  // the cost asks again.
  EXPECT_EQ(tipos, (std::vector<int>{8, 8}));
  EXPECT_EQ(referentes, (std::vector<std::string>{"0", "0"}));
  EXPECT_NE(std::find(linhas.begin(), linhas.end(), "Produto: 100 CAMISA POLO AZUL"), linhas.end());
}

TEST_F(ProdutoInfo, CustoDoServidorNaMascaraDoUnitario) {
  TRespostaCusto r = RequisitarCustoProduto("3");
  EXPECT_EQ(TextoCustoProduto(r), "R$ 12,65");
  auto recebidas = servidor->Recebidas("vendas/item/{id}/custo");
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0].metodo, "GET");
  EXPECT_EQ(recebidas[0].caminho, "/api/v1/vendas/item/3/custo");
  // Searching backwards from position 0 can only match at the start, so this tests that the header
  // begins with "Bearer ".
  EXPECT_EQ(recebidas[0].Cabecalho("Authorization").rfind("Bearer ", 0), 0u);
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(ProdutoInfo, FalhaDoCustoMostraAMensagem) {
  // The text shown is the "msg" field when the body has one; otherwise the body itself, whether
  // plain text or JSON without that field.
  struct Caso {
    int status;
    const char* corpo;
    const char* mensagem;
  } casos[] = {
      {500, R"({"msg":"Custo indisponível"})", "Custo indisponível"},
      {500, "Erro interno", "Erro interno"},
      {403, R"({"erro":1})", R"({"erro":1})"},
  };
  for (const Caso& c : casos) {
    dialogos.Limpar();
    Falhar("vendas/item/{id}/custo", c.status, c.corpo);
    EXPECT_EQ(TextoCustoProduto(RequisitarCustoProduto("3")), std::nullopt);
    // Removed in each round, so that the requests after the loop get the server's own answer
    // instead of the last forced failure.
    servidor->LimparFalhas();
    EXPECT_EQ(dialogos.Ultimo(), c.mensagem);
  }
  dialogos.Limpar();
  EXPECT_EQ(TextoCustoProduto(RequisitarCustoProduto("987654")), std::nullopt);
  EXPECT_EQ(dialogos.Ultimo(), "Produto não encontrado");
  // A typed id stays inside its path segment.
  dialogos.Limpar();
  EXPECT_EQ(TextoCustoProduto(RequisitarCustoProduto("3/../../auth/token")), std::nullopt);
  // The earlier requests of this test all went out on one login, failures included, so any further
  // count would come from the typed path reaching the token route.
  EXPECT_EQ(servidor->Contar("auth/token", "GET"), 1);  // only the login of the first request
}
