// A return without its sale: the product lookup and its checks on the sale
// tests' catalogue, the pieces and their totals, the body, and the save
// against the stand-in back end with the receipt it prints.
#include <gtest/gtest.h>
#include <httplib.h>

#include "../sale/venda_loja.h"
#include "dialogos_roteiro.h"
#include "model.devolucao.semorigem.h"
#include "model.produtos.pesquisa.h"
#include "servidor_local.h"

namespace {

using devserver::json;

class DevolucaoSemOrigem : public ::testing::Test {
 protected:
  VendaLoja loja;
  TDialogosRoteiro dialogos;
  TDevolucaoSemOrigem d;

  // The message the lookup showed before it aborted; "" when it went through.
  std::string Buscar(const std::string& codigo, const std::string& grade = "") {
    dialogos.Limpar();
    try {
      d.BuscarProduto(codigo, grade);
    } catch (const EAbortar&) {
      return dialogos.Ultimo();
    }
    return "";
  }

  // The stand-in back end on loopback, this terminal known to it and the
  // operator logged in.
  std::unique_ptr<devserver::TServidor> ServidorLogado() {
    auto servidor = IniciarServidorLocal();
    const auto terminal = servidor->Terminais().at(0);
    loja.banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + "tempo_total=10\n" +
                                                SecaoTerminal(terminal));
    loja.banco.Executar("update zub_pdv set token_remoto = '" + terminal.token + "'");
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
    return servidor;
  }
};

}  // namespace

TEST_F(DevolucaoSemOrigem, ProdutoConferidoAntesDeEntrar) {
  struct Caso {
    const char* codigo;
    const char* mensagem;
  } casos[] = {
      {"40", "produto esta inativo"},
      {"41", "produto sem preco definido"},
      {"42", "Unidade Medida informada Invalida"},
      {"999999", "Produto Invalido"},
      {"10", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Buscar(c.codigo), c.mensagem) << c.codigo;
    if (*c.mensagem) EXPECT_EQ(d.ProdutoAtual.I("produto_id"), 0) << c.codigo;
  }
  EXPECT_EQ(d.ProdutoAtual.I("produto_id"), 10);
}

TEST_F(DevolucaoSemOrigem, VariasGradesPedemAEscolha) {
  // Closed without a choice: nothing changes.
  dialogos.AoAbrir("Tf_produtosPesquisaSelecao", [](const TJsonObject&) {});
  EXPECT_FALSE(d.BuscarProduto("100", ""));
  EXPECT_EQ(d.ProdutoAtual.I("produto_id"), 0);
  EXPECT_EQ(dialogos.ModaisAbertos(), std::vector<std::string>{"Tf_produtosPesquisaSelecao"});
  // A grade chosen: that variant.
  dialogos.AoAbrir("Tf_produtosPesquisaSelecao", [](const TJsonObject&) {
    DevolverProdutoSelecao(100, 2);
  });
  ASSERT_TRUE(d.BuscarProduto("100", ""));
  EXPECT_EQ(d.ProdutoAtual.I("gradeamento_id"), 2);
}

TEST_F(DevolucaoSemOrigem, PecasValoresETotais) {
  EXPECT_EQ(d.Inserir("10,00"), TDevolucaoSemOrigem::TRecusa::Produto);
  EXPECT_EQ(dialogos.Ultimo(), kMsgSemProduto);
  struct Caso {
    const char* valor;
    bool aceito;
    double lido;
  } valores[] = {{"1.234,50", true, 1234.5}, {"0,00", false, 0}, {"-5", false, 0}, {"abc", false, 0},
                 {"1.5", false, 0},         {"10", true, 10}};
  for (const auto& c : valores) {
    Buscar("10");
    dialogos.Limpar();
    const auto r = d.Inserir(c.valor);
    EXPECT_EQ(r == TDevolucaoSemOrigem::TRecusa::Nenhuma, c.aceito) << c.valor;
    if (c.aceito)
      EXPECT_DOUBLE_EQ(d.Itens.O(d.Itens.Count() - 1).F("valor_unitario"), c.lido) << c.valor;
    else
      EXPECT_EQ(dialogos.Ultimo(), kMsgSemValor) << c.valor;
  }
  ASSERT_EQ(d.Itens.Count(), 2);
  TJsonObject peca = d.Itens.O(0);
  EXPECT_EQ(peca.Stringify().substr(0, 60), R"({"produto_id":10,"n_marca":"MARCA A","n_unidade":"UN","quant)");
  EXPECT_EQ(peca.S("descricao"), "ARROZ 5KG");
  EXPECT_EQ(d.TotalDevolucao, ParaCurrency(1244.5));
}

TEST_F(DevolucaoSemOrigem, CorpoComTotaisDeValorCustoELucro) {
  TJsonObject vazio = d.Corpo(0, 0);
  EXPECT_EQ(vazio.A("itens").Count(), 0);
  EXPECT_DOUBLE_EQ(vazio.F("total_devolucao"), 0);
  // Two pieces of 10,00 whose cost is 6,00.
  loja.banco.Executar("update produtos set preco_custo_g = 6 where id = 10");
  for (int i = 0; i < 2; ++i) {
    Buscar("10");
    ASSERT_EQ(d.Inserir("10,00"), TDevolucaoSemOrigem::TRecusa::Nenhuma);
  }
  TJsonObject c = d.Corpo(2, 4);
  std::string chaves;
  for (const auto& k : {"data_emissao", "cliente_id", "vendedor_id", "operador_id", "empresa_devolucao_id",
                        "empresa_venda_id", "total_devolucao", "total_custo", "total_lucro", "obs", "ativo", "itens"})
    EXPECT_TRUE(c.Contem(k)) << k;
  EXPECT_EQ(c.Stringify().find("\"data_emissao\""), 1u);
  EXPECT_DOUBLE_EQ(c.F("total_devolucao"), 20);
  EXPECT_DOUBLE_EQ(c.F("total_custo"), 12);
  EXPECT_DOUBLE_EQ(c.F("total_lucro"), 8);
  EXPECT_EQ(c.I("cliente_id"), 2);
  EXPECT_EQ(c.A("itens").Count(), 2);
}

// Saved on the stand-in back end, the receipt printed from its record; a
// refusal shows the server's own words.
TEST_F(DevolucaoSemOrigem, GravarImprimeOValeOuMostraARecusa) {
  auto servidor = ServidorLogado();
  loja.banco.Executar("create table if not exists parametros_devolucao (id integer, msg_report text, devolucao_display text)");
  const std::string porta = loja.banco.Pasta().Arquivo("impressora.prn");
  Sessao->ConfigImpressora.Put("porta", porta).Put("modelo", "1");

  Buscar("10");
  ASSERT_EQ(d.Inserir("27,90"), TDevolucaoSemOrigem::TRecusa::Nenhuma);
  dialogos.Responder({false});
  ASSERT_TRUE(d.Gravar(2, 4)) << dialogos.Ultimo();
  auto r = servidor->Recebidas("vendas/devolucao-sem-origem");
  ASSERT_EQ(r.size(), 1u);
  const std::string caminho = r[0].caminho, fim = "/vendas/devolucao-sem-origem/";
  EXPECT_EQ(caminho.substr(caminho.size() - fim.size()), fim);
  EXPECT_NE(loja.banco.Pasta().Ler("impressora.prn").find("D E V O L U"), std::string::npos);

  struct Caso {
    std::string corpo, mensagem;
  } recusas[] = {
      {R"({"resultado":{"msg":"Cliente bloqueado"},"msg":"outro"})", "Cliente bloqueado"},
      {R"({"msg":"Sem caixa"})", "Sem caixa"},
      {"falha geral", "falha geral"},
  };
  for (const auto& c : recusas) {
    servidor->LimparFalhas();
    devserver::TFalha f;
    f.rota = "vendas/devolucao-sem-origem";
    f.status = 422;
    f.corpo = c.corpo;
    servidor->DefinirFalha(f);
    dialogos.Limpar();
    EXPECT_FALSE(d.Gravar(2, 4));
    EXPECT_EQ(dialogos.Ultimo(), c.mensagem);
  }
}

// The server numbers its records past what 32 bits hold: the receipt is
// asked for the return the server just saved, not for a truncated id.
TEST_F(DevolucaoSemOrigem, GravarPedeOValeDoIdInteiro) {
  auto servidor = ServidorLogado();
  Buscar("10");
  ASSERT_EQ(d.Inserir("27,90"), TDevolucaoSemOrigem::TRecusa::Nenhuma);
  devserver::TFalha f;
  f.rota = "vendas/devolucao-sem-origem";
  f.status = 200;
  f.corpo = R"({"resultado":{"id":4294967303}})";
  servidor->DefinirFalha(f);
  d.Gravar(2, 4);
  auto r = servidor->Recebidas("vendas/devolucao/{id}/report");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_NE(r[0].caminho.find("/4294967303/report"), std::string::npos) << r[0].caminho;
}

// A save whose reply names no return asks for no receipt of a made-up id:
// it says the receipt could not be made.
TEST_F(DevolucaoSemOrigem, GravarSemIdNaoPedeVale) {
  auto servidor = ServidorLogado();
  for (const char* corpo : {R"({"resultado":{}})", R"({"resultado":{"id":"abc"}})", R"({"ok":true})"}) {
    SCOPED_TRACE(corpo);
    servidor->LimparFalhas();
    servidor->LimparRecebidas();
    Buscar("10");
    ASSERT_EQ(d.Inserir("27,90"), TDevolucaoSemOrigem::TRecusa::Nenhuma);
    devserver::TFalha f;
    f.rota = "vendas/devolucao-sem-origem";
    f.status = 200;
    f.corpo = corpo;
    servidor->DefinirFalha(f);
    dialogos.Limpar();
    EXPECT_TRUE(d.Gravar(2, 4));
    EXPECT_TRUE(servidor->Recebidas("vendas/devolucao/{id}/report").empty());
    EXPECT_EQ(dialogos.Ultimo(), kMsgSemRelatorio);
  }
}
