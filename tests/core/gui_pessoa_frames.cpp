// The status, company and price-table frames and the salesperson dialog.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "frame.empresa.h"
#include "frame.status.h"
#include "frame.tabelaPrecos.h"
#include "gui.modelo.consulta.h"
#include "gui_base.h"
#include "test_pessoa_tabelas.h"
#include "view.frmVendedorListar.h"

namespace {

// Checks the filter frames and the salesperson dialog against a small seeded store. Each test gets
// its own database, which SetUp fills before any widget is built, so the expected names and ids
// come from that seed. The frame tests load a combo, change its selection and read the id or text
// back through the frame's getters. The dialog tests find widgets by object name, send text and
// keys, and compare the rows of the result model, the focus and the id left in Sessao. Sessao
// outlives a single dialog, so its RetornoId is cleared before a pick is checked.
class Quadros : public ::testing::Test {
 protected:
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  void SetUp() override { CriarLojaPessoa(banco); }
};

// Keeps the model's row order, so comparing with a list checks the sorting as well as the content.
// A model without rows gives an empty vector.
std::vector<std::string> Nomes(const TModeloConsulta* m) {
  std::vector<std::string> v;
  for (int i = 0; i < m->rowCount(); ++i) v.push_back(m->Texto(i, "nome"));
  return v;
}

}  // namespace

TEST_F(Quadros, StatusEmMinusculas) {
  TFrame2 quadro;
  EXPECT_EQ(Achar<QLabel>(&quadro, "Label1")->text(), "Status");
  // An empty combo must read as an empty status; the items are supplied from outside the frame, as
  // on the next line.
  EXPECT_EQ(quadro.GetStatus(), "");
  quadro.Combo()->addItems({"Pendente", "Cancelado", "Faturado", "Andamento"});
  quadro.Combo()->setCurrentText("Pendente");
  EXPECT_EQ(quadro.GetStatus(), "pendente");
  EXPECT_EQ(quadro.GetStatusSelecionado(), "pendente");
  quadro.Combo()->setCurrentText("Faturado");
  EXPECT_EQ(quadro.GetStatusSelecionado(), "faturado");
}

TEST_F(Quadros, EmpresaComConsolidado) {
  TFrame1 quadro;
  EXPECT_EQ(quadro.Rotulo()->text(), "Empresa");
  quadro.CarregarEmpresas(true);
  // Two companies plus the "Consolidado" entry, which goes in at index 0 but is not the one
  // preselected.
  EXPECT_EQ(quadro.Combo()->count(), 3);
  EXPECT_EQ(quadro.Combo()->itemText(0), "Consolidado");
  EXPECT_EQ(quadro.Combo()->currentText(), "CENTRO");
  EXPECT_EQ(quadro.GetEmpresaId(), "3");
  quadro.Combo()->setCurrentIndex(0);
  // "-1" stands for all companies together, unlike the empty string checked below, which means
  // there is no company.
  EXPECT_EQ(quadro.GetEmpresaId(), "-1");
  EXPECT_EQ(quadro.GetEmpresaSelecionada(), "-1");
  quadro.Combo()->setCurrentText("BAIRRO");
  EXPECT_EQ(quadro.GetEmpresaSelecionada(), "5");

  // Loading again replaces the list: 2 entries, not 3 + 2. It also drops the earlier choice of
  // BAIRRO and returns to CENTRO, id 3.
  quadro.CarregarEmpresas(false);
  EXPECT_EQ(quadro.Combo()->count(), 2);
  EXPECT_EQ(quadro.GetEmpresaId(), "3");

  banco.Executar("delete from empresa");
  quadro.CarregarEmpresas(false);
  EXPECT_EQ(quadro.GetEmpresaId(), "");
  EXPECT_EQ(quadro.GetEmpresaSelecionada(), "");
}

TEST_F(Quadros, TabelaDoTerminalSoQuandoAtiva) {
  Tframe_tabelasPrecos quadro;
  quadro.CarregarTabelas();
  EXPECT_EQ(quadro.Combo()->count(), 2);
  EXPECT_EQ(quadro.Combo()->currentText(), "VAREJO");
  EXPECT_EQ(quadro.GetTabelaPrecoId(), 4);
  quadro.Combo()->setCurrentText("ATACADO");
  EXPECT_EQ(quadro.GetTabelaPrecoId(), 6);

  // With the terminal pointed at table 8 the reload selects nothing, neither the ATACADO chosen
  // before nor the first entry, and no selection reads as id 0.
  banco.Executar("update zub_pdv set tabela_preco_id = 8");
  quadro.CarregarTabelas();
  EXPECT_EQ(quadro.Combo()->currentIndex(), -1);
  EXPECT_EQ(quadro.GetTabelaPrecoId(), 0);
}

TEST_F(Quadros, VendedoresPorEmpresaCodigoENome) {
  TfrmVendedorListar form;
  EXPECT_EQ(form.windowTitle(), "Talmera :: Vendedor ");
  form.show();
  form.activateWindow();
  // A widget has focus only inside the active window, so events run until activation, for at most
  // two seconds, before the focus is checked.
  ProcessarAte([&] { return form.isActiveWindow(); }, std::chrono::seconds(2));
  EXPECT_TRUE(Achar(&form, "edtCodigo")->hasFocus());
  // Starts on the first company.
  EXPECT_EQ(Nomes(form.Resultado()), std::vector<std::string>{"CARLOS VENDEDOR"});

  auto* empresa = Achar<QComboBox>(&form, "RxDBLookupCombo1");
  empresa->setCurrentText("Consolidado");
  EXPECT_EQ(Nomes(form.Resultado()), (std::vector<std::string>{"BEATRIZ VENDEDORA", "CARLOS VENDEDOR"}));
  empresa->setCurrentText("BAIRRO");
  EXPECT_EQ(Nomes(form.Resultado()), std::vector<std::string>{"BEATRIZ VENDEDORA"});

  // A typed code searches that id alone, whatever the name and company.
  Achar<QLineEdit>(&form, "edtVendedor")->setText("carlos");
  // The name filter works together with the company: BAIRRO is still selected and lists only
  // BEATRIZ, so "carlos" finds nobody.
  EXPECT_TRUE(Nomes(form.Resultado()).empty());
  Achar<QLineEdit>(&form, "edtCodigo")->setText("20");
  EXPECT_EQ(Nomes(form.Resultado()), std::vector<std::string>{"CARLOS VENDEDOR"});
  Achar<QLineEdit>(&form, "edtCodigo")->setText("99");
  EXPECT_TRUE(Nomes(form.Resultado()).empty());
  // Puts back a code that matches, because the Down and Enter below need a row to pick.
  Achar<QLineEdit>(&form, "edtCodigo")->setText("20");

  auto* grid = Achar<QTableView>(&form, "RxDBGrid1");
  EXPECT_TRUE(grid->isColumnHidden(2));
  Tecla(Achar(&form, "edtCodigo"), Qt::Key_Down);
  EXPECT_TRUE(grid->hasFocus());
  // Cleared first so that the "20" below can only come from this Enter.
  Sessao->RetornoId.clear();
  Tecla(grid, Qt::Key_Return);
  EXPECT_EQ(Sessao->RetornoId, "20");
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(Quadros, VendedorTeclado) {
  TfrmVendedorListar form;
  form.show();
  form.activateWindow();
  ProcessarAte([&] { return form.isActiveWindow(); }, std::chrono::seconds(2));
  auto* codigo = Achar(&form, "edtCodigo");
  auto* nome = Achar(&form, "edtVendedor");
  auto* grid = Achar<QTableView>(&form, "RxDBGrid1");
  Tecla(codigo, Qt::Key_Right);
  EXPECT_TRUE(nome->hasFocus());
  Tecla(nome, Qt::Key_Left);
  EXPECT_TRUE(codigo->hasFocus());
  Tecla(codigo, Qt::Key_Return);  // Enter moves on
  EXPECT_TRUE(nome->hasFocus());
  Tecla(nome, Qt::Key_Down);
  EXPECT_TRUE(grid->hasFocus());
  // Up leaves the grid for the code field, not for the name field from which Down entered it.
  Tecla(grid, Qt::Key_Up);
  EXPECT_TRUE(codigo->hasFocus());
  // Enter on an empty result picks nothing.
  Achar<QLineEdit>(&form, "edtCodigo")->setText("999");
  Sessao->RetornoId.clear();
  Tecla(grid, Qt::Key_Return);
  EXPECT_EQ(Sessao->RetornoId, "");
  // With nothing picked the dialog has to stay open, whereas a valid pick ends it as Accepted.
  EXPECT_TRUE(form.isVisible());
}
