// Renders each form of the people lookups to a PNG for a look by eye. The
// files go to the folder named by PDV_IMAGENS_GUI; without it the test only
// checks that every form renders.
#include <QDir>
#include <QVBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "frame.cliente.localiza.h"
#include "frame.empresa.h"
#include "frame.status.h"
#include "frame.tabelaPrecos.h"
#include "gui.modelo.consulta.h"
#include "gui_base.h"
#include "test_pessoa_tabelas.h"
#include "view.cliente.h"
#include "view.filtros.cliente.h"
#include "view.frmVendedorListar.h"
#include "viw.confirmaCliente.h"

namespace {

// Draws the people lookup forms with data from the seeded store, so that a form that cannot be
// built or painted fails the test. The test builds one form per block, fills it and hands it to a
// shared helper that shows it, waits for it to settle, grabs it and saves it if a folder is set.
// Closing the block destroys the form before the next one opens, while the database and the
// scripted dialogs last for the whole test.
void Guardar(QWidget& w, const char* nome) {
  w.show();
  w.activateWindow();
  ProcessarAte([&] { return w.isActiveWindow(); }, std::chrono::seconds(2));
  Processar(std::chrono::milliseconds(30));
  QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
  // grab() paints the widget into a pixmap instead of copying the screen, so it also works
  // offscreen.
  QPixmap imagem = w.grab();
  EXPECT_FALSE(imagem.isNull()) << nome;
  if (!pasta.isEmpty()) {
    // mkpath also succeeds when the folder already exists, so repeating it for every form does no
    // harm.
    QDir().mkpath(pasta);
    EXPECT_TRUE(imagem.save(pasta + "/" + nome + ".png", "PNG")) << nome;
  }
}

}  // namespace

TEST(ImagensPessoa, CadaFormulario) {
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  CriarLojaPessoa(banco);

  {
    TfrmFiltroCliente f(true, false);
    f.show();
    // Waits for the search to deliver a row; otherwise the picture could show an empty grid.
    ProcessarAte([&] { return f.Resultado()->rowCount() > 0; });
    Guardar(f, "TfrmFiltroCliente");
  }
  {
    Tf_clienteRapido f;
    f.DefinirWhatsApp("(45) 9 8811-2233");
    f.show();
    Achar<QLineEdit>(&f, "edtNome")->setText("JOANA DA SILVA PEREIRA");
    Guardar(f, "Tf_clienteRapido");
  }
  {
    // One person with all the names and one with blank fantasia and apelido, so the picture shows
    // both cases.
    TfrmConfirmaCliente f(TJsonArray::Parse(
        R"([{"id":10,"razao":"MARIA PEREIRA","fantasia":"MARIA MODAS","apelido":"Mari"},
            {"id":11,"razao":"PEREIRA MARIA","fantasia":"","apelido":""}])"));
    Guardar(f, "TfrmConfirmaCliente");
  }
  {
    TfrmVendedorListar f;
    Guardar(f, "TfrmVendedorListar");
  }
  {
    // The window is the parent of the four frames and deletes them when the block ends.
    QWidget janela;
    auto* l = new QVBoxLayout(&janela);
    auto* pessoa = new TframePessoaGet(&janela);
    auto* empresa = new TFrame1(&janela);
    auto* tabela = new Tframe_tabelasPrecos(&janela);
    auto* status = new TFrame2(&janela);
    for (QWidget* w : {static_cast<QWidget*>(pessoa), static_cast<QWidget*>(empresa),
                       static_cast<QWidget*>(tabela), static_cast<QWidget*>(status)})
      l->addWidget(w);
    pessoa->CampoCodigo()->setText("10");
    pessoa->Localizar();
    empresa->CarregarEmpresas(true);
    tabela->CarregarTabelas();
    status->Combo()->addItems({"Pendente", "Cancelado", "Faturado", "Andamento"});
    Guardar(janela, "quadros");
  }
}
