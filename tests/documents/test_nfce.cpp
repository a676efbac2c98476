// The NFC-e builder over the demo store's sales: the groups it fills from
// the sale, the payment rule, contingency, the faults of the sale's data
// it mends, and every document checked on its own and authorised by the
// stand-in tax authority.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "model.fiscal.h"
#include "nfe.montagem.h"
#include "nfe_fixture.h"
#include "relogio.h"

namespace {

// Fixture for the NFC-e tests. The sale is a handle onto shared JSON: a Put in a case, or a key
// written by the builder, shows up in the caller's own variable. That is why tests can look at the
// sale again after building.
class NFCe : public TNFeTeste {
 protected:
  // Builds and then checks and authorises before returning, so a test that goes through here also
  // proves its XML is accepted. Tests that expect the builder to stop call GerarNFCe directly
  // instead.
  TDocumentoFiscal Gerar(TJsonObject venda, const std::string& caso = "") {
    TDocumentoFiscal d = GerarNFCe(Conf(), venda);
    ConferirEAutorizar(d.xml, caso);
    return d;
  }
};

// Payment lines keep the order given here, and the expected detPag lists rely on that order.
TJsonArray Linhas(std::initializer_list<std::pair<const char*, double>> linhas) {
  TJsonArray a;
  for (const auto& [tipo, valor] : linhas) {
    TJsonObject l;
    l.Put("tipo_liquidacao", tipo).Put("valor", valor);
    a.Add(l);
  }
  return a;
}

TJsonArray Parcelas(std::initializer_list<double> valores) {
  TJsonArray a;
  int n = 0;
  for (double v : valores) {
    TJsonObject p;
    ++n;
    // The due date glues one digit after "2027-02-0", so the helper holds for at most nine
    // instalments: the second gives 2027-02-02, a tenth would give 2027-02-010.
    p.Put("parcela", n).Put("valor", v).Put("vencimento", "2027-02-0" + std::to_string(n)).Put("status", "A");
    a.Add(p);
  }
  return a;
}

// "tPag:vPag" of every detPag, with "/indPag" when it is 1, "+card" with the
// card group and the text of xPag.
std::vector<std::string> DetPag(const std::string& xml) {
  std::vector<std::string> r;
  // The three lists are flat and paired by position. An earlier detPag without its indPag would
  // shift the "/1" onto the wrong line, so "05:37.30/1" as a second entry also shows that the
  // first line carries an indPag other than 1.
  auto tPag = Tags(xml, "pag/detPag/tPag"), vPag = Tags(xml, "pag/detPag/vPag");
  auto ind = Tags(xml, "pag/detPag/indPag");
  int cartoes = ContarTags(xml, "pag/detPag/card");
  for (size_t i = 0; i < tPag.size(); ++i)
    r.push_back(tPag[i] + ":" + vPag[i] + (i < ind.size() && ind[i] == "1" ? "/1" : ""));
  // The card groups are counted for the whole document, so this entry comes after the payment
  // lines and before the xPag texts, whichever line owns the card.
  if (cartoes) r.push_back("card x" + std::to_string(cartoes));
  for (const auto& x : Tags(xml, "pag/detPag/xPag")) r.push_back(x);
  return r;
}

TEST_F(NFCe, VendaDemoSaiAutorizadaComDoisItensESemDest) {
  TJsonObject venda = VendaNFCeExemplo();
  TDocumentoFiscal d = Gerar(venda);
  // Compares the key with its own tail behind cUF, which amounts to checking that its first two
  // digits are the state code of the document.
  EXPECT_EQ(d.chave, Tag(d.xml, "ide/cUF") + d.chave.substr(2));
  EXPECT_EQ(d.chave.size(), 44u);
  EXPECT_NE(d.qrCode.find(d.chave + "|2|2|1|"), std::string::npos) << d.qrCode;
  EXPECT_EQ(Tag(d.xml, "ide/mod"), "65");
  EXPECT_EQ(Tag(d.xml, "ide/nNF"), "1");
  EXPECT_EQ(Tag(d.xml, "ide/tpImp"), "4");
  EXPECT_EQ(Tag(d.xml, "ide/tpEmis"), "1");
  EXPECT_EQ(ContarTags(d.xml, "ide/dhCont"), 0);
  EXPECT_EQ(ContarTags(d.xml, "ide/dhSaiEnt"), 0);
  EXPECT_EQ(Tag(d.xml, "ide/natOp"), "Venda de mercadoria");
  // No CPF: no dest at all (the schema would take an empty idEstrangeiro).
  EXPECT_EQ(ContarTags(d.xml, "dest"), 0);
  EXPECT_EQ(Tag(d.xml, "emit/CRT"), "1");
  EXPECT_EQ(Tag(d.xml, "emit/IE"), "110042490114");
  EXPECT_EQ(Tag(d.xml, "emit/enderEmit/CEP"), "01001000");  // the demo CEP keeps its zero
  EXPECT_EQ(Tag(d.xml, "emit/enderEmit/fone"), "1133334444");
  // In the test environment the NFC-e replaces the description of the first item with the fixed
  // notice; the second keeps its own.
  EXPECT_EQ(Tags(d.xml, "det/prod/xProd"),
            (std::vector<std::string>{"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
                                      "Arroz Tipo 1 5kg"}));
  EXPECT_EQ(Tags(d.xml, "det/prod/uCom"), (std::vector<std::string>{"PC", "UN"}));
  EXPECT_EQ(Tags(d.xml, "det/prod/cEAN"), (std::vector<std::string>{"7891000001004", "SEM GTIN"}));
  EXPECT_EQ(Tags(d.xml, "det/prod/vProd"), (std::vector<std::string>{"25.00", "24.90"}));
  // A single vDesc for two items: the one without discount writes no tag, not a zero.
  EXPECT_EQ(Tags(d.xml, "det/prod/vDesc"), (std::vector<std::string>{"2.60"}));
  EXPECT_EQ(Tags(d.xml, "det/imposto/ICMS/ICMSSN102/CSOSN"), (std::vector<std::string>{"102", "102"}));
  // Counts cannot be negative, so a sum of 0 proves that every one of these groups is absent. The
  // same shortcut is used in other tests here.
  EXPECT_EQ(ContarTags(d.xml, "det/imposto/IPI") + ContarTags(d.xml, "det/imposto/PIS") +
                ContarTags(d.xml, "det/imposto/COFINS"),
            0);
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vProd"), "49.90");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vDesc"), "2.60");
  // 25.00 + 24.90 = 49.90 of goods, less 2.60 of discount, gives 47.30, the total most payment
  // cases below start from.
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vNF"), "47.30");
  EXPECT_EQ(Tag(d.xml, "transp/modFrete"), "9");
  // Just the length is checked, so the configured CNPJ can change without touching the test.
  EXPECT_EQ(Tag(d.xml, "infRespTec/CNPJ").size(), 14u);
  // The builder leaves its working sums in the sale it was given; these two keys are read from
  // there, not from the XML.
  EXPECT_DOUBLE_EQ(venda.F("vprodutos"), 49.9);
  EXPECT_DOUBLE_EQ(venda.F("vdesconto"), 2.6);
  EXPECT_TRUE(dialogos.Textos().empty());
}

// Each case alters a fresh demo sale of 47.30 and compares the payment group as DetPag flattens
// it.
TEST_F(NFCe, PagamentosComoOLeiauteOsQuer) {
  struct Caso {
    const char* nome;
    std::function<void(TJsonObject)> venda;
    std::vector<std::string> detPag;
    std::string vTroco;
  };
  // The demo sale pays 50 in cash, hence the change of 2.70. In the last case "vale" goes out as
  // 99 with a text, while "pix", a form the builder has no code for here, falls back to 01. Credit
  // and debit bring a card group; cheque and cash do not.
  const Caso casos[] = {
      {"50 em dinheiro com troco de 2,70", [](TJsonObject) {}, {"01:50.00"}, "2.70"},
      {"99,98 sobre 100,00",
       [](TJsonObject v) {
         TJsonObject camiseta = v.A("itens").O(0);
         // 75.10 for the shirt plus 24.90 for the rice makes exactly 100.00, and the unit price
         // stays 2.60 above the final price as in the demo item.
         camiseta.Put("valor_unitario", 77.7).Put("valor_final", 75.1).Put("vl_produtos", 75.1);
         // The totals have to follow the changed item: the builder compares vNF with total_nota
         // and stops on a difference.
         TotalizarExemplo(v);
         // 60.00 + 39.98 = 99.98 leaves 0.02 unpaid, which the builder closes with a 99 line named
         // "arredondamento".
         v.Put("pagamento", Linhas({{"efetivo", 60}, {"credito", 39.98}}));
       },
       {"01:60.00", "03:39.98", "99:0.02", "card x1", "arredondamento"}, ""},
      {"linha de valor 0", [](TJsonObject v) { v.Put("pagamento", Linhas({{"cheque", 0}, {"efetivo", 47.3}})); },
       {"01:47.30"}, ""},
      {"pagamento vazio", [](TJsonObject v) { v.Put("pagamento", TJsonArray()); }, {"01:47.30"}, ""},
      {"crediário com entrada",
       [](TJsonObject v) {
         v.Put("pagamento", Linhas({{"efetivo", 10}}));
         // The two instalments are joined in one line: 18.65 + 18.65 = 37.30, and with the 10.00
         // down payment 47.30.
         v.Put("desdobramento", Parcelas({18.65, 18.65}));
       },
       {"01:10.00", "05:37.30/1"}, ""},
      {"crediário sem pagamento",
       [](TJsonObject v) {
         // With instalments present an empty payment list does not fall back to cash for the whole
         // note, as it does in the case without them. 20.00 + 27.30 covers the total.
         v.Put("pagamento", TJsonArray());
         v.Put("desdobramento", Parcelas({20, 27.3}));
       },
       {"05:47.30/1"}, ""},
      {"débito", [](TJsonObject v) { v.Put("pagamento", Linhas({{"debito", 47.3}})); }, {"04:47.30", "card x1"}, ""},
      {"cheque, vale e outra forma",
       [](TJsonObject v) { v.Put("pagamento", Linhas({{"cheque", 20}, {"vale", 20}, {"pix", 7.3}})); },
       {"02:20.00", "99:20.00", "01:7.30", "Vale Crédito(troca)"}, ""},
  };
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFCeExemplo();
    c.venda(venda);
    TDocumentoFiscal d = Gerar(venda, c.nome);
    EXPECT_EQ(DetPag(d.xml), c.detPag) << c.nome;
    // The empty expected text stands for a payment without change.
    EXPECT_EQ(Tag(d.xml, "pag/vTroco"), c.vTroco) << c.nome;
  }
}

// Sales an NFC-e cannot carry. The builder must stop with an exact message, so the texts here are
// part of the contract with the user and change together with the builder.
TEST_F(NFCe, OQueUmaNFCeNaoPodeSerParaAntesDeAssinar) {
  struct Caso {
    const char* nome;
    std::function<void(TJsonObject)> venda;
    std::string mensagem;
  };
  const std::string regime = MSG_REGIME_NAO_DEFINIDO;
  // Regimes 0, 5 and null share one message. The total case is off by a single cent, 47.31 against
  // 47.30, so the comparison has no tolerance of that size.
  const Caso casos[] = {
      {"devolução", [](TJsonObject v) { v.Put("finalidade_documento", "devolucao"); },
       "NFC-e não pode ser de devolução, complemento ou ajuste: emita uma NF-e"},
      {"complementar", [](TJsonObject v) { v.Put("finalidade_documento", "complementar"); },
       "NFC-e não pode ser de devolução, complemento ou ajuste: emita uma NF-e"},
      {"ajuste", [](TJsonObject v) { v.Put("finalidade_documento", "ajuste"); },
       "NFC-e não pode ser de devolução, complemento ou ajuste: emita uma NF-e"},
      {"importação", [](TJsonObject v) { v.Put("finalidade_documento", "importacao"); },
       "NFC-e não pode ser de importação ou exportação: emita uma NF-e"},
      {"exportação", [](TJsonObject v) { v.Put("finalidade_documento", "exportacao"); },
       "NFC-e não pode ser de importação ou exportação: emita uma NF-e"},
      {"regime 0", [](TJsonObject v) { v.O("empresa").Put("regime_id", 0); }, regime},
      {"regime 5", [](TJsonObject v) { v.O("empresa").Put("regime_id", 5); }, regime},
      {"sem regime", [](TJsonObject v) { v.O("empresa").Put("regime_id", nullptr); }, regime},
      {"total da venda diferente", [](TJsonObject v) { v.Put("total_nota", 47.31); },
       "Total da nota (vNF) 47.30 difere do total da venda (total_nota) 47.31"},
      {"CPF curto", [](TJsonObject v) { v.Put("cpf", "123"); }, "CPF/CNPJ do consumidor inválido: 123"},
  };
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFCeExemplo();
    c.venda(venda);
    // Drops the dialogs of the previous case so that the message read next belongs to this one.
    dialogos.Limpar();
    EXPECT_EQ(MensagemDaParada([&] { GerarNFCe(Conf(), venda); }), c.mensagem) << c.nome;
  }
}

// The punctuation is stripped and the document picks the tag: 11 digits give CPF, 14 give CNPJ.
TEST_F(NFCe, DestinatarioPeloDocumentoDoConsumidor) {
  const struct {
    const char* cpf;
    const char* tag;
    const char* valor;
  } casos[] = {{"529.982.247-25", "dest/CPF", "52998224725"}, {"11.444.777/0001-61", "dest/CNPJ", "11444777000161"}};
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFCeExemplo();
    venda.Put("cpf", c.cpf);
    TDocumentoFiscal d = Gerar(venda, c.cpf);
    EXPECT_EQ(Tag(d.xml, c.tag), c.valor);
    EXPECT_EQ(Tag(d.xml, "dest/indIEDest"), "9");
    // An NFC-e recipient is identified by the document alone; neither name nor address goes out in
    // this sale.
    EXPECT_EQ(ContarTags(d.xml, "dest/xNome") + ContarTags(d.xml, "dest/enderDest"), 0);
  }
}

TEST_F(NFCe, TipoDeEmissaoNormalOuContingenciaOffline) {
  // The clock is pinned because dhCont is compared with Now() to the second and the QR code
  // carries the day, 26.
  Relogio::Fixar(Relogio::Instante(std::chrono::seconds(1798294530)));  // 2026-12-26 14:15:30 UTC
  const struct {
    const char* tipo;
    int tpEmis;
  } casos[] = {{" Normal ", 1}, {"NORMAL", 1}, {"offline", 9}, {"contingencia", 9}};
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFCeExemplo();
    venda.Put("tipo_emissao", c.tipo);
    TDocumentoFiscal d = Gerar(venda, c.tipo);
    EXPECT_EQ(Tag(d.xml, "ide/tpEmis"), std::to_string(c.tpEmis)) << c.tipo;
    // The 35th digit of the key repeats tpEmis. A contingency note whose key still said 1 would
    // contradict its own XML.
    EXPECT_EQ(d.chave.substr(34, 1), std::to_string(c.tpEmis)) << c.tipo;
    if (c.tpEmis == 9) {
      EXPECT_EQ(Tag(d.xml, "ide/dhCont"), nfe::DataHoraNFe(Now())) << c.tipo;
      EXPECT_EQ(Tag(d.xml, "ide/xJust"), "Sem conexão com a internet");
      // Offline: day, vNF and the digest (hex) travel in the QR code.
      size_t p = d.qrCode.find("?p=");
      // In the offline form the day, 26 from the pinned clock, follows right after the two fixed
      // fields, where the online code of the demo test has a 1.
      const std::string inicio = d.chave + "|2|2|26|";
      EXPECT_EQ(d.qrCode.substr(p + 3, inicio.size()), inicio);
      EXPECT_NE(d.qrCode.find("|47.30|"), std::string::npos) << d.qrCode;
    } else {
      EXPECT_EQ(ContarTags(d.xml, "ide/dhCont") + ContarTags(d.xml, "ide/xJust"), 0) << c.tipo;
    }
  }
  // The pinned time would otherwise carry over into the tests that run next.
  Relogio::Liberar();
}

// Item cases come as a pair: venda changes the sale before building and confere reads the finished
// XML. Cases that change amounts rerun TotalizarExemplo, and where the total moves they also
// replace the payment.
TEST_F(NFCe, ItensComoOPDVOsGrava) {
  struct Caso {
    const char* nome;
    std::function<void(TJsonObject)> venda;
    std::function<void(const std::string&)> confere;
  };
  const Caso casos[] = {
      {"item cancelado fica fora e os outros seguem numerados",
       [](TJsonObject v) {
         TJsonArray itens = v.A("itens");
         // The cancelled line is placed between the two live ones, so the builder has to skip over
         // it and not merely stop early. Counted by mistake, it would add 2 x 15.90 = 31.80 to the
         // total.
         TJsonObject cancelado = ItemExemplo(3, "Café Torrado e Moído 500g", 2, 15.9);
         cancelado.Put("status", "cancelada");
         TJsonArray novos;
         novos.Add(itens.O(0));
         novos.Add(cancelado);
         novos.Add(itens.O(1));
         v.Put("itens", novos);
         TotalizarExemplo(v);
       },
       [](const std::string& x) {
         EXPECT_EQ(ContarTags(x, "det"), 2);
         EXPECT_EQ(Tags(x, "det/prod/cProd"), (std::vector<std::string>{"100", "1"}));
         EXPECT_EQ(Tag(x, "total/ICMSTot/vNF"), "47.30");
       }},
      {"desconto rateado arredondado à parte (3 x 10,00 a 1,25 %)",
       [](TJsonObject v) {
         TJsonObject i = ItemExemplo(2, "Feijão Carioca 1kg", 3, 10);
         // 3 x 9.875 = 29.625 rounds up to 29.63 and the discount 0.375 rounds up to 0.38.
         // Together they make 30.01, one cent more than the 30.00 of goods.
         i.Put("valor_final", 9.875).Put("vl_desconto", 0.38).Put("vl_produtos", 29.63).Put("aliq_desconto", 1.25);
         TJsonArray itens;
         itens.Add(i);
         v.Put("itens", itens);
         TotalizarExemplo(v);  // total_nota 29,63: 30,01 of goods and discount less 0,38
         v.Put("pagamento", Linhas({{"efetivo", 29.63}}));
       },
       [](const std::string& x) {
         EXPECT_EQ(Tag(x, "det/prod/vProd"), "30.00");
         // The discount gives way, not the goods or the total: 30.00 - 29.63 = 0.37, although the
         // sale stored 0.38.
         EXPECT_EQ(Tag(x, "det/prod/vDesc"), "0.37");
         EXPECT_EQ(Tag(x, "total/ICMSTot/vNF"), "29.63");
       }},
      {"show_desconto false: preço final e vDesc 0",
       [](TJsonObject v) { v.A("itens").O(0).Put("show_desconto", "false"); },
       [](const std::string& x) {
         // The discount is folded into the unit price, 25.00 - 2.60 = 22.40, so the customer sees
         // no vDesc while the amount charged stays the same.
         EXPECT_EQ(Tags(x, "det/prod/vUnCom"), (std::vector<std::string>{"22.40", "24.90"}));
         EXPECT_EQ(ContarTags(x, "det/prod/vDesc"), 0);
         EXPECT_EQ(Tag(x, "total/ICMSTot/vDesc"), "0.00");
       }},
      {"GTIN com pontuação sai em dígitos; inválido sai SEM GTIN",
       [](TJsonObject v) {
         v.A("itens").O(0).Put("gtin", "789-1000001004").Put("tributavel_gtin", "7891000001004");
         // Thirteen digits, but the wrong check digit: the weighted sum of the first twelve is 46,
         // which asks for 4 and not 5. Length alone would let it through.
         v.A("itens").O(1).Put("gtin", "7891000000015");
       },
       [](const std::string& x) {
         EXPECT_EQ(Tags(x, "det/prod/cEAN"), (std::vector<std::string>{"7891000001004", "SEM GTIN"}));
         EXPECT_EQ(Tags(x, "det/prod/cEANTrib"), (std::vector<std::string>{"7891000001004", "SEM GTIN"}));
       }},
      {"textos aparados e lote no infAdProd",
       [](TJsonObject v) {
         v.A("itens").O(1).Put("descricao", "  Arroz Tipo 1 5kg  ").Put("inf_fisco", " Produto nacional ");
         v.A("itens").O(1).Put("inflote", "L123");
       },
       [](const std::string& x) {
         // Index 1 on purpose, because the first item's description is overwritten by the test
         // environment notice.
         EXPECT_EQ(Tags(x, "det/prod/xProd")[1], "Arroz Tipo 1 5kg");
         // The outer spaces of inf_fisco are trimmed before the lot is appended; the two spaces
         // ahead of the bracket are part of the expected text.
         EXPECT_EQ(Tag(x, "det/infAdProd"), "Produto nacional  ( Lote: L123)");
       }},
      {"frete e outras despesas do item vão em vOutro",
       [](TJsonObject v) {
         v.A("itens").O(1).Put("vl_frete", 1.5).Put("vl_outras_despesas", 0.5);
         TotalizarExemplo(v);
         // 47.30 + 1.50 + 0.50 = 49.30, paid exactly so that no change comes into play.
         v.Put("pagamento", Linhas({{"efetivo", 49.3}}));
       },
       [](const std::string& x) {
         // Freight and other expenses are summed into one vOutro of 2.00, and vFrete stays out of
         // the item.
         EXPECT_EQ(Tags(x, "det/prod/vOutro"), (std::vector<std::string>{"2.00"}));
         EXPECT_EQ(ContarTags(x, "det/prod/vFrete"), 0);
         EXPECT_EQ(Tag(x, "total/ICMSTot/vOutro"), "2.00");
         EXPECT_EQ(Tag(x, "total/ICMSTot/vNF"), "49.30");
       }},
      {"dados adicionais de duas linhas",
       [](TJsonObject v) { v.Put("dados_adicionais", "Entregar na portaria \r\n\n Volte sempre"); },
       [](const std::string& x) { EXPECT_EQ(Tag(x, "infAdic/infCpl"), "Entregar na portaria; Volte sempre"); }},
      {"contador recebe o XML",
       [](TJsonObject v) { v.O("empresa").Put("contador_cnpj", "11.444.777/0001-61"); },
       [](const std::string& x) { EXPECT_EQ(Tag(x, "autXML/CNPJ"), "11444777000161"); }},
      {"NFC-e não leva exportação, IPI nem partilha",
       [](TJsonObject v) {
         v.O("empresa").Put("regime_id", 3);
         for (int i = 0; i < 2; ++i) {
           TJsonObject item = v.A("itens").O(i);
           // The sale is loaded with data for the groups that must not appear: an export key, an
           // IPI value, an interstate rate and a final consumer. Without these the absence checked
           // below would prove little.
           item.Put("cst_icms", "41").Put("chave_nfe", "35261211222333000181550010000001011000055015");
           item.Put("vl_ipi", 0).Put("aliq_icmsinter", 12);
         }
         v.O("cliente").Put("consumidor_final", true);
       },
       [](const std::string& x) {
         EXPECT_EQ(ContarTags(x, "det/prod/detExport") + ContarTags(x, "det/imposto/IPI") +
                       ContarTags(x, "det/imposto/ICMSUFDest") + ContarTags(x, "ide/dhSaiEnt"),
                   0);
         EXPECT_EQ(Tags(x, "det/imposto/ICMS/ICMS40/CST"), (std::vector<std::string>{"41", "41"}));
         // Under regime 3 the same demo items do write PIS, with CST 99, whereas the demo sale of
         // regime 1 has no PIS group at all.
         EXPECT_EQ(Tags(x, "det/imposto/PIS/PISOutr/CST"), (std::vector<std::string>{"99", "99"}));
       }},
  };
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFCeExemplo();
    c.venda(venda);
    TDocumentoFiscal d = Gerar(venda, c.nome);
    // The checks inside confere do not name their case, so the trace adds it to any failure. Gerar
    // already receives the name by itself.
    SCOPED_TRACE(c.nome);
    c.confere(d.xml);
  }
}

TEST_F(NFCe, TributosAproximadosParaOConsumidorFinal) {
  const struct {
    const char* nome;
    // Three states in one int: a negative value leaves the key as the demo sale has it, 0 stores
    // false and 1 stores true.
    int consumidor;  // -1 missing
    bool textos;
  } casos[] = {{"ausente conta como consumidor final", -1, true}, {"true", 1, true}, {"false", 0, false}};
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFCeExemplo();
    venda.A("itens").O(0).Put("vl_ibpt", 3.25);
    venda.A("itens").O(1).Put("vl_ibpt", 2.25);
    TotalizarExemplo(venda);
    // 5.50 over 47.30 is 11.628 %, printed with two decimals and a comma as 11,63. The amount in
    // the same sentence keeps the plain form 5.5, while the vTotTrib tags use 5.50.
    venda.Put("aliq_ibpt", 11.628);
    if (c.consumidor >= 0) venda.O("cliente").Put("consumidor_final", c.consumidor == 1);
    TDocumentoFiscal d = Gerar(venda, c.nome);
    SCOPED_TRACE(c.nome);
    if (c.textos) {
      EXPECT_EQ(Tags(d.xml, "det/imposto/vTotTrib"), (std::vector<std::string>{"3.25", "2.25"}));
      EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vTotTrib"), "5.50");
      EXPECT_EQ(Tags(d.xml, "infAdic/obsFisco/xTexto"),
                (std::vector<std::string>{"Valor Aprox.tributos 5.5 (11,63 %)",
                                          "(Lei nº 12.741/12, de 8 de dezembro de 2012)"}));
      // The label is an attribute, so it is searched in the raw XML and not through the tag
      // helpers.
      EXPECT_NE(d.xml.find("<obsFisco xCampo=\"Fonte IBPT:\">"), std::string::npos);
    } else {
      EXPECT_EQ(ContarTags(d.xml, "det/imposto/vTotTrib") + ContarTags(d.xml, "infAdic/obsFisco"), 0);
    }
  }
}

// A company of the normal regime with a CST 00 item as item entry leaves
// it: the base and rate kept, vl_icms zeroed.
TEST_F(NFCe, RegimeNormalRecalculaOICMSDoItemEOTotal) {
  // Two items with opposite starting points: the first has a base and rate but a zero amount, the
  // second is already complete.
  TJsonObject venda = VendaNFCeExemplo();
  venda.O("empresa").Put("regime_id", 3);
  TJsonObject item = ItemExemplo(7, "Produto Tributado", 1, 100);
  item.Put("cst_icms", "00").Put("aliq_icms", 18).Put("bc_icms", 100).Put("vl_icms", 0);
  item.Put("cst_pis", "01").Put("bc_pis", 100).Put("aliq_pis", 1.65).Put("vl_pis", 1.65);
  item.Put("cst_cofins", "01").Put("bc_cofins", 100).Put("aliq_cofins", 7.6).Put("vl_cofins", 7.6);
  TJsonObject st = ItemExemplo(8, "Produto com ST", 1, 50);
  st.Put("cst_icms", "10").Put("aliq_icms", 12).Put("bc_icms", 50).Put("vl_icms", 6);
  // The ST base is 50 plus the 40 % margin, 70. The rate that goes out as pICMSST is read from
  // aliq_icmsufdest, and with vl_icms_st at 0 nothing is added to the note total.
  st.Put("aliq_mva", 40).Put("bc_icms_st", 70).Put("aliq_icmsufdest", 18).Put("vl_icms_st", 0);
  st.Put("cst_pis", "41").Put("cst_cofins", "41");
  TJsonArray itens;
  itens.Add(item);
  itens.Add(st);
  venda.Put("itens", itens);
  TotalizarExemplo(venda);
  // The demo payment of 50 would leave 100 of this note uncovered.
  venda.Put("pagamento", Linhas({{"efetivo", 150}}));
  TDocumentoFiscal d = Gerar(venda);
  EXPECT_EQ(Tag(d.xml, "emit/CRT"), "3");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMS00/vBC"), "100.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMS00/pICMS"), "18.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMS00/vICMS"), "18.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMS10/vICMS"), "6.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMS10/pICMSST"), "18.00");
  // Both items count: bases 100 + 50 = 150, amounts 18 (recalculated) + 6 = 24.
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vBC"), "150.00");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vICMS"), "24.00");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vBCST"), "70.00");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vPIS"), "1.65");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vCOFINS"), "7.60");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vNF"), "150.00");  // the own ICMS is inside the price
  EXPECT_EQ(venda.A("itens").O(0).F("vl_icms"), 0);        // the stored sale is not changed
}

TEST_F(NFCe, SimplesNacionalGuardaABaseDaVendaMasOsItensCSOSNNaoTemBase) {
  TJsonObject venda = VendaNFCeExemplo();
  venda.A("itens").O(0).Put("aliq_icms", 18).Put("bc_icms", 22.4);
  TotalizarExemplo(venda);
  // Guards the premise. If the sale held no base, the zeros checked below would pass without
  // proving anything; ASSERT ends the test at that point.
  ASSERT_DOUBLE_EQ(venda.F("bc_icms"), 22.4);
  TDocumentoFiscal d = Gerar(venda);
  // The totals follow the items as written, and CSOSN 102 items write no base, so the 22.40 stored
  // in the sale must not reach ICMSTot.
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vBC"), "0.00");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vICMS"), "0.00");
}

// Runs without the fixture, since the code depends on nothing but the note number passed in.
TEST(NFCeCodigo, OitoDigitosAleatoriosDiferentesDoNumeroENuncaUmaSequencia) {
  std::set<int> vistos;
  for (int i = 0; i < 2000; ++i) {
    int c = CodigoNumericoNota(1);
    ASSERT_GE(c, 0);
    ASSERT_LT(c, 100000000);
    ASSERT_NE(c, 1);
    char b[16];
    // The zero padding matters: 1234567 has to be compared as "01234567", the form with eight
    // digits.
    std::snprintf(b, sizeof b, "%08d", c);
    std::string s = b;
    for (const char* trivial : {"00000000", "11111111", "12345678", "87654321", "01234567", "23456789"})
      ASSERT_NE(s, trivial);
    vistos.insert(c);
  }
  // In 2000 draws from a hundred million values a repeat is rare, about 0.02 expected pairs. The
  // limit still tolerates nine repeats, so the test does not fail by chance but does catch a
  // generator with a small range.
  EXPECT_GT(vistos.size(), 1990u);
}

}  // namespace
