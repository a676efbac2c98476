// The product search on a small catalogue: filters, variants, price table,
// row limit, bound values, missing settings and the pick protocol.
#include <gtest/gtest.h>

#include <random>

#include "formatacao.h"
#include "indice.pesquisa.h"
#include "loja_produtos_teste.h"
#include "model.produtos.pesquisa.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// Fixture with its own connection, created after the base SetUp has prepared the shop's database.
// Searches leave their result open in the connection's query, where the tests can read further
// columns.
class PesquisaProdutos : public LojaProdutosTeste {
 protected:
  std::unique_ptr<TConexao> conexao;
  void SetUp() override {
    LojaProdutosTeste::SetUp();
    conexao = std::make_unique<TConexao>();
  }

  // "id descricao [grade]" of each row listed.
  std::vector<std::string> Pesquisar(const TFiltroProdutos& filtro, int tabela = 1) {
    // The search can write a chosen table back into its last argument. Here that is the helper's
    // own copy, so a caller who needs the choice has to call PesquisarProdutos directly.
    PesquisarProdutos(*conexao, filtro, tabela);
    std::vector<std::string> linhas;
    TSQLQuery& q = conexao->Query;
    // The loop leaves the cursor past the last row. A test that reads columns after this helper
    // must call First again.
    for (q.First(); !q.Eof(); q.Next()) {
      std::string l = q.FieldByName("id").AsString() + " " + q.FieldByName("descricao").AsString();
      if (q.FieldByName("gradeamento_id").AsInteger() > 0) l += " [" + q.FieldByName("gradeamento_id").AsString() + "]";
      linhas.push_back(l);
    }
    return linhas;
  }
};

using Linhas = std::vector<std::string>;

TFiltroProdutos Descricao(const std::string& d) {
  TFiltroProdutos f;
  f.Descricao = d;
  return f;
}

}  // namespace

// Products with variants appear once per variant, so 100 takes three of the 14 rows. Ties in the
// names are settled by character code: "-" comes before "_", and "%" before "0", which puts
// "DESCONTO 10% OFF" ahead of "DESCONTO 100 OFF".
TEST_F(PesquisaProdutos, SemFiltroListaOsAtivosComPrecoPorDescricao) {
  // 107 has no price in VAREJO, 108 is inactive; the kit is a product too.
  EXPECT_EQ(Pesquisar({}), (Linhas{"101 AÇÚCAR CRISTAL 1KG", "109 BERMUDA JEANS [21]", "109 BERMUDA JEANS [22]",
                                   "110 BONE BRANCO", "106 CABO-USB", "105 CABO_USB", "100 CAMISA POLO AZUL [11]",
                                   "100 CAMISA POLO AZUL [12]", "100 CAMISA POLO AZUL [13]", "102 COPO D'AGUA 300ML",
                                   "103 DESCONTO 10% OFF", "104 DESCONTO 100 OFF", "200 KIT VERAO",
                                   "111 MEIA SOQUETE"}));
}

TEST_F(PesquisaProdutos, FiltrosDeTexto) {
  struct Caso {
    TFiltroProdutos filtro;
    Linhas esperado;
  } casos[] = {
      // Words in order with anything between them.
      {Descricao("camisa azul"),
       {"100 CAMISA POLO AZUL [11]", "100 CAMISA POLO AZUL [12]", "100 CAMISA POLO AZUL [13]"}},
      {Descricao("azul camisa"), {}},
      // Accented capitals match what is typed in small letters, and the reverse.
      {Descricao("açúcar"), {"101 AÇÚCAR CRISTAL 1KG"}},
      {Descricao("AÇÚCAR"), {"101 AÇÚCAR CRISTAL 1KG"}},
      // A quote, "%" and "_" are searched as themselves.
      {Descricao("d'agua"), {"102 COPO D'AGUA 300ML"}},
      {Descricao("10%"), {"103 DESCONTO 10% OFF"}},
      {Descricao("cabo_usb"), {"105 CABO_USB"}},
      {Descricao("x' or '1'='1"), {}},
  };
  // The catalogue has near twins that expose a wildcard. If "%" weren't taken literally, "10%"
  // would also find "DESCONTO 100 OFF", and an unescaped "_" in "cabo_usb" would also find
  // "CABO-USB".
  for (auto& c : casos) EXPECT_EQ(Pesquisar(c.filtro), c.esperado) << c.filtro.Descricao;
  // A blank filter is no filter.
  EXPECT_EQ(Pesquisar(Descricao("   ")).size(), 14u);

  // Accents are letters of their own: only the case is ignored.
  banco.Executar("insert into produtos (id, descricao, ativo) values (112, 'ACUCAR MASCAVO', 'true');"
                 "insert into produtos_preco_venda (produto_id, tabela_id, valor) values (112, 1, 9)");
  // Products 101 and 112 differ only in their accents here, so each spelling must find its own
  // product and not the other.
  EXPECT_EQ(Pesquisar(Descricao("açúcar")), (Linhas{"101 AÇÚCAR CRISTAL 1KG"}));
  EXPECT_EQ(Pesquisar(Descricao("acucar")), (Linhas{"112 ACUCAR MASCAVO"}));
  EXPECT_EQ(Pesquisar(Descricao("açúcar 1kg")), (Linhas{"101 AÇÚCAR CRISTAL 1KG"}));
}

TEST_F(PesquisaProdutos, MarcaReferenciaGtinECodigo) {
  TFiltroProdutos marca;
  // Part of a brand is enough, and a small "ã" matches the capital one stored.
  marca.Marca = "uniã";
  EXPECT_EQ(Pesquisar(marca), (Linhas{"101 AÇÚCAR CRISTAL 1KG"}));

  TFiltroProdutos referencia;
  referencia.Referencia = "bj";
  EXPECT_EQ(Pesquisar(referencia), (Linhas{"109 BERMUDA JEANS [21]", "109 BERMUDA JEANS [22]"}));

  // Part of a code matches every GTIN containing it.
  TFiltroProdutos gtin;
  gtin.Gtin = "00000001";
  EXPECT_EQ(Pesquisar(gtin), (Linhas{"100 CAMISA POLO AZUL [11]", "100 CAMISA POLO AZUL [12]",
                                     "100 CAMISA POLO AZUL [13]"}));

  TFiltroProdutos codigo;
  // Spaces around the code are ignored, but the rest must be the whole code: "110 or 1=1" finds
  // nothing, not even product 110.
  codigo.CodigoProduto = " 110 ";
  EXPECT_EQ(Pesquisar(codigo), (Linhas{"110 BONE BRANCO"}));
  codigo.CodigoProduto = "110 or 1=1";
  EXPECT_EQ(Pesquisar(codigo), Linhas{});

  // Filters add up.
  TFiltroProdutos juntos;
  juntos.Descricao = "camisa";
  juntos.Marca = "marca x";
  // Description and brand alone would leave the three variants of product 100. The GTIN part cuts
  // them to one, which shows that the filters are joined with "and".
  juntos.Gtin = "13";
  EXPECT_EQ(Pesquisar(juntos), (Linhas{"100 CAMISA POLO AZUL [13]"}));
}

TEST_F(PesquisaProdutos, CadaVarianteComSuaGradeESaldoEOPrecoDaTabela) {
  // The table is passed as a variable because the search may change it. With table 1 given, no
  // question is asked.
  int tabela = 1;
  PesquisarProdutos(*conexao, Descricao("polo"), tabela);
  TSQLQuery& q = conexao->Query;
  ASSERT_EQ(q.RecordCount(), 3);
  const char* grades[] = {"P", "M", "G"};
  const double saldos[] = {5, 3, 0};
  // Relies on the search leaving the cursor on the first row, since First isn't called here. The
  // rows are expected in the order P, M, G.
  for (int i = 0; i < 3; ++i, q.Next()) {
    EXPECT_EQ(q.FieldByName("n_grade_1").AsString(), grades[i]);
    // The spaces around the grade name are kept as stored, not trimmed.
    EXPECT_EQ(q.FieldByName("n_grade_2").AsString(), " AZUL ");
    // A variant without stock is still listed, with balance 0.
    EXPECT_EQ(q.FieldByName("saldo").AsFloat(), saldos[i]);
    // The price belongs to the product and the table, so the three variants share it.
    EXPECT_DOUBLE_EQ(q.FieldByName("valor").AsFloat(), 59.9);
    EXPECT_EQ(q.FieldByName("n_marca").AsString(), "MARCA X");
    EXPECT_EQ(q.FieldByName("n_unidade").AsString(), "UN");
    EXPECT_EQ(q.FieldByName("n_tabela").AsString(), "VAREJO");
    EXPECT_EQ(q.FieldByName("n_subgrupo").AsString(), "CAMISAS");
    EXPECT_EQ(q.FieldByName("n_grupo").AsString(), "VESTUARIO");
    EXPECT_EQ(q.FieldByName("n_ncm").AsString(), "CAMISAS DE ALGODAO");
  }

  // Another table: its own prices, and only its products.
  EXPECT_EQ(Pesquisar(Descricao("camisa"), 2),
            (Linhas{"107 CAMISA LISTRADA AZUL", "100 CAMISA POLO AZUL [11]", "100 CAMISA POLO AZUL [12]",
                    "100 CAMISA POLO AZUL [13]"}));
  // Back to the first row, product 107, which has a price in table 2 but none in table 1.
  conexao->Query.First();
  EXPECT_DOUBLE_EQ(conexao->Query.FieldByName("valor").AsFloat(), 45);
}

TEST_F(PesquisaProdutos, NoMaximoMilLinhas) {
  // Adds 1200 products with ids 1001 to 2200. All the numbers have four digits, so text order
  // equals number order and the first thousand are exactly 1001 to 2000. That shows the limit is
  // applied after sorting.
  banco.Executar(R"SQL(
with recursive n(i) as (select 1 union all select i + 1 from n where i < 1200)
insert into produtos (id, descricao, ativo) select 1000 + i, 'ITEM ' || (1000 + i), 'true' from n;
insert into produtos_preco_venda (produto_id, tabela_id, valor) select id, 1, 1 from produtos where id > 1000;
)SQL");
  Linhas r = Pesquisar(Descricao("item"));
  ASSERT_EQ(r.size(), 1000u);
  EXPECT_EQ(r.front(), "1001 ITEM 1001");
  EXPECT_EQ(r.back(), "2000 ITEM 2000");
}

namespace {

// "id/grade marca colecao" of each row a statement lists.
std::vector<std::string> LinhasComDescricoes(TSQLQuery& q) {
  q.Open();
  std::vector<std::string> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back(q.FieldByName("id").AsString() + "/" + q.FieldByName("gradeamento_id").AsString() + " " +
                     q.FieldByName("n_marca").AsString() + " " + q.FieldByName("n_colecao").AsString());
  return linhas;
}

}  // namespace

// The search picks its page of rows before it joins their descriptions: a
// brand or collection id held twice still repeats a row in its place, the
// page still ends at the thousandth row, and a brand filter keeps only the
// brand rows that match; all as one statement joining everything first.
TEST_F(PesquisaProdutos, DescricoesJuntadasDepoisDaEscolhaDaoAsMesmasLinhas) {
  banco.Executar(R"SQL(
insert into produtos_marcas (id, descricao) values (7, 'NIKE'), (7, 'NIKE SPORT'), (8, 'PUMA');
insert into produtos_colecoes (id, descricao) values (5, 'INVERNO'), (5, 'INVERNO 2');
with recursive n(i) as (select 1 union all select i + 1 from n where i < 1100)
insert into produtos (id, descricao, ativo, marca_id, colecao_id, gradeamento_id)
  select 3000 + i, 'ITEM ' || (i % 37), 'true', 7 + i % 3, case when i % 4 = 0 then 5 end, i % 2 from n;
insert into produtos_preco_venda (produto_id, tabela_id, valor) select id, 1, 1 from produtos where id > 3000;
)SQL");
  struct Caso {
    TFiltroProdutos filtro;
    const char* onde;
  } casos[] = {
      {Descricao("item"), "p.descricao like '%item%'"},
      {[] {
         TFiltroProdutos f = Descricao("item 1");
         f.Marca = "nike";
         return f;
       }(),
       "p.descricao like '%item%1%' and pm.descricao like '%nike%'"},
      {[] {
         TFiltroProdutos f;
         f.Marca = "sport";
         return f;
       }(),
       "pm.descricao like '%sport%'"},
  };
  for (const Caso& c : casos) {
    TSQLQuery esperada(dm->Conector());
    esperada.SQL.Add("select p.id, p.gradeamento_id, trim(pm.descricao) as n_marca, pc.descricao as n_colecao")
        .Add("from produtos p")
        .Add("  join produtos_preco_venda ppv on ppv.produto_id = p.id and ppv.tabela_id = 1");
    JuntarDescricoesProduto(esperada.SQL);
    esperada.SQL.Add("where p.ativo = 'true' and " + std::string(c.onde))
        .Add("order by ansi_lower(p.descricao), p.id, p.gradeamento_id, pm.descricao, pc.descricao limit 1000");
    TSQLQuery pesquisa(dm->Conector());
    MontarPesquisaProdutos(pesquisa, c.filtro, 1);
    // Rows alike in every key of the order come in no set order: the
    // brand and collection settle them on both sides.
    std::string sql = pesquisa.SQL.Text();
    sql.insert(sql.rfind("\nlimit "), ", n_marca, n_colecao");
    pesquisa.SQL.SetText(sql);
    const auto linhas = LinhasComDescricoes(pesquisa);
    EXPECT_EQ(linhas, LinhasComDescricoes(esperada)) << c.onde;
    EXPECT_GT(linhas.size(), 300u) << c.onde;
  }
}

TEST_F(PesquisaProdutos, ValoresDigitadosVaoComoParametros) {
  TFiltroProdutos f;
  f.Descricao = "d'agua 10%";
  f.Marca = "x'y";
  f.Referencia = "r_1";
  f.Gtin = "78'9";
  f.CodigoProduto = "1'";
  // The query is built but not opened, so its text and parameters can be inspected without running
  // the search.
  TSQLQuery q(dm->Conector());
  MontarPesquisaProdutos(q, f, 1);
  std::string sql = q.SQL.Text();
  // Looks for pieces of what was typed. Finding one in the SQL would mean that a value had been
  // written into the command instead of bound to it.
  for (const char* digitado : {"agua", "x'y", "r_1", "78", "1'"}) EXPECT_EQ(sql.find(digitado), std::string::npos) << digitado;
  EXPECT_NE(sql.find("limit 1000"), std::string::npos);
  // Typed "d'agua 10%": the space becomes "%", the typed "%" gets a backslash, and a "%" is added
  // at both ends, giving %d'agua%10\%%. The quote needs no treatment in a bound value.
  EXPECT_EQ(std::get<std::string>(q.ParamByName("descricao").valor), "%d'agua%10\\%%");
  EXPECT_EQ(std::get<std::string>(q.ParamByName("referencia").valor), "%r\\_1%");
}

TEST_F(PesquisaProdutos, SemArmazenamentoOuSemTabelaNaoPesquisa) {
  // Storage 0 means that none is set for this terminal. The cache is cleared next because the
  // change was made directly in the table.
  banco.Executar("update zub_pdv set produtos_armazenamento_id = 0");
  Sessao->LimparCache();
  int tabela = 1;
  EXPECT_THROW(PesquisarProdutos(*conexao, {}, tabela), EAbortar);
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{kMsgSemArmazenamento});
  // The search gives up before opening the query, so no old or partial result is left to be
  // listed.
  EXPECT_FALSE(conexao->Query.Active());

  // Storage is restored so that the search gets past that check and the missing price table is
  // what stops it.
  banco.Executar("update zub_pdv set produtos_armazenamento_id = 1, tabela_preco_id = 0");
  Sessao->LimparCache();
  dialogos.Limpar();
  tabela = 0;
  // The terminal has no table: the operator is asked, and chooses none.
  EXPECT_THROW(PesquisarProdutos(*conexao, {}, tabela), EAbortar);
  EXPECT_EQ(dialogos.ModaisAbertos(), std::vector<std::string>{"TfrmDefinirTabelaPreco"});
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{kMsgSemTabelaPreco});

  // Chosen once, the table is kept for the next searches.
  dialogos.AoAbrir("TfrmDefinirTabelaPreco", [](const auto&) { Sessao->RetornoId = "2"; });
  // The choice made in the window, 2, is written back into tabela. The next search finds it set
  // and doesn't ask again.
  PesquisarProdutos(*conexao, Descricao("listrada"), tabela);
  EXPECT_EQ(tabela, 2);
  EXPECT_EQ(conexao->Query.RecordCount(), 1);
  PesquisarProdutos(*conexao, {}, tabela);
  // Two openings in all since the dialogs were cleared: the one left without a choice and the one
  // that chose table 2.
  EXPECT_EQ(dialogos.ModaisAbertos().size(), 2u);
}

TEST_F(PesquisaProdutos, EscolhaDevolvidaPelaSessao) {
  Sessao->RetornoComplemento = "antes";
  DevolverProdutoPesquisa(110, 0);
  EXPECT_EQ(Sessao->RetornoId, "110");
  EXPECT_EQ(Sessao->RetornoComplemento, "antes");  // no variant: left as it is
  DevolverProdutoPesquisa(100, 12);
  EXPECT_EQ(Sessao->RetornoComplemento, "12");
  DevolverProdutoSelecao(110, 0);
  EXPECT_EQ(Sessao->RetornoComplemento, "0");  // the chooser always hands both back

  // The openers empty the fields, name the screen and read the choice.
  TJsonObject recebidos;
  dialogos.AoAbrir("Tf_produtosPesquisa", [&](const auto& a) {
    recebidos = a;
    EXPECT_EQ(Sessao->RetornoId, "");
    EXPECT_EQ(Sessao->RetornoComplemento, "");
    DevolverProdutoPesquisa(100, 13);
  });
  TEscolhaProduto e = AbrirPesquisaProdutos(2);
  EXPECT_EQ(recebidos.Ler("TabelaPrecoId").Stringify(), "2");
  EXPECT_TRUE(e.Escolheu());
  EXPECT_EQ(e.Id, "100");
  EXPECT_EQ(e.Complemento, "13");

  dialogos.AoAbrir("Tf_produtosPesquisa", [](const auto&) {});
  EXPECT_FALSE(AbrirPesquisaProdutos(0).Escolheu());

  TJsonArray variantes = TJsonArray::Parse(R"([{"produto_id":109,"gradeamento_id":22}])");
  dialogos.AoAbrir("Tf_produtosPesquisaSelecao", [&](const auto& a) {
    TJsonArray lidos = a.Ler("itens").AsArray();
    DevolverProdutoSelecao(lidos.O(0).I("produto_id"), lidos.O(0).I("gradeamento_id"));
  });
  e = EscolherVarianteProduto(variantes);
  EXPECT_EQ(e.Id, "109");
  EXPECT_EQ(e.Complemento, "22");
}

TEST_F(PesquisaProdutos, MinusculasComAcentoNoBanco) {
  // The search depends on this database function to ignore case in accented letters. It changes
  // the case but keeps the accents, and leaves small letters as they are.
  EXPECT_EQ(banco.Valor("select ansi_lower('AÇÚCAR ÉÊÃÕÀÜ Ñ xY')"), "açúcar éêãõàü ñ xy");
  // Null stays null rather than becoming an empty text.
  EXPECT_EQ(banco.Valor("select ansi_lower(null) is null"), "1");
  EXPECT_EQ(TextoRegistrosEncontrados(3), "Registro(s) Encontrado(s): 3");
}

namespace {

// The rows of the search built with or without the full-text index.
std::vector<std::string> LinhasDaPesquisa(const TFiltroProdutos& f, bool comIndice, std::string* sql = nullptr) {
  TSQLQuery q(dm->Conector());
  MontarPesquisaProdutos(q, f, 1, comIndice);
  if (sql) *sql = q.SQL.Text();
  q.Open();
  std::vector<std::string> linhas;
  for (q.First(); !q.Eof(); q.Next())
    linhas.push_back(q.FieldByName("id").AsString() + "/" + q.FieldByName("gradeamento_id").AsString());
  return linhas;
}

TFiltroProdutos Filtro(const std::string& descricao, const std::string& referencia = "") {
  TFiltroProdutos f;
  f.Descricao = descricao;
  f.Referencia = referencia;
  return f;
}

const TFiltroProdutos kFiltrosComparados[] = {
    Filtro("camisa azul"), Filtro("azul camisa"), Filtro("açúcar"), Filtro("AÇÚCAR cri"), Filtro("acucar"),
    Filtro("10%"), Filtro("100 off"), Filtro("cabo_usb"), Filtro("cabo-usb"), Filtro("d'agua"),
    Filtro("co po"), Filtro("ca"), Filtro("  jeans  "), Filtro("\"aspas\" x"), Filtro("ÇÃO"), Filtro("ção verde"),
    Filtro("", "ref"), Filtro("polo", "r_1"), Filtro("s%o"), Filtro("ÉDITO"), Filtro("bermuda jeans azul")};

}  // namespace

// The index only narrows: on the demo catalogue, on one made of words with
// accents, wildcards and quotes, and after rows change, every filter lists
// the same rows in the same order with it as without it.
TEST_F(PesquisaProdutos, IndiceDeTextoListaAsMesmasLinhas) {
  ASSERT_TRUE(AssegurarIndicePesquisa(dm->Conector()));
  auto comparar = [](const char* catalogo) {
    for (const TFiltroProdutos& f : kFiltrosComparados) {
      std::string sql;
      const auto comIndice = LinhasDaPesquisa(f, true, &sql);
      EXPECT_EQ(comIndice, LinhasDaPesquisa(f, false)) << catalogo << ": " << f.Descricao << " / " << f.Referencia;
    }
  };
  comparar("demo");

  const char* palavras[] = {"AÇÚCAR", "açúcar", "Camisa", "AZUL", "10%", "100", "OFF", "CABO_USB", "cabo-usb",
                            "D'AGUA", "\"aspas\"", "CORAÇÃO", "coração", "verde", "ÉDITO", "édito", "s%o", "sao",
                            "JEANS", "POLO", "x"};
  std::mt19937 sorteio(7);
  TConexao c;
  for (int i = 0; i < 600; ++i) {
    std::string d;
    for (int k = 0, n = 1 + static_cast<int>(sorteio() % 4); k < n; ++k)
      d += (k ? " " : "") + std::string(palavras[sorteio() % std::size(palavras)]);
    const std::string id = std::to_string(5000 + i);
    banco.Executar("insert into produtos (id, descricao, referencia, ativo, tipo_produto, gradeamento_id) values (" + id +
                   ", " + QuotedStr(d) + ", " + QuotedStr(i % 3 ? "REF-" + id : "r_1") + ", 'true', 'P', 0)");
    banco.Executar("insert into produtos_preco_venda (id, produto_id, tabela_id, valor) values (" + id + ", " + id +
                   ", 1, 9.9)");
  }
  comparar("gerado");

  // The triggers follow updates and deletes.
  banco.Executar("update produtos set descricao = 'CAMISA VERDE' where id between 5000 and 5100");
  banco.Executar("delete from produtos where id between 5200 and 5300");
  comparar("alterado");
  EXPECT_EQ(banco.Valor("select count(*) from produtos_busca where produtos_busca match 'descricao : \"camisa verde\"'"),
            banco.Valor("select count(*) from produtos where ansi_lower(descricao) like '%camisa verde%'"));
}

TEST_F(PesquisaProdutos, IndiceDeTextoSoComPalavrasDeTresLetras) {
  ASSERT_TRUE(AssegurarIndicePesquisa(dm->Conector()));
  std::string sql;
  LinhasDaPesquisa(Filtro("camisa az"), true, &sql);
  EXPECT_NE(sql.find("produtos_busca match :busca"), std::string::npos);
  LinhasDaPesquisa(Filtro("ca az"), true, &sql);
  EXPECT_EQ(sql.find("produtos_busca"), std::string::npos);
  EXPECT_EQ(ExpressaoIndicePesquisa("descricao", "camisa az \"x\"y"),
            "descricao : \"camisa\" AND descricao : \"\"\"x\"\"y\"");
  EXPECT_EQ(ExpressaoIndicePesquisa("descricao", "çãe"), "descricao : \"çãe\"");
  EXPECT_EQ(ExpressaoIndicePesquisa("descricao", "çã"), "");
}

// A products table made again loses its triggers: the next search makes the
// index again and fills it with what the table holds; emptying the
// database drops it.
TEST_F(PesquisaProdutos, IndiceDeTextoRefeitoQuandoFaltaUmaParte) {
  ASSERT_TRUE(AssegurarIndicePesquisa(dm->Conector()));
  banco.Executar("drop trigger produtos_busca_ai");
  banco.Executar("insert into produtos (id, descricao, ativo, tipo_produto) values (7777, 'GUARDA CHUVA', 'true', 'P')");
  banco.Executar("insert into produtos_preco_venda (id, produto_id, tabela_id, valor) values (7777, 7777, 1, 1)");
  int tabela = 1;
  PesquisarProdutos(*conexao, Descricao("chuva"), tabela);
  EXPECT_EQ(conexao->Query.FieldByName("id").AsString(), "7777");
  EXPECT_EQ(banco.Valor("select count(*) from sqlite_master where name like 'produtos_busca_a_'"), "3");
  TConexao().LimparBanco();
  EXPECT_EQ(banco.Valor("select count(*) from sqlite_master where name like 'produtos_busca%'"), "0");
}
