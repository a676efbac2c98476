// The version check at the login's showing with the self-update window: a
// newer version whose signature verifies replaces the program (a fake one
// in the temporary program folder, named like the running binary); a bad
// signature, a missing key or a failed download change nothing.
#include <QProgressBar>
#include <filesystem>

#include "gui_login_fixture.h"
#include "model.atualizacao.h"
#include "uf_download.h"

namespace fs = std::filesystem;

namespace {

class AtualizacaoGui : public TLoginGui {
 protected:
  void SetUp() override {
    // The base set-up comes first, since banco and servidor are used below.
    TLoginGui::SetUp();
    nomes = NomesExecutavel(NomeExecutavelEmExecucao());
    banco->Pasta().Escrever(nomes.Atual, "programa 1.22.09.11");
    servidor->DefinirVersao("1.23.01.15");
  }
  std::string Arquivo(const std::string& nome) { return banco->Pasta().Ler(nome); }
  bool Existe(const std::string& nome) { return fs::exists(banco->Pasta().Arquivo(nome)); }

  TNomesExecutavel nomes;
};

}  // namespace

TEST_F(AtualizacaoGui, VersaoNovaAssinadaSubstituiOPrograma) {
  std::string novo(200 * 1024, 'n');
  servidor->DefinirAtualizacao(novo);
  Abrir();
  // The later checks make sense only if the login ended the run, so the test stops here otherwise.
  ASSERT_EQ(terminou, 1);
  EXPECT_EQ(Arquivo(nomes.Atual), novo);
  // The replaced program is kept under the old name with its content intact.
  EXPECT_EQ(Arquivo(nomes.Antigo), "programa 1.22.09.11");
  EXPECT_FALSE(Existe(nomes.Novo));
  EXPECT_EQ(dlg.Ultimo(), "Feche a Aplicação e Abra novamente");
  EXPECT_EQ(dlg.Registros().back().tipo, TTipoMensagem::Informacao);
  EXPECT_EQ(LerConfIni("geral", "versao"), "1.23.01.15");
  // The version in memory must move together with the one in conf.ini.
  EXPECT_EQ(VersaoAtual, "1.23.01.15");
  EXPECT_FALSE(form->Pronto());  // the run ends: no login
  EXPECT_EQ(servidor->Contar("atualizacao/new_pdv.exe"), 1);
  EXPECT_EQ(servidor->Contar("atualizacao/new_pdv.exe.sig"), 1);
}

// Each case prepares the server or conf.ini, opens the login and expects the same result: the old
// program and version stay and the login goes on. All cases share one fixture, so the end of the
// loop has to undo what they changed.
TEST_F(AtualizacaoGui, AssinaturaRuimNaoMudaNada) {
  struct Caso {
    const char* nome;
    std::function<void(AtualizacaoGui&)> preparar;
  };
  const Caso casos[] = {
      {"assinada por outra chave",
       [](AtualizacaoGui& t) {
         // What a tampered mirror would serve: a program signed by someone else.
         devserver::TChaveAssinatura outra;
         outra.Gerar();
         // The manifest matches the version and the content, so the key is the only thing wrong.
         t.servidor->DefinirAtualizacao("programa adulterado",
                                        devserver::ManifestoAtualizacao(outra, "1.23.01.15", "programa adulterado"));
       }},
      {"assinatura de outro conteúdo",
       [](AtualizacaoGui& t) {
         // The signature of the real program beside a changed file.
         t.servidor->DefinirAtualizacao("programa bom");
         // The good signature is fetched before the next call replaces the offer. A failing
         // ASSERT_TRUE leaves only this lambda; the loop still runs the case, with the test marked
         // as failed.
         std::string sigBoa;
         ASSERT_TRUE(BaixarTexto(t.servidor->UrlBase() + "/atualizacao/new_pdv.exe.sig", sigBoa).Ok);
         t.servidor->DefinirAtualizacao("programa bom, adulterado", sigBoa);
       }},
      {"sem chave no conf.ini",
       [](AtualizacaoGui& t) {
         t.servidor->DefinirAtualizacao("programa sem chave");
         t.EscreverConf("", true, false);
       }},
      {"build mais antigo, bem assinado",
       [](AtualizacaoGui& t) {
         // A server that offers an older, properly signed build: a downgrade.
         t.servidor->DefinirVersao("1.20.01.01");
         t.servidor->DefinirAtualizacao("programa 1.20.01.01");
       }},
      {"download com erro", [](AtualizacaoGui& t) {
         t.Falhar("atualizacao/new_pdv.exe", 500, "erro");
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    c.preparar(*this);
    Abrir();
    EXPECT_EQ(terminou, 0);
    EXPECT_TRUE(form->Pronto());  // the start goes on as usual
    EXPECT_EQ(Arquivo(nomes.Atual), "programa 1.22.09.11");
    EXPECT_FALSE(Existe(nomes.Novo));
    // No old copy means the current program was not even moved aside.
    EXPECT_FALSE(Existe(nomes.Antigo));
    EXPECT_EQ(LerConfIni("geral", "versao"), "1.22.09.11");
    EXPECT_FALSE(dlg.Mostrou("Feche a Aplicação e Abra novamente"));
    // The form goes before the next case opens its own. Then the failed download, the older
    // version and the conf.ini without a key are undone, so the order of the cases does not
    // matter.
    form.reset();
    servidor->LimparFalhas();
    servidor->DefinirVersao("1.23.01.15");
    EscreverConf();
  }
}

TEST_F(AtualizacaoGui, JanelaDeDownloadMostraOProgresso) {
  servidor->DefinirAtualizacao(std::string(64 * 1024, 'p'));
  Tf_download janela(servidor->UrlBase() + "/atualizacao/new_pdv.exe", banco->Pasta().Caminho(), nomes);
  EXPECT_EQ(janela.windowTitle(), "Talmera :: Download");
  EXPECT_EQ(Achar<QLabel>(&janela, "lConnectionInfo")->text(), "Connection Info");
  EXPECT_EQ(janela.size(), QSize(412, 64));
  QTimer::singleShot(10000, &janela, [&] { janela.close(); });  // never left hanging
  janela.exec();
  EXPECT_TRUE(janela.Baixado);
  auto* barra = Achar<QProgressBar>(&janela, "ProgressBar1");
  // The bar counts in KB: 64 * 1024 bytes give a maximum of 64.
  EXPECT_EQ(barra->maximum(), 64);
  EXPECT_EQ(barra->value(), 64);
  EXPECT_TRUE(Achar<QLabel>(&janela, "lConnectionInfo")->text().startsWith("64 / 64 KB  -  "));
  EXPECT_EQ(Arquivo(nomes.Atual), std::string(64 * 1024, 'p'));
}

// When the server drops the connection, the window must stay open with its closing message and
// leave the program file alone. A timer watches the label, because exec blocks the test until the
// window closes.
TEST_F(AtualizacaoGui, DownloadInterrompidoDeixaAJanelaAberta) {
  servidor->DefinirAtualizacao(std::string(64 * 1024, 'p'));
  devserver::TFalha f;
  f.rota = "atualizacao/new_pdv.exe";
  f.fecharConexao = true;
  servidor->DefinirFalha(f);
  Tf_download janela(servidor->UrlBase() + "/atualizacao/new_pdv.exe", banco->Pasta().Caminho(), nomes);
  bool abertaDepois = false;
  QString texto;
  auto* info = Achar<QLabel>(&janela, "lConnectionInfo");
  QTimer vigia;
  int voltas = 0;
  QObject::connect(&vigia, &QTimer::timeout, &janela, [&] {
    // Waits for the final text, but at most 500 rounds of 20 ms, about 10 seconds. After that the
    // window is closed anyway and the text check below reports the failure.
    if (info->text() != "Download Encerrado..." && ++voltas < 500) return;
    texto = info->text();
    // Visibility is read before close, which would make it false.
    abertaDepois = janela.isVisible();
    janela.close();
  });
  vigia.start(20);
  janela.exec();
  EXPECT_EQ(texto, "Download Encerrado...");
  EXPECT_TRUE(abertaDepois);
  EXPECT_FALSE(janela.Baixado);
  EXPECT_EQ(Arquivo(nomes.Atual), "programa 1.22.09.11");
  EXPECT_FALSE(Existe(nomes.Novo));
}

TEST_F(AtualizacaoGui, VersaoDoServidorNaoAssinadaNuncaEGravada) {
  // The update file signed for a version, whatever version text the server
  // answers beside it.
  auto oferecer = [this](const std::string& conteudo, const std::string& assinada, const std::string& dita) {
    servidor->DefinirVersao(assinada);
    servidor->DefinirAtualizacao(conteudo);
    std::string sig;
    ASSERT_TRUE(BaixarTexto(servidor->UrlBase() + "/atualizacao/new_pdv.exe.sig", sig).Ok);
    servidor->DefinirAtualizacao(conteudo, sig);
    servidor->DefinirVersao(dita);
  };
  // "0.0.1" brings the signed 1.23.01.15: the version recorded is the signed one.
  oferecer("programa 1.23.01.15", "1.23.01.15", "0.0.1");
  Abrir();
  ASSERT_EQ(terminou, 1);
  EXPECT_EQ(LerConfIni("geral", "versao"), "1.23.01.15");
  EXPECT_EQ(VersaoAtual, "1.23.01.15");

  // "0.0.2" then offers the older signed 1.22.10: refused, nothing changes.
  struct Caso {
    std::string dita;
  } casos[] = {{"0.0.2"}, {"0.0.3  [servidor] chave_atualizacao=AAAA"}, {"1.23.01.15\n[servidor]\nchave_atualizacao=AAAA"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dita);
    form.reset();
    oferecer("programa 1.22.10", "1.22.10", c.dita);
    Abrir();
    EXPECT_EQ(terminou, 1);
    EXPECT_EQ(Arquivo(nomes.Atual), "programa 1.23.01.15");
    EXPECT_EQ(LerConfIni("geral", "versao"), "1.23.01.15");
    EXPECT_EQ(banco->Pasta().Ler("conf.ini").find("AAAA"), std::string::npos);
  }

  // Later updates still go in.
  form.reset();
  oferecer("programa 1.24", "1.24", "qualquer");
  Abrir();
  EXPECT_EQ(terminou, 2);
  EXPECT_EQ(Arquivo(nomes.Atual), "programa 1.24");
  EXPECT_EQ(LerConfIni("geral", "versao"), "1.24");
}
