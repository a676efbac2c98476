// The stand-in tax authority, reached through the NF-e layer's SOAP client:
// its checks on what it receives, its control modes, and TLS with a client
// certificate.
#include <gtest/gtest.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>

#include "devserver.h"
#include "nfe.envio.h"
#include "nfe.h"
#include "nfe_exemplo.h"

using namespace nfe;

namespace {

// Each test starts its own server with the tax authority switched on, so the received documents
// and control modes of one test do not reach the next. The usual path is Documento to build and
// sign, AutorizarNFe with Config to send over TLS, then a look at the reply and at what the
// authority recorded.
class SefazStandIn : public ::testing::Test {
 protected:
  std::unique_ptr<devserver::TServidor> servidor;
  devserver::TSefaz* sefaz = nullptr;

  void SetUp() override {
    devserver::TOpcoes o;
    o.controle = true;
    o.sefaz = true;
    servidor = std::make_unique<devserver::TServidor>(o);
    servidor->Iniciar();
    sefaz = servidor->Sefaz();
    // Stops the test here if the authority did not start, since the helpers below all go through
    // this pointer.
    ASSERT_NE(sefaz, nullptr);
  }
  const devserver::TCertificadosTeste& Cert() { return sefaz->Certificados(); }

  TConfigEnvio Config(const devserver::TCertificadoEmpresa* empresa = nullptr) {
    if (!empresa) empresa = &Cert().empresa;
    TConfigEnvio c;
    c.urlStatusServico = sefaz->Url("NFeStatusServico4");
    c.urlAutorizacao = sefaz->Url("NFeAutorizacao4");
    c.urlRetAutorizacao = sefaz->Url("NFeRetAutorizacao4");
    c.arquivoCA = Cert().caPem;
    c.pfx = empresa->pfx;
    c.senha = empresa->senha;
    c.tempoConexao = 5;
    c.tempoTotal = 10;
    c.esperaReciboMs = 50;
    return c;
  }

  // Builds, lets the text be changed before and after signing, adds the
  // QR code of an NFC-e with the given CSC.
  std::string Documento(TNFe nota, const std::function<void(std::string&)>& antes = {},
                        const std::function<void(std::string&)>& depois = {}, const std::string& csc = CSC_DEMO,
                        const devserver::TCertificadoEmpresa* empresa = nullptr) {
    if (!empresa) empresa = &Cert().empresa;
    std::string xml = GerarXML(nota);
    // A change made here is covered by the signature, so the document arrives validly signed but
    // with wrong content. A change made through depois comes after signing and breaks the
    // signature if it touches the signed part.
    if (antes) antes(xml);
    std::string assinado = AssinarNFe(xml, empresa->pfx, empresa->senha);
    // Model 65 is the NFC-e, which carries a QR code. The code includes the digest of the signed
    // document, so it can be made only after signing, and it goes into a block outside the signed
    // part.
    if (nota.ide.mod == 65) {
      std::string chave = ChaveAcesso(nota.ide, nota.emit.CNPJ);
      assinado = InserirInfNFeSupl(
          assinado,
          QRCodeNFCe(sefaz->UrlQRCode(), chave, nota.ide.tpAmb, {"000001", csc}, nota.ide.tpEmis, nota.ide.dhEmi,
                     nota.total.vNF, DigestValue(assinado)),
          sefaz->UrlConsulta());
    }
    if (depois) depois(assinado);
    return assinado;
  }

  void Controle(const std::string& corpo) { sefaz->Controlar("POST", corpo); }
};

// Replaces the first occurrence and fails the test when the text is absent. Otherwise an edit that
// no longer matched the sample would send an intact document and the case would check nothing.
void Trocar(std::string& s, const std::string& de, const std::string& para) {
  size_t p = s.find(de);
  ASSERT_NE(p, std::string::npos) << de;
  s.replace(p, de.size(), para);
}

TEST_F(SefazStandIn, CadaVerificacaoDaSuaRejeicaoEONormalEAutorizado) {
  // documento is a function so that each document is built when its turn comes. cStat is the
  // expected result and verificacao names the check that must fail, empty when they must all pass.
  struct Caso {
    std::string nome;
    std::function<std::string()> documento;
    int cStat;
    std::string verificacao;
  };
  // Every document takes a new number and therefore a new access key, so no case is refused as a
  // duplicate of an earlier one.
  int n = 300;
  auto nota = [&n](bool nfce = true) {
    int numero = ++n;
    return nfce ? NFCeExemplo(numero, 40000 + numero) : NFeExemplo(numero, 50000 + numero);
  };
  const Caso casos[] = {
      {"intocada nfc-e", [&] { return Documento(nota()); }, 100, ""},
      {"intocada nf-e", [&] { return Documento(nota(false)); }, 100, ""},
      {"offline", [&] {
         TNFe x = nota();
         x.ide.tpEmis = 9;
         x.ide.dhCont = "2026-12-26T10:15:00-03:00";
         x.ide.xJust = "Sem conexão com a internet";
         return Documento(x);
       }, 100, ""},
      {"tag obrigatória ausente",
       [&] { return Documento(nota(), [](std::string& s) { Trocar(s, "<natOp>VENDA AO CONSUMIDOR</natOp>", ""); }); },
       225, "esquema"},
      {"byte mudado depois de assinar",
       [&] { return Documento(nota(), {}, [](std::string& s) { Trocar(s, "<xFant>Loja Demo<", "<xFant>Loja Demp<"); }); },
       297, "assinatura"},
      {"dígito da chave errado", [&] {
         TNFe x = nota();
         std::string chave = ChaveAcesso(x.ide, CNPJ_DEMO);
         // Raises the last of the 44 digits by one, with 9 going round to 0. The key and the cDV
         // field are both changed, so they agree with each other and the check digit alone is
         // wrong.
         std::string errada = chave.substr(0, 43) + std::to_string((chave[43] - '0' + 1) % 10);
         return Documento(x, [&](std::string& s) {
           Trocar(s, "NFe" + chave, "NFe" + errada);
           Trocar(s, "<cDV>" + chave.substr(43) + "</cDV>", "<cDV>" + errada.substr(43) + "</cDV>");
         });
       }, 253, "digito"},
      {"chave diferente do ide", [&] {
         TNFe x = nota();
         return Documento(x, [&](std::string& s) {
           // The number in the body moves on by one while the access key keeps the old one, before
           // signing, so the signature holds and the mismatch is what gets found.
           Trocar(s, "<nNF>" + std::to_string(x.ide.nNF) + "</nNF>", "<nNF>" + std::to_string(x.ide.nNF + 1) + "</nNF>");
         });
       }, 502, "chave_ide"},
      {"hash do QR code", [&] { return Documento(nota(), {}, {}, "OUTRO-CSC-000000000000000000000000"); }, 464, "qrcode"},
      {"vNF 0,01 a mais", [&] {
         TNFe x = nota(false);
         // The amount is held in ten-thousandths, so 100 stands for the 0,01 in the case's name.
         x.total.vNF += 100;
         return Documento(x);
       }, 610, "total_vNF"},
      {"cNF igual ao nNF", [&] {
         TNFe x = nota();
         x.ide.cNF = x.ide.nNF;
         return Documento(x);
       }, 897, "cnf"},
      {"certificado de outro CNPJ", [&] { return Documento(nota(), {}, {}, CSC_DEMO, &Cert().outraEmpresa); }, 213,
       "certificado"},
      {"certificado fora da cadeia", [&] { return Documento(nota(), {}, {}, CSC_DEMO, &Cert().foraDaCadeia); }, 297,
       "assinatura"},
      {"ambiente de produção", [&] {
         TNFe x = nota();
         x.ide.tpAmb = 1;
         return Documento(x);
       }, 252, "ambiente"},
  };
  int lote = 1;
  for (const auto& c : casos) {
    TRetornoSefaz r = AutorizarNFe(Config(), c.documento(), lote++);
    // A schema failure refuses the whole batch, so 225 comes as the batch status and there is no
    // protocol. The other cases get 104, batch processed, and the document's own result is in
    // cStatProt, with a protocol number just for the authorised ones.
    if (c.cStat == 225) {
      EXPECT_EQ(r.cStat, 225) << c.nome << " " << r.xMotivo;
      EXPECT_TRUE(r.protNFe.empty()) << c.nome;
    } else {
      EXPECT_EQ(r.cStat, 104) << c.nome;
      EXPECT_EQ(r.cStatProt, c.cStat) << c.nome << ": " << r.xMotivoProt;
      EXPECT_EQ(r.nProt.empty(), c.cStat != 100) << c.nome;
    }
    auto recebido = sefaz->Recebidos().back();
    EXPECT_EQ(recebido["cStat"], c.cStat) << c.nome;
    // Only the named check has to have failed, as one fault may upset others too. An accepted
    // document must have passed every check.
    if (!c.verificacao.empty()) {
      EXPECT_NE(recebido["verificacoes"][c.verificacao], "ok") << c.nome << " " << recebido["verificacoes"].dump();
    } else {
      for (const auto& [nome, resultado] : recebido["verificacoes"].items())
        EXPECT_EQ(resultado, "ok") << c.nome << " " << nome;
    }
  }
}

TEST_F(SefazStandIn, MesmaChaveDuasVezesEDuplicidadeEProtocoloJuntaNoNfeProc) {
  TNFe nota = NFeExemplo(901, 12345);
  std::string doc = Documento(nota);
  TRetornoSefaz r = AutorizarNFe(Config(), doc, 1);
  ASSERT_EQ(r.cStatProt, 100) << r.xMotivoProt;
  EXPECT_EQ(r.chNFe, ChaveAcesso(nota.ide, CNPJ_DEMO));
  EXPECT_EQ(r.nProt.size(), 15u);
  EXPECT_TRUE(ValidarEsquema(MontarNFeProc(doc, r.protNFe), EsquemaNFe("procNFe_v4.00.xsd")).empty());
  // The very same document under another batch number: the duplicate is found by the access key.
  // The refusal text must quote the first protocol, which lets a sender who lost the first reply
  // learn that the document was authorised.
  TRetornoSefaz de_novo = AutorizarNFe(Config(), doc, 2);
  EXPECT_EQ(de_novo.cStatProt, 204);
  EXPECT_NE(de_novo.xMotivoProt.find(r.nProt), std::string::npos) << de_novo.xMotivoProt;
}

TEST_F(SefazStandIn, ModosDeControle) {
  int n = 500;
  auto doc = [&] {
    int numero = ++n;
    return Documento(NFCeExemplo(numero, 60000 + numero));
  };
  // A status set with "onde": "lote" answers for the batch, so there is no document result and
  // cStatProt stays 0. Without it the batch is 104 and the document gets the status. With
  // processando the client has to fetch the result later and still ends with 100.
  struct Caso {
    std::string modo;
    int cStat, cStatProt;
  } casos[] = {
      {R"({"cstat": 150, "vezes": 1})", 104, 150},
      {R"({"cstat": 110, "vezes": 1})", 104, 110},
      {R"({"cstat": 301, "vezes": 1})", 104, 301},
      {R"({"cstat": 225, "onde": "lote", "vezes": 1})", 225, 0},
      {R"({"cstat": 108, "onde": "lote", "vezes": 1})", 108, 0},
      {R"({"processando": true, "vezes": 1})", 104, 100},
  };
  for (const auto& c : casos) {
    // "vezes": 1 is used up by one request, so the modes do not pile up from case to case.
    Controle(c.modo);
    TRetornoSefaz r = AutorizarNFe(Config(), doc(), 1);
    EXPECT_EQ(r.cStat, c.cStat) << c.modo;
    EXPECT_EQ(r.cStatProt, c.cStatProt) << c.modo;
  }

  Controle(R"({"falha_soap": true, "vezes": 1})");
  try {
    AutorizarNFe(Config(), doc(), 1);
    ADD_FAILURE() << "falha SOAP aceita";
  } catch (const ENFe& e) {
    EXPECT_NE(std::string(e.what()).find("Falha simulada do servidor"), std::string::npos) << e.what();
  }

  // The mode is limited to one service. The first query gets 109 and the second the normal 107,
  // which shows that it ran out.
  Controle(R"({"cstat": 109, "servico": "NFeStatusServico4", "vezes": 1})");
  EXPECT_EQ(ConsultarStatusServico(Config()).cStat, 109);
  EXPECT_EQ(ConsultarStatusServico(Config()).cStat, 107);
}

TEST_F(SefazStandIn, RespostaAtrasadaChegaESemRespostaParaNoLimiteDoCliente) {
  Controle(R"({"atraso_ms": 300, "vezes": 1})");
  auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(ConsultarStatusServico(Config()).cStat, 107);
  EXPECT_GE(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(300));

  Controle(R"({"sem_resposta": true, "vezes": 1})");
  TConfigEnvio c = Config();
  // One second for the whole request. The message must name the service that did not answer, and
  // the 5 second bound leaves room for building the document on a slow machine.
  c.tempoTotal = 1;
  inicio = std::chrono::steady_clock::now();
  try {
    AutorizarNFe(c, Documento(NFCeExemplo()), 1);
    ADD_FAILURE() << "sem resposta aceita";
  } catch (const ENFe& e) {
    EXPECT_EQ(std::string(e.what()), "Tempo esgotado esperando o serviço NFeAutorizacao4");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(5));
}

// libcurl takes any count other than the one it passed as a write error, so the full size is
// returned. Without a callback the body would go to standard output.
size_t Descartar(char*, size_t t, size_t n, void*) { return t * n; }

TEST_F(SefazStandIn, SemCertificadoDoClienteOuForaDaCadeiaRecusadoNoTLS) {
  // Uses libcurl directly because Config fills in a certificate every time and this test also
  // needs a request without one. libcurl copies the URL, so a temporary will do there, but it does
  // not copy the POST body, which a literal outlives.
  auto postar = [&](const std::string& cert, const std::string& chave) {
    CURL* h = curl_easy_init();
    curl_easy_setopt(h, CURLOPT_URL, sefaz->Url("NFeStatusServico4").c_str());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, "<x/>");
    curl_easy_setopt(h, CURLOPT_CAINFO, Cert().caPem.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Descartar);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 5L);
    if (!cert.empty()) {
      curl_easy_setopt(h, CURLOPT_SSLCERT, cert.c_str());
      curl_easy_setopt(h, CURLOPT_SSLKEY, chave.c_str());
    }
    CURLcode r = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    return std::make_pair(r, status);
  };
  auto sem = postar("", "");
  EXPECT_NE(sem.first, CURLE_OK);
  // Status 0 means no HTTP answer arrived: the connection was refused in TLS, before the service
  // could reply.
  EXPECT_EQ(sem.second, 0);
  auto fora = postar(Cert().foraDaCadeia.certPem, Cert().foraDaCadeia.chavePem);
  EXPECT_NE(fora.first, CURLE_OK);
  // The same request with the right certificate goes through, which shows that the two failures
  // above came from the certificate and not from the address or the body.
  auto certo = postar(Cert().empresa.certPem, Cert().empresa.chavePem);
  EXPECT_EQ(certo.first, CURLE_OK);
  EXPECT_EQ(certo.second, 200);
  // The layer's client refuses a server its CA file does not vouch for.
  TConfigEnvio c = Config();
  c.arquivoCA = Cert().foraDaCadeia.certPem;
  EXPECT_THROW(ConsultarStatusServico(c), ENFe);
}

TEST_F(SefazStandIn, ControleListaOsDocumentosComAsVerificacoes) {
  AutorizarNFe(Config(), Documento(NFCeExemplo(77, 7077)), 1);
  httplib::Client cli("127.0.0.1", servidor->Porta());
  auto r = cli.Get("/__controle/sefaz");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  auto j = devserver::json::parse(r->body);
  ASSERT_EQ(j["recebidos"].size(), 1u);
  EXPECT_EQ(j["recebidos"][0]["cStat"], 100);
  EXPECT_EQ(j["recebidos"][0]["verificacoes"]["qrcode"], "ok");
  // The sample is built again from the same two numbers and must give the same key, so NFCeExemplo
  // has to stay deterministic in the fields the key is made of.
  EXPECT_EQ(j["recebidos"][0]["chave"], ChaveAcesso(NFCeExemplo(77, 7077).ide, CNPJ_DEMO));
  // With no "vezes" the mode stays on until the DELETE below removes it, after which the next
  // document is authorised again.
  ASSERT_TRUE(cli.Post("/__controle/sefaz", R"({"cstat": 108, "onde": "lote"})", "application/json"));
  EXPECT_EQ(AutorizarNFe(Config(), Documento(NFCeExemplo(78, 7078)), 1).cStat, 108);
  ASSERT_TRUE(cli.Delete("/__controle/sefaz"));
  EXPECT_EQ(AutorizarNFe(Config(), Documento(NFCeExemplo(79, 7079)), 1).cStatProt, 100);
}

}  // namespace

// The environment switch of the control, production's own address, and the
// contingency authorisers that take only their own emission type.
TEST_F(SefazStandIn, AmbienteDeProducaoEEnderecosDeContingencia) {
  int n = 700;
  auto nota = [&](int tpAmb, int tpEmis) {
    int numero = ++n;
    TNFe x = NFeExemplo(numero, 70000 + numero);
    x.ide.tpAmb = tpAmb;
    x.ide.tpEmis = tpEmis;
    // Any emission type but the normal 1 is contingency, and such a document carries the time it
    // began and the reason.
    if (tpEmis != 1) {
      x.ide.dhCont = x.ide.dhEmi;
      x.ide.xJust = "Queda servidor Sefaz do Estado";
    }
    return Documento(x);
  };
  // Sends to the authorisation service at the given address, with "" for the ordinary one, and
  // returns the document's status. The rest of the configuration is unchanged.
  auto enviar = [&](const std::string& endereco, const std::string& doc) {
    TConfigEnvio c = Config();
    c.urlAutorizacao = sefaz->Url("NFeAutorizacao4", endereco);
    return AutorizarNFe(c, doc, 1).cStatProt;
  };
  EXPECT_EQ(enviar("", nota(1, 1)), 252) << "homologation refuses a production document";
  EXPECT_EQ(sefaz->Controlar("POST", R"({"ambiente": 1})")["ambiente"], 1);
  EXPECT_EQ(enviar("producao", nota(1, 1)), 100);
  EXPECT_EQ(enviar("producao", nota(2, 1)), 252);
  // Puts the environment back and also forgets the documents received so far, which is why the
  // list below holds the four contingency sends and not the three before them.
  sefaz->Controlar("DELETE", "");
  EXPECT_EQ(enviar("svcan", nota(2, 6)), 100);
  EXPECT_EQ(enviar("svcrs", nota(2, 7)), 100);
  // Type 6 belongs to svcan and type 7 to svcrs. Each refuses the other's type, or a normal
  // emission, with 114.
  EXPECT_EQ(enviar("svcan", nota(2, 7)), 114);
  EXPECT_EQ(enviar("svcrs", nota(2, 1)), 114);
  auto recebidos = sefaz->Recebidos();
  ASSERT_EQ(recebidos.size(), 4u);
  EXPECT_EQ(recebidos[0]["endereco"], "svcan");
  EXPECT_EQ(recebidos[1]["endereco"], "svcrs");
  EXPECT_THROW(sefaz->Controlar("POST", R"({"ambiente": 3})"), std::runtime_error);
}

// A send the program stops (it is closing) ends at once, not at its limit.
TEST_F(SefazStandIn, EnvioInterrompidoPeloProgramaParaLogo) {
  Controle(R"({"sem_resposta": true, "vezes": 1})");
  TConfigEnvio c = Config();
  // Set far above the 3 seconds allowed at the end, so a send that ends in time was stopped by
  // parar and not by its own limit.
  c.tempoTotal = 30;
  auto inicio = std::chrono::steady_clock::now();
  // Returns true once 300 ms have gone by since inicio, captured by value. The send has to ask it
  // again while it waits for an answer that will not come.
  c.parar = [inicio] { return std::chrono::steady_clock::now() - inicio > std::chrono::milliseconds(300); };
  try {
    AutorizarNFe(c, Documento(NFCeExemplo(801, 80801)), 1);
    ADD_FAILURE() << "a stopped send returned";
  } catch (const ENFe& e) {
    EXPECT_NE(std::string(e.what()).find("interrompido"), std::string::npos) << e.what();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(3));
}
