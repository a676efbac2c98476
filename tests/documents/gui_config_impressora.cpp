// The printer settings form offscreen: what it opens with, what "Gravar"
// (F6) writes to conf.ini, and that Esc and stray clicks write nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "cupom_fixture.h"
#include "dialogos.qt.h"
#include "escpos_decodificador.h"
#include "form.login.h"
#include "form.principal.h"
#include "funcoes.h"
#include "gui_base.h"
#include "posprinter.portas.h"
#include "uf_configPortaSerial.h"
#include "uf_configPrinter.h"

namespace {

// Drives the printer settings form with simulated keys and clicks, then compares conf.ini, the
// session's settings and the bytes left in a file that plays the printer. SetUp writes this
// configuration before it builds the form, because the form's fields are expected to show these
// values, and waits for the port list to fill. The tests then start from an open form and read its
// widgets by object name. Further tests cover the serial port dialog, opening the form from the
// main window, and the rule for the log file's path.
const char* kConf = R"([geral]
rodape_fornecedor=www.talmera.com.br

[PosPrinter]
Porta=PORTA
Modelo=1
DeviceParams=BAUD=19200 DATA=8 PARITY=N STOP=1 HANDSHAKE=Nenhum
Colunas=42
EspacoEntreLinhas=7
LinhasBuffer=3
LinhasPular=2
CortarPapel=0
ControlePorta=1
TraduzirTags=1
IgnorarTags=0
ArqLog=pos.log
PaginaDeCodigo=5
printDireto=1
printModelo=2

[Barras]
Largura=3
Altura=80
HRI=0

[QRCode]
Tipo=1
LarguraModulo=6
ErrorLevel=2

[Logo]
KC1=48
KC2=49
FatorX=2
FatorY=3
arquivoID=17
fileName=logo.png

[Gaveta]
Numero=2
TempoOn=60
TempoOff=20
SinalInvertido=1

[Form]
janela=1

[default_print]
pasta_pdf=pdf
printer=1
)";

// Derived members are destroyed before the base's, so the form goes away while banco_ and
// dialogos_ still exist.
class ConfigImpressoraGui : public TCupomTeste {
 protected:
  void SetUp() override {
    RegistrarTelas();
    porta_ = banco_.Pasta().Arquivo("impressora.prn");
    std::string conf = kConf;
    // The search is case sensitive: it skips the key "Porta" and finds the placeholder after the
    // equals sign, whose five letters give way to the file's path.
    conf.replace(conf.find("PORTA"), 5, porta_);
    // Replaces the shorter conf.ini that the base constructor wrote.
    banco_.Pasta().Escrever("conf.ini", conf);
    // Its 16x8 size comes back in the logo command that the saving test looks for.
    QImage logo(16, 8, QImage::Format_RGB888);
    logo.fill(Qt::black);
    logo.save(QString::fromStdString(banco_.Pasta().Arquivo("talmera.bmp")), "BMP");
    form_ = std::make_unique<Tf_configPrinter>();
    form_->show();
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    // The port search runs off the screen's thread; its list comes back.
    ASSERT_TRUE(ProcessarAte([&] { return Lista("cbxPorta")->count() >= 4; }));
  }
  // These lookups go through form_, so they serve only while the form exists.
  QSpinBox* Numero(const char* n) { return Achar<QSpinBox>(form_.get(), n); }
  QCheckBox* Caixa(const char* n) { return Achar<QCheckBox>(form_.get(), n); }
  QComboBox* Lista(const char* n) { return Achar<QComboBox>(form_.get(), n); }
  // The whole text, so a comparison also notices a change in a key that no test names.
  std::string Conf() { return banco_.Pasta().Ler("conf.ini"); }

  std::string porta_;
  std::unique_ptr<Tf_configPrinter> form_;
};

TEST_F(ConfigImpressoraGui, AbreComOsValoresDoConfIni) {
  GuardarImagem(form_.get(), "config_impressora");
  EXPECT_EQ(form_->windowTitle(), "Talmera :: Configurar Impressoras ");
  EXPECT_EQ(Lista("cbxModelo")->count(), 14);
  // Modelo=1 in the file appears as this name, as PaginaDeCodigo=5 appears as pcUTF8 below.
  EXPECT_EQ(Lista("cbxModelo")->currentText(), "ppEscPosEpson");
  EXPECT_EQ(Lista("cbxPagCodigo")->count(), 7);
  EXPECT_EQ(Lista("cbxPagCodigo")->currentText(), "pcUTF8");
  // The path is not one of the sample ports, yet the list must show it as the current one.
  EXPECT_EQ(Lista("cbxPorta")->currentText().toStdString(), porta_);
  const std::pair<const char*, int> numeros[] = {
      {"seColunas", 42}, {"seEspLinhas", 7},   {"seLinhasBuffer", 3},        {"seLinhasPular", 2},
      {"seBarrasLargura", 3}, {"seBarrasAltura", 80}, {"seQRCodeTipo", 1},  {"seQRCodeLarguraModulo", 6},
      {"seQRCodeErrorLevel", 2}, {"seGavetaNum", 2}, {"seGavetaTempoON", 60},
      {"seGavetaTempoOFF", 50},  // 20 is below the field's range: shown at its floor
      {"seLogoKC1", 48}, {"seLogoKC2", 49}, {"seLogoFatorX", 2}, {"seLogoFatorY", 3}};
  for (const auto& [nome, valor] : numeros) EXPECT_EQ(Numero(nome)->value(), valor) << nome;
  const std::pair<const char*, bool> caixas[] = {{"cbControlePorta", true}, {"cbCortarPapel", false},
                                                 {"cbIgnorarTags", false},  {"cbTraduzirTags", true},
                                                 {"cbHRI", false},          {"cbGavetaSinalInvertido", true}};
  for (const auto& [nome, marcada] : caixas) EXPECT_EQ(Caixa(nome)->isChecked(), marcada) << nome;
  EXPECT_EQ(Achar<QLineEdit>(form_.get(), "edLog")->text(), "pos.log");
  // The file's printDireto=1, printModelo=2 and janela=1 appear as these three texts.
  EXPECT_EQ(Lista("cbTipoImpressao")->currentText(), "Imprimir Direto");
  EXPECT_EQ(Lista("cbModelo")->currentText(), "Espelhado");
  EXPECT_EQ(Lista("cbJanela")->currentText(), "Maximizado");
  // The ranges and hints of the fields.
  EXPECT_EQ(Numero("seColunas")->maximum(), 999);
  // This floor is why the stored 20 is shown as 50 above.
  EXPECT_EQ(Numero("seGavetaTempoOFF")->minimum(), 50);
  EXPECT_EQ(Numero("seLogoKC1")->maximum(), 126);
  EXPECT_EQ(Achar<QToolButton>(form_.get(), "btProcurar")->toolTip(), "Procurar Impressoras USB");
  EXPECT_EQ(Caixa("cbIgnorarTags")->toolTip(), "Não processa as Tags, imprime-as como texto normal");
  // The port list ends with the samples.
  QStringList portas;
  for (int i = 0; i < Lista("cbxPorta")->count(); ++i) portas << Lista("cbxPorta")->itemText(i);
  EXPECT_EQ(portas.mid(portas.size() - 4),
            QStringList({"LPT1", "\\\\localhost\\Epson", QString::fromStdString(PastaExecutavel() + "impressora.txt"),
                         "TCP:192.168.0.100:9100"}));
}

// Three settings are edited, colunas from 42 to 40, the paper cut from 0 to 1 and direct printing
// from 1 to 0. The other 27 keys must come out of the save with the values they had.
TEST_F(ConfigImpressoraGui, GravarEscreveAsTrintaChavesEGuardaOLogo) {
  Numero("seColunas")->setFocus();
  // With the old text selected, typing replaces the 42 instead of adding digits to it.
  Numero("seColunas")->selectAll();
  QTest::keyClicks(Numero("seColunas"), "40");
  QTest::keyClick(Caixa("cbCortarPapel"), Qt::Key_Space);
  Lista("cbTipoImpressao")->setFocus();
  // One step down from "Imprimir Direto"; the choice is stored as printDireto=0.
  QTest::keyClick(Lista("cbTipoImpressao"), Qt::Key_Down);  // Escolher Relatorio
  ASSERT_EQ(Lista("cbTipoImpressao")->currentText(), "Escolher Relatorio");
  EXPECT_EQ(Achar<QPushButton>(form_.get(), "btGravar")->text(), "Gravar (F6)");
  TeclarNoFoco(Qt::Key_F6);
  EXPECT_FALSE(form_->isVisible());

  const std::tuple<const char*, const char*, std::string> chaves[] = {
      {"PosPrinter", "Porta", porta_}, {"PosPrinter", "Modelo", "1"},
      {"PosPrinter", "DeviceParams", "BAUD=19200 DATA=8 PARITY=N STOP=1 HANDSHAKE=Nenhum"},
      {"PosPrinter", "Colunas", "40"}, {"PosPrinter", "EspacoEntreLinhas", "7"}, {"PosPrinter", "LinhasBuffer", "3"},
      {"PosPrinter", "LinhasPular", "2"}, {"PosPrinter", "CortarPapel", "1"}, {"PosPrinter", "ControlePorta", "1"},
      {"PosPrinter", "TraduzirTags", "1"}, {"PosPrinter", "IgnorarTags", "0"}, {"PosPrinter", "ArqLog", "pos.log"},
      {"PosPrinter", "PaginaDeCodigo", "5"}, {"PosPrinter", "printDireto", "0"}, {"PosPrinter", "printModelo", "2"},
      {"Barras", "Largura", "3"}, {"Barras", "Altura", "80"}, {"Barras", "HRI", "0"}, {"QRCode", "Tipo", "1"},
      {"QRCode", "LarguraModulo", "6"}, {"QRCode", "ErrorLevel", "2"}, {"Logo", "KC1", "48"}, {"Logo", "KC2", "49"},
      {"Logo", "FatorX", "2"}, {"Logo", "FatorY", "3"}, {"Gaveta", "Numero", "2"}, {"Gaveta", "TempoOn", "60"},
      {"Gaveta", "TempoOff", "20"},  // untouched: kept, though outside the field's range
      {"Gaveta", "SinalInvertido", "1"}, {"Form", "janela", "1"}};
  // Read back from the file, not from the widgets, so this proves what was written.
  for (const auto& [secao, chave, valor] : chaves) EXPECT_EQ(LerConfIni(secao, chave), valor) << secao << " " << chave;
  // The other keys of those sections, and the other sections, as they were.
  EXPECT_EQ(LerConfIni("Logo", "arquivoID"), "17");
  EXPECT_EQ(LerConfIni("Logo", "fileName"), "logo.png");
  EXPECT_EQ(LerConfIni("default_print", "pasta_pdf"), "pdf");
  EXPECT_EQ(LerConfIni("default_print", "printer"), "1");
  EXPECT_EQ(LerConfIni("geral", "rodape_fornecedor"), "www.talmera.com.br");
  // In effect at once, and the logo stored in the printer.
  EXPECT_EQ(Sessao->GetColunasImpressora(), 40);
  EXPECT_FALSE(Sessao->GetImpressaoDireta());
  // The port is a plain file, so the bytes the save sent to the printer can be read and decoded
  // here.
  std::vector<std::string> papel = DecodificarEscPos(banco_.Pasta().Ler("impressora.prn"));
  ASSERT_FALSE(papel.empty());
  // The key codes 48 and 49 come from the [Logo] section and the size from the bitmap made in
  // SetUp.
  EXPECT_NE(papel[0].find("[grava logo kc1=48 kc2=49 16x8]"), std::string::npos) << papel[0];
}

TEST_F(ConfigImpressoraGui, EscEOCliqueNoQuadroNaoGravamNada) {
  // Taken before any edit, to compare the file both after the click and after Esc.
  std::string antes = Conf();
  QTest::keyClicks(Numero("seColunas"), "9");
  QTest::keyClick(Caixa("cbHRI"), Qt::Key_Space);
  auto* quadro = Achar<QGroupBox>(form_.get(), "gbConfiguracao");
  // Three pixels in from the bottom right corner, to hit the frame itself and not one of its
  // fields.
  QTest::mouseClick(quadro, Qt::LeftButton, {}, QPoint(quadro->width() - 3, quadro->height() - 3));
  EXPECT_TRUE(form_->isVisible()) << "a click on the frame keeps the operator's edits";
  EXPECT_EQ(Conf(), antes);
  TeclarNoFoco(Qt::Key_Escape);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(Conf(), antes);
  // The edits must not have leaked into the session's settings in memory either.
  EXPECT_EQ(Sessao->ConfigImpressora.I("colunas"), 42);
  EXPECT_FALSE(Sessao->ConfigImpressora.B("hri"));
  EXPECT_FALSE(std::filesystem::exists(porta_)) << "no logo stored without Gravar";
}

TEST_F(ConfigImpressoraGui, SerialGuardaOsParametrosEAPorta) {
  form_->hide();
  // Emptied so that the old 19200 string is not there to supply the parameters expected at the
  // end.
  Sessao->ConfigImpressora.Put("deviceparams", "");
  bool aberto = false;
  // The handler has to be in place before the button is clicked, because the dialog is modal and
  // it is the handler that fills it in and accepts it.
  AoAbrirModal<Tf_configPortaSerial>([&](Tf_configPortaSerial* w) {
    aberto = true;
    GuardarImagem(w, "porta_serial");
    w->findChild<QLineEdit*>("edPorta")->setText("/dev/ttyUSB0");
    // Only the speed is chosen; DATA, PARITY, STOP and HANDSHAKE in the final string are what the
    // dialog offers by itself.
    w->findChild<QComboBox*>("cbBaud")->setCurrentText("115200");
    w->accept();
  });
  form_->show();
  ASSERT_TRUE(ProcessarAte([&] { return Lista("cbxPorta")->count() >= 4; }));
  Achar<QToolButton>(form_.get(), "btSerial")->click();
  // Without this flag a dialog that never opened would leave the handler's steps silently unrun.
  EXPECT_TRUE(aberto);
  EXPECT_EQ(Lista("cbxPorta")->currentText(), "/dev/ttyUSB0");
  form_->findChild<QAction*>("ac_gravar")->trigger();
  EXPECT_EQ(LerConfIni("PosPrinter", "Porta"), "/dev/ttyUSB0");
  EXPECT_EQ(LerConfIni("PosPrinter", "DeviceParams"), "BAUD=115200 DATA=8 PARITY=N STOP=1 HANDSHAKE=Nenhum");
}

TEST_F(ConfigImpressoraGui, AbertoPeloNomeEOBotaoDaJanelaPrincipal) {
  // The fixture's own form is dropped, so the one found further down is the one opened by name.
  form_.reset();
  EXPECT_TRUE(TDialogosQt::Registrado("Tf_configPrinter"));
  Sessao->SetLogado(false);
  // Closing the main window must not end the test program. The empty function stays in place until
  // the window is destroyed, and only then is it taken back.
  DefinirTerminarAplicacao([] {});
  auto janela = std::make_unique<TfrmPrincipal>();
  QAction* acao = Achar<QAction>(janela.get(), "Action2");
  // Nobody is logged in at this point, and the printer can still be configured.
  EXPECT_TRUE(acao->isEnabled());
  EXPECT_EQ(acao->text(), "Configuração Impressora");
  acao->trigger();
  // The scripted dialogs record the name and open no window, which is why the real TDialogosQt is
  // used next.
  EXPECT_EQ(dialogos_.ModaisAbertos(), std::vector<std::string>{"Tf_configPrinter"});
  // The registered screen is the form itself, opened modally.
  bool abriu = false;
  AoAbrirModal<Tf_configPrinter>([&](Tf_configPrinter* f) {
    abriu = true;
    f->reject();
  });
  // True although the handler rejects the form: the result tells that the screen was opened, not
  // that it was accepted.
  EXPECT_TRUE(TDialogosQt().AbrirModal("Tf_configPrinter", {}));
  EXPECT_TRUE(abriu);
  janela.reset();
  DefinirTerminarAplicacao({});
}

TEST(CaminhoLogImpressora, TextoComPastaFicaComoEstaSemPastaVaiParaAPastaDoPrograma) {
  DefinirPastaExecutavel("/opt/pdv/");
  // A bare name is joined to the program's folder, which already ends in a slash.
  EXPECT_EQ(Tf_configPrinter::CaminhoArquivoLog("PosPrinter.log"), "/opt/pdv/PosPrinter.log");
  EXPECT_EQ(Tf_configPrinter::CaminhoArquivoLog("/var/log/pos.log"), "/var/log/pos.log");
  // A backslash counts as a folder too, so a Windows path is left alone.
  EXPECT_EQ(Tf_configPrinter::CaminhoArquivoLog("c:\\temp\\pos.log"), "c:\\temp\\pos.log");
}

}  // namespace
