// How a product was sold to a customer before, through the stand-in back
// end: the request body, the seeded past sale, a sale this terminal closed
// and uploaded, the start date, and the failures.
#include "funcoes.venda.h"
#include "model.historicoItem.h"

#include "funcoes.h"
#include "venda_fixture.h"

namespace {

class HistoricoItem : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
  }
  TResultadoHistoricoItem Buscar(const std::string& cliente, const std::string& produto, const std::string& data) {
    return BuscarHistoricoItem(CorpoHistoricoItem(cliente, produto, data));
  }
};

TEST_F(HistoricoItem, VendaSemeadaEVendaEnviadaPeloTerminal) {
  TResultadoHistoricoItem r = Buscar("2", "1", "2021-08-26");
  ASSERT_TRUE(r.Ok) << r.Mensagem;
  auto recebidas = servidor->Recebidas("vendas/item/historico");
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0].metodo, "POST");
  EXPECT_EQ(recebidas[0].corpo, R"({"clienteID":"2","produtoID":"1","dataEmissao":"2021-08-26"})");
  ASSERT_EQ(r.Linhas.Count(), 1);
  TJsonObject semeada = r.Linhas.O(0);
  EXPECT_EQ(semeada.I("id"), 9201);
  EXPECT_EQ(semeada.S("documento"), "55");
  EXPECT_EQ(semeada.S("n_vendedor"), "Ana Souza");
  EXPECT_EQ(semeada.S("n_unidade"), "Matriz Centro");
  EXPECT_EQ(semeada.I("produto_id"), 1);
  EXPECT_DOUBLE_EQ(semeada.F("quantidade"), 1);
  EXPECT_DOUBLE_EQ(semeada.F("valor_final"), 25);
  EXPECT_DOUBLE_EQ(semeada.F("vl_produtos"), 25);
  EXPECT_EQ(semeada.S("data_emissao"), "2026-03-02T14:10:00.000Z");

  // A sale closed here for the same customer and product, with one of its
  // items cancelled, and one of another customer.
  std::string venda = NovaVenda({30, 7});
  banco->Executar("update venda_itens set status = 'cancelada' where vl_produtos = 7");
  std::string outra = NovaVenda({99}, 3);
  for (const std::string& h : {venda, outra}) EnfileirarVendaSincronizacao(CarregarVendaJSON(std::stoll(h)), std::stoll(h));
  auto sinc = NovaSinc();
  sinc->EnviarFila();
  ASSERT_EQ(Valor("select count(*) from sincronizacao"), "0") << Log("log_request");

  r = Buscar("2", "1", "2021-08-26");
  ASSERT_TRUE(r.Ok) << r.Mensagem;
  ASSERT_EQ(r.Linhas.Count(), 2);
  EXPECT_EQ(r.Linhas.O(0).I("id"), 9201) << "newest first";
  TJsonObject enviada = r.Linhas.O(1);
  EXPECT_DOUBLE_EQ(enviada.F("vl_produtos"), 30);
  EXPECT_EQ(enviada.S("n_vendedor"), "Ana Souza");
  EXPECT_EQ(enviada.S("data_emissao"), "2026-03-01T12:00:00.000Z");

  // From a later date only the later sale; another product, none.
  r = Buscar("2", "1", "2026-03-02");
  ASSERT_EQ(r.Linhas.Count(), 1);
  EXPECT_EQ(r.Linhas.O(0).I("id"), 9201);
  EXPECT_EQ(Buscar("2", "3", "2021-08-26").Linhas.Count(), 0);
  EXPECT_EQ(Buscar("1", "1", "2021-08-26").Linhas.Count(), 0);
}

TEST_F(HistoricoItem, FalhaMostraAMensagemDoServidorOuAResposta) {
  struct Caso {
    const char* corpo;
    const char* tipo;
    const char* mensagem;
  };
  for (const Caso& c : {Caso{R"({"msg":"Produto bloqueado"})", "application/json", "Produto bloqueado"},
                        Caso{"Gateway caiu", "text/plain", "Gateway caiu"},
                        Caso{R"({"erro":1})", "application/json",
                             "Verifique sua conexão com internet: {\"erro\":1}"}}) {
    SCOPED_TRACE(c.corpo);
    devserver::TFalha f;
    f.rota = "vendas/item/historico";
    f.status = 500;
    f.corpo = c.corpo;
    f.tipoConteudo = c.tipo;
    f.vezes = 1;
    servidor->DefinirFalha(f);
    TResultadoHistoricoItem r = Buscar("2", "1", "2021-08-26");
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Mensagem, c.mensagem);
    EXPECT_EQ(r.Linhas.Count(), 0);
  }
}

}  // namespace
