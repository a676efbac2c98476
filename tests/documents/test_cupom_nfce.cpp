// The NFC-e receipt from real documents: built and signed by the NFC-e
// builder, authorised by the stand-in tax authority (or left in offline
// contingency), printed by TSessao.ImprimirNFCe on a file port and read
// back at 48 and 32 columns.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "cupom_fixture.h"
#include "devserver.h"
#include "funcoes.h"
#include "model.fiscal.h"
#include "model.nfe.h"
#include "nfe.configuracao.h"
#include "nfe.envio.h"
#include "nfe.h"
#include "nfe_exemplo.h"
#include "posprinter.h"
#include "registro.documentos.h"
#include "report.escpos.nfce.h"
#include "sefaz_suite.h"
#include "venda_fiscal.h"

namespace {

// Turns a sale into a signed NFC-e, prints it and checks the decoded bytes. Emitir builds the
// document and, unless told otherwise, has it authorised and joined to its protocol; Registro
// wraps the XML as the Base64 record that printing expects; ImprimirNFCe sets up the file port,
// prints and decodes. Emitir also leaves the document's QR address in qrCode, so a test that
// compares it must do so before issuing another document. One issued XML is usually printed at
// both widths, as the layout is decided when printing.
class CupomNFCe : public TSuiteComSefaz<TCupomTeste> {
 protected:

  // Registered in the constructor, so the routines are in place before SetUp and the test body
  // run.
  CupomNFCe() { RegistrarRotinasDocumentos(); }

  // tpAmb 2 is the homologation environment, which is why the receipts carry its notice and a
  // replaced first item name.
  TConfNFe Conf() {
    TConfNFe c;
    c.tpAmb = 2;
    c.arquivoPfx = sefaz->Certificados().empresa.pfx;
    c.senhaPfx = sefaz->Certificados().empresa.senha;
    c.csc = {"000001", CSC_DEMO};
    c.urlQRCode = sefaz->UrlQRCode();
    c.urlConsulta = sefaz->UrlConsulta();
    return c;
  }

  // The signed document joined to its protocol when authorised.
  std::string Emitir(TJsonObject venda, bool autorizar = true) {
    TDocumentoFiscal d = GerarNFCe(Conf(), venda);
    qrCode = d.qrCode;
    // Without authorisation the bare signed document is returned, with no protocol for the receipt
    // to print.
    if (!autorizar) return d.xml;
    nfe::TConfigEnvio e;
    e.urlStatusServico = sefaz->Url("NFeStatusServico4");
    e.urlAutorizacao = sefaz->Url("NFeAutorizacao4");
    e.urlRetAutorizacao = sefaz->Url("NFeRetAutorizacao4");
    e.arquivoCA = sefaz->Certificados().caPem;
    e.pfx = sefaz->Certificados().empresa.pfx;
    e.senha = sefaz->Certificados().empresa.senha;
    e.tempoConexao = 5;
    e.tempoTotal = 20;
    e.esperaReciboMs = 50;
    // The lot number goes up with each submission, so two documents of a test never share one.
    nfe::TRetornoSefaz r = nfe::AutorizarNFe(e, d.xml, ++lote);
    EXPECT_EQ(r.cStatProt, 100) << r.xMotivoProt << r.xMotivo;
    // Printing reads protocol number and date from this joined document, not from the authority's
    // answer.
    return nfe::MontarNFeProc(d.xml, r.protNFe);
  }

  static TJsonObject Registro(const std::string& xml) {
    TJsonObject r;
    r.Put("xml", CodificarBase64(xml));
    return r;
  }

  std::string Porta() { return banco_.Pasta().Arquivo("nfce.prn"); }

  // Sessao->ImprimirNFCe on the file port; the bytes read back.
  std::vector<std::string> ImprimirNFCe(const TJsonObject& doc, const TJsonObject* aux, int cols,
                                        bool cortar = true, bool* impresso = nullptr) {
    // Removes the previous print, so a run that writes nothing is read back as empty.
    std::remove(Porta().c_str());
    // The settings put through c have to reach the session, since ImprimirNFCe is given neither
    // port nor width.
    TJsonObject c = Sessao->ConfigImpressora;
    c.Put("porta", Porta());
    c.Put("modelo", "1");
    c.Put("colunas", cols);
    c.Put("cortarpapel", cortar);
    bool ok = Sessao->ImprimirNFCe(doc, aux);
    if (impresso) *impresso = ok;
    return DecodificarEscPos(Lido());
  }

  // A file that does not exist reads as an empty string, which the failure test takes as nothing
  // printed.
  std::string Lido() {
    std::ifstream f(Porta(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

  // Matches part of a line, from desde on, and returns the first index or -1. Starting at the
  // index after a hit finds the next occurrence.
  static int Indice(const std::vector<std::string>& t, const std::string& texto, int desde = 0) {
    for (size_t i = static_cast<size_t>(desde); i < t.size(); ++i)
      if (t[i].find(texto) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  // 20 + 24,90 + 2 x 1,20 gives 47,30, the same amount the example sale comes to after its
  // discount, so the payments already in it still fit. The totals must be worked out again once
  // the items are replaced.
  static TJsonObject SemDesconto() {
    TJsonObject v = VendaNFCeExemplo();
    TJsonArray itens;
    itens.Add(ItemExemplo(1, "CAMISETA BASICA", 1, 20));
    itens.Add(ItemExemplo(2, "ARROZ 5KG", 1, 24.9));
    itens.Add(ItemExemplo(3, "FEIJAO PRETO 1KG", 2, 1.2));
    v.Put("itens", itens);
    TotalizarExemplo(v);
    return v;
  }

  std::string qrCode;
};

// A sale record of customer 1 as the closing hands it over.
TJsonObject VendaBalcao() {
  // Series 3 and document 42 become the bar code 003000000042 of the customer block.
  TJsonObject v = TJsonObject::Parse(R"({
    "serie_id": 3, "documento": 42, "data_emissao": "2024-03-05T17:07:00.000Z",
    "n_vendedor": "Carlos Vendedor", "cliente": {"id": 1, "nome": "Consumidor Final"}})");
  v.Put("empresa", EmpresaCupom());
  return v;
}

// Transcript lines dumped for a person to read when PDV_TRANSCRICOES is set.
void Mostrar(const std::vector<std::string>& t, int cols) {
  if (!getenv("PDV_TRANSCRICOES")) return;
  printf("----- %d colunas\n", cols);
  for (const std::string& l : t) printf("%s\n", l.c_str());
}

TEST_F(CupomNFCe, SecoesEmOrdemSemAjusteNasDuasLarguras) {
  std::string xml = Emitir(SemDesconto());
  for (int cols : {48, 32}) {
    SCOPED_TRACE(cols);
    bool impresso = false;
    auto t = ImprimirNFCe(Registro(xml), nullptr, cols, true, &impresso);
    Mostrar(t, cols);
    EXPECT_TRUE(impresso) << dialogos_.Ultimo();
    VerificarTranscricao(t, cols, {"Term: 007"});
    int secao = 0;
    // The first item was entered as CAMISETA BASICA; in homologation its name gives way to the
    // notice text.
    for (const char* texto :
         {"CNPJ: ", "Documento Auxiliar da Nota Fiscal", "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO",
          "Descrição", "001 1 NOTA FISCAL EMITIDA EM AMBIENTE DE", "003 3 FEIJAO PRETO 1KG", "Qtde. total de itens", "Valor total R$",
          "FORMA DE PAGAMENTO", "Dinheiro", "Consulte pela Chave de Acesso em", "CONSUMIDOR NÃO IDENTIFICADO",
          "NFC-e nº 000000001 Série 001", "Protocolo de Autorização:", "Data de Autorização",
          "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO", "[qrcode http", "[corte parcial]"}) {
      // The search resumes at the last section found, so a section printed too early is missed and
      // fails. This also makes the second homologation notice a separate one, below the
      // authorisation date. A missing section leaves secao where it was, and the rest are still
      // checked.
      int i = Indice(t, texto, secao);
      EXPECT_GE(i, 0) << texto;
      if (i >= 0) secao = i;
    }
    // Counts item lines, not units: the quantities 1, 1 and 2 would add up to 4.
    EXPECT_TRUE(SemMarcas(LinhaCom(t, "Qtde. total de itens")).ends_with("003"));
    TEstilo total = EstiloDe(t, "Valor total R$");
    EXPECT_EQ(total.expandido, cols == 48);  // W 64 above 45; 42 is not
    // Without a discount or charge the total is also the amount to pay, so neither line is
    // printed.
    EXPECT_EQ(LinhaCom(t, "Valor a Pagar R$"), "");
    EXPECT_EQ(LinhaCom(t, "Desconto"), "");
    EXPECT_EQ(LinhaCom(t, "Pendente de autorização"), "");
    EXPECT_EQ(LinhaCom(t, "Via Empresa"), "");
    // The document's own QR code, with the QR settings of the receipt.
    EXPECT_EQ(Contar(t, "[qrcode " + qrCode + "]"), 1);
    EXPECT_NE(qrCode, "");
    EXPECT_EQ(Contar(t, "[qrcode modelo 2]"), 1);
    EXPECT_EQ(Contar(t, "[qrcode erro L]"), 1);
    EXPECT_EQ(Contar(t, "[qrcode modulo 4]"), 1);
    // The key in groups of four, the items in two lines.
    int item = Indice(t, "002 2 ARROZ 5KG");
    ASSERT_GE(item, 0);
    EXPECT_NE(t[static_cast<size_t>(item) + 1].find("24,90"), std::string::npos) << t[item + 1];
    TEstilo fantasia = EstiloDe(t, "Loja Demo ");
    EXPECT_TRUE(fantasia.achado && fantasia.negrito && fantasia.expandido && fantasia.alinhamento == "centro");
    EXPECT_TRUE(EstiloDe(t, "CNPJ: ").fonteB);
    EXPECT_EQ(Contar(t, "[corte total]"), 1);  // the customer block's
    EXPECT_EQ(Contar(t, "[corte parcial]"), 1);
  }
}

TEST_F(CupomNFCe, DescontoTrocoEChaveEmGrupos) {
  TJsonObject venda = VendaNFCeExemplo();
  std::string xml = Emitir(venda);
  // The marker Id="NFe is 7 characters long and the 44 digits of the access key follow it.
  std::string chave = SomenteNumeros(xml.substr(xml.find("Id=\"NFe") + 7, 44));
  for (int cols : {48, 32}) {
    SCOPED_TRACE(cols);
    auto t = ImprimirNFCe(Registro(xml), nullptr, cols);
    Mostrar(t, cols);
    VerificarTranscricao(t, cols, {"Term: 007"});
    // With a discount the emphasis moves from the total to the amount to pay.
    EXPECT_FALSE(EstiloDe(t, "Valor total R$").expandido);
    EXPECT_NE(SemMarcas(LinhaCom(t, "Desconto total")).find("-2,60"), std::string::npos);
    TEstilo pagar = EstiloDe(t, "Valor a Pagar R$");
    EXPECT_TRUE(pagar.achado);
    EXPECT_EQ(pagar.expandido, cols == 48);
    // 49,90 less the discount of 2,60; with the change of 2,70 below it makes the 50,00 handed
    // over.
    EXPECT_NE(SemMarcas(LinhaCom(t, "Valor a Pagar R$")).find("47,30"), std::string::npos);
    EXPECT_NE(SemMarcas(LinhaCom(t, "Troco R$")).find("2,70"), std::string::npos);
    // The item's discount line ends with its net value.
    std::string desconto = SemMarcas(LinhaCom(t, "-2,60"));
    EXPECT_TRUE(desconto.starts_with("Desconto")) << desconto;
    // The key is printed in groups of four digits, so the unbroken key would not be found.
    EXPECT_NE(LinhaCom(t, chave.substr(0, 4) + " " + chave.substr(4, 4)), "");
  }
}

TEST_F(CupomNFCe, ConsumidorPorCPFCNPJOuNaoIdentificado) {
  const struct {
    const char* documento;
    const char* linha;
  } casos[] = {{"529.982.247-25", "CONSUMIDOR - CPF 529.982.247-25"},
               {"11.444.777/0001-61", "CONSUMIDOR - CNPJ 11.444.777/0001-61"},
               {"", "CONSUMIDOR NÃO IDENTIFICADO"}};
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFCeExemplo();
    // The cpf field takes either kind of number, punctuation included; the empty case leaves it
    // out of the sale altogether.
    if (*c.documento) venda.Put("cpf", c.documento);
    auto t = ImprimirNFCe(Registro(Emitir(venda)), nullptr, 32);
    // The text is looked for within one line, so the CNPJ version, 36 characters long, may not be
    // wrapped even on the 32-column receipt.
    EXPECT_NE(LinhaCom(t, c.linha), "") << c.documento;
    EXPECT_EQ(Contar(t, "CONSUMIDOR"), 1) << c.documento;
    VerificarTranscricao(t, 32, {"Term: 007"});
  }
}

TEST_F(CupomNFCe, ContingenciaSemProtocoloAvisaAntesEDepois) {
  TJsonObject venda = VendaNFCeExemplo();
  // The emission type goes into the signed XML, so it must be set before Emitir.
  venda.Put("tipo_emissao", "offline");
  std::string xml = Emitir(venda, false);
  for (int cols : {48, 32}) {
    SCOPED_TRACE(cols);
    auto t = ImprimirNFCe(Registro(xml), nullptr, cols);
    Mostrar(t, cols);
    VerificarTranscricao(t, cols, {"Term: 007"});
    EXPECT_EQ(Contar(t, "EMITIDA EM CONTINGÊNCIA"), 2);
    EXPECT_EQ(EstiloDe(t, "EMITIDA EM CONTINGÊNCIA").expandido, cols == 48);
    int titulo = Indice(t, "Documento Auxiliar"), itens = Indice(t, "Descrição");
    // If the first notice is missing, primeiro is -1 and the second search starts again from the
    // top; the order checks below then fail.
    int primeiro = Indice(t, "Pendente de autorização"), segundo = Indice(t, "Pendente de autorização", primeiro + 1);
    int qr = Indice(t, "[qrcode http");
    EXPECT_TRUE(titulo < primeiro && primeiro < itens) << primeiro;
    EXPECT_TRUE(itens < segundo && segundo < qr) << segundo;
    // The notice above the items is framed by equals signs and the one below them by blanks.
    EXPECT_NE(SemMarcas(t[primeiro]).find("== Pendente de autorização =="), std::string::npos) << t[primeiro];
    EXPECT_NE(SemMarcas(t[segundo]).find("   Pendente de autorização   "), std::string::npos) << t[segundo];
    EXPECT_EQ(SemMarcas(t[segundo]).find('='), std::string::npos);
    EXPECT_EQ(LinhaCom(t, "Protocolo de Autorização"), "");
    // The company copy is marked on a contingency receipt; the authorised one is checked to be
    // without it.
    EXPECT_NE(LinhaCom(t, "Via Empresa"), "");
    EXPECT_EQ(Contar(t, "[qrcode " + qrCode + "]"), 1);
  }
}

TEST_F(CupomNFCe, RodapeDoClienteCortaEPulaMesmoSemCorteNaConfiguracao) {
  std::string xml = Emitir(VendaNFCeExemplo());
  TJsonObject aux = VendaBalcao();
  for (int cols : {48, 32}) {
    SCOPED_TRACE(cols);
    // The sale record adds the customer block, which brings its own cuts even though cortarpapel
    // is off.
    auto t = ImprimirNFCe(Registro(xml), &aux, cols, /*cortar=*/false);
    Mostrar(t, cols);
    VerificarTranscricao(t, cols, {"Term: 007"});
    int vendedor = Indice(t, "Vendedor :Carlos Vendedor"), barras = Indice(t, "[code128 B 003000000042]");
    int total = Indice(t, "[corte total]"), parcial = Indice(t, "[corte parcial]");
    // Seller and bar code follow the QR code, then the full cut, and the partial cut comes last.
    EXPECT_TRUE(Indice(t, "[qrcode http") < vendedor && vendedor < barras && barras < total && total < parcial)
        << vendedor << " " << barras << " " << total << " " << parcial;
    EXPECT_NE(LinhaCom(t, "Term: 007"), "");
    // Customer 1 is the unidentified consumer, so no customer line is printed.
    EXPECT_EQ(LinhaCom(t, "CLIENTE:("), "");
  }
}

// An item's charges on its own line ending with its net value, the
// additional information one trimmed line per ";" part, and the
// approximate taxes line after the QR code.
TEST_F(CupomNFCe, AcrescimoDoItemInformacoesETributos) {
  TJsonObject venda = VendaNFCeExemplo();
  // arroz must refer to the item inside venda, since the charges put here are expected in its
  // totals.
  TJsonObject arroz = venda.A("itens").O(1);
  arroz.Put("vl_frete", 1.5).Put("vl_outras_despesas", 0.5).Put("vl_ibpt", 3.21);
  venda.A("itens").O(0).Put("vl_ibpt", 1.29);
  // Runs after the charges are set, or the totals would still be those of the plain sale.
  TotalizarExemplo(venda);
  venda.Put("aliq_ibpt", 9.5);
  venda.Put("dados_adicionais", "Entregar na portaria \r\n\n Volte sempre");
  // Change is a negative payment: 50,00 handed over less the new total of 49,30 leaves 0,70.
  venda.A("pagamento").O(1).Put("valor", -0.7);
  std::string xml = Emitir(venda);
  for (int cols : {48, 32}) {
    SCOPED_TRACE(cols);
    auto t = ImprimirNFCe(Registro(xml), nullptr, cols);
    Mostrar(t, cols);
    VerificarTranscricao(t, cols, {"Term: 007"});
    // Freight and charges of an NFC-e item travel as its other charges.
    std::string acrescimo = SemMarcas(LinhaCom(t, "Acréscimo "));
    EXPECT_TRUE(acrescimo.starts_with("Acréscimo")) << acrescimo;
    EXPECT_NE(acrescimo.find("+2,00"), std::string::npos) << acrescimo;
    EXPECT_TRUE(acrescimo.ends_with("26,90")) << acrescimo;  // 24,90 + 2,00
    EXPECT_NE(SemMarcas(LinhaCom(t, "Acréscimo total")).find("+2,00"), std::string::npos);
    // 47,30 plus the 2,00 of freight and other charges.
    EXPECT_NE(SemMarcas(LinhaCom(t, "Valor a Pagar R$")).find("49,30"), std::string::npos);
    EXPECT_TRUE(SemMarcas(LinhaCom(t, "Entregar na portaria")).ends_with("Entregar na portaria"));
    std::string volte = SemMarcas(LinhaCom(t, "Volte sempre"));
    EXPECT_TRUE(volte.starts_with("Volte sempre") && volte.ends_with("Volte sempre")) << volte;
    // The taxes line, wrapped on a narrow receipt.
    int tributos = -1;
    for (size_t i = 0; i < t.size() && tributos < 0; ++i)
      if (t[i].find("Tributos Totais Incidentes") != std::string::npos) tributos = static_cast<int>(i);
    ASSERT_GE(tributos, 0);
    // The next line is joined on because the sentence may wrap, and the amount then falls there.
    // 4,50 is 3,21 + 1,29 from the two items.
    std::string texto = SemMarcas(t[tributos]) + " " + SemMarcas(t[tributos + 1]);
    EXPECT_NE(texto.find("(Lei Federal 12.741/12): R$ 4,50"), std::string::npos) << texto;
    EXPECT_LT(tributos, Indice(t, "[corte parcial]"));
    EXPECT_GT(tributos, Indice(t, "[qrcode http"));
  }
}

TEST_F(CupomNFCe, ResumidoDeixaOsItensEGuardaAContagem) {
  std::string xml = Emitir(SemDesconto());
  TPosPrinter imp;
  imp.Porta = Porta();
  imp.Modelo = 1;
  TDanfeEscPos danfe;
  danfe.PosPrinter = &imp;
  std::remove(Porta().c_str());
  danfe.ImprimirDANFEResumido(xml);
  // The printer is released before the file is read, so the bytes still held for the port are in
  // it.
  imp.Desativar();
  // Leaving out the items applies to that one call; the setting is back to true afterwards.
  EXPECT_TRUE(danfe.ImprimeItens);
  auto t = DecodificarEscPos(Lido());
  EXPECT_EQ(LinhaCom(t, "FEIJAO"), "");
  EXPECT_EQ(LinhaCom(t, "Descrição"), "");
  // The items are not printed but still counted.
  EXPECT_TRUE(SemMarcas(LinhaCom(t, "Qtde. total de itens")).ends_with("003"));
  VerificarTranscricao(t, 48, {"Term: 007"});

  // No printer is assigned, so printing must throw; reaching ADD_FAILURE means that it did not.
  TDanfeEscPos semImpressora;
  try {
    semImpressora.ImprimirDANFE(xml);
    ADD_FAILURE();
  } catch (const EDanfe& e) {
    EXPECT_STREQ(e.what(), "Componente PosPrinter não associado");
  }
}

TEST_F(CupomNFCe, FalhaMostraACaixaUmaVezENadaImprime) {
  std::string nfce = Emitir(VendaNFCeExemplo());
  std::string semSupl = nfce;
  size_t a = semSupl.find("<infNFeSupl>"), b = semSupl.find("</infNFeSupl>");
  ASSERT_NE(a, std::string::npos);
  // 13 is the length of the closing tag, so the whole element goes, both tags included.
  semSupl.erase(a, b + 13 - a);
  std::string nfe55 = GerarNFe(Conf(), VendaNFeExemplo()).xml;
  TJsonObject base64Ruim;
  base64Ruim.Put("xml", "não é base64!");
  // The first case pairs a good document with an empty port; the others keep the port and spoil
  // the document.
  const struct {
    const char* caso;
    TJsonObject doc;
    bool semPorta;
  } casos[] = {{"sem porta", Registro(nfce), true},
               {"Base64 ruim", base64Ruim, false},
               {"modelo 55", Registro(nfe55), false},
               {"sem infNFeSupl", Registro(semSupl), false},
               {"XML quebrado", Registro("<NFe><infNFe"), false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caso);
    // Boxes and output of the previous case are cleared, so the single box counted below belongs
    // to this one.
    dialogos_.Limpar();
    std::remove(Porta().c_str());
    TJsonObject conf = Sessao->ConfigImpressora;
    conf.Put("porta", c.semPorta ? "" : Porta());
    conf.Put("modelo", "1");
    EXPECT_FALSE(Sessao->ImprimirNFCe(c.doc, nullptr));
    auto textos = dialogos_.Textos();
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_TRUE(textos[0].starts_with("Falha Imprenssão\r")) << textos[0];
    // Something must follow the heading: the box has to give a reason, not just announce the
    // failure.
    EXPECT_GT(textos[0].size(), std::string("Falha Imprenssão\r").size());
    // The document is refused before the first byte reaches the port, so no partial receipt comes
    // out.
    EXPECT_EQ(Lido(), "");
  }
}

}  // namespace
