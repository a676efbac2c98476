// The fiscal copy of a closed sale issued against the stand-in tax
// authority over TLS: the copy queued once with its document and the send
// log, the authority's answers, the configuration's failures, the
// environment, the consumer's CPF and the server's mark of a conversion.
#include <gtest/gtest.h>

#include <filesystem>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "controller.nfe.h"
#include "emissao_fixture.h"
#include "model.fechamento.impressoes.h"
#include "funcoes.h"
#include "nfe.h"
#include "sessao.ganchos.h"

namespace {

namespace fs = std::filesystem;

// The fixture issues fiscal documents and hands back the record found in the queue, so the
// assertions see what the sync would upload and not the object held in memory. Converter takes the
// path of the closing itself, while ConverterCopia calls the conversion directly with a chosen
// series and model.
class Emissao : public TEmissaoTeste {
 protected:
  // The closed sale's fiscal copy, as the end of the closing issues it.
  TJsonObject Converter(TJsonObject fechada) {
    ImprimirAposFechamento(fechada, false);
    return CopiaNaFila();
  }
  // A closed sale, then its conversion with the closed sale left as it was
  // for another case.
  TJsonObject ConverterCopia(TJsonObject fechada, int serie = 0, int modelo = 2) {
    // A TJsonObject copied or passed by value still shares its contents with the original, so only
    // Clonar gives a separate document. The conversion works on the clone and gets the untouched
    // closed sale as its fourth argument, which lets one closed sale serve several conversions in
    // a test.
    TJsonObject venda = fechada.Clonar();
    ConverterVendaFiscal(venda, serie, modelo, fechada);
    return CopiaNaFila();
  }
  // The path ends in a slash, so callers append a file name directly.
  std::string Certificados() { return banco->Pasta().Caminho() + "/certificados/"; }
};

TEST_F(Emissao, VendaNoCartaoViraNfceAutorizadaEChegaAoServidor) {
  // The counter holds the last number used, so a stored 41 makes the copy number 42, both in the
  // record and in the XML's nNF.
  banco->Executar("update serie_fiscal set documento = 41 where id = 2");
  TJsonObject fechada = VendaFechadaCartao();
  // Closing the sale already queues one record. The conversion must add exactly one more, not
  // replace it.
  ASSERT_EQ(VendasNaFila(), 1);
  TJsonObject copia = Converter(fechada);
  ASSERT_EQ(VendasNaFila(), 2) << ::testing::PrintToString(dlg.Textos());
  EXPECT_TRUE(dlg.Textos().empty()) << ::testing::PrintToString(dlg.Textos());

  EXPECT_TRUE(copia.B("convertida"));
  EXPECT_TRUE(copia.Ler("id").IsNull());
  // Two codes name the same model: modelo is the fiscal one written in the document,
  // modeloDocumento the program's own key. Here key 2 goes with 65 (NFC-e); in the NF-e test
  // below, key 1 goes with 55.
  EXPECT_EQ(copia.S("modelo"), "65");
  EXPECT_EQ(copia.I("modeloDocumento"), 2);
  EXPECT_EQ(copia.I("serie_id"), 2);
  EXPECT_EQ(copia.I("n_serie"), 1);
  EXPECT_EQ(copia.I("documento"), 42);
  EXPECT_EQ(copia.S("status"), "autorizada");
  EXPECT_TRUE(copia.Ler("modelo_conversao_id").IsNull());
  // These groups belong to the closed sale alone and must be absent from the copy, while pagamento
  // and desdobramento are carried over.
  for (const char* fora : {"financeiro", "financeiroBaixa", "financeiroBaixaItens", "financeiroLiquidacao",
                           "caixaBalcao", "serie_fiscal"})
    EXPECT_FALSE(copia.Contem(fora)) << fora;
  EXPECT_EQ(copia.A("pagamento").Count(), fechada.A("pagamento").Count());
  EXPECT_TRUE(copia.Contem("desdobramento"));
  // The password is dropped from the copy only. As nested objects are shared unless cloned, the
  // second check proves that the removal did not reach the closed sale's own certificado.
  EXPECT_FALSE(copia.O("certificado").Contem("senha"));
  EXPECT_TRUE(fechada.O("certificado").Contem("senha")) << "the closed sale is left as it was";

  std::string xml = Xml(copia);
  ASSERT_NE(xml.find("<nfeProc"), std::string::npos) << xml.substr(0, 200);
  EXPECT_EQ(ConferirProc(xml), "");
  // The searched text is 7 characters long, so id + 7 is where the 44-digit access key starts; the
  // same key must be stored in chave_nfe.
  size_t id = xml.find("Id=\"NFe");
  ASSERT_NE(id, std::string::npos);
  EXPECT_EQ(copia.S("chave_nfe"), xml.substr(id + 7, 44));
  EXPECT_NE(xml.find("<nNF>42</nNF>"), std::string::npos);
  EXPECT_NE(xml.find("<tpAmb>2</tpAmb>"), std::string::npos);
  EXPECT_NE(xml.find("<tpEmis>1</tpEmis>"), std::string::npos);

  TJsonObject sefazLog = copia.O("sefaz");
  std::vector<std::string> chaves;
  // Names are gathered by position, so the comparison below fixes the order of the log's fields as
  // well as their presence. The key susesso is spelled this way in the stored record.
  for (int i = 0; i < sefazLog.Count(); ++i) chaves.push_back(sefazLog.Nome(i));
  EXPECT_EQ(chaves, (std::vector<std::string>{"venda_id", "usuario_id", "empresa_id", "datacriacao", "susesso",
                                              "resumo", "resultado"}));
  EXPECT_TRUE(sefazLog.B("susesso"));
  // The log points to the closed sale by its hibrido_id, not by an id of the copy, whose own id is
  // null.
  EXPECT_EQ(sefazLog.S("venda_id"), fechada.S("hibrido_id"));
  EXPECT_EQ(sefazLog.I("usuario_id"), 2);
  EXPECT_EQ(sefazLog.S("resumo"), "Documento Autorizado");
  EXPECT_EQ(DocumentosNaAutoridade(), 1);
  EXPECT_EQ(sefaz->Recebidos()[0]["cStat"], 100);

  // The sync uploads both; the server holds the closed sale and its copy.
  auto s = NovaSinc();
  // A single step has to empty the queue. The uploads keep the queue's order, so index 0 is the
  // closed sale and index 1 its fiscal copy.
  s->ExecutarPasso();
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
  auto recebidas = servidor->Registros("venda");
  ASSERT_EQ(recebidas.size(), 2u);
  EXPECT_EQ(recebidas[1].conteudo["convertida"], true);
  EXPECT_EQ(recebidas[1].conteudo["chave_nfe"], copia.S("chave_nfe"));
  EXPECT_EQ(recebidas[1].conteudo["certificado"].count("senha"), 0u);
  // The certificate's name is kept: the next emission asks the server nothing.
  EXPECT_EQ(Valor("select file_name from parametros_certificado"), "certificado_11222333000181.pfx");
  // Masking with perms::all leaves only the permission bits to compare. The directory must be open
  // to its owner alone (0700) and the certificate readable and writable by the owner alone (0600).
  EXPECT_EQ(fs::status(Certificados()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(Certificados() + "certificado_11222333000181.pfx").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Emissao, SerieZeroTomaADoModeloEONumeroDoContador) {
  banco->Executar("update serie_fiscal set documento = 7 where id = 2");
  TJsonObject fechada = VendaFechadaCartao();
  // Series 0 means none was chosen: the conversion looks for the one of model 2, which is the row
  // with id 2, and moves its counter from 7 to 8.
  TJsonObject copia = ConverterCopia(fechada, 0, 2);
  EXPECT_EQ(copia.I("serie_id"), 2);
  EXPECT_EQ(copia.I("documento"), 8);
  EXPECT_EQ(copia.S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());

  // A chosen series is the document's own: its serie and its counter.
  banco->Executar("insert into serie_fiscal (id, serie, modelo_documento_id, documento, pdv_id, descricao) "
                  "values (20, 5, 2, 300, 1, 'NFC-e 5')");
  // The argument is the row's id, 20, while the document carries that row's serie, 5. Its own
  // counter goes from 300 to 301, whatever number series 2 has reached.
  copia = ConverterCopia(fechada, 20, 2);
  EXPECT_EQ(copia.I("serie_id"), 20);
  EXPECT_EQ(copia.I("n_serie"), 5);
  EXPECT_EQ(copia.I("documento"), 301);
  EXPECT_NE(Xml(copia).find("<serie>5</serie><nNF>301</nNF>"), std::string::npos);
  EXPECT_EQ(copia.S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());
}

// Each answer of the authority, set through its control route, on a copy
// of one closed sale: the status written, the send log, what the operator
// reads (once), and one queue record each.
TEST_F(Emissao, RespostasDaAutoridade) {
  // The two spaces after the colon are part of the expected text; the prefix comparison below
  // fails if they are reduced to one.
  const std::string denegado =
      "Documento Denegado possiveis causas:  I.E : Suspensa, Cancelada, Baixada ou em processo de baixa";
  struct Caso {
    const char* modo;
    const char* status;
    bool comSefaz, susesso;
    std::string mensagem;  // "" none; a prefix otherwise
  } casos[] = {
      {R"({"cstat": 100, "vezes": 1})", "autorizada", true, true, ""},
      {R"({"cstat": 150, "vezes": 1})", "autorizada", true, true, ""},
      {R"({"cstat": 110, "vezes": 1})", "denegada", false, false, denegado},
      {R"({"cstat": 301, "vezes": 1})", "denegada", false, false, denegado},
      {R"({"cstat": 225, "onde": "lote", "vezes": 1})", "salva", true, false,
       "Documento fiscal não autorizado: 225 - Rejeição: Falha no Schema XML do lote de NFe"},
      {R"({"cstat": 204, "vezes": 1})", "salva", true, false, "Documento fiscal não autorizado: 204 - Rejeição"},
      {R"({"cstat": 108, "onde": "lote", "vezes": 1})", "salva", false, false,
       "Sefaz paralisado momentaneamente(curto prazo)"},
      {R"({"cstat": 109, "onde": "lote", "vezes": 1})", "salva", false, false, "Sefaz Serviço Paralisado sem Previsão"},
      {R"({"processando": true, "vezes": 1})", "autorizada", true, true, ""},
  };
  TJsonObject fechada = VendaFechadaCartao();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modo);
    dlg.Limpar();
    Controle(c.modo);
    // Records pile up over the cases because no sync runs between them, so each case measures its
    // growth from a fresh count.
    int64_t fila = VendasNaFila();
    TJsonObject copia = ConverterCopia(fechada);
    EXPECT_EQ(VendasNaFila(), fila + 1);
    EXPECT_EQ(copia.S("status"), c.status);
    // A send log is not written for every refusal. Rejections such as 225 and 204 leave one, while
    // a denial (110, 301) or a halted service (108, 109) leaves the copy without a sefaz group.
    EXPECT_EQ(copia.Contem("sefaz"), c.comSefaz);
    if (c.comSefaz) EXPECT_EQ(copia.O("sefaz").B("susesso"), c.susesso);
    if (c.comSefaz && !c.susesso) {
      EXPECT_EQ(copia.O("sefaz").S("resumo"), "Falha ao enviar ao sefaz(critico)");
      // Only the first ten characters of resultado are looked up in the expected message, which
      // may itself be just a prefix of the full reason: a resultado opening with "225 - Reje" is
      // found in the text for 225.
      EXPECT_NE(c.mensagem.find(copia.O("sefaz").S("resultado").substr(0, 10)), std::string::npos)
          << "the reason shown is the one in resultado";
    }
    std::vector<std::string> textos = dlg.Textos();
    if (c.mensagem.empty()) {
      EXPECT_TRUE(textos.empty()) << ::testing::PrintToString(textos);
    } else {
      ASSERT_EQ(textos.size(), 1u) << ::testing::PrintToString(textos);
      // rfind with position 0 can match only at the start, so this is a prefix test; what the
      // authority adds after the expected text is not compared.
      EXPECT_EQ(textos[0].rfind(c.mensagem, 0), 0u) << textos[0];
    }
    EXPECT_FALSE(Xml(copia).empty()) << "the signed document is queued whatever the answer";
  }
}

// The authority does not answer: the screen's thread stays free while the
// send waits, the send gives up within its limit, and the copy is queued.
// A contingency NFC-e goes the same way and its receipt is still printed.
TEST_F(Emissao, SemRespostaDaAutoridade) {
  TJsonObject fechada = VendaFechadaCartao();
  std::vector<std::string> impressos;
  // GanchosSessao returns a reference to shared hooks, so the previous set is kept here and put
  // back at the end; otherwise the lambda, which refers to this test's local variables, would stay
  // installed for later tests.
  TGanchosSessao antes = GanchosSessao();
  GanchosSessao().ImprimirNFCe = [&](const TJsonObject& documento, const TJsonObject*) {
    impressos.push_back(TJsonObject(documento).S("chave_nfe"));
    return true;
  };
  // The work on a thread of its own; this thread counts while it waits.
  int voltas = 0;
  // Stands in for the screen's way of waiting: the work runs on another thread while the caller
  // keeps turning every 10 ms. fim is atomic because both threads touch it, whereas voltas changes
  // on the calling thread alone. The join comes before the return, so the references held by the
  // worker stay valid.
  TExecutarRemoto remoto = [&](const std::function<void()>& trabalho) {
    std::atomic<bool> fim{false};
    std::thread t([&] {
      trabalho();
      fim = true;
    });
    while (!fim) {
      ++voltas;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    t.join();
  };
  for (const char* tipo : {"normal", "offline"}) {
    SCOPED_TRACE(tipo);
    dlg.Limpar();
    voltas = 0;
    impressos.clear();
    Controle(R"({"sem_resposta": true, "vezes": 1})");
    TJsonObject venda = fechada.Clonar();
    venda.Put("tipo_emissao", tipo);
    auto inicio = std::chrono::steady_clock::now();
    ConverterVendaFiscal(venda, 0, 2, fechada, remoto);
    double segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    // The send's own limit is 4 s; the other 3 s are slack for signing, queueing and a slow
    // machine.
    EXPECT_LT(segundos, 4 + 3) << "tempo_total is 4 s";
    // Each turn sleeps at least 10 ms, so more than 100 turns mean over one second spent waiting
    // freely. A wait of the full 4 s gives about 400 at most.
    EXPECT_GT(voltas, 100) << "the calling thread was free while the authority kept quiet";
    TJsonObject copia = CopiaNaFila();
    EXPECT_EQ(copia.S("status"), "salva");
    EXPECT_FALSE(copia.O("sefaz").B("susesso"));
    EXPECT_EQ(copia.O("sefaz").S("resumo"), "Falha ao enviar ao sefaz(critico)");
    ASSERT_EQ(dlg.Textos().size(), 1u) << ::testing::PrintToString(dlg.Textos());
    EXPECT_EQ(dlg.Textos()[0].rfind("Documento fiscal não autorizado: ", 0), 0u);
    // Both kinds end as salva with the same failure log. They differ in the XML, where tpEmis 9
    // marks the contingency, and in the receipt, printed once for offline and not at all for
    // normal.
    bool contingencia = std::string(tipo) == "offline";
    EXPECT_EQ(Xml(copia).find("<tpEmis>9</tpEmis>") != std::string::npos, contingencia);
    EXPECT_EQ(impressos.size(), contingencia ? 1u : 0u) << "the receipt: authorised or in contingency only";
  }
  GanchosSessao() = antes;
}

// Without direct printing the receipt is asked for first; a rejected NFC-e
// offers none.
TEST_F(Emissao, CupomPerguntadoSemImpressaoDireta) {
  TJsonObject fechada = VendaFechadaCartao();
  int impressos = 0;
  TGanchosSessao antes = GanchosSessao();
  GanchosSessao().ImprimirNFCe = [&](const TJsonObject& documento, const TJsonObject* auxiliar) {
    EXPECT_EQ(TJsonObject(documento).S("status"), "autorizada");
    // The pointer is tested before use because the hook's signature allows a null one. Igual
    // compares contents, so a clone of the closed sale would pass too.
    EXPECT_TRUE(auxiliar && auxiliar->Igual(fechada)) << "the closed sale is the footer's data";
    return ++impressos > 0;
  };
  Sessao->ConfigImpressora.Put("printDireto", false);
  const std::string pergunta = "Imprimir Nota Consumidor(Cupom Fiscal NFC-e)?";
  // Answers are queued before the conversion that asks for them. A yes takes the print count to 1,
  // and the no further down must leave it there.
  dlg.Responder({true});
  ConverterVendaFiscal(fechada.Clonar(), 0, 2, fechada);
  EXPECT_EQ(dlg.Textos(), std::vector<std::string>{pergunta});
  EXPECT_EQ(impressos, 1);
  dlg.Limpar();
  dlg.Responder({false});
  ConverterVendaFiscal(fechada.Clonar(), 0, 2, fechada);
  EXPECT_EQ(dlg.Textos(), std::vector<std::string>{pergunta});
  EXPECT_EQ(impressos, 1);
  dlg.Limpar();
  Controle(R"({"cstat": 225, "onde": "lote", "vezes": 1})");
  ConverterVendaFiscal(fechada.Clonar(), 0, 2, fechada);
  EXPECT_FALSE(dlg.Mostrou(pergunta));
  EXPECT_EQ(impressos, 1);
  // Confirms that no question came up without a prepared answer, which includes the rejected case,
  // where none was prepared.
  EXPECT_EQ(dlg.PerguntasSemResposta(), 0);
  GanchosSessao() = antes;
}

// What stops the configuration: its message, the copy queued without a
// document, nothing sent to the authority.
TEST_F(Emissao, FalhasDeConfiguracao) {
  struct Caso {
    const char* nome;
    // The parameter is taken by value, yet its changes reach the caller's venda because the
    // contents are shared. Cases that alter the database work too, as the conversion reads the CSC
    // from its table and not from the closed sale.
    std::function<void(TJsonObject)> preparar;
    std::string mensagem;
  } casos[] = {
      {"telefone", [](TJsonObject v) { v.O("empresa").Put("telefone", "1234"); },
       "Telefone Emissor/Emitente Inferior a 08 Digitos"},
      {"sem CSC", [this](TJsonObject) { banco->Executar("update parametros_fiscal set nfc_token = ''"); },
       "token NFC não informado"},
      {"sem certificado", [](TJsonObject v) { v.O("certificado").Put("arquivo_id", 0); },
       "Faça Upload do certificado primeiro"},
      {"404 no certificado",
       [this](TJsonObject) {
         devserver::TFalha f;
         f.rota = "arquivos/{chave}/{arquivo}";
         f.status = 404;
         f.corpo = R"({"msg": "expirou"})";
         servidor->DefinirFalha(f);
       },
       "Certificado não encontrado"},
      {"senha errada", [](TJsonObject v) { v.O("certificado").Put("senha", "errada"); },
       "Senha do certificado inválida"},
  };
  TJsonObject fechada = VendaFechadaCartao();
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dlg.Limpar();
    // Both the folder and the stored name are cleared, so that every case starts without a
    // certificate. With a file left from an earlier case no download would be needed, and the 404
    // would not be met.
    fs::remove_all(Certificados());
    banco->Executar("update parametros_certificado set file_name = null");
    TJsonObject venda = fechada.Clonar();
    c.preparar(venda);
    int64_t fila = VendasNaFila();
    ConverterVendaFiscal(venda, 0, 2, fechada);
    EXPECT_EQ(VendasNaFila(), fila + 1);
    TJsonObject copia = CopiaNaFila();
    EXPECT_TRUE(Trim(copia.S("xml")).empty());
    EXPECT_FALSE(copia.Contem("sefaz"));
    EXPECT_EQ(copia.S("status"), "salva");
    ASSERT_FALSE(dlg.Textos().empty());
    EXPECT_EQ(dlg.Textos().back(), c.mensagem) << ::testing::PrintToString(dlg.Textos());
    EXPECT_EQ(dlg.Textos().size(), 1u);
    EXPECT_EQ(DocumentosNaAutoridade(), 0);
    if (std::string(c.nome) == "404 no certificado")
      EXPECT_FALSE(fs::exists(Certificados() + "certificado_11222333000181.pfx")) << "no file left after the 404";
    // Undoes what a case may have changed outside its clone. Without this the empty CSC would stop
    // the later cases first, and the 404 would keep the wrong-password case from getting a
    // certificate to open.
    banco->Executar("update parametros_fiscal set nfc_token = '" + std::string(CSC_DEMO) + "'");
    servidor->LimparFalhas();
  }
}

// A past expiry warns once and the document is still authorised; a file
// already in certificados/ is used with no request to the server; the old
// PKCS#12 encryption signs as well.
TEST_F(Emissao, CertificadoVencidoJaBaixadoELegado) {
  TJsonObject fechada = VendaFechadaCartao();
  TJsonObject vencida = fechada.Clonar();
  // Only the date recorded in the sale is put in the past; the certificate file stays the same, so
  // the warning comes from this field and the signing still succeeds.
  vencida.O("certificado").Put("vencimento", "2020-01-31");
  ConverterVendaFiscal(vencida, 0, 2, fechada);
  EXPECT_EQ(dlg.Textos(), std::vector<std::string>{"Certificado Vencido"});
  EXPECT_EQ(CopiaNaFila().S("status"), "autorizada");

  // The next sale packs the name kept from the first look-up.
  TJsonObject proxima = VendaFechadaCartao();
  EXPECT_EQ(proxima.O("certificado").S("file_name"), "certificado_11222333000181.pfx");
  // Cleared after the sale is closed, so the count below covers the conversion alone.
  servidor->LimparRecebidas();
  dlg.Limpar();
  ConverterVendaFiscal(proxima.Clonar(), 0, 2, proxima);
  EXPECT_EQ(CopiaNaFila().S("status"), "autorizada");
  EXPECT_EQ(servidor->Recebidas().size(), 0u) << "nothing asked of the server";

  // The folder exists by now because the first conversion downloaded a certificate into it. Naming
  // the copied file in file_name is enough for it to be used.
  fs::copy_file(sefaz->Certificados().empresa.pfxLegado, Certificados() + "legado.pfx");
  TJsonObject legado = fechada.Clonar();
  legado.O("certificado").Put("file_name", "legado.pfx");
  ConverterVendaFiscal(legado, 0, 2, fechada);
  EXPECT_EQ(CopiaNaFila().S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_EQ(servidor->Recebidas().size(), 0u) << "nothing asked of the server";
}

// homologação: tpAmb 2 at its address; produção: tpAmb 1 at production's.
TEST_F(Emissao, AmbienteDeHomologacaoEProducao) {
  TJsonObject fechada = VendaFechadaCartao();
  ConverterVendaFiscal(fechada.Clonar(), 0, 2, fechada);
  EXPECT_EQ(CopiaNaFila().S("status"), "autorizada");
  EscreverConfNFe("ambiente=producao\n");
  // The authority has to be switched along with the program's configuration, so that both expect
  // tpAmb 1. The records below keep the order of arrival: homologação first, then produção.
  Controle(R"({"ambiente": 1})");
  ConverterVendaFiscal(fechada.Clonar(), 0, 2, fechada);
  TJsonObject copia = CopiaNaFila();
  EXPECT_EQ(copia.S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_NE(Xml(copia).find("<tpAmb>1</tpAmb>"), std::string::npos);
  auto recebidos = sefaz->Recebidos();
  ASSERT_EQ(recebidos.size(), 2u);
  EXPECT_EQ(recebidos[0]["endereco"], "normal");
  EXPECT_EQ(recebidos[0]["tpAmb"], 2);
  EXPECT_EQ(recebidos[1]["endereco"], "producao");
  EXPECT_EQ(recebidos[1]["tpAmb"], 1);
}

// The NF-e road: built from the closed sale, checked, authorised, no
// consumer receipt offered.
TEST_F(Emissao, NfeDaVendaFechadaSemCupom) {
  TJsonObject fechada = VendaFechadaCartao();
  int impressos = 0;
  TGanchosSessao antes = GanchosSessao();
  GanchosSessao().ImprimirNFCe = [&](const TJsonObject&, const TJsonObject*) { return ++impressos > 0; };
  // Model 1 with series 0 leads to the series row with id 1. The returned status is checked here
  // alongside the queued copy.
  std::string status = ConverterVendaFiscal(fechada.Clonar(), 0, 1, fechada);
  GanchosSessao() = antes;
  TJsonObject copia = CopiaNaFila();
  EXPECT_EQ(status, "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_EQ(copia.S("modelo"), "55");
  EXPECT_EQ(copia.I("serie_id"), 1);
  EXPECT_EQ(ConferirProc(Xml(copia)), "");
  EXPECT_EQ(impressos, 0);
  EXPECT_TRUE(dlg.Textos().empty()) << ::testing::PrintToString(dlg.Textos());
}

// The send alone, on the layer's sample NF-e signed with the company's
// certificate: an NF-e whose totals do not add up is shown and not sent;
// the sound one is authorised and recorded.
TEST_F(Emissao, EnvioDeUmaNfeConferidaAntes) {
  TJsonObject fechada = VendaFechadaCartao();
  const auto& cert = sefaz->Certificados().empresa;
  // The flag also counts as 0 or 1, giving 900 and 91000 for the sound document and 901 and 91001
  // for the wrong one, so the two never share their numbers. The total is altered before signing,
  // which keeps the signature valid and leaves the sum as the only thing to object to.
  auto venda = [&](bool totalErrado) {
    nfe::TNFe nota = NFeExemplo(900 + totalErrado, 91000 + totalErrado);
    if (totalErrado) nota.total.vNF += 100;
    TJsonObject v = fechada.Clonar();
    v.Put("modelo", "55");
    v.Put("modeloDocumento", 1);
    v.Put("xml", CodificarBase64(nfe::AssinarNFe(nfe::GerarXML(nota), cert.pfx, cert.senha)));
    return v;
  };
  TJsonObject errada = venda(true);
  // An empty status means that nothing was sent; the missing send log and the authority's zero
  // count confirm it.
  EXPECT_EQ(EnviarDocumentoFiscal(errada, 2), "");
  ASSERT_EQ(dlg.Textos().size(), 1u);
  EXPECT_NE(dlg.Textos()[0].find("Total vNF"), std::string::npos) << dlg.Textos()[0];
  EXPECT_FALSE(errada.Contem("sefaz"));
  EXPECT_EQ(DocumentosNaAutoridade(), 0);

  dlg.Limpar();
  TJsonObject certa = venda(false);
  EXPECT_EQ(EnviarDocumentoFiscal(certa, 2), "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_TRUE(certa.O("sefaz").B("susesso"));
  EXPECT_EQ(ConferirProc(Xml(certa)), "");
}

TEST_F(Emissao, SolicitarCpfNota) {
  TJsonObject venda;
  // The answers are consumed in order: "123" is refused and the question returns, then a CNPJ is
  // accepted with its outer spaces trimmed and its punctuation kept. That makes three dialog
  // records: question, warning, question.
  dlg.ResponderTexto("123");
  dlg.ResponderTexto(" 11.222.333/0001-81 ");
  SolicitarCPFNota(venda);
  EXPECT_EQ(venda.S("cpf"), "11.222.333/0001-81");
  auto r = dlg.Registros();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].texto, "Informe um cpf ou deixe em branco para prosseguir");
  EXPECT_EQ(r[0].titulo, "Talmera");
  EXPECT_EQ(r[1].texto, "CPf Invalido");
  EXPECT_EQ(r[1].tipo, TTipoMensagem::Informacao);
  EXPECT_EQ(r[2].inicial, "123") << "asked again with the last answer";
  dlg.ResponderTexto("  ");
  SolicitarCPFNota(venda);
  EXPECT_EQ(venda.S("cpf"), "");
  // nullopt is a dialog that returns no text at all, as opposed to the blank text before it; it
  // must end the asking and leave cpf empty.
  dlg.ResponderTexto(std::nullopt);
  SolicitarCPFNota(venda);
  EXPECT_EQ(venda.S("cpf"), "");
}

TEST_F(Emissao, MarcarVendaConvertida) {
  TJsonObject venda;
  venda.Put("modeloDocumento", 2);
  venda.Put("serie_id", 2);
  EXPECT_TRUE(MarcarVendaConvertida(venda, 9201));
  auto r = servidor->Recebidas("vendas/{id}/setconvertida");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].metodo, "PUT");
  EXPECT_EQ(r[0].caminho, "/api/v1/vendas/9201/setconvertida");
  EXPECT_EQ(r[0].Cabecalho("xmlEncode"), "true");
  EXPECT_EQ(r[0].Cabecalho("Authorization").rfind("Bearer ", 0), 0u);
  // Both sides are parsed, so key order and spacing do not matter. The sale's modeloDocumento
  // travels as modelo_conversao_id and its serie_id as serie_conversao_id.
  EXPECT_EQ(devserver::json::parse(r[0].corpo), devserver::json::parse(R"({"modelo_conversao_id":2,"serie_conversao_id":2})"));
  EXPECT_TRUE(dlg.Textos().empty());

  // Failure is reported twice, by the false result and by a message to the operator: first for a
  // sale number the server does not have, then for model 3, which is refused for a known sale.
  EXPECT_FALSE(MarcarVendaConvertida(venda, 99999));
  EXPECT_EQ(dlg.Ultimo(), "Venda não encontrada: 99999");
  venda.Put("modeloDocumento", 3);
  EXPECT_FALSE(MarcarVendaConvertida(venda, 9201));
  EXPECT_EQ(dlg.Ultimo().rfind("Conversão inválida", 0), 0u) << dlg.Ultimo();
}

}  // namespace
