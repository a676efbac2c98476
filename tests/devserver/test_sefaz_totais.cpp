// The stand-in tax authority's checks of a document's values: every
// ICMSTot total against its items, each item's own ICMS against its base
// and rate, the payments against vNF and the offline QR code's fields
// against the document, each refused with its published code.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "devserver.h"
#include "nfe.envio.h"
#include "nfe.h"
#include "nfe_exemplo.h"
#include "sefaz_suite.h"

using namespace nfe;

namespace {

// Builds fiscal documents, changes a value in most of them, submits each to the test server and
// compares the answer. A case in the table pairs a function that produces the signed XML with the
// protocol status expected and the name of the server-side check that must object. The loop at the
// end calls that function, sends the result with AutorizarNFe and reads the last request the
// server recorded, so status and check belong to the same document. Untouched documents share the
// table and must pass.
class SefazValores : public TSuiteComSefaz<::testing::Test, false> {
 protected:

  TConfigEnvio Config() {
    const auto& cert = sefaz->Certificados();
    TConfigEnvio c;
    c.urlAutorizacao = sefaz->Url("NFeAutorizacao4");
    c.arquivoCA = cert.caPem;
    c.pfx = cert.empresa.pfx;
    c.senha = cert.empresa.senha;
    c.tempoConexao = 5;
    c.tempoTotal = 10;
    return c;
  }

  // Signed, with the QR code of an NFC-e; its offline fields may be told
  // apart from the document's.
  std::string Documento(const TNFe& nota, const std::string& dhEmiQR = "", TMoeda vNFQR = -1,
                        const std::string& digestQR = "") {
    const auto& cert = sefaz->Certificados();
    // Signing comes first because the QR code below may need the DigestValue of the signed XML.
    std::string assinado = AssinarNFe(GerarXML(nota), cert.empresa.pfx, cert.empresa.senha);
    if (nota.ide.mod != 65) return assinado;
    std::string chave = ChaveAcesso(nota.ide, nota.emit.CNPJ);
    // An empty string or a negative vNFQR means "take the document's own value", so a case
    // overrides just the field it wants to disagree.
    std::string qr = QRCodeNFCe(sefaz->UrlQRCode(), chave, nota.ide.tpAmb, {"000001", CSC_DEMO}, nota.ide.tpEmis,
                                dhEmiQR.empty() ? nota.ide.dhEmi : dhEmiQR, vNFQR < 0 ? nota.total.vNF : vNFQR,
                                digestQR.empty() ? DigestValue(assinado) : digestQR);
    return InserirInfNFeSupl(assinado, qr, sefaz->UrlConsulta());
  }
};

TEST_F(SefazValores, CadaValorForaDoLugarTemSuaRejeicao) {
  struct Caso {
    std::string nome;
    std::function<std::string()> documento;
    int cStat;
    std::string verificacao;
  };
  // One counter serves the three builders below, so no two documents of the run share a number:
  // the first is 701, with 61701 as second argument for an NFC-e.
  int n = 700;
  auto nfce = [&n] {
    // Kept in a variable because the number is used twice in the next call, while the counter must
    // advance once.
    int numero = ++n;
    return NFCeExemplo(numero, 61000 + numero);
  };
  auto nfe = [&n] {
    int numero = ++n;
    return NFeExemplo(numero, 62000 + numero);
  };
  // Returns a function that builds the document when the loop calls it. The change and the model
  // are captured by copy, since these parameters are gone by then; the two builders outlive the
  // table and go by reference.
  auto mudar = [&](bool modelo65, const std::function<void(TNFe&)>& f) {
    return [=, &nfce, &nfe, this] {
      TNFe x = modelo65 ? nfce() : nfe();
      f(x);
      return Documento(x);
    };
  };
  auto offline = [&n] {
    int numero = ++n;
    TNFe x = NFCeExemplo(numero, 61000 + numero);
    x.ide.tpEmis = 9;
    x.ide.dhCont = "2026-12-26T10:15:00-03:00";
    x.ide.xJust = "Sem conexão com a internet";
    return x;
  };
  // Raw amounts count ten-thousandths: += 100 adds 0,01. Where a total is part of vNF, vNF moves
  // with it, down for vDesc and up for vFrete, so the sum still closes and the changed total is
  // what disagrees with the items. vBCST, vPIS, vCOFINS and vTotTrib change alone.
  const Caso casos[] = {
      {"intocadas", [&] { return Documento(nfce()); }, 100, ""},
      {"nf-e intocada", [&] { return Documento(nfe()); }, 100, ""},
      {"vBCST", mudar(false, [](TNFe& x) { x.total.vBCST += 100; }), 533, "total_vBCST"},
      {"vST", mudar(false, [](TNFe& x) { x.total.vST += 100; x.total.vNF += 100; }), 534, "total_vST"},
      {"vFrete", mudar(true, [](TNFe& x) { x.total.vFrete += 100; x.total.vNF += 100; }), 535, "total_vFrete"},
      {"vSeg", mudar(true, [](TNFe& x) { x.total.vSeg += 100; x.total.vNF += 100; }), 536, "total_vSeg"},
      {"vDesc", mudar(true, [](TNFe& x) { x.total.vDesc += 100; x.total.vNF -= 100; }), 537, "total_vDesc"},
      {"vIPI", mudar(false, [](TNFe& x) { x.total.vIPI += 100; x.total.vNF += 100; }), 538, "total_vIPI"},
      {"vII", mudar(false, [](TNFe& x) { x.total.vII += 100; x.total.vNF += 100; }), 601, "total_vII"},
      {"vPIS", mudar(false, [](TNFe& x) { x.total.vPIS += 100; }), 602, "total_vPIS"},
      {"vCOFINS", mudar(false, [](TNFe& x) { x.total.vCOFINS += 100; }), 603, "total_vCOFINS"},
      {"vOutro", mudar(true, [](TNFe& x) { x.total.vOutro += 100; x.total.vNF += 100; }), 604, "total_vOutro"},
      {"vTotTrib", mudar(true, [](TNFe& x) { x.total.vTotTrib = 500; }), 685, "total_vTotTrib"},
      {"vICMS do item 0,02 acima de vBC x pICMS",
       mudar(false, [](TNFe& x) { x.det[0].ICMS.vICMS += 200; x.total.vICMS += 200; }), 528, "icms_item"},
      {"vICMS do item 0,01 acima passa",
       mudar(false, [](TNFe& x) { x.det[0].ICMS.vICMS += 100; x.total.vICMS += 100; }), 100, ""},
      {"pago abaixo do total", mudar(true, [](TNFe& x) { x.pag = {{0, "01", "", Moeda(100), 0}}; x.vTroco = 0; }),
       865, "pagamentos"},
      {"pago acima sem troco", mudar(true, [](TNFe& x) { x.vTroco = 0; }), 866, "pagamentos"},
      {"troco sem excesso",
       mudar(true, [](TNFe& x) { x.pag = {{0, "01", "", x.total.vNF, 0}}; x.vTroco = Moeda(1); }), 869,
       "pagamentos"},
      {"devolução não se compara aos pagamentos",
       mudar(true, [](TNFe& x) { x.ide.finNFe = 4; x.pag = {{0, "01", "", Moeda(100), 0}}; x.vTroco = 0; }), 100,
       ""},
      {"offline intocada", [&] { return Documento(offline()); }, 100, ""},
      {"offline com outro vNF no QR", [&] {
         TNFe x = offline();
         // The QR code says 0,01 more than the document; its date and digest stay the document's
         // own.
         return Documento(x, "", x.total.vNF + 100);
       }, 397, "qrcode_campos"},
      {"offline com outro dia no QR", [&] {
         TNFe x = offline();
         return Documento(x, "2026-12-27T10:15:30-03:00");
       }, 397, "qrcode_campos"},
      {"offline com outro digest no QR", [&] {
         TNFe x = offline();
         return Documento(x, "", -1, "AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
       }, 397, "qrcode_campos"},
  };
  for (const auto& c : casos) {
    TRetornoSefaz r = AutorizarNFe(Config(), c.documento(), ++lote);
    EXPECT_EQ(r.cStatProt, c.cStat) << c.nome << ": " << r.xMotivoProt;
    auto recebido = sefaz->Recebidos().back();
    // No check named means the document must be accepted with each recorded check "ok".
    if (c.verificacao.empty()) {
      for (const auto& [nome, resultado] : recebido["verificacoes"].items())
        EXPECT_EQ(resultado, "ok") << c.nome << " " << nome;
    } else {
      // A refusal looks at the named check alone; others may object to the same change.
      EXPECT_NE(recebido["verificacoes"][c.verificacao], "ok") << c.nome << " " << recebido["verificacoes"].dump();
    }
  }
}

}  // namespace
