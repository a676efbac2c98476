// The counter grid's routines without widgets: the rows of the sale read
// and written on the program's connection, the settling of a typed final
// price, the product lookup into a row (refused codes leave nothing
// behind), a write that fails after a post, the removal with its release,
// and the start of a counter sale through the document-type chooser.
#include <gtest/gtest.h>

#include "controller.balcao.h"
#include "controller.venda.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "model.venda.h"
#include "venda_loja.h"

namespace {

// The screen as the routines see it: a selected column and reloads.
class TTelaFalsa : public TTelaBalcao {
 public:
  // Keeps a reference to the fixture's row set instead of a copy, so a reload done here is what
  // the routines and the assertions see next.
  explicit TTelaFalsa(TItensBalcao& itens) : itens_(itens) {}
  int ColunaSelecionada() const override { return Coluna; }
  // Writes the same public field that the tests set before a key press and read after it, so one
  // variable serves as both the input cell and the resulting cell.
  void SelecionarColuna(int c) override { Coluna = c; }
  void FocarGrade() override {}
  int TabelaPrecoId() const override { return Tabela; }
  // Besides counting, this really reopens the rows of the current sale from the database, which
  // discards values held only in memory. The failed-write test depends on that.
  void CarregarVenda() override {
    ++Recargas;
    itens_.Abrir(itens_.VendaId());
  }
  void CarregarItens() override { ++Totais; }
  void AlterarVendedor() override { ++Vendedor; }

  int Coluna = kBalcaoCodigo;
  int Tabela = 1;
  int Recargas = 0, Totais = 0, Vendedor = 0;

 private:
  TItensBalcao& itens_;
};

// Drives TBalcao by key codes against a real temporary store. Assertions compare three views: the
// in-memory rows (itens), the stored rows (Linhas) and the selected column (tela.Coluna).
class Balcao : public ::testing::Test {
 protected:
  void SetUp() override {
    loja.banco.Executar("update zub_pdv set layout = 'balcao', active_checkout = 'false'");
    // A product at 10,00 for the discount arithmetic.
    loja.banco.Executar(
        "insert into produtos (id, descricao, gtin, gtin_interno, tipo_produto, unidade_id, marca_id, ativo, "
        "ignorar_campanhas, saldo_disponivel, preco_custo_g, ncm_id) values (50, 'CAFE 500G', '7891000000502', "
        "'000050', 'P', 1, 1, 'true', 'false', 100, 4, '09012100');"
        "insert into produtos_preco_venda (id, produto_id, tabela_id, valor, acima_de, valor_acima) "
        "values (50, 50, 1, 10, 0, 0)");
    // The settings above were changed directly in the database, so the session's cached copy is
    // dropped before a sale is created under them.
    Sessao->LimparCache();
    venda.VendaId = TVendaTela::InserirVenda("", kTipoDAV, 1);
    venda.CarregarVenda();
    // Needs the id assigned two lines earlier; the rows opened here belong to that sale, and
    // TTelaFalsa reopens the same one.
    itens.Abrir(venda.VendaId);
  }

  // Enter on Codigo of a new row with that code.
  void Lancar(int64_t codigo) {
    // The column is forced back to Codigo because an earlier step may have left it elsewhere, and
    // Enter acts on the selected column. With a refused code the row is left in editing, so
    // callers cancel it or move away.
    balcao.NovoItemBalcao();
    itens.Definir("produto_id", codigo);
    tela.Coluna = kBalcaoCodigo;
    balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  }
  // Types the value into the column of the current row and presses Enter.
  void Confirmar(int coluna, double valor) {
    // The column constant is translated to its field name, so the typed value and the Enter
    // concern the same cell. It works on whichever row is current and appends none.
    itens.Definir(CampoColunaBalcao(coluna), valor);
    tela.Coluna = coluna;
    balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  }
  // Reads the table through a connection object of its own, not through itens, so a row that was
  // appended but not posted does not show up. The fixed order lets tests address rows by index.
  TJsonArray Linhas() {
    TConexao c;
    c.Query.SQL.Add("select * from venda_itens where hibrido_venda_id = " + std::to_string(venda.VendaId) +
                    " order by hibrido_id");
    c.Query.Open();
    return TConexao::DataSetParaJsonArray(c.Query);
  }
  // Counts the rows of every sale, unlike Linhas, so a stray row written under another sale id
  // would be noticed too.
  int64_t TodasAsLinhas() { return std::stoll(loja.banco.Valor("select count(*) from venda_itens")); }

  // Declaration order matters from here down: tela binds to itens, and balcao is built from venda,
  // itens and tela. Members are constructed in this order and destroyed in reverse.
  VendaLoja loja;
  TDialogosRoteiro dlg;
  TVendaTela venda;
  TItensBalcao itens;
  TTelaFalsa tela{itens};
  TBalcao balcao{venda, itens, tela};
};

TEST_F(Balcao, EnterPercorreCodigoQtdeDescontoValorFinalENovaLinha) {
  Lancar(50);
  ASSERT_EQ(itens.RecordCount(), 1);
  EXPECT_EQ(tela.Coluna, kBalcaoQtde);
  EXPECT_EQ(itens.Estado(), TItensBalcao::TEstado::Navegando);
  EXPECT_EQ(itens.Campo("descricao").AsString(), "CAFE 500G");
  TJsonArray gravadas = Linhas();
  ASSERT_EQ(gravadas.Count(), 1);
  EXPECT_EQ(gravadas.O(0).I("hibrido_venda_id"), venda.VendaId);
  EXPECT_EQ(gravadas.O(0).S("status"), "rascunho");

  // Three units at 10,00 make vl_produtos 30, and the stored row already holds it before the walk
  // reaches the price.
  Confirmar(kBalcaoQtde, 3);
  EXPECT_EQ(tela.Coluna, kBalcaoDesconto);
  EXPECT_DOUBLE_EQ(Linhas().O(0).F("quantidade"), 3);
  EXPECT_DOUBLE_EQ(Linhas().O(0).F("vl_produtos"), 30);
  tela.Coluna = kBalcaoDesconto;
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  EXPECT_EQ(tela.Coluna, kBalcaoValorFinal);
  // Confirming the final price ends the row: a new one is appended in memory and the column
  // returns to Codigo. That is why itens has two rows while the table still has one.
  Confirmar(kBalcaoValorFinal, 8);
  EXPECT_EQ(tela.Coluna, kBalcaoCodigo);
  EXPECT_EQ(itens.Estado(), TItensBalcao::TEstado::Inserindo);
  EXPECT_EQ(itens.RecordCount(), 2);
  EXPECT_EQ(Linhas().Count(), 1) << "the appended row is not written";
  EXPECT_GT(tela.Totais, 0);
}

// A final price typed on a row listed at 10,00 with quantity 3.
TEST_F(Balcao, ValorFinalDigitadoAcertaDescontoOuSobeOPreco) {
  struct Caso {
    double final, desconto, aliquota, produtos, valor, unitario, tributavel;
  };
  // With quantity 3 and list price 10, a final price of 8 gives a discount of (10 - 8) * 3 = 6, or
  // 20%, and a total of 24, with the unit prices kept at 10. A final price of 12 is above the
  // list, so there is no discount and the three unit prices rise to 12, for a total of 36. Typing
  // 10 changes nothing.
  for (Caso c : {Caso{8, 6, 20, 24, 10, 10, 10}, Caso{12, 0, 0, 36, 12, 12, 12}, Caso{10, 0, 0, 30, 10, 10, 10},
                 Caso{7.5, 7.5, 25, 22.5, 10, 10, 10}}) {
    Lancar(50);
    Confirmar(kBalcaoQtde, 3);
    Confirmar(kBalcaoValorFinal, c.final);
    TJsonArray l = Linhas();
    // Rows of earlier cases stay on the sale, so the one just entered is the last.
    TJsonObject r = l.O(l.Count() - 1);
    SCOPED_TRACE(c.final);
    EXPECT_DOUBLE_EQ(r.F("valor_final"), c.final);
    EXPECT_DOUBLE_EQ(r.F("vl_desconto"), c.desconto);
    EXPECT_DOUBLE_EQ(r.F("aliq_desconto"), c.aliquota);
    EXPECT_DOUBLE_EQ(r.F("vl_produtos"), c.produtos);
    EXPECT_DOUBLE_EQ(r.F("valor"), c.valor);
    EXPECT_DOUBLE_EQ(r.F("valor_unitario"), c.unitario);
    EXPECT_DOUBLE_EQ(r.F("tributavel_valor"), c.tributavel);
    EXPECT_DOUBLE_EQ(r.F("quantidade"), 3);
    itens.Cancelar();  // the new row of the next case
  }
  TTotaisVenda t;
  CarregarItensVenda(venda.VendaId, false, t);
  // The four cases add up to 112,50 to pay. Only the prices below the list contribute to the
  // discount total, 6 and 7,50; the raised price does not offset them.
  EXPECT_DOUBLE_EQ(t.TotalPagar(), 24 + 36 + 30 + 22.5);
  EXPECT_DOUBLE_EQ(t.TotalDescontoPromocao, 6 + 7.5);
  EXPECT_TRUE(dlg.Textos().empty());
}

TEST_F(Balcao, ProdutoRecusadoMantemCodigoENaoDeixaLinha) {
  // The order of the codes matches the messages checked after the loop: inactive, without a price,
  // unknown.
  for (int64_t codigo : {40, 41, 999999}) {
    Lancar(codigo);
    SCOPED_TRACE(codigo);
    EXPECT_EQ(tela.Coluna, kBalcaoCodigo);
    EXPECT_TRUE(itens.EmEdicao());
    // The refused code stays in the cell, still in editing, so the operator can correct it.
    EXPECT_EQ(itens.I("produto_id"), codigo);
    EXPECT_EQ(TodasAsLinhas(), 0);
    itens.Cancelar();
  }
  EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{"produto esta inativo", "produto sem preco definido",
                                                    "Produto Invalido"}));
  // A row left with a refused code is dropped, never written.
  Lancar(40);
  itens.MoverPara(0);
  balcao.NovoItemBalcao();
  EXPECT_EQ(TodasAsLinhas(), 0);
}

TEST_F(Balcao, CodigoVazioAbrePesquisaComATabelaEAGrade) {
  TJsonObject argumentos;
  dlg.AoAbrir("Tf_produtosPesquisa", [&](const TJsonObject& a) {
    argumentos = a;
    // The search screen answers through fields of the shared session, written under its lock: the
    // product id in RetornoId and the grade in RetornoComplemento.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "100";
    Sessao->RetornoComplemento = "2";
  });
  balcao.NovoItemBalcao();
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  EXPECT_EQ(argumentos.Ler("TabelaPrecoId").Stringify(), "1");
  ASSERT_EQ(Linhas().Count(), 1);
  EXPECT_EQ(Linhas().O(0).I("produto_id"), 100);
  EXPECT_EQ(Linhas().O(0).I("grade_id"), 2);
  EXPECT_EQ(tela.Coluna, kBalcaoQtde);

  // The table chosen on the screen prices the row.
  tela.Tabela = 2;
  dlg.AoAbrir("Tf_produtosPesquisa", [&](const TJsonObject& a) {
    argumentos = a;
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "10";
  });
  balcao.NovoItemBalcao();
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  EXPECT_EQ(argumentos.Ler("TabelaPrecoId").Stringify(), "2");
  ASSERT_EQ(Linhas().Count(), 2);
  EXPECT_DOUBLE_EQ(Linhas().O(1).F("valor_unitario"), 18);

  // Nothing picked: the row stays on Codigo, nothing written.
  dlg.AoAbrir("Tf_produtosPesquisa", [](const TJsonObject&) {});
  balcao.NovoItemBalcao();
  tela.Coluna = kBalcaoCodigo;
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  EXPECT_EQ(tela.Coluna, kBalcaoCodigo);
  EXPECT_EQ(Linhas().Count(), 2);
}

TEST_F(Balcao, CodigoDeLinhaGravadaTrocaOProdutoNaMesmaLinha) {
  Lancar(50);
  // Remembered to show that the product is replaced by updating the same row, not by deleting it
  // and inserting another.
  int64_t linha = itens.I("hibrido_id");
  itens.Definir("produto_id", int64_t{12});
  tela.Coluna = kBalcaoCodigo;
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  ASSERT_EQ(Linhas().Count(), 1);
  EXPECT_EQ(Linhas().O(0).I("hibrido_id"), linha);
  EXPECT_EQ(Linhas().O(0).S("descricao"), "ACUCAR 1KG");

  // A refused code on a stored row never reaches the table.
  itens.Definir("produto_id", int64_t{40});
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  EXPECT_EQ(Linhas().O(0).I("produto_id"), 12);
  // Appending another row moves away from the edited one. The pending code 40 has to be discarded
  // at that point, not posted.
  balcao.NovoItemBalcao();
  EXPECT_EQ(Linhas().O(0).I("produto_id"), 12);

  // A kit typed on the row takes its place.
  itens.MoverPara(0);
  itens.Definir("produto_id", int64_t{200});
  tela.Coluna = kBalcaoCodigo;
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  TJsonArray l = Linhas();
  // Kit 200 is stored as its two components, 10 and 11, tied by one hash_kit; the former row of
  // product 12 is gone.
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.O(0).I("produto_id"), 10);
  EXPECT_EQ(l.O(1).I("produto_id"), 11);
  EXPECT_EQ(l.O(0).S("hash_kit"), l.O(1).S("hash_kit"));
}

TEST_F(Balcao, FalhaAoGravarDepoisDoPostMostraERecarrega) {
  Lancar(50);
  // The trigger is created after the first row is in and fires only on an update of quantidade, so
  // the insert succeeds and the later change of quantity is what fails.
  loja.banco.Executar(
      "create trigger falha before update of quantidade on venda_itens begin select raise(abort, 'disco cheio'); "
      "end");
  int recargas = tela.Recargas;
  itens.Definir("quantidade", 3.0);
  tela.Coluna = kBalcaoQtde;
  // The exception still reaches the caller after the message has been shown and the sale reloaded,
  // which ends the key's handling before the column can advance.
  EXPECT_THROW(balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter), EAbortar);
  ASSERT_FALSE(dlg.Textos().empty());
  EXPECT_NE(dlg.Ultimo().find("disco cheio"), std::string::npos) << dlg.Ultimo();
  EXPECT_GT(tela.Recargas, recargas);
  EXPECT_EQ(tela.Coluna, kBalcaoQtde) << "the walk stops at the failed cell";
  EXPECT_FALSE(itens.EmEdicao());
  EXPECT_DOUBLE_EQ(itens.F("quantidade"), 1) << "the grid shows what is stored";
}

TEST_F(Balcao, DeletePerguntaERemoveOKitInteiro) {
  TLiberacaoRoteiro liberacao(dlg);
  Lancar(50);
  Lancar(200);
  ASSERT_EQ(Linhas().Count(), 3);
  itens.Cancelar();
  itens.MoverPara(2);  // a component of the kit

  dlg.Responder({false});
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Delete);
  EXPECT_EQ(Linhas().Count(), 3);
  EXPECT_TRUE(dlg.Mostrou("Deletar Este Registro?"));

  dlg.Responder({true});
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Delete);
  // Deleting one component took its sibling with it: three rows, less the two of the kit, leave
  // product 50.
  ASSERT_EQ(Linhas().Count(), 1);
  EXPECT_EQ(Linhas().O(0).I("produto_id"), 50);

  // Ctrl+Delete on a new row drops it; on a stored row it is Delete.
  balcao.NovoItemBalcao();
  balcao.gridBalcaoKeyDown(TTeclaBalcao::CtrlDelete);
  EXPECT_EQ(itens.RecordCount(), 1);
  EXPECT_EQ(Linhas().Count(), 1);
  dlg.Responder({true});
  balcao.gridBalcaoKeyDown(TTeclaBalcao::CtrlDelete);
  EXPECT_EQ(Linhas().Count(), 0);
  EXPECT_EQ(itens.RecordCount(), 0);
  // Delete while a row is being edited does nothing.
  Lancar(50);
  itens.Definir("quantidade", 2.0);
  // A question would add a text to the script's record, so an unchanged count shows that none was
  // asked.
  int perguntas = static_cast<int>(dlg.Textos().size());
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Delete);
  EXPECT_EQ(static_cast<int>(dlg.Textos().size()), perguntas);
  EXPECT_EQ(Linhas().Count(), 1);
}

// The counter's Delete asks its question and nothing more: no release, even
// at a level that would need one for a removal on the sale screen.
TEST_F(Balcao, DeleteSoPerguntaSemLiberacao) {
  loja.banco.Executar("update usuario_schema set nivel_id = 3 where usuario_id = 1");
  Sessao->LimparCache();
  TLiberacaoRoteiro liberacao(dlg);
  // Refusing in advance makes a wrongly requested release visible twice: the row would stay and
  // Aberturas would not be 0.
  liberacao.Conceder = false;
  Lancar(50);
  itens.Cancelar();
  dlg.Responder({true});
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Delete);
  EXPECT_EQ(Linhas().Count(), 0);
  EXPECT_EQ(liberacao.Aberturas, 0);
  EXPECT_TRUE(dlg.Mostrou("Deletar Este Registro?"));
}

TEST_F(Balcao, SetasAssentamAEdicaoECtrlF2TrocaVendedor) {
  Lancar(50);
  itens.Definir("valor_final", 9.0);
  tela.Coluna = kBalcaoValorFinal;
  // A false result leaves the arrow key to the grid, while true, as for CtrlF2 below, means it was
  // consumed. The edit is posted first: 10 - 9 on one unit gives a discount of 1.
  EXPECT_FALSE(balcao.gridBalcaoKeyDown(TTeclaBalcao::Cima)) << "the grid still moves";
  EXPECT_DOUBLE_EQ(Linhas().O(0).F("vl_desconto"), 1);
  EXPECT_FALSE(itens.EmEdicao());
  EXPECT_TRUE(balcao.gridBalcaoKeyDown(TTeclaBalcao::CtrlF2));
  EXPECT_EQ(tela.Vendedor, 1);
  // Enter with no column selected appends a row.
  tela.Coluna = -1;
  balcao.gridBalcaoKeyDown(TTeclaBalcao::Enter);
  EXPECT_EQ(itens.Estado(), TItensBalcao::TEstado::Inserindo);
}

TEST_F(Balcao, NovaVendaDeBalcaoPeloTipoDeDocumento) {
  struct Caso {
    std::string escolha;
    bool criada;
    int64_t serie;
  };
  // An empty choice stands for the chooser closed without picking: the result is 0 and no sale row
  // is added.
  for (const Caso& c : {Caso{"3", true, 3}, Caso{"4", true, 4}, Caso{"", false, 0}}) {
    SCOPED_TRACE(c.escolha);
    dlg.AoAbrir(kTelaTipoDocumento, [&](const TJsonObject&) {
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = c.escolha;
    });
    int64_t antes = std::stoll(loja.banco.Valor("select count(*) from vendas"));
    int64_t id = IniciarVendaBalcao();
    EXPECT_EQ(id != 0, c.criada);
    EXPECT_EQ(std::stoll(loja.banco.Valor("select count(*) from vendas")), antes + (c.criada ? 1 : 0));
    if (!c.criada) continue;
    std::string v = " from vendas where hibrido_id = " + std::to_string(id);
    EXPECT_EQ(loja.banco.Valor("select serie_id" + v), std::to_string(c.serie));
    EXPECT_EQ(loja.banco.Valor("select modalidade_id" + v), "1");
    // Only series 4 receives a validity date; series 3 leaves the column null.
    EXPECT_EQ(loja.banco.Valor("select orcamento_validade is not null" + v), c.serie == 4 ? "1" : "0");
  }
  EXPECT_TRUE(Sessao->Ler(Sessao->RetornoId).empty());
}

TEST_F(Balcao, NovaVendaEmCaixaSemCaixaAbertoNaoPergunta) {
  // Both conditions are needed: SetUp turns active_checkout off, which lets the other tests run
  // without caring about a till.
  loja.banco.Executar("update zub_pdv set active_checkout = 'true'; delete from financeiro_caixa");
  Sessao->LimparCache();
  EXPECT_EQ(IniciarVendaBalcao(), 0);
  EXPECT_TRUE(dlg.Mostrou("Não possui caixa Aberto !!!!"));
  // The refusal comes before the document-type chooser, so no screen was opened.
  EXPECT_TRUE(dlg.ModaisAbertos().empty());
}

}  // namespace
