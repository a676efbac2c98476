// The login's logic: the operator's check against usuarios, the first
// synchronisation's record in zub_pdv, the start of an attempt (session
// credentials, JWT dropped), the main window's rules, the version check and
// the support files against the stand-in back end.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "servidor_local.h"
#include "banco_teste.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "model.atualizacao.h"
#include "model.login.h"
#include "talmera_pdv.sessao.h"
#include "test_sessao_tabelas.h"
#include "utilitarios.h"
#include "zub.conexao.h"

namespace fs = std::filesystem;

namespace {

class LoginTeste : public ::testing::Test {
 protected:
  // The rows cover the ways an operator may be stored: joao has blanks around the name, an
  // upper-case hash and an empty ativo, pedro has 'false' between blanks, and o'neil has a null
  // ativo. Only pedro counts as inactive.
  void SetUp() override {
    banco.Executar(kTabelasSessao);
    banco.Executar(R"SQL(
      insert into zub_pdv (token_remoto, apelido, primeira_sinc, id, active_checkout)
        values ('tk-123', 'CAIXA 2', 'N', 7, 'true');
      insert into usuarios (id, usuario, nome_completo, senha, ativo) values
        (1, 'maria', 'Maria Souza', lower(')SQL" + MD5Texto("segredo") + R"SQL('), 'true'),
        (2, ' joao ', 'Joao Lima', upper(')SQL" + MD5Texto("s3nha") + R"SQL('), ''),
        (3, 'pedro', 'Pedro Alves', ')SQL" + MD5Texto("pedro1") + R"SQL(', ' false '),
        (4, 'o''neil', 'Ana O''Neil', ')SQL" + MD5Texto("x") + R"SQL(', null);
    )SQL");
  }

  // Runs one attempt in the order the login needs: the session gets the credentials first, then
  // the check is made. The dialogs are cleared before it, so dlg.Ultimo() afterwards speaks of
  // this attempt alone and is empty when nothing was shown.
  bool Logar(const std::string& usuario, const std::string& senha) {
    dlg.Limpar();
    IniciarTentativaLogin(usuario, senha);
    TClassLogin l;
    l.Usuario = usuario;
    l.Senha = senha;
    return l.Logar();
  }

  TBancoTeste banco;
  TDialogosRoteiro dlg;
};

}  // namespace

TEST_F(LoginTeste, OperadorConferidoNaTabelaLocal) {
  struct Caso {
    std::string usuario, senha;
    bool entra;
    std::string mensagem;
    int usuarioId;
  };
  const Caso casos[] = {
      {"maria", "segredo", true, "", 1},
      {"  MARIA ", "segredo", true, "", 1},        // capitals and blanks around
      {"joao", "s3nha", true, "", 2},              // senha in upper-case hex; ativo empty
      {"maria", "Segredo", false, "Senha Invalida", 1},
      {"maria", "", false, "Senha Invalida", 1},
      {"pedro", "pedro1", false, "Usuario Inativo", 3},  // even with the right password
      {"ninguem", "segredo", false, "Usuario não encontrado", 0},
      {"o'neil", "x", true, "", 4},                       // the name is a bound value
      {"x' or '1'='1", "segredo", false, "Usuario não encontrado", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.usuario + " / " + c.senha);
    // Emptied so that the id left by the previous case cannot satisfy the check below.
    Sessao->SetUsuarioLogado("", "", 0, "");
    EXPECT_EQ(Logar(c.usuario, c.senha), c.entra);
    EXPECT_EQ(dlg.Ultimo(), c.mensagem);
    // The id is expected even from a refused attempt: maria with "Segredo" does not get in, yet
    // the session answers 1. Zero marks the names that match no row, for which the id is not
    // checked.
    if (c.usuarioId) {
      EXPECT_EQ(Sessao->GetUsuarioId(), c.usuarioId);
    }
  }
  // The inactive user's message is a notice, the others errors.
  Logar("pedro", "pedro1");
  EXPECT_EQ(dlg.Registros().back().tipo, TTipoMensagem::Informacao);
  Logar("maria", "errada");
  EXPECT_EQ(dlg.Registros().back().tipo, TTipoMensagem::Erro);

  // Passwords never reach a log.
  for (const char* log : {"log.txt", "log_request.txt", "log_conexao.txt"}) {
    std::string texto = banco.Pasta().Ler(log);
    EXPECT_EQ(texto.find("segredo"), std::string::npos) << log;
    EXPECT_EQ(texto.find("Segredo"), std::string::npos) << log;
  }
}

TEST_F(LoginTeste, NomeCompletoDoOperadorNaSessao) {
  ASSERT_TRUE(Logar("maria", "segredo"));
  EXPECT_EQ(Sessao->Ler(Sessao->NomeUsuario), "Maria Souza");
  EXPECT_EQ(Sessao->GetUsuario(), "maria");
  EXPECT_EQ(Sessao->GetSenha(), "segredo");
}

// A missing table must end in the same refusal as an unknown name, not in an exception.
TEST_F(LoginTeste, SemTabelaDeUsuarios) {
  banco.Executar("drop table usuarios");
  EXPECT_FALSE(Logar("maria", "segredo"));
  EXPECT_EQ(dlg.Ultimo(), "Usuario não encontrado");
}

TEST_F(LoginTeste, PrimeiraSincronizacaoPendenteEConcluida) {
  struct Caso {
    const char* sql;
    bool pendente;
    const char* token;
  };
  // Only an exact 'N' means that the first synchronisation is done; null, 'n' and 'S' all leave it
  // due. The cases share one table and each builds on the last, so the delete comes at the end: an
  // update after it would find no row to change.
  const Caso casos[] = {
      {"update zub_pdv set primeira_sinc = 'N'", false, "tk-123"},
      {"update zub_pdv set primeira_sinc = null", true, "tk-123"},
      {"update zub_pdv set primeira_sinc = 'n'", true, "tk-123"},
      {"update zub_pdv set primeira_sinc = 'S'", true, "tk-123"},
      {"delete from zub_pdv", true, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    banco.Executar(c.sql);
    TClassLogin l;
    EXPECT_EQ(l.PrimeiraSincronizacaoPendente(), c.pendente);
    EXPECT_EQ(l.TokenRemoto, c.token);
  }

  // The table is empty after the last case. Two terminals are stored as due, to show that
  // concluding one leaves the other's row alone.
  banco.Executar(R"SQL(
    insert into zub_pdv (token_remoto, primeira_sinc) values ('tk-123', 'S'), ('tk-outro', 'S');
  )SQL");
  TClassLogin l;
  l.TokenRemoto = "tk-123";
  l.ConcluirPrimeiraSincronizacao(false);  // not confirmed by the server: still due
  EXPECT_EQ(banco.Valor("select count(*) from zub_pdv where primeira_sinc = 'N'"), "0");
  l.ConcluirPrimeiraSincronizacao(true);
  EXPECT_EQ(banco.Valor("select primeira_sinc from zub_pdv where token_remoto = 'tk-123'"), "N");
  EXPECT_EQ(banco.Valor("select primeira_sinc from zub_pdv where token_remoto = 'tk-outro'"), "S");

  // A token stored with blanks: read trimmed, and the same row is marked.
  banco.Executar("delete from zub_pdv; insert into zub_pdv (token_remoto, primeira_sinc) values ('  tk-9 ', 'S')");
  TClassLogin b;
  EXPECT_TRUE(b.PrimeiraSincronizacaoPendente());
  EXPECT_EQ(b.TokenRemoto, "tk-9");
  b.ConcluirPrimeiraSincronizacao(true);
  // A new object reads the table again, so the answer comes from the stored row and not from what
  // b remembers. It would still be due if the mark had been looked up by the trimmed "tk-9"
  // against the stored "  tk-9 ".
  EXPECT_FALSE(TClassLogin().PrimeiraSincronizacaoPendente());
}

TEST_F(LoginTeste, TerminalSemTokenDizOQueFalta) {
  EXPECT_TRUE(TerminalIdentificado("tk-123"));
  EXPECT_TRUE(dlg.Textos().empty());
  // A token made of blanks counts as none, and the refusal is shown as an error.
  EXPECT_FALSE(TerminalIdentificado("  "));
  EXPECT_EQ(dlg.Ultimo(), kMensagemSemToken);
  EXPECT_EQ(dlg.Registros().back().tipo, TTipoMensagem::Erro);
}

TEST_F(LoginTeste, FormPrincipalModalSomenteComFalseExato) {
  struct Caso {
    const char* conf;
    bool modal;
  };
  const Caso casos[] = {
      {"[Form]\nfrmprincipal=false\n", true},
      {"[Form]\nfrmprincipal=False\n", false},
      {"[Form]\nfrmprincipal=true\n", false},
      {"[Form]\nfrmprincipal=0\n", false},
      {"[geral]\nversao=1\n", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.conf);
    // The file is rewritten between calls within one process, so the rule must follow its current
    // content. A different spelling, another value or a missing key all give false.
    banco.Pasta().Escrever("conf.ini", c.conf);
    EXPECT_EQ(PrincipalModal(), c.modal);
  }
}

TEST_F(LoginTeste, AberturaDaVendaConfereOCaixaAberto) {
  Sessao->SetUsuarioLogado("maria", "segredo", 1, "Maria Souza");
  EXPECT_TRUE(ValidarAberturaVenda());  // no till open

  // Till 9 belongs to operator 2, joao, while maria is logged in, so the sale is refused with his
  // name. The new row takes effect without clearing the session's cache.
  banco.Executar("insert into financeiro_caixa (id, operador_id, status) values (9, 2, 'A')");
  EXPECT_FALSE(ValidarAberturaVenda());
  EXPECT_EQ(dlg.Ultimo(), "Ja Existe um Caixa aberto para usuario: joao ");

  // A terminal that does not control checkouts never refuses.
  dlg.Limpar();
  banco.Executar("update zub_pdv set active_checkout = 'false'");
  // The terminal's setting was changed by SQL behind the session's back, so what the session holds
  // is dropped before the next check.
  Sessao->LimparCache();
  EXPECT_TRUE(ValidarAberturaVenda());
  EXPECT_TRUE(dlg.Textos().empty());

  // Control is on again and the same till passes to operator 1. What refuses a sale is therefore
  // another operator's open till, not an open till as such.
  banco.Executar("update zub_pdv set active_checkout = 'true'; update financeiro_caixa set operador_id = 1");
  Sessao->LimparCache();
  EXPECT_TRUE(ValidarAberturaVenda());  // the operator's own till
}

// ------------------------------------------------ against the back end

namespace {

// Each test gets its own back end and its own program folder, so request counts start at zero and
// files from one test are not seen by another. The back end starts first, because its address, its
// channel token and the terminal's token are written into conf.ini.
class LoginServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    servidor = IniciarServidorLocal();
    terminal = servidor->Terminais().at(0);
    banco = std::make_unique<TBancoTeste>();
    const std::string url = servidor->UrlBase();
    banco->Pasta().Escrever("conf.ini", "[servidor]\n"
                                        "url_desenvolvimento=" + url + "\n"
                                        "url_desenvolvimento_raiz=" + url + "/api/pdv/\n"
                                        "url_arquivos=" + url + "\n"
                                        "canal_token=" + servidor->CanalToken() + "\n"
                                        "[pdv]\n"
                                        "token_remoto=" + terminal.token + "\n");
    ModoTeste = true;
    { TConexao c; }
  }
  // Undone in the reverse order of SetUp: the database and its folder go while the back end still
  // exists.
  void TearDown() override {
    banco.reset();
    servidor.reset();
  }
  // Ends in a slash, so file names are simply appended to it.
  std::string Pasta() const { return banco->Pasta().Caminho() + "/"; }

  std::unique_ptr<devserver::TServidor> servidor;
  devserver::TTerminal terminal;
  std::unique_ptr<TBancoTeste> banco;
  TDialogosRoteiro dlg;
};

}  // namespace

// Counts the requests to auth/token to tell a cached token from a new one: two reads in one
// attempt make one request, and the next operator's read makes the second.
TEST_F(LoginServidor, CadaTentativaPedeOProprioToken) {
  IniciarTentativaLogin("admin", "admin123");
  std::string primeiro = ObterTokenJWT();
  ASSERT_FALSE(primeiro.empty());
  EXPECT_EQ(ObterTokenJWT(), primeiro);  // cached within the attempt
  EXPECT_EQ(servidor->Contar("auth/token"), 1);

  // Another operator at the same terminal: the first one's token is gone.
  IniciarTentativaLogin("caixa", "caixa123");
  // Checked before a new token is asked for, so it shows that starting the attempt is what drops
  // the old one.
  EXPECT_TRUE(Sessao->GetTokenJwt().empty());
  std::string segundo = ObterTokenJWT();
  EXPECT_EQ(servidor->Contar("auth/token"), 2);
  EXPECT_NE(segundo, primeiro);

  // A wrong password gets no token at all, not the previous one.
  IniciarTentativaLogin("caixa", "errada");
  EXPECT_EQ(ObterTokenJWT(), "");
}

TEST_F(LoginServidor, VersaoDoServidor) {
  struct Caso {
    std::string local;
    std::string publicada;
    bool atualizado;  // what the self-update window answers
    bool chamaAtualizacao;
    bool resultado;
    std::string versaoDepois;
  };
  // The update is offered whenever the two texts differ, whichever is newer. The result is true
  // only if it was offered and answered true: in the first case atualizado is true, but equal
  // versions never ask, so the result is false. A declined update leaves the local version as it
  // was.
  const Caso casos[] = {
      {"1.22.09.11", "1.22.09.11", true, false, false, "1.22.09.11"},
      // The version after an update is the installed one (none installed
      // here), never the server's text.
      {"1.22.09.11", "1.22.10.01", true, true, true, kVersaoPrograma},
      {"1.22.09.11", "1.22.01.01", true, true, true, kVersaoPrograma},  // an older one counts too
      {"1.22.09.11", "1.22.10.01", false, true, false, "1.22.09.11"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.publicada);
    servidor->DefinirVersao(c.publicada);
    std::string versao = c.local;
    bool chamou = false;
    bool r = VerificarVersao(versao, [&] {
      chamou = true;
      return c.atualizado;
    });
    EXPECT_EQ(r, c.resultado);
    EXPECT_EQ(chamou, c.chamaAtualizacao);
    EXPECT_EQ(versao, c.versaoDepois);
  }
  auto pedidos = servidor->Recebidas("general/pdv/app/version");
  // The request names the program in the app header and carries no credentials, since the version
  // is asked for without a login.
  ASSERT_FALSE(pedidos.empty());
  EXPECT_EQ(pedidos.back().Cabecalho("app"), "pdv");
  EXPECT_EQ(pedidos.back().Cabecalho("Authorization"), "");

  // A failed request lets the start go on.
  devserver::TFalha f;
  f.rota = "general/pdv/app/version";
  f.status = 503;
  f.corpo = "indisponivel";
  servidor->DefinirFalha(f);
  // Differs from the local version on purpose: if the failed reply were treated as an answer, the
  // update would be called and the checks below would notice.
  servidor->DefinirVersao("9.9.9");
  std::string versao = "1.22.09.11";
  bool chamou = false;
  // The lambda assigns and returns true, so a wrong call would show both in chamou and in the
  // result.
  EXPECT_FALSE(VerificarVersao(versao, [&] { return chamou = true; }));
  EXPECT_FALSE(chamou);
  EXPECT_EQ(versao, "1.22.09.11");
}

TEST_F(LoginServidor, ArquivosDeApoioBaixadosUmaVez) {
  // The plan lists what is missing on disk, in download order. The imagem folder must already
  // exist when the plan comes back, before anything is downloaded, because default.jpg is saved
  // inside it.
  auto plano = ArquivosApoioFaltando();
  ASSERT_EQ(plano.size(), 5u);
  const char* ordem[] = {"default.jpg", "talmera.bmp", "biblioteca.zip", "schemas.zip", "logos.zip"};
  for (size_t i = 0; i < plano.size(); ++i) EXPECT_EQ(plano[i].Nome, ordem[i]);
  EXPECT_TRUE(fs::is_directory(Pasta() + "imagem"));
  EXPECT_EQ(plano[0].Destino, Pasta() + "imagem/default.jpg");

  BaixarArquivosApoio(plano);
  EXPECT_TRUE(fs::exists(Pasta() + "imagem/default.jpg"));
  EXPECT_TRUE(fs::exists(Pasta() + "talmera.bmp"));
  for (const char* zip : {"biblioteca.zip", "schemas.zip", "logos.zip"}) EXPECT_TRUE(fs::exists(Pasta() + zip));
  // The archives are unpacked into the program folder, and stay.
  EXPECT_TRUE(fs::exists(Pasta() + "biblioteca/leiame.txt"));
  EXPECT_TRUE(fs::exists(Pasta() + "schemas/NFe/nfe_v4.00.xsd"));
  EXPECT_TRUE(fs::exists(Pasta() + "logos/logo.png"));

  // The plan is worked out again from the disk. With all five files present it is empty, and
  // downloading an empty plan sends no request, so the count stays the same.
  EXPECT_TRUE(ArquivosApoioFaltando().empty());
  int antes = servidor->Contar("download/{arquivo}");
  BaixarArquivosApoio(ArquivosApoioFaltando());
  EXPECT_EQ(servidor->Contar("download/{arquivo}"), antes);
}

TEST_F(LoginServidor, ArquivoDeApoioComErroNaoEGravado) {
  devserver::TFalha f;
  // The route stands for every support file, so all five downloads get this answer.
  f.rota = "download/{arquivo}";
  f.status = 404;
  f.corpo = "<html>não encontrado</html>";
  f.tipoConteudo = "text/html";
  servidor->DefinirFalha(f);
  BaixarArquivosApoio(ArquivosApoioFaltando());
  // Nothing saved under the files' names (an error page is no picture), no
  // temporary left behind: every file is asked for again at the next start.
  EXPECT_EQ(ArquivosApoioFaltando().size(), 5u);
  for (const auto& e : fs::recursive_directory_iterator(Pasta()))
    EXPECT_EQ(e.path().filename().string().find(".parcial"), std::string::npos) << e.path();
  // The start is not stopped by a missing file; the log is where the failure can be found.
  EXPECT_NE(banco->Pasta().Ler("log.txt").find("Falha ao baixar default.jpg"), std::string::npos);
}

// Each archive holds an entry that must not be written: a path leading out of the folder, the
// configuration, the running executable, the database, or the qt.conf that tells Qt where its
// plugins are. The check for ok.txt shows that one bad entry refuses the whole archive, even the
// harmless entries listed before it.
TEST_F(LoginServidor, ArquivoQueSairiaDaPastaNaoEDescompactado) {
  struct Caso {
    std::vector<std::pair<std::string, std::string>> entradas;
    std::string alvoProtegido;  // a file that must keep its content
  };
  fs::create_directories(Pasta() + "sub");
  // Kept to compare at the end, after all the archives have been tried.
  banco->Pasta().Escrever("conf.ini.copia", banco->Pasta().Ler("conf.ini"));
  const Caso casos[] = {
      {{{"ok.txt", "a"}, {"../fora.txt", "invasor"}}, ""},
      {{{"conf.ini", "[servidor]\nurl_arquivos=http://invasor\n"}}, "conf.ini"},
      {{{NomeExecutavelEmExecucao(), "#!/bin/sh\n"}}, ""},
      {{{"tabela/zub.db", "lixo"}}, "tabela/zub.db"},
      {{{"qt.conf", "[Paths]\nPlugins=biblioteca\n"}}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entradas.back().first);
    // Files that exist beforehand are compared with their earlier content. The other targets do
    // not exist in the folder, so for them it is enough that they are still absent.
    std::string antes = c.alvoProtegido.empty() ? "" : banco->Pasta().Ler(c.alvoProtegido);
    // Without this the previous case's archive could still be the one served.
    servidor->LimparFalhas();
    devserver::TFalha f;
    f.rota = "download/{arquivo}";
    // Not a failure in spite of the type: a 200 answer puts the crafted archive in place of the
    // normal download.
    f.status = 200;
    f.corpo = devserver::GerarZip(c.entradas);
    f.tipoConteudo = "application/zip";
    servidor->DefinirFalha(f);
    // The plan is written by hand, so the case does not depend on which support files are missing.
    BaixarArquivosApoio({{"logos.zip", Pasta() + "logos.zip", true}});
    EXPECT_FALSE(fs::exists(Pasta() + "ok.txt"));
    EXPECT_FALSE(fs::exists(banco->Pasta().Caminho() + "/../fora.txt"));
    EXPECT_FALSE(fs::exists(Pasta() + NomeExecutavelEmExecucao()));
    EXPECT_FALSE(fs::exists(Pasta() + "qt.conf"));
    if (!c.alvoProtegido.empty()) {
      EXPECT_EQ(banco->Pasta().Ler(c.alvoProtegido), antes);
    }
  }
  EXPECT_EQ(banco->Pasta().Ler("conf.ini"), banco->Pasta().Ler("conf.ini.copia"));
}

TEST_F(LoginServidor, ImagemDeFundoRenovadaACadaInicio) {
  banco->Pasta().Escrever("bg.png", "anterior");
  EXPECT_TRUE(BaixarImagemFundo());
  // The picture in use is kept as oldbg.png before the new one takes its place.
  EXPECT_EQ(banco->Pasta().Ler("oldbg.png"), "anterior");
  // A PNG file begins with one non-text byte followed by the letters "PNG", hence the three
  // characters from position 1.
  EXPECT_EQ(banco->Pasta().Ler("bg.png").substr(1, 3), "PNG");

  // The host down: the last picture stays for the next start.
  servidor->Parar();
  EXPECT_FALSE(BaixarImagemFundo());
  EXPECT_EQ(banco->Pasta().Ler("bg.png").substr(1, 3), "PNG");
  // This was "anterior" after the first call and is now a PNG, so the current picture is kept
  // aside even when the download then fails, and bg.png itself stays in place.
  EXPECT_EQ(banco->Pasta().Ler("oldbg.png").substr(1, 3), "PNG");
}
