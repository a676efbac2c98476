// The price checker's lookup and the price-table chooser's list, on the
// small catalogue plus a few codes that sit on the edges of the rules.
#include <gtest/gtest.h>

#include "loja_produtos_teste.h"
#include "model.produtos.consulta.h"
#include "model.tabela.preco.h"
#include "talmera_pdv.sessao.h"

namespace {

class ConsultaPreco : public LojaProdutosTeste {
 protected:
  void SetUp() override {
    LojaProdutosTeste::SetUp();
    // 1234567 as an id; "1234567" also as the barcode of a product whose
    // description comes first; 12345678 as an id and as an internal code.
    banco.Executar(R"SQL(
insert into produtos (id, descricao, gtin, gtin_interno, gtin_grade, ativo, unidade_id) values
  (1234567, 'ZZ PELO CODIGO', '7890000000001', null, null, 'true', 1),
  (120, 'AA PELO GTIN DE SETE', '1234567', null, null, 'true', 1),
  (12345678, 'ID DE OITO', '7890000000002', null, null, 'true', 1),
  (121, 'INTERNO DE OITO', '7890000000003', '12345678', null, 'true', 1),
  (122, 'MOUSE SEM FIO', '7890000000004', null, '7899999999999', 'true', 1),
  (123, 'ABAJUR DE MESA', '7899999999999', null, null, 'true', 1);
insert into produtos_preco_venda (produto_id, tabela_id, valor) values
  (1234567, 1, 1), (120, 1, 12.9), (12345678, 1, 3), (121, 1, 4), (122, 1, 5), (123, 1, 6);
)SQL");
  }
};

}  // namespace

TEST_F(ConsultaPreco, CodigoPorIdOuPorCodigoDeBarras) {
  struct Caso {
    const char* codigo;
    const char* descricao;
    const char* preco;
  } casos[] = {
      {"110", "BONE BRANCO", "R$ 19,90"},                   // id
      {"7896000001102", "BONE BRANCO", "R$ 19,90"},         // gtin
      {"1234567", "AA PELO GTIN DE SETE", "R$ 12,90"},      // seven: id and gtin, first description
      {"12345678", "INTERNO DE OITO", "R$ 4,00"},           // eight: never the id
      {"7899999999999", "ABAJUR DE MESA", "R$ 6,00"},       // gtin and gtin_grade of two products
      {"7896000001089", "CAMISA AZUL INATIVA", "R$ 39,90"}, // inactive ones are shown
      {"7891000000012", "CAMISA POLO AZUL", "R$ 59,90"},    // one variant's barcode
      {"7896000001072", kMsgProdutoNaoEncontrado, ""},      // priced only in another table
      {"999", kMsgProdutoNaoEncontrado, ""},
      {"1' or '1' = '1", kMsgProdutoNaoEncontrado, ""},     // a bound value, never SQL
  };
  for (const Caso& c : casos) {
    TResultadoConsultaPreco r = ConsultarPreco(c.codigo);
    EXPECT_EQ(r.Descricao, c.descricao) << c.codigo;
    EXPECT_EQ(r.Preco, c.preco) << c.codigo;
    EXPECT_EQ(r.Encontrado, std::string(c.preco) != "") << c.codigo;
  }
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(ConsultaPreco, SemTabelaNoTerminalPerguntaACadaConsulta) {
  banco.Executar("update zub_pdv set tabela_preco_id = 0");
  int aberturas = 0;
  dialogos.AoAbrir("TfrmDefinirTabelaPreco", [&](const auto&) {
    ++aberturas;
    DevolverTabelaPreco(2);
  });
  EXPECT_EQ(ConsultarPreco("7896000001072").Preco, "R$ 45,00");
  // Not kept: the next lookup asks again; no choice finds nothing.
  dialogos.AoAbrir("TfrmDefinirTabelaPreco", [&](const auto&) { ++aberturas; });
  EXPECT_EQ(ConsultarPreco("7896000001072").Descricao, kMsgProdutoNaoEncontrado);
  EXPECT_EQ(aberturas, 2);
}

TEST_F(ConsultaPreco, SoOsCaracteresDoCodigo) {
  std::string aceitos;
  for (int c = 1; c < 128; ++c)
    if (CaractereCodigoConsultaPreco(static_cast<char>(c))) aceitos += static_cast<char>(c);
  EXPECT_EQ(aceitos, "*,0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

TEST_F(ConsultaPreco, TabelasAtivasPorPrioridadeEDescricao) {
  banco.Executar(R"SQL(
insert into tabela_preco (id, prioridade, descricao, ativo) values
  (3, 1, 'ATACADO ESPECIAL', 'true'), (4, 0, 'PROMOCIONAL', 'true'), (5, 0, 'ANTIGA', 'false');
)SQL");
  std::vector<std::string> nomes;
  for (const TTabelaPrecoAtiva& t : ListarTabelasPrecoAtivas()) nomes.push_back(std::to_string(t.Id) + " " + t.Descricao);
  EXPECT_EQ(nomes, (std::vector<std::string>{"4 PROMOCIONAL", "3 ATACADO ESPECIAL", "1 VAREJO", "2 ATACADO"}));
}
