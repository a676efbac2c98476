// Adding products to a draft sale: the product lookup, its checks, grade
// variants, the stock release, kits with and without grades, scale labels,
// and rows written all together or not at all.
#include <gtest/gtest.h>

#include <set>

#include "controller.venda.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "model.selecao.grade.kit.h"
#include "model.venda.h"
#include "sqlquery.h"
#include "udm.h"
#include "venda_loja.h"

namespace {

// Fixture that gives each test a draft sale of its own, made in SetUp before the body runs. That
// insert also takes a document number, so the tests about the first item of a new sale delete this
// one first.
class VendaItem : public ::testing::Test {
 protected:
  void SetUp() override { venda = TVendaTela::InserirVenda("", kTipoDAV, 1); }

  // Opens a connection of its own on every call, so it reads what the tables hold at that moment.
  // Rows of other sales are left out, and the order by id makes index 0 the oldest row, which the
  // tests rely on when they pick O(1) as the second row added.
  TJsonArray Itens() {
    TConexao c;
    c.Query.SQL.Add("select * from venda_itens where hibrido_venda_id = " + std::to_string(venda) +
                    " order by hibrido_id");
    c.Query.Open();
    return TConexao::DataSetParaJsonArray(c.Query);
  }
  // The fixed arguments stand for the usual entry: -1 keeps the price table of the sale, and 0
  // inserts a new row instead of overwriting one. Tests that need another table or an existing row
  // call AdicionarProdutoVenda directly.
  bool Adicionar(const std::string& codigo, double quantidade = 1, bool porTotal = false) {
    return AdicionarProdutoVenda(codigo, venda, porTotal, -1, 0, quantidade);
  }
  // The chooser picks the variant of that grade (or nothing for 0).
  void EscolherGrade(int grade) {
    // The lambda runs later, when the screen opens, so it holds its own copy of grade. The
    // arguments are stored before the early return, which lets a test inspect them even when
    // nothing is picked.
    dlg.AoAbrir(kTelaSelecaoProduto, [this, grade](const TJsonObject& a) {
      argumentosSelecao = a;
      if (grade == 0) return;
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = "100";
      Sessao->RetornoComplemento = std::to_string(grade);
    });
  }

  // Declared ahead of the dialogs, so the store is built first and destroyed last. SetUp needs
  // both the database and the session to be ready.
  VendaLoja loja;
  TDialogosRoteiro dlg;
  int64_t venda = 0;
  TJsonObject argumentosSelecao;
};

TEST_F(VendaItem, ProdutoSQLProcuraCodigoCurtoTambemPeloId) {
  TSQLQuery q(dm->Conector());
  // Eight characters is the longest code here that is also compared with p.id; the nine of
  // "123456789" below leave only the gtin columns.
  ASSERT_TRUE(MontarSQLProdutoVenda(q, "12345678", "1", "1"));
  std::string curto = q.SQL.Text();
  EXPECT_NE(curto.find("p.id = :codigo or"), std::string::npos);
  EXPECT_NE(curto.find(" p.gtin = :codigo or p.gtin_interno = :codigo or p.gtin_grade = :codigo )"), std::string::npos);
  // The code is bound as text even when it is all digits, while the table is bound as an integer.
  EXPECT_EQ(std::get<std::string>(q.ParamByName("codigo").valor), "12345678");
  EXPECT_EQ(std::get<int64_t>(q.ParamByName("tabela").valor), 1);
  ASSERT_TRUE(MontarSQLProdutoVenda(q, "123456789", "1", "1"));
  EXPECT_EQ(q.SQL.Text().find("p.id = :codigo"), std::string::npos);
  EXPECT_NE(q.SQL.Text().find(" p.gtin = :codigo"), std::string::npos);
  // A quote in a typed code is part of the value, never of the statement.
  ASSERT_TRUE(MontarSQLProdutoVenda(q, "1'2", "1", "1"));
  EXPECT_EQ(q.SQL.Text().find("1'2"), std::string::npos);
  EXPECT_EQ(std::get<std::string>(q.ParamByName("codigo").valor), "1'2");

  {
    // Leaves a grade as a chooser would, to show that building the statement with a grade also
    // empties this field. The inner block gives the lock back before MontarSQLProdutoVenda runs.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoComplemento = "3";
  }
  ASSERT_TRUE(MontarSQLProdutoVenda(q, "100", "1", "1", "3"));
  EXPECT_NE(q.SQL.Text().find(" and p.gradeamento_id = :grade"), std::string::npos);
  EXPECT_EQ(std::get<int64_t>(q.ParamByName("grade").valor), 3);
  EXPECT_EQ(Sessao->Ler(Sessao->RetornoComplemento), "");

  // A table that is not a number and table 0 are both refused with false and a message, not with
  // an exception. Two calls therefore leave the same text twice.
  EXPECT_FALSE(MontarSQLProdutoVenda(q, "10", "1", "x"));
  EXPECT_FALSE(MontarSQLProdutoVenda(q, "10", "1", "0"));
  EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{"tabela de preço não informada", "tabela de preço não informada"}));
}

TEST_F(VendaItem, ProdutoRecusadoNaoGravaNada) {
  struct Caso {
    // A std::string with an explicit length keeps the zero byte. As a plain C string "10\0" would
    // end after "10", which is a valid product, and the case would test nothing.
    std::string codigo;
    // 0 stands for the fixture's sale, whose id is not known when the table is written.
    int64_t venda;
    std::string mensagem;
  } casos[] = {
      {"999999", 0, "Produto Invalido"},
      // Codes are values, whatever bytes they hold: no SQL of their own, no raw error.
      {std::string("10\0", 3), 0, "Produto Invalido"},
      {std::string("10\0' or '1' = '1", 16), 0, "Produto Invalido"},
      {"10' or '1' = '1", 0, "Produto Invalido"},
      {"\x01\xff", 0, "Produto Invalido"},
      {"41", 0, "produto sem preco definido"},
      {"40", 0, "produto esta inativo"},
      {"42", 0, "Unidade Medida informada Invalida"},
      {"10", 9999, "Venda Invalida"},
  };
  for (const Caso& c : casos) {
    // Without this the texts of earlier cases would pile up, and the check for exactly one message
    // per refusal would fail.
    dlg.Limpar();
    EXPECT_THROW(AdicionarProdutoVenda(c.codigo, c.venda ? c.venda : venda, false, -1, 0, 1), EAbortar) << c.codigo;
    EXPECT_EQ(dlg.Textos(), std::vector<std::string>{c.mensagem}) << c.codigo;
  }
  // Counts the whole table and not just the fixture's sale, so a row written under 9999 would show
  // too.
  EXPECT_EQ(loja.banco.Contar("venda_itens"), 0);

  loja.banco.Executar("update vendas set tabela_id = 0");
  dlg.Limpar();
  EXPECT_THROW(Adicionar("10"), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Tabela Preço não Informada");
  // The price table goes back to 1 so that the storage is the only thing left to refuse; with 0
  // still there the previous message could come first.
  loja.banco.Executar("update vendas set tabela_id = 1, armazenamento_id = null");
  dlg.Limpar();
  EXPECT_THROW(Adicionar("10"), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Tabela Armazenamento não Informada");
}

TEST_F(VendaItem, ProdutoComumGravaLinhaDaVenda) {
  // The barcode leads to product 10, and 3 units at 20 give the 60 of vl_produtos.
  ASSERT_TRUE(Adicionar("7891000000014", 3));
  TJsonArray itens = Itens();
  ASSERT_EQ(itens.Count(), 1);
  TJsonObject i = itens.O(0);
  EXPECT_EQ(i.I("produto_id"), 10);
  EXPECT_EQ(i.F("quantidade"), 3);
  EXPECT_EQ(i.F("valor_unitario"), 20);
  EXPECT_EQ(i.F("vl_produtos"), 60);
  EXPECT_EQ(i.S("status"), "rascunho");
  EXPECT_EQ(i.I("pdv_id"), 7);
  EXPECT_EQ(i.I("armazenamento_id"), 1);
  EXPECT_EQ(i.S("promocional"), "false");
  EXPECT_EQ(i.S("medida_descricao"), "UN");
  EXPECT_EQ(i.S("tributavel_unidade"), "UN");
  EXPECT_EQ(i.S("tributavel_gtin"), "7891000000014");
  EXPECT_EQ(i.F("esperado"), 0);

  // Another table than the sale's, and an existing row overwritten in place.
  ASSERT_TRUE(AdicionarProdutoVenda("10", venda, false, 2, 0, 1));
  int64_t linha = Itens().O(1).I("hibrido_id");
  // Table 2 prices product 10 at 18, against the 20 it has in the sale's own table.
  EXPECT_EQ(Itens().O(1).F("valor_unitario"), 18);
  // With a row id as fifth argument the product changes from 10 to 12, but the id and the count of
  // 2 stay as they were.
  ASSERT_TRUE(AdicionarProdutoVenda("12", venda, false, -1, linha, 2));
  EXPECT_EQ(Itens().Count(), 2);
  EXPECT_EQ(Itens().O(1).I("hibrido_id"), linha);
  EXPECT_EQ(Itens().O(1).I("produto_id"), 12);
}

TEST_F(VendaItem, GtinDeTresVariantesAbreEscolha) {
  // Grade 2 is the variant M. The barcode alone fits three variants, so only the chooser's answer
  // can settle which one is saved.
  EscolherGrade(2);
  ASSERT_TRUE(Adicionar("7891000001004"));
  // Stringify gives JSON text, so the expected value carries its own quotes.
  EXPECT_EQ(argumentosSelecao.Ler("status").Stringify(), "\"Registro(s) Encontrado(s): 3\"");
  TJsonArray listadas = TJsonArray::Parse(argumentosSelecao.Ler("itens").Stringify());
  ASSERT_EQ(listadas.Count(), 3);
  EXPECT_EQ(listadas.O(0).S("n_grade_1"), "P");
  EXPECT_EQ(listadas.O(0).F("valor"), 50);
  TJsonArray itens = Itens();
  ASSERT_EQ(itens.Count(), 1);
  EXPECT_EQ(itens.O(0).I("grade_id"), 2);
  EXPECT_EQ(itens.O(0).S("n_grade_1"), "M");

  // Closing the chooser without a pick is an ordinary way out: the call returns false, raises
  // nothing, and the row saved above stays the only one.
  EscolherGrade(0);
  EXPECT_FALSE(Adicionar("7891000001004"));
  EXPECT_EQ(Itens().Count(), 1);
}

TEST_F(VendaItem, SemSaldoPedeLiberacao) {
  TLiberacaoRoteiro liberacao(dlg);
  liberacao.Conceder = false;
  // Product 30 has a balance of 1, so asking for 2 opens the release. Refused, the call returns
  // false and writes no row.
  EXPECT_FALSE(Adicionar("30", 2));
  EXPECT_EQ(Itens().Count(), 0);
  ASSERT_EQ(liberacao.Tipos, std::vector<int>{6});
  EXPECT_EQ(liberacao.Referente, std::to_string(venda));
  // The description of the kind comes from tLiberacao itself, through a lambda called on the spot,
  // so this list does not depend on its wording. Amounts use the decimal comma.
  EXPECT_EQ(liberacao.Linhas, (std::vector<std::string>{"Loja: LOJA 1", "", "Tipo: " + [] {
                                                           tLiberacao l;
                                                           l.Tipo = 6;
                                                           return l.GetDescricaoTipo();
                                                         }(),
                                                         "Produto: OLEO", "Valor: 9,00", "", "Vendido: 2,00",
                                                         "Saldo: 1,00"}));

  liberacao.Conceder = true;
  EXPECT_TRUE(Adicionar("30", 2));
  EXPECT_EQ(Itens().Count(), 1);
  // Within the stock no release; the signed numbers are compared, so an
  // exchange of -1 against a balance of -5 still asks, -6 does not.
  EXPECT_TRUE(Adicionar("30", 1));
  // Two openings so far, one refused and one granted. The last entry of 1 equals the balance of 1
  // and asks nothing, although the draft already holds 2 units of the product: rows already in the
  // sale are not added to the quantity compared.
  EXPECT_EQ(liberacao.Aberturas, 2);
  loja.banco.Executar("update produtos set saldo_disponivel = -5 where id = 30");
  EXPECT_TRUE(Adicionar("30", -1));
  EXPECT_EQ(liberacao.Aberturas, 3);
  EXPECT_TRUE(Adicionar("30", -6));
  EXPECT_EQ(liberacao.Aberturas, 3);

  loja.banco.Executar("update parametros_venda set venda_sem_estoque = 'true'");
  // The parameter was changed straight in the database, so the session's cached copy has to go
  // before the next call can see it. After that even 50 against a balance of -5 passes without a
  // release.
  Sessao->LimparCache();
  EXPECT_TRUE(Adicionar("30", 50));
  EXPECT_EQ(liberacao.Aberturas, 3);
}

TEST_F(VendaItem, KitSemGradeGravaComponentesPorUnidade) {
  // Two kits of two components give four rows rather than two rows with doubled quantities.
  ASSERT_TRUE(Adicionar("200", 2));
  TJsonArray itens = Itens();
  ASSERT_EQ(itens.Count(), 4);
  std::set<std::string> hashes;
  for (int i = 0; i < 4; ++i) {
    TJsonObject r = itens.O(i);
    hashes.insert(r.S("hash_kit"));
    EXPECT_EQ(r.S("descricao_adicional"), "Kit(200)");
    EXPECT_EQ(r.S("promocional"), "true");
    // Rows are written kit by kit, so products 10 and 11 alternate: even indexes hold the first
    // component, odd ones the second.
    bool arroz = i % 2 == 0;
    EXPECT_EQ(r.I("produto_id"), arroz ? 10 : 11) << "componente achado só pelo id";
    EXPECT_EQ(r.F("quantidade"), arroz ? 1 : 2);
    // These are the kit's prices: product 10 costs 20 when sold alone and 15.9 in the kit.
    EXPECT_EQ(r.F("valor_final"), arroz ? 15.9 : 4.5);
  }
  // One hash per kit unit: rows 0 and 1 share the first, rows 2 and 3 the second.
  EXPECT_EQ(hashes.size(), 2u);
  EXPECT_EQ(itens.O(0).S("hash_kit"), itens.O(1).S("hash_kit"));

  // Only whole kits are added. 1.9 counts as one kit and brings 4 rows to 6, while 0.5 leaves no
  // whole kit, so the call returns false and the count stays.
  ASSERT_TRUE(Adicionar("200", 1.9));
  EXPECT_EQ(Itens().Count(), 6);
  EXPECT_FALSE(Adicionar("200", 0.5));
  EXPECT_EQ(Itens().Count(), 6);
}

TEST_F(VendaItem, KitComGradeEscolheVariantes) {
  std::string itensMostrados;
  bool confirmar = false;
  // Captures by reference, so the same handler first leaves the kit unconfirmed and, once
  // confirmar is set further down, picks grade 3 and confirms.
  dlg.AoAbrir("TfrmSelecaoGradeKit", [&](const TJsonObject&) {
    TJsonArray linhas = KitEmSelecao();
    itensMostrados = linhas.Stringify();
    if (!confirmar) return;
    for (int i = 0; i < linhas.Count(); ++i)
      if (linhas.O(i).B("grade")) linhas.O(i).Put("gradeamento_id", 3);
    std::lock_guard l(Sessao->Trava());
    // This value is what marks the kit as confirmed. When the screen closes without it, nothing is
    // saved.
    Sessao->RetornoId = kKitConfirmado;
  });
  EXPECT_FALSE(Adicionar("201", 2));
  EXPECT_EQ(Itens().Count(), 0);
  TJsonArray listadas = TJsonArray::Parse(itensMostrados);
  // Two kits of two components, listed kit by kit: rows 0 and 1 belong to kit "1", rows 2 and 3 to
  // kit "2".
  ASSERT_EQ(listadas.Count(), 4);
  EXPECT_EQ(listadas.O(0).S("kit"), "1");
  EXPECT_EQ(listadas.O(2).S("kit"), "2");
  for (int i = 0; i < 4; ++i) {
    // Product 100 is the one with variants, so only its rows ask for a grade.
    EXPECT_EQ(listadas.O(i).B("grade"), listadas.O(i).I("produto_id") == 100);
    EXPECT_EQ(listadas.O(i).S("button"), "...");
  }
  EXPECT_EQ(listadas.O(0).S("hash_kit"), listadas.O(1).S("hash_kit"));
  EXPECT_NE(listadas.O(0).S("hash_kit"), listadas.O(2).S("hash_kit"));

  confirmar = true;
  // Makes the two components differ, 1 of product 100 and 2 of product 12. With equal quantities a
  // mix-up between them would go unnoticed.
  loja.banco.Executar("update produtos_kits set quantidade = 2 where id = 4");
  ASSERT_TRUE(Adicionar("201", 1));
  TJsonArray itens = Itens();
  ASSERT_EQ(itens.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    TJsonObject r = itens.O(i);
    // Tells the rows apart by product, so the test does not depend on which component is written
    // first.
    if (r.I("produto_id") == 100) {
      EXPECT_EQ(r.I("grade_id"), 3);
      EXPECT_EQ(r.F("valor_final"), 45);
      EXPECT_EQ(r.F("quantidade"), 1);
    } else {
      EXPECT_EQ(r.I("produto_id"), 12);
      EXPECT_EQ(r.F("quantidade"), 2) << "each component keeps its own kit quantity";
    }
  }
  EXPECT_EQ(itens.O(0).S("hash_kit"), itens.O(1).S("hash_kit"));
}

// Components take the kit's price and none of the ordinary product checks:
// their own price, state or unit do not matter; one missing from the table
// refuses the whole kit.
TEST_F(VendaItem, ComponenteDoKitSoRecusadoQuandoFaltaNaTabela) {
  // Each case spoils one thing about product 11 with preparar and puts it back with desfazer. The
  // database is shared by all cases, so a missing undo would carry over into the next one.
  struct Caso {
    const char* nome;
    const char* preparar;
    const char* desfazer;
    bool aceito;
  } const casos[] = {
      {"sem preço próprio", "update produtos_preco_venda set valor = 0 where produto_id = 11 and tabela_id = 1",
       "update produtos_preco_venda set valor = 8 where produto_id = 11 and tabela_id = 1", true},
      {"inativo", "update produtos set ativo = 'false' where id = 11",
       "update produtos set ativo = 'true' where id = 11", true},
      {"unidade curta", "update produtos set unidade_id = 3 where id = 11",
       "update produtos set unidade_id = 1 where id = 11", true},
      {"fora da tabela", "update produtos_preco_venda set tabela_id = 3 where produto_id = 11 and tabela_id = 1",
       "update produtos_preco_venda set tabela_id = 1 where produto_id = 11 and tabela_id = 3", false},
  };
  for (const auto& c : casos) {
    loja.banco.Executar(c.preparar);
    // Removes the four rows an accepted case leaves behind, so each count starts from zero.
    loja.banco.Executar("delete from venda_itens");
    dlg.Limpar();
    if (c.aceito) {
      EXPECT_TRUE(Adicionar("200", 2)) << c.nome << ": " << dlg.Ultimo();
      TJsonArray itens = Itens();
      ASSERT_EQ(itens.Count(), 4) << c.nome;
      EXPECT_EQ(itens.O(1).I("produto_id"), 11) << c.nome;
      // The kit's 4.5 holds in every accepted case, whether the component's own price is 8 or has
      // been set to 0.
      EXPECT_EQ(itens.O(1).F("valor_final"), 4.5) << c.nome;
    } else {
      EXPECT_THROW(Adicionar("200", 2), EAbortar) << c.nome;
      EXPECT_EQ(dlg.Ultimo(), "Produto Invalido") << c.nome;
      // Product 10, the first component, is fine by itself, yet its row must not remain when
      // product 11 fails.
      EXPECT_EQ(Itens().Count(), 0) << c.nome << ": no half kit";
    }
    loja.banco.Executar(c.desfazer);
  }
}

// The stock release of a new sale's first item names that sale; refused, the
// draft stays open for the next entry.
TEST_F(VendaItem, LiberacaoDoPrimeiroItemNomeiaAVendaNova) {
  // Without the fixture's sale the screen has to create one, and the counts below speak of that
  // sale alone.
  loja.banco.Executar("delete from vendas");
  TLiberacaoRoteiro liberacao(dlg);
  liberacao.Conceder = false;
  TVendaTela tela;
  // Two units of product 30, one more than its balance, so the first item already needs a release.
  tela.Codigo = "2*30";
  TVendaTela::TResultadoItem r = tela.AdicionarItem("");
  ASSERT_EQ(liberacao.Tipos, std::vector<int>{6});
  // The new sale's id is reported even though the item was refused, so the caller learns of the
  // draft that now exists.
  ASSERT_GT(r.NovaVenda, 0);
  EXPECT_EQ(liberacao.Referente, std::to_string(r.NovaVenda));
  EXPECT_EQ(tela.VendaId, r.NovaVenda);
  EXPECT_EQ(loja.banco.Contar("vendas"), 1);
  EXPECT_EQ(loja.banco.Contar("venda_itens"), 0);

  liberacao.Conceder = true;
  tela.Codigo = "2*30";
  r = tela.AdicionarItem("");
  // 0 means no sale was created this time: the item went into the draft kept in tela.VendaId.
  EXPECT_EQ(r.NovaVenda, 0);
  EXPECT_EQ(liberacao.Referente, std::to_string(tela.VendaId));
  EXPECT_EQ(loja.banco.Contar("vendas"), 1);
  EXPECT_EQ(loja.banco.Contar("venda_itens"), 1);
}

TEST_F(VendaItem, PrimeiroItemGravaVendaJuntoOuNada) {
  loja.banco.Executar("delete from vendas");
  TVendaTela tela;
  tela.Codigo = "40";
  // Product 40 is inactive, and this refusal is an exception. Unlike a refused stock release, it
  // takes the new sale away together with the item.
  EXPECT_THROW(tela.AdicionarItem(""), EAbortar);
  EXPECT_EQ(loja.banco.Contar("vendas"), 0);
  EXPECT_EQ(loja.banco.Valor("select documento from serie_fiscal where id = 3"), "42") << "the fixture's insert took 42";

  tela.Codigo = "2*10";
  TVendaTela::TResultadoItem r = tela.AdicionarItem("");
  ASSERT_GT(r.NovaVenda, 0);
  EXPECT_EQ(tela.VendaId, r.NovaVenda);
  EXPECT_EQ(loja.banco.Contar("vendas"), 1);
  // The failed attempt used up no document number: the counter stood at 42 after it, so this sale
  // gets 43.
  EXPECT_EQ(loja.banco.Valor("select documento from vendas"), "43");
  EXPECT_EQ(loja.banco.Valor("select count(*) from venda_itens where hibrido_venda_id = " +
                             std::to_string(r.NovaVenda)),
            "1");
}

}  // namespace
