// What the terminal leaves on disk: owner-only database, settings, logs and
// first-load script; temporary files created new, so a link planted in the
// folder is never followed; an empty or foreign zub.db taken as a new
// database; the channel key and echoed secrets masked in the logs.
#include <sys/stat.h>

#include <filesystem>

#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "test_sinc_base.h"

namespace fs = std::filesystem;

namespace {

// Permission bits of the path itself, since lstat does not follow a link. A failure gives -1, and
// -1 & 077 is not zero, so a missing file fails an owner-only check instead of passing it.
int Modo(const std::string& caminho) {
  struct stat st;
  if (::lstat(caminho.c_str(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & 0777);
}

class HostilDisco : public TSincTeste {
 protected:
  void SetUp() override {
    // Set before the base SetUp so the files created there fall under it too. With a stricter mask
    // such as 077, files would come out owner-only whatever the program did.
    umaskAnterior = ::umask(022);  // what a desktop session usually has
    TSincTeste::SetUp();
  }
  void TearDown() override {
    // The mask belongs to the whole process, so it is put back once the base has finished, or
    // later tests would inherit it.
    TSincTeste::TearDown();
    ::umask(umaskAnterior);
  }
  std::string Arquivo(const std::string& nome) { return banco->Pasta().Arquivo(nome); }
  mode_t umaskAnterior = 0;
};

}  // namespace

TEST_F(HostilDisco, BancoConfLogsEScriptSoParaODono) {
  // conf.ini starts as 0644, so passing the check below requires the program to tighten an
  // existing file.
  fs::permissions(Arquivo("conf.ini"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                           fs::perms::others_read);
  // A write to the database, so that its -wal and -shm companions are there to be checked.
  banco->Executar("insert into sincronizacao (json) values ('{}')");
  GravarConfIni("geral", "versao", "1.22.09.11");
  GravarLog("linha");
  GravarLogRequisicao("linha");
  ASSERT_TRUE(CriarTabelasServidor());
  auto s = NovaSinc();
  ASSERT_TRUE(s->Baixar());  // before login: the first-load script
  for (const char* nome : {"tabela/zub.db", "tabela/zub.db-wal", "tabela/zub.db-shm", "conf.ini", "log.txt",
                           "log_request.txt", "script.db"}) {
    ASSERT_TRUE(fs::exists(Arquivo(nome))) << nome;
    // 077 keeps the group and other bits: 0600 gives 0, while 0644 gives 044 and fails.
    EXPECT_EQ(Modo(Arquivo(nome)) & 077, 0) << nome << " " << std::oct << Modo(Arquivo(nome));
  }
  EXPECT_EQ(LerConfIni("geral", "versao"), "1.22.09.11");
}

TEST_F(HostilDisco, LinkPlantadoNuncaESeguido) {
  banco->Pasta().Escrever("vitima.txt", "intacto");
  const std::string vitima = Arquivo("vitima.txt");
  // Every name a temporary file of the old code took, and the log itself.
  for (const char* nome : {"conf.ini.tmp", "script.db.tmp", "log_falha.txt", ".default.jpg.baixando"})
    fs::create_symlink(vitima, Arquivo(nome));
  // Each routine below writes where a link now stands, or beside it. Any write that followed one
  // would change vitima.txt.
  GravarConfIni("geral", "versao", "1.22.09.11");
  GravarLog("segredo", "log_falha");
  ASSERT_TRUE(CriarTabelasServidor());
  auto s = NovaSinc();
  ASSERT_TRUE(s->Baixar());
  EXPECT_EQ(banco->Pasta().Ler("vitima.txt"), "intacto");
  EXPECT_EQ(LerConfIni("geral", "versao"), "1.22.09.11");
  // symlink_status describes the entry itself. A plain is_regular_file on the path would follow a
  // link and accept it.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Arquivo("script.db"))));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Arquivo("conf.ini"))));
}

TEST_F(HostilDisco, BancoVazioOuEstranhoViraBancoNovo) {
  struct Caso {
    const char* nome;
    std::string conteudo;
  } casos[] = {{"zero bytes", ""}, {"sem cabeçalho", std::string(4096, 'x')}, {"html", "<html>erro</html>"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // Drops the fixture's database first, as each case builds its own module over its own folder.
    // From the second case on this does nothing.
    banco.reset();
    TPastaTemporaria pasta;
    fs::create_directories(pasta.Arquivo("tabela"));
    pasta.Escrever("tabela/zub.db", c.conteudo);
    pasta.Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + SecaoTerminal(terminal));
    {
      Tdm modulo(pasta.Caminho());
      Tdm* anterior = dm;
      // The connection below takes no folder argument, so the global dm has to point at this
      // module while it runs.
      dm = &modulo;
      {
        TConexao conexao;
        EXPECT_TRUE(conexao.TabelaExiste("zub_pdv"));
        EXPECT_TRUE(conexao.TabelaExiste("sincronizacao"));
      }
      TSQLQuery q(modulo.Conector());
      q.SQL.Add("select token_remoto from zub_pdv");
      q.Open();
      // The new database must also hold the terminal from conf.ini, not just empty tables.
      EXPECT_EQ(q.FieldByName("token_remoto").AsString(), terminal.token);
      q.Close();
      modulo.Conector().Fechar();
      // Restored before modulo goes out of scope, or dm would point at a destroyed object.
      dm = anterior;
    }
    int apartados = 0;
    for (const auto& e : fs::directory_iterator(pasta.Arquivo("tabela")))
      if (e.path().filename().string().rfind("zub.db.invalido-", 0) == 0) ++apartados;
    // The zero-byte file has nothing to keep and gives 0. The other two contents give 1 each.
    EXPECT_EQ(apartados, c.conteudo.empty() ? 0 : 1);  // a foreign file is kept aside, not deleted
    EXPECT_EQ(Modo(pasta.Arquivo("tabela/zub.db")) & 077, 0);
  }
}

TEST_F(HostilDisco, ChaveDeCanalESegredosEcoadosMascaradosNosLogs) {
  const std::string canal = servidor->CanalToken();
  // If the program used another key, searching the logs for this one would find nothing and prove
  // nothing.
  ASSERT_EQ(GetCanalToken(), canal);
  // A server that echoes what it received, in its error replies.
  const std::string eco = R"({"msg":"recusado","canal-token":")" + canal + R"(","pdv-token":")" + terminal.token +
                          R"(","cabecalhos":"canal-token: )" + canal + R"("})";
  // Runs before the faults are set, so the terminal is already synchronized when the error replies
  // begin.
  PrimeiraSincronizacao();
  for (const char* rota : {"general/pdv/{token}/download", "hibrido/send-json"}) {
    devserver::TFalha f;
    f.rota = rota;
    f.status = 500;
    f.corpo = eco;
    servidor->DefinirFalha(f);
  }
  // A queued row gives the step something to send, so the send-json fault is reached too.
  banco->Executar("insert into sincronizacao (json) values ('{\"venda\":{\"hibrido_id\":1}}')");
  auto s = NovaSinc();
  Passo(*s);
  const std::string logs = Log("log_request") + Log("log_falha_upload") + Log();
  // Shows that the echoed reply did reach the log. Without it, the missing secrets below could
  // just mean nothing was written.
  ASSERT_NE(Log("log_falha_upload").find("recusado"), std::string::npos);
  EXPECT_EQ(logs.find(canal), std::string::npos) << logs;
  // Both sides are lowered, so a token logged in another case is found as well.
  EXPECT_EQ(LowerCase(logs).find(LowerCase(terminal.token)), std::string::npos) << logs;
  EXPECT_EQ(MascararSegredos(R"({"canal_token":"abcdef12","token_remoto":"x1y2z3w4"})"),
            R"({"canal_token":"***","token_remoto":"***"})");
}
