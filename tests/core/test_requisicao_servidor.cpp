// The request object against the in-process stand-in back end: success
// range, gzip replies, reply parsing, the JWT cache and its renewal, the
// numbered failure message, transport failures and what reaches the log.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <thread>

#include "funcoes.servidor.h"
#include "servidor_local.h"
#include "banco_teste.h"
#include "devserver.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace {

const char* const kRotaVersao = "general/pdv/app/version";
const char* const kRotaDownload = "general/pdv/{token}/download";

// A loopback port with nobody listening on it.
int PortaFechada() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

class RequisicaoServidor : public ::testing::Test {
 protected:
  void SetUp() override {
    servidor = IniciarServidorLocal();
    terminal = servidor->Terminais().at(0);
    banco = std::make_unique<TBancoTeste>();
    EscreverConf("");
    ModoTeste = true;
    { TConexao c; }  // seeds zub_pdv from conf.ini
    std::lock_guard l(Sessao->Trava());
    Sessao->Usuario = "admin";
    Sessao->Senha = "admin123";
  }

  void TearDown() override {
    banco.reset();
    servidor.reset();
  }

  void EscreverConf(const std::string& maisServidor) {
    banco->Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\n" + LinhasServidorLocal(*servidor) +
                                            maisServidor + SecaoTerminal(terminal));
  }

  // A business request to the package download of this terminal.
  void PrepararDownload(TRequisicao& r) {
    r.UrlBase = GetURLBase(5);
    r.Token = ObterTokenJWT();
    r.Metodo = "get";
    r.Endpoint = "general/pdv/" + UpperCase(terminal.token) + "/download";
  }

  void PrepararVersao(TRequisicao& r) {
    r.UrlBase = GetURLBase(5);
    r.Metodo = "get";
    r.Endpoint = kRotaVersao;
    r.AdicionarHeader("app", "pdv");
  }

  std::string Log() { return banco->Pasta().Ler("log.txt"); }

  std::unique_ptr<devserver::TServidor> servidor;
  devserver::TTerminal terminal;
  std::unique_ptr<TBancoTeste> banco;
};

}  // namespace

TEST_F(RequisicaoServidor, FaixaDeSucesso) {
  struct Caso {
    int status;
    bool sucesso;
  } casos[] = {{200, true}, {204, true}, {207, true}, {208, false}, {500, false}, {404, false}};
  for (const auto& c : casos) {
    servidor->LimparFalhas();
    devserver::TFalha f;
    f.rota = kRotaVersao;
    f.status = c.status;
    f.corpo = c.status == 204 ? "" : R"({"msg":"resposta )" + std::to_string(c.status) + "\"}";
    servidor->DefinirFalha(f);
    TRequisicao r;
    PrepararVersao(r);
    EXPECT_EQ(r.Executar(), c.sucesso) << c.status;
    EXPECT_EQ(r.Status, c.status);
    if (c.status != 204) {
      EXPECT_EQ(r.Retorno.S("msg"), "resposta " + std::to_string(c.status));
    }
  }
}

TEST_F(RequisicaoServidor, Status199NaoESucesso) {
  devserver::TFalha f;
  f.rota = kRotaVersao;
  f.status = 199;
  f.corpo = R"({"msg":"informativo"})";
  servidor->DefinirFalha(f);
  TRequisicao r;
  PrepararVersao(r);
  r.AdicionarHeader("Connection", "close");  // a 1xx is not a final reply: end the wait
  r.TempoTotal = 5;
  EXPECT_FALSE(r.Executar());
}

TEST_F(RequisicaoServidor, CabecalhosEnviados) {
  TRequisicao r;
  PrepararVersao(r);
  r.Metodo = "get";
  r.Token = "  abc.def.ghi  ";
  r.Usuario = "admin";
  r.Senha = "admin123";
  r.AdicionarHeader("motivo", "linha1\r\nX-Injetado: 1\x01 fim");
  r.AdicionarHeader("kind-report", "json");
  ASSERT_TRUE(r.Executar());
  auto recebidas = servidor->Recebidas(kRotaVersao);
  ASSERT_EQ(recebidas.size(), 1u);
  const auto& q = recebidas[0];
  EXPECT_EQ(q.metodo, "GET");
  EXPECT_EQ(q.Cabecalho("motivo"), "linha1X-Injetado: 1 fim");
  EXPECT_EQ(q.ContarCabecalho("X-Injetado"), 0);
  EXPECT_EQ(q.Cabecalho("kind-report"), "json");
  EXPECT_EQ(q.Cabecalho("app"), "pdv");
  EXPECT_EQ(q.Cabecalho("Accept"), "*/*");
  EXPECT_EQ(q.Cabecalho("Content-Type"), "application/json");
  EXPECT_EQ(q.Cabecalho("Accept-Encoding"), "gzip");
  EXPECT_EQ(q.ContarCabecalho("Authorization"), 2);
  // Order on the wire: Bearer first, Basic after the fixed headers.
  std::vector<std::string> autorizacoes;
  for (const auto& [nome, valor] : q.cabecalhos)
    if (SameText(nome, "Authorization")) autorizacoes.push_back(valor);
  ASSERT_EQ(autorizacoes.size(), 2u);
  EXPECT_EQ(autorizacoes[0], "Bearer abc.def.ghi");
  EXPECT_EQ(autorizacoes[1], "Basic YWRtaW46YWRtaW4xMjM=");
}

TEST_F(RequisicaoServidor, SemTokenNemUsuarioSemAutorizacao) {
  TRequisicao r;
  PrepararVersao(r);
  r.Token = "   ";
  r.Executar();
  ASSERT_EQ(servidor->Recebidas(kRotaVersao).size(), 1u);
  EXPECT_EQ(servidor->Recebidas(kRotaVersao)[0].ContarCabecalho("Authorization"), 0);
}

TEST_F(RequisicaoServidor, CorpoEMetodo) {
  TRequisicao r;
  PrepararVersao(r);
  r.Metodo = "put";
  r.Corpo.Add("{\"a\":1,").Add("\"b\":2}");
  r.Executar();
  TRequisicao vazio;
  PrepararVersao(vazio);
  vazio.Metodo = "POST";
  vazio.Corpo.Add("   ");
  vazio.Executar();
  auto recebidas = servidor->Recebidas(kRotaVersao);
  ASSERT_EQ(recebidas.size(), 2u);
  EXPECT_EQ(recebidas[0].metodo, "PUT");
  EXPECT_EQ(recebidas[0].corpo, "{\"a\":1,\n\"b\":2}");
  EXPECT_EQ(recebidas[1].metodo, "POST");
  EXPECT_EQ(recebidas[1].corpo, "");
}

TEST_F(RequisicaoServidor, GzipComESemContentEncoding) {
  // With Content-Encoding the reply is decoded even without ForcarGzip.
  devserver::TFalha f;
  f.rota = kRotaVersao;
  f.status = 200;
  f.corpo = R"({"msg":")" + std::string(4000, 'x') + "\"}";
  servidor->DefinirFalha(f);
  TRequisicao r;
  PrepararVersao(r);
  ASSERT_TRUE(r.Executar());
  EXPECT_EQ(r.Retorno.S("msg"), std::string(4000, 'x'));

  // The package download is gzip without the header: decoded only when forced.
  TRequisicao forcado;
  PrepararDownload(forcado);
  ASSERT_TRUE(forcado.Executar(false, true));
  EXPECT_NE(forcado.Resposta.Text().find("insert"), std::string::npos) << forcado.Resposta.Text().substr(0, 200);

  TRequisicao cru;
  PrepararDownload(cru);
  ASSERT_TRUE(cru.Executar(false, false));
  EXPECT_EQ(cru.Resposta.Text().substr(0, 2), "\x1f\x8b");
}

TEST_F(RequisicaoServidor, GzipTruncadoEFalha) {
  devserver::TFalha f;
  f.rota = kRotaDownload;
  f.gzipTruncado = true;
  servidor->DefinirFalha(f);
  TRequisicao r;
  PrepararDownload(r);
  EXPECT_FALSE(r.Executar(false, true));
  EXPECT_EQ(r.Status, 200);
  EXPECT_EQ(MensagemFalha(r, 1),
            "#001 Verifique sua conexão com internet: Falha ao descompactar a resposta do servidor");
  EXPECT_NE(Log().find("Descompactar: "), std::string::npos);
}

TEST_F(RequisicaoServidor, RespostaNaoJson) {
  struct Caso {
    const char* corpo;
    bool parse;
  } casos[] = {{" {\"msg\":\"x\"}", true}, {"[1,2]", true}, {"<html>ok</html>", false}, {"", true}};
  for (const auto& c : casos) {
    servidor->LimparFalhas();
    devserver::TFalha f;
    f.rota = kRotaVersao;
    f.status = 200;
    f.corpo = c.corpo;
    f.tipoConteudo = "text/plain";
    servidor->DefinirFalha(f);
    TRequisicao r;
    PrepararVersao(r);
    EXPECT_TRUE(r.Executar(c.parse)) << c.corpo;
    EXPECT_EQ(r.Retorno.Count(), 1) << c.corpo;
    EXPECT_EQ(r.Retorno.Ler("json_error").AsString(), c.corpo);
    EXPECT_EQ(r.Retorno.Ler("msg").AsString(), "");
  }
}

TEST_F(RequisicaoServidor, ParseComErroDeixaRetornoVazio) {
  devserver::TFalha f;
  f.rota = kRotaVersao;
  f.status = 200;
  f.corpo = R"({"msg":"metade","resultado":[1,2)";
  servidor->DefinirFalha(f);
  TRequisicao r;
  PrepararVersao(r);
  EXPECT_TRUE(r.Executar());
  EXPECT_EQ(r.Retorno.Count(), 0);
  EXPECT_EQ(r.Resposta.Text(), f.corpo);
  EXPECT_NE(Log().find("Parse ao fazer parse: "), std::string::npos);

  TRequisicao semParse;
  PrepararVersao(semParse);
  EXPECT_TRUE(semParse.Executar(false));
  EXPECT_EQ(semParse.Retorno.Count(), 0);
}

TEST_F(RequisicaoServidor, UmTokenParaDuasRequisicoes) {
  TRequisicao a, b;
  PrepararDownload(a);
  PrepararDownload(b);
  ASSERT_FALSE(a.Token.empty());
  EXPECT_EQ(a.Token, b.Token);
  EXPECT_TRUE(a.Executar(false, true));
  EXPECT_TRUE(b.Executar(false, true));
  EXPECT_EQ(servidor->Contar("auth/token"), 1);
  auto token = servidor->Recebidas("auth/token").at(0);
  EXPECT_EQ(token.metodo, "GET");
  EXPECT_EQ(token.caminho, "/api/pdv/auth/token/");
  EXPECT_EQ(token.Cabecalho("pdv-token"), terminal.token);
  EXPECT_EQ(token.Cabecalho("canal-token"), servidor->CanalToken());
  EXPECT_EQ(token.Cabecalho("Authorization"), "Basic YWRtaW46YWRtaW4xMjM=");
  auto downloads = servidor->Recebidas(kRotaDownload);
  ASSERT_EQ(downloads.size(), 2u);
  for (const auto& d : downloads) EXPECT_EQ(d.Cabecalho("Authorization"), "Bearer " + a.Token);
  EXPECT_EQ(Sessao->GetTokenJwt(), a.Token);
}

TEST_F(RequisicaoServidor, TokenExpiradoRenovadoUmaVez) {
  TRequisicao a;
  PrepararDownload(a);
  ASSERT_TRUE(a.Executar(false, true));
  std::string antigo = a.Token;
  servidor->ExpirarTokens();

  TRequisicao b;
  PrepararDownload(b);
  EXPECT_EQ(b.Token, antigo);  // still the cached one
  EXPECT_TRUE(b.Executar(false, true));
  EXPECT_EQ(b.Status, 200);
  EXPECT_EQ(servidor->Contar("auth/token"), 2);
  EXPECT_NE(b.Token, antigo);
  EXPECT_EQ(Sessao->GetTokenJwt(), b.Token);
  auto downloads = servidor->Recebidas(kRotaDownload);
  ASSERT_EQ(downloads.size(), 3u);
  EXPECT_EQ(downloads[1].status, 401);
  EXPECT_EQ(downloads[2].Cabecalho("Authorization"), "Bearer " + b.Token);
}

TEST_F(RequisicaoServidor, RecusaDepoisDaRenovacaoNaoRepete) {
  TRequisicao a;
  PrepararDownload(a);
  devserver::TFalha f;
  f.rota = kRotaDownload;
  f.status = 401;
  f.corpo = R"({"msg":"Token invalido"})";
  servidor->DefinirFalha(f);
  EXPECT_FALSE(a.Executar(true, true));  // a plain error body under ForcarGzip stays readable
  EXPECT_EQ(a.Status, 401);
  EXPECT_EQ(servidor->Contar(kRotaDownload), 2);  // the first try and one retry
  EXPECT_EQ(servidor->Contar("auth/token"), 2);
  EXPECT_EQ(MensagemFalha(a, 3), "Token invalido");
}

TEST_F(RequisicaoServidor, MensagemNumeradaDaFalha) {
  devserver::TFalha f;
  f.rota = kRotaVersao;
  f.status = 502;
  f.corpo = "Bad gateway";
  f.tipoConteudo = "text/plain";
  servidor->DefinirFalha(f);
  TRequisicao r;
  PrepararVersao(r);
  EXPECT_FALSE(r.Executar());
  EXPECT_EQ(r.Status, 502);
  EXPECT_EQ(MensagemFalha(r, 4), "#004 Verifique sua conexão com internet: Bad gateway");

  servidor->LimparFalhas();
  f.corpo = R"({"msg":"Caixa ja fechado"})";
  f.tipoConteudo = "application/json";
  servidor->DefinirFalha(f);
  TRequisicao comMsg;
  PrepararVersao(comMsg);
  EXPECT_FALSE(comMsg.Executar());
  EXPECT_EQ(MensagemFalha(comMsg, 4), "Caixa ja fechado");
}

TEST_F(RequisicaoServidor, LoginBasicRecusado) {
  {
    std::lock_guard l(Sessao->Trava());
    Sessao->Senha = "errada";
  }
  EXPECT_EQ(ObterTokenJWT(), "");
  EXPECT_EQ(Sessao->GetTokenJwt(), "");
  EXPECT_NE(Log().find("Erro: Linha 129 "), std::string::npos);
  EXPECT_EQ(Log().find("errada"), std::string::npos);

  TRequisicao r;
  r.UrlBase = GetURLBase(5);
  r.Metodo = "get";
  r.Endpoint = "auth/token";
  r.Usuario = "admin";
  r.Senha = "errada";
  r.AdicionarHeader("pdv-token", terminal.token);
  r.AdicionarHeader("canal-token", GetCanalToken());
  EXPECT_FALSE(r.Executar());
  std::string msg = r.Retorno.Ler("msg").AsString();
  EXPECT_FALSE(msg.empty()) << r.Resposta.Text();
  EXPECT_EQ(MensagemFalha(r, 1), msg);
}

TEST_F(RequisicaoServidor, HostInalcancavel) {
  std::string jwt = ObterTokenJWT();
  ASSERT_FALSE(jwt.empty());
  TRequisicao r;
  r.UrlBase = "http://127.0.0.1:" + std::to_string(PortaFechada()) + "/api/pdv/";
  r.Token = jwt;
  r.Metodo = "get";
  r.Endpoint = "general/pdv/" + UpperCase(terminal.token) + "/download";
  r.AdicionarHeader("pdv-token", terminal.token);
  EXPECT_FALSE(r.Executar());
  EXPECT_EQ(r.Status, 0);
  std::string log = Log();
  // Four stamped lines, in order.
  size_t a = log.find(" ====================================\n");
  size_t b = log.find(" host http://127.0.0.1:", a);
  size_t c = log.find(" Error Request : ", b);
  size_t d = log.find(" teste : ", c);
  EXPECT_NE(a, std::string::npos) << log;
  EXPECT_NE(b, std::string::npos) << log;
  EXPECT_NE(c, std::string::npos) << log;
  EXPECT_NE(d, std::string::npos) << log;
  EXPECT_NE(log.find("/general/pdv/***/download/"), std::string::npos) << log;
  EXPECT_EQ(LowerCase(log).find(LowerCase(terminal.token)), std::string::npos) << log;
  EXPECT_EQ(log.find(jwt), std::string::npos) << log;
  EXPECT_EQ(log.find("Authorization"), std::string::npos) << log;
  EXPECT_EQ(log.find("admin123"), std::string::npos) << log;
}

TEST_F(RequisicaoServidor, ConexaoFechadaNoMeioEFalha) {
  devserver::TFalha f;
  f.rota = kRotaVersao;
  f.fecharConexao = true;
  servidor->DefinirFalha(f);
  TRequisicao r;
  PrepararVersao(r);
  EXPECT_FALSE(r.Executar());
  EXPECT_EQ(r.Status, 0);
  EXPECT_NE(Log().find("Error Request : "), std::string::npos);
}

TEST_F(RequisicaoServidor, TempoLimite) {
  devserver::TFalha f;
  f.rota = kRotaVersao;
  f.atrasoMs = 3000;
  servidor->DefinirFalha(f);
  EscreverConf("tempo_total=1\n");
  TRequisicao r;
  PrepararVersao(r);
  EXPECT_FALSE(r.Executar());
  EXPECT_EQ(r.Status, 0);
}

TEST_F(RequisicaoServidor, TiposDeBaseNoServidor) {
  TRequisicao pdv;
  PrepararVersao(pdv);
  ASSERT_TRUE(pdv.Executar());
  TRequisicao v1;
  PrepararVersao(v1);
  v1.UrlBase = GetURLBase(4);
  ASSERT_TRUE(v1.Executar());
  TRequisicao cadastro;
  PrepararVersao(cadastro);
  cadastro.UrlBase = GetURLBase(2);
  ASSERT_TRUE(cadastro.Executar());
  auto recebidas = servidor->Recebidas(kRotaVersao);
  ASSERT_EQ(recebidas.size(), 3u);
  EXPECT_EQ(recebidas[0].caminho, "/api/pdv/general/pdv/app/version/");
  EXPECT_EQ(recebidas[1].caminho, "/api/v1/general/pdv/app/version/");
  EXPECT_EQ(recebidas[2].caminho, "/api/v1/cadastro/general/pdv/app/version/");
}

// Two threads ask for the token at once: one request, the same token.
class ConcorrenciaRequisicao : public RequisicaoServidor {};

TEST_F(ConcorrenciaRequisicao, UmPedidoDeToken) {
  devserver::TFalha f;
  f.rota = "auth/token";
  f.atrasoMs = 200;
  servidor->DefinirFalha(f);
  std::string t1, t2;
  std::thread a([&] { t1 = ObterTokenJWT(); });
  std::thread b([&] { t2 = ObterTokenJWT(); });
  a.join();
  b.join();
  EXPECT_FALSE(t1.empty());
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(servidor->Contar("auth/token"), 1);
}

// Both threads hold the expired token: one renewal serves both retries.
TEST_F(ConcorrenciaRequisicao, RenovacaoUnicaParaDuasThreads) {
  ASSERT_FALSE(ObterTokenJWT().empty());
  servidor->ExpirarTokens();
  bool ok1 = false, ok2 = false;
  auto baixar = [&](bool& ok) {
    TRequisicao r;
    PrepararDownload(r);
    ok = r.Executar(false, true);
  };
  std::thread a(baixar, std::ref(ok1));
  std::thread b(baixar, std::ref(ok2));
  a.join();
  b.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
  EXPECT_EQ(servidor->Contar("auth/token"), 2);
}
