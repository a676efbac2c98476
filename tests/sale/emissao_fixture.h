// Fixture of the fiscal emission tests: the closing's fixture with the
// stand-in tax authority on (TLS, its test CA, the company's e-CNPJ served
// as the store's certificate), conf.ini [nfe] pointing at it, the layout's
// schemas in the program folder, and card sales closed for real (items
// added as the checkout adds them, so they carry their taxes).
#ifndef TESTS_SALE_EMISSAO_FIXTURE_H
#define TESTS_SALE_EMISSAO_FIXTURE_H

#include <filesystem>
#include <fstream>
#include <iostream>

#include "model.fechamento.h"
#include "model.venda.h"
#include "nfe_exemplo.h"
#include "venda_fixture.h"

class TEmissaoTeste : public TVendaTeste {
 protected:
  TEmissaoTeste() { comSefaz = true; }

  void SetUp() override {
    TVendaTeste::SetUp();
    sefaz = servidor->Sefaz();
    ASSERT_NE(sefaz, nullptr);
    Sessao->SetLogado(true);
    AbrirCaixa();
    banco->Executar("update parametros_venda set gerar_nfce_cartao = 'true'");
    Sessao->LimparCache();
    EscreverConfNFe();
    // The NFC-e receipt of an issued sale goes to a file, as to a printer
    // that answers.
    Sessao->ConfigImpressora.Put("porta", banco->Pasta().Arquivo("impressora.prn"));
    Sessao->ConfigImpressora.Put("modelo", "1");
    namespace fs = std::filesystem;
    fs::create_directories(banco->Pasta().Caminho() + "/schemas/NFe");
    for (const auto& a : fs::directory_iterator(PDV_ESQUEMAS_NFE))
      fs::copy_file(a.path(), banco->Pasta().Caminho() + "/schemas/NFe/" + a.path().filename().string(),
                    fs::copy_options::overwrite_existing);
  }

  void TearDown() override {
    if (HasFailure()) std::cerr << "dialogs: " << ::testing::PrintToString(dlg.Textos()) << "\n";
    TVendaTeste::TearDown();
  }

  // [nfe] of the stand-in, in homologation unless asked; extra lines after.
  void EscreverConfNFe(const std::string& extra = "") {
    std::string nfe = "[nfe]\n";
    for (const char* amb : {"homologacao", "producao"}) {
      std::string e = std::string(amb) == "producao" ? "producao" : "";
      nfe += std::string("status_") + amb + "=" + sefaz->Url("NFeStatusServico4", e) + "\n";
      nfe += std::string("autorizacao_") + amb + "=" + sefaz->Url("NFeAutorizacao4", e) + "\n";
      nfe += std::string("ret_autorizacao_") + amb + "=" + sefaz->Url("NFeRetAutorizacao4", e) + "\n";
      nfe += std::string("autorizacao_svcan_") + amb + "=" + sefaz->Url("NFeAutorizacao4", "svcan") + "\n";
      nfe += std::string("autorizacao_svcrs_") + amb + "=" + sefaz->Url("NFeAutorizacao4", "svcrs") + "\n";
      nfe += std::string("qrcode_") + amb + "=" + sefaz->UrlQRCode() + "\n";
      nfe += std::string("consulta_") + amb + "=" + sefaz->UrlConsulta() + "\n";
    }
    nfe += "arquivo_ca=" + sefaz->Certificados().caPem + "\ntempo_conexao=3\ntempo_total=4\n" + extra;
    banco->Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\ntempo_total=20\n" +
                                            LinhasServidorLocal(*servidor) + SecaoTerminal(terminal) + nfe);
  }

  // A draft of the DAV series with the products as the checkout adds them,
  // issued normally (as the sale screen starts one).
  std::string NovaVendaFiscal(std::vector<std::string> codigos = {"7891000000014"}, int clienteId = 2) {
    std::string h = NovaVenda({}, clienteId);
    banco->Executar("update vendas set armazenamento_id = 1, tipo_emissao = 'normal' where hibrido_id = " + h);
    for (const auto& c : codigos) EXPECT_TRUE(AdicionarProdutoVenda(c, std::stoll(h), false, -1, 0, 1)) << c;
    return h;
  }

  // A card sale closed through the wizard's logic: the packed sale as the
  // closing leaves it (with its conversion model 2).
  TJsonObject VendaFechadaCartao(std::vector<std::string> codigos = {"7891000000014"}) {
    std::string h = NovaVendaFiscal(codigos);
    TFechamento f;
    f.VendaId = std::stoll(h);
    f.TotalSemPromocao = std::stod(Valor("select sum(valor_final * quantidade) from venda_itens where "
                                         "hibrido_venda_id = " + h));
    f.Carregar();
    f.AvancarParaPagamento();
    f.Pagamento.RegistrarCredito(f.Calculo.ValorPagar, "1", 1, "Visa", "N1");
    f.ConfirmarPagamento();
    f.Concluir();
    EXPECT_TRUE(f.Concluida);
    return f.DadosVenda;
  }

  // The copy queued last, and the document it carries.
  TJsonObject CopiaNaFila() { return UltimaNaFila(); }
  static std::string Xml(TJsonObject venda) {
    std::string xml;
    DecodificarBase64(venda.S("xml"), xml);
    return xml;
  }
  int DocumentosNaAutoridade() { return static_cast<int>(sefaz->Recebidos().size()); }
  void Controle(const std::string& modo) { sefaz->Controlar("POST", modo); }

  // xmllint against the schema and xmlsec1 against the stand-in's CA: ""
  // when both pass, else what they said.
  std::string ConferirProc(const std::string& xml) {
    std::string arquivo = banco->Pasta().Caminho() + "/proc.xml", saida;
    std::ofstream(arquivo, std::ios::binary) << xml;
    if (Rodar("xmllint --noout --nonet --schema '" + EsquemaNFe("procNFe_v4.00.xsd") + "' '" + arquivo + "'",
              &saida) != 0)
      return "xmllint: " + saida;
    if (Rodar("xmlsec1 --verify --trusted-pem '" + sefaz->Certificados().caPem +
                  "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe '" + arquivo + "'",
              &saida) != 0)
      return "xmlsec1: " + saida;
    return "";
  }

  devserver::TSefaz* sefaz = nullptr;
};

#endif
