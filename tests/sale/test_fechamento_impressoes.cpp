// What prints after a closed sale: the notice, the fiscal conversion or the
// DAV (direct printing, model, chooser), the exchange voucher, the credit
// voucher, the promissory notes and the booklet, in that order, over sale
// records with scripted dialogs and page-report hooks; a dead printer that
// never stops the NFC-e.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "emissao_fixture.h"
#include "escpos_decodificador.h"
#include "funcoes.h"
#include "model.fechamento.impressoes.h"
#include "sessao.ganchos.h"

namespace {

// Receipts and hook marks go into one file, impressora.prn, so their sequence in that file is the
// sequence of printing that the tests compare.
class ImpressoesFechamento : public TEmissaoTeste {
 protected:
  void SetUp() override {
    TEmissaoTeste::SetUp();
    // The hooks are shared state reached through a reference. The lambdas below hold this, so the
    // previous set is kept here and put back in TearDown, before the fixture is destroyed.
    antes = GanchosSessao();
    GanchosSessao().EscolherModeloImpressao = [this] {
      Marcar("escolha");
      TJsonObject r;
      // escolhido is read when the chooser is called, not when the hook is installed, so a test
      // can change the answer between two sales without setting the hook again.
      r.Put("modelo", escolhido).Put("visualizar", false);
      return r;
    };
    GanchosSessao().ImprimirDav = [this](const TJsonObject&, const TJsonObject& e) {
      // The model goes into the mark, so a case also proves which choice reached this hook:
      // choosing 2 leaves "dav modelo 2", a cancelled choice "dav modelo -1".
      Marcar("dav modelo " + std::to_string(TJsonObject(e).I("modelo")));
      return true;
    };
    GanchosSessao().VisualizarPromissorias = [this](const TJsonObject&) { return Marcar("promissorias pdf"); };
    GanchosSessao().VisualizarCarne = [this](const TJsonObject&) { return Marcar("carne pdf"); };
  }
  void TearDown() override {
    GanchosSessao() = antes;
    TEmissaoTeste::TearDown();
  }

  std::string Porta() { return banco->Pasta().Arquivo("impressora.prn"); }
  // A page report or the chooser leaves its mark among the receipts.
  bool Marcar(const std::string& evento) {
    // Append mode keeps the receipts already written. The temporary stream closes at the end of
    // the statement, so the mark is on disk before the next job writes. The constant true lets a
    // hook return this call as its own success.
    std::ofstream(Porta(), std::ios::app) << "#" << evento << "\n";
    return true;
  }

  // The printouts in order: a hook's mark, or each printer job (it starts
  // with the printer's reset) named by the most telling title it holds.
  std::vector<std::string> Impressos() {
    // If nothing was printed the file does not exist; the stream then stays closed and s.str() is
    // empty.
    std::ifstream f(Porta(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    // The order is a priority, since the first title found names the job. "*** DAV ***" comes
    // last, so a job that also holds a more specific title is named by that one.
    const std::pair<const char*, const char*> titulos[] = {
        {"COMPROVANTE PARA TROCA", "troca"}, {"C O N T R A - V A L E", "contra-vale"},
        {"P R O M I S S O R I A", "promissoria"}, {"Documento Auxiliar da Nota Fiscal", "nfce"},
        {"AVISO DA LOJA", "aviso"}, {"*** DAV ***", "venda"}};
    std::vector<std::string> r;
    std::vector<std::string> trabalho;
    // Names the lines gathered so far and empties the buffer. A job holding none of the titles
    // adds nothing to the result, and calling this with an empty buffer is harmless.
    auto fechar = [&] {
      for (const auto& [texto, nome] : titulos) {
        bool tem = false;
        for (const std::string& l : trabalho) tem = tem || l.find(texto) != std::string::npos;
        if (tem) {
          r.push_back(nome);
          break;
        }
      }
      trabalho.clear();
    };
    for (const std::string& l : DecodificarEscPos(s.str())) {
      // A mark ends the job before it. Without closing that job first, the mark would be listed
      // ahead of a receipt printed earlier.
      if (l.rfind("#", 0) == 0) {
        fechar();
        r.push_back(l.substr(1));
        continue;
      }
      // The reset line closes the previous job and is then stored as the first line of the new
      // one.
      if (l.rfind("[zera]", 0) == 0) fechar();
      trabalho.push_back(l);
    }
    // No reset or mark follows the last job, so it has to be closed here or it would be lost.
    fechar();
    return r;
  }

  // With modelo_conversao_id 0 the sale takes the DAV path; the NFC-e tests use a sale with 2. It
  // has no instalments and no credit voucher, which the two helpers below add to a copy.
  static TJsonObject Venda() {
    TJsonObject v = TJsonObject::Parse(R"({
      "serie_id": 3, "documento": 42, "data_emissao": "2024-03-05T17:07:00.000Z", "modelo_conversao_id": 0,
      "n_vendedor": "Carlos Vendedor", "cliente": {"id": 21, "nome": "Ana Cliente", "cpf_cnpj": "12345678909"},
      "itens": [{"produto_id": 7, "descricao": "MEIA", "quantidade": 2, "valor_unitario": 10, "vl_produtos": 20}],
      "total_produtos": 20, "total_desconto": 0, "total_nota": 20,
      "pagamento": [{"tipo_liquidacao": "efetivo", "valor": 40}]})");
    return v;
  }
  static TJsonObject ComContraVale(TJsonObject v) {
    v.Put("contra_vale_off", "00000102052024");
    v.Put("valeCredito",
          TJsonObject::Parse(R"({"codigooff": "00000102052024", "valor": 20, "dataemissao": "2024-03-05T17:07:00Z"})"));
    return v;
  }
  // Two instalments of 10 make up the note's total of 20. The notes and the booklet depend on this
  // list: with both switched on but no instalments, only the sale prints.
  static TJsonObject ComParcelas(TJsonObject v) {
    v.Put("desdobramento", TJsonArray::Parse(R"([
      {"documento": "42", "parcela": 1, "vencimento": "2024-04-05", "valor": 10},
      {"documento": "42", "parcela": 2, "vencimento": "2024-05-05", "valor": 10}])"));
    return v;
  }

  // An empty promissoria turns the notes off and also clears the model; other text turns them on
  // with that model, "cupom" for the receipt printer or "m1" for the page report.
  void Configurar(bool direto, int modelo, const char* promissoria, bool carne) {
    Sessao->ConfigImpressora.Put("printDireto", direto).Put("printModelo", modelo);
    banco->Executar(std::string("update zub_pdv set print_promissoria = '") + (*promissoria ? "true" : "false") +
                    "', print_carne = '" + (carne ? "true" : "false") + "'");
    banco->Executar(std::string("update parametros_venda set modelo_promissoria = '") + promissoria + "'");
    // The two tables were updated by direct SQL, so the session's cached values have to be dropped
    // before the next sale reads them.
    Sessao->LimparCache();
  }

  TGanchosSessao antes;
  int escolhido = 0;
};

TEST_F(ImpressoesFechamento, OrdemDasImpressoesPorCaso) {
  struct Caso {
    const char* nome;
    TJsonObject venda;
    bool direto;
    int printModelo;
    // Used just when the chooser opens. It stays closed for direct printing with printModelo 0;
    // direct printing with printModelo 1 still asks, and a choice of 0 prints the receipt instead
    // of calling the DAV hook.
    int escolha;
    const char* promissoria;  // modelo_promissoria; "" = no notes
    bool carne, troca;
    std::vector<std::string> esperado;
  } casos[] = {
      {"direto cupom", Venda(), true, 0, 0, "", false, false, {"venda"}},
      {"direto outro modelo", Venda(), true, 1, 2, "", false, false, {"escolha", "dav modelo 2"}},
      {"escolha 0", Venda(), false, 0, 0, "", false, false, {"escolha", "venda"}},
      {"escolha cancelada", Venda(), false, 0, -1, "", false, false, {"escolha", "dav modelo -1"}},
      {"troca", Venda(), true, 0, 0, "", false, true, {"venda", "troca"}},
      {"contra-vale", ComContraVale(Venda()), true, 0, 0, "", false, false, {"venda", "contra-vale"}},
      {"promissoria cupom e carne", ComParcelas(Venda()), true, 0, 0, "cupom", true, false,
       {"venda", "promissoria", "carne pdf"}},
      {"promissoria relatorio", ComParcelas(Venda()), true, 0, 0, "m1", false, false, {"venda", "promissorias pdf"}},
      {"orcamento sem parcelas", Venda(), true, 0, 0, "cupom", true, false, {"venda"}},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nome);
    // The file is opened for appending, so the previous case's printouts would otherwise be
    // counted in this one.
    std::remove(Porta().c_str());
    Configurar(c.direto, c.printModelo, c.promissoria, c.carne);
    escolhido = c.escolha;
    dlg.Limpar();
    // Refusing each reprint makes every printout appear once in the expected list.
    dlg.Responder({false, false, false, false});
    ImprimirAposFechamento(c.venda, c.troca);
    EXPECT_EQ(Impressos(), c.esperado);
    // A match at position 0 means the text starts with "Reemprimir ", so an error message shown
    // during a case fails it even when the printouts are right.
    for (const std::string& t : dlg.Textos()) EXPECT_EQ(t.rfind("Reemprimir ", 0), 0u) << t;
  }
}

TEST_F(ImpressoesFechamento, ComprovanteTrocaPerguntaAteNao) {
  Configurar(true, 0, "", false);
  // The first answer refuses a second copy of the sale. The exchange voucher then prints once,
  // twice more for the two yeses, and stops at the no: three vouchers and four questions.
  dlg.Responder({false, true, true, false});
  std::remove(Porta().c_str());
  TJsonObject venda = Venda();
  ImprimirAposFechamento(venda, true);
  EXPECT_EQ(Impressos(), (std::vector<std::string>{"venda", "troca", "troca", "troca"}));
  EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{"Reemprimir venda?", "Reemprimir Comprovante Troca?",
                                                    "Reemprimir Comprovante Troca?", "Reemprimir Comprovante Troca?"}));
}

// A sale with NFC-e on cards: the notice, the document issued and its
// receipt, and no DAV.
TEST_F(ImpressoesFechamento, NfceEmitidaComAvisoECupomSemDav) {
  banco->Executar("update parametros_venda set notificacao_report_venda = 'AVISO DA LOJA'");
  Sessao->LimparCache();
  Configurar(true, 0, "", false);
  TJsonObject fechada = VendaFechadaCartao();
  // Removed after the sale is closed, so only what ImprimirAposFechamento prints is compared.
  std::remove(Porta().c_str());
  ImprimirAposFechamento(fechada, false);
  EXPECT_EQ(Impressos(), (std::vector<std::string>{"aviso", "nfce"}));
  TJsonObject copia = CopiaNaFila();
  EXPECT_EQ(copia.S("status"), "autorizada");
  // The 8 skips the length of "<qrCode>", leaving the text that follows the opening tag.
  std::string xml = Xml(copia), qr = xml.substr(xml.find("<qrCode>") + 8);
  qr = qr.substr(0, qr.find("</qrCode>"));
  // "<![CDATA[" has 9 characters and the closing "]]>" has 3, so the content starts at 9 and is 12
  // shorter than the whole.
  if (qr.rfind("<![CDATA[", 0) == 0) qr = qr.substr(9, qr.size() - 12);
  std::ifstream f(Porta(), std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  auto t = DecodificarEscPos(s.str());
  int protocolo = 0, qrcode = 0;
  for (const std::string& l : t) {
    // Each comparison adds 0 or 1, so the totals count matching lines and a repeated protocol or
    // QR code fails as much as an absent one.
    protocolo += l.find("Protocolo de Autorização:") != std::string::npos;
    qrcode += l.find("[qrcode " + qr + "]") != std::string::npos;
  }
  EXPECT_EQ(protocolo, 1);
  EXPECT_EQ(qrcode, 1) << qr;
}

// The notice's printer is gone: shown, and the NFC-e is issued all the same.
TEST_F(ImpressoesFechamento, ImpressoraMortaNaoImpedeANfce) {
  banco->Executar("update parametros_venda set notificacao_report_venda = 'AVISO DA LOJA'");
  Sessao->LimparCache();
  Configurar(true, 0, "", false);
  TJsonObject fechada = VendaFechadaCartao();
  int naFila = VendasNaFila();
  // The folders in this path do not exist, so the port cannot be opened. It is set after the sale
  // is closed, which limits the failure to the printing under test.
  Sessao->ConfigImpressora.Put("porta", banco->Pasta().Caminho() + "/nao/existe/impressora.prn");
  dlg.Limpar();
  ImprimirAposFechamento(fechada, false);
  EXPECT_EQ(VendasNaFila(), naFila + 1);
  EXPECT_EQ(CopiaNaFila().S("status"), "autorizada");
  auto textos = dlg.Textos();
  // Stops the test when the count differs, because the next lines index both texts.
  ASSERT_EQ(textos.size(), 2u) << ::testing::PrintToString(textos);
  EXPECT_NE(textos[0].find("impressora"), std::string::npos) << textos[0];  // the notice's failure
  EXPECT_EQ(textos[1].rfind("Falha Imprenssão\r", 0), 0u) << textos[1];     // the receipt's
}

}  // namespace

namespace {

// The document cannot be built (no CSC): its message is shown, no receipt
// nor DAV prints, and the exchange voucher, the credit voucher, the notes
// and the booklet still follow in their order.
TEST_F(ImpressoesFechamento, EmissaoQueFalhaMostraEOsDemaisSaem) {
  Configurar(true, 0, "cupom", true);
  TJsonObject fechada = ComContraVale(ComParcelas(VendaFechadaCartao()));
  // The rest of the test is about the fiscal path, so it stops here if the sale would not take it.
  ASSERT_EQ(fechada.I("modelo_conversao_id"), 2);
  banco->Executar("update parametros_fiscal set nfc_token = ''");
  Sessao->LimparCache();
  // Counted after the close and before the printing, so the one extra row expected below comes
  // from the issue attempt.
  int naFila = VendasNaFila();
  std::remove(Porta().c_str());
  dlg.Limpar();
  // Three answers for three questions: the booklet goes through its hook and asks nothing.
  dlg.Responder({false, false, false});
  ImprimirAposFechamento(fechada, true);
  EXPECT_EQ(Impressos(), (std::vector<std::string>{"troca", "contra-vale", "promissoria", "carne pdf"}));
  EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{"token NFC não informado", "Reemprimir Comprovante Troca?",
                                                    "Reemprimir Contra - Vale?", "Reemprimir Promissoria?"}));
  EXPECT_EQ(VendasNaFila(), naFila + 1) << "the fiscal copy is queued all the same";
  // The copy keeps "salva" instead of "autorizada", which matches the authority having received no
  // document.
  EXPECT_EQ(CopiaNaFila().S("status"), "salva");
  EXPECT_EQ(DocumentosNaAutoridade(), 0);
}

}  // namespace
