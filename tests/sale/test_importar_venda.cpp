// Copying a server sale into a local draft: the three kinds of copy, the
// refusals, the series of this terminal and the all-or-nothing writing.
#include "model.venda.h"

#include "venda_fixture.h"

namespace {

// Checks what a server sale becomes once copied into a local draft. Most tests call
// ImportarVendaServidor, which fetches the sale by id; the others hand a parsed sale straight to
// ::ImportarVenda. Two flags choose the kind of copy: true and true for a pre-sale, true and false
// for a budget, false and false for a plain copy. Draft and Item then read the stored columns
// back, and the counter in serie_fiscal tells whether a number was taken. A refused or failed
// import must leave both the tables and that counter as they were.
class ImportarVenda : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
  }

  int64_t Contar(const std::string& sql) { return std::stoll(Valor(sql)); }
  // Reads the newest draft, the one with the highest hibrido_id, so earlier sales may stay in the
  // table.
  std::string Draft(const std::string& coluna) {
    return Valor("select " + coluna + " from vendas order by hibrido_id desc limit 1");
  }
  // Looks only in the newest draft and expects one line per product there; with two, either could
  // be the one read.
  std::string Item(const std::string& coluna, int produto) {
    return Valor("select " + coluna + " from venda_itens where hibrido_venda_id = (select max(hibrido_id) from vendas)"
                 " and produto_id = " + std::to_string(produto));
  }
};

TEST_F(ImportarVenda, PreVendaComEsemConferencia) {
  struct Caso {
    const char* conferencia;
    const char* quantidade;
    const char* produtos;
  };
  // With checking on, the goods start at quantity 0 and value 0 and wait to be scanned against the
  // expected 3. With it off they come in whole: 3 at 25 makes 75.
  for (Caso c : {Caso{"true", "0", "0"}, Caso{"false", "3", "75"}}) {
    SCOPED_TRACE(c.conferencia);
    // Without this the second round would be refused, because pre-sale 9001 would still have an
    // open draft.
    banco->Executar("delete from venda_itens; delete from vendas");
    banco->Executar(std::string("update zub_pdv set conferencia_pre_venda = '") + c.conferencia + "'");
    // The session caches the terminal's settings, so the value just written to zub_pdv would not
    // be seen without this.
    Sessao->LimparCache();
    ASSERT_TRUE(ImportarVendaServidor(3, 9001, true, true)) << dlg.Ultimo();
    EXPECT_EQ(Item("quantidade", 1), c.quantidade);
    EXPECT_EQ(Item("esperado", 1), "3");
    EXPECT_EQ(Item("vl_produtos", 1), c.produtos);
    EXPECT_EQ(Item("status", 1), "rascunho");
    EXPECT_EQ(Item("pdv_id", 1), "1");
    EXPECT_EQ(Item("id", 1), "");
    EXPECT_EQ(Item("vl_desconto", 2), "0,5");  // the item's own discount travels
    EXPECT_EQ(Draft("pre_venda_id"), "9001");
    EXPECT_EQ(Draft("modalidade_id"), "1");
    EXPECT_EQ(Draft("status"), "rascunho");
    EXPECT_EQ(Draft("pdv_id"), "1");
    EXPECT_EQ(Draft("serie_id"), "3");
    EXPECT_EQ(Draft("operador_id"), "2");
    EXPECT_EQ(Draft("comanda"), "12");
    // Both hold the number taken from the series, not the id the sale has on the server.
    EXPECT_EQ(Draft("id"), Draft("documento"));
    EXPECT_EQ(Contar("select count(*) from venda_itens"), 2);
  }
  auto r = servidor->Recebidas("vendas/{id}");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r.back().metodo, "GET");
  EXPECT_NE(r.back().caminho.find("/vendas/9001"), std::string::npos) << r.back().caminho;
  EXPECT_EQ(r.back().Cabecalho("kind-report"), "json");
  // A search from the end limited to position 0 finds the text only at the very start, so this is
  // a prefix test that leaves the token itself out.
  EXPECT_EQ(r.back().Cabecalho("authorization").rfind("Bearer ", 0), 0u);
}

TEST_F(ImportarVenda, OrcamentoAbertoViraDavEGanhoRecusa) {
  ASSERT_TRUE(ImportarVendaServidor(3, 9101, true, false)) << dlg.Ultimo();
  // A budget becomes a DAV, modality 5, where the pre-sale gave 1. Its link goes into orcamento_id
  // alone, and no expected quantity is kept since nothing is checked by scanning.
  EXPECT_EQ(Draft("modalidade_id"), "5");
  EXPECT_EQ(Draft("orcamento_id"), "9101");
  EXPECT_EQ(Draft("pre_venda_id"), "");
  EXPECT_EQ(Draft("serie_id"), "3");
  EXPECT_EQ(Draft("pdv_id"), "1");
  EXPECT_EQ(Item("esperado", 1), "");

  // Read after the first import has taken its number, so the comparison below shows that the
  // refused one takes none.
  std::string serie = Valor("select documento from serie_fiscal where id = 3");
  EXPECT_FALSE(ImportarVendaServidor(3, 9102, true, false));
  EXPECT_EQ(dlg.Ultimo(), "Orçamento ja convertido");
  EXPECT_EQ(Contar("select count(*) from vendas"), 1);
  EXPECT_EQ(Valor("select documento from serie_fiscal where id = 3"), serie);
}

TEST_F(ImportarVenda, CopiaSimplesNaoGuardaChavesDeOutroTerminal) {
  ASSERT_TRUE(ImportarVendaServidor(4, 9201, false, false)) << dlg.Ultimo();
  EXPECT_EQ(Draft("serie_id"), "4");  // this terminal's budget series
  EXPECT_EQ(Draft("documento"), "1");
  EXPECT_EQ(Draft("modalidade_id"), "1");
  // These tie a sale to its origin, its till session or its conversion. A plain copy is a new
  // sale, so they all have to come out empty.
  for (const char* coluna : {"orcamento_id", "pre_venda_id", "caixa_id", "motivo_inativo", "modelo_conversao_id",
                             "serie_conversao_id", "convertida"}) {
    SCOPED_TRACE(coluna);
    EXPECT_EQ(Draft(coluna), "");
  }
  EXPECT_EQ(Item("condicional_item_id", 1), "");
  EXPECT_EQ(Item("quantidade", 1), "1");
  EXPECT_EQ(Item("esperado", 1), "");
}

// A pre-sale's items keep the conditional item they invoice; a plain copy or
// a budget sells its goods anew.
TEST_F(ImportarVenda, SoAPreVendaGuardaOItemDoCondicional) {
  struct Caso {
    const char* nome;
    bool importar, preVenda;
    const char* condicional;
  } const casos[] = {
      {"cópia", false, false, ""},
      {"orçamento", true, false, ""},
      {"pré-venda", true, true, "31"},
  };
  for (const auto& c : casos) {
    banco->Executar("delete from venda_itens; delete from vendas");
    // Parsed here instead of fetched, so that the three kinds of copy start from the same item
    // with conditional 31.
    TJsonObject venda = TJsonObject::Parse(
        R"({"id": 7001, "itens": [{"produto_id": 1, "quantidade": 1, "valor_unitario": 25, "condicional_item_id": 31}]})");
    // The leading :: is required: inside these tests the bare name means the fixture class, not
    // the function under test.
    ASSERT_TRUE(::ImportarVenda(venda, 3, c.importar, c.preVenda)) << c.nome << ": " << dlg.Ultimo();
    EXPECT_EQ(Item("condicional_item_id", 1), c.condicional) << c.nome;
  }
}

TEST_F(ImportarVenda, ConversaoDaPreVendaTomaASerieDesteTerminal) {
  ASSERT_TRUE(ImportarVendaServidor(3, 9003, true, true)) << dlg.Ultimo();
  EXPECT_EQ(Draft("modelo_conversao_id"), "2");
  EXPECT_EQ(Draft("serie_conversao_id"), "2");  // the server had the pre-sale terminal's 10
}

TEST_F(ImportarVenda, NumeroSegueASerieEFalhaDeItemNaoDeixaNada) {
  // The counter holds the last number used, so 41 makes the next draft 42.
  banco->Executar("update serie_fiscal set documento = 41 where id = 3");
  ASSERT_TRUE(ImportarVendaServidor(3, 9001, true, true)) << dlg.Ultimo();
  EXPECT_EQ(Draft("documento"), "42");
  EXPECT_EQ(Draft("id"), "42");
  // Clears the draft as well as the counter. If it stayed, the next import would be refused as
  // already imported and never reach the trigger.
  banco->Executar("delete from venda_itens; delete from vendas; update serie_fiscal set documento = 41 where id = 3");

  // Makes the database itself reject the first item. The sale's row and the number must be undone
  // with it, so the counter reads 41 again and not 42.
  banco->Executar("create trigger falhar_item before insert on venda_itens begin select raise(abort, 'disco cheio'); end");
  EXPECT_FALSE(ImportarVendaServidor(3, 9001, true, true));
  EXPECT_EQ(Contar("select count(*) from vendas"), 0);
  EXPECT_EQ(Contar("select count(*) from venda_itens"), 0);
  EXPECT_EQ(Valor("select documento from serie_fiscal where id = 3"), "41");
}

TEST_F(ImportarVenda, RecusasDoServidorMostramAMensagem) {
  devserver::TFalha f;
  f.rota = "vendas/{id}";
  f.status = 500;
  f.corpo = R"({"msg":"Banco do servidor indisponível"})";
  // One failure only, so the request for 123456 further down gets the back end's own answer about
  // an unknown sale.
  f.vezes = 1;
  servidor->DefinirFalha(f);
  EXPECT_FALSE(ImportarVendaServidor(3, 9001, true, true));
  EXPECT_EQ(dlg.Ultimo(), "Banco do servidor indisponível");

  EXPECT_FALSE(ImportarVendaServidor(3, 123456, true, true));
  EXPECT_EQ(dlg.Ultimo(), "Venda não encontrada: 123456");
  EXPECT_EQ(Contar("select count(*) from vendas"), 0);
  EXPECT_EQ(Valor("select documento from serie_fiscal where id = 3"), "0");
}

TEST_F(ImportarVenda, CadaCopiaDoKitTemSeuHash) {
  banco->Executar("update vendas set status = 'concluida'");
  ASSERT_TRUE(ImportarVendaServidor(3, 9002, true, false)) << dlg.Ultimo();  // as a budget: no open-draft check
  ASSERT_TRUE(ImportarVendaServidor(3, 9002, true, false)) << dlg.Ultimo();
  // Each copy gets a hash of its own, so two copies of the same kit never mix.
  EXPECT_EQ(Contar("select count(distinct hash_kit) from venda_itens"), 2);
  // The server's hash must not survive in any line, nor may a line be left with a blank one.
  EXPECT_EQ(Contar("select count(*) from venda_itens where hash_kit = 'kit-pv-8-1' or hash_kit = ''"), 0);
  // Within one draft the lines of the kit still share a single hash, or they would fall apart as a
  // group. A draft with only null hashes would count 0 distinct values and fail here too.
  EXPECT_EQ(Contar("select count(*) from (select hibrido_venda_id from venda_itens"
                   " group by hibrido_venda_id having count(distinct hash_kit) = 1)"),
            2);
}

TEST_F(ImportarVenda, PreVendaEmRascunhoNaoEImportadaDeNovo) {
  ASSERT_TRUE(ImportarVendaServidor(3, 9001, true, true)) << dlg.Ultimo();
  EXPECT_FALSE(ImportarVendaServidor(3, 9001, true, true));
  EXPECT_EQ(dlg.Ultimo(), "Pré-Venda ja importada");
  EXPECT_EQ(Contar("select count(*) from vendas"), 1);
  // Once that draft is gone (sold, deleted), the pre-sale can come again.
  banco->Executar("update vendas set status = 'concluida'");
  // The concluded row is still in the table with its pre_venda_id, so it is the draft status that
  // blocks a new import, not the link alone.
  EXPECT_TRUE(ImportarVendaServidor(3, 9001, true, true)) << dlg.Ultimo();
}

}  // namespace

// A hostile server's sale: figures no till could hold are refused, with a
// message, before a number of the series is taken or a row written.
TEST_F(ImportarVenda, ValoresImpossiveisDoServidorNaoEntram) {
  // Builds a sale whose first item is good and whose second carries the figures under test, so the
  // messages must name item 2, counting from 1. The extra text adds fields to the sale itself,
  // outside its items.
  auto venda = [](const std::string& item, const std::string& extra = "") {
    return TJsonObject::Parse(R"({"id": 7001)" + extra + R"(, "itens": [{"produto_id": 1, "quantidade": 1,)"
                              R"( "valor_unitario": 25}, {"produto_id": 2, )" + item + "}]}");
  };
  // A quantity has to be present, a number, above zero and within a limit: 0, -3, 1e9, the text
  // "3" and a missing one are all refused. Prices may not be negative, text or huge.
  struct Caso {
    const char* nome;
    TJsonObject venda;
    std::string mensagem;
  } casos[] = {
      {"preço 1e308", venda(R"("quantidade": 1, "valor_unitario": 1e308)"),
       "Venda do servidor com o item 2 inválido: valor_unitario; nada foi importado"},
      {"preço em texto", venda(R"("quantidade": 1, "valor": "abc")"),
       "Venda do servidor com o item 2 inválido: valor; nada foi importado"},
      {"preço negativo", venda(R"("quantidade": 1, "vl_produtos": -10)"),
       "Venda do servidor com o item 2 inválido: vl_produtos; nada foi importado"},
      {"quantidade 0", venda(R"("quantidade": 0)"), "Venda do servidor com o item 2 inválido: quantidade; nada foi importado"},
      {"quantidade -3", venda(R"("quantidade": -3)"), "Venda do servidor com o item 2 inválido: quantidade; nada foi importado"},
      {"quantidade 1e9", venda(R"("quantidade": 1e9)"), "Venda do servidor com o item 2 inválido: quantidade; nada foi importado"},
      {"quantidade em texto", venda(R"("quantidade": "3")"),
       "Venda do servidor com o item 2 inválido: quantidade; nada foi importado"},
      {"sem quantidade", venda(R"("valor_unitario": 5)"),
       "Venda do servidor com o item 2 inválido: quantidade; nada foi importado"},
      {"total fora do limite", venda(R"("quantidade": 1)", R"(, "total_venda": 1e308)"),
       "Venda do servidor com valor inválido em total_venda; nada foi importado"},
  };
  const std::string serie = Valor("select documento from serie_fiscal where id = 3");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Several cases expect the very same message, so one left over from the previous round could
    // pass for this one's.
    dlg.Limpar();
    EXPECT_FALSE(::ImportarVenda(c.venda, 3, true, true));
    EXPECT_EQ(dlg.Ultimo(), c.mensagem);
    EXPECT_EQ(Contar("select count(*) from vendas"), 0);
    EXPECT_EQ(Contar("select count(*) from venda_itens"), 0);
    EXPECT_EQ(Valor("select documento from serie_fiscal where id = 3"), serie);
  }

  // Too many items: a setting, 5000 by default.
  std::string itens;
  // One item over the default limit. The comma goes before every item but the first, which keeps
  // the array valid JSON.
  for (int i = 0; i < 5001; ++i) itens += std::string(i ? "," : "") + R"({"produto_id": 1, "quantidade": 1})";
  dlg.Limpar();
  EXPECT_FALSE(::ImportarVenda(TJsonObject::Parse(R"({"id": 7002, "itens": [)" + itens + "]}"), 3, true, true));
  EXPECT_EQ(dlg.Ultimo(), "Venda do servidor com 5001 itens, acima do limite de 5000; nada foi importado");
  // The new limit applies to the next import without a restart, and 3 items are now too many.
  GravarConfIni("servidor", "limite_itens_venda", "2");
  dlg.Limpar();
  EXPECT_FALSE(::ImportarVenda(TJsonObject::Parse(R"({"id": 7003, "itens": [{"produto_id": 1, "quantidade": 1},)"
                                                  R"({"produto_id": 1, "quantidade": 1},{"produto_id": 1, "quantidade": 1}]})"),
                               3, true, true));
  EXPECT_EQ(dlg.Ultimo(), "Venda do servidor com 3 itens, acima do limite de 2; nada foi importado");

  // The same through the request, from the stand-in back end.
  banco->Executar("delete from venda_itens; delete from vendas");
  devserver::TFalha f;
  f.rota = "vendas/{id}";
  // The failure hook also serves a chosen body with a success status, so this sale passes as a
  // normal answer.
  f.status = 200;
  // The limit of 2 is still in force; a single item stays under it, so the price is what gets
  // refused.
  f.corpo = R"({"resultado":{"id":9001,"itens":[{"produto_id":1,"quantidade":3,"valor_unitario":1e308}]}})";
  servidor->DefinirFalha(f);
  dlg.Limpar();
  EXPECT_FALSE(ImportarVendaServidor(3, 9001, true, true));
  EXPECT_EQ(dlg.Ultimo(), "Venda do servidor com o item 1 inválido: valor_unitario; nada foi importado");
  EXPECT_EQ(Contar("select count(*) from vendas"), 0);
}
