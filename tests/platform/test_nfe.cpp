// The NF-e layer: access keys, the XML against the layout's schema (with
// xmllint), the signature (checked with xmlsec1), the NFC-e QR code, the
// totals check and the nfeProc.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "certificados.h"
#include "nfe.h"
#include "nfe_exemplo.h"
#include "pasta_temporaria.h"
#include "utilitarios.h"

using namespace nfe;

namespace {

// The check digit computed another way: weights 4,3,2,9,8,...,2 from the left.
int DigitoConferencia(const std::string& k) {
  // The rightmost digit weighs 2 and the weights climb to 9 before starting over, so for the 43
  // digits of a key the first one gets 2 + 42 % 8 = 4.
  int soma = 0;
  for (size_t i = 0; i < k.size(); ++i) soma += (k[i] - '0') * static_cast<int>(2 + (k.size() - 1 - i) % 8);
  // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0; a
  // remainder of 5 gives 6.
  int r = soma % 11;
  return r == 0 || r == 1 ? 0 : 11 - r;
}

// Same weighted sum as DigitoConferencia, but with the raw remainder: the digit alone cannot tell
// remainder 0 from 1, since both end as 0.
int RestoChave(const std::string& k) {
  int soma = 0;
  for (size_t i = 0; i < k.size(); ++i) soma += (k[i] - '0') * static_cast<int>(2 + (k.size() - 1 - i) % 8);
  return soma % 11;
}

TEST(NfeChave, DigitoConfereComOutraContaInclusiveRestosZeroEUm) {
  TIde ide = NFCeExemplo().ide;
  bool resto0 = false, resto1 = false;
  // Spreads 399 codes over the range; the largest, 399 * 7919 = 3159681, still fits the eight
  // digits the key has for cNF.
  for (int cNF = 1; cNF < 400; ++cNF) {
    ide.cNF = cNF * 7919;
    std::string chave = ChaveAcesso(ide, CNPJ_DEMO);
    ASSERT_EQ(chave.size(), 44u);
    std::string corpo = chave.substr(0, 43);
    EXPECT_EQ(chave[43] - '0', DigitoConferencia(corpo)) << chave;
    resto0 |= RestoChave(corpo) == 0;
    resto1 |= RestoChave(corpo) == 1;
  }
  // Without this the loop could pass having never met the two special remainders, the cases where
  // a wrong digit rule would show.
  EXPECT_TRUE(resto0 && resto1);
}

// The expected text is split by field: state, year and month of issue, CNPJ, model, series,
// number, emission type and code. Series 7 is padded to "007" and number 123456 to nine digits,
// and the CNPJ loses its punctuation. The 43 digits leave out the check digit, which the test
// above covers.
TEST(NfeChave, CamposNaOrdemDaChave) {
  TIde ide = NFCeExemplo(123456, 87654321).ide;
  ide.tpEmis = 9;
  ide.serie = 7;
  std::string chave = ChaveAcesso(ide, "11.222.333/0001-81");
  EXPECT_EQ(chave.substr(0, 43), "35" "2612" "11222333000181" "65" "007" "000123456" "9" "87654321");
  EXPECT_THROW(ChaveAcesso(ide, "123"), ENFe);
}

// TMoeda counts ten-thousandths, so 10050 is 1.005 and goes up to 1.01, while 10049 goes down to
// 1.00. Halves move away from zero (-10050 gives -1.01), and -49 rounds to zero without keeping a
// minus sign. The double nearest 1.005 lies slightly below it, so Moeda must still land on 10050
// for the last case to hold.
TEST(NfeValores, MoedaComDuasCasasArredondandoPelaMetade) {
  const struct {
    TMoeda valor;
    const char* texto;
  } casos[] = {{0, "0.00"}, {10050, "1.01"}, {10049, "1.00"}, {-10050, "-1.01"}, {-49, "0.00"},
               {1234567899, "123456.79"}, {Moeda(47.3), "47.30"}, {Moeda(1.005), "1.01"}};
  for (const auto& c : casos) EXPECT_EQ(TextoMoeda(c.valor), c.texto) << c.valor;
}

// Gives each test its own folder and its own generated certificates, with helpers that sign a note
// and put the result before the outside tools.
class NfeDocumento : public ::testing::Test {
 protected:
  // Must stay declared before cert: members are initialised in declaration order, and cert writes
  // its files under this folder.
  TPastaTemporaria pasta;
  devserver::TCertificadosTeste cert =
      devserver::GerarCertificadosTeste(pasta.Caminho() + "/cert", CNPJ_DEMO, "LOJA DEMO LTDA");

  std::string Gravar(const std::string& nome, const std::string& xml) {
    pasta.Escrever(nome, xml);
    return pasta.Arquivo(nome);
  }
  // xmllint's verdict, "" when valid.
  std::string Xmllint(const std::string& xml, const std::string& esquema = "nfe_v4.00.xsd") {
    std::string saida;
    // --noout keeps the document itself out of the output, and --nonet forbids fetching anything
    // from the network, so the schema has to resolve from local files.
    int r = Rodar("xmllint --noout --nonet --schema '" + EsquemaNFe(esquema) + "' '" + Gravar("doc.xml", xml) + "'",
                  &saida);
    return r == 0 ? "" : saida;
  }
  bool Xmlsec(const std::string& xml, std::string* saida = nullptr) {
    // The signature points at infNFe by its Id, and without a DTD xmlsec1 does not know that this
    // attribute is an identifier; --id-attr tells it. The chain is accepted because the test CA is
    // given as the trusted root.
    return Rodar("xmlsec1 --verify --trusted-pem '" + cert.caPem +
                     "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe '" + Gravar("assinado.xml", xml) + "'",
                 saida) == 0;
  }
  std::string Assinar(const TNFe& nota) { return AssinarNFe(GerarXML(nota), cert.empresa.pfx, cert.empresa.senha); }
  // Takes a note already signed, because the digest handed to the QR code is read from the
  // signature. The supplement is added afterwards and must leave the signed part untouched.
  std::string ComQRCode(const std::string& assinado, const TNFe& nota) {
    std::string chave = ChaveAcesso(nota.ide, nota.emit.CNPJ);
    std::string qr = QRCodeNFCe("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode", chave, nota.ide.tpAmb,
                                {"000001", CSC_DEMO}, nota.ide.tpEmis, nota.ide.dhEmi, nota.total.vNF,
                                DigestValue(assinado));
    return InserirInfNFeSupl(assinado, qr, "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta");
  }
};

// Variants of the two documents that take other paths of the writer.
std::vector<std::pair<std::string, TNFe>> Variantes() {
  std::vector<std::pair<std::string, TNFe>> v;
  v.emplace_back("nfce", NFCeExemplo());
  TNFe semCpf = NFCeExemplo();
  semCpf.dest = {};
  semCpf.infCpl.clear();
  semCpf.obsFisco.clear();
  semCpf.infRespTec.reset();
  v.emplace_back("nfce sem cpf e sem infAdic", semCpf);
  // Emission type 9 goes together with the time and the reason of the contingency, so the three
  // are set as a group.
  TNFe offline = NFCeExemplo();
  offline.ide.tpEmis = 9;
  offline.ide.dhCont = "2026-12-26T10:15:00-03:00";
  offline.ide.xJust = "Sem conexão com a internet";
  v.emplace_back("nfce offline", offline);
  TNFe simples = NFCeExemplo();
  const char* csosns[] = {"101", "102", "103", "201", "202", "300", "400", "500", "900"};
  simples.det.clear();
  for (const char* c : csosns) {
    // Taken from a fresh example, since the list of this note was emptied above.
    TItem i = NFCeExemplo().det[1];
    i.ICMS.CSOSN = c;
    simples.det.push_back(i);
  }
  // Nine items of 119.90 make 1079.10; discount, payment and change are reset to agree with it.
  simples.total.vProd = simples.total.vNF = Moeda(119.9) * 9;
  simples.total.vDesc = 0;
  simples.pag = {{0, "01", "", simples.total.vNF, 0}};
  simples.vTroco = 0;
  v.emplace_back("csosn", simples);
  v.emplace_back("nfe", NFeExemplo());
  TNFe csts = NFeExemplo();
  const char* lista[] = {"00", "10", "20", "30", "40", "41", "50", "51", "60", "70", "90"};
  // A copy, not a reference: the list it comes from is cleared on the next line.
  TItem base = csts.det[0];
  csts.det.clear();
  for (const char* c : lista) {
    TItem i = base;
    i.ICMS.CST = c;
    // Set for every code, even those whose group has no such field; the writer has to pick what
    // each CST takes, or the schema check fails.
    i.ICMS.pRedBC = 10;
    i.ICMS.pMVAST = 40;
    i.ICMS.pICMSST = 18;
    csts.det.push_back(i);
  }
  v.emplace_back("cst", csts);  // totals are not the schema's business
  // Reaches the groups the other variants leave out: a foreign recipient, export data, an import
  // declaration and the destination state's share of ICMS. Import and export meet in one note only
  // to exercise the writer, not as a plausible sale.
  TNFe estrangeiro = NFeExemplo();
  estrangeiro.dest.CNPJ.clear();
  estrangeiro.dest.idEstrangeiro = "AR20123456789";
  estrangeiro.dest.ender = TEndereco{"Av. Corrientes", "1234", "", "Centro", 9999999, "EXTERIOR", "EX", 0, 639,
                                     "ARGENTINA", ""};
  estrangeiro.dest.indIEDest = 9;
  estrangeiro.ide.idDest = 3;
  estrangeiro.exporta = TExporta{"SP", "Porto de Santos", "Santos"};
  estrangeiro.det[0].detExport.push_back({"", "123456789012", "35261211222333000181650010000001011000055015", 1});
  estrangeiro.det[0].vIPIDevol = Moeda(1.5);
  TDI di;
  di.nDI = "2612345678";
  di.dDI = "2026-12-01";
  di.xLocDesemb = "Santos";
  di.UFDesemb = "SP";
  di.dDesemb = "2026-12-02";
  di.cExportador = "7";
  di.adi.push_back({1, 1, "FAB01", Moeda(2)});
  estrangeiro.det[1].DI.push_back(di);
  estrangeiro.det[1].II = TII{Moeda(100), Moeda(10), Moeda(20), 0};
  estrangeiro.det[1].ICMSUFDest = TICMSUFDest{Moeda(100), 2, 18, 12, 100, Moeda(2), Moeda(6), 0};
  estrangeiro.total.vRetPIS = Moeda(0.65);
  v.emplace_back("nfe exterior", estrangeiro);
  return v;
}

TEST_F(NfeDocumento, CadaDocumentoPassaNoEsquemaENaVerificacaoDaAssinatura) {
  for (auto& [nome, nota] : Variantes()) {
    std::string assinado = Assinar(nota);
    // Only model 65 carries the QR code, and it goes in after signing because it may need the
    // digest.
    if (nota.ide.mod == 65) assinado = ComQRCode(assinado, nota);
    EXPECT_EQ(Xmllint(assinado), "") << nome << "\n" << assinado;
    std::string saida;
    EXPECT_TRUE(Xmlsec(assinado, &saida)) << nome << "\n" << saida;
    // The program's own validator must agree with xmllint on the same text.
    EXPECT_TRUE(ValidarEsquema(assinado, EsquemaNFe()).empty()) << nome;
  }
}

TEST_F(NfeDocumento, XmlSemNadaEntreAsTagsETextosAparadosECortados) {
  TNFe nota = NFeExemplo();
  nota.emit.xFant = "   ";
  // Blanks are trimmed before the cut: 150 letters become 120. Cutting first would let the two
  // leading blanks take the place of letters.
  nota.det[0].xProd = "  " + std::string(150, 'x') + "  ";
  nota.det[1].infAdProd = "";
  nota.dest.email = "";
  std::string xml = GerarXML(nota);
  EXPECT_EQ(xml.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe", 0), 0u) << xml.substr(0, 80);
  EXPECT_EQ(xml.find('\n'), std::string::npos);
  EXPECT_FALSE(std::regex_search(xml, std::regex(">\\s+<")));
  EXPECT_EQ(xml.find("<xFant"), std::string::npos);
  // The search is limited to the recipient, as other groups of the layout may have an email of
  // their own.
  std::string dest = xml.substr(xml.find("<dest>"), xml.find("</dest>") - xml.find("<dest>"));
  EXPECT_EQ(dest.find("<email"), std::string::npos) << dest;
  EXPECT_EQ(xml.find("<infAdProd"), std::string::npos);
  EXPECT_NE(xml.find("<xProd>" + std::string(120, 'x') + "</xProd>"), std::string::npos);
  // Line breaks of the additional text are not allowed by the layout's strings.
  EXPECT_NE(xml.find("<infCpl>Obrigado pela preferência; Volte sempre</infCpl>"), std::string::npos);
  EXPECT_NE(xml.find("<vDesc>3.80</vDesc>"), std::string::npos);
  // A whole quantity is written without decimals, while the unit price keeps at least two.
  EXPECT_NE(xml.find("<qCom>2</qCom><vUnCom>39.90</vUnCom>"), std::string::npos);
}

TEST_F(NfeDocumento, CodigoDeImpostoDesconhecidoRecusadoComOItem) {
  const struct {
    std::function<void(TItem&)> mudar;
    const char* mensagem;
  } casos[] = {
      {[](TItem& i) { i.ICMS.CST = "99"; }, "CST de ICMS desconhecido: 99 (item:2)"},
      {[](TItem& i) { i.ICMS.CST = ""; }, "CST de ICMS desconhecido: (vazio) (item:2)"},
      {[](TItem& i) { i.ICMS.CSOSN = "104"; }, "CSOSN desconhecido: 104 (item:2)"},
      {[](TItem& i) { i.PIS->CST = "10"; }, "CST de PIS desconhecido: 10 (item:2)"},
      {[](TItem& i) { i.IPI->CST = "77"; }, "CST de IPI desconhecido: 77 (item:2)"},
      {[](TItem& i) { i.ICMS.orig = 9; }, "Origem da mercadoria inválida: 9 (item:2)"},
  };
  for (const auto& c : casos) {
    TNFe nota = NFeExemplo();
    // Spoils only the second item, so the message must say item 2: items are counted from 1. The
    // example's second item must have PIS and IPI groups, as two of the cases reach into them.
    c.mudar(nota.det[1]);
    try {
      GerarXML(nota);
      ADD_FAILURE() << c.mensagem;
    } catch (const ENFe& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

TEST_F(NfeDocumento, QRCodeOnlineEOfflineComHashRecalculado) {
  TNFe nota = NFCeExemplo();
  std::string chave = ChaveAcesso(nota.ide, CNPJ_DEMO);
  std::string online = QRCodeNFCe("https://sefaz.exemplo/qrcode", chave, 2, {"000001", CSC_DEMO});
  // Key, version, environment and the CSC's number without its leading zeros. The CSC itself
  // enters only the hash, appended to this text, and never shows in the address.
  std::string p = chave + "|2|2|1";
  EXPECT_EQ(online, "https://sefaz.exemplo/qrcode?p=" + p + "|" + devserver::Sha1Hex(p + CSC_DEMO));

  nota.ide.tpEmis = 9;
  nota.ide.dhCont = "2026-12-26T10:15:00-03:00";
  nota.ide.xJust = "Sem conexão com a internet";
  // The emission type is part of the key, so the key computed for the online case no longer
  // serves.
  chave = ChaveAcesso(nota.ide, CNPJ_DEMO);
  std::string assinado = Assinar(nota);
  std::string digest = DigestValue(assinado);
  ASSERT_EQ(digest.size(), 28u);
  std::string offline = QRCodeNFCe("https://sefaz.exemplo/qrcode", chave, 2, {"000001", CSC_DEMO}, 9, nota.ide.dhEmi,
                                   nota.total.vNF, digest);
  // Offline adds the day of issue, the total and the digest. Hexadecimal receives the 28-character
  // base64 text, not the 20 bytes it stands for.
  p = chave + "|2|2|26|195.90|" + devserver::Hexadecimal(digest) + "|1";
  EXPECT_EQ(offline, "https://sefaz.exemplo/qrcode?p=" + p + "|" + devserver::Sha1Hex(p + CSC_DEMO));
  // A CSC made only of blanks is refused like a missing one.
  EXPECT_THROW(QRCodeNFCe("https://sefaz.exemplo/qrcode", chave, 2, {"000001", " "}), ENFe);
  EXPECT_EQ(Xmllint(ComQRCode(assinado, nota)), "");
}

TEST_F(NfeDocumento, UmCaractereMudadoDepoisDeAssinarFalhaNaVerificacao) {
  std::string assinado = Assinar(NFeExemplo());
  ASSERT_TRUE(Xmlsec(assinado));
  size_t pos = assinado.find("<xNome>Loja");
  ASSERT_NE(pos, std::string::npos);
  std::string mudado = assinado;
  // Skips the seven characters of the tag and turns "Loja" into "Moja".
  mudado[pos + 7] = 'M';
  EXPECT_FALSE(Xmlsec(mudado));
  EXPECT_EQ(Xmllint(mudado), "");  // still within the schema: only the signature tells
}

TEST_F(NfeDocumento, AsDuasCifrasDoCertificadoAssinamESenhaErradaDizOMotivo) {
  std::string xml = GerarXML(NFCeExemplo());
  // The same company certificate in two encryptions of the file; both must open and give a
  // signature that verifies.
  for (const std::string& pfx : {cert.empresa.pfx, cert.empresa.pfxLegado}) {
    std::string assinado = AssinarNFe(xml, pfx, cert.empresa.senha);
    EXPECT_TRUE(Xmlsec(assinado)) << pfx;
    EXPECT_NE(assinado.find("<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"),
              std::string::npos);
    EXPECT_NE(assinado.find("<X509Certificate>"), std::string::npos);
    EXPECT_FALSE(std::regex_search(assinado, std::regex(">\\s+<")));
  }
  // Each cause has its own message: a wrong or empty password, a file that does not exist, and a
  // file that exists but is PEM instead of PKCS#12.
  const struct {
    std::string arquivo, senha, mensagem;
  } falhas[] = {
      {cert.empresa.pfx, "errada", "Senha do certificado inválida"},
      {cert.empresa.pfxLegado, "", "Senha do certificado inválida"},
      {pasta.Arquivo("nao-existe.pfx"), "x", "Certificado não encontrado: " + pasta.Arquivo("nao-existe.pfx")},
      {cert.caPem, "x", "Arquivo de certificado inválido (não é PKCS#12): " + cert.caPem},
  };
  for (const auto& f : falhas) {
    try {
      AssinarNFe(xml, f.arquivo, f.senha);
      ADD_FAILURE() << f.mensagem;
    } catch (const ENFe& e) {
      EXPECT_EQ(std::string(e.what()), f.mensagem);
    }
  }
}

TEST_F(NfeDocumento, TotaisConferemComOsItens) {
  EXPECT_EQ(ValidarTotais(GerarXML(NFeExemplo())), std::vector<std::string>{});
  EXPECT_EQ(ValidarTotais(GerarXML(NFCeExemplo())), std::vector<std::string>{});
  TNFe nota = NFeExemplo();
  // One cent is enough to be noticed, and the message gives the stated total before the calculated
  // one.
  nota.total.vNF += 100;  // 0.01
  EXPECT_EQ(ValidarTotais(GerarXML(nota)),
            std::vector<std::string>{"Total vNF " + TextoMoeda(nota.total.vNF) + " difere do calculado " +
                                     TextoMoeda(nota.total.vNF - 100)});
  nota = NFeExemplo();
  nota.total.vICMS -= 100;
  auto erros = ValidarTotais(GerarXML(nota));
  // Exactly one error: a wrong vICMS must not also make vNF look wrong.
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_EQ(erros[0].rfind("Total vICMS ", 0), 0u) << erros[0];
}

TEST_F(NfeDocumento, NfeProcJuntaNotaEProtocoloNoEsquema) {
  TNFe nota = NFeExemplo();
  std::string assinado = Assinar(nota);
  std::string chave = ChaveAcesso(nota.ide, CNPJ_DEMO);
  std::string prot =
      "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>devserver</verAplic><chNFe>" + chave +
      "</chNFe><dhRecbto>2026-12-26T10:16:00-03:00</dhRecbto><nProt>135260000000001</nProt><digVal>" +
      DigestValue(assinado) + "</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
  std::string proc = MontarNFeProc(assinado, prot);
  // The signed note has to appear byte for byte, since writing it again could change what was
  // signed.
  EXPECT_NE(proc.find(assinado), std::string::npos);
  EXPECT_EQ(Xmllint(proc, "procNFe_v4.00.xsd"), "");
  // Verified once more inside the wrapper, whose namespaces could otherwise alter the canonical
  // form of the signed part.
  EXPECT_TRUE(Xmlsec(proc));
}

}  // namespace
