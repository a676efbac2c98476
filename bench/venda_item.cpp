// Scan to row at the checkout: a code line through the item entry
// (TVendaTela::AdicionarItem: split, lookup in the sale's price table,
// checks, pricing, price rules, write) and the reload of the grid's rows, on
// a store of 100,000 products with 1,000 items already in the sale, the
// terminal's alternative price over 500 pieces and a quantity-above price on
// every product both in force (the sale is past both thresholds); then the
// same while the background sync imports a package of 20,000 product rows
// over and over.
//
// Goals: median <= 10 ms and p99 <= 30 ms at the 1,000th item, in both runs.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <vector>

#include "../tests/sale/venda_loja.h"
#include "controller.venda.h"
#include "f_venda.h"
#include "jsonObject.h"
#include "model.sinc.down.h"
#include "model.venda.h"
#include "udm.h"

#ifndef PDV_LEITURAS
// Sample count per run, taken only when the build did not define it already. With 400 samples the
// p99 is the sorted value at index 396, so three slower readings lie above it.
#define PDV_LEITURAS 400
#endif
namespace {

using Relogio_ = std::chrono::steady_clock;
constexpr int kProdutos = 100000;
constexpr int kItensNaVenda = 1000;
// The scans draw from this many products, so that a product comes back and
// its quantity-above price is reached.
constexpr int kProdutosDaVenda = 400;
constexpr int kLeituras = PDV_LEITURAS;

// Builds a 13-digit code from "789" and the id padded to ten digits: 100123 gives 7890000100123.
// Catalogue, sync packages and scans all go through here, so a scanned code finds its product row.
std::string Gtin(int i) {
  char b[16];
  std::snprintf(b, sizeof b, "789%010d", i);
  return b;
}

void CriarCatalogo() {
  auto l = dm->Conector().Travar();
  sqlite3* db = dm->Conector().Handle();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* p = nullptr;
  sqlite3_stmt* v = nullptr;
  sqlite3_prepare_v2(db,
                     "insert into produtos (id, descricao, gtin, gtin_interno, tipo_produto, unidade_id, marca_id, "
                     "ativo, ignorar_campanhas, saldo_disponivel, preco_custo_g, ncm_id) "
                     "values (?, ?, ?, ?, 'P', 1, 1, 'true', 'false', 1000, 3, '61091000')",
                     -1, &p, nullptr);
  // Table 1: price, 3 units and up a tenth off; table 2: the terminal's
  // alternative price.
  sqlite3_prepare_v2(db, "insert into produtos_preco_venda (id, produto_id, tabela_id, valor, acima_de, valor_acima) "
                         "values (?, ?, 1, ?, 3, ?), (?, ?, 2, ?, 0, 0)", -1, &v, nullptr);
  for (int i = 0; i < kProdutos; ++i) {
    int id = 100000 + i;
    std::string descricao = "PRODUTO DE TESTE " + std::to_string(id), gtin = Gtin(id),
                interno = std::to_string(900000 + i);
    sqlite3_bind_int(p, 1, id);
    sqlite3_bind_text(p, 2, descricao.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 3, gtin.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(p, 4, interno.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(p);
    sqlite3_reset(p);
    double preco = 5 + i % 100;
    sqlite3_bind_int(v, 1, 1000 + 2 * i);
    sqlite3_bind_int(v, 2, id);
    sqlite3_bind_double(v, 3, preco);
    sqlite3_bind_double(v, 4, preco * 0.9);
    sqlite3_bind_int(v, 5, 1001 + 2 * i);
    sqlite3_bind_int(v, 6, id);
    sqlite3_bind_double(v, 7, preco * 0.95);
    sqlite3_step(v);
    sqlite3_reset(v);
  }
  sqlite3_finalize(p);
  sqlite3_finalize(v);
  sqlite3_exec(db,
               "update zub_pdv set acima_de = '500', tabela_acima_de = '2', tipo_acima_de = 'Q';"
               "COMMIT",
               nullptr, nullptr, nullptr);
}

// Builds the JSON text of one sync package. The ids step by 5, from 100000 to 199995, so the
// 20,000 rows are spread over the whole catalogue and name products that already exist. The
// version goes into the description, so two packages with different versions carry different data
// for the same rows.
std::string PacoteSinc(int versao) {
  std::string s = R"({"registro":20000,"protocolo":"bench","resultado":{"produtos":[)";
  for (int i = 0; i < 20000; ++i) {
    int id = 100000 + i * 5;
    s += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(id) + R"(,"descricao":"PRODUTO DE TESTE )" +
         std::to_string(id) + " v" + std::to_string(versao) + R"(","gtin":")" + Gtin(id) +
         R"(","tipo_produto":"P","unidade_id":1,"marca_id":1,"ativo":"true","ignorar_campanhas":"false",)"
         R"("saldo_disponivel":1000,"preco_custo_g":3,"ncm_id":"61091000"})";
  }
  return s + "]}}";
}

struct TMedida {
  double mediana = 0, p99 = 0, maior = 0;
};

TMedida Medir(TVendaTela& tela, TModeloItensVenda& modelo, std::mt19937& sorte, int leituras = kLeituras) {
  std::uniform_int_distribution<int> produto(0, kProdutosDaVenda - 1);
  std::vector<double> ms;
  for (int k = 0; k < leituras; ++k) {
    tela.Codigo = Gtin(100000 + produto(sorte) * 7);
    auto inicio = Relogio_::now();
    tela.AdicionarItem("");
    TTotaisVenda totais;
    modelo.Carregar(CarregarItensVenda(tela.VendaId, false, totais));
    ms.push_back(std::chrono::duration<double, std::milli>(Relogio_::now() - inicio).count());
    // Back to 200 items for the next scan.
    TConexao c;
    c.ExecutaSQL("delete from venda_itens where hibrido_id = (select max(hibrido_id) from venda_itens)");
  }
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.back()};
}

// Prints "ok" only when the median and the p99 both meet their goals; the maximum is shown but not
// judged.
void Mostrar(const char* titulo, const TMedida& m) {
  std::printf("%-44s mediana %6.2f ms (meta <= 10)   p99 %6.2f ms (meta <= 30)   maior %6.2f ms   %s\n", titulo,
              m.mediana, m.p99, m.maior, m.mediana <= 10 && m.p99 <= 30 ? "ok" : "FORA DA META");
}

}  // namespace

int main() {
  VendaLoja loja;
  TDialogosRoteiro dlg;
  CriarCatalogo();
  Sessao->LimparCache();
  TVendaTela tela;
  tela.VendaId = TVendaTela::InserirVenda("", kTipoDAV, 1);
  tela.CarregarVenda();
  std::mt19937 sorte(42);
  for (int i = 0; i < kItensNaVenda; ++i) {
    tela.Codigo = Gtin(100000 + (i % kProdutosDaVenda) * 7);
    tela.AdicionarItem("");
  }
  TModeloItensVenda modelo;
  {
    TConexao c;
    c.Query.SQL.SetText(
        "select count(*) total, sum(pdv_alternativo_aplicado = 'true') alternativo, "
        "sum(aplicado_acima_de = 'true') acima from venda_itens where hibrido_venda_id = " +
        std::to_string(tela.VendaId));
    c.Query.Open();
    std::printf("itens na venda %s, com preço alternativo %s, com preço acima de %s\n",
                c.Query.FieldByName("total").AsString().c_str(), c.Query.FieldByName("alternativo").AsString().c_str(),
                c.Query.FieldByName("acima").AsString().c_str());
  }
  PrepararIndicesVenda();
  if (std::getenv("PDV_SYNC_NORMAL")) {
    TConexao c;
    c.ExecutaSQL("PRAGMA synchronous=NORMAL");
  }
  if (std::getenv("PDV_PARTES")) {
    auto t = [](const char* nome, const std::function<void()>& f) {
      auto i = Relogio_::now();
      for (int k = 0; k < 50; ++k) f();
      std::printf("  %-30s %.2f ms\n", nome, std::chrono::duration<double, std::milli>(Relogio_::now() - i).count() / 50);
    };
    t("consulta do produto", [&] {
      TConexao c;
      MontarSQLProdutoVenda(c.Query, Gtin(100123), "1", "1");
      c.Query.Open();
    });
    t("itens da venda", [&] {
      TTotaisVenda tt;
      CarregarItensVenda(tela.VendaId, false, tt);
    });
    t("carregar colunas", [&] {
      TConexao c;
      c.CarregarColunas("venda_itens");
    });
    t("getters", [&] {
      Sessao->GetLayout(); Sessao->GetPdvId(); Sessao->GetGerarControleEntrega(); Sessao->GetVendaSemEstoque();
      Sessao->CarregarAcimaDe(); Sessao->GetArmazenamentoId();
    });
    t("adicionar item", [&] {
      tela.Codigo = Gtin(100123);
      tela.AdicionarItem("");
    });
    return 0;
  }
  if (std::getenv("PDV_PLANO")) {
    TConexao produto;
    MontarSQLProdutoVenda(produto.Query, Gtin(100123), "1", "1");
    for (std::string sql : {produto.Query.SQL.Text(),
                            std::string("select vi.* from venda_itens vi where vi.hibrido_venda_id = '1'")}) {
      TConexao c;
      c.Query.SQL.SetText("explain query plan " + sql);
      c.Query.Open();
      for (c.Query.First(); !c.Query.Eof(); c.Query.Next()) std::printf("  %s\n", c.Query.Fields(3).AsString().c_str());
    }
    return 0;
  }
  std::printf("%d produtos, %d itens na venda, %d leituras\n", kProdutos, kItensNaVenda, kLeituras);
  Mostrar("leitura -> linha na grade", Medir(tela, modelo, sorte));

  std::atomic<bool> parar{false};
  std::atomic<int> pacotes{0};
  std::thread sinc([&] {
    ThreadDeSincronizacao = true;
    std::string textos[2] = {PacoteSinc(1), PacoteSinc(2)};
    TSincDownload s("bench", [](const std::string&, bool) {});
    for (int i = 0; !parar; ++i) {
      s.Pacote().Carregar(textos[i % 2]);
      s.ImportarPacote();
      s.CopiarParaBanco();  // as the pass does, off the lock
      ++pacotes;
    }
  });
  TMedida comSinc = Medir(tela, modelo, sorte);
  // The worst scan of many while packages keep coming: no commit of the
  // screen copies the log into the database file (a checkpoint) for them.
  const TMedida longa = Medir(tela, modelo, sorte, 4000);
  parar = true;
  sinc.join();
  Mostrar("leitura -> linha na grade, sinc importando", comSinc);
  std::printf("%-44s maior de 4000 leituras %6.2f ms (meta <= 10)   %s\n", "leitura -> linha, sinc importando",
              longa.maior, longa.maior <= 10 ? "ok" : "FORA DA META");
  std::printf("pacotes importados durante a medida: %d\n", pacotes.load());
  if (!dlg.Textos().empty()) std::printf("mensagens: %s\n", dlg.Textos().front().c_str());
  return 0;
}
