// The product screen offscreen: its labels and prices, the photo browser
// over a real folder of pictures, "VER CUSTO" behind the release, and the
// door to the branch stock, against the stand-in back end.
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "controller.liberacao.h"
#include "dialogos.qt.h"
#include "gui.estoque.filiais.h"
#include "gui_base.h"
#include "model.estoque.filiais.h"
#include "model.produto.imagens.h"
#include "produto_servidor_fixture.h"
#include "telas_produtos.h"
#include "uf_ProdutoInfoshow.h"
#include "ufindImagens.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the two screens that the product form opens. The release is answered from conceder
// and the branch stock is only counted, so neither blocks a test.
class TelaProdutoInfo : public ProdutoServidorTeste {
 protected:
  void SetUp() override {
    ProdutoServidorTeste::SetUp();
    banco.Executar("alter table parametros_venda add exigir_liberacao_senha text;"
                   "update parametros_venda set exigir_liberacao_senha = 'true'");
    dialogos.AoAbrir("TfrmLiberacao", [this](const TJsonObject&) {
      // Plays the person at the release screen: counts the request and writes the answer into the
      // release on display. conceder is read at that moment, so a test can change it between two
      // clicks.
      tLiberacao* l = LiberacaoEmExibicao();
      ASSERT_NE(l, nullptr);
      ++liberacoes;
      l->Liberado = conceder;
    });
    dialogos.AoAbrir(kTelaEstoqueFiliais, [this](const TJsonObject&) { ++estoques; });
  }

  // A picture of that colour in the product's folder (or the image root).
  void Foto(const std::string& produto, const std::string& nome, Qt::GlobalColor cor) {
    // File names are appended straight to the folder, so both folder functions must return a path
    // that ends in a separator.
    std::string pasta = produto.empty() ? PastaImagens() : PastaProdutoImagens(produto);
    fs::create_directories(pasta);
    QImage img(48, 48, QImage::Format_RGB32);
    // One solid colour per picture lets a test tell from a single pixel which photo is on the
    // label.
    img.fill(cor);
    ASSERT_TRUE(img.save(QString::fromStdString(pasta + nome)));
  }

  std::unique_ptr<Tf_produtoInfo> Abrir(const std::string& id) {
    // The form is already shown when it is returned; the caller owns it, and it is destroyed at
    // the end of the test.
    auto f = std::make_unique<Tf_produtoInfo>(id, Sessao->CarregarInfoProduto(id));
    Mostrar(*f);
    return f;
  }

  bool conceder = true;
  int liberacoes = 0;
  int estoques = 0;
};

QString Texto(QObject* f, const char* nome) { return Achar<QLabel>(f, nome)->text(); }
bool Ativo(QObject* f, const char* nome) { return Achar<QPushButton>(f, nome)->isEnabled(); }
// Reduces the path to the file name, so the comparisons do not depend on where the test folder
// lies.
std::string Nome(const Tf_produtoInfo& f) { return fs::path(f.Imagens()->ArquivoMostrado()).filename().string(); }

}  // namespace

TEST_F(TelaProdutoInfo, DadosPrecosETresFotos) {
  banco.Executar("update produtos set referencia = 'CP-01', saldo_disponivel = 5 where id = 100");
  // The default picture exists here too, and must not appear among the product's own three.
  Foto("", kImagemPadrao, Qt::gray);
  // The files are created out of order, so the sequence 1, 2, 3 seen below has to come from their
  // names and not from their creation.
  Foto("100", "2_costas.png", Qt::green);
  Foto("100", "1_frente.png", Qt::red);
  Foto("100", "3_detalhe.png", Qt::blue);
  auto f = Abrir("100");
  EXPECT_EQ(f->windowTitle(), "Talmera :: Produto");
  EXPECT_EQ(Texto(f.get(), "lblDescricao"), "CAMISA POLO AZUL");
  EXPECT_EQ(Texto(f.get(), "lblMarca"), "MARCA X  ");
  EXPECT_EQ(Texto(f.get(), "lblReferencia"), "CP-01");
  EXPECT_EQ(Texto(f.get(), "lblGtin"), "7891000000011");
  EXPECT_EQ(Texto(f.get(), "lblSaldo"), "5,000");
  EXPECT_EQ(Texto(f.get(), "lblCusto"), "VER CUSTO");
  auto* grid = Achar<QTableView>(f.get(), "gridPrecos");
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), "Tabela");
  EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), "Valor");
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "VAREJO");
  EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "R$ 59,90");
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "R$ 49,90");

  // Three photos in file-name order, each button as its position allows.
  struct Passo {
    const char* botao;
    const char* foto;
    bool anterior, proxima;
  } passos[] = {{nullptr, "1_frente.png", false, true},  {"btProxima", "2_costas.png", true, true},
                {"btProxima", "3_detalhe.png", true, false}, {"btAnterior", "2_costas.png", true, true},
                {"btAnterior", "1_frente.png", false, true}};
  // The first step has no button and checks the state on opening. The walk then goes to the last
  // photo and back, so each end is seen with its button disabled.
  for (const Passo& p : passos) {
    if (p.botao) QTest::mouseClick(Achar<QPushButton>(f.get(), p.botao), Qt::LeftButton);
    EXPECT_EQ(Nome(*f), p.foto);
    EXPECT_EQ(Ativo(f.get(), "btAnterior"), p.anterior) << p.foto;
    EXPECT_EQ(Ativo(f.get(), "btProxima"), p.proxima) << p.foto;
  }
  // Checks the picture itself and not just its name. The walk ended on 1_frente.png, which is
  // solid red, so its centre is red at any scale.
  EXPECT_EQ(Achar<QLabel>(f.get(), "imgProduto")->pixmap().toImage().pixelColor(24, 24), QColor(Qt::red));
  // The arrows walk the photos too.
  QTest::keyClick(f.get(), Qt::Key_Right);
  EXPECT_EQ(Nome(*f), "2_costas.png");
  Imagem(*f, "produto_info.png");
  QTest::keyClick(f.get(), Qt::Key_Left);
  // The second Left comes when the first photo is already shown and must stay there, neither
  // wrapping round nor failing.
  QTest::keyClick(f.get(), Qt::Key_Left);
  EXPECT_EQ(Nome(*f), "1_frente.png");
  QTest::keyClick(f.get(), Qt::Key_Escape);
  EXPECT_FALSE(f->isVisible());
}

TEST_F(TelaProdutoInfo, SemFotoOuIlegivelMostraOPadrao) {
  Foto("", kImagemPadrao, Qt::gray);
  Foto("101", "1.png", Qt::red);
  // Plain text under a .png name cannot be decoded, and the leading 0 sorts it before 1.png, so it
  // is the first photo to be tried.
  banco.Pasta().Escrever("imagem/101/0_quebrada.png", "isto não é uma imagem");
  struct Caso {
    const char* id;
    const char* mostrada;
    bool proxima;
  } casos[] = {{"110", kImagemPadrao, false},   // no folder
               {"101", kImagemPadrao, true},    // the first one cannot be read
               {"10a", kImagemPadrao, false},   // not an id of digits
               {"../101", kImagemPadrao, false}};
  for (const Caso& c : casos) {
    // Built directly with empty product data, as some of these ids belong to no product and only
    // the choice of picture matters here.
    auto f = std::make_unique<Tf_produtoInfo>(c.id, TInfoProduto{});
    Mostrar(*f);
    EXPECT_EQ(Nome(*f), c.mostrada) << c.id;
    EXPECT_FALSE(Ativo(f.get(), "btAnterior")) << c.id;
    // For 101 the default replaces the unreadable first photo, but its place in the list is kept:
    // 1.png still follows, so the next button stays enabled.
    EXPECT_EQ(Ativo(f.get(), "btProxima"), c.proxima) << c.id;
  }
  // Without default.jpg the image stays empty.
  fs::remove(PastaImagens() + kImagemPadrao);
  auto f = std::make_unique<Tf_produtoInfo>("110", TInfoProduto{});
  Mostrar(*f);
  // With no default file left, the shown path is empty and the label holds a null pixmap.
  EXPECT_EQ(f->Imagens()->ArquivoMostrado(), "");
  EXPECT_TRUE(Achar<QLabel>(f.get(), "imgProduto")->pixmap().isNull());
}

TEST_F(TelaProdutoInfo, VerCustoDepoisDaLiberacaoUmaVezSo) {
  auto f = Abrir("100");
  auto* custo = Achar<QLabel>(f.get(), "lblCusto");
  // Refused: nothing asked of the server.
  conceder = false;
  QTest::mouseClick(custo, Qt::LeftButton);
  EXPECT_EQ(liberacoes, 1);
  EXPECT_FALSE(f->AguardandoCusto());
  // The release comes before the request, so a refusal leaves the server's count at zero and the
  // label can still be clicked.
  EXPECT_EQ(servidor->Contar("vendas/item/{id}/custo"), 0);

  conceder = true;
  QTest::mouseClick(custo, Qt::LeftButton);
  // The click only starts the request. The form is waiting at this point, and the price appears
  // when the answer is processed.
  EXPECT_TRUE(f->AguardandoCusto());
  ASSERT_TRUE(ProcessarAte([&] { return !f->AguardandoCusto(); }));
  EXPECT_EQ(custo->text(), "R$ 21,85");
  EXPECT_EQ(servidor->Contar("vendas/item/{id}/custo", "GET"), 1);
  Imagem(*f, "produto_info_custo.png");
  // The label no longer reads "VER CUSTO": clicks and F2 do nothing.
  QTest::mouseClick(custo, Qt::LeftButton);
  QTest::keyClick(f.get(), Qt::Key_F2);
  Processar();
  // One refused and one granted release make 2. The later click and F2 did not even ask for
  // another.
  EXPECT_EQ(liberacoes, 2);
  EXPECT_EQ(servidor->Contar("vendas/item/{id}/custo"), 1);
  EXPECT_TRUE(dialogos.Textos().empty());
}

TEST_F(TelaProdutoInfo, FalhaDoCustoMantemVerCusto) {
  auto f = Abrir("100");
  Falhar("vendas/item/{id}/custo", 500, R"({"msg":"Sem permissão para ver o custo"})");
  // F2 takes the same way as a click on the label, release included; conceder is true by default,
  // so the request goes out and meets the failure.
  QTest::keyClick(f.get(), Qt::Key_F2);
  ASSERT_TRUE(ProcessarAte([&] { return !f->AguardandoCusto(); }));
  EXPECT_EQ(dialogos.Ultimo(), "Sem permissão para ver o custo");
  EXPECT_EQ(Texto(f.get(), "lblCusto"), "VER CUSTO");
  // Qt keeps override cursors in a stack for the whole application, so one left behind by the
  // failed request would stay on every screen.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TelaProdutoInfo, EstoqueDasFiliaisSemGrade) {
  auto f = Abrir("100");
  QTest::mouseClick(Achar<QPushButton>(f.get(), "btEstoqueFiliais"), Qt::LeftButton);
  // Each opening is waited for before the next key, so the two requests stay apart and in order.
  ASSERT_TRUE(ProcessarAte([&] { return estoques == 1; }));
  QTest::keyClick(f.get(), Qt::Key_F1);
  ASSERT_TRUE(ProcessarAte([&] { return estoques == 2; }));
  // The button and F1 send the same body: the product id as a number, and no variant.
  EXPECT_EQ(Corpos("produto/estoque"), (std::vector<std::string>{R"({"produtoID":100})", R"({"produtoID":100})"}));
}

// As the sale screen opens it: by name, through TSessao.MostrarInfoProduto.
TEST_F(TelaProdutoInfo, AbertaPeloNome) {
  RegistrarTelas();
  EXPECT_TRUE(TDialogosQt::Registrado("Tf_produtoInfo"));
  TDialogosQt qt;
  // From here on the real screens open instead of the recording dialogs. The recorder is put back
  // before the checks, so the session is not left pointing at the local qt object.
  InstalarDialogos(&qt);
  QString descricao;
  // MostrarInfoProduto blocks while the screen is open, so the reading of the label and the Esc
  // that closes it are queued before the call.
  QTimer::singleShot(0, [&] {
    QWidget* tela = EsperarModal();
    ASSERT_NE(tela, nullptr);
    descricao = Texto(tela, "lblDescricao");
    QTest::keyClick(tela, Qt::Key_Escape);
  });
  Sessao->MostrarInfoProduto(110);
  InstalarDialogos(&dialogos);
  EXPECT_EQ(descricao, "BONE BRANCO");
}
