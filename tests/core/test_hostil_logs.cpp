// Long replies from a hostile back end, against the real masking and the
// real requests that log them: a reply of any size is masked in one read
// (no pattern engine that recurses per character and overflows the stack),
// and a log keeps only its first few KB.
#include <httplib.h>

#include <sstream>

#include "funcoes.esquema.h"
#include "model.login.h"
#include "model.request.http.h"
#include "servidor_hostil.h"
#include "talmera_pdv.sessao.h"
#include "test_sinc_base.h"

namespace {

const std::string kMuito(300 * 1024, 'a');

class HostilLogs : public TSincTeste {
 protected:
  void ApontarPara(const TServidorHostil& hostil) {
    banco->Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\ntempo_total=20\n" +
                                            LinhasServidorLocal(*servidor, hostil.Url()) + SecaoTerminal(terminal));
  }

  // The longest line of every log of the terminal's folder.
  size_t LinhaMaisLonga() {
    size_t maior = 0;
    for (const char* nome : {"log", "log_request", "log_falha_upload"}) {
      std::istringstream linhas(Log(nome));
      for (std::string l; std::getline(linhas, l, '\n');) maior = std::max(maior, l.size());
    }
    return maior;
  }
};

}  // namespace

TEST(HostilMascara, TextosLongosMascaradosNumaLeitura) {
  struct Caso {
    std::string entrada, esperado;
  } casos[] = {
      {R"({"token":")" + kMuito + R"("})", R"({"token":"***"})"},
      {R"({"Senha" :  ")" + std::string(100000, '\\') + R"("})", R"({"Senha" :  "***"})"},
      {R"({"password":")" + kMuito, R"({"password":"***)"},  // never closes: nothing after it kept
      {R"({"senha":"a\"b","outro":"ok"})", R"({"senha":"***","outro":"ok"})"},
      {"eyJ" + kMuito + ".b.c fim", "*** fim"},
      {"Bearer " + kMuito + " fim", "Bearer *** fim"},
      {"basic\t\tQWxh= fim", "basic\t\t*** fim"},
      {R"({"msg":")" + std::string(200000, '"') + "}", R"({"msg":")" + std::string(200000, '"') + "}"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.esperado.substr(0, 40));
    const std::string s = MascararSegredos(c.entrada);
    EXPECT_TRUE(s == c.esperado) << s.substr(0, 200);
  }
  // Many starts that never complete cost one read, not one per start.
  std::string eyj;
  for (int i = 0; i < 100000; ++i) eyj += i % 2 ? "eyJ" : "eyJa..";
  EXPECT_TRUE(MascararSegredos(eyj) == eyj);
  std::string membros, mascarados;
  for (int i = 0; i < 50000; ++i) {
    membros += R"({"token":"x)" + std::to_string(i) + R"("},)";
    mascarados += R"({"token":"***"},)";
  }
  EXPECT_TRUE(MascararSegredos(membros) == mascarados);

  // What a log keeps: masked first, so no secret is half shown at the cut.
  const std::string longo = std::string(kRespostaNoLog - 5, 'x') + R"({"senha":"segredo"})" + kMuito;
  const std::string trecho = TrechoParaLog(longo);
  EXPECT_EQ(trecho.find("segr"), std::string::npos) << trecho.substr(kRespostaNoLog - 10);
  EXPECT_LT(trecho.size(), kRespostaNoLog + 40);
  EXPECT_NE(trecho.find(std::to_string(longo.size()) + " bytes"), std::string::npos);
  EXPECT_EQ(TrechoParaLog(std::string(kRespostaNoLog - 1, 'x') + "\xC3\xA9" + kMuito).substr(kRespostaNoLog - 1, 3),
            "...");  // a character is never cut in half
}

TEST_F(HostilLogs, RespostasLongasDeVersaoTokenEDefinicoes) {
  const std::string corpo = R"({"msg":"","token":")" + kMuito + R"(","senha":")" + kMuito + R"("})";
  struct Resposta {
    int status;
    bool cortada;  // Content-Length past the body: a transport failure with the body in hand
  } respostas[] = {{500, false}, {200, true}, {404, false}};
  for (const auto& rr : respostas) {
    SCOPED_TRACE(rr.status);
    TServidorHostil hostil([&](const httplib::Request&, httplib::Response& res) {
      res.status = rr.status;
      if (rr.cortada) {
        res.set_content_provider(corpo.size() + 100, "application/json", [&](size_t, size_t, httplib::DataSink& sink) {
          sink.write(corpo.data(), corpo.size());
          return false;
        });
      } else {
        res.set_content(corpo, "application/json");
      }
    });
    ApontarPara(hostil);
    std::string versao;
    ConsultarVersao(versao);
    EXPECT_EQ(ObterTokenJWT(), "");
    EXPECT_FALSE(CriarTabelasServidor());
    EXPECT_GT(hostil.Requisicoes(), 2);
    EXPECT_LT(LinhaMaisLonga(), kRespostaNoLog + 200);
    EXPECT_EQ((Log() + Log("log_request")).find("aaaaaaaaaaaaaaaaaaaa"), std::string::npos);
  }
}

TEST_F(HostilLogs, EnvioDaFilaRecusadoComRespostaLonga) {
  PrimeiraSincronizacao();
  devserver::TFalha f;
  f.rota = "hibrido/send-json";
  f.status = 500;
  f.corpo = R"({"msg":"recusado","detalhe":")" + std::string(200 * 1024, 'b') + R"("})";
  servidor->DefinirFalha(f);
  banco->Executar("insert into sincronizacao (json) values ('{\"venda\":{\"hibrido_id\":1}}')");
  auto s = NovaSinc();
  Passo(*s);
  ASSERT_NE(Log("log_falha_upload").find("recusado"), std::string::npos);
  EXPECT_LT(LinhaMaisLonga(), kRespostaNoLog + 200);
  EXPECT_EQ(banco->Contar("sincronizacao"), 1);
}
