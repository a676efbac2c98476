// The history's fiscal sales against the stand-in back end and tax
// authority: an NFC-e issued at this terminal comes back from the server
// signed and authorised and reprints as the NFC-e receipt on the printer's
// real bytes; "Gerar NFC-e" on a past DAV issues its NFC-e and marks the
// server's sale only once the authority authorised it; and the store's
// certificate signs the document without reaching the queue, the server
// or a log.
#include "historico_fiscal_fixture.h"

#include <set>

#include "devserver.h"
#include "funcoes.h"

namespace {

class HistoricoFiscal : public THistoricoFiscal {
 protected:
  int Marcas() { return servidor->Contar("vendas/{id}/setconvertida"); }
  std::string Xml(const TJsonObject& venda) { return TEmissaoTeste::Xml(venda); }
  static std::string Entre(const std::string& xml, const std::string& tag) {
    size_t a = xml.find("<" + tag + ">");
    size_t b = xml.find("</" + tag + ">");
    return a == std::string::npos || b == std::string::npos ? "" : xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
  }
};

}  // namespace

TEST_F(HistoricoFiscal, NFCeDoClienteVoltaAutorizadaEReimprimeOCupomDaNota) {
  const int64_t id = NFCeDoCliente2();
  ASSERT_GT(id, 0);
  TJsonObject linha = LinhaDe(id);
  EXPECT_EQ(linha.S("abreviacao"), "NFC");
  EXPECT_EQ(linha.S("status"), "autorizada");
  TJsonArray fiscais;
  ASSERT_TRUE(ListarHistoricoVendas(fiscais, "", 2, true, "-1", EncodeDate(2020, 1, 1)));
  bool listada = false;
  for (int i = 0; i < fiscais.Count(); ++i) listada |= fiscais.O(i).I("id") == id;
  EXPECT_TRUE(listada) << "the fiscal box keeps it";

  // The server's report carries the document as the authority authorised it.
  std::optional<TJsonObject> relatorio = BuscarVendaReport(id);
  ASSERT_TRUE(relatorio);
  const std::string xml = Xml(*relatorio);
  ASSERT_NE(xml.find("<nfeProc"), std::string::npos) << xml.substr(0, 200);
  EXPECT_EQ(ConferirProc(xml), "") << "schema and signature";
  EXPECT_EQ(Entre(xml, "cStat"), "100");
  EXPECT_EQ(Entre(xml, "chNFe"), relatorio->S("chave_nfe"));
  const std::string protocolo = Entre(xml, "nProt");
  ASSERT_FALSE(protocolo.empty());

  // Direct printing with the receipt model, and the chooser's way: both
  // print the NFC-e receipt of that document, never the DAV.
  for (bool direta : {true, false}) {
    SCOPED_TRACE(direta ? "direct" : "asked");
    Sessao->ConfigImpressora.Put("printDireto", direta);
    banco->Pasta().Escrever("impressora.prn", "");
    dlg.Limpar();
    EXPECT_TRUE(ReimprimirHistorico(id, VendaNFC(linha.S("abreviacao")))) << dlg.Ultimo();
    const std::string impresso = Impresso();
    EXPECT_NE(impresso.find("Documento Auxiliar da Nota Fiscal de Consumidor"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("Protocolo de Autorização:"), std::string::npos);
    EXPECT_NE(impresso.find(protocolo), std::string::npos);
    EXPECT_NE(impresso.find(relatorio->S("chave_nfe").substr(0, 4) + " "), std::string::npos) << "the key in groups";
    EXPECT_EQ(impresso.find("*** DAV ***"), std::string::npos);
    EXPECT_TRUE(dlg.Textos().empty()) << ::testing::PrintToString(dlg.Textos());
  }
}

// A card sale issued as an NFC-e at the closing reaches the server twice:
// the sale and its fiscal copy. The sale then lists as already having its
// document, so "Gerar NFC-e" never issues a second one for it; a DAV
// without a copy stays free.
TEST_F(HistoricoFiscal, VendaEmitidaNoFechamentoNaoGeraSegundaNFCe) {
  std::set<int64_t> antes;
  TJsonArray l = Historico();
  for (int i = 0; i < l.Count(); ++i) antes.insert(l.O(i).I("id"));
  ASSERT_GT(NFCeDoCliente2(), 0);
  const int64_t dav = DavDoCliente2();
  ASSERT_GT(dav, 0);

  int novas = 0;
  l = Historico();
  for (int i = 0; i < l.Count(); ++i) {
    TJsonObject linha = l.O(i);
    if (antes.count(linha.I("id")) || linha.S("abreviacao") == "NFC") continue;
    ++novas;
    SCOPED_TRACE(linha.Stringify());
    const TChecagemNFCe esperada = linha.I("id") == dav ? TChecagemNFCe::Seguir : TChecagemNFCe::JaGerado;
    EXPECT_EQ(ChecarGerarNFCe(false, linha.S("abreviacao"), linha.B("docfiscal")), esperada);
  }
  EXPECT_EQ(novas, 2) << "the card sale and the cash DAV";
}

TEST_F(HistoricoFiscal, GerarNFCeDeUmDavMarcaAVendaDepoisDeAutorizada) {
  banco->Executar("update serie_fiscal set documento = 70 where id = 2");
  const int64_t dav = DavDoCliente2();
  ASSERT_GT(dav, 0);
  TJsonObject linha = LinhaDe(dav);
  ASSERT_EQ(ChecarGerarNFCe(false, linha.S("abreviacao"), linha.B("docfiscal")), TChecagemNFCe::Seguir);
  servidor->LimparRecebidas();

  // The CPF asked for and given; the receipt printed (direct printing).
  dlg.Responder({true});
  dlg.ResponderTexto("529.982.247-25");
  banco->Pasta().Escrever("impressora.prn", "");
  EXPECT_EQ(GerarNFCeHistorico(dav), "autorizada") << ::testing::PrintToString(dlg.Textos());
  ASSERT_EQ(VendasNaFila(), 1);
  TJsonObject copia = CopiaNaFila();
  EXPECT_TRUE(copia.B("convertida"));
  EXPECT_EQ(copia.S("modelo"), "65");
  EXPECT_EQ(copia.I("serie_id"), 2);
  EXPECT_EQ(copia.I("documento"), 71);
  EXPECT_EQ(copia.S("cpf"), "529.982.247-25");
  const std::string xml = Xml(copia);
  EXPECT_EQ(ConferirProc(xml), "");
  EXPECT_NE(xml.find("<CPF>52998224725</CPF>"), std::string::npos);
  EXPECT_NE(Impresso().find("CONSUMIDOR - CPF 529.982.247-25"), std::string::npos) << Impresso();

  // Marked once, after the authorisation, with the fiscal model and series.
  auto marcas = servidor->Recebidas("vendas/{id}/setconvertida");
  ASSERT_EQ(marcas.size(), 1u);
  EXPECT_EQ(marcas[0].metodo, "PUT");
  EXPECT_EQ(marcas[0].caminho, "/api/v1/vendas/" + std::to_string(dav) + "/setconvertida");
  EXPECT_EQ(marcas[0].corpo, R"({"modelo_conversao_id":2,"serie_conversao_id":2})");
  EXPECT_EQ(marcas[0].status, 200);
  EXPECT_EQ(servidor->Contar("vendas/{id}/report"), 1);

  // The list now says so, and a second try stops at the check.
  linha = LinhaDe(dav);
  EXPECT_TRUE(linha.B("docfiscal"));
  EXPECT_EQ(ChecarGerarNFCe(false, linha.S("abreviacao"), linha.B("docfiscal")), TChecagemNFCe::JaGerado);
  // The copy reaches the server and lists as the customer's NFC.
  const std::string chave = copia.S("chave_nfe");
  Enviar();
  EXPECT_GT(IdNoHistorico([](TJsonObject l) { return l.S("abreviacao") == "NFC"; }, chave), 0);
}

// The authority refuses, denies or cannot be reached: the copy is queued
// as it stands, and the server's sale is not marked, so the NFC-e can be
// issued again from the history.
TEST_F(HistoricoFiscal, EmissaoRecusadaOuFalhaNaoMarcaAVenda) {
  const int64_t dav = DavDoCliente2();
  ASSERT_GT(dav, 0);
  struct Caso {
    const char* modo;
    const char* status;
  } casos[] = {
      {R"({"cstat": 204, "vezes": 1})", "salva"},
      {R"({"cstat": 110, "vezes": 1})", "denegada"},
      {R"({"falha_soap": true, "vezes": 1})", "salva"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.modo);
    Controle(c.modo);
    dlg.Limpar();
    dlg.Responder({false});
    const int64_t fila = VendasNaFila();
    EXPECT_EQ(GerarNFCeHistorico(dav), c.status);
    EXPECT_EQ(VendasNaFila(), fila + 1) << "the copy is queued whatever the answer";
    EXPECT_FALSE(dlg.Textos().empty()) << "the operator reads why";
    EXPECT_EQ(Marcas(), 0);
    EXPECT_FALSE(LinhaDe(dav).B("docfiscal"));
  }

  // A report that cannot be fetched issues nothing.
  devserver::TFalha f;
  f.rota = "vendas/{id}/report";
  f.status = 500;
  f.corpo = R"({"msg":"Venda indisponível"})";
  f.vezes = 1;
  servidor->DefinirFalha(f);
  const int64_t fila = VendasNaFila();
  const int documentos = DocumentosNaAutoridade();
  EXPECT_EQ(GerarNFCeHistorico(dav), "");
  EXPECT_EQ(dlg.Ultimo(), "Venda indisponível");
  EXPECT_EQ(VendasNaFila(), fila);
  EXPECT_EQ(DocumentosNaAutoridade(), documentos);
  EXPECT_EQ(Marcas(), 0);

  // Once the authority answers, the same sale is issued and marked.
  dlg.Responder({false});
  EXPECT_EQ(GerarNFCeHistorico(dav), "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_EQ(Marcas(), 1);
  EXPECT_TRUE(LinhaDe(dav).B("docfiscal"));
}

// The certificate signs the fiscal copies of the closing and of the
// history, and none of it (the object, its file name, its password) is in
// a queued record, in what the server received or in a log.
TEST_F(HistoricoFiscal, CertificadoSoAssinaNuncaVaiParaAFilaNemParaOLog) {
  const std::string senha = Senha();
  ASSERT_FALSE(senha.empty());
  const int64_t dav = DavDoCliente2();
  TJsonObject fechada = VendaFechadaCartao();
  ImprimirAposFechamento(fechada, false);
  ASSERT_EQ(CopiaNaFila().S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());
  dlg.Responder({false});
  ASSERT_EQ(GerarNFCeHistorico(dav), "autorizada") << ::testing::PrintToString(dlg.Textos());
  EXPECT_TRUE(fechada.O("certificado").Contem("senha")) << "the closed sale still signs its own document";

  int copias = 0;
  const int linhas = std::stoi(Valor("select count(*) from sincronizacao"));
  for (int i = 0; i < linhas; ++i) {
    const std::string json = Valor("select json from sincronizacao order by id limit 1 offset " + std::to_string(i));
    EXPECT_EQ(json.find(senha), std::string::npos);
    TJsonObject venda = TJsonObject::Parse(json).O("venda");
    if (!venda.B("convertida")) continue;
    ++copias;
    EXPECT_FALSE(venda.Contem("certificado")) << "a fiscal copy carries no certificate";
    EXPECT_EQ(ConferirProc(Xml(venda)), "") << "and its document is signed all the same";
  }
  EXPECT_EQ(copias, 2);

  Enviar();
  for (const auto& r : servidor->Registros("venda")) {
    EXPECT_EQ(r.conteudo.dump().find(senha), std::string::npos);
    if (r.conteudo.contains("convertida") && r.conteudo["convertida"] == true) {
      EXPECT_FALSE(r.conteudo.contains("certificado"));
    }
  }
  for (const auto& r : servidor->Recebidas()) EXPECT_EQ(r.corpo.find(senha), std::string::npos) << r.rota;
  const std::string logs = ArquivosDoPrograma();
  EXPECT_EQ(logs.find(senha), std::string::npos);
  EXPECT_EQ(logs.find("\"certificado\""), std::string::npos);
}
