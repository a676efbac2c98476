// The pre-sale closing and the pre-sale list offscreen, by the keyboard as a
// salesperson and a cashier use them: arrows through the terms, Tab or Enter
// through every field (Enter breaks the line in the note), F6 to send or
// import, Enter on the list to import, Esc out. With PDV_IMAGENS_GUI set to
// a folder, the screens are saved there as PNGs.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "gui_base.h"
#include "ufrmFechaPreVenda.h"
#include "ufrmImportarPreVenda.h"
#include "venda_fixture.h"

using namespace std::chrono_literals;

namespace {

// Text typed where the focus is (accents included).
void Escrever(const QString& texto) {
  // The target is looked up at call time, so the text goes to whichever field the previous key
  // reached. A failed ASSERT returns from this helper only; the calling script goes on.
  QWidget* alvo = QApplication::focusWidget();
  ASSERT_NE(alvo, nullptr);
  Digitar(alvo, texto);
}

// Gives an empty string when nothing has the focus, so a comparison fails with a readable name
// instead of dereferencing a null pointer.
std::string Foco() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName().toStdString() : std::string();
}

// Each test hands Executar a script that runs inside the form's own exec() loop, then checks the
// dialog result and the database once the form has closed.
class GuiPreVenda : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
  }

  // Shows the form modally and runs the script once it is on screen; the
  // result is the dialog's.
  template <class F>
  int Executar(F& f, std::function<void(F&)> roteiro) {
    bool rodou = false;
    // exec() blocks, so the script is queued first and runs from the dialog's event loop. The
    // captures by reference hold because exec() keeps this frame alive while the script runs.
    QTimer::singleShot(0, [&] {
      f.activateWindow();
      // Qt reports a focus widget only for an active window, and the scripts work through the
      // focus. The wait is bounded, and the script runs even if it times out.
      ProcessarAte([&] { return f.isActiveWindow(); }, 2s);
      rodou = true;
      roteiro(f);
      // A script that ends early, for instance on a failed ASSERT, would leave exec() waiting for
      // ever. The rejection is queued so that it runs after the script has returned; a form that
      // closed itself keeps its own result.
      if (f.isVisible()) QTimer::singleShot(0, [&f] { f.done(QDialog::Rejected); });
    });
    int r = f.exec();
    // Catches a dialog that returned from exec() without the script having run, which would
    // otherwise pass with none of its checks made.
    EXPECT_TRUE(rodou);
    return r;
  }

  // Moves the term grid to the term with that description's start.
  static void PrazoPorTeclado(TfrmFechaPreVenda& f, const std::string& inicio) {
    // Only goes down, so the wanted term must be at or below the current row. The row is tested
    // before the key is sent, so a term that is already current costs no key press.
    auto* grid = Achar<QTableWidget>(&f, "gridPrazo");
    grid->setFocus();
    for (int i = 0; i < grid->rowCount(); ++i) {
      if (grid->item(grid->currentRow(), 0)->text().startsWith(QString::fromStdString(inicio))) return;
      TeclarNoFoco(Qt::Key_Down);
    }
    // Reached when as many presses as there are rows found no match. FAIL returns without a value,
    // which is why this function has to be void.
    FAIL() << "sem o prazo " << inicio;
  }

  static QString Texto(QObject* raiz, const char* nome) { return Achar<QLabel>(raiz, nome)->text(); }
};

TEST_F(GuiPreVenda, TabEEnterDaGradeDePrazosPassamPorTodosOsCampos) {
  struct Caso {
    const char* prazo;
    std::vector<std::string> ordem;  // after the grid; the down payment only on store credit, the surcharge only when the term has none
  };
  const Caso casos[] = {
      {"À Vista ", {"ed_AliqDesconto", "ed_valorDesconto", "ed_Aliqacrescimo", "ed_acrescimo", "ed_entrega", "mObs"}},
      {"Crediário", {"ed_AliqDesconto", "ed_valorDesconto", "ed_valorEntrada", "ed_entrega", "mObs"}},
  };
  // The two items of 60 and 40 add up to the 100 that the form receives as its total.
  std::string h = NovaVenda({60, 40});
  TfrmFechaPreVenda f(std::stoll(h), 100, 0);
  Executar<TfrmFechaPreVenda>(f, [&](TfrmFechaPreVenda& f) {
    for (const Caso& c : casos) {
      for (int tecla : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(std::string(c.prazo) + (tecla == Qt::Key_Tab ? " Tab" : " Enter"));
        // Puts the focus back in the grid, so each round starts from the same place although the
        // previous one ended in the note.
        PrazoPorTeclado(f, c.prazo);
        // Remembered before the walk, because Enter and Tab inside a table could also move the
        // current cell instead of leaving it.
        int linha = Achar<QTableWidget>(&f, "gridPrazo")->currentRow();
        std::vector<std::string> percorridos;
        for (size_t i = 0; i < c.ordem.size(); ++i) {
          TeclarNoFoco(tecla);
          percorridos.push_back(Foco());
        }
        // The whole path is compared at once, so a failure shows every field visited and not just
        // the first wrong one.
        EXPECT_EQ(percorridos, c.ordem);
        // Neither key ever moved the term.
        EXPECT_EQ(Achar<QTableWidget>(&f, "gridPrazo")->currentRow(), linha);
      }
    }
    // Enter breaks the line in the note; Tab leaves it for the grid.
    TeclarNoFoco(Qt::Key_Return);
    // The last round ended in the note, so the focus is already here. Enter, which leaves the
    // other fields, must not leave this one.
    EXPECT_EQ(Foco(), "mObs");
    TeclarNoFoco(Qt::Key_Tab);
    EXPECT_EQ(Foco(), "gridPrazo");
  });
}

TEST_F(GuiPreVenda, DescontoEEntregaPeloTecladoEF6EnviaAPreVenda) {
  std::string h = NovaVenda({60, 40});
  TfrmFechaPreVenda f(std::stoll(h), 100, 0);
  int r = Executar<TfrmFechaPreVenda>(f, [&](TfrmFechaPreVenda& f) {
    EXPECT_EQ(f.windowTitle(), "Talmera :: Fechar Pré-Venda");
    EXPECT_EQ(Foco(), "gridPrazo");
    EXPECT_EQ(Texto(&f, "lTotalPagar"), "R$ 100,00");
    GuardarImagem(&f, "prevenda_fechar");
    TeclarNoFoco(Qt::Key_Down);  // "À Vista com 5% de desconto"
    // 5% of 100 is 5, so 95 is left to pay.
    EXPECT_EQ(Texto(&f, "lTotalPagar"), "R$ 95,00");
    EXPECT_EQ(Texto(&f, "lDesconto"), "5,00") << "the term's own discount, as the wizard shows it";
    // Back to the first term, so that its 5% neighbour does not mix with the discount typed below.
    TeclarNoFoco(Qt::Key_Up);
    TeclarNoFoco(Qt::Key_Return);
    // The first Enter goes from the grid to the discount rate, the second to the discount value.
    TeclarNoFoco(Qt::Key_Return);
    ASSERT_EQ(Foco(), "ed_valorDesconto");
    Escrever("10");
    // Leaving the field applies the value: 100 - 10 = 90, and the rate is worked out from it as 10
    // / 100 = 10,00. lDesconto stays at 0,00 because it shows the term's discount, not the typed
    // one.
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_EQ(Texto(&f, "lTotalPagar"), "R$ 90,00");
    EXPECT_EQ(Texto(&f, "lDesconto"), "0,00");
    EXPECT_EQ(Achar<QLineEdit>(&f, "ed_AliqDesconto")->text(), "10,00");
    TeclarNoFoco(Qt::Key_Return);
    // The Enter that applied the discount already reached the surcharge rate; these two pass the
    // surcharge value and stop at the delivery field.
    TeclarNoFoco(Qt::Key_Return);
    ASSERT_EQ(Foco(), "ed_entrega");
    Escrever("5");
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_EQ(Foco(), "mObs");
    Escrever("entregar após as 14h");
    GuardarImagem(&f, "prevenda_fechar_desconto");

    // The answer has to be set before F6, since the prompt opens and is answered while the key is
    // being handled.
    dlg.ResponderTexto(std::nullopt);  // the comanda prompt cancelled: nothing happens
    TeclarNoFoco(Qt::Key_F6);
    EXPECT_EQ(dlg.Ultimo(), "Informe o Numero da Comanda");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(Valor("select count(*) from sincronizacao"), "0");
    // The typed 10 has not been shared among the stored items yet; a cancelled prompt must leave
    // them as they were.
    EXPECT_EQ(Valor("select vl_desconto from venda_itens where hibrido_venda_id = " + h + " order by hibrido_id"), "0");

    dlg.ResponderTexto("31");
    TeclarNoFoco(Qt::Key_F6);
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_TRUE(f.Concluida());
  // An ASSERT, because the JSON parsed next needs exactly one queued record.
  ASSERT_EQ(Valor("select count(*) from sincronizacao"), "1");
  TJsonObject pre = TJsonObject::Parse(Valor("select json from sincronizacao")).O("preVenda");
  EXPECT_EQ(pre.S("status"), "pre-venda");
  EXPECT_EQ(pre.S("comanda"), "31");
  EXPECT_EQ(pre.S("dados_adicionais"), "entregar após as 14h");
  EXPECT_EQ(pre.I("prazo_id"), 1);
  EXPECT_DOUBLE_EQ(pre.F("total_desconto"), 10);
  EXPECT_DOUBLE_EQ(pre.F("total_frete"), 5);
  // 100 of items - 10 of discount + 5 of delivery = 95.
  EXPECT_DOUBLE_EQ(pre.F("total_nota"), 95);
  ASSERT_EQ(pre.A("itens").Count(), 2);
  // The discount of 10 is shared in proportion to the items: 60 - 6 = 54 and 40 - 4 = 36.
  EXPECT_DOUBLE_EQ(pre.A("itens").O(0).F("vl_produtos"), 54);
  EXPECT_DOUBLE_EQ(pre.A("itens").O(1).F("vl_produtos"), 36);
  EXPECT_GT(pre.A("serie_fiscal").Count(), 0);
  EXPECT_TRUE(pre.Ler("log").IsArray());
  // Once the pre-sale is queued for sending, neither the local sale nor its items remain.
  EXPECT_EQ(Valor("select count(*) from vendas") + "/" + Valor("select count(*) from venda_itens"), "0/0");
}

TEST_F(GuiPreVenda, EscGuardaPrazoEObservacaoComQuebraDeLinha) {
  std::string h = NovaVenda({60, 40});
  TfrmFechaPreVenda f(std::stoll(h), 100, 0);
  Executar<TfrmFechaPreVenda>(f, [&](TfrmFechaPreVenda& f) {
    PrazoPorTeclado(f, "Cartão de Crédito 3x");
    // The fields on the way depend on the term, so Tab is pressed until the note is reached, ten
    // times at most to keep the loop finite.
    for (int i = 0; i < 10 && Foco() != "mObs"; ++i) TeclarNoFoco(Qt::Key_Tab);
    ASSERT_EQ(Foco(), "mObs");
    // The apostrophe is the character that ends a string in SQL, so the text also shows that the
    // note is stored and read back whole.
    Escrever("caixa d'água");
    TeclarNoFoco(Qt::Key_Return);
    EXPECT_EQ(Foco(), "mObs");
    Escrever("fundos");
    TeclarNoFoco(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_FALSE(f.Concluida());
  // Esc closes without concluding, yet the note and the term are written to the sale; nothing is
  // queued for sending.
  EXPECT_EQ(Valor("select dados_adicionais from vendas where hibrido_id = " + h), "caixa d'água\nfundos");
  EXPECT_EQ(Valor("select prazo_id from vendas where hibrido_id = " + h), "3");
  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "0");

  // Opened again, the form shows what was kept.
  TfrmFechaPreVenda outra(std::stoll(h), 100, 0);
  // A second form on the same sale id can only have these values from the database, as it shares
  // no state with the first one.
  Executar<TfrmFechaPreVenda>(outra, [&](TfrmFechaPreVenda& f) {
    EXPECT_EQ(Achar<QPlainTextEdit>(&f, "mObs")->toPlainText(), "caixa d'água\nfundos");
    auto* grid = Achar<QTableWidget>(&f, "gridPrazo");
    EXPECT_TRUE(grid->item(grid->currentRow(), 0)->text().startsWith("Cartão de Crédito 3x"));
  });
}

TEST_F(GuiPreVenda, ListaSetasEEnterImportaAPreVenda) {
  TfrmImportarPreVenda f;
  int r = Executar<TfrmImportarPreVenda>(f, [&](TfrmImportarPreVenda& f) {
    auto* grid = Achar<QTableWidget>(&f, "grid");
    // The rows arrive after the form is shown, so the script waits for them. On a timeout the last
    // dialog message is printed, which usually tells more than the row count.
    ASSERT_TRUE(ProcessarAte([&] { return grid->rowCount() == 3; }, 5s)) << dlg.Ultimo();
    EXPECT_EQ(f.windowTitle(), "Talmera :: Importar Pré-Venda");
    QStringList colunas;
    for (int c = 0; c < grid->columnCount(); ++c) colunas << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(colunas, QStringList({"N. Pre Venda", "Data", "Cliente", "Condição", "Vendedor", "Total", "Comanda"}));
    EXPECT_EQ(grid->item(0, 0)->text(), "7");
    EXPECT_EQ(grid->item(0, 2)->text(), "João da Silva");
    EXPECT_EQ(grid->item(0, 3)->text(), "À Vista");
    EXPECT_EQ(grid->item(0, 4)->text(), "Ana Souza");
    EXPECT_EQ(grid->item(0, 5)->text(), "R$ 83,00");
    EXPECT_EQ(grid->item(0, 6)->text(), "12");
    EXPECT_EQ(Foco(), "grid");
    GuardarImagem(&f, "prevenda_lista");
    TeclarNoFoco(Qt::Key_Down);
    // Imports the second row. Moving off the first one makes an import that ignores the selection
    // show up in the id checked below.
    TeclarNoFoco(Qt::Key_Return);
    // The outcome is not checked here: if the form stays open, Executar rejects it and the
    // Accepted check after the script fails.
    ProcessarAte([&] { return !f.isVisible(); }, 5s);
  });
  EXPECT_EQ(r, QDialog::Accepted);
  EXPECT_TRUE(f.Confirmado());
  EXPECT_EQ(Valor("select pre_venda_id || '/' || status from vendas"), "9002/rascunho");
  EXPECT_GT(std::stoi(Valor("select count(*) from venda_itens")), 0);
}

TEST_F(GuiPreVenda, ListaVaziaAvisaEEscFecha) {
  devserver::TFalha falha;
  falha.rota = "vendas/pre-venda/listar";
  // With status 200 the injected answer is not an error but a normal reply whose list has no rows.
  falha.status = 200;
  falha.corpo = R"({"resultado":[]})";
  servidor->DefinirFalha(falha);
  TfrmImportarPreVenda f;
  int r = Executar<TfrmImportarPreVenda>(f, [&](TfrmImportarPreVenda& f) {
    ASSERT_TRUE(ProcessarAte([&] { return servidor->Contar("vendas/pre-venda/listar") > 0; }, 5s));
    // The count only proves that the request reached the server; this extra time lets the form
    // take in the answer before the keys are tried.
    Processar(100ms);
    GuardarImagem(&f, "prevenda_lista_vazia");
    for (int tecla : {Qt::Key_F6, Qt::Key_Return}) {
      // Cleared for each key, so that the message found belongs to this key and is not left over
      // from the previous one.
      dlg.Limpar();
      TeclarNoFoco(tecla);
      EXPECT_EQ(dlg.Ultimo(), "Nenhuma Pré-Venda Selecionada");
      EXPECT_TRUE(f.isVisible());
    }
    TeclarNoFoco(Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
  });
  EXPECT_EQ(r, QDialog::Rejected);
  EXPECT_FALSE(f.Confirmado());
  EXPECT_EQ(Valor("select count(*) from vendas"), "0");
}

}  // namespace
