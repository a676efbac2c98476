// The people search dialog, the lookup frame, the quick registration and
// its confirmation, driven offscreen on a temporary database.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "frame.cliente.localiza.h"
#include "gui.modelo.consulta.h"
#include "gui.timer.digitacao.h"
#include "gui_base.h"
#include "model.pessoa.h"
#include "test_pessoa_tabelas.h"
#include "view.cliente.h"
#include "view.filtros.cliente.h"
#include "viw.confirmaCliente.h"

namespace {

// Drives the people dialogs through key presses and fired actions, then checks what they show,
// what they hand back in Sessao->RetornoId and what reaches the tables. The fixture prepares the
// shop data and pins the clock before each test, so row counts and generated keys are fixed
// values. Searches run from a typing timer, so the tests wait on the grid's row count with
// ProcessarAte instead of reading it right after a key. Messages land in the scripted dialogs
// object, where a test reads the last text.
class TelaPessoa : public ::testing::Test {
 protected:
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  void SetUp() override {
    CriarLojaPessoa(banco);
    // New offline keys carry the date and time, so the clock must stand still for a test to name
    // the exact key it expects.
    Relogio::Fixar(LocalParaInstante(EncodeDateTime({2024, 3, 5, 14, 7, 30})));
  }
  // The pinned time is set through static calls and would otherwise outlive this fixture.
  void TearDown() override { Relogio::Liberar(); }

  // Keyboard focus needs an active window, so this waits up to two seconds for it. The outcome of
  // the wait is not checked here; a window that stays inactive shows up later in the focus
  // assertions.
  static void Mostrar(QWidget& w) {
    w.show();
    w.activateWindow();
    ProcessarAte([&] { return w.isActiveWindow(); }, std::chrono::seconds(2));
  }
};

int Linhas(QObject* form, const char* grid) { return Achar<QTableView>(form, grid)->model()->rowCount(); }

}  // namespace

TEST_F(TelaPessoa, FiltroListaDepoisDaPausaEDevolveAEscolha) {
  // The first argument turns on pick mode, the second limits the list to staff.
  TfrmFiltroCliente form(true, false);
  EXPECT_EQ(form.windowTitle(), "Store :: Filtro de Pessoas");
  EXPECT_EQ(Achar<QLabel>(&form, "lbl_tempo")->text(), "");
  Mostrar(form);
  auto* razao = Achar<QLineEdit>(&form, "edt_razao");
  EXPECT_TRUE(razao->hasFocus());

  // The first tick lists every active person.
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 9; }));
  EXPECT_EQ(Achar<QStatusBar>(&form, "StatusBar1")->currentMessage(), "Registro(s) Encontrado(s):9");

  // "mar pe" is not a contiguous piece of "MARIA PEREIRA": the search has to ignore case and allow
  // other text between the typed parts.
  Digitar(razao, "mar pe");
  // Nothing runs before the pause is over.
  EXPECT_EQ(Linhas(&form, "DBGrid1"), 9);
  EXPECT_TRUE(form.TimerDigitacao()->Ativo());
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 1; }));
  // The timer stops itself once it has searched, so an idle dialog does not repeat the query.
  EXPECT_FALSE(form.TimerDigitacao()->Ativo());
  EXPECT_EQ(form.Resultado()->Texto(0, "nome"), "MARIA PEREIRA");
  EXPECT_EQ(Achar<QStatusBar>(&form, "StatusBar1")->currentMessage(), "Registro(s) Encontrado(s):1");

  // RetornoId is shared session state; clearing it first proves that the "10" below comes from
  // this choice.
  Sessao->RetornoId.clear();
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  Tecla(razao, Qt::Key_Down);
  EXPECT_TRUE(grid->hasFocus());
  Tecla(grid, Qt::Key_Return);
  EXPECT_EQ(Sessao->RetornoId, "10");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TelaPessoa, FiltroDevolveAChaveOfflineEBuscaPorTelefone) {
  TfrmFiltroCliente form(true, false);
  Mostrar(form);
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 9; }));
  Digitar(Achar<QLineEdit>(&form, "edt_telefone"), "(41) 9 7777");
  // The phone of a registration not yet synchronised hangs on its codigooff,
  // not on a person id: the phone search cannot see it.
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 0; }));
  // The phone that matched nothing is emptied first, so that the single row found next depends on
  // the name alone.
  Achar<QLineEdit>(&form, "edt_telefone")->clear();
  Digitar(Achar<QLineEdit>(&form, "edt_razao"), "zeca");
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 1; }));
  // A double click chooses a row as Enter does. This person has no server id yet, so the offline
  // key comes back instead: 000007, then 01032024 for the day and 0900 for the time.
  emit Achar<QTableView>(&form, "DBGrid1")->doubleClicked(form.Resultado()->index(0, 1));
  EXPECT_EQ(Sessao->RetornoId, "000007010320240900");
  EXPECT_TRUE(EhCodigoOffline(Sessao->RetornoId));
}

TEST_F(TelaPessoa, FiltroForaDoModoEscolhaNaoDevolveNada) {
  TfrmFiltroCliente form(false, true);
  Mostrar(form);
  // A child of a window not yet shown also reports itself invisible, so this check means something
  // only after Mostrar.
  EXPECT_FALSE(Achar<QPushButton>(&form, "btNovoRapido")->isVisible());
  EXPECT_FALSE(Achar<QPushButton>(&form, "btNovo")->isVisible());
  // Staff only.
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 2; }));
  Sessao->RetornoId.clear();
  // Outside pick mode Enter must neither write RetornoId nor close the dialog.
  Tecla(Achar<QTableView>(&form, "DBGrid1"), Qt::Key_Return);
  EXPECT_EQ(Sessao->RetornoId, "");
  EXPECT_TRUE(form.isVisible());
}

TEST_F(TelaPessoa, FiltroNavegaPeloTeclado) {
  TfrmFiltroCliente form(true, false);
  Mostrar(form);
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 9; }));
  auto* razao = Achar<QLineEdit>(&form, "edt_razao");
  auto* fone = Achar<QLineEdit>(&form, "edt_telefone");
  auto* cnpj = Achar<QLineEdit>(&form, "edt_CNPJ");
  auto* grid = Achar<QTableView>(&form, "DBGrid1");
  struct Passo {
    QWidget* de;
    int tecla;
    QWidget* para;
  } passos[] = {
      {razao, Qt::Key_Right, fone}, {fone, Qt::Key_Right, cnpj}, {cnpj, Qt::Key_Left, fone},
      {fone, Qt::Key_Left, razao},  {razao, Qt::Key_Return, grid}, {grid, Qt::Key_Up, razao},
      {fone, Qt::Key_Down, grid},   {cnpj, Qt::Key_Down, grid},    {cnpj, Qt::Key_Return, grid},
  };
  // Focus is set explicitly at each step, so a step does not depend on where the previous one
  // ended. The fields are empty, so Left and Right have no text to cross before leaving them.
  for (const auto& p : passos) {
    p.de->setFocus();
    Tecla(p.de, p.tecla);
    EXPECT_TRUE(p.para->hasFocus()) << p.de->objectName().toStdString() << " " << p.tecla;
  }
  // Up below the first row moves in the grid.
  grid->setFocus();
  // Starting at row 2 leaves room to move: Up goes to row 1 and keeps the focus, whereas the table
  // above expects Up to leave the grid for edt_razao.
  grid->setCurrentIndex(grid->model()->index(2, 1));
  Tecla(grid, Qt::Key_Up);
  EXPECT_TRUE(grid->hasFocus());
  EXPECT_EQ(grid->currentIndex().row(), 1);
}

TEST_F(TelaPessoa, NovoRapidoCadastraELista) {
  TfrmFiltroCliente form(true, false);
  Mostrar(form);
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 9; }));
  Achar<QLineEdit>(&form, "edt_telefone")->setText("45 98811-2233");
  Achar<QLineEdit>(&form, "edt_CNPJ")->setText("123");
  bool viuCadastro = false;
  // The registration opens modally and blocks Disparar until it closes. The timer must therefore
  // be queued beforehand, so that its lambda runs inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* cadastro = qobject_cast<Tf_clienteRapido*>(QApplication::activeModalWidget());
    ASSERT_NE(cadastro, nullptr);
    viuCadastro = true;
    EXPECT_EQ(Achar<QLineEdit>(cadastro, "edtWhatsApp")->text(), "45 98811-2233");
    Achar<QLineEdit>(cadastro, "edtNome")->setText("JOANA SILVA");
    Achar<QLineEdit>(cadastro, "edtApelido")->setText("Jo");
    Disparar(cadastro, "acSalvar");
  });
  Disparar(&form, "acNovoRapido");
  // A failed ASSERT inside the lambda leaves only the lambda, so this flag shows that the
  // registration really was found.
  EXPECT_TRUE(viuCadastro);
  EXPECT_TRUE(dialogos.Textos().empty()) << dialogos.Ultimo();
  // After saving, the new name replaces the search text and the other filters are emptied; the old
  // "123" would otherwise still be there to narrow the list.
  EXPECT_EQ(Achar<QLineEdit>(&form, "edt_razao")->text(), "JOANA SILVA");
  EXPECT_EQ(Achar<QLineEdit>(&form, "edt_telefone")->text(), "");
  EXPECT_EQ(Achar<QLineEdit>(&form, "edt_CNPJ")->text(), "");
  ASSERT_TRUE(ProcessarAte([&] { return Linhas(&form, "DBGrid1") == 1; }));
  // The key follows from the pinned clock: 000007, then 05032024 for 5 March 2024 and 1407 for
  // 14:07. The 30 seconds are not part of it.
  EXPECT_EQ(form.Resultado()->Texto(0, "codigooff"), "000007050320241407");
  Tecla(Achar<QTableView>(&form, "DBGrid1"), Qt::Key_Return);
  EXPECT_EQ(Sessao->RetornoId, "000007050320241407");
}

TEST_F(TelaPessoa, TimerSoPesquisaQuandoASomaNaoMudou) {
  QLineEdit a, b;
  TTimerDigitacao timer(nullptr, 750);
  EXPECT_EQ(timer.Intervalo(), 750);
  // The timer watches the summed text length of the fields. A tick searches only when that sum
  // equals the one kept from the previous tick: 3 is new, 3 + 2 = 5 is new, then 5 again means
  // typing has paused. Tick is called by hand, so the test never waits the 750 ms.
  timer.Vigiar({&a, &b});
  int pesquisas = 0;
  QObject::connect(&timer, &TTimerDigitacao::pesquisar, [&] { ++pesquisas; });

  a.setText("abc");
  EXPECT_TRUE(timer.Ativo());
  EXPECT_EQ(timer.TamanhoFiltro(), 3);
  timer.Tick();  // the sum moved since the last tick
  EXPECT_EQ(pesquisas, 0);
  EXPECT_EQ(timer.TamanhoAnterior(), 3);
  b.setText("xy");
  timer.Tick();
  EXPECT_EQ(pesquisas, 0);
  EXPECT_EQ(timer.TamanhoAnterior(), 5);
  // Same length, other text: only lengths count.
  a.setText("zzz");
  timer.Tick();
  EXPECT_EQ(pesquisas, 1);
  EXPECT_FALSE(timer.Ativo());

  // A restart counts the length as 0 although the fields still hold five characters, and a single
  // tick is then enough to search again.
  timer.Reiniciar();
  EXPECT_TRUE(timer.Ativo());
  EXPECT_EQ(timer.TamanhoFiltro(), 0);
  timer.Tick();
  EXPECT_EQ(pesquisas, 2);
}

TEST_F(TelaPessoa, QuadroDePessoa) {
  TframePessoaGet quadro;
  Mostrar(quadro);
  auto* codigo = quadro.CampoCodigo();
  auto* nome = quadro.CampoNome();

  codigo->setText("10");
  EXPECT_TRUE(quadro.Localizar());
  EXPECT_EQ(nome->text(), "MARIA PEREIRA");
  EXPECT_EQ(quadro.GetPessoaId(), 10);

  codigo->setText("15");
  // An inactive person is refused: the message appears, the earlier name is wiped so it cannot
  // stand beside the wrong code, and the code is selected so that typing replaces it.
  EXPECT_FALSE(quadro.Localizar());
  EXPECT_EQ(dialogos.Ultimo(), kMsgCadastroInativado);
  EXPECT_EQ(nome->text(), "");
  EXPECT_EQ(codigo->selectedText(), "15");

  // An empty code opens the search in pick mode.
  TJsonObject argumentos;
  // The hook takes the place of the search dialog and answers as it would, by writing the chosen
  // key to RetornoId. Localizar then puts 21 in the code field and looks up its name. The captured
  // arguments show that the staff restriction is passed on.
  dialogos.AoAbrir("TfrmFiltroCliente", [&](const TJsonObject& a) {
    argumentos = a;
    Sessao->RetornoId = "21";
  });
  quadro.SetApenasColaboradores(true);
  codigo->clear();
  EXPECT_TRUE(quadro.Localizar());
  EXPECT_EQ(codigo->text(), "21");
  EXPECT_EQ(nome->text(), "BEATRIZ VENDEDORA");
  EXPECT_EQ(argumentos.Ler("ApenasColaboradores").Stringify(), "true");

  // A server id of any size; 0 for an offline key or anything else.
  const std::pair<const char*, int64_t> casos[] = {
      {"abc", 0}, {"", 0}, {"12a", 0}, {"-5", 0}, {" 42 ", 42}, {"5000000000", 5000000000LL},
      {"000001261220241530", 0},  // this terminal's key, 18 digits
      {"99999999999999999999", 0},  // does not fit
  };
  // GetPessoaId reads the current text, with no Localizar needed in between. Outer spaces are
  // ignored, and 5000000000 needs more than 32 bits. The 18-digit key would fit in 64 bits as a
  // number, so it has to be recognised by its form.
  for (const auto& [texto, id] : casos) {
    codigo->setText(texto);
    EXPECT_EQ(quadro.GetPessoaId(), id) << texto;
  }

  // The read-only name sends the focus back to the code.
  nome->setFocus();
  EXPECT_TRUE(codigo->hasFocus());
}

TEST_F(TelaPessoa, CadastroRapidoEnterPercorreOsCampos) {
  Tf_clienteRapido form;
  form.DefinirWhatsApp("(45) 9 8811-2233");
  Mostrar(form);
  EXPECT_EQ(form.windowTitle(), "Talmera Store :: Cadastro Cliente");
  EXPECT_EQ(Achar<QComboBox>(&form, "cbCodigoPais")->currentText(), "Brasil");
  const char* ordem[] = {"edtNome", "edtApelido", "edtCPF", "edtWhatsApp", "edtNascimento", "cbCodigoPais",
                         "btSalvar"};
  EXPECT_TRUE(Achar(&form, ordem[0])->hasFocus());
  // Seven names give six Enter presses; the loop stops on btSalvar without pressing it, since
  // Enter there could save.
  for (size_t i = 0; i + 1 < std::size(ordem); ++i) {
    QWidget* atual = QApplication::focusWidget();
    ASSERT_NE(atual, nullptr);
    EXPECT_EQ(atual->objectName().toStdString(), ordem[i]);
    // While focused, the phone shows bare digits for editing; the formatted form returns once the
    // focus moves on, as checked after the loop.
    if (std::string(ordem[i]) == "edtWhatsApp") {
      EXPECT_EQ(Achar<QLineEdit>(&form, "edtWhatsApp")->text(), "45988112233");
    }
    Tecla(atual, Qt::Key_Return);
  }
  EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "btSalvar");
  EXPECT_EQ(Achar<QLineEdit>(&form, "edtWhatsApp")->text(), "(45) 9 8811-2233");
  EXPECT_TRUE(form.isVisible());  // Enter never saved on the way
  EXPECT_EQ(banco.Contar("sincronizacao"), 0);
}

TEST_F(TelaPessoa, CadastroRapidoSalvaOuFicaAberto) {
  Tf_clienteRapido form;
  form.DefinirWhatsApp("45988112233");
  Mostrar(form);
  Achar<QLineEdit>(&form, "edtNome")->setText("JOANA SILVA");
  Disparar(&form, "acSalvar");  // no nickname
  EXPECT_EQ(dialogos.Ultimo(), kMsgApelidoNaoInformado);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(Achar<QLineEdit>(&form, "edtNome")->text(), "JOANA SILVA");

  Achar<QLineEdit>(&form, "edtApelido")->setText("Jo");
  auto* nascimento = Achar<QLineEdit>(&form, "edtNascimento");
  nascimento->setFocus();
  // Only day and month are typed. The year stays blank on screen and is stored as 9999, so 12/05
  // becomes 9999-05-12.
  Digitar(nascimento, "1205");
  EXPECT_EQ(nascimento->displayText(), "12/05/____");
  Achar<QComboBox>(&form, "cbCodigoPais")->setCurrentText("Paraguai");
  Disparar(&form, "acSalvar");
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(banco.Valor("select nascimento_fundacao from pessoas where nome = 'JOANA SILVA'"), "9999-05-12");
  EXPECT_EQ(banco.Valor("select codigo_pais from pessoas_fone where fone = '45988112233'"), "595");
}

TEST_F(TelaPessoa, CadastroRapidoMostraFalhaDoBanco) {
  // The trigger fails the insert into sincronizacao, not the one into pessoas. Finding no JOANA
  // SILVA afterwards shows that the person is not kept without its synchronisation row.
  banco.Executar("create trigger falha before insert on sincronizacao begin select raise(abort, 'disco cheio'); end;");
  Tf_clienteRapido form;
  form.DefinirWhatsApp("45988112233");
  Mostrar(form);
  Achar<QLineEdit>(&form, "edtNome")->setText("JOANA SILVA");
  Achar<QLineEdit>(&form, "edtApelido")->setText("Jo");
  Disparar(&form, "acSalvar");
  EXPECT_EQ(dialogos.Ultimo(), "disco cheio");
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(banco.Contar("pessoas where nome = 'JOANA SILVA'"), 0);
}

TEST_F(TelaPessoa, ConfirmacaoSoComDuplicar) {
  TJsonArray pessoas = TJsonArray::Parse(R"([{"id":10,"razao":"MARIA PEREIRA","fantasia":"MARIA MODAS","apelido":"Mari"}])");
  TfrmConfirmaCliente form(pessoas);
  Mostrar(form);
  EXPECT_EQ(form.windowTitle(), "Talmera :: Confirmar");
  auto* campo = Achar<QLineEdit>(&form, "edtDuplicar");
  auto* botao = Achar<QPushButton>(&form, "btConfirmar");
  EXPECT_TRUE(campo->hasFocus());
  EXPECT_EQ(Linhas(&form, "DBGrid1"), 1);
  EXPECT_EQ(Achar<QTableView>(&form, "DBGrid1")->model()->headerData(1, Qt::Horizontal).toString(), "Razão");
  EXPECT_FALSE(botao->isEnabled());
  // Firing the action goes around the disabled button, and must still not confirm.
  Disparar(&form, "acConfirmar");
  EXPECT_FALSE(form.Confirmado());
  // Case and outer spaces do not matter, but the whole word does: "duplica" disables the button
  // again.
  for (const char* texto : {" Duplicar ", "DUPLICAR", "duplicar"}) {
    campo->setText(texto);
    EXPECT_TRUE(botao->isEnabled()) << texto;
  }
  campo->setText("duplica");
  EXPECT_FALSE(botao->isEnabled());
  campo->setText("DUPLICAR");
  Tecla(campo, Qt::Key_Return);  // the default button
  EXPECT_TRUE(form.Confirmado());
  EXPECT_EQ(form.result(), QDialog::Accepted);
}
