// Price rules on a draft sale in a real database: promotions, the
// quantity-above price with its revision, the terminal's alternative price
// and the counter recalculation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "banco_teste.h"
#include "funcoes.h"
#include "model.fiscal.h"
#include "model.venda.h"
#include "relogio.h"
#include "tabelas_loja.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace {

// Each test gets its own database with one company and one draft sale, on a fixed clock. A row is
// built in memory by Item, given the fields of one rule, written by Gravar and read back as text
// or as single columns. Rules that look at the row being entered run before Gravar, because they
// add it to what is already stored; rules that rewrite stored rows run after it. The thresholds
// live in the global Sessao, so a test that sets them relies on TearDown to clear them.
class RegrasPreco : public ::testing::Test {
 protected:
  TBancoTeste banco;
  std::string venda;

  void SetUp() override {
    // The clock stands in the afternoon on purpose: a campaign whose end date is 2026-03-10 with
    // no time must still be valid at 15:30, and one that starts at 08:00 the same day must have
    // begun.
    Relogio::Fixar(LocalParaInstante(EncodeDateTime({2026, 3, 10, 15, 30, 0})));
    CriarTabelasLoja({"empresa", "parametros_venda", "promocao", "promocao_itens", "promocao_tabelas",
                      "promocao_empresas", "vendas", "venda_itens"});
    banco.Executar(
        "insert into empresa (id, parametros_venda_id) values (1, 1);"
        "insert into parametros_venda (id, casadecimal_totalizador, casadecimal_unitario, casadecimal_quantidade)"
        " values (1, 2, 2, 3);"
        "insert into vendas (status) values ('rascunho')");
    // The id is kept as text because the helpers join it into SQL; the rule functions that want a
    // number get it through std::stoll.
    venda = banco.Valor("select max(hibrido_id) from vendas");
  }
  void TearDown() override {
    Relogio::Liberar();
    // Sessao outlives the fixture. A threshold left above 0 would switch on the alternative price
    // in whichever test runs next in the same process.
    Sessao->AcimaDeValor = 0;
    Sessao->AcimaDeQuantidade = 0;
  }

  // An item as item entry leaves it before the rules: table price in valor,
  // valor_unitario and valor_final.
  TJsonObject Item(int produto, double quantidade, double preco) {
    TJsonObject i;
    i.Put("hibrido_venda_id", venda).Put("produto_id", produto).Put("tabela_id", 1).Put("status", "rascunho");
    i.Put("quantidade", quantidade).Put("valor", preco).Put("valor_unitario", preco).Put("valor_final", preco);
    i.Put("promocional", "false").Put("aplicado_acima_de", "false").Put("pdv_alternativo_aplicado", "false");
    // The unit cost of 5 makes every expected lucro easy to check: row value less 5 times the
    // quantity. The 10 % ICMS rate is there so that a tax computed by mistake would show up as
    // something other than 0.
    i.Put("custo_unitario", 5).Put("aliq_icms", 10).Put("medida_descricao", "UN");
    return i;
  }
  // Written as item entry writes it: priced, with zeroed taxes.
  std::string Gravar(TJsonObject i) {
    // The parameter is a copy, but it shares its contents with the caller's object: the promotion
    // test reads the row discount from its own item after this call. Fields set here are therefore
    // visible to the caller too.
    CalcularItem(i);
    ZerarTributosItem(i);
    TConexao c;
    c.Inserir("venda_itens", i, true);
    // Item never sets hibrido_id; the insert above leaves the new key in the object, so this read
    // has to come after it.
    return i.S("hibrido_id");
  }
  // "valor_final/vl_produtos/flags" of a row.
  std::string Linha(const std::string& id) {
    // SQLite writes a real as text with its decimal, so the expected strings say 8.0 and not 8.
    // One NULL among the five columns would turn the whole joined string into NULL.
    return banco.Valor(
        "select valor_final || '/' || vl_produtos || '/' || promocional || '/' || aplicado_acima_de || '/' || "
        "pdv_alternativo_aplicado from venda_itens where hibrido_id = " + id);
  }
  double Coluna(const std::string& id, const std::string& coluna) {
    return std::stod(banco.Valor("select cast(" + coluna + " as text) from venda_itens where hibrido_id = " + id));
  }
  void Remover(const std::string& id) { banco.Executar("delete from venda_itens where hibrido_id = " + id); }
};

// ------------------------------------------------------------ promotions

TEST_F(RegrasPreco, PromocaoValidaDaTabelaEDaEmpresa) {
  // Campaign n is tied to product n, except that product 5 has campaigns 5 and 6, and campaign 1
  // also covers products 10 and 11. Each campaign breaks or bends one condition, so a wrong result
  // points to the date, flag, table or company rule behind it.
  banco.Executar(
      "insert into promocao (id, valor, aliquota, datainicio, datafim, fimindeterminado, ativo) values"
      " (1, 0, 10, '2026-03-01', '2026-03-10', 'false', 'true'),"    // ends today
      " (2, 30, 0, '2026-03-01', '2026-03-09', 'false', 'true'),"    // ended yesterday
      " (3, 8, 0, '2026-01-01', '2026-03-09', 'true', 'true'),"      // ended, but with no end
      " (4, 20, 0, '2026-03-11', '2026-03-31', 'false', 'true'),"    // starts tomorrow
      " (5, 30, 0, '2026-03-01', '2026-12-31', 'false', 'true'),"
      " (6, 0, 20, '2026-03-01', '2026-12-31', 'false', 'true'),"
      " (7, 25, 0, '2026-03-10 08:00:00', '2026-12-31', 'false', 'true'),"  // a start with its time
      " (8, 25, 0, '2026-03-01', '2026-12-31', 'false', 'false'),"   // inactive
      " (9, 25, 0, '2026-03-01', '2026-12-31', 'false', 'true');"    // another table and company
      "insert into promocao_itens (id, promocao_id, produto_id, ativo) values"
      " (1, 1, 1, 'true'), (2, 2, 2, 'true'), (3, 3, 3, 'true'), (4, 4, 4, 'true'),"
      " (5, 5, 5, 'true'), (6, 6, 5, 'true'), (7, 7, 7, 'true'), (8, 8, 8, 'true'), (9, 9, 9, 'true'),"
      " (10, 1, 10, 'true'), (11, 1, 11, 'false');"
      "insert into promocao_tabelas (promocao_id, tabela_id, ativo) values"
      " (1, 1, 'true'), (2, 1, 'true'), (3, 1, 'true'), (4, 1, 'true'), (5, 1, 'true'), (6, 1, 'true'),"
      " (7, 1, 'true'), (8, 1, 'true'), (9, 2, 'true');"
      "insert into promocao_empresas (promocao_id, empresa_id, ativo) values"
      " (1, 1, 'true'), (2, 1, 'true'), (3, 1, 'true'), (4, 1, 'true'), (5, 1, 'true'), (6, 1, 'true'),"
      " (7, 1, 'true'), (8, 1, 'true'), (9, 1, 'false')");
  struct {
    int produto;
    const char* ignorar;
    // Both are per unit: final is the price after the campaign and desconto is what it took off
    // the 50,00. Product 3 drops to a fixed 8, so its discount is 42. Product 5 ends at 40
    // although its older campaign would give 30: the newest entry wins, not the cheapest.
    double final, desconto;
    int promocao;  // 0: none applied
  } casos[] = {
      {1, "false", 45, 5, 1},   // 10 % of 50,00
      {2, "false", 50, 0, 0},
      {3, "false", 8, 42, 3},
      {4, "false", 50, 0, 0},
      {5, "false", 40, 10, 6},  // the newest entry of the product: 20 %
      {7, "false", 25, 25, 7},
      {8, "false", 50, 0, 0},
      {9, "false", 50, 0, 0},
      {10, "true", 50, 0, 0},   // the product ignores campaigns
      {11, "false", 50, 0, 0},  // the entry is inactive
  };
  for (const auto& c : casos) {
    TJsonObject item = Item(c.produto, 2, 50);
    item.Put("ignorar_campanha", c.ignorar);
    AplicarPromocao(item);
    SCOPED_TRACE("produto " + std::to_string(c.produto));
    // The campaign lowers valor_final alone. The list price has to stay in valor and
    // valor_unitario, since the discount is the distance between them and the final price.
    EXPECT_DOUBLE_EQ(item.F("valor"), 50);
    EXPECT_DOUBLE_EQ(item.F("valor_unitario"), 50);
    EXPECT_NEAR(item.F("valor_final"), c.promocao ? c.final : 50, 1e-9);
    EXPECT_NEAR(item.F("vl_desconto"), c.desconto, 1e-9);
    EXPECT_EQ(item.I("promocao_id"), c.promocao);
    EXPECT_EQ(item.B("promocional"), c.promocao != 0);
    if (c.promocao) {
      Gravar(item);
      // AplicarPromocao leaves a discount per unit and the calculation inside Gravar turns it into
      // the row's: 5 for one unit becomes 10 for the quantity of 2.
      EXPECT_DOUBLE_EQ(item.F("vl_desconto"), c.desconto * 2) << "the unit discount becomes the row's";
    }
  }

  // Product 2's campaign ended yesterday, so this also shows that the rounding does not depend on
  // a promotion being found: with two unit decimals 49.999 becomes 50.00.
  TJsonObject semPromocao = Item(2, 1, 49.999);  // the list price is kept in unit decimals
  AplicarPromocao(semPromocao);
  EXPECT_DOUBLE_EQ(semPromocao.F("valor"), 50);
  EXPECT_DOUBLE_EQ(semPromocao.F("valor_unitario"), 50);
}

// ------------------------------------------------------ quantity above

TJsonObject ComAcimaDe(TJsonObject i, int limite, double acima, double normal) {
  // valor_acima_de_default is the price a row returns to when the sale falls below the limit
  // again, so each row carries its own way back.
  i.Put("quantidade_acima_de", limite).Put("valor_acima_de", acima).Put("valor_acima_de_default", normal);
  return i;
}

TEST_F(RegrasPreco, LimiteDeQuantidadeTrocaTodasAsLinhasEARemocaoVolta) {
  // Four units against a limit of 6: the price must stay at 10 and the flag off.
  TJsonObject primeira = ComAcimaDe(Item(1, 4, 10), 6, 8, 10);
  VerificarPrecoAcimaDe(primeira);
  EXPECT_FALSE(primeira.B("aplicado_acima_de"));
  std::string a = Gravar(primeira);

  TJsonObject kit = ComAcimaDe(Item(1, 5, 10), 6, 8, 10);  // a kit row neither counts nor switches
  kit.Put("hash_kit", "K1");
  std::string k = Gravar(kit);
  // Product 2 has 9 units, past its own limit of 6, but the rule is never run for it. It must keep
  // its price of 3 while product 1 is switched, which shows that the rewrite stays within one
  // product.
  std::string outro = Gravar(ComAcimaDe(Item(2, 9, 3), 6, 2, 3));

  TJsonObject segunda = ComAcimaDe(Item(1, 2, 10), 6, 8, 10);
  // The second row is not stored yet, so the check adds its 2 units to the 4 already in the sale
  // and reaches 6. The 5 units in the kit row are left out.
  VerificarPrecoAcimaDe(segunda);
  ASSERT_TRUE(segunda.B("aplicado_acima_de"));
  EXPECT_DOUBLE_EQ(segunda.F("valor_final"), 8);
  std::string b = Gravar(segunda);
  // The check above changed only the object in hand. This call brings the rows stored earlier to
  // the same price, which is why row a moves from 10 to 8.
  AplicarPrecoAcimaDe(segunda);

  EXPECT_EQ(Linha(a), "8.0/32.0/true/true/false");
  EXPECT_EQ(Linha(b), "8.0/16.0/true/true/false");
  EXPECT_EQ(Linha(k), "10.0/50.0/false/false/false");
  EXPECT_EQ(Linha(outro), "3.0/27.0/false/false/false");
  // the derived values follow the new price
  EXPECT_DOUBLE_EQ(Coluna(a, "sub_total"), 32);
  // 4 units at 8 make 32, less a cost of 4 times 5, leaves 12.
  EXPECT_DOUBLE_EQ(Coluna(a, "lucro"), 12);
  EXPECT_DOUBLE_EQ(Coluna(a, "bc_icms"), 32);
  EXPECT_DOUBLE_EQ(Coluna(a, "tributavel_valor"), 8);
  EXPECT_DOUBLE_EQ(Coluna(a, "vl_icms"), 0) << "taxes stay as item entry left them";

  Remover(b);
  // The revision counts what is left in the sale, so it has to run after the delete. Only 4 units
  // remain, below 6. Had the kit's 5 been counted, the total would be 9 and the lower price would
  // wrongly stay.
  RevisarPrecoAcimaDe(std::stoll(venda), "1");
  EXPECT_EQ(Linha(a), "10.0/40.0/false/false/false");
  EXPECT_DOUBLE_EQ(Coluna(a, "sub_total"), 40);
  EXPECT_DOUBLE_EQ(Coluna(a, "lucro"), 20);
  EXPECT_EQ(Linha(k), "10.0/50.0/false/false/false");

  // If the file does not exist the text stays empty and the search below fails, so this checks
  // both that the log is written and that it holds the query.
  std::ifstream log(PastaExecutavel() + "sqlAcima.txt");
  std::stringstream texto;
  texto << log.rdbuf();
  EXPECT_NE(texto.str().find("group by quantidade_acima_de"), std::string::npos);
}

TEST_F(RegrasPreco, RevisaoSoVoltaAsLinhasQueARegraTrocou) {
  // A row with a released price of 7 and a row of 9.5 units that had the
  // quantity-above price; the threshold is 10.
  TJsonObject liberada = ComAcimaDe(Item(1, 1, 7), 10, 8, 10);
  // The row is promotional but does not have aplicado_acima_de set. That pair of flags is what
  // tells a released price from one the quantity rule gave.
  liberada.Put("promocional", "true");
  std::string l = Gravar(liberada);
  // With the 1 unit above, the total is 10.5, whose integer part of 10 meets the limit.
  TJsonObject aplicada = ComAcimaDe(Item(1, 9.5, 8), 10, 8, 10);
  aplicada.Put("aplicado_acima_de", "true").Put("promocional", "true");
  std::string p = Gravar(aplicada);
  // 10.5 units: still at the threshold, nothing moves
  RevisarPrecoAcimaDe(std::stoll(venda), "1");
  EXPECT_EQ(Linha(p), "8.0/76.0/true/true/false");

  Remover(l);  // 9.5 units: integer parts 9 and 10
  // Half a unit brings the total back to exactly 10. The limit itself counts as reached, so the
  // revision that follows must leave row p at 8.
  TJsonObject outra = ComAcimaDe(Item(1, 0.5, 6), 10, 8, 10);
  outra.Put("promocional", "true");
  std::string o = Gravar(outra);  // a promotion of its own, 10 units again by quantity
  RevisarPrecoAcimaDe(std::stoll(venda), "1");
  EXPECT_EQ(Linha(p), "8.0/76.0/true/true/false") << "10 units";
  Remover(o);
  // Now 9.5 units are left, which count as 9. Row p returns to its default of 10, worth 95 for 9.5
  // units, and loses both flags.
  RevisarPrecoAcimaDe(std::stoll(venda), "1");
  EXPECT_EQ(Linha(p), "10.0/95.0/false/false/false");

  std::string promo = Gravar([&] {  // 9.9 units: below, and a row with a promotion of its own
    TJsonObject i = ComAcimaDe(Item(1, 0.4, 6), 10, 8, 10);
    i.Put("promocional", "true");
    return i;
  }());
  RevisarPrecoAcimaDe(std::stoll(venda), "1");
  // The revision undoes rows by aplicado_acima_de, not by promocional. Going by promocional alone
  // would raise this row from its own price of 6 to the default of 10.
  EXPECT_EQ(Linha(promo), "6.0/2.4/true/false/false") << "a promotion is never wiped by a removal";
}

TEST_F(RegrasPreco, SemPrecoAcimaNaoTroca) {
  // The 7 units are past the limit of 6, but a valor_acima_de of 0 means that there is no such
  // price, not that the goods are free.
  TJsonObject semPreco = ComAcimaDe(Item(1, 7, 10), 6, 0, 10);
  VerificarPrecoAcimaDe(semPreco);
  EXPECT_FALSE(semPreco.B("aplicado_acima_de"));
  EXPECT_DOUBLE_EQ(semPreco.F("valor_final"), 10);
  std::string s = Gravar(semPreco);
  TJsonObject comPreco = ComAcimaDe(Item(1, 1, 10), 6, 8, 10);
  VerificarPrecoAcimaDe(comPreco);
  Gravar(comPreco);
  // The item passed in has a price of 8 and the stored row of the same product has none. The
  // stored row must stay at 10, neither taking 0 from its own field nor 8 from the other item.
  AplicarPrecoAcimaDe(comPreco);
  EXPECT_EQ(Linha(s), "10.0/70.0/false/false/false");

  TJsonObject ignora = ComAcimaDe(Item(3, 7, 10), 6, 8, 10);
  ignora.Put("ignorar_campanha", "true");
  VerificarPrecoAcimaDe(ignora);
  EXPECT_FALSE(ignora.B("aplicado_acima_de"));
}

// ------------------------------------------------- the terminal's price

TJsonObject ComAlternativo(TJsonObject i, double alternativo) {
  // The way back is taken from valor at the moment of the call, so the list price must already be
  // in the item. An alternative price of 0 stands for none.
  i.Put("pdv_valor_alternativo", alternativo).Put("pdv_valor_alternativo_default", i.F("valor"));
  return i;
}

TEST_F(RegrasPreco, ValorAlternativoPorValorDaVenda) {
  Sessao->AcimaDeValor = 200;
  std::string a = Gravar(ComAlternativo(Item(1, 2, 70), 60));
  std::string semAlternativo = Gravar(ComAlternativo(Item(2, 1, 15), 0));
  TJsonObject kit = ComAlternativo(Item(3, 1, 600), 500);
  // Kit rows are outside this rule on both sides: their price does not move and their value does
  // not count. At 600, or 500 at the alternative price, this row alone would pass the limit of 200
  // and the first run below would switch row a.
  kit.Put("hash_kit", "K1");
  std::string k = Gravar(kit);
  TJsonObject ignora = ComAlternativo(Item(4, 1, 600), 500);
  // A product that ignores campaigns is left out in the same way, both from the sum and from the
  // switch.
  ignora.Put("ignorar_campanha", "true");
  std::string i = Gravar(ignora);

  AplicarValorAlternativoPDV(std::stoll(venda), false);  // 120,00: below
  EXPECT_EQ(Linha(a), "70.0/140.0/false/false/false");

  // The sum is taken at the alternative prices, 120 plus 79.999999999. It has to be rounded to
  // cents before the comparison, or the sale would stay just under 200 and nothing would switch.
  std::string b = Gravar(ComAlternativo(Item(5, 1, 100), 79.999999999));  // 199,999999999: 200,00
  AplicarValorAlternativoPDV(std::stoll(venda), false);
  EXPECT_EQ(Linha(a), "60.0/120.0/true/false/true");
  EXPECT_DOUBLE_EQ(Coluna(a, "sub_total"), 120);
  // 2 units at 60 make 120, less a cost of 10.
  EXPECT_DOUBLE_EQ(Coluna(a, "lucro"), 110);
  EXPECT_EQ(Linha(semAlternativo), "15.0/15.0/false/false/false") << "never a price of 0";
  EXPECT_EQ(Linha(k), "600.0/600.0/false/false/false");
  EXPECT_EQ(Linha(i), "600.0/600.0/false/false/false");

  TJsonObject promocao = ComAlternativo(Item(6, 1, 9), 0);
  promocao.Put("promocional", "true");
  std::string p = Gravar(promocao);
  // The second argument allows prices to go back. With the limit still reached it must change
  // nothing.
  AplicarValorAlternativoPDV(std::stoll(venda), true);  // still reached: nothing goes back
  EXPECT_EQ(Linha(a), "60.0/120.0/true/false/true");

  Remover(b);
  AplicarValorAlternativoPDV(std::stoll(venda), false);  // below, no revision: nothing
  EXPECT_EQ(Linha(a), "60.0/120.0/true/false/true");
  // Without row b the sum is 120 again. Only a call that asks for the revision returns row a to
  // its default of 70; the same call without it, just above, left the lower price in place.
  AplicarValorAlternativoPDV(std::stoll(venda), true);
  EXPECT_EQ(Linha(a), "70.0/140.0/false/false/false");
  EXPECT_DOUBLE_EQ(Coluna(a, "lucro"), 130);
  EXPECT_EQ(Linha(p), "9.0/9.0/true/false/false") << "a promotion is never wiped by a removal";
}

TEST_F(RegrasPreco, ValorAlternativoPorQuantidadeESemLimite) {
  std::string a = Gravar(ComAlternativo(Item(1, 2.5, 10), 9));
  // Both thresholds are 0 here, which means that the terminal has no such rule, not that every
  // sale is above the limit.
  AplicarValorAlternativoPDV(std::stoll(venda), false);  // no threshold on the terminal
  EXPECT_EQ(Linha(a), "10.0/25.0/false/false/false");

  Sessao->AcimaDeQuantidade = 3;
  AplicarValorAlternativoPDV(std::stoll(venda), false);  // 2.5 units count as 2
  EXPECT_EQ(Linha(a), "10.0/25.0/false/false/false");
  // The quantities are added first and cut to an integer afterwards: 2.5 plus 0.5 gives 3 and
  // reaches the limit. Cutting each row first would give 2 plus 0 and never get there.
  std::string b = Gravar(ComAlternativo(Item(2, 0.5, 4), 3));
  AplicarValorAlternativoPDV(std::stoll(venda), false);
  EXPECT_EQ(Linha(a), "9.0/22.5/true/false/true");
  EXPECT_EQ(Linha(b), "3.0/1.5/true/false/true");
}

// Past a threshold every scan runs the rules again: only the rows a rule
// moves are rewritten, the ones already at their price are left alone.
TEST_F(RegrasPreco, RegrasSoReescrevemAsLinhasQueMudam) {
  Sessao->AcimaDeQuantidade = 2;
  // The rows carry both rules at once: an alternative price from 2 units in the sale, and a
  // quantity-above price from 3 units of the same product.
  std::string a = Gravar(ComAcimaDe(ComAlternativo(Item(1, 1, 10), 9), 3, 7, 10));
  std::string b = Gravar(ComAcimaDe(ComAlternativo(Item(2, 1, 20), 18), 3, 15, 20));
  AplicarValorAlternativoPDV(std::stoll(venda), false);
  ASSERT_EQ(Linha(a), "9.0/9.0/true/false/true");
  // The trigger is created after the first switch, so those writes are not recorded. It fires on
  // updates only, which keeps the inserts made by Gravar out of the count.
  banco.Executar(
      "create table escritas (id integer);"
      "create trigger conta_escritas after update on venda_itens begin insert into escritas values (new.hibrido_id); "
      "end");
  auto escritas = [&] {
    // Reading also empties the table, so each call reports the writes since the previous one.
    // Because of distinct, a row updated twice still shows up as one id.
    std::string ids = banco.Valor("select group_concat(distinct id) from escritas");
    banco.Executar("delete from escritas");
    return ids;
  };

  std::string c = Gravar(ComAcimaDe(ComAlternativo(Item(3, 1, 30), 27), 3, 25, 30));
  AplicarValorAlternativoPDV(std::stoll(venda), false);
  EXPECT_EQ(escritas(), c);
  EXPECT_EQ(Linha(c), "27.0/27.0/true/false/true");
  AplicarValorAlternativoPDV(std::stoll(venda), false);
  EXPECT_EQ(escritas(), "");

  // Product 1 reaches its quantity-above price: its rows move, no other.
  TJsonObject mais = ComAcimaDe(ComAlternativo(Item(1, 2, 10), 9), 3, 7, 10);
  // One stored unit plus these 2 reach the limit of 3. The check sets the price of 7 before the
  // row is written, so the call further down has only row a left to change.
  VerificarPrecoAcimaDe(mais);
  std::string d = Gravar(mais);
  AplicarPrecoAcimaDe(mais);
  EXPECT_EQ(escritas(), a);
  // The flag of the alternative price stays on when the quantity-above price replaces it. Row d
  // went straight to 7, so its last flag is false.
  EXPECT_EQ(Linha(a), "7.0/7.0/true/true/true");
  AplicarPrecoAcimaDe(mais);
  EXPECT_EQ(escritas(), "");
  EXPECT_EQ(Linha(d), "7.0/14.0/true/true/false");
}

// ------------------------------------------------- counter recalculation

TEST_F(RegrasPreco, RecalculoDoBalcaoAPartirDoPrecoFinal) {
  TJsonObject desconto = Item(1, 3, 10);
  std::string d = Gravar(desconto);
  // Writing the price in SQL skips the calculation done by Gravar, so the row's totals, discount
  // and profit are out of date until RecalcularItens runs.
  banco.Executar("update venda_itens set valor_final = 8 where hibrido_id = " + d);
  std::string s = Gravar(Item(2, 2, 10));
  banco.Executar("update venda_itens set valor_final = 12 where hibrido_id = " + s);
  std::string q = Gravar(Item(3, 0.333, 12.99));

  RecalcularItens(std::stoll(venda));
  EXPECT_DOUBLE_EQ(Coluna(d, "vl_produtos"), 24);
  // The price of 8 is 2 below the list price of 10: 3 units give a discount of 6, which is 20 % of
  // 30.
  EXPECT_DOUBLE_EQ(Coluna(d, "vl_desconto"), 6);
  EXPECT_DOUBLE_EQ(Coluna(d, "aliq_desconto"), 20);
  EXPECT_DOUBLE_EQ(Coluna(d, "vl_custo"), 15);
  EXPECT_DOUBLE_EQ(Coluna(d, "lucro"), 9);
  // A final price above the list price is not a negative discount. The list price is raised to 12
  // and the discount stays at 0.
  EXPECT_DOUBLE_EQ(Coluna(s, "valor"), 12);
  EXPECT_DOUBLE_EQ(Coluna(s, "valor_unitario"), 12);
  EXPECT_DOUBLE_EQ(Coluna(s, "vl_desconto"), 0);
  EXPECT_DOUBLE_EQ(Coluna(s, "vl_produtos"), 24);
  EXPECT_DOUBLE_EQ(Coluna(s, "tributavel_valor"), 12);
  EXPECT_DOUBLE_EQ(Coluna(q, "vl_produtos"), 4.33);  // 4.32567, in cents
}

}  // namespace
