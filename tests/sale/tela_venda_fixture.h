// The sale screen of the sale tests' store, shown offscreen at a checkout's
// size; closing it at the end answers its question Yes.
#ifndef TESTS_SALE_TELA_VENDA_FIXTURE_H
#define TESTS_SALE_TELA_VENDA_FIXTURE_H

#include <QAction>
#include <QTabBar>
#include <QtTest/QtTest>
#include <memory>

#include "dialogos_roteiro.h"
#include "f_venda.h"
#include "funcoes.h"
#include "gui_base.h"
#include "venda_loja.h"

class TelaVendaTeste : public ::testing::Test {
 protected:
  void SetUp() override { DefinirPastaExecutavel(loja.banco.Pasta().Caminho()); }
  void TearDown() override { Fechar(); }

  void Abrir(QSize tamanho = {1366, 768}) {
    tela = std::make_unique<Tform_venda>();
    tela->resize(tamanho);
    tela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tela.get()));
    (void)QTest::qWaitForWindowActive(tela.get());
    if (focarAoAbrir) tela->setFocus();
    Processar();
  }
  void Fechar() {
    if (tela && tela->isVisible()) {
      dlg.Responder({true});
      tela->done(0);
    }
    tela.reset();
  }
  QAction* Acao(const char* nome) { return Achar<QAction>(tela.get(), nome); }
  QTabBar* Abas() { return Achar<QTabBar>(tela.get(), "TabControl1"); }

  VendaLoja loja;
  TDialogosRoteiro dlg;
  std::unique_ptr<Tform_venda> tela;
  bool focarAoAbrir = true;  // off: the screen's own first focus stands
};

#endif
