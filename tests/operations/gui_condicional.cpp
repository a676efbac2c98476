// The conditional-sale screens driven by keys against the stand-in back
// end: the list's timed search and filters, the editing screen's item
// entry, removal and saving, and the give-back screen's scanning. With
// PDV_IMAGENS_GUI set to a folder, each screen is saved there as a PNG.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <filesystem>

#include "../sale/venda_fixture.h"
#include "caixa_fixture.h"
#include "controller.condicional.h"
#include "escpos_decodificador.h"
#include "frame.status.h"
#include "gui.segundoplano.h"
#include "gui_base.h"
#include "pdf_leitura.h"
#include "frame.cliente.localiza.h"
#include "uf_selecionaItensCondicional.h"
#include "view.condicional.criar.h"
#include "view.condicional.extorno.h"
#include "view.condicional.filtrar.h"
#include "view.condicional.h"

using namespace std::chrono_literals;
using devserver::json;

namespace {

QString Texto(QObject* raiz, const char* nome) { return Achar<QLabel>(raiz, nome)->text(); }

// Helpers for the conditional-sale screens on top of the till fixture: slow down a route, read the
// last body a route received, load a conditional as the editing screen takes it, and find grid
// cells by column title rather than by position.
class TelaCondicional : public TCaixaTeste {
 protected:
  void Demorar(const std::string& rota, int ms) {
    devserver::TFalha f;
    f.rota = rota;
    f.atrasoMs = ms;
    servidor->DefinirFalha(f);
  }
  // Gives a null value when the route was never called. Parsing runs with exceptions off, so a
  // body that is not JSON gives a discarded value instead of ending the test with an exception.
  json UltimoCorpo(const std::string& rota) {
    auto r = servidor->Recebidas(rota);
    return r.empty() ? json() : json::parse(r.back().corpo, nullptr, false);
  }
  // Loads the conditional through its controller, giving the object the editing screen is built
  // from. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
  TJsonObject Dados(int id) {
    TCondicional c;
    c.Id = id;
    EXPECT_TRUE(c.Carregar(false));
    return c.Dados;
  }
  // Reads through the view's own model, so the row number is the one on screen, also after the
  // operator has sorted the grid.
  static QString Celula(QTableView* g, int linha, int coluna, int papel = Qt::DisplayRole) {
    return g->model()->index(linha, coluna).data(papel).toString();
  }
  // Walks the model's columns, so a hidden column is found too. Gives -1 for an unknown title; an
  // index made from that is invalid and reads as empty text.
  static int Coluna(QTableView* g, const QString& titulo) {
    for (int c = 0; c < g->model()->columnCount(); ++c)
      if (g->model()->headerData(c, Qt::Horizontal).toString() == titulo) return c;
    return -1;
  }
};

}  // namespace

// One search 750 ms after showing, with the screen's filters; "andamento"
// in red; "Faturado" fills the closing dates with today, "Cancelado"
// empties them; a change of the salesperson text searches again.
TEST_F(TelaCondicional, ListaPesquisaSozinhaEFiltra) {
  Tfrm_CondicionalFIltrar tela;
  // Taken before the screen is shown, so the time measured includes the whole delay before the
  // first search.
  auto inicio = std::chrono::steady_clock::now();
  Mostrar(&tela);
  // Both conditions are needed. The screen is not busy before its timer fires, so that test alone
  // would pass at once; the server counts a request before its answer has reached the grid, so the
  // count alone would be too early.
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 1 && !tela.Ocupado(); }, 5s));
  // The bound is 50 ms under the 750 ms delay, to leave room for the timer's precision.
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, 700ms);
  json corpo = UltimoCorpo("condicional/listar");
  EXPECT_EQ(corpo["status"], json({"pendente", "andamento"}));
  EXPECT_EQ(corpo["tipo_operacao"], json({"1"}));
  EXPECT_EQ(corpo["length"], 75);
  EXPECT_EQ(corpo["empresa"], json({"1"}));
  EXPECT_FALSE(corpo.contains("conclusao_inicial"));
  auto* grade = Achar<QTableView>(&tela, "DBGrid1");
  ASSERT_EQ(grade->model()->rowCount(), 2);
  int status = Coluna(grade, "Status");
  EXPECT_EQ(Celula(grade, 0, status), "andamento");
  EXPECT_EQ(grade->model()->index(0, status).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  // No colour of its own means that the cell is drawn in the grid's default colour.
  EXPECT_FALSE(grade->model()->index(1, status).data(Qt::ForegroundRole).isValid());
  EXPECT_EQ(Texto(&tela, "lRegistroEncontado"), "Registro(s) Encontrado(s):2");
  // The two rows listed add up to 39,90 + 107,70 = 147,60, shown with the session's own number
  // mask.
  EXPECT_EQ(Texto(&tela, "lTotalPendente").toStdString(),
            "Total Pendente(s):" + FormatFloat(Sessao->GetMascaraTotalizador(true), 39.9 + 107.7));
  EXPECT_TRUE(grade->isColumnHidden(Coluna(grade, "Conclusão")));
  GuardarImagem(&tela, "condicional_lista");
  // Longer than the 750 ms delay: a timer that repeated would have caused a second search by now.
  Processar(900ms);
  EXPECT_EQ(servidor->Contar("condicional/listar"), 1);

  auto* combo = Achar<TFrame2>(&tela, "Frame2_1")->Combo();
  auto* inicial = Achar<QLineEdit>(&tela, "ed_conclusao_inicial");
  auto* final = Achar<QLineEdit>(&tela, "ed_conclusao_final");
  // Position 2 of the status filter is "Faturado" and position 1, used further down, is
  // "Cancelado". Changing the choice starts the search by itself, with no key pressed.
  combo->setCurrentIndex(2);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 2 && !tela.Ocupado(); }, 5s));
  std::string hoje = FormatDateTime("dd/mm/yyyy", Date());
  EXPECT_EQ(inicial->text().toStdString(), hoje);
  EXPECT_EQ(final->text().toStdString(), hoje);
  EXPECT_TRUE(inicial->isEnabled());
  // The field shows the date as dd/mm/yyyy, but the request carries it as yyyy-mm-dd.
  EXPECT_EQ(UltimoCorpo("condicional/listar")["conclusao_inicial"], FormatDateTime("yyyy-mm-dd", Date()));
  EXPECT_FALSE(grade->isColumnHidden(Coluna(grade, "Conclusão")));
  combo->setCurrentIndex(1);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 3 && !tela.Ocupado(); }, 5s));
  EXPECT_EQ(inicial->text(), "");
  EXPECT_FALSE(final->isEnabled());
  // With the dates emptied the key is left out of the body altogether, not sent as an empty text.
  EXPECT_FALSE(UltimoCorpo("condicional/listar").contains("conclusao_final"));
  EXPECT_EQ(UltimoCorpo("condicional/listar")["status"], json({"cancelado"}));

  Digitar(Achar<QLineEdit>(&tela, "edt_vendedor"), "a");
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 4 && !tela.Ocupado(); }, 5s));
  EXPECT_EQ(UltimoCorpo("condicional/listar")["nome_vendedor"], "a");
}

// Every action of the list has its key, told on its button, and runs from
// the customer filter where the focus sits: cancel, print, give back and
// the list report, each on the selected conditional.
TEST_F(TelaCondicional, ListaAcoesPeloTeclado) {
  // Sends the reports to a folder of the test as PDF files; the F10 case below counts them there.
  GravarConfIni("default_print", "pasta_pdf", "pdf");
  Tfrm_CondicionalFIltrar tela;
  Mostrar(&tela);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 1 && !tela.Ocupado(); }, 5s));
  // One row for each action: the key, its button and caption, the answers to prepare before the
  // key, and the effect that proves it ran. F8 needs a reason as text, and F6 a No for the
  // question it asks.
  const struct {
    int tecla;
    const char* botao;
    const char* legenda;
    std::function<void()> preparar;
    std::function<bool()> aconteceu;
  } casos[] = {
      {Qt::Key_F8, "b_Inativar", "Inativar (F8)", [&] { dialogos.ResponderTexto(std::string("desistiu")); },
       [&] { return servidor->Contar("condicional/{id}", "DELETE") == 1; }},
      {Qt::Key_F9, "b_localizar1", "Imprimir (F9)", [] {},
       [&] { return servidor->Contar("condicional/report/{id}") == 1; }},
      {Qt::Key_F6, "b_localizar2", "Devolver (F6)", [&] { dialogos.Responder({false}); },
       [&] { return dialogos.ModaisAbertos() == std::vector<std::string>{"Tf_condicionalExtorno"}; }},
      {Qt::Key_F10, "b_localizar3", "Relatorio (F10)", [] {},
       [&] { return PdfsDaPasta(banco->Pasta().Arquivo("pdf")).size() == 1; }},
  };
  // The cases share one screen and one server. That works because each looks for an effect of its
  // own: a DELETE, a report request, an opened window or a PDF file.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.legenda);
    EXPECT_EQ(Achar<QAbstractButton>(&tela, c.botao)->text(), c.legenda);
    auto* nome = Achar<QLineEdit>(&tela, "edt_nome");
    // An action may leave the focus elsewhere, so it goes back to the filter each time. The key is
    // then sent to whatever has the focus, as when an operator types.
    nome->setFocus();
    c.preparar();
    TeclarNoFoco(c.tecla);
    EXPECT_TRUE(ProcessarAte([&] { return c.aconteceu() && !tela.Ocupado(); }, 5s));
  }
  // Nothing was selected by hand, so the action applied to the first row listed, conditional 348.
  EXPECT_EQ(servidor->Recebidas("condicional/{id}").at(0).caminho, "/api/v1/condicional/348");
  // A question without a prepared answer would be counted here, so this catches an unexpected one.
  EXPECT_EQ(dialogos.PerguntasSemResposta(), 0);
}

// A conditional whose server id does not fit in 32 bits is printed and
// cancelled under its own id, never another one's.
TEST_F(TelaCondicional, IdGrandeDoServidorEnderecaAMesmaCondicional) {
  // The id is 4294967296 + 345. Cut to 32 bits it would become 345, which is another conditional
  // of this back end, so a truncated id would act on the wrong record and not merely fail.
  const json linha = {{"nomeresumido", "Loja"},      {"id", 4294967641LL},    {"status", "pendente"},
                      {"total_pendente", 10},        {"total_vendido", 0},    {"cli_nome", "João"},
                      {"vend_nome", "Vendedor"},     {"data_emissao", "2027-01-04 10:00:00"},
                      {"data_conclusao", nullptr},   {"dataatualizacao", nullptr},
                      {"n_operacao", "Condicional"}, {"old_id", 0},           {"n_operador", "caixa"},
                      {"dias", 0}};
  devserver::TFalha f;
  f.rota = "condicional/listar";
  // With status 200 the fault object serves as a prepared normal answer that replaces the server's
  // own list.
  f.status = 200;
  f.corpo = json{{"resultado", json::array({linha})}}.dump();
  servidor->DefinirFalha(f);
  Tfrm_CondicionalFIltrar tela;
  Mostrar(&tela);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 1 && !tela.Ocupado(); }, 5s));
  auto* nome = Achar<QLineEdit>(&tela, "edt_nome");
  nome->setFocus();
  TeclarNoFoco(Qt::Key_F9);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/report/{id}") == 1 && !tela.Ocupado(); }, 5s));
  // The full path is compared because the route name alone would match any id.
  EXPECT_EQ(servidor->Recebidas("condicional/report/{id}").at(0).caminho, "/api/v1/condicional/report/4294967641");
  nome->setFocus();
  dialogos.ResponderTexto(std::string("desistiu"));
  TeclarNoFoco(Qt::Key_F8);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/{id}", "DELETE") == 1 && !tela.Ocupado(); }, 5s));
  EXPECT_EQ(servidor->Recebidas("condicional/{id}").at(0).caminho, "/api/v1/condicional/4294967641");
}

// At the screen's width the columns up to "Total Vendido" are in view, with
// and without the closing date's column.
TEST_F(TelaCondicional, ListaMostraOTotalVendidoSemRolar) {
  Tfrm_CondicionalFIltrar tela;
  Mostrar(&tela);
  // The test only means something at this width, so a change of the default size has to fail here
  // first.
  ASSERT_EQ(tela.width(), 1100);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 1 && !tela.Ocupado(); }, 5s));
  auto* grade = Achar<QTableView>(&tela, "DBGrid1");
  // In view means that the column's left edge is not scrolled out and its right edge ends within
  // the viewport. Positions are relative to the viewport, so a column scrolled off to the left has
  // a negative one.
  auto emVista = [&] {
    QHeaderView* h = grade->horizontalHeader();
    int c = Coluna(grade, "Total Vendido");
    return h->sectionViewportPosition(c) >= 0 &&
           h->sectionViewportPosition(c) + h->sectionSize(c) <= grade->viewport()->width();
  };
  EXPECT_TRUE(emVista());
  // This filter brings in the "Conclusão" column, which needs room of its own and is the harder
  // case for the width.
  Achar<TFrame2>(&tela, "Frame2_1")->Combo()->setCurrentIndex(2);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 2 && !tela.Ocupado(); }, 5s));
  ASSERT_FALSE(grade->isColumnHidden(Coluna(grade, "Conclusão")));
  EXPECT_TRUE(emVista());
  GuardarImagem(&tela, "condicional_lista_faturados");
}

// "Andamento" written otherwise stays black.
TEST_F(TelaCondicional, SoAndamentoMinusculoEmVermelho) {
  devserver::TFalha f;
  f.rota = "condicional/listar";
  f.status = 200;
  // Three near matches: a capital letter, a leading blank and the exact word. Only the last may be
  // coloured, so the comparison must neither trim nor ignore case.
  f.corpo = R"({"resultado":[{"id":1,"status":"Andamento","total_pendente":1.00005},{"id":2,"status":" andamento"},)"
            R"({"id":3,"status":"andamento","total_pendente":2.00005}]})";
  servidor->DefinirFalha(f);
  Tfrm_CondicionalFIltrar tela;
  Mostrar(&tela);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 1 && !tela.Ocupado(); }, 5s));
  auto* grade = Achar<QTableView>(&tela, "DBGrid1");
  int status = Coluna(grade, "Status");
  ASSERT_EQ(grade->model()->rowCount(), 3);
  EXPECT_FALSE(grade->model()->index(0, status).data(Qt::ForegroundRole).isValid());
  EXPECT_FALSE(grade->model()->index(1, status).data(Qt::ForegroundRole).isValid());
  EXPECT_TRUE(grade->model()->index(2, status).data(Qt::ForegroundRole).isValid());
}

// "Relatorio" prints the rows as the grid shows them, sorted by the
// operator: headers, one line per conditional with its pending value, the
// total, the operator and the page at the foot; off while a search runs.
TEST_F(TelaCondicional, RelatorioDaListaNaOrdemDaGrade) {
  // The printed text is read back with external PDF tools. Without them the test is skipped and
  // does not fail.
  if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils (pdftotext) não instalado";
  GravarConfIni("default_print", "pasta_pdf", "pdf");
  Tfrm_CondicionalFIltrar tela;
  Mostrar(&tela);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 1 && !tela.Ocupado(); }, 5s));
  auto* grade = Achar<QTableView>(&tela, "DBGrid1");
  auto* relatorio = Achar<QToolButton>(&tela, "b_localizar3");
  ASSERT_EQ(grade->model()->rowCount(), 2);
  Demorar("condicional/listar", 400);
  bool desligadoNaBusca = false;
  // The answer takes 400 ms, so at 200 ms the search is halfway. The timer fires while
  // ProcessarAte below runs the event loop and notes whether the button was off at that moment.
  QTimer::singleShot(200, &tela, [&] { desligadoNaBusca = tela.Ocupado() && !relatorio->isEnabled(); });
  Tecla(grade, Qt::Key_F4);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 2 && !tela.Ocupado(); }, 5s));
  EXPECT_TRUE(desligadoNaBusca);
  ASSERT_TRUE(relatorio->isEnabled());
  // The server lists 348 first; a click on the title sorts by number.
  QHeaderView* titulos = grade->horizontalHeader();
  int documento = Coluna(grade, "Documento");
  // Clicks 10 pixels inside the title, clear of the left border where a drag would resize the
  // column.
  QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                    QPoint(titulos->sectionViewportPosition(documento) + 10, titulos->height() / 2));
  ASSERT_EQ(Celula(grade, 0, documento), "345");
  QTest::mouseClick(relatorio, Qt::LeftButton);

  auto pdfs = PdfsDaPasta(banco->Pasta().Arquivo("pdf"));
  // One file also proves that the F4 search and the click on the title printed nothing.
  ASSERT_EQ(pdfs.size(), 1u);
  if (const char* guardar = std::getenv("PDV_IMAGENS_GUI"))
    std::filesystem::copy_file(pdfs[0], std::string(guardar) + "/condicional_relatorio.pdf",
                               std::filesystem::copy_options::overwrite_existing);
  std::string texto = TextoPdf(pdfs[0]);
  EXPECT_EQ(Ocorrencias(texto, "Lista de Condicionais"), 1) << texto;
  // Gives the whole printed line holding the first occurrence of a text, or an empty string if it
  // is absent. On the first line no line break is found before it, so it starts at 0; otherwise it
  // starts one past the break.
  auto linha = [&](const std::string& contem) {
    size_t p = texto.find(contem);
    if (p == std::string::npos) return std::string();
    size_t inicio = texto.rfind('\n', p);
    inicio = inicio == std::string::npos ? 0 : inicio + 1;
    return texto.substr(inicio, texto.find('\n', p) - inicio);
  };
  // True when the parts occur from left to right. Each search starts after the previous match, so
  // the width of the gaps between columns does not matter and an earlier column cannot satisfy a
  // later part.
  auto emOrdem = [](const std::string& l, std::vector<std::string> partes) {
    size_t p = 0;
    for (const std::string& parte : partes) {
      p = l.find(parte, p);
      if (p == std::string::npos) return false;
      p += parte.size();
    }
    return true;
  };
  EXPECT_TRUE(emOrdem(linha("Emissão"), {"Emissão", "Doc.", "Cliente", "Vendedor", "Unidade", "Status", "Valor"}))
      << texto;
  const std::string mascara = Sessao->GetMascaraTotalizador(true);
  const struct {
    const char* doc;
    const char* cliente;
    const char* status;
    double pendente;
  } esperadas[] = {{"345", "João da Silva", "pendente", 107.7}, {"348", "Comercial Exemplo Ltda", "andamento", 39.9}};
  size_t anterior = 0;
  for (int i = 0; i < 2; ++i) {
    std::string l = linha(esperadas[i].cliente);
    // The first ten characters are the date dd/mm/yyyy without the time, which is what the
    // report's line is checked for.
    std::string emissao = Celula(grade, i, Coluna(grade, "Emissão")).left(10).toStdString();
    EXPECT_TRUE(emOrdem(l, {emissao, esperadas[i].doc, esperadas[i].cliente, "Ana Souza", "Matriz Centro",
                            esperadas[i].status, FormatFloat(mascara, esperadas[i].pendente)}))
        << l;
    // The position of each customer must be greater than the last one, so the report has to follow
    // the sorted grid (345, 348) and not the server's order (348, 345).
    EXPECT_GT(texto.find(esperadas[i].cliente), anterior) << "in the grid's order";
    anterior = texto.find(esperadas[i].cliente);
  }
  EXPECT_TRUE(emOrdem(linha("Total Pendente :"), {"Total Pendente :", FormatFloat(mascara, 147.6)})) << texto;
  EXPECT_NE(texto.find("usuario : Maria Operadora " + FormatDateTime("dd/mm/yyyy", Date())), std::string::npos);
  EXPECT_NE(texto.find("www.talmera.com.br"), std::string::npos);
  EXPECT_NE(texto.find("Pagina 1/1"), std::string::npos);
}

// A list longer than a page: the column heads and the foot on every page,
// the page of the pages, the total once at the end.
TEST_F(TelaCondicional, RelatorioDaListaEmVariasPaginas) {
  if (!FerramentasPdfInstaladas()) GTEST_SKIP() << "poppler-utils (pdftotext) não instalado";
  GravarConfIni("default_print", "pasta_pdf", "pdf");
  json linhas = json::array();
  // Sixty rows of 10 each: enough to run onto a second page, with a total of 60 x 10 = 600 that is
  // easy to check.
  for (int i = 1; i <= 60; ++i)
    linhas.push_back({{"id", 1000 + i}, {"status", "pendente"}, {"cli_nome", "Cliente " + std::to_string(i)},
                      {"total_pendente", 10}});
  devserver::TFalha f;
  f.rota = "condicional/listar";
  f.status = 200;
  f.corpo = json({{"resultado", linhas}}).dump();
  servidor->DefinirFalha(f);
  Tfrm_CondicionalFIltrar tela;
  Mostrar(&tela);
  ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("condicional/listar") == 1 && !tela.Ocupado(); }, 5s));
  QTest::mouseClick(Achar<QToolButton>(&tela, "b_localizar3"), Qt::LeftButton);
  auto pdfs = PdfsDaPasta(banco->Pasta().Arquivo("pdf"));
  ASSERT_EQ(pdfs.size(), 1u);
  // Must hold before the text is split below: with a single page there might be no page break to
  // find.
  ASSERT_EQ(PaginasPdf(pdfs[0]), 2);
  std::string texto = TextoPdf(pdfs[0]);
  // pdftotext ends each page with a form feed, so this is the text from the first page break on.
  std::string segunda = texto.substr(texto.find('\f'));
  EXPECT_NE(texto.find("Pagina 1/2"), std::string::npos);
  EXPECT_NE(segunda.find("Pagina 2/2"), std::string::npos);
  // The rows carry no salesperson, so the word can only come from the column heads, once on each
  // page. The report's title, checked last, appears on the first page only.
  EXPECT_EQ(Ocorrencias(texto, "Vendedor"), 2);
  EXPECT_EQ(Ocorrencias(texto, "usuario : Maria Operadora"), 2);
  EXPECT_EQ(Ocorrencias(texto, "Total Pendente :"), 1);
  EXPECT_NE(segunda.find(FormatFloat(Sessao->GetMascaraTotalizador(true), 600)), std::string::npos);
  EXPECT_NE(segunda.find("Cliente 60"), std::string::npos);
  EXPECT_EQ(Ocorrencias(texto, "Lista de Condicionais"), 1);
}

// Codes typed into the editing screen: one match is added and selected
// last; candidates go to the grade pick (Esc adds nothing); Delete in the
// code edit removes nothing; F6 pressed twice while the server is slow
// saves once and prints the receipt.
TEST_F(TelaCondicional, EdicaoPeloTeclado) {
  Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn")).Put("modelo", "1");
  // Conditional 345 starts with three pending items of one piece each, which is why the rows and
  // the piece counter both go from 3 to 4 with the first code.
  Tf_condicional tela(Dados(345));
  Mostrar(&tela);
  auto* codigo = Achar<QLineEdit>(&tela, "ed_ProdutoID");
  auto* pendentes = Achar<QTableView>(&tela, "DBGrid1");
  EXPECT_TRUE(codigo->hasFocus());
  EXPECT_EQ(tela.windowTitle(), "Talmera : Condicional ");
  EXPECT_EQ(Achar<QLineEdit>(&tela, "ed_cliente")->text(), "000002 João da Silva");
  EXPECT_EQ(Achar<QLineEdit>(&tela, "ed_pecas")->text(), "3");
  GuardarImagem(&tela, "condicional_edicao");

  Digitar(codigo, "7891001001041");
  Tecla(codigo, Qt::Key_Return);
  ASSERT_TRUE(ProcessarAte([&] { return pendentes->model()->rowCount() == 4 && !tela.Ocupado(); }, 5s));
  // Rows count from 0, so row 3 is the fourth and newest one.
  EXPECT_EQ(pendentes->currentIndex().row(), 3);
  EXPECT_EQ(Achar<QLineEdit>(&tela, "ed_pecas")->text(), "4");
  EXPECT_EQ(codigo->text(), "");

  // Two candidates or more: the pick; abandoned, nothing is added.
  int escolhas = 0;
  // Captured by reference in the handler below. While they are empty the pick counts as abandoned;
  // filling them later makes the same handler choose.
  std::string produto, grade;
  dialogos.AoAbrir(kTelaCondicionalGrade, [&](const TJsonObject& a) {
    ++escolhas;
    EXPECT_EQ(a.Ler("itens").AsArray().Count(), 4);
    // The choice comes back through two fields of the shared session, so they are written while
    // holding its lock.
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = produto;
    Sessao->RetornoComplemento = grade;
  });
  Digitar(codigo, "7891000001004");
  Tecla(codigo, Qt::Key_Return);
  ASSERT_TRUE(ProcessarAte([&] { return escolhas == 1 && !tela.Ocupado(); }, 5s))
      << dialogos.Ultimo();
  EXPECT_EQ(pendentes->model()->rowCount(), 4);
  // After an abandoned pick the code stays in the field, so a single Enter below repeats the
  // search without typing it again.
  EXPECT_EQ(codigo->text(), "7891000001004");
  produto = "100";
  grade = "3";
  Tecla(codigo, Qt::Key_Return);
  ASSERT_TRUE(ProcessarAte([&] { return pendentes->model()->rowCount() == 5 && !tela.Ocupado(); }, 5s));
  // The chosen product 100 and grade 3 are looked up again by id. The last request is taken
  // because earlier searches may have used the same route.
  EXPECT_EQ(servidor->Recebidas("condicional/{id}/item/{codigo}/search/{grade}").back().caminho,
            "/api/v1/condicional/345/item/100/search/3");

  codigo->setFocus();
  // In the code field Delete is a plain editing key. The 100 ms that follow give a wrongly sent
  // removal time to reach the server before the count.
  Tecla(codigo, Qt::Key_Delete);
  Processar(100ms);
  EXPECT_EQ(servidor->Contar("condicional/{id}/item/{item}"), 0);

  Achar<QPlainTextEdit>(&tela, "mmObservacao")->setPlainText("Volta sexta");
  // The slow answer keeps the save open while F6 is pressed again. One PUT in the count below
  // means that the second key was ignored.
  Demorar("condicional/{id}", 400);
  dialogos.Responder({false});
  Tecla(codigo, Qt::Key_F6);
  Tecla(codigo, Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 5s));
  EXPECT_EQ(servidor->Contar("condicional/{id}", "PUT"), 1);
  EXPECT_EQ(UltimoCorpo("condicional/{id}")["observacao"], "Volta sexta");
  std::string tudo;
  // The printer file mixes text with control bytes, so it is decoded to lines before the headings
  // are searched.
  for (const auto& l : DecodificarEscPos(banco->Pasta().Ler("impressora.prn"))) tudo += l + "\n";
  size_t p = tudo.find("I T E N S   P E N D E N T E S"), d = tudo.find("I T E N S   D E V O L V I D O S"),
         f = tudo.find("I T E N S   F A T U R A D O"), b = tudo.find("000000000345");
  // A heading that is missing gives npos, the largest size_t. The chain p < d < f < b therefore
  // fails by itself when d or f is missing, and only p and b need a check of their own.
  ASSERT_NE(p, std::string::npos) << tudo;
  EXPECT_LT(p, d);
  EXPECT_LT(d, f);
  EXPECT_LT(f, b);
  EXPECT_NE(b, std::string::npos);
}

// A click on the invoiced list's "Venda ID" reprints that sale's DAV; a
// click on another column prints nothing; "Cancelar" (F7) closes without
// saving.
TEST_F(TelaCondicional, VendaIdDosFaturadosReimprime) {
  std::string porta = banco->Pasta().Arquivo("impressora.prn");
  // The receipt goes straight to the port, here a file, so that the reprinted sale can be read
  // back below.
  Sessao->ConfigImpressora.Put("porta", porta).Put("modelo", "1").Put("printDireto", true).Put("printModelo", 0);
  Tf_condicional tela(Dados(345));
  Mostrar(&tela);
  Achar<QTabWidget>(&tela, "PageControl1")->setCurrentIndex(2);
  auto* faturados = Achar<QTableView>(&tela, "DBGrid3");
  ASSERT_EQ(faturados->model()->rowCount(), 1);
  int vendaId = Coluna(faturados, "Venda ID");
  ASSERT_EQ(Celula(faturados, 0, vendaId), "9201");
  // Clicks the middle of a cell of the first row. The click goes to the viewport, since that is
  // the widget on which a Qt table receives mouse events for its cells.
  auto clicar = [&](int coluna) {
    QRect celula = faturados->visualRect(faturados->model()->index(0, coluna));
    QTest::mouseClick(faturados->viewport(), Qt::LeftButton, {}, celula.center());
  };
  // The other columns are clicked first, while the count of report requests must still be 0. After
  // the click on the sale id that count could no longer show it.
  for (int c = 0; c < faturados->model()->columnCount(); ++c)
    if (c != vendaId) clicar(c);
  Processar(100ms);
  EXPECT_EQ(servidor->Contar("vendas/{id}/report"), 0);
  dialogos.Responder({false});
  clicar(vendaId);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.Ocupado() && servidor->Contar("vendas/{id}/report") == 1; }, 5s));
  // The id in the path is the sale's, 9201, as shown in the cell, and not that of conditional 345.
  EXPECT_EQ(servidor->Recebidas("vendas/{id}/report").at(0).caminho, "/api/v1/vendas/9201/report");
  std::string impresso;
  for (const auto& l : DecodificarEscPos(banco->Pasta().Ler("impressora.prn"))) impresso += l + "\n";
  for (const char* esperado : {"*** DAV ***", "N. DAV:55", "Arroz Tipo 1 5kg", "Total Venda:"})
    EXPECT_NE(impresso.find(esperado), std::string::npos) << esperado << "\n" << impresso;

  // Changes the remark first, so there is something to save and the absence of a PUT really shows
  // that F7 discards it.
  Achar<QPlainTextEdit>(&tela, "mmObservacao")->setPlainText("não gravar");
  TeclarNoFoco(Qt::Key_F7);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 5s));
  EXPECT_EQ(servidor->Contar("condicional/{id}", "PUT"), 0);
}

// Delete on the pending list asks, then the reason, and shows the reply.
TEST_F(TelaCondicional, RemocaoNaListaDePendentes) {
  Tf_condicional tela(Dados(345));
  Mostrar(&tela);
  auto* pendentes = Achar<QTableView>(&tela, "DBGrid1");
  // The same key edits text in the code field, so the list needs the focus for Delete to mean
  // removal.
  pendentes->setFocus();
  // The pending items are 32, 33 and 34 in this order, so row 1 is item 33, the id expected in the
  // path below.
  pendentes->setCurrentIndex(pendentes->model()->index(1, 0));
  // The answers are prepared before the key: Yes to the question, then the text given as the
  // reason.
  dialogos.Responder({true});
  dialogos.ResponderTexto(std::string("desistiu"));
  Tecla(pendentes, Qt::Key_Delete);
  ASSERT_TRUE(ProcessarAte([&] { return pendentes->model()->rowCount() == 2 && !tela.Ocupado(); }, 5s));
  EXPECT_EQ(servidor->Recebidas("condicional/{id}/item/{item}").at(0).caminho, "/api/v1/condicional/345/item/33");
  EXPECT_EQ(dialogos.Textos().at(0), "Deletar Registro?");
}

// "00100" marks the shirt's pending rows in turn, then "Produto não
// localizado"; "Devolver" sends the marked ids, which are then not offered
// for invoicing.
TEST_F(TelaCondicional, DevolucaoPorLeitura) {
  Tf_condicionalExtorno tela;
  tela.CarregarCondicional("345");
  Mostrar(&tela);
  auto* codigo = Achar<QLineEdit>(&tela, "ed_codigo");
  EXPECT_TRUE(codigo->hasFocus());
  const std::string q = Sessao->GetMascaraQuantidade();
  // The same code is read twice. Each reading has to mark the next row not yet marked, so the
  // quantity goes to 1 and then 2, and the field is emptied for the next reading.
  for (int vez = 1; vez <= 2; ++vez) {
    Digitar(codigo, "00100");
    Tecla(codigo, Qt::Key_Return);
    EXPECT_EQ(codigo->text(), "");
    EXPECT_DOUBLE_EQ(tela.QuantidadeSelecionada, vez);
  }
  // Of the three pending pieces two are marked and one remains. The two labels are two parts of
  // the same total.
  EXPECT_EQ(Texto(&tela, "lblSelecionado").toStdString(), "Total Itens Seleciona: " + FormatFloat(q, 2));
  EXPECT_EQ(Texto(&tela, "lblPendente").toStdString(), "Total Itens Pendente: " + FormatFloat(q, 1));
  GuardarImagem(&tela, "condicional_devolucao");
  Digitar(codigo, "00100");
  Tecla(codigo, Qt::Key_Return);
  EXPECT_EQ(dialogos.Ultimo(), "Produto não localizado");
  // The refused code stays in the field but selected, so the next reading replaces it instead of
  // adding to it.
  EXPECT_EQ(codigo->selectedText(), "00100");
  EXPECT_DOUBLE_EQ(tela.QuantidadeSelecionada, 2);

  // Unticking a marked row takes its quantity off.
  auto* grade = Achar<QTableView>(&tela, "DBGrid1");
  // Column 0 holds the check box. Setting its state on the model does what a click on the box
  // does, and the quantity goes from 2 to 1.
  grade->model()->setData(grade->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_DOUBLE_EQ(tela.QuantidadeSelecionada, 1);
  // Ticked again so that F6 sends both rows.
  grade->model()->setData(grade->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);

  TeclarNoFoco(Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 5s));
  // The text is compared as it is: the JSON library writes object keys in alphabetical order, so
  // the result is stable, and the ids must come in the grid's order.
  EXPECT_EQ(UltimoCorpo("condicional/devolve").dump(), R"({"condicional_id":345,"itens":[{"id":32},{"id":33}]})");
  TCondicional c;
  c.Id = 345;
  // Asks again for what can still be invoiced: 32 and 33 were given back, so 34 alone is left of
  // the three.
  ASSERT_TRUE(c.CarregarItensFaturar());
  ASSERT_EQ(c.Dados.A("itens").Count(), 1);
  EXPECT_EQ(c.Dados.A("itens").O(0).I("condicional_item_id"), 34);
}

// Nothing starts before the operation is chosen, nor without a channel;
// then F6 creates the conditional and opens its editing screen.
TEST_F(TelaCondicional, CriacaoPedeOperacaoECanal) {
  // Adds the tables and terminal columns that this screen reads. One of the three channels is
  // inactive so that the combo can be shown to leave it out, and the terminal's price table 1 is
  // the one expected in the request.
  banco->Executar(
      "create table canais_vendas (hibrido_id integer primary key autoincrement, id integer, descricao text, ativo text);"
      "insert into canais_vendas (id, descricao, ativo) values (1, 'Loja física', 'true'), (2, 'WhatsApp', 'true'),"
      " (3, 'Telefone', 'false');"
      "create table tabela_preco (hibrido_id integer primary key autoincrement, id integer, descricao text, ativo text);"
      "insert into tabela_preco (id, descricao, ativo) values (1, 'Varejo', 'true');"
      "alter table zub_pdv add column tabela_preco_id integer; update zub_pdv set tabela_preco_id = 1;"
      "alter table zub_pdv add column produtos_armazenamento_id integer;");
  std::string dados;
  // Records what the editing screen would be opened with. It is kept as text so that it can be
  // checked after the handler has returned.
  dialogos.AoAbrir(kTelaCondicional, [&](const TJsonObject& a) { dados = a.Ler("dados").Stringify(); });
  TfrmCondicionalCriar tela;
  Mostrar(&tela);
  // No operation is chosen yet, so F6 must do nothing, not even show a message, and Esc must not
  // close the screen.
  Tecla(&tela, Qt::Key_F6);
  Tecla(&tela, Qt::Key_Escape);
  Processar(100ms);
  EXPECT_TRUE(tela.isVisible());
  EXPECT_TRUE(dialogos.Textos().empty());

  auto* botao = Achar<QPushButton>(&tela, "btCondicional");
  ASSERT_TRUE(botao->hasFocus());
  Tecla(botao, Qt::Key_Return);
  auto* canal = Achar<QComboBox>(&tela, "cbCanal");
  EXPECT_TRUE(canal->hasFocus());
  // The prompt in position 0 plus the two active channels; "Telefone" is inactive and does not
  // appear.
  ASSERT_EQ(canal->count(), 3);
  EXPECT_EQ(canal->itemText(0), "Defina Canal de Vendas");
  EXPECT_EQ(canal->itemText(2), "WhatsApp");
  EXPECT_EQ(Achar<QLineEdit>(&tela, "edtDataEntrega")->text().toStdString(), FormatDateTime("dd/mm/yyyy", Date() + 7));
  GuardarImagem(&tela, "condicional_criar");
  // The combo still stands on the prompt, which counts as no channel, so the message comes and
  // nothing is sent.
  Tecla(canal, Qt::Key_F6);
  EXPECT_EQ(dialogos.Ultimo(), "Canal de Vendas não informado");
  EXPECT_EQ(servidor->Contar("condicional/criar"), 0);

  canal->setCurrentIndex(2);
  // The code is set without Enter, so the customer has not been confirmed by key when F6 is
  // pressed, and the request must still carry customer 3.
  Achar<TframePessoaGet>(&tela, "frame_Cliente")->CampoCodigo()->setText("3");
  Tecla(canal, Qt::Key_F6);
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 5s));
  json corpo = UltimoCorpo("condicional/criar");
  EXPECT_EQ(corpo["tipo_operacao"], 1);
  EXPECT_EQ(corpo["canal_venda_id"], 2);
  EXPECT_EQ(corpo["cliente_id"], 3);
  EXPECT_EQ(corpo["tabela_preco_id"], 1);
  // The editing screen was opened with the conditional just created: its customer is the one
  // entered here.
  EXPECT_EQ(TJsonObject::Parse(dados).I("cliente_id"), 3);
}

namespace {

// Uses the sale fixture in place of the till one, because these items go into a sale. The base is
// set up first, since the till is opened in the store it prepares.
class TelaFaturar : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    AbrirCaixa();
  }
};

}  // namespace

// Every item ticked at first; unticking one takes its quantity off the
// counters; F6 inserts the ticked ones once after its wait and closes,
// whatever is pressed meanwhile.
TEST_F(TelaFaturar, SelecaoMarcaEConfirmaUmaVez) {
  int64_t venda = std::stoll(NovaVenda({}, 1));
  // Prepared beforehand: the import asks for the number of the conditional and takes this as the
  // answer.
  dlg.ResponderTexto(std::string("345"));
  auto importacao = PrepararImportacaoCondicional(venda, false);
  // The result can be empty, so it is checked before the screen is built from what it points to.
  ASSERT_TRUE(importacao);
  Tf_selecionaItensCondicional tela(*importacao);
  Mostrar(&tela);
  const std::string q = Sessao->GetMascaraQuantidade();
  EXPECT_TRUE(Achar<QCheckBox>(&tela, "ckMarcar")->isChecked());
  EXPECT_EQ(Texto(&tela, "lblSelecionado").toStdString(), "Selecionado: " + FormatFloat(q, 3));
  // "Total Itens" counts what is left out of the selection, not the whole: 0 while all three are
  // ticked, and 3 - 2 = 1 after one is unticked.
  EXPECT_EQ(Texto(&tela, "lblTotal").toStdString(), "Total Itens: " + FormatFloat(q, 0));
  auto* grade = Achar<QTableView>(&tela, "DBGrid1");
  grade->model()->setData(grade->model()->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(Texto(&tela, "lblSelecionado").toStdString(), "Selecionado: " + FormatFloat(q, 2));
  EXPECT_EQ(Texto(&tela, "lblTotal").toStdString(), "Total Itens: " + FormatFloat(q, 1));
  GuardarImagem(&tela, "condicional_faturar");
  const std::string itensDaVenda = "select count(*) from venda_itens where hibrido_venda_id = " + std::to_string(venda);
  Tecla(grade, Qt::Key_F6);
  // The items go in after a short wait, during which F6 and Esc do nothing.
  EXPECT_FALSE(Achar<QPushButton>(&tela, "btConfirma")->isEnabled());
  // Read straight after F6 with no waiting, so the items must not have been inserted inside the
  // key handler.
  EXPECT_EQ(Valor(itensDaVenda), "0");
  Tecla(grade, Qt::Key_Escape);
  Tecla(grade, Qt::Key_F6);
  EXPECT_TRUE(tela.isVisible());
  ASSERT_TRUE(ProcessarAte([&] { return !tela.isVisible(); }, 5s));
  EXPECT_TRUE(tela.Importado);
  // The two ticked items, each once. A second F6 that got through during the wait would show as
  // repeated ids, and the unticked item 34 must be absent.
  EXPECT_EQ(Valor("select group_concat(condicional_item_id) from venda_itens where hibrido_venda_id = " +
                  std::to_string(venda)),
            "32,33");
  // The sale now has customer 2, the customer of conditional 345, and modality 3. The two values
  // are joined so that one query checks both.
  EXPECT_EQ(Valor("select modalidade_id || '/' || cliente_id from vendas where hibrido_id = " + std::to_string(venda)),
            "3/2");
}
