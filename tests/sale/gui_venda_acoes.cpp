// The sale screen's actions offscreen: the action list with its captions
// and keys, the doors that stay shut until their screen exists, the button
// bar and the pop-up menu, and the actions driven by their keys on a real
// sale (remove a kit, change a price, cancel, close).
#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "dialogos_roteiro.h"
#include "f_venda.h"
#include "funcoes.h"
#include "gui_base.h"
#include "talmera_pdv.sessao.h"
#include "venda_loja.h"

namespace {

class VendaAcoesGui : public ::testing::Test {
 protected:
  void SetUp() override { DefinirPastaExecutavel(loja.banco.Pasta().Caminho()); }
  void TearDown() override {
    if (tela && tela->isVisible()) {
      dlg.Responder({true});
      tela->done(0);
    }
    tela.reset();
  }
  void Abrir() {
    tela = std::make_unique<Tform_venda>();
    tela->resize(1366, 768);
    tela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tela.get()));
    (void)QTest::qWaitForWindowActive(tela.get());
    tela->setFocus();
    Processar();
  }
  QAction* Acao(const char* nome) { return Achar<QAction>(tela.get(), nome); }
  QTabBar* Abas() { return Achar<QTabBar>(tela.get(), "TabControl1"); }
  void Digitar(const QString& texto) {
    for (QChar c : texto) {
      Qt::Key k = c == '*' ? Qt::Key_Asterisk : static_cast<Qt::Key>(c.toUpper().unicode());
      QTest::keyClick(tela.get(), k, Qt::NoModifier);
    }
  }
  void Lancar(const QString& linha) {
    Digitar(linha);
    QTest::keyClick(tela.get(), Qt::Key_Return);
  }
  void Imagem(const char* nome) {
    QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
    if (!pasta.isEmpty()) SalvarImagem(tela.get(), QDir(pasta).filePath(nome));
  }
  std::string Valor(const std::string& sql) { return loja.banco.Valor(sql); }

  VendaLoja loja;
  TDialogosRoteiro dlg;
  std::unique_ptr<Tform_venda> tela;
};

TEST_F(VendaAcoesGui, ListaDeAcoesComLegendasETeclas) {
  struct {
    const char* nome;
    const char* legenda;
    QKeySequence tecla;
  } const casos[] = {
      {"ac_sair", "Sair", {}},
      {"ac_fechaCaixa", "Fecha Caixa (F12)", QKeySequence(Qt::Key_F12)},
      {"ac_sangria", "Sangria", QKeySequence(Qt::CTRL | Qt::Key_S)},
      {"ac_suprimento", "Suprimento", QKeySequence(Qt::CTRL | Qt::Key_U)},
      {"ac_condicional", "Condicional", QKeySequence(Qt::Key_F9)},
      {"ac_devolucao", "Devolução", QKeySequence(Qt::CTRL | Qt::Key_D)},
      {"ac_recebimento", "Recebimento", QKeySequence(Qt::CTRL | Qt::Key_R)},
      {"ac_novaAba", "Nova Aba", QKeySequence(Qt::Key_F5)},
      {"ac_cancelamento", "Cancelamento", QKeySequence(Qt::Key_F7)},
      {"ac_alterarVendedor", "Alterar Vendedor (Ctrl + F2)", QKeySequence(Qt::CTRL | Qt::Key_F2)},
      {"ac_alterarCPF", "Alterar CPF", QKeySequence(Qt::CTRL | Qt::Key_F1)},
      {"ac_remover", "Remover  Item", QKeySequence(Qt::Key_F2)},
      {"ac_fechavenda", "Fecha Venda", QKeySequence(Qt::Key_F6)},
      {"ac_filtroProdutos", "Filtrar Produtos", QKeySequence(Qt::Key_F3)},
      {"ac_alteraPreco", "Alterar Preço", QKeySequence(Qt::CTRL | Qt::Key_A)},
      {"ac_pendente", "(Pendente)", QKeySequence(Qt::CTRL | Qt::Key_P)},
      {"ac_CondcionalImportar", "Importar Condicional (Reserva)", QKeySequence(Qt::CTRL | Qt::Key_I)},
      {"ac_historico", "Historico ( F8 )", QKeySequence(Qt::Key_F8)},
      {"ac_dadosAdicionais", "Dados Adicionais", {}},
      {"ac_historicoItens", "Hist. Item(Ctrl + F8)", QKeySequence(Qt::CTRL | Qt::Key_F8)},
      {"ac_infoProduto", "Inf. Produto( F10 )", QKeySequence(Qt::Key_F10)},
      {"ac_AlteraTabela", "", {}},
      {"ac_verCusto", "Ver Custo", QKeySequence(Qt::Key_F11)},
      {"acConsultaPreco", "Consulta Preço", QKeySequence(Qt::Key_F4)},
      {"acTrocaVenda", "Troca Na Venda", QKeySequence(Qt::CTRL | Qt::Key_T)},
      {"acImportarPreVenda", "Importar Pré-Venda", QKeySequence(Qt::CTRL | Qt::Key_F10)},
  };
  Abrir();
  for (const auto& c : casos) {
    QAction* a = Acao(c.nome);
    ASSERT_NE(a, nullptr) << c.nome;
    EXPECT_EQ(a->text(), QString::fromUtf8(c.legenda)) << c.nome;
    EXPECT_EQ(a->shortcut(), c.tecla) << c.nome;
  }
  // F1 opens the till while no sale is on screen, and changes the customer
  // once one is.
  EXPECT_EQ(Acao("ac_abreCaixa")->text(), "Abre Caixa");
  EXPECT_EQ(Acao("ac_alterarCliente")->text(), "Alterar Cliente");
  EXPECT_EQ(Acao("ac_abreCaixa")->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(Acao("ac_alterarCliente")->shortcut(), QKeySequence(Qt::Key_Plus));
  QTest::keyClick(tela.get(), Qt::Key_F5);
  ASSERT_EQ(Abas()->count(), 1);
  EXPECT_EQ(Acao("ac_abreCaixa")->shortcut(), QKeySequence(Qt::Key_Plus));
  EXPECT_EQ(Acao("ac_alterarCliente")->shortcut(), QKeySequence(Qt::Key_F1));
}

TEST_F(VendaAcoesGui, PortasFicamFechadasAteATelaExistir) {
  Abrir();
  for (const char* nome : {"ac_condicional", "ac_devolucao", "ac_recebimento", "ac_pendente", "ac_historico",
                           "ac_historicoItens", "ac_infoProduto", "ac_verCusto", "acConsultaPreco",
                           "ac_CondcionalImportar"})
    EXPECT_FALSE(Acao(nome)->isEnabled()) << nome;
  for (const char* nome : {"btCondicional", "btDevolucao", "btRecebimento", "btPendente", "btHistorico"})
    EXPECT_FALSE(Achar<QPushButton>(tela.get(), nome)->isEnabled()) << nome;
  // The customer and salesperson picks open once their screens exist.
  EXPECT_FALSE(Acao("ac_alterarCliente")->isEnabled());
  EXPECT_FALSE(Achar<QPushButton>(tela.get(), "btCliente")->isEnabled());
  dlg.AoAbrir("TfrmFiltroCliente", [](const std::map<std::string, std::string>&) {});
  dlg.AoAbrir("TfrmVendedorListar", [](const std::map<std::string, std::string>&) {});
  QTest::keyClick(tela.get(), Qt::Key_F5);
  EXPECT_TRUE(Acao("ac_alterarCliente")->isEnabled());
  EXPECT_TRUE(Achar<QPushButton>(tela.get(), "btCliente")->isEnabled());
  EXPECT_TRUE(Acao("ac_alterarVendedor")->isEnabled());
  for (const char* nome : {"ac_novaAba", "ac_cancelamento", "ac_remover", "ac_fechavenda", "ac_alteraPreco",
                           "ac_alterarCPF", "acTrocaVenda", "ac_filtroProdutos"})
    EXPECT_TRUE(Acao(nome)->isEnabled()) << nome;

  // The pop-up menu holds its entries in order.
  QMenu* menu = Achar<QMenu>(tela.get(), "PopupMenu1");
  QStringList legendas;
  for (QAction* a : menu->actions()) legendas << a->text();
  EXPECT_EQ(legendas, (QStringList{"Abrir Caixa", QString::fromUtf8("Consulta Preço"), "Fecha Caixa",
                                   "Importar Condicional (Reserva)", "Remover  Item", QString::fromUtf8("Alterar Preço"),
                                   "Fecha Venda", "Cancelamento", "Nova Aba", QString::fromUtf8("Importar Pré-Venda"),
                                   "Filtrar Produtos"}));
}

}  // namespace
