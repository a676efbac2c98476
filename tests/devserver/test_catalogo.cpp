// The generated catalogue of the large demo store: products with valid and
// distinct GTINs, grade variants, prices in both tables, and a store grown
// twice holding it once.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "catalogo.h"
#include "loja.h"
#include "servidor_teste.h"

namespace {

using devserver::json;

// The length and the digits are checked first, because the comparison below reads the first twelve
// characters and the thirteenth.
bool GtinValido(const std::string& g) {
  if (g.size() != 13 || g.find_first_not_of("0123456789") != std::string::npos) return false;
  return devserver::DigitoGtin(g.substr(0, 12)) == g[12];
}

// The digits weigh 1 and 3 in turn, and the check digit completes the sum to a multiple of ten.
// For 789100000001 the sum is 7 + 24 + 9 + 3 + 3 = 46, so the digit is 4. A sum of 0 must give 0,
// not 10.
TEST(CatalogoGerado, DigitoVerificadorDoGtin) {
  EXPECT_EQ(devserver::DigitoGtin("789100000001"), '4');  // the demo's rice
  EXPECT_EQ(devserver::DigitoGtin("400638133393"), '1');
  EXPECT_EQ(devserver::DigitoGtin("000000000000"), '0');
}

TEST(CatalogoGerado, ProdutosGradesPrecosEGtins) {
  const int n = 300;
  json c = devserver::GerarCatalogo(n);
  // A product with grades has one row per variant, so id and grade together are unique, not the id
  // alone.
  std::set<std::pair<int64_t, int64_t>> chaves;
  std::set<int64_t> ids;
  std::set<std::string> gtins, gtinsGrade;
  std::map<int64_t, int> variantes;
  for (const auto& p : c["produtos"]) {
    int64_t id = p["id"];
    // A row without gradeamento_id is a plain product and counts as grade 0.
    int64_t grade = p.value("gradeamento_id", int64_t{0});
    EXPECT_TRUE(chaves.insert({id, grade}).second) << id << "/" << grade;
    EXPECT_GE(id, devserver::kPrimeiroProdutoCatalogo);
    EXPECT_TRUE(GtinValido(p["gtin"])) << p["gtin"];
    // The product's GTIN is checked for duplicates only at the first row of an id, since its other
    // variants may repeat it.
    if (ids.insert(id).second) {
      EXPECT_TRUE(gtins.insert(p["gtin"].get<std::string>()).second) << p["gtin"];
    }
    if (grade) {
      ++variantes[id];
      EXPECT_TRUE(GtinValido(p["gtin_grade"])) << p["gtin_grade"];
      EXPECT_TRUE(gtinsGrade.insert(p["gtin_grade"].get<std::string>()).second) << p["gtin_grade"];
    }
    EXPECT_FALSE(p["descricao"].get<std::string>().empty());
    EXPECT_GT(p["preco_custo_g"].get<double>(), 0);
  }
  EXPECT_EQ(ids.size(), size_t(n));
  // One product in three has grades: 100 of the 300, with six variants each, so 600 grade rows.
  EXPECT_EQ(variantes.size(), size_t(n / 3));
  for (const auto& [id, v] : variantes) EXPECT_EQ(v, 6) << id;  // three sizes in two colours
  EXPECT_EQ(c["produtos_gradeamento"].size(), size_t(n / 3 * 6));
  for (const auto& g : c["produtos_gradeamento"]) {
    EXPECT_GE(g["grade_item_id"].get<int>(), 1);
    EXPECT_LE(g["grade_item_id"].get<int>(), 3);
  }

  std::map<std::pair<int64_t, int>, double> precos;
  int acima = 0;
  for (const auto& pv : c["produtos_preco_venda"]) {
    double valor = pv["valor"];
    EXPECT_GT(valor, 0);
    // A price such as 19.99 has no exact binary form, so the hundredfold is compared with a small
    // tolerance.
    EXPECT_NEAR(valor * 100, std::round(valor * 100), 1e-6) << "a price in cents";
    precos[{pv["produto_id"].get<int64_t>(), pv["tabela_id"].get<int>()}] = valor;
    if (pv["acima_de"].get<int>() > 0) {
      // Rows with a quantity threshold carry a second price, which must be lower than the normal
      // one. With 300 products there are 15 such rows.
      ++acima;
      EXPECT_GT(pv["valor_acima"].get<double>(), 0);
      EXPECT_LT(pv["valor_acima"].get<double>(), valor);
    }
  }
  for (int64_t id : ids) {
    // Each product needs a price in table 1 and in table 2.
    EXPECT_TRUE(precos.count({id, 1})) << id;
    EXPECT_TRUE(precos.count({id, 2})) << id;
  }
  EXPECT_EQ(acima, n / 20);
  EXPECT_EQ(devserver::GerarCatalogo(n).dump(), c.dump()) << "the same rows every time";
}

TEST(CatalogoGerado, LojaCrescidaDuasVezesGuardaUmaVez) {
  TPastaDoTeste pasta;
  // The folder is declared before the store, so it outlives the open database.
  devserver::TLoja loja(PDV_DEVSERVER_DADOS, pasta.Arquivo("devserver.db"));
  std::string antes = loja.Valor("select count(*) from produtos");
  devserver::AdicionarCatalogo(loja, 30);
  devserver::AdicionarCatalogo(loja, 30);
  EXPECT_EQ(loja.Valor("select count(*) from produtos where id >= 100000"), "80");  // 10 x 6 + 20
  // Generated ids start at 100000, so the count below that shows the demo's own products
  // untouched.
  EXPECT_EQ(loja.Valor("select count(*) from produtos where id < 100000"), antes);
  // 30 products in two price tables make 60 rows. The 10 products with grades give 60 grade rows
  // as well.
  EXPECT_EQ(loja.Valor("select count(*) from produtos_preco_venda where produto_id >= 100000"), "60");
  EXPECT_EQ(loja.Valor("select count(*) from produtos_gradeamento where id >= 1000"), "60");
}

}  // namespace
