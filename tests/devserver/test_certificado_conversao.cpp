// The company's certificate as the stand-in serves it (parametro/certificado,
// file/<id>/ and the expiring address they give), the mark of a converted
// sale, and the fiscal copy of a closed sale counted nowhere twice.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <string>

#include "servidor_teste.h"

namespace {

using devserver::json;

class CertificadoServidor : public TServidorTeste {
 protected:
  // The tests take the expected certificate and password from Srv().Sefaz(), so this fixture asks
  // for that part of the server.
  void AjustarOpcoes(devserver::TOpcoes& o) override { o.sefaz = true; }

  // Status 0 means that no answer came. Parsing with exceptions off turns a body that is not JSON
  // into a discarded value, so a test fails on its status check with the body printed instead of
  // on a throw.
  json Get(const std::string& caminho, int& status) {
    auto r = Cli().Get(caminho, ComBearer(Jwt(pdv1_)));
    status = r ? r->status : 0;
    return r ? json::parse(r->body, nullptr, false) : json();
  }
  std::string Baixar(const std::string& url, int& status) {
    // The client takes a path, so the server's base is cut off the full address; `url` must begin
    // with it. No token is sent: the address alone has to be enough.
    auto r = Cli().Get(url.substr(Srv().UrlBase().size()));
    status = r ? r->status : 0;
    return r ? r->body : "";
  }
  std::string Pfx() {
    // The file on disk is the reference that downloads are compared with byte for byte.
    std::ifstream f(Srv().Sefaz()->Certificados().empresa.pfx, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  int Enviar(const json& registro) {
    // This route knows the terminal by the token-pdv header, not by the bearer token the other
    // calls send.
    auto r = Cli().Post("/api/v1/cadastro/hibrido/send-json",
                        {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}},
                        registro.dump(), "application/json");
    return r ? r->status : 0;
  }
};

TEST_F(CertificadoServidor, EnderecoDoCertificadoEArquivoPorIdDaoOPkcs12DaEmpresa) {
  int status = 0;
  json c = Get("/api/v1/cadastro/parametro/certificado", status);
  ASSERT_EQ(status, 200) << c.dump();
  std::string url = c["resultado"]["url"];
  // Only the start is compared, because what follows differs from one request to the next.
  EXPECT_EQ(url.rfind(Srv().UrlBase() + "/arquivos/", 0), 0u) << url;
  EXPECT_EQ(Baixar(url, status), Pfx());
  EXPECT_EQ(status, 200);

  json f = Get("/api/v1/cadastro/file/7001/", status);
  ASSERT_EQ(status, 200) << f.dump();
  EXPECT_EQ(f["arquivo_id"], 7001);
  EXPECT_EQ(f["arquivo"]["file_name"], "certificado_11222333000181.pfx");
  std::string outra = f["arquivo"]["url"];
  EXPECT_NE(outra, url) << "each request gets an address of its own";
  EXPECT_EQ(Baixar(outra, status), Pfx());

  // The address must be the one given: another key, another name or none.
  std::string trocada = outra;
  // "/arquivos/" has 10 characters, so this is the first character of the key. Flipping its lowest
  // bit, as from '4' to '5', gives a wrong key of the same length.
  trocada[trocada.find("/arquivos/") + 10] ^= 1;
  Baixar(trocada, status);
  EXPECT_EQ(status, 404);
  // Here the key stays right and only the name after the last slash changes, so the name must be
  // checked too.
  Baixar(outra.substr(0, outra.rfind('/')) + "/conf.ini", status);
  EXPECT_EQ(status, 404);

  Get("/api/v1/cadastro/file/7002/", status);
  EXPECT_EQ(status, 404);
  auto semToken = Cli().Get("/api/v1/cadastro/parametro/certificado");
  ASSERT_TRUE(semToken);
  EXPECT_EQ(semToken->status, 401);
}

TEST_F(CertificadoServidor, OTerminalRecebeOIdOVencimentoEASenhaDoCertificado) {
  // The row the terminal downloads names the same file id that the file route serves.
  EXPECT_EQ(Srv().Consultar("select arquivo_id from parametros_certificado where id = 1"), "7001");
  EXPECT_EQ(Srv().Consultar("select senha from parametros_certificado where id = 1"),
            Srv().Sefaz()->Certificados().empresa.senha);
  std::string vencimento = Srv().Consultar("select vencimento from parametros_certificado where id = 1");
  // Ten characters fit a yyyy-mm-dd date, and in that form comparing texts orders them as dates.
  EXPECT_EQ(vencimento.size(), 10u);
  EXPECT_GT(vencimento, "2026-01-01");
}

TEST_F(CertificadoServidor, ArquivoServidoPorTesteESemCertificadoDa404) {
  Srv().ServirArquivo(55, {"logo.png", "image/png", "PNG!"});
  int status = 0;
  json f = Get("/api/v1/cadastro/file/55/", status);
  ASSERT_EQ(status, 200);
  EXPECT_EQ(Baixar(f["arquivo"]["url"], status), "PNG!");
  // The certificate route depends on this file: once 7001 is gone it answers 404 with its own
  // message, though the parameter row was not touched.
  Srv().RemoverArquivo(7001);
  json c = Get("/api/v1/cadastro/parametro/certificado", status);
  EXPECT_EQ(status, 404);
  EXPECT_EQ(c.value("msg", ""), "Certificado não cadastrado");
}

TEST_F(CertificadoServidor, MarcarVendaConvertida) {
  const std::string jwt = Jwt(pdv1_);
  auto put = [&](const std::string& id, const std::string& corpo) {
    return Cli().Put("/api/v1/vendas/" + id + "/setconvertida", ComBearer(jwt), corpo, "application/json");
  };
  auto r = put("9201", R"({"modelo_conversao_id": 2, "serie_conversao_id": 2})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  auto venda = Cli().Get("/api/v1/vendas/9201", ComBearer(jwt));
  ASSERT_TRUE(venda);
  json v = json::parse(venda->body)["resultado"];
  EXPECT_EQ(v["modelo_conversao_id"], 2);
  EXPECT_EQ(v["serie_conversao_id"], 2);
  // The request does not send this field, yet the sale read back carries it as true.
  EXPECT_EQ(v["convertida"], true);

  // The first two cases have a good body and an id that finds no sale, giving 404. The other three
  // name sale 9201, which exists, so their 422 comes from the body: a model that is refused, a
  // missing series, and text that is not JSON.
  const struct {
    const char* id;
    const char* corpo;
    int status;
  } casos[] = {
      {"99999", R"({"modelo_conversao_id": 2, "serie_conversao_id": 2})", 404},
      {"abc", R"({"modelo_conversao_id": 2, "serie_conversao_id": 2})", 404},
      {"9201", R"({"modelo_conversao_id": 3, "serie_conversao_id": 2})", 422},
      {"9201", R"({"modelo_conversao_id": 1})", 422},
      {"9201", "não é json", 422},
  };
  for (const auto& c : casos) {
    auto x = put(c.id, c.corpo);
    ASSERT_TRUE(x);
    EXPECT_EQ(x->status, c.status) << c.id << " " << c.corpo;
    EXPECT_FALSE(Msg(x).empty()) << c.corpo;
  }
}

// A closed card sale on store credit paid partly with a voucher, then its
// fiscal copy: the till, the customer's credit and the voucher see one sale.
TEST_F(CertificadoServidor, CopiaFiscalNaoContaCaixaParcelasNemVale) {
  json venda = {{"hibrido_id", 5},
                {"cliente_id", 2},
                {"caixa_id", 3},
                {"status", "salva"},
                {"pagamento", json::array({{{"tipo_liquidacao", "efetivo"}, {"valor", 30}},
                                           {{"tipo_liquidacao", "vale"}, {"valor", 20}, {"vale_id", 7001}}})},
                {"desdobramento", json::array({{{"valor", 100}, {"status", "A"}}})}};
  // The sale's caixa_id 3 is this row's hibrido_id, the terminal's key; the checkout route below
  // asks by the server's id, 40.
  Srv().AdicionarLinhas("financeiro_caixa", json::array({{{"id", 40}, {"hibrido_id", 3}, {"pdv_id", 1},
                                                           {"operador_id", 2}, {"saldo_abertura", 10},
                                                           {"status", "A"}}}));
  const std::string jwt = Jwt(pdv1_);
  // Takes the till's whole answer as text and the customer's free credit as a number, so that any
  // change in either makes two measurements differ.
  auto medir = [&] {
    auto caixa = Cli().Get("/api/v1/financeiro/checkout/40", ComBearer(jwt));
    auto credito = Cli().Get("/api/v1/cadastro/pessoa/2/crediario", ComBearer(jwt));
    // EXPECT is used because ASSERT returns without a value, which a lambda returning a pair
    // cannot do.
    EXPECT_TRUE(caixa && credito);
    json a = json::parse(caixa->body), b = json::parse(credito->body);
    return std::make_pair(a.dump(), b["resultado"]["limiteDisponivel"].get<double>());
  };
  ASSERT_EQ(Enviar({{"venda", venda}}), 200);
  // The baseline is taken after the real sale, which does count; only the copy must add nothing.
  auto depoisDaVenda = medir();
  // The copy keeps hibrido_id 5 and the same payments, and differs by its mark, its null id, its
  // status and the amount below.
  json copia = venda;
  copia["convertida"] = true;
  copia["id"] = nullptr;
  copia["status"] = "autorizada";
  copia["pagamento"][0]["valor"] = 999;  // were it counted, the till would show it
  ASSERT_EQ(Enviar({{"venda", copia}}), 200);
  EXPECT_EQ(medir(), depoisDaVenda);

  // Only the copy uses the voucher: it is still free.
  json soCopia = copia;
  soCopia["pagamento"][1]["vale_id"] = 7006;
  ASSERT_EQ(Enviar({{"venda", soCopia}}), 200);
  auto vale = Cli().Get("/api/v1/cadastro/financeiro/vale_credito/7006", ComBearer(jwt));
  ASSERT_TRUE(vale);
  ASSERT_EQ(vale->status, 200) << vale->body;
  // The voucher named only by a copy keeps the status "P", while 7001, spent by the real sale,
  // reads "U".
  EXPECT_EQ(json::parse(vale->body)["resultado"].value("status", ""), "P");
  auto usado = Cli().Get("/api/v1/cadastro/financeiro/vale_credito/7001", ComBearer(jwt));
  ASSERT_TRUE(usado);
  EXPECT_EQ(json::parse(usado->body)["resultado"].value("status", ""), "U");
}

}  // namespace
