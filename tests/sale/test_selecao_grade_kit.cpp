// Kit components with grades: the variant query, the description a variant
// gives, the choose-grade gesture and the check before confirming.
#include <gtest/gtest.h>

#include "loja_produtos_teste.h"
#include "model.produtos.pesquisa.h"
#include "model.selecao.grade.kit.h"
#include "talmera_pdv.sessao.h"

namespace {

using GradeKit = LojaProdutosTeste;

// Kit 200 sold twice: camisa and bermuda (grades) and bone (none) per unit.
TJsonArray KitVeraoDuasUnidades() {
  TJsonArray itens;
  for (int kit = 1; kit <= 2; ++kit) {
    std::string hash = "kit-" + std::to_string(kit);
    AdicionarLinhaKit(itens, kit, hash, ComponenteKit(100, "CAMISA POLO AZUL", 11), 50);
    AdicionarLinhaKit(itens, kit, hash, ComponenteKit(109, "BERMUDA JEANS", 21), 40);
    AdicionarLinhaKit(itens, kit, hash, ComponenteKit(110, "BONE BRANCO", 0), 15);
  }
  return itens;
}

// The variant dialog as the operator answers it: the variant of that grade
// item text for each product, or nothing (Esc).
void ResponderVariantes(TDialogosRoteiro& d, std::map<std::string, std::string> grade1PorProduto) {
  d.AoAbrir("TfrmSelecaoGradeKitItens", [grade1PorProduto](const auto& a) {
    const std::string produto = a.Ler("produto_id").Stringify();
    auto it = grade1PorProduto.find(produto);
    if (it == grade1PorProduto.end()) return;
    TJsonArray variantes = CarregarVariantes(produto);
    for (int i = 0; i < variantes.Count(); ++i)
      if (variantes.O(i).S("grade_1") == it->second)
        DevolverProdutoSelecao(std::stoll(produto), variantes.O(i).I("grade_id"));
  });
}

}  // namespace

TEST_F(GradeKit, VariantesDoProdutoPorGrade) {
  TJsonArray camisa = CarregarVariantes("100");
  ASSERT_EQ(camisa.Count(), 3);
  // Ordered by the first grade item's text; everything trimmed.
  const char* grades[] = {"G", "M", "P"};
  const int64_t ids[] = {13, 12, 11};
  const double saldos[] = {0, 3, 5};
  for (int i = 0; i < 3; ++i) {
    TJsonObject v = camisa.O(i);
    EXPECT_EQ(v.S("grade_1"), grades[i]);
    EXPECT_EQ(v.I("grade_id"), ids[i]);
    EXPECT_EQ(v.F("saldo"), saldos[i]);
    EXPECT_EQ(v.S("grade_2"), "AZUL");
    EXPECT_EQ(v.S("text_grade_1"), "TAM");
    EXPECT_EQ(v.S("text_grade_2"), "COR");
    EXPECT_EQ(v.S("descricao"), "CAMISA POLO AZUL");
  }
  // One dimension: no second grade; inactive variants are listed too.
  banco.Executar("update produtos set ativo = 'false' where id = 109 and gradeamento_id = 22");
  TJsonArray bermuda = CarregarVariantes("109");
  ASSERT_EQ(bermuda.Count(), 2);
  EXPECT_EQ(bermuda.O(0).S("grade_1"), "M");
  EXPECT_EQ(bermuda.O(0).I("grade_id"), 22);
  EXPECT_EQ(bermuda.O(0).S("grade_2"), "");
  EXPECT_EQ(bermuda.O(0).S("text_grade_2"), "");
  // No grade, or an id that is not a number: nothing.
  EXPECT_EQ(CarregarVariantes("110").Count(), 0);
  EXPECT_EQ(CarregarVariantes("100' or '1'='1").Count(), 0);
}

TEST_F(GradeKit, DescricaoComAGradeEscolhida) {
  struct Caso {
    const char* variante;
    const char* esperado;
  } casos[] = {
      {R"({"grade_1":"M","grade_2":"AZUL","text_grade_1":"TAM","text_grade_2":"COR"})", "CAMISA TAM M COR AZUL"},
      {R"({"grade_1":"P","grade_2":"","text_grade_1":"TAM","text_grade_2":""})", "CAMISA TAM P"},
      {R"({"grade_1":" ","grade_2":"AZUL","text_grade_1":"TAM","text_grade_2":"COR"})", "CAMISA COR AZUL"},
      {R"({})", "CAMISA"},
  };
  for (const auto& c : casos) EXPECT_EQ(DescricaoComGrade("CAMISA", TJsonObject::Parse(c.variante)), c.esperado);
}

TEST_F(GradeKit, LinhasDoKitPorUnidade) {
  TJsonArray itens = KitVeraoDuasUnidades();
  ASSERT_EQ(itens.Count(), 6);
  TJsonObject camisa2 = itens.O(3);
  EXPECT_EQ(camisa2.S("kit"), "2");
  EXPECT_EQ(camisa2.S("hash_kit"), "kit-2");
  EXPECT_EQ(camisa2.S("desc_original"), "CAMISA POLO AZUL");
  EXPECT_EQ(camisa2.S("unidade"), "UN");
  EXPECT_EQ(camisa2.S("button"), "...");
  EXPECT_EQ(camisa2.F("valor"), 50);
  EXPECT_TRUE(camisa2.B("grade"));
  EXPECT_EQ(camisa2.I("gradeamento_id"), 0);  // waits for a choice
  EXPECT_TRUE(LinhaKitSemGrade(camisa2));
  EXPECT_FALSE(itens.O(5).B("grade"));
  EXPECT_FALSE(LinhaKitSemGrade(itens.O(5)));
}

TEST_F(GradeKit, CadaComponenteDeGradePedeSuaVarianteEOKitSoValidaCompleto) {
  TJsonArray itens = KitVeraoDuasUnidades();
  EXPECT_FALSE(ValidarKit(itens));
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{kMsgDefinaGrades});

  // The bone is not a grade product.
  dialogos.Limpar();
  EXPECT_FALSE(EscolherGradeLinhaKit(itens.O(2)));
  EXPECT_EQ(dialogos.Registros().at(0).tipo, TTipoMensagem::Erro);
  EXPECT_EQ(dialogos.Ultimo(), kMsgItemSemGrade);
  EXPECT_TRUE(dialogos.ModaisAbertos().empty());

  // Each unit's rows get their own variant.
  ResponderVariantes(dialogos, {{"100", "M"}, {"109", "P"}});
  EXPECT_TRUE(EscolherGradeLinhaKit(itens.O(0)));
  EXPECT_TRUE(EscolherGradeLinhaKit(itens.O(1)));
  EXPECT_TRUE(EscolherGradeLinhaKit(itens.O(4)));
  EXPECT_EQ(itens.O(0).I("gradeamento_id"), 12);
  EXPECT_EQ(itens.O(0).S("descricao"), "CAMISA POLO AZUL TAM M COR AZUL");
  EXPECT_EQ(itens.O(1).I("gradeamento_id"), 21);
  EXPECT_EQ(itens.O(1).S("descricao"), "BERMUDA JEANS TAM P");
  dialogos.Limpar();
  EXPECT_FALSE(ValidarKit(itens));  // the second unit's camisa is still open
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{kMsgDefinaGrades});

  ResponderVariantes(dialogos, {{"100", "G"}});
  EXPECT_TRUE(EscolherGradeLinhaKit(itens.O(3)));
  EXPECT_EQ(itens.O(3).I("gradeamento_id"), 13);
  // A second choice replaces the first, from the component's own description.
  EXPECT_TRUE(EscolherGradeLinhaKit(itens.O(0)));
  EXPECT_EQ(itens.O(0).S("descricao"), "CAMISA POLO AZUL TAM G COR AZUL");
  dialogos.Limpar();
  EXPECT_TRUE(ValidarKit(itens));
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(GradeKit, FecharAEscolhaDaVarianteDeixaALinhaComoEstava) {
  TJsonArray itens = KitVeraoDuasUnidades();
  ResponderVariantes(dialogos, {});
  Sessao->RetornoComplemento = "12";  // left over from an earlier pick
  EXPECT_FALSE(EscolherGradeLinhaKit(itens.O(0)));
  EXPECT_EQ(dialogos.ModaisAbertos(), std::vector<std::string>{"TfrmSelecaoGradeKitItens"});
  EXPECT_EQ(itens.O(0).I("gradeamento_id"), 0);
  EXPECT_EQ(itens.O(0).S("descricao"), "CAMISA POLO AZUL");
}

TEST_F(GradeKit, ComponenteSemPrecoBloqueiaOKit) {
  struct Caso {
    const char* itens;
    bool valido;
    const char* mensagem;
  } casos[] = {
      {R"([{"grade":false,"valor":15},{"grade":true,"gradeamento_id":12,"valor":50}])", true, nullptr},
      {R"([{"grade":false,"valor":15},{"grade":true,"gradeamento_id":12,"valor":0}])", false, kMsgProdutoSemPreco},
      {R"([{"grade":false,"valor":-1}])", false, kMsgProdutoSemPreco},
      // The first failing row decides which message is shown.
      {R"([{"grade":true,"gradeamento_id":0,"valor":0}])", false, kMsgDefinaGrades},
      {R"([{"grade":false,"valor":0},{"grade":true,"gradeamento_id":0,"valor":9}])", false, kMsgProdutoSemPreco},
      {R"([])", true, nullptr},
  };
  for (const auto& c : casos) {
    dialogos.Limpar();
    EXPECT_EQ(ValidarKit(TJsonArray::Parse(c.itens)), c.valido) << c.itens;
    if (c.mensagem) {
      ASSERT_EQ(dialogos.Registros().size(), 1u) << c.itens;
      EXPECT_EQ(dialogos.Registros()[0].tipo, TTipoMensagem::Informacao);
      EXPECT_EQ(dialogos.Ultimo(), c.mensagem);
    } else {
      EXPECT_TRUE(dialogos.Textos().empty()) << c.itens;
    }
  }
}

TEST_F(GradeKit, OAbridorLeAsLinhasEditadasEAConfirmacao) {
  TJsonArray itens = KitVeraoDuasUnidades();
  dialogos.AoAbrir("TfrmSelecaoGradeKit", [](const auto&) {
    TJsonArray emSelecao = KitEmSelecao();
    emSelecao.O(0).Put("gradeamento_id", 12);
    // Closed without confirming.
  });
  EXPECT_FALSE(SelecionarGradesKit(itens));
  EXPECT_EQ(itens.O(0).I("gradeamento_id"), 12);  // the same rows, edited in place

  dialogos.AoAbrir("TfrmSelecaoGradeKit", [](const auto&) { Sessao->RetornoId = kKitConfirmado; });
  EXPECT_TRUE(SelecionarGradesKit(itens));
  EXPECT_EQ(KitEmSelecao().Count(), 0);  // nothing held after the dialog
}
