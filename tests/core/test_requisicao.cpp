// The request object without a server: URL rules, base URLs by kind, the
// failure message, gzip decoding, masking and encoding helpers, and the
// terminal row seeded from conf.ini.
#include <gtest/gtest.h>
#include <zlib.h>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "funcoes.servidor.h"
#include "model.request.http.h"
#include "pasta_temporaria.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

std::string Gzip(const std::string& texto) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string saida(deflateBound(&z, texto.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(texto.data()));
  z.avail_in = static_cast<uInt>(texto.size());
  z.next_out = reinterpret_cast<Bytef*>(saida.data());
  z.avail_out = static_cast<uInt>(saida.size());
  deflate(&z, Z_FINISH);
  saida.resize(z.total_out);
  deflateEnd(&z);
  return saida;
}

const char* const kConfServidor =
    "[servidor]\n"
    "url_producao=https://api.loja.example/\n"
    "url_producao_pdv=https://pdv.loja.example/api/pdv\n"
    "url_desenvolvimento=http://127.0.0.1:8080\n"
    "url_desenvolvimento_raiz=http://127.0.0.1:8080/api/pdv/\n"
    "canal_token=0123456789abcdef0123456789abcdef\n";

}  // namespace

TEST(RequisicaoURL, MontarURL) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini", kConfServidor);
  struct Caso {
    const char *base, *endpoint, *complemento, *parametro, *esperado;
  } casos[] = {
      {"http://h/api/v1/", "auth/token", "", "", "http://h/api/v1/auth/token/"},
      {"http://h/api/v1/", " vendas ", " 12 ", "", "http://h/api/v1/vendas/12"},
      {"http://h/api/v1/", "vendas", "/item/7/custo", "", "http://h/api/v1/vendas//item/7/custo"},
      {"http://h/api/v1/", "", "condicional/3", "", "http://h/api/v1/condicional/3"},
      {"http://h/api/v1/", "", "", "", "http://h/api/v1/"},
      {"http://h/api/v1/", "devolucao", "5", "itens", "http://h/api/v1/devolucao/5itens/"},
      {"http://h/api/v1/", "devolucao", "", "  ", "http://h/api/v1/devolucao/"},
      {"   ", "auth/token", "", "", "http://127.0.0.1:8080/api/pdv/auth/token/"},
      {"", "", "x", "", "http://127.0.0.1:8080/api/pdv/x"},
  };
  for (const auto& c : casos) {
    TRequisicao r;
    r.UrlBase = c.base;
    r.Endpoint = c.endpoint;
    r.Complemento = c.complemento;
    r.Parametro = c.parametro;
    EXPECT_EQ(r.MontarURL(), c.esperado) << c.base << "|" << c.endpoint << "|" << c.complemento;
  }
}

TEST(RequisicaoURL, CriarMarcaSincronizacaoPendente) {
  SincronizacaoPendente = false;
  TRequisicao r;
  EXPECT_TRUE(SincronizacaoPendente);
  EXPECT_EQ(r.Metodo, "post");
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Retorno.Count(), 0);
}

TEST(RequisicaoURL, GetURLBasePorTipo) {
  TPastaTemporaria pasta;
  pasta.Escrever("conf.ini", kConfServidor);
  struct Caso {
    int tipo;
    const char *producao, *desenvolvimento;
  } casos[] = {
      {0, "https://api.loja.example/api/v1/", "http://127.0.0.1:8080/api/v1/"},
      {1, "https://api.loja.example/api/v1/", "http://127.0.0.1:8080/api/v1/"},
      {3, "https://api.loja.example/api/v1/", "http://127.0.0.1:8080/api/v1/"},
      {4, "https://api.loja.example/api/v1/", "http://127.0.0.1:8080/api/v1/"},
      {2, "https://api.loja.example/api/v1/cadastro/", "http://127.0.0.1:8080/api/v1/cadastro/"},
      {6, "https://api.loja.example/api/v1/cadastro/", "http://127.0.0.1:8080/api/v1/cadastro/"},
      {5, "https://pdv.loja.example/api/pdv/", ""},
      {7, "", ""},
      {-1, "", ""},
  };
  for (const auto& c : casos) {
    ModoTeste = false;
    EXPECT_EQ(GetURLBase(c.tipo), c.producao) << "tipo " << c.tipo;
    ModoTeste = true;
    EXPECT_EQ(GetURLBase(c.tipo), c.desenvolvimento) << "tipo " << c.tipo;
  }
  // Kind 5 in development: the request's default base is the development root.
  TRequisicao r;
  r.UrlBase = GetURLBase(5);
  r.Endpoint = "auth/token";
  EXPECT_EQ(r.MontarURL(), "http://127.0.0.1:8080/api/pdv/auth/token/");
  EXPECT_EQ(GetCanalToken(), "0123456789abcdef0123456789abcdef");
}

TEST(RequisicaoURL, SemConfiguracaoBaseVazia) {
  TPastaTemporaria pasta;
  for (bool teste : {false, true}) {
    ModoTeste = teste;
    for (int tipo = 0; tipo <= 6; ++tipo) EXPECT_EQ(GetURLBase(tipo), "") << tipo;
  }
  TRequisicao r;
  r.Endpoint = "auth/token";
  EXPECT_EQ(r.MontarURL(), "auth/token/");
}

TEST(RequisicaoMensagem, MensagemFalhaNumerada) {
  TRequisicao r;
  r.Resposta.SetText("Bad gateway");
  r.Retorno.Put("json_error", "Bad gateway");
  EXPECT_EQ(MensagemFalha(r, 4), "#004 Verifique sua conexão com internet: Bad gateway");
  EXPECT_EQ(MensagemFalha(r, 150), "#150 Verifique sua conexão com internet: Bad gateway");

  r.Resposta.SetText(R"({"msg":"Caixa fechado"})");
  r.Retorno = TJsonObject::Parse(r.Resposta.Text());
  EXPECT_EQ(MensagemFalha(r, 4), "Caixa fechado");
  EXPECT_EQ(r.GetMensagem(), "Caixa fechado");

  TDialogosRoteiro d;
  MostrarFalha(r, 4);
  ASSERT_EQ(d.Registros().size(), 1u);
  EXPECT_EQ(d.Registros()[0].tipo, TTipoMensagem::Erro);
  EXPECT_EQ(d.Ultimo(), "Caixa fechado");

  // An empty msg falls back to the numbered text.
  r.Resposta.SetText(R"({"msg":"  "})");
  r.Retorno = TJsonObject::Parse(r.Resposta.Text());
  EXPECT_EQ(MensagemFalha(r, 13), std::string("#013 Verifique sua conexão com internet: ") + R"({"msg":"  "})");
}

TEST(RequisicaoMensagem, GetMensagemTextoNaoJson) {
  TRequisicao r;
  r.Resposta.SetText("<html>erro</html>");
  EXPECT_EQ(r.GetMensagem(), "<html>erro</html>");
  r.Resposta.SetText(R"({"status":1})");
  EXPECT_EQ(r.GetMensagem(), "");
  TDialogosRoteiro d;
  r.Resposta.SetText(R"({"msg":"Feito"})");
  r.MostrarMensagem();
  EXPECT_EQ(d.Ultimo(), "Feito");
}

TEST(RequisicaoMensagem, ResultadoParaDataSet) {
  TRequisicao r;
  r.Retorno = TJsonObject::Parse(R"({"resultado":[{"id":1},{"id":2}]})");
  TJsonArray a = r.ResultadoParaDataSet();
  ASSERT_EQ(a.Count(), 2);
  EXPECT_EQ(a.O(1).I("id"), 2);
  a.O(0).Put("id", 9);  // a copy: the reply stays as it came
  EXPECT_EQ(r.Retorno.A("resultado").O(0).I("id"), 1);

  r.Retorno = TJsonObject::Parse(R"({"resultado":{"id":5}})");
  ASSERT_EQ(r.ResultadoParaDataSet().Count(), 1);
  EXPECT_EQ(r.ResultadoParaDataSet().O(0).I("id"), 5);

  r.Retorno = TJsonObject::Parse(R"({"msg":"nada"})");
  EXPECT_EQ(r.ResultadoParaDataSet().Count(), 0);

  TJsonArray dados = TJsonArray::Parse(R"([{"a":"x"}])");
  EXPECT_EQ(r.ResultadoParaDataSet(dados).O(0).S("a"), "x");
}

TEST(RequisicaoGzip, Descompactar) {
  std::string texto = R"({"resultado":[)" + std::string(100000, ' ') + "]}";
  std::string gz = Gzip(texto);
  std::string saida, erro;
  ASSERT_TRUE(TRequisicao::Descompactar(gz, saida, &erro)) << erro;
  EXPECT_EQ(saida, texto);

  // Two members in a row read as one text.
  ASSERT_TRUE(TRequisicao::Descompactar(Gzip("abc") + Gzip("def"), saida));
  EXPECT_EQ(saida, "abcdef");

  EXPECT_FALSE(TRequisicao::Descompactar(gz.substr(0, gz.size() / 2), saida, &erro));
  EXPECT_EQ(saida, "");
  EXPECT_FALSE(erro.empty());
  EXPECT_FALSE(TRequisicao::Descompactar("{\"nao\":\"gzip\"}", saida));
  EXPECT_FALSE(TRequisicao::Descompactar(gz.substr(0, gz.size() - 4), saida));  // length trailer missing
}

TEST(RequisicaoAuxiliares, CodificarSegmento) {
  struct Caso {
    const char *texto, *esperado;
  } casos[] = {
      {"123", "123"},
      {"a b", "a%20b"},
      {"../x", "..%2Fx"},
      {"a?b#c&d=e", "a%3Fb%23c%26d%3De"},
      {"José", "Jos%C3%A9"},
      {"A-Z_a.z~0", "A-Z_a.z~0"},
      {"100%", "100%25"},
  };
  for (const auto& c : casos) EXPECT_EQ(CodificarSegmento(c.texto), c.esperado) << c.texto;
}

TEST(RequisicaoAuxiliares, TextoUtf8) {
  EXPECT_EQ(TextoUtf8("Conexão"), "Conexão");
  EXPECT_EQ(TextoUtf8("Conex\xE3o"), "Conexão");  // Latin-1
  EXPECT_EQ(TextoUtf8("\xC0\x80"), "\xC3\x80\xC2\x80");  // overlong form is not UTF-8
  EXPECT_EQ(TextoUtf8("fim\xC3"), "fim\xC3\x83");        // cut sequence
  EXPECT_EQ(TextoUtf8(""), "");
  EXPECT_EQ(TextoParaJSONData("{\"nome\":\"Jo\xE3o\"}").AsObject().S("nome"), "João");
  EXPECT_EQ(TextoParaJSONData("[1,2]").AsArray().Count(), 2);
  EXPECT_THROW(TextoParaJSONData("{nao"), EJson);
}

TEST(RequisicaoAuxiliares, MascararSegredos) {
  TBancoTeste banco;
  banco.Executar("create table if not exists zub_pdv (token_remoto text, apelido text, primeira_sinc text, id integer);"
                 "insert into zub_pdv (token_remoto) values ('AbCdEf123456')");
  std::string jwt = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJh";
  std::string s = MascararSegredos("http://h/general/pdv/ABCDEF123456/download/ e abcdef123456 " + jwt +
                                   R"( {"jwt_token":"xyz","Senha":"segredo","outro":"ok"} Bearer qwe.rty)");
  EXPECT_EQ(s.find("ABCDEF123456"), std::string::npos) << s;
  EXPECT_EQ(s.find("abcdef123456"), std::string::npos) << s;
  EXPECT_EQ(s.find(jwt), std::string::npos) << s;
  EXPECT_EQ(s.find("xyz"), std::string::npos) << s;
  EXPECT_EQ(s.find("segredo"), std::string::npos) << s;
  EXPECT_EQ(s.find("qwe.rty"), std::string::npos) << s;
  EXPECT_NE(s.find(R"("outro":"ok")"), std::string::npos) << s;
  EXPECT_NE(s.find("http://h/general/pdv/***/download/"), std::string::npos) << s;
}

TEST(RequisicaoTerminal, SemeiaZubPdvDoConfIni) {
  TBancoTeste banco;
  banco.Pasta().Escrever("conf.ini", "[pdv]\ntoken_remoto= TOKEN-DO-PDV \napelido=Caixa 1\nid=7\n");
  { TConexao c; }
  EXPECT_EQ(banco.Contar("zub_pdv"), 1);
  EXPECT_EQ(banco.Valor("select token_remoto from zub_pdv"), "TOKEN-DO-PDV");
  EXPECT_EQ(banco.Valor("select apelido from zub_pdv"), "Caixa 1");
  EXPECT_EQ(banco.Valor("select id from zub_pdv"), "7");
  EXPECT_EQ(banco.Valor("select coalesce(primeira_sinc, 'nulo') from zub_pdv"), "nulo");
}

TEST(RequisicaoTerminal, NaoSemeiaComLinhaOuSemToken) {
  {
    // A row already there is kept as it is.
    TPastaTemporaria pasta;
    pasta.Escrever("conf.ini", "[pdv]\ntoken_remoto=NOVO\napelido=Outro\nid=9\n");
    {
      Tdm modulo(pasta.Caminho());
      dm = &modulo;
      { TConexao c; }
      TSQLQuery q(modulo.Conector());
      q.SQL.Add("delete from zub_pdv; insert into zub_pdv (token_remoto, apelido, primeira_sinc, id) values ('ANTIGO','Caixa','N',3)");
      q.ExecSQL();
      dm = nullptr;
    }
    Tdm modulo(pasta.Caminho());
    dm = &modulo;
    { TConexao c; }
    TSQLQuery q(modulo.Conector());
    q.SQL.Add("select token_remoto, count(*) as n from zub_pdv");
    q.Open();
    EXPECT_EQ(q.FieldByName("token_remoto").AsString(), "ANTIGO");
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
    dm = nullptr;
  }
  {
    TBancoTeste banco;
    banco.Pasta().Escrever("conf.ini", "[pdv]\napelido=Sem token\n");
    { TConexao c; }
    EXPECT_EQ(banco.Contar("zub_pdv"), 0);
  }
}
