// The returns client against the stand-in back end: the list's filter body,
// a return built under the server's protocol (sale, items in and out, save,
// voucher, receipt), its cancellation, and the failures.
#include <gtest/gtest.h>

#include <cstdio>

#include "caixa_fixture.h"
#include "controller.devolucao.h"
#include "model.pagamento.h"
#include "relogio.h"

namespace {

using devserver::json;

class Devolucao : public TCaixaTeste {
 protected:
  void SetUp() override {
    TCaixaTeste::SetUp();
    banco->Executar("alter table parametros_devolucao add column devolucao_display text");
    porta = banco->Pasta().Arquivo("impressora.prn");
    Sessao->ConfigImpressora.Put("porta", porta).Put("modelo", "1");
  }

  // The seeded sales of customer 2 that hold the product, newest first.
  std::vector<int64_t> VendasComProduto(const std::string& produto, const std::string& desde = "2000-01-01") {
    httplib::Client c(servidor->UrlBase());
    auto jwt = servidor->EmitirToken(2, terminal.id);
    json corpo = {{"emissao_inicial", desde}, {"emissao_final", "2999-12-31"}, {"produto_id", produto}};
    auto r = c.Post("/api/v1/vendas/devolucao/listarvendas", {{"Authorization", "Bearer " + jwt}}, corpo.dump(),
                    "application/json");
    std::vector<int64_t> ids;
    if (!r || r->status != 200) {
      ADD_FAILURE() << (r ? r->body : "sem resposta");
      return ids;
    }
    const json resposta = json::parse(r->body);
    for (const auto& v : resposta["resultado"]) ids.push_back(v["venda_id"].get<int64_t>());
    return ids;
  }

  std::string Impresso() { return banco->Pasta().Ler("impressora.prn"); }

  json Vale(int64_t numero) {
    httplib::Client c(servidor->UrlBase());
    auto r = c.Get("/api/v1/cadastro/financeiro/vale_credito/" + std::to_string(numero),
                   {{"Authorization", "Bearer " + servidor->EmitirToken(2, terminal.id)}});
    return r && r->status == 200 ? json::parse(r->body)["resultado"] : json();
  }

  std::string porta;
};

}  // namespace

TEST_F(Devolucao, CorpoDaListaSoComOsFiltrosInformados) {
  struct Caso {
    std::string credito, cliente, inicial, final_, empresa, esperado;
  } casos[] = {
      {"abc", "0", "", "", "", R"({"ativo":true,"n_cliente":"Ana"})"},
      {"15", " 7 ", "05/03/2024", "05/03/2024", "1",
       R"({"ativo":true,"credito_id":"15","cliente_id":"7","emissao_inicial":"2024-03-05",)"
       R"("emissao_final":"2024-03-05","empresa_devolucao":["1"],"n_cliente":"Ana"})"},
      {"-3", "x1", "", "", "", R"({"ativo":true,"n_cliente":"Ana"})"},
  };
  for (const auto& c : casos) {
    TDevolucao d;
    d.NomeCliente = "Ana";
    d.CreditoId = c.credito;
    d.ClienteId = c.cliente;
    d.EmissaoInicial = c.inicial;
    d.EmissaoFinal = c.final_;
    d.EmpresaDevolucao = c.empresa;
    EXPECT_EQ(d.CorpoListar().Stringify(), c.esperado) << c.credito;
  }
  // An unreadable date empties the list and sends nothing.
  TDevolucao d;
  d.EmissaoInicial = "32/13/2024";
  TJsonArray linhas = TJsonArray::Parse(R"([{"id":1}])");
  EXPECT_THROW(d.Listar(linhas), EConversao);
  EXPECT_EQ(linhas.Count(), 0);
  EXPECT_EQ(servidor->Contar("vendas/devolucao/listar"), 0);
}

TEST_F(Devolucao, ListaDoServidorComSeuTotalEmCurrency) {
  TDevolucao d;
  d.Ativo = true;
  TJsonArray linhas;
  d.Listar(linhas);
  // The seeded active returns: one of customer 2 (a piece of the shirt), today's of customer 3.
  ASSERT_EQ(linhas.Count(), 2) << linhas.Stringify();
  EXPECT_EQ(d.TotalDevolucao, ParaCurrency(39.9 + 18.5));
  Falhar("vendas/devolucao/listar", "POST", 200, R"({"resultado":[],"total":{"total_devolucao":1234.5}})");
  d.Listar(linhas);
  EXPECT_EQ(d.TotalDevolucao, 12345000);
  servidor->LimparFalhas();
  Falhar("vendas/devolucao/listar", "POST", 500, "fora");
  d.Listar(linhas);
  EXPECT_EQ(dialogos.Textos().back(), "#010 Verifique sua conexão com internet: fora");
}

// The whole road of a return: the first load opens a protocol, the items
// go in and out under it, the save issues the voucher and prints.
TEST_F(Devolucao, ProtocoloDoCarregamentoAoVale) {
  auto vendas = VendasComProduto("100");
  ASSERT_FALSE(vendas.empty());
  TDevolucao d;
  EXPECT_FALSE(d.CarregarVenda(""));
  EXPECT_FALSE(d.CarregarVenda("12/x"));
  EXPECT_EQ(servidor->Contar("vendas/devolucao/venda/{venda_id}"), 0);

  const std::string venda = std::to_string(vendas.front());
  ASSERT_TRUE(d.CarregarVenda(venda)) << (dialogos.Textos().empty() ? "" : dialogos.Textos().back());
  auto carga = servidor->Recebidas("vendas/devolucao/venda/{venda_id}");
  ASSERT_EQ(carga.size(), 1u);
  EXPECT_EQ(carga[0].Cabecalho("protocolo"), "");
  const std::string protocolo = d.Dados.S("protocolo");
  ASSERT_FALSE(protocolo.empty());
  // Of the 3 shirts, one went back in an earlier return.
  TJsonArray disponivel = d.Dados.A("disponivel");
  int64_t camisa = 0;
  for (int i = 0; i < disponivel.Count(); ++i)
    if (disponivel.O(i).I("produto_id") == 100) {
      camisa = disponivel.O(i).I("venda_item_id");
      EXPECT_DOUBLE_EQ(disponivel.O(i).F("quantidade"), 2);
    }
  ASSERT_GT(camisa, 0);
  EXPECT_EQ(d.Dados.A("devolvidos").Count(), 1);

  TJsonObject itens;
  TJsonObject item;
  item.Put("venda_item_id", camisa).Put("quantidade", 2.0);
  itens.A("itens").Add(item);
  ASSERT_TRUE(d.AdicionarItem(itens));
  auto adicao = servidor->Recebidas("vendas/devolucao/item");
  ASSERT_EQ(adicao.size(), 1u);
  json corpoAdicao = json::parse(adicao[0].corpo);
  EXPECT_EQ(corpoAdicao["protocolo"], protocolo);
  EXPECT_TRUE(corpoAdicao["venda_id"].is_number());
  EXPECT_EQ(d.Dados.A("selecionado").Count(), 1);
  EXPECT_DOUBLE_EQ(d.Dados.O("total").F("selecionado"), 79.8);

  // More than is left is the server's to refuse; the state stays.
  ASSERT_FALSE(d.AdicionarItem(itens));
  EXPECT_EQ(d.Dados.A("selecionado").Count(), 1);

  ASSERT_TRUE(d.RemoverItem(std::to_string(camisa)));
  auto remocao = servidor->Recebidas("vendas/devolucao/item/{venda_item_id}");
  ASSERT_EQ(remocao.size(), 1u);
  EXPECT_EQ(remocao[0].Cabecalho("protocolo"), protocolo);
  EXPECT_EQ(remocao[0].Cabecalho("motivo"), "removacao de item lançado errado");
  EXPECT_EQ(d.Dados.A("selecionado").Count(), 0);

  item.Put("quantidade", 1.0);
  ASSERT_TRUE(d.AdicionarItem(itens));
  d.Obs = "tamanho errado";
  dialogos.Responder({false});
  ASSERT_TRUE(d.Salvar());
  auto salvar = servidor->Recebidas("vendas/devolucao");
  ASSERT_EQ(salvar.size(), 1u);
  json corpoSalvar = json::parse(salvar[0].corpo);
  EXPECT_EQ(corpoSalvar["venda_id"], venda);
  EXPECT_EQ(corpoSalvar["obs"], "tamanho errado");
  const int64_t vale = d.Dados.I("credito_id");
  EXPECT_GT(vale, 0);
  EXPECT_NE(Impresso().find("D E V O L U"), std::string::npos);
  char codigo[32];
  std::snprintf(codigo, sizeof codigo, "%012lld", static_cast<long long>(vale));
  EXPECT_NE(Impresso().find(codigo), std::string::npos);
  json v = Vale(vale);
  EXPECT_EQ(v["status"], "P");
  EXPECT_DOUBLE_EQ(v["valor"].get<double>(), 39.9);

  // Saved once: the same protocol again is refused.
  EXPECT_FALSE(d.Salvar());

  // A sale paid with the voucher, once uploaded, uses it up.
  auto r = Enviar(json{{"venda", {{"hibrido_id", 501}, {"status", "salva"}, {"cliente_id", 2},
                                  {"pagamento", json::array({{{"tipo_liquidacao", "vale"}, {"valor", 39.9},
                                                              {"vale_id", vale}}})}}}}.dump());
  ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
  EXPECT_EQ(Vale(vale)["status"], "U");
}

TEST_F(Devolucao, FalhasMostramAMensagemEMantemOEstado) {
  // A sale past the return period: its msg, nothing loaded.
  auto antigas = VendasComProduto("100");
  ASSERT_GE(antigas.size(), 2u);
  TDevolucao d;
  EXPECT_FALSE(d.CarregarVenda(std::to_string(antigas.back())));
  EXPECT_NE(dialogos.Textos().back().find("prazo de devolução"), std::string::npos);
  EXPECT_TRUE(d.Dados.S("protocolo").empty());

  // A refused save with no msg: the numbered text and the reply; nothing printed.
  ASSERT_TRUE(d.CarregarVenda(std::to_string(antigas.front())));
  Falhar("vendas/devolucao", "POST", 500, "servidor fora");
  EXPECT_FALSE(d.Salvar());
  EXPECT_EQ(dialogos.Textos().back(), "#016 Verifique sua conexão com internet: servidor fora");
  EXPECT_FALSE(d.Dados.S("protocolo").empty());
  EXPECT_EQ(Impresso(), "");

  // A failed report fetch prints nothing.
  servidor->LimparFalhas();
  TDevolucao impressao;
  impressao.Id = 99999;
  EXPECT_FALSE(impressao.Imprimir(true));
  EXPECT_EQ(Impresso(), "");
  EXPECT_NE(dialogos.Textos().back().find("Devolução não encontrada"), std::string::npos);
}

TEST_F(Devolucao, CancelarPedeOMotivoEOValeNaoUsadoCai) {
  TDevolucao lista;
  TJsonArray linhas;
  lista.Listar(linhas);
  ASSERT_GT(linhas.Count(), 0);
  TDevolucao d;
  d.Id = static_cast<int32_t>(linhas.O(0).I("id"));
  dialogos.ResponderTexto(std::nullopt);
  d.Cancelar();
  EXPECT_EQ(servidor->Contar("vendas/devolucao/{id}"), 0);

  dialogos.ResponderTexto("lançada\r\nerrada");
  d.Cancelar();
  auto r = servidor->Recebidas("vendas/devolucao/{id}");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].metodo, "DELETE");
  EXPECT_EQ(r[0].caminho, "/api/v1/vendas/devolucao/" + std::to_string(d.Id) + "/");
  EXPECT_EQ(r[0].Cabecalho("motivo"), "lançada  errada");
  EXPECT_EQ(dialogos.Textos().back(), "Cancelamento Efetuado com sucesso");
  lista.Ativo = false;
  lista.Listar(linhas);
  bool cancelada = false;
  for (int i = 0; i < linhas.Count(); ++i) cancelada |= linhas.O(i).I("id") == d.Id;
  EXPECT_TRUE(cancelada);
  // Its voucher, never used, is cancelled with it; the receipt still prints from the server.
  dialogos.Responder({false});
  ASSERT_TRUE(d.Imprimir(true));
  EXPECT_EQ(Vale(d.Dados.I("credito_id"))["status"], "C");
}

// A sale uploaded as the sync does is found by its product, two pieces go
// back, the voucher prints; once a sale paid with it is uploaded the
// checkout refuses it as used, and the list shows the return and its total.
TEST_F(Devolucao, DaVendaEnviadaAoValeUsado) {
  auto r = Enviar(json{{"venda", {{"hibrido_id", 601}, {"status", "salva"}, {"cliente_id", 2}, {"empresa_id", 1},
                                  {"vendedor_id", 4}, {"documento", 77}, {"total_nota", 60.0},
                                  {"data_emissao", AgoraISO8601UTC()},
                                  {"itens", json::array({{{"produto_id", 3}, {"descricao", "Cafe Torrado 500g"},
                                                          {"quantidade", 3}, {"valor", 20.0}, {"valor_unitario", 20.0},
                                                          {"valor_final", 20.0}, {"status", "rascunho"}}})},
                                  {"pagamento", json::array({{{"tipo_liquidacao", "efetivo"}, {"valor", 60.0}}})}}}}
                      .dump());
  ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "");
  const std::string hoje = FormatDateTime("yyyy-mm-dd", Date());
  auto vendas = VendasComProduto("3", hoje);
  ASSERT_EQ(vendas.size(), 1u);

  TDevolucao d;
  ASSERT_TRUE(d.CarregarVenda(std::to_string(vendas.front())));
  TJsonObject itens;
  TJsonObject item;
  item.Put("venda_item_id", d.Dados.A("disponivel").O(0).I("venda_item_id")).Put("quantidade", 2.0);
  itens.A("itens").Add(item);
  ASSERT_TRUE(d.AdicionarItem(itens));
  dialogos.Responder({false});
  ASSERT_TRUE(d.Salvar());
  const int64_t vale = d.Dados.I("credito_id");
  EXPECT_NE(Impresso().find("Total Itens : ("), std::string::npos);

  TConsultaVale disponivel = TModeloPagamento::ConsultarVale(std::to_string(vale));
  ASSERT_TRUE(disponivel.Sucesso);
  EXPECT_EQ(disponivel.Resultado.S("status"), "P");
  EXPECT_DOUBLE_EQ(disponivel.Resultado.F("valor"), 40);

  r = Enviar(json{{"venda", {{"hibrido_id", 602}, {"status", "salva"}, {"cliente_id", 2},
                             {"pagamento", json::array({{{"tipo_liquidacao", "vale"}, {"valor", 40.0},
                                                         {"vale_id", vale}}})}}}}
                 .dump());
  ASSERT_TRUE(r && r->status == 200);
  TModeloPagamento pagamento;
  pagamento.Iniciar(1, 2, 40);
  dialogos.Limpar();
  EXPECT_FALSE(pagamento.RegistrarVale(std::to_string(vale), TModeloPagamento::ConsultarVale(std::to_string(vale))));
  EXPECT_EQ(dialogos.Ultimo(), "Vale Credito Ja UTILIZADO");

  TDevolucao lista;
  lista.EmissaoInicial = FormatDateTime("dd/mm/yyyy", Date());
  lista.EmissaoFinal = lista.EmissaoInicial;
  lista.ClienteId = "2";
  TJsonArray linhas;
  lista.Listar(linhas);
  ASSERT_EQ(linhas.Count(), 1) << linhas.Stringify();
  EXPECT_EQ(linhas.O(0).I("id"), d.Dados.I("id"));
  EXPECT_EQ(lista.TotalDevolucao, 400000);
}
