// Fixture of the history's fiscal cases: the emission fixture (the stand-in
// tax authority over TLS, the store's certificate, card sales issued as
// NFC-e) and the demo's fiscal sales of customer 2 made the way a store
// makes them: closed at this terminal, issued by the emission routines,
// uploaded by the sync, then listed and served back by the server.
#ifndef TESTS_SALE_HISTORICO_FISCAL_FIXTURE_H
#define TESTS_SALE_HISTORICO_FISCAL_FIXTURE_H

#include <filesystem>
#include <fstream>
#include <sstream>

#include "emissao_fixture.h"
#include "escpos_decodificador.h"
#include "model.fechamento.impressoes.h"
#include "model.historico.cliente.h"

class THistoricoFiscal : public TEmissaoTeste {
 protected:
  void SetUp() override {
    TEmissaoTeste::SetUp();
    if (HasFatalFailure()) return;
    Sessao->ConfigImpressora.Put("printDireto", true).Put("printModelo", 0);
  }

  // Customer 2's card sale closed here: the closing issues its NFC-e, the
  // authority authorises it, and the sync uploads the sale and the fiscal
  // copy. The server's id of the NFC-e.
  int64_t NFCeDoCliente2() {
    TJsonObject fechada = VendaFechadaCartao();
    ImprimirAposFechamento(fechada, false);
    const std::string chave = CopiaNaFila().S("chave_nfe");
    EXPECT_EQ(CopiaNaFila().S("status"), "autorizada") << ::testing::PrintToString(dlg.Textos());
    Enviar();
    return IdNoHistorico([&](TJsonObject l) { return l.S("abreviacao") == "NFC"; }, chave);
  }

  // Customer 2's sale paid in cash, closed here as a DAV and uploaded: its
  // server id.
  int64_t DavDoCliente2() {
    std::string h = NovaVendaFiscal();
    TFechamento f;
    f.VendaId = std::stoll(h);
    f.TotalSemPromocao =
        std::stod(Valor("select sum(valor_final * quantidade) from venda_itens where hibrido_venda_id = " + h));
    f.Carregar();
    f.AvancarParaPagamento();
    f.Pagamento.RegistrarDinheiro(f.Calculo.ValorPagar, 1, "Real");
    f.ConfirmarPagamento();
    f.Concluir();
    EXPECT_TRUE(f.Concluida);
    const std::string documento = f.DadosVenda.S("documento");
    Enviar();
    return IdNoHistorico([&](TJsonObject l) { return l.S("abreviacao") == "DAV" && l.S("documento") == documento; });
  }

  // One sync pass: the queue goes to the server.
  void Enviar() {
    NovaSinc()->ExecutarPasso();
    EXPECT_EQ(banco->Contar("sincronizacao"), 0) << Log("log_falha_upload");
  }

  // Customer 2's sales as the history lists them (every company, since 2020).
  TJsonArray Historico() {
    TJsonArray l;
    EXPECT_TRUE(ListarHistoricoVendas(l, "", 2, false, "-1", EncodeDate(2020, 1, 1))) << dlg.Ultimo();
    return l;
  }
  TJsonObject LinhaDe(int64_t id) {
    TJsonArray l = Historico();
    for (int i = 0; i < l.Count(); ++i)
      if (l.O(i).I("id") == id) return l.O(i);
    ADD_FAILURE() << "sale " << id << " not in the history";
    return TJsonObject();
  }

  // The newest row that passes; with a key, the one whose report has it.
  template <class F>
  int64_t IdNoHistorico(F passa, const std::string& chave = "") {
    TJsonArray l = Historico();
    for (int i = 0; i < l.Count(); ++i) {
      if (!passa(l.O(i))) continue;
      if (!chave.empty()) {
        std::optional<TJsonObject> r = BuscarVendaReport(l.O(i).I("id"));
        if (!r || r->S("chave_nfe") != chave) continue;
      }
      return l.O(i).I("id");
    }
    ADD_FAILURE() << "no such sale in the history";
    return 0;
  }

  // Every file the terminal wrote in its program folder (logs and all) in
  // one text.
  std::string ArquivosDoPrograma() {
    std::string tudo;
    for (const auto& e : std::filesystem::recursive_directory_iterator(banco->Pasta().Caminho())) {
      if (!e.is_regular_file()) continue;
      const std::string nome = e.path().filename().string();
      if (nome.ends_with(".txt") || nome.ends_with(".log")) {
        std::ifstream f(e.path(), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        tudo += s.str();
      }
    }
    return tudo;
  }

  std::string Senha() { return Valor("select senha from parametros_certificado"); }

  std::string Impresso() {
    std::string tudo;
    for (const auto& l : DecodificarEscPos(banco->Pasta().Ler("impressora.prn"))) tudo += l + "\n";
    return tudo;
  }
};

#endif
