// The round trip of a return with the terminal's real road: a sale closed
// with cash and uploaded by the sync is found by its product, two pieces
// go back and the voucher prints; a second sale paid with that voucher is
// closed and uploaded, after which the checkout refuses the voucher as used
// and the list shows the return with its total.
#include <gtest/gtest.h>

#include "../sale/venda_fixture.h"
#include "controller.devolucao.h"
#include "model.fechamento.h"
#include "model.pagamento.h"
#include "relogio.h"

namespace {

class DevolucaoIdaEVolta : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    AbrirCaixa();
    ParametrosDevolucao();
    Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  }

  // Closes the draft with the payment registered by pagar, then uploads the queue.
  void FecharEEnviar(const std::string& venda, double total, const std::function<void(TFechamento&)>& pagar) {
    banco->Executar("update vendas set data_emissao = '" + AgoraISO8601UTC() + "' where hibrido_id = " + venda);
    TFechamento f;
    f.VendaId = std::stoll(venda);
    f.TotalSemPromocao = total;
    f.Carregar();
    f.AvancarParaPagamento();
    pagar(f);
    f.ConfirmarPagamento();
    f.Concluir();
    ASSERT_TRUE(f.Concluida) << dlg.Ultimo();
    auto s = NovaSinc();
    s->ExecutarPasso();
    ASSERT_EQ(banco->Contar("sincronizacao"), 0) << Log("log_request");
  }
};

}  // namespace

TEST_F(DevolucaoIdaEVolta, VendaEnviadaDevolvidaEValeUsado) {
  const std::string venda = NovaVenda({27.9, 27.9, 27.9});
  FecharEEnviar(venda, 3 * 27.9, [](TFechamento& f) { f.Pagamento.RegistrarDinheiro(100, 1, "Real"); });

  // Found by its product (1) in the sales of today.
  TDevolucao busca;
  TJsonArray vendas;
  const std::string hoje = FormatDateTime("yyyy-mm-dd", Date());
  TJsonObject filtro = TJsonObject::Parse(R"({"emissao_inicial":")" + hoje + R"(","emissao_final":")" + hoje +
                                          R"(","produto_id":"1"})");
  ASSERT_TRUE(busca.ListarVendas(filtro, vendas));
  ASSERT_EQ(vendas.Count(), 1) << vendas.Stringify();

  TDevolucao d;
  ASSERT_TRUE(d.CarregarVenda(std::to_string(vendas.O(0).I("venda_id"))));
  TJsonArray disponivel = d.Dados.A("disponivel");
  ASSERT_EQ(disponivel.Count(), 3);
  TJsonObject itens;
  for (int i = 0; i < 2; ++i) {
    TJsonObject item;
    item.Put("venda_item_id", disponivel.O(i).I("venda_item_id")).Put("quantidade", 1.0);
    itens.A("itens").Add(item);
  }
  ASSERT_TRUE(d.AdicionarItem(itens));
  dlg.Responder({false});
  ASSERT_TRUE(d.Salvar());
  const std::string vale = std::to_string(d.Dados.I("credito_id"));
  EXPECT_NE(banco->Pasta().Ler("impressora.prn").find("D E V O L U"), std::string::npos);

  // A sale of 55,80 paid with the voucher of 55,80.
  const std::string segunda = NovaVenda({27.9, 27.9});
  FecharEEnviar(segunda, 2 * 27.9, [&](TFechamento& f) {
    dlg.Responder({true});
    ASSERT_TRUE(f.Pagamento.RegistrarVale(vale, TModeloPagamento::ConsultarVale(vale))) << dlg.Ultimo();
  });
  TModeloPagamento outra;
  outra.Iniciar(1, 2, 10);
  dlg.Limpar();
  EXPECT_FALSE(outra.RegistrarVale(vale, TModeloPagamento::ConsultarVale(vale)));
  EXPECT_EQ(dlg.Ultimo(), "Vale Credito Ja UTILIZADO");

  TDevolucao lista;
  lista.EmissaoInicial = FormatDateTime("dd/mm/yyyy", Date());
  lista.EmissaoFinal = lista.EmissaoInicial;
  lista.ClienteId = "2";
  TJsonArray linhas;
  lista.Listar(linhas);
  ASSERT_EQ(linhas.Count(), 1) << linhas.Stringify();
  EXPECT_EQ(lista.TotalDevolucao, ParaCurrency(55.8));
}
