// The DAV model chooser offscreen, and the session's EscolherModeloImpressao
// and ImprimirDav through the hooks documents/ registers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "cupom_fixture.h"
#include "dav_exemplo.h"
#include "funcoes.h"
#include "gui_base.h"
#include "gui.saida.pagina.h"
#include "pdf_leitura.h"
#include "uf_escolhaPrinter.h"

namespace {

// Drives the model chooser with keys and clicks, then checks the JSON it returns and what it left
// in conf.ini. SetUp builds the form before the tests write their settings, so the remembered
// choice has to be picked up when Abrir shows it. The last two tests leave form_ alone and go
// through Sessao, which opens its own modal windows; their handlers must be registered before the
// call that blocks.
class EscolhaImpressora : public TCupomTeste {
 protected:
  void SetUp() override {
    RegistrarTelas();
    form_ = std::make_unique<Tf_escolhaPrinter>();
  }
  void Abrir() {
    form_->show();
    // Focus checks and keys sent to the focused widget depend on the window being active.
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
  }
  QComboBox* Lista() { return Achar<QComboBox>(form_.get(), "cbModelo"); }
  QCheckBox* Caixa() { return Achar<QCheckBox>(form_.get(), "clVisualizar"); }
  // The whole file as text, so that any change to it shows up in a comparison.
  std::string Conf() { return banco_.Pasta().Ler("conf.ini"); }

  std::unique_ptr<Tf_escolhaPrinter> form_;
};

TEST_F(EscolhaImpressora, AbreComALembrancaEImprimirGravaAEscolha) {
  // The stored number is the list index: 2 selects Laser, after Cupom and Matricial.
  GravarConfIni("default_print", "printer", "2");
  // "-1" stands for a ticked box and "0" for an unticked one.
  GravarConfIni("default_print", "visualizar", "-1");
  Abrir();
  GuardarImagem(form_.get(), "escolha_impressora");
  EXPECT_EQ(form_->windowTitle(), "Talmera :: Escolha Impressora");
  EXPECT_EQ(Lista()->currentText(), "Laser");
  QStringList itens;
  for (int i = 0; i < Lista()->count(); ++i) itens << Lista()->itemText(i);
  EXPECT_EQ(itens, QStringList({"Cupom", "Matricial", "Laser"}));
  EXPECT_TRUE(Caixa()->isChecked());
  EXPECT_TRUE(Achar<QPushButton>(form_.get(), "btImprimir")->hasFocus());
  // Enter on the focused button: Laser with the preview.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->Escolha().Stringify(), R"({"modelo":2,"visualizar":true})");
  EXPECT_EQ(LerConfIni("default_print", "printer"), "2");
  EXPECT_EQ(LerConfIni("default_print", "visualizar"), "-1");
}

TEST_F(EscolhaImpressora, EscFechaSemEscolherENadaGrava) {
  for (bool comConf : {false, true}) {
    if (comConf) GravarConfIni("default_print", "printer", "1");
    // Taken after the test's own write, so only a change made by the form can differ.
    std::string antes = Conf();
    // A fresh form for each pass, since Esc closes the one before.
    form_ = std::make_unique<Tf_escolhaPrinter>();
    Abrir();
    EXPECT_EQ(Lista()->currentIndex(), comConf ? 1 : 0);
    TeclarNoFoco(Qt::Key_Escape);
    EXPECT_FALSE(form_->isVisible());
    // Modelo stays -1 even when index 1 was preselected: a remembered model is not a choice until
    // it is confirmed.
    EXPECT_EQ(form_->Escolha().Stringify(), R"({"modelo":-1,"visualizar":false})");
    EXPECT_EQ(Conf(), antes);
  }
}

TEST_F(EscolhaImpressora, VisualizarSoParaModeloQueNaoSejaCupom) {
  // Starts unticked, so the Space key below ticks the box.
  GravarConfIni("default_print", "visualizar", "0");
  Abrir();
  Lista()->setFocus();
  QTest::keyClick(Lista(), Qt::Key_Down);  // Matricial
  EXPECT_TRUE(Caixa()->isEnabled());
  QTest::keyClick(Lista(), Qt::Key_Up);  // Cupom
  EXPECT_FALSE(Caixa()->isEnabled());
  QTest::keyClick(Lista(), Qt::Key_Down);
  QTest::keyClick(Caixa(), Qt::Key_Space);
  EXPECT_TRUE(Caixa()->isChecked());
  QTest::mouseClick(Achar<QPushButton>(form_.get(), "btImprimir"), Qt::LeftButton);
  EXPECT_EQ(form_->Escolha().Stringify(), R"({"modelo":1,"visualizar":true})");
  EXPECT_EQ(LerConfIni("default_print", "printer"), "1");
  EXPECT_EQ(LerConfIni("default_print", "visualizar"), "-1");
}

TEST_F(EscolhaImpressora, CupomComACaixaMarcadaDeAntesVoltaZeroEVisualizar) {
  // The box is only disabled once the operator picks a model in the list.
  GravarConfIni("default_print", "printer", "0");
  GravarConfIni("default_print", "visualizar", "-1");
  Abrir();
  EXPECT_TRUE(Caixa()->isEnabled());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The tick is returned as it stands, even with Cupom selected.
  EXPECT_EQ(form_->Escolha().Stringify(), R"({"modelo":0,"visualizar":true})");
}

TEST_F(EscolhaImpressora, SessaoEscolheEImprimeODavEscolhido) {
  if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils não instalado";
  GravarConfIni("default_print", "pasta_pdf", "pdf");
  GravarConfIni("default_print", "printer", "1");
  // Deliberately different from the 1 in conf.ini, to show which of the two wins.
  Sessao->ConfigImpressora.Put("printModelo", 2);
  // Without this handler nobody would press the button and the modal call below would not return.
  AoAbrirModal<Tf_escolhaPrinter>([](Tf_escolhaPrinter* f) {
    // The remembered choice replaces the settings' default model.
    EXPECT_EQ(f->findChild<QComboBox*>("cbModelo")->currentIndex(), 1);
    f->findChild<QPushButton*>("btImprimir")->click();
  });
  TJsonObject escolha = Sessao->EscolherModeloImpressao();
  EXPECT_EQ(escolha.Stringify(), R"({"modelo":1,"visualizar":false})");

  EXPECT_TRUE(Sessao->ImprimirDav(VendaExemplo(), escolha));
  auto pdfs = PdfsDaPasta(banco_.Pasta().Arquivo("pdf"));
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_NEAR(TamanhoPaginaPdf(pdfs[0]).altura, 139, 0.5);  // the matrix form
  escolha.Put("modelo", 2);
  EXPECT_TRUE(Sessao->ImprimirDav(VendaExemplo(), escolha));
  // The folder is not emptied, so both PDFs are there; index 1 relies on the later one being
  // listed last.
  pdfs = PdfsDaPasta(banco_.Pasta().Arquivo("pdf"));
  ASSERT_EQ(pdfs.size(), 2u);
  EXPECT_NEAR(TamanhoPaginaPdf(pdfs[1]).altura, 297, 0.5);  // the mirrored sheet
  // Cupom, no choice and an index past the list are all refused, and the count after the loop
  // shows that none of them wrote a PDF.
  for (int modelo : {0, -1, 3}) {
    escolha.Put("modelo", modelo);
    EXPECT_FALSE(Sessao->ImprimirDav(VendaExemplo(), escolha)) << modelo;
  }
  EXPECT_EQ(PdfsDaPasta(banco_.Pasta().Arquivo("pdf")).size(), 2u);
}

TEST_F(EscolhaImpressora, VisualizarMostraAPreviaDoQt) {
  // No PDF folder: the preview window, drawn, then closed by the operator.
  bool mostrou = false;
  // The flag proves that the preview really opened; a true result alone would not.
  AoAbrirModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* previa) {
    mostrou = true;
    GuardarImagem(previa, "previa_dav_matricial");
    // Closing the preview ends the modal loop, and ImprimirDav still reports success.
    previa->reject();
  });
  TJsonObject escolha = TJsonObject::Parse(R"({"modelo":1,"visualizar":true})");
  EXPECT_TRUE(Sessao->ImprimirDav(VendaExemplo(), escolha));
  EXPECT_TRUE(mostrou);
  EXPECT_TRUE(dialogos_.Registros().empty());
}

}  // namespace
