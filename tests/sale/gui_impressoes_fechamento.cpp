// What a closed sale leaves behind, from the real screens of the demo store
// driven by the keyboard: on the counter terminal BALCAO 01 a store-credit
// sale in three instalments prints its DAV on the receipt printer (a file
// port, read back by the decoder) and writes the promissory notes and the
// booklet as PDFs in [default_print] pasta_pdf; on the checkout CAIXA 01 a
// card sale becomes an NFC-e authorised by the stand-in tax authority and
// its receipt is printed. Each at 48 and 32 columns; with PDV_IMAGENS_GUI
// set, the transcripts and PDFs are kept there beside the pictures.
// Before Qt's headers: the fiscal layer has a member named emit.
#include "emissao_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../documents/cupom_fixture.h"
#include "f_venda.h"
#include "gui.balcao.h"
#include "gui_base.h"
#include "pdf_leitura.h"
#include "uf_venda.fechamento.h"

using namespace std::chrono_literals;

namespace {

class ImpressoesGui : public TEmissaoTeste, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // The store's clock: São Paulo, as the tax authority's.
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    TEmissaoTeste::SetUp();
    RegistrarTelas();
    EscreverConfNFe("[default_print]\npasta_pdf=pdf\n");
    Sessao->ConfigImpressora.Put("colunas", GetParam());
    dlg.AoAbrir("Tf_fechamento", Tf_fechamento::AbrirModal);
    dlg.AoAbrir("TfrmFiltroCliente", [](const TJsonObject&) {
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = "2";  // João da Silva
    });
  }

  // The sale screen on screen and active.
  void AbrirTela(Tform_venda& tela) {
    tela.resize(1366, 768);
    tela.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tela));
    (void)QTest::qWaitForWindowActive(&tela);
    tela.setFocus();
    Processar();
  }

  // F6 on the sale screen; the script runs in the wizard once it is the
  // active modal window. False when the wizard never came.
  bool Fechar(Tform_venda& tela, QWidget* alvo, const std::function<void(Tf_fechamento&)>& roteiro) {
    bool rodou = false;
    QTimer::singleShot(0, [&] {
      Tf_fechamento* f = nullptr;
      ProcessarAte([&] {
        f = qobject_cast<Tf_fechamento*>(QApplication::activeModalWidget());
        return f && f->isActiveWindow();
      }, 5s);
      if (!f) return;
      rodou = true;
      roteiro(*f);
      if (f->isVisible()) QTimer::singleShot(0, [f] { f->done(QDialog::Rejected); });
    });
    QTest::keyClick(alvo ? alvo : &tela, Qt::Key_F6);
    return rodou;
  }

  std::string Porta() { return banco->Pasta().Arquivo("impressora.prn"); }
  std::vector<std::string> Transcricao(const char* nome) {
    std::ifstream f(Porta(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::vector<std::string> t = DecodificarEscPos(s.str());
    Guardar(std::string(nome) + "_" + std::to_string(GetParam()) + ".txt", [&](std::ostream& o) {
      for (const std::string& l : t) o << l << "\n";
    });
    return t;
  }
  template <typename F>
  static void Guardar(const std::string& nome, F&& escrever) {
    const char* pasta = std::getenv("PDV_IMAGENS_GUI");
    if (!pasta) return;
    std::ofstream o(std::string(pasta) + "/" + nome, std::ios::binary);
    escrever(o);
  }
  // The text of the document's first element of that name.
  static std::string Elemento(const std::string& xml, const std::string& nome) {
    size_t a = xml.find("<" + nome + ">");
    if (a == std::string::npos) return "";
    a += nome.size() + 2;
    std::string t = xml.substr(a, xml.find("</" + nome + ">", a) - a);
    if (t.rfind("<![CDATA[", 0) == 0) t = t.substr(9, t.size() - 12);
    return t;
  }
  static int Indice(const std::vector<std::string>& t, const std::string& texto, int desde = 0) {
    for (size_t i = static_cast<size_t>(desde); i < t.size(); ++i)
      if (t[i].find(texto) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  // A PDF of the folder whose text holds the marker, read back.
  std::string TextoDoPdf(const std::string& marca, const char* nome) {
    for (const std::string& pdf : PdfsDaPasta(banco->Pasta().Arquivo("pdf"))) {
      std::string texto = TextoPdf(pdf);
      if (texto.find(marca) == std::string::npos) continue;
      Guardar(std::string(nome) + "_" + std::to_string(GetParam()) + ".pdf", [&](std::ostream& o) {
        o << std::ifstream(pdf, std::ios::binary).rdbuf();
      });
      return texto;
    }
    return "";
  }
};

class BalcaoCrediarioGui : public ImpressoesGui {
 protected:
  BalcaoCrediarioGui() { indiceTerminal = 1; }
  void SetUp() override {
    ImpressoesGui::SetUp();
    if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) não instalado";
    ASSERT_EQ(terminal.apelido, "BALCAO 01");
    dlg.AoAbrir("Tf_tipoDocumento", [](const TJsonObject&) {
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = "3";  // DAV
    });
    dlg.AoAbrir("TfrmVendedorListar", [](const TJsonObject&) {
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoId = "4";  // Ana Souza
    });
  }
  // Codigo, Qtde, Desconto(%), Valor Final and on to a new row.
  static void Lancar(TGradeBalcao* grade, const char* codigo, const char* quantidade) {
    for (const char* teclas : {codigo, "\r", quantidade, "\r", "\r", "\r"})
      for (const char* c = teclas; *c; ++c)
        QTest::keyClick(grade, *c == '\r' ? Qt::Key_Return : static_cast<Qt::Key>(*c), Qt::NoModifier);
  }
};

TEST_P(BalcaoCrediarioGui, TresParcelasNoCrediarioDeixamDavPromissoriasECarne) {
  const int cols = GetParam();
  ASSERT_EQ(Sessao->GetLayout(), "balcao");
  ASSERT_TRUE(Sessao->GetPrintPromissoria() && Sessao->GetPrintCarne());
  ASSERT_NE(Sessao->GetModeloPromissoria(), "cupom");
  Tform_venda tela;
  AbrirTela(tela);
  QTest::keyClick(&tela, Qt::Key_F5);  // a new DAV, sold by Ana
  QTest::keyClick(&tela, Qt::Key_F1);  // to João
  auto* grade = Achar<TGradeBalcao>(&tela, "gridBalcao");
  Lancar(grade, "1", "1");  // Arroz Tipo 1 5kg, 27,90
  Lancar(grade, "2", "3");  // Feijão Carioca 1kg, 3 x 8,99
  ASSERT_EQ(banco->Contar("venda_itens"), 2) << ::testing::PrintToString(dlg.Textos());
  int64_t venda = tela.GetVendaId();
  std::remove(Porta().c_str());

  dlg.Responder({false});  // "Reemprimir venda?"
  bool fechou = Fechar(tela, grade, [&](Tf_fechamento& f) {
    auto* prazos = Achar<QTableWidget>(&f, "gridPrazo");
    for (int i = 0; i < 4; ++i) TeclarNoFoco(Qt::Key_Down);
    ASSERT_EQ(prazos->item(prazos->currentRow(), 0)->text().left(18), "Crediário 30/60/90");
    TeclarNoFoco(Qt::Key_F6);  // the counter takes no payment: the summary
    ASSERT_EQ(Achar<QStackedWidget>(&f, "PageControl1")->currentIndex(), 2) << dlg.Ultimo();
    EXPECT_EQ(Achar<QTableWidget>(&f, "gridCrediario")->rowCount(), 3);
    GuardarImagem(&f, "impressoes_crediario_resumo");
    TeclarNoFoco(Qt::Key_F6);  // concluded, printed, closed
  });
  ASSERT_TRUE(fechou);
  ASSERT_EQ(VendasNaFila(), 1) << ::testing::PrintToString(dlg.Textos());
  TJsonObject fila = UltimaNaFila();
  EXPECT_EQ(fila.I("hibrido_id"), venda);
  EXPECT_EQ(fila.I("modelo_conversao_id"), 0);
  TJsonArray parcelas = fila.A("desdobramento");
  ASSERT_EQ(parcelas.Count(), 3);
  EXPECT_EQ(dlg.Textos(), std::vector<std::string>{"Reemprimir venda?"});

  // The DAV on the receipt printer, with the three instalments.
  auto t = Transcricao("dav_crediario");
  // (The store's legal name and messages are its own texts: the printer
  // wraps them.)
  VerificarTranscricao(t, cols, {"Term: ", "Loja Demonstração Comércio", "Trocas em até 30 dias"});
  EXPECT_EQ(Contar(t, "*** DAV ***"), 1);
  EXPECT_EQ(Contar(t, "Documento Auxiliar da Nota Fiscal"), 0);
  EXPECT_NE(LinhaCom(t, "Vendedor :Ana Souza"), "");
  EXPECT_NE(LinhaCom(t, "João da Silva"), "");
  EXPECT_NE(LinhaCom(t, "Crediário 30/60/90"), "");
  // The term's surcharge is what the totals add.
  EXPECT_TRUE(SemMarcas(LinhaCom(t, "Total Outros:")).ends_with(FormatFloat("#,##0.00", fila.F("total_outras_despesas"))));
  EXPECT_GT(fila.F("total_outras_despesas"), 0);
  int dados = Indice(t, "Dados Parcelamento");
  ASSERT_GE(dados, 0);
  std::vector<std::string> valores, vencimentos;
  for (int i = 0; i < parcelas.Count(); ++i) {
    TJsonObject p = parcelas.O(i);
    valores.push_back(FormatFloat("#,##0.00", p.F("valor")));
    std::string v = p.S("vencimento").substr(0, 10);  // yyyy-mm-dd
    vencimentos.push_back(v.substr(8, 2) + "/" + v.substr(5, 2) + "/" + v.substr(0, 4));
    // Number and due date on one line, the amount whole at its end or, on
    // a narrow printer, at the end of the next.
    int onde = Indice(t, p.S("documento") + " 00" + std::to_string(i + 1) + " " + vencimentos.back(), dados);
    ASSERT_GT(onde, dados) << vencimentos.back();
    std::string linha = SemMarcas(t[static_cast<size_t>(onde)]);
    if (!linha.ends_with(valores.back())) linha = SemMarcas(t[static_cast<size_t>(onde + 1)]);
    EXPECT_TRUE(linha.ends_with(valores.back())) << linha;
  }
  EXPECT_NE(LinhaCom(t, "[code128 B"), "");
  EXPECT_EQ(Contar(t, "[corte total]"), 1);

  // The notes and the booklet, each carrying the sale's instalments.
  auto pdfs = PdfsDaPasta(banco->Pasta().Arquivo("pdf"));
  EXPECT_EQ(pdfs.size(), 2u);
  std::string documento = parcelas.O(0).S("documento");
  std::string notas = TextoDoPdf("NOTA PROMISSÓRIA", "promissorias_crediario");
  ASSERT_NE(notas, "") << "no promissory notes among the PDFs";
  std::string carne = TextoDoPdf("Data Processamento", "carne_crediario");
  ASSERT_NE(carne, "") << "no booklet among the PDFs";
  for (int i = 0; i < 3; ++i) {
    std::string n = std::to_string(i + 1) + "/3";
    EXPECT_EQ(Ocorrencias(notas, "N: " + documento + " (" + n + ")"), 1) << n << "\n" << notas;
    EXPECT_GE(Ocorrencias(notas, valores[static_cast<size_t>(i)]), 1) << valores[static_cast<size_t>(i)];
    EXPECT_EQ(Ocorrencias(carne, n), 2) << n << "\n" << carne;
    EXPECT_GE(Ocorrencias(carne, vencimentos[static_cast<size_t>(i)]), 2) << vencimentos[static_cast<size_t>(i)];
    EXPECT_GE(Ocorrencias(carne, valores[static_cast<size_t>(i)]), 2) << valores[static_cast<size_t>(i)];
  }
  // The payee and the issuer of each note, whole.
  for (const std::string* texto : {&notas, &carne}) {
    EXPECT_EQ(Ocorrencias(*texto, "João da Silva"), 3);
    EXPECT_EQ(Ocorrencias(*texto, "Loja Demonstração Comércio de Roupas e Alimentos Ltda"), 3) << *texto;
  }
  dlg.Responder({true});
  tela.done(0);
}

class CaixaCartaoNfceGui : public ImpressoesGui {};

TEST_P(CaixaCartaoNfceGui, VendaNoCartaoSaiComNfceAutorizadaESeuCupom) {
  const int cols = GetParam();
  ASSERT_EQ(terminal.apelido, "CAIXA 01");
  banco->Executar("update financeiro_caixa set id = 77");
  Tform_venda tela;
  AbrirTela(tela);
  for (QChar c : QString("7891000000014")) QTest::keyClick(&tela, c.toLatin1());  // Arroz Tipo 1 5kg
  QTest::keyClick(&tela, Qt::Key_Return);
  ASSERT_EQ(banco->Contar("venda_itens"), 1) << ::testing::PrintToString(dlg.Textos());
  QTest::keyClick(&tela, Qt::Key_F1);  // to João
  std::remove(Porta().c_str());

  bool fechou = Fechar(tela, nullptr, [&](Tf_fechamento& f) {
    TeclarNoFoco(Qt::Key_F6);  // the cash term: on to the payment
    ASSERT_EQ(Achar<QStackedWidget>(&f, "PageControl1")->currentIndex(), 1);
    auto* formas = Achar<QListWidget>(&f, "ListBox1");
    TeclarNoFoco(Qt::Key_Down);  // credit card
    ASSERT_EQ(formas->currentRow(), 1);
    TeclarNoFoco(Qt::Key_Return);  // to its amount
    auto* bandeira = Achar<QComboBox>(&f, "cbCredito");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), bandeira);
    TeclarNoFoco(Qt::Key_Down);  // the first brand
    ASSERT_GE(bandeira->currentIndex(), 0);
    TeclarNoFoco(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Achar<QWidget>(&f, "ed_valorCredito"));
    Processar();  // the amount is selected on entry: the typing replaces it
    QTest::keyClicks(QApplication::focusWidget(), "27,90");
    TeclarNoFoco(Qt::Key_Return);  // to the button
    TeclarNoFoco(Qt::Key_Return);  // registered
    EXPECT_EQ(Achar<QTableWidget>(&f, "gridValores")->rowCount(), 1) << dlg.Ultimo();
    GuardarImagem(&f, "impressoes_cartao_pagamento");
    TeclarNoFoco(Qt::Key_F6);  // the summary
    ASSERT_EQ(Achar<QStackedWidget>(&f, "PageControl1")->currentIndex(), 2) << dlg.Ultimo();
    TeclarNoFoco(Qt::Key_F6);  // concluded, converted, issued, printed, closed
  });
  ASSERT_TRUE(fechou);
  ASSERT_EQ(VendasNaFila(), 2) << ::testing::PrintToString(dlg.Textos());
  TJsonObject copia = CopiaNaFila();
  EXPECT_EQ(copia.S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_EQ(DocumentosNaAutoridade(), 1);
  EXPECT_TRUE(dlg.Textos().empty()) << ::testing::PrintToString(dlg.Textos());
  std::string xml = Xml(copia);
  Guardar("nfce_cartao_" + std::to_string(cols) + ".xml", [&](std::ostream& o) { o << xml; });

  // The receipt of that document and no DAV.
  auto t = Transcricao("nfce_cartao");
  VerificarTranscricao(t, cols, {"Term: ", "Trocas em até 30 dias"});
  EXPECT_EQ(Contar(t, "*** DAV ***"), 0);
  int secao = 0;
  for (const std::string& texto :
       {std::string("Loja Demo"), std::string("Documento Auxiliar da Nota Fiscal"),
        std::string("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO"), std::string("Qtde. total de itens"),
        std::string("Cartão de Crédito"), std::string("Consulte pela Chave de Acesso em"),
        std::string("CONSUMIDOR NÃO IDENTIFICADO"), std::string("NFC-e nº 0000000"),
        std::string("Protocolo de Autorização:"), std::string("[qrcode " + Elemento(xml, "qrCode")),
        std::string("CLIENTE:(2)João da Silva"), std::string("[corte total]"), std::string("[corte parcial]")}) {
    int i = Indice(t, texto, secao);
    EXPECT_GE(i, 0) << texto;
    if (i >= 0) secao = i;
  }
  EXPECT_TRUE(SemMarcas(LinhaCom(t, "Qtde. total de itens")).ends_with("001"));
  std::string chave = Elemento(xml, "chNFe");
  EXPECT_NE(LinhaCom(t, chave.substr(0, 4) + " " + chave.substr(4, 4)), "") << chave;
  EXPECT_NE(SemMarcas(LinhaCom(t, "Protocolo de Autorização:")).find(Elemento(xml, "nProt")),
            std::string::npos);
  std::string recebido = Elemento(xml, "dhRecbto");  // yyyy-mm-ddThh:mm:ss-03:00
  ASSERT_GE(recebido.size(), 19u);
  EXPECT_NE(LinhaCom(t, "Data de Autorização"), "");
  EXPECT_NE(SemMarcas(LinhaCom(t, "Data de Autorização")).find(recebido.substr(8, 2) + "/" + recebido.substr(5, 2) + "/" +
                                                                 recebido.substr(0, 4) + " " + recebido.substr(11, 8)),
            std::string::npos);
  EXPECT_EQ(LinhaCom(t, "Pendente de autorização"), "");
  dlg.Responder({true});
  tela.done(0);
}

INSTANTIATE_TEST_SUITE_P(Colunas, BalcaoCrediarioGui, ::testing::Values(48, 32));
INSTANTIATE_TEST_SUITE_P(Colunas, CaixaCartaoNfceGui, ::testing::Values(48, 32));

}  // namespace
