// The sale screen's doors, imports and till actions driven by their keys
// offscreen: each door enabled exactly when its screen is registered, the
// customer and product the history screens get, product information on an
// empty sale, the cost view behind its release, a confirmed pre-sale import
// selecting the new tab, and the till checks.
#include <gtest/gtest.h>

#include <QAction>
#include <QTableView>
#include <set>
#include <QTabBar>
#include <QTest>

#include "controller.venda.h"
#include "dialogos_roteiro.h"
#include "f_venda.h"
#include "funcoes.h"
#include "gui_base.h"
#include "talmera_pdv.sessao.h"
#include "tela_venda_fixture.h"
#include "venda_loja.h"

namespace {

using TArgumentos = TJsonObject;

class VendaPortasGui : public TelaVendaTeste {
 protected:
  void Tecla(QKeyCombination k) { QTest::keyClick(tela.get(), k.key(), k.keyboardModifiers()); }
  void Lancar(const QString& codigo) {
    for (QChar c : codigo) QTest::keyClick(tela.get(), static_cast<Qt::Key>(c.unicode()));
    QTest::keyClick(tela.get(), Qt::Key_Return);
  }
  // Records the arguments each time that screen opens.
  void Gravar(const std::string& nome) {
    dlg.AoAbrir(nome, [this, nome](const TArgumentos& a) { abertas[nome].push_back(a); });
  }
  void Cliente(const std::string& sets) {
    loja.banco.Executar("update vendas set " + sets + " where hibrido_id = " + std::to_string(tela->GetVendaId()));
    tela->CarregarVenda();
  }
  std::map<std::string, std::vector<TArgumentos>> abertas;
};

// Screens are registered one by one; after each, exactly the doors whose
// screen is known are enabled (with their buttons). Opening the till needs
// no screen.
TEST_F(VendaPortasGui, CadaPortaHabilitadaQuandoSuaTelaEstaRegistrada) {
  struct Porta {
    const char* acao;
    const char* tela;
    const char* botao;
  } const portas[] = {
      {"ac_fechaCaixa", "Tf_fechamentoCaixa", nullptr},     {"ac_sangria", "Tf_saidaCaixa", "btSangria"},
      {"ac_suprimento", "Tf_saidaCaixa", "btSuprimento"},   {"ac_verCusto", "Tf_vendaCusto", nullptr},
      {"acImportarPreVenda", "TfrmImportarPreVenda", nullptr}, {"ac_historico", "Tf_historico", "btHistorico"},
      {"ac_historicoItens", "Tf_historicoItem", nullptr},    {"ac_infoProduto", "Tf_produtoInfo", nullptr},
      {"acConsultaPreco", "TfrmConsultaPreco", nullptr},     {"ac_condicional", "Tfrm_CondicionalFIltrar", "btCondicional"},
      {"ac_devolucao", "Tf_devolucaoFiltrar", "btDevolucao"}, {"ac_recebimento", "Tf_crediario", "btRecebimento"},
      {"ac_pendente", "Tf_pendente", "btPendente"},
      {"ac_CondcionalImportar", "Tf_selecionaItensCondicional", nullptr},
  };
  std::set<std::string> registradas;
  for (size_t passo = 0; passo <= std::size(portas); ++passo) {
    if (passo > 0) {
      registradas.insert(portas[passo - 1].tela);
      dlg.AoAbrir(portas[passo - 1].tela, [](const TArgumentos&) {});
    }
    SCOPED_TRACE(passo == 0 ? "nenhuma" : portas[passo - 1].tela);
    Abrir();
    for (const Porta& p : portas) {
      bool esperado = registradas.count(p.tela) > 0;
      EXPECT_EQ(Acao(p.acao)->isEnabled(), esperado) << p.acao;
      if (p.botao) {
        EXPECT_EQ(Achar<QWidget>(tela.get(), p.botao)->isEnabled(), esperado) << p.botao;
      }
    }
    EXPECT_TRUE(Acao("ac_abreCaixa")->isEnabled());
    Fechar();
  }
}

// Ctrl+I hands the conditional import the open draft (0 with none); the
// draft is shown again afterwards, whatever the import did.
TEST_F(VendaPortasGui, ImportarCondicionalRecebeORascunho) {
  Gravar("Tf_selecionaItensCondicional");
  Abrir();
  Tecla(Qt::CTRL | Qt::Key_I);
  Tecla(Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  dlg.AoAbrir("Tf_selecionaItensCondicional", [this](const TArgumentos& a) {
    abertas["Tf_selecionaItensCondicional"].push_back(a);
    loja.banco.Executar("insert into venda_itens (hibrido_venda_id, produto_id, descricao, quantidade, valor_unitario, "
                        "valor_final, vl_produtos, status, condicional_item_id) values (" + a.Ler("venda_id").Stringify() +
                        ", 10, 'Item do condicional', 1, 5, 5, 5, 'rascunho', 32)");
  });
  ASSERT_EQ(tela->ModeloItens()->rowCount(), 0);
  Tecla(Qt::CTRL | Qt::Key_I);
  EXPECT_EQ(tela->ModeloItens()->rowCount(), 1);
  auto& a = abertas["Tf_selecionaItensCondicional"];
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].Ler("venda_id").Stringify(), "0");
  EXPECT_EQ(a[1].Ler("venda_id").Stringify(), std::to_string(tela->GetVendaId()));
  EXPECT_EQ(a[1].Ler("balcao").Stringify(), "false");
}

// Ctrl+F8 gives the history the header's customer (seven digits whole; an
// offline customer as 1) and the current item's product; F10 opens the
// product screen only for an item.
TEST_F(VendaPortasGui, HistoricoDoItemEInformacaoDoProduto) {
  Gravar("Tf_historicoItem");
  Gravar("Tf_historico");
  Gravar("Tf_produtoInfo");
  Abrir();
  Tecla(Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  Tecla(Qt::Key_F10);
  Tecla(Qt::CTRL | Qt::Key_F8);
  EXPECT_TRUE(abertas.empty()) << "an empty sale has no current item";

  Lancar("10");
  Lancar("12");
  ASSERT_EQ(tela->ModeloItens()->rowCount(), 2);
  Cliente("cliente_id = 1234567");
  Tecla(Qt::CTRL | Qt::Key_F8);
  ASSERT_EQ(abertas["Tf_historicoItem"].size(), 1u);
  EXPECT_EQ(abertas["Tf_historicoItem"][0].Ler("ClienteId").Stringify(), "1234567");
  EXPECT_EQ(abertas["Tf_historicoItem"][0].Ler("ProdutoId").Stringify(), "12") << "the last item is the current one";
  Tecla(Qt::Key_F8);
  EXPECT_EQ(abertas["Tf_historico"].at(0).Ler("ClienteId").Stringify(), "1234567");

  Cliente("cliente_id = null, cliente_codigooff = '260C0D0E0F10111213'");
  Tecla(Qt::CTRL | Qt::Key_F8);
  ASSERT_EQ(abertas["Tf_historicoItem"].size(), 2u);
  EXPECT_EQ(abertas["Tf_historicoItem"][1].Ler("ClienteId").Stringify(), "1");

  QTableView* grade = Achar<QTableView>(tela.get(), "dbGridItens");
  grade->setCurrentIndex(grade->model()->index(0, 0));
  Tecla(Qt::Key_F10);
  ASSERT_EQ(abertas["Tf_produtoInfo"].size(), 1u);
  EXPECT_EQ(abertas["Tf_produtoInfo"][0].Ler("produto_id").Stringify(), "10");
  EXPECT_TRUE(dlg.Textos().empty());
}

// F11: the release of kind 8 for the sale; granted, its log row and the
// analysis of that sale; refused, nothing.
TEST_F(VendaPortasGui, VerCustoSoComLiberacao) {
  Gravar("Tf_vendaCusto");
  TLiberacaoRoteiro liberacao(dlg);
  Abrir();
  Tecla(Qt::Key_F5);
  Lancar("10");
  std::string venda = std::to_string(tela->GetVendaId());

  liberacao.Conceder = false;
  Tecla(Qt::Key_F11);
  EXPECT_EQ(liberacao.Tipos, std::vector<int>{8});
  EXPECT_TRUE(abertas.empty());

  liberacao.Conceder = true;
  Tecla(Qt::Key_F11);
  EXPECT_EQ(liberacao.Referente, venda);
  ASSERT_EQ(abertas["Tf_vendaCusto"].size(), 1u);
  EXPECT_EQ(abertas["Tf_vendaCusto"][0].Ler("VendaId").Stringify(), venda);
  EXPECT_EQ(loja.banco.Valor("select count(*) from log_hibrido where referente = '" + venda + "'"), "1");
}

// A confirmed import rebuilds the tabs on the imported sale; a list closed
// without importing leaves the screen as it was.
TEST_F(VendaPortasGui, PreVendaImportadaFicaSelecionada) {
  int64_t importada = 0;
  bool importar = false;
  dlg.AoAbrir("TfrmImportarPreVenda", [&](const TArgumentos&) {
    if (!importar) return;
    importada = TVendaTela::InserirVenda("", kTipoDAV, 1);
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "true";
  });
  Abrir();
  Tecla(Qt::Key_F5);
  Tecla(Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 2);
  Abas()->setCurrentIndex(0);
  int64_t primeira = tela->GetVendaId();

  Tecla(Qt::CTRL | Qt::Key_F10);
  EXPECT_EQ(Abas()->count(), 2);
  EXPECT_EQ(tela->GetVendaId(), primeira);

  importar = true;
  Tecla(Qt::CTRL | Qt::Key_F10);
  ASSERT_GT(importada, 0);
  ASSERT_EQ(Abas()->count(), 3);
  EXPECT_EQ(Abas()->currentIndex(), 2);
  EXPECT_EQ(tela->GetVendaId(), importada);
  EXPECT_EQ(tela->Venda().VendaId, importada);
}

// The till keys with the operator's till open: "+" (a sale on screen)
// refuses a second till, F12 refuses while sales are open and opens the
// closing once none is, Ctrl+S and Ctrl+U the withdrawal and supply.
TEST_F(VendaPortasGui, AcoesDeCaixaPelasTeclas) {
  Gravar("Tf_fechamentoCaixa");
  Gravar("Tf_saidaCaixa");
  Abrir();
  Tecla(Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  Tecla(Qt::Key_Plus);
  EXPECT_EQ(dlg.Ultimo(), "Ja Existe um caixa aberto em andamento");
  Tecla(Qt::Key_F12);
  EXPECT_EQ(dlg.Ultimo(), "Existe vendas em andamento feche-as primeiro");
  EXPECT_TRUE(abertas.empty());
  Tecla(Qt::CTRL | Qt::Key_S);
  Tecla(Qt::CTRL | Qt::Key_U);
  ASSERT_EQ(abertas["Tf_saidaCaixa"].size(), 2u);
  EXPECT_EQ(abertas["Tf_saidaCaixa"][0].Ler("Tipo").Stringify(), "\"sangria\"");
  EXPECT_EQ(abertas["Tf_saidaCaixa"][1].Ler("Tipo").Stringify(), "\"suprimento\"");
  EXPECT_EQ(abertas["Tf_saidaCaixa"][1].Ler("CaixaId").Stringify(), "55");

  loja.banco.Executar("delete from vendas");
  tela->CarregarVendasAbertas(false);
  ASSERT_EQ(Abas()->count(), 0);
  Tecla(Qt::Key_F12);
  EXPECT_EQ(abertas["Tf_fechamentoCaixa"].size(), 1u);
}

TEST_F(VendaPortasGui, PreVendaRecusaAsAcoesDeDinheiro) {
  for (const char* t : {"Tf_fechamentoCaixa", "Tf_saidaCaixa", "Tf_crediario", "Tf_pendente"}) Gravar(t);
  loja.banco.Executar("update zub_pdv set modelo_pre_venda = 'padrao'");
  Sessao->LimparCache();
  Abrir();
  for (QKeyCombination k : {QKeyCombination(Qt::Key_F12), Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_U,
                            Qt::CTRL | Qt::Key_R, Qt::CTRL | Qt::Key_P}) {
    dlg.Limpar();
    Tecla(k);
    EXPECT_EQ(dlg.Textos(), std::vector<std::string>{"Ambiente Pré-venda não permite essa operação"})
        << QKeySequence(k).toString().toStdString();
  }
  EXPECT_TRUE(abertas.empty());
}

}  // namespace
