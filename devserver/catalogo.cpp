/*
 * Builds a synthetic product catalogue by pure arithmetic on the product index, so the same count
 * gives the same rows on each run. GerarCatalogo returns three row sets keyed by table name, tied
 * together by the product and gradeamento ids it hands out. AdicionarCatalogo passes each set to
 * the TLoja it is given.
 */
#include "catalogo.h"

#include <cstdio>

#include "loja.h"

namespace devserver {

namespace {

using json = nlohmann::ordered_json;

const char* const kTipos[] = {"CAMISA", "CAMISETA", "CALÇA", "BERMUDA", "VESTIDO", "SAIA", "BLUSA",
                              "JAQUETA", "MEIA", "BONÉ", "TÊNIS", "SHORT", "CASACO", "MOLETOM"};
const char* const kModelos[] = {"POLO", "SOCIAL", "JEANS", "MALHA", "ALGODÃO", "LINHO", "ESPORTE",
                                "BÁSICA", "LISTRADA", "ESTAMPADA", "SLIM", "INFANTIL", "GOLA V", "CANELADA"};
const char* const kCores[] = {"AZUL", "PRETO", "BRANCO", "VERMELHO", "VERDE", "AMARELO", "CINZA",
                              "MARROM", "ROSA", "BEGE", "AZUL MARINHO", "VINHO"};
const char* const kNcms[] = {"61091000", "62034200", "61046200", "62044200", "61159500", "65050022"};

// Grade items of the demo store: sizes P, M, G (1-3) and colours Azul, Preto (4, 5).
constexpr int kTamanhos = 3;
constexpr int kCoresGrade = 2;
constexpr int64_t kPrimeiroGradeamento = 1000;

// The index wraps at the list's length, so callers may pass a growing, non-negative i.
template <size_t N>
const char* Item(const char* const (&lista)[N], int64_t i) {
  return lista[static_cast<size_t>(i) % N];
}

// The 4-character prefix plus 8 zero-padded digits makes the twelve that DigitoGtin expects:
// number 0 with "7895" gives 789500000000, then check digit 5. A number above 8 digits would
// lengthen the code.
std::string Gtin(const char* prefixo, int64_t numero, int digitos) {
  char doze[16];
  std::snprintf(doze, sizeof doze, "%s%0*lld", prefixo, digitos, static_cast<long long>(numero));
  std::string g = doze;
  return g + DigitoGtin(g);
}

double Centavos(int64_t centavos) { return static_cast<double>(centavos) / 100.0; }

}  // namespace

// Weights alternate 1, 3 from the left. For 789500000000 the sum is 7+24+9+15 = 55, giving 5; the
// outer % 10 turns a 10 into 0 when the sum is already a multiple of ten.
char DigitoGtin(const std::string& doze) {
  int soma = 0;
  for (size_t i = 0; i < doze.size(); ++i) soma += (doze[i] - '0') * (i % 2 ? 3 : 1);
  return static_cast<char>('0' + (10 - soma % 10) % 10);
}

json GerarCatalogo(int produtos) {
  json produtosRows = json::array(), gradeamento = json::array(), precos = json::array();
  int64_t proximoGradeamento = kPrimeiroGradeamento;
  int64_t proximoPreco = kPrimeiroProdutoCatalogo;
  for (int64_t i = 0; i < produtos; ++i) {
    int64_t id = kPrimeiroProdutoCatalogo + i;
    bool comGrade = i % 3 == 0;
    // Type changes with every product, model every 14 and colour every 196, so descriptions repeat
    // only after 14*14*12 = 2352 products.
    std::string descricao = std::string(Item(kTipos, i)) + " " + Item(kModelos, i / 14) + " " + Item(kCores, i / 196);
    int64_t centavos = 990 + (i * 7919) % 49000;  // 9,90 to 499,89
    json base = {{"id", id},
                 {"descricao", descricao},
                 {"gtin", Gtin("7895", i, 8)},
                 {"referencia", "CAT" + std::to_string(id)},
                 {"tipo_produto", "P"},
                 {"ncm_id", Item(kNcms, i)},
                 {"cest", ""},
                 {"origemmercadoria", "0"},
                 {"marca_id", 1 + i % 4},
                 {"subgrupo_id", comGrade ? 5 + i % 2 : 1 + i % 4},
                 {"unidade_id", comGrade ? 3 : 1},
                 {"colecao_id", 1},
                 {"pesobruto", 0.3},
                 {"pesoliquido", 0.3},
                 {"ativo", "true"},
                 {"ignorar_campanhas", i % 50 == 7 ? "true" : "false"},
                 {"gtin_interno", std::to_string(id)},
                 {"descricao_1", descricao},
                 {"preco_custo_f", Centavos(centavos * 6 / 10)},
                 {"preco_custo_g", Centavos(centavos * 6 / 10)},
                 {"saldo_disponivel", static_cast<double>(i % 40)}};
    if (!comGrade) {
      produtosRows.push_back(base);
    } else {
      for (int t = 0; t < kTamanhos; ++t) {
        for (int c = 0; c < kCoresGrade; ++c) {
          // The counter runs across products: product 0 takes 1000 to 1005, product 3 takes 1006
          // to 1011. The variants share the product's id and gtin, and differ in gradeamento_id,
          // gtin_grade and gtin_interno.
          int64_t g = proximoGradeamento++;
          gradeamento.push_back({{"id", g}, {"grade_item_id", 1 + t}, {"grade_item2_id", 4 + c}});
          json variante = base;
          variante["gradeamento_id"] = g;
          variante["gtin_grade"] = Gtin("7896", g, 8);
          variante["gtin_interno"] = std::to_string(id) + std::to_string(t * kCoresGrade + c);
          produtosRows.push_back(std::move(variante));
        }
      }
    }
    bool acima = i % 20 == 0;
    precos.push_back({{"id", proximoPreco++}, {"produto_id", id}, {"tabela_id", 1}, {"valor", Centavos(centavos)},
                      {"acima_de", acima ? 6 : 0}, {"valor_acima", acima ? Centavos(centavos * 9 / 10) : 0.0}});
    // Integer cents truncate before the conversion: 8909 * 85 / 100 is 7572, stored as 75.72.
    precos.push_back({{"id", proximoPreco++}, {"produto_id", id}, {"tabela_id", 2},
                      {"valor", Centavos(centavos * 85 / 100)}, {"acima_de", 0}, {"valor_acima", 0.0}});
  }
  // The ordered json keeps this key order, so AdicionarCatalogo adds the gradeamento rows before
  // the products that refer to them.
  return {{"produtos_gradeamento", gradeamento}, {"produtos", produtosRows}, {"produtos_preco_venda", precos}};
}

void AdicionarCatalogo(TLoja& loja, int produtos) {
  json catalogo = GerarCatalogo(produtos);
  for (auto& [tabela, linhas] : catalogo.items()) loja.AdicionarLinhas(tabela, linhas);
}

}  // namespace devserver
