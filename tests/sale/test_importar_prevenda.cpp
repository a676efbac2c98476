// The server's pre-sale list and the import of one into a draft, and the
// pre-sale's way round: sent by one terminal, listed and imported by the
// checkout, and off the list once the checkout's sale is uploaded.
#include "funcoes.venda.h"
#include "model.importar.prevenda.h"

#include "controller.venda.h"
#include "funcoes.h"
#include "model.fechamento.h"
#include "model.fechamento.prevenda.h"
#include "venda_fixture.h"

namespace {

class ImportarPreVenda : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
  }

  // Confirmar takes a position in the list, not a sale id, so the tests translate through here. An
  // id that is not listed gives -1, which must be ruled out before the row is read.
  static int Linha(const TImportarPreVenda& l, int64_t id) {
    for (int i = 0; i < l.Lista.Count(); ++i)
      if (l.Lista.O(i).I("id") == id) return i;
    return -1;
  }

  // Returns void because ASSERT needs it. A failed ASSERT leaves only this helper: the test is
  // marked as failed but carries on with its next line.
  void Enviar() {
    auto s = NovaSinc();
    s->EnviarFila();
    ASSERT_EQ(Valor("select count(*) from sincronizacao"), "0") << Log("log_request");
  }
};

TEST_F(ImportarPreVenda, ListaAsPreVendasAbertasDaEmpresa) {
  TImportarPreVenda l;
  ASSERT_TRUE(l.ListarPreVendas()) << dlg.Ultimo();
  auto r = servidor->Recebidas("vendas/pre-venda/listar");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].metodo, "POST");
  EXPECT_EQ(r[0].corpo, R"({"status":["pre-venda"],"empresas":[1]})");
  EXPECT_EQ(l.Lista.Count(), 3);
  // These ids are on the server too, as two budgets and a past sale, so the filter by status has
  // to keep them out.
  for (int64_t fora : {9101, 9102, 9201}) EXPECT_EQ(Linha(l, fora), -1) << fora;
  int i = Linha(l, 9001);
  ASSERT_GE(i, 0);
  TJsonObject pre = l.Lista.O(i);
  EXPECT_EQ(pre.S("documento"), "7");
  EXPECT_EQ(pre.S("nome"), "João da Silva");
  EXPECT_EQ(pre.S("n_vendedor"), "Ana Souza");
  EXPECT_EQ(pre.S("n_prazo"), "À Vista");
  EXPECT_EQ(pre.S("comanda"), "12");
  EXPECT_DOUBLE_EQ(pre.F("total_nota"), 83);
}

TEST_F(ImportarPreVenda, FalhasDaListaEListaVazia) {
  struct Caso {
    const char* corpo;
    const char* tipo;
    std::string mensagem;
  };
  // A JSON answer with msg is shown as it came; a plain text one gets the connection prefix in
  // front.
  for (const Caso& c : {Caso{"Gateway caiu", "text/plain", "#003 Verifique sua conexão com internet: Gateway caiu"},
                        Caso{R"({"msg":"Empresa bloqueada"})", "application/json", "Empresa bloqueada"}}) {
    SCOPED_TRACE(c.corpo);
    devserver::TFalha f;
    f.rota = "vendas/pre-venda/listar";
    f.status = 500;
    f.corpo = c.corpo;
    f.tipoConteudo = c.tipo;
    f.vezes = 1;
    TImportarPreVenda l;
    // The first listing fills the three rows before the failure is set, so the count of 0 further
    // down proves that a failed listing drops the old ones. Set any earlier, the single failure
    // would be spent on this call.
    ASSERT_TRUE(l.ListarPreVendas());
    servidor->DefinirFalha(f);
    EXPECT_FALSE(l.ListarPreVendas());
    EXPECT_EQ(dlg.Ultimo(), c.mensagem);
    EXPECT_EQ(l.Lista.Count(), 0);
    EXPECT_FALSE(l.Confirmar(0));
    EXPECT_EQ(dlg.Ultimo(), "Nenhuma Pré-Venda Selecionada");
    EXPECT_FALSE(l.Confirmado);
  }
}

TEST_F(ImportarPreVenda, ConfirmadoSoQuandoORascunhoFoiGravado) {
  TImportarPreVenda l;
  ASSERT_TRUE(l.ListarPreVendas());
  int i = Linha(l, 9002);
  ASSERT_TRUE(l.Confirmar(i)) << dlg.Ultimo();
  EXPECT_TRUE(l.Confirmado);
  EXPECT_EQ(Valor("select pre_venda_id from vendas"), "9002");

  // A fresh object shows that the refusal comes from the draft already in the database, not from
  // what the first object remembers.
  TImportarPreVenda outra;
  ASSERT_TRUE(outra.ListarPreVendas());
  EXPECT_FALSE(outra.Confirmar(Linha(outra, 9002)));
  EXPECT_FALSE(outra.Confirmado);
  EXPECT_EQ(dlg.Ultimo(), "Pré-Venda ja importada");
  EXPECT_EQ(Valor("select count(*) from vendas"), "1");
}

TEST_F(ImportarPreVenda, IdaEVoltaDaPreVenda) {
  // The pre-sale terminal: the salesperson scans two products and closes
  // the sale as a pre-sale; its sync uploads it.
  OutroTerminal("PRE-VENDA 01");
  ASSERT_TRUE(Sessao->IsPreVendaPadrao());
  TVendaTela tela;
  tela.VendaId = TVendaTela::InserirVenda("", kTipoDAV, 1);
  tela.CarregarVenda();
  // The prefix before the asterisk is the quantity: two of the first product and one of the
  // second, which the checkout must find again as "2x2.0 3x1.0".
  for (const char* codigo : {"2*7891000000021", "7891000000038"}) {
    tela.Codigo = codigo;
    ASSERT_TRUE(tela.AdicionarItem("").Recarregar) << codigo << ": " << dlg.Ultimo();
  }
  TTotaisVenda totais;
  std::vector<TItemVendaTela> itens = CarregarItensVenda(tela.VendaId, false, totais);
  ASSERT_EQ(itens.size(), 2u);
  TFechaPreVenda fecha;
  fecha.VendaId = tela.VendaId;
  fecha.TotalSemPromocao = totais.TotalSemPromocao;
  fecha.TotalPromocao = totais.TotalPromocao;
  fecha.Carregar();
  fecha.Observacao = "retirar no balcão";
  // The answer is queued before Concluir asks for it. The 88 becomes the comanda, by which the
  // checkout recognises the row, as the server's id is not known here.
  dlg.ResponderTexto("88");
  ASSERT_TRUE(fecha.Concluir()) << dlg.Ultimo();
  double total = fecha.DadosPreVenda.F("total_nota");
  EXPECT_DOUBLE_EQ(total, Arredondar(2, totais.TotalPagar()));
  // Closing removes the local draft; from here the pre-sale is only in the queue.
  EXPECT_EQ(Valor("select count(*) from vendas"), "0");
  auto s = NovaSinc();
  s->ExecutarPasso();
  ASSERT_EQ(Valor("select count(*) from sincronizacao"), "0") << Log("log_request");
  ASSERT_EQ(servidor->Registros("preVenda").size(), 1u);
  EXPECT_EQ(servidor->Registros("preVenda")[0].conteudo.value("pdv_id", 0), terminal.id);

  // The checkout lists it beside the seeded ones and imports it.
  VoltarAoCaixa();
  AbrirCaixa();
  TImportarPreVenda lista;
  ASSERT_TRUE(lista.ListarPreVendas()) << dlg.Ultimo();
  ASSERT_EQ(lista.Lista.Count(), 4);
  int linha = -1;
  for (int i = 0; i < lista.Lista.Count(); ++i)
    if (lista.Lista.O(i).S("comanda") == "88") linha = i;
  ASSERT_GE(linha, 0);
  int64_t id = lista.Lista.O(linha).I("id");
  EXPECT_GT(id, 9201);
  EXPECT_DOUBLE_EQ(lista.Lista.O(linha).F("total_nota"), total);
  ASSERT_TRUE(lista.Confirmar(linha)) << dlg.Ultimo();
  std::string rascunho = Valor("select hibrido_id from vendas where pre_venda_id = " + std::to_string(id));
  ASSERT_FALSE(rascunho.empty());
  // The draft belongs to the checkout's pdv, not to the terminal that sent the pre-sale, while the
  // note typed there travels along.
  EXPECT_EQ(Valor("select pdv_id || '/' || status || '/' || dados_adicionais from vendas"),
            std::to_string(Sessao->GetPdvId()) + "/rascunho/retirar no balcão");
  EXPECT_EQ(Valor("select group_concat(produto_id || 'x' || quantidade, ' ') from "
                  "(select produto_id, quantidade from venda_itens where hibrido_venda_id = " + rascunho +
                  " order by produto_id)"),
            "2x2.0 3x1.0");

  // The cashier closes it in cash through the wizard's logic; the sync
  // uploads the sale and the pre-sale leaves the list.
  TTotaisVenda daCaixa;
  CarregarItensVenda(std::stoll(rascunho), false, daCaixa);
  TFechamento f;
  f.VendaId = std::stoll(rascunho);
  f.TotalSemPromocao = daCaixa.TotalSemPromocao;
  f.TotalPromocao = daCaixa.TotalPromocao;
  f.Carregar();
  f.AvancarParaPagamento();
  f.Pagamento.RegistrarDinheiro(100, 1, "Real");
  f.ConfirmarPagamento();
  f.Concluir();
  ASSERT_TRUE(f.Concluida) << dlg.Ultimo();
  // The uploaded sale names its pre-sale through this field, and the total has stayed the same
  // from the first terminal to the closing.
  EXPECT_EQ(UltimaNaFila().I("pre_venda_id"), id);
  EXPECT_DOUBLE_EQ(UltimaNaFila().F("total_nota"), total);
  s = NovaSinc();
  s->ExecutarPasso();
  ASSERT_EQ(Valor("select count(*) from sincronizacao"), "0") << Log("log_request");
  TImportarPreVenda depois;
  ASSERT_TRUE(depois.ListarPreVendas());
  EXPECT_EQ(Linha(depois, id), -1);
  EXPECT_EQ(depois.Lista.Count(), 3);
}

TEST_F(ImportarPreVenda, VendaDoOrcamentoMarcaOGanho) {
  ASSERT_TRUE(ImportarVendaServidor(3, 9101, true, false)) << dlg.Ultimo();
  std::string h = Valor("select hibrido_id from vendas");
  // Queues the draft's JSON directly, without the closing, so that the second import meets the
  // budget after the server has received its sale.
  EnfileirarVendaSincronizacao(CarregarVendaJSON(std::stoll(h)), std::stoll(h));
  Enviar();
  EXPECT_FALSE(ImportarVendaServidor(3, 9101, true, false));
  EXPECT_EQ(dlg.Ultimo(), "Orçamento ja convertido");
}

}  // namespace
