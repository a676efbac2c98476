// The first synchronisation run by the login form on a new terminal,
// against the in-process back end: the progress memo, the confirmation of
// "first", primeira_sinc = 'N' and no first synchronisation at the next
// login; the failures of the definitions, of the download and of the
// confirmation; a terminal without its token; an unforeseen error of the
// thread, which ends the run; a stop while a large store is imported.
#include <QPlainTextEdit>

#include "gui_login_fixture.h"
#include "catalogo.h"
#include "model.sinc.down.h"
#include "talmera_pdv.sessao.h"

namespace {

class SincronizacaoLoginGui : public TLoginGui {
 protected:
  // Every text the progress memo held while the form ran.
  void GravarMemo() {
    auto* memo = Achar<QPlainTextEdit>(form.get(), "mProcesso");
    QObject::connect(memo, &QPlainTextEdit::textChanged, form.get(), [this, memo] {
      if (!memo->toPlainText().isEmpty()) memoVisto = memo->toPlainText().toStdString();
      memoVisivel = memoVisivel || memo->isVisible();
    });
  }
  int Confirmacoes(const std::string& protocolo) {
    int n = 0;
    for (const auto& r : servidor->Recebidas("general/pdv/{token}/confirm-download/{protocolo}"))
      if (r.caminho.find("/confirm-download/" + protocolo) != std::string::npos && r.status == 200) ++n;
    return n;
  }
  std::string PrimeiraSinc() { return banco->Valor("select coalesce(primeira_sinc, '') from zub_pdv"); }

  std::string memoVisto;
  bool memoVisivel = false;
};

}  // namespace

TEST_F(SincronizacaoLoginGui, PrimeiraSincronizacaoEDepoisNaoMais) {
  Abrir();
  GravarMemo();
  ASSERT_NE(PrimeiraSinc(), "N");
  Logar("admin", "admin123");
  ASSERT_NE(form->Principal(), nullptr) << dlg.Ultimo();
  EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();

  EXPECT_EQ(Confirmacoes("first"), 1);
  EXPECT_EQ(PrimeiraSinc(), "N");
  EXPECT_GT(banco->Contar("usuarios"), 0);
  EXPECT_GT(banco->Contar("produtos"), 0);
  // The progress the thread posted to the memo, which is empty and hidden again.
  EXPECT_TRUE(memoVisivel);
  for (const char* linha : {"Iniciando Download", "Conectando ao Servidor", "Iniciando Limpeza do Banco de Dados...",
                            "Criando Estrutura...", "A Importação podera levar alguns minutos aguarde..."})
    EXPECT_NE(memoVisto.find(linha), std::string::npos) << linha << "\n" << memoVisto;
  auto* memo = Achar<QPlainTextEdit>(form.get(), "mProcesso");
  EXPECT_FALSE(memo->isVisible());
  EXPECT_TRUE(memo->toPlainText().isEmpty());

  // The main window shows what the synchronisation brought.
  TfrmPrincipal* principal = form->Principal();
  EXPECT_EQ(Achar<QLabel>(principal, "lblCnpj")->text(), "11.222.333/0001-81");
  EXPECT_TRUE(Achar<QLabel>(principal, "lblUsuario")->text().endsWith("  PDV: CAIXA 01"));
  EXPECT_TRUE(Achar<QLabel>(principal, "lblLoja")->text().startsWith("    "));
  EXPECT_GT(Achar<QLabel>(principal, "lblLoja")->text().trimmed().size(), 0);

  // The next login: no first synchronisation (the definitions would fail).
  FecharJanelas();
  form.reset();
  Falhar("general/pdv/table/all-ddl", 503, "fora do ar");
  Abrir();
  Logar("caixa", "caixa123");
  ASSERT_NE(form->Principal(), nullptr) << dlg.Ultimo();
  EXPECT_FALSE(dlg.Mostrou("#001 Verifique sua conexão com internet: fora do ar"));
  EXPECT_EQ(Confirmacoes("first"), 1);
}

TEST_F(SincronizacaoLoginGui, DefinicoesIndisponiveis) {
  Falhar("general/pdv/table/all-ddl", 503, "Servico indisponivel", "text/plain");
  Abrir();
  Logar("admin", "admin123");
  EXPECT_EQ(dlg.Ultimo(), "#001 Verifique sua conexão com internet: Servico indisponivel");
  EXPECT_EQ(form->Principal(), nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(Achar<QPushButton>(form.get(), "btLogar")->isEnabled());
  EXPECT_FALSE(Achar<QPlainTextEdit>(form.get(), "mProcesso")->isVisible());
  EXPECT_EQ(servidor->Contar("general/pdv/{token}/download"), 0);
  EXPECT_NE(PrimeiraSinc(), "N");

  // With its msg the server's own words are shown.
  servidor->LimparFalhas();
  Falhar("general/pdv/table/all-ddl", 503, "{\"msg\":\"Terminal bloqueado\"}");
  Logar("admin", "admin123");
  EXPECT_EQ(dlg.Ultimo(), "Terminal bloqueado");
}

TEST_F(SincronizacaoLoginGui, TerminalSemTokenNaoChamaOServidor) {
  EscreverConf("", false);  // no [pdv] to seed the terminal's row from
  banco->Executar("delete from zub_pdv");
  Abrir();
  Logar("admin", "admin123");
  EXPECT_EQ(dlg.Ultimo(), kMensagemSemToken);
  EXPECT_EQ(form->Principal(), nullptr);
  EXPECT_EQ(servidor->Contar("general/pdv/table/all-ddl"), 0);
  EXPECT_EQ(servidor->Contar("general/pdv/{token}/download"), 0);
  for (const auto& r : servidor->Recebidas()) EXPECT_EQ(r.caminho.find("general/pdv//"), std::string::npos);
}

TEST_F(SincronizacaoLoginGui, SemConfirmacaoOLoginSegueERepeteDepois) {
  Falhar("general/pdv/{token}/confirm-download/{protocolo}", 500, "{\"msg\":\"Falha ao confirmar\"}");
  Abrir();
  Logar("admin", "admin123");
  // The data came: the operator is verified against it.
  ASSERT_NE(form->Principal(), nullptr) << dlg.Ultimo();
  EXPECT_NE(PrimeiraSinc(), "N");  // still due
  EXPECT_EQ(Confirmacoes("first"), 0);
}

TEST_F(SincronizacaoLoginGui, DownloadFalhouNadaMuda) {
  Falhar("general/pdv/{token}/download", 503, "{\"msg\":\"Manutenção\"}");
  Abrir();
  Logar("admin", "admin123");
  // No users arrived: the local table (created from the definitions) is empty.
  EXPECT_EQ(dlg.Ultimo(), "Usuario não encontrado");
  EXPECT_EQ(form->Principal(), nullptr);
  EXPECT_NE(PrimeiraSinc(), "N");
  EXPECT_EQ(terminou, 0);
  EXPECT_TRUE(Achar<QPushButton>(form.get(), "btLogar")->isEnabled());
}

TEST_F(SincronizacaoLoginGui, MemoMostraOProgressoEnquantoRoda) {
  // A slow confirmation keeps the synchronisation running for a while.
  devserver::TFalha f;
  f.rota = "general/pdv/{token}/confirm-download/{protocolo}";
  f.atrasoMs = 800;
  servidor->DefinirFalha(f);
  Abrir();
  bool visivel = false, botaoDesligado = false;
  QString texto;
  // Looks at the form while the thread waits for the confirmation.
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, form.get(), [&] {
    auto* memo = Achar<QPlainTextEdit>(form.get(), "mProcesso");
    if (!texto.isEmpty() || !memo->toPlainText().contains("A Importação podera levar alguns minutos aguarde..."))
      return;
    visivel = memo->isVisible();
    texto = memo->toPlainText();
    botaoDesligado = !Achar<QPushButton>(form.get(), "btLogar")->isEnabled();
    // With PDV_IMAGENS_GUI set to a folder the form is saved there as a PNG.
    QString pasta = qEnvironmentVariable("PDV_IMAGENS_GUI");
    if (!pasta.isEmpty()) SalvarImagem(form.get(), pasta + "/login_primeira_sincronizacao.png");
  });
  vigia.start(10);
  Logar("admin", "admin123");
  EXPECT_TRUE(visivel);
  EXPECT_TRUE(botaoDesligado);  // no second login while it runs
  EXPECT_TRUE(texto.startsWith("Iniciando Download\n")) << texto.toStdString();
  EXPECT_TRUE(texto.contains("A Importação podera levar alguns minutos aguarde...")) << texto.toStdString();
  ASSERT_NE(form->Principal(), nullptr) << dlg.Ultimo();
  EXPECT_EQ(Confirmacoes("first"), 1);
}

// The first synchronisation's thread ends by an error it did not foresee:
// the operator is told "Aplicação Sera Finalizada" and the message loop
// ends, as the program's does; nothing is recorded as done, no other login
// starts meanwhile, and the next start runs the first synchronisation again.
TEST_F(SincronizacaoLoginGui, ErroNaoTratadoFinalizaAAplicacao) {
  Abrir();
  GravarMemo();
  DefinirFalhaDeStatus([](const std::string& texto) {
    if (texto == " Preparando para Registrar Dados") throw std::runtime_error("memória esgotada");
  });
  struct TSemFalha {
    ~TSemFalha() { DefinirFalhaDeStatus({}); }
  } semFalha;
  DefinirTerminarAplicacao([this] {
    ++terminou;
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  });
  QTimer::singleShot(0, form.get(), [this] { Logar("admin", "admin123"); });
  QTimer::singleShot(60000, qApp, [] { QCoreApplication::exit(99); });  // a loop that never ends fails here
  EXPECT_EQ(QApplication::exec(), 0);
  // Closing the last window posted one more quit; when the loop ended before
  // taking it, it is still queued. It belongs to the run that ended: taken
  // later, outside the loop, it would end every loop of the next start at
  // once (a process of the program never starts twice).
  QCoreApplication::removePostedEvents(qApp, QEvent::Quit);

  EXPECT_EQ(terminou, 1);
  ASSERT_FALSE(dlg.Registros().empty());
  EXPECT_EQ(dlg.Registros().back().texto, "Aplicação Sera Finalizada");
  EXPECT_EQ(dlg.Registros().back().tipo, TTipoMensagem::Erro);
  EXPECT_EQ(dlg.Textos().size(), 1u);
  EXPECT_EQ(form->Principal(), nullptr);
  EXPECT_NE(memoVisto.find("Erro ao Processar: memória esgotada"), std::string::npos) << memoVisto;
  EXPECT_NE(banco->Pasta().Ler("log_request.txt").find("memória esgotada"), std::string::npos);
  EXPECT_EQ(servidor->Contar("general/pdv/{token}/download"), 1);  // the thread did not try again
  EXPECT_EQ(Confirmacoes("first"), 0);
  EXPECT_NE(PrimeiraSinc(), "N");

  // While the run winds down the form offers no other login.
  EXPECT_FALSE(Achar<QPushButton>(form.get(), "btLogar")->isEnabled());
  QTest::keyClick(Senha(), Qt::Key_Return);
  Processar(std::chrono::milliseconds(100));
  EXPECT_EQ(servidor->Contar("general/pdv/table/all-ddl"), 1);
  EXPECT_EQ(terminou, 1);

  // The next start: the first synchronisation runs again and completes.
  DefinirFalhaDeStatus({});
  form.reset();
  Abrir();
  Logar("admin", "admin123");
  ASSERT_NE(form->Principal(), nullptr) << dlg.Ultimo();
  EXPECT_EQ(Confirmacoes("first"), 1);
  EXPECT_EQ(PrimeiraSinc(), "N");
}

// Esc, or closing the window, while the initial script of a large store is
// being imported: the login ends within a second, nothing is recorded and
// no product stays; the next login runs the first synchronisation again.
TEST_F(SincronizacaoLoginGui, PararDuranteAImportacaoNaoTravaATela) {
  const auto catalogo = devserver::GerarCatalogo(12000);  // its import takes about a second
  for (const auto& [tabela, linhas] : catalogo.items()) servidor->AdicionarLinhas(tabela, linhas);
  enum class Como { Esc, FecharJanela };
  for (Como como : {Como::Esc, Como::FecharJanela}) {
    SCOPED_TRACE(como == Como::Esc ? "Esc" : "fechar a janela");
    dlg.Limpar();
    form.reset();
    Abrir();
    auto* memo = Achar<QPlainTextEdit>(form.get(), "mProcesso");
    std::chrono::steady_clock::time_point pedido{};
    bool agendado = false;
    QObject::connect(memo, &QPlainTextEdit::textChanged, form.get(), [&] {
      if (agendado || !memo->toPlainText().contains("A Importação podera levar alguns minutos aguarde...")) return;
      agendado = true;
      QTimer::singleShot(100, form.get(), [&] {
        pedido = std::chrono::steady_clock::now();
        if (como == Como::Esc)
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
          form->close();
      });
    });
    Logar("admin", "admin123");  // returns once the login has ended
    ASSERT_NE(pedido, std::chrono::steady_clock::time_point{}) << dlg.Ultimo();
    EXPECT_LT(std::chrono::steady_clock::now() - pedido, std::chrono::seconds(1));
    EXPECT_EQ(form->Principal(), nullptr);
    EXPECT_TRUE(dlg.Textos().empty()) << dlg.Ultimo();
    EXPECT_EQ(Confirmacoes("first"), 0);
    EXPECT_NE(PrimeiraSinc(), "N");
    EXPECT_EQ(banco->Contar("produtos"), 0);
    EXPECT_EQ(terminou, 0);
    EXPECT_EQ(form->isVisible(), como == Como::Esc);
  }
  form.reset();
  Abrir();
  Logar("admin", "admin123");
  ASSERT_NE(form->Principal(), nullptr) << dlg.Ultimo();
  EXPECT_EQ(Confirmacoes("first"), 1);
  EXPECT_GT(banco->Contar("produtos"), 12000);
}
