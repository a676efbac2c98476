// The NF-e builder over the demo store's sales: its checks of the
// recipient before any group, the Simples Nacional adjustment, recipient by
// person type, references, transport, billing, the SVC emission types, and
// every document checked on its own and authorised by the stand-in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "model.nfe.h"
#include "nfe.montagem.h"
#include "nfe_fixture.h"
#include "relogio.h"

namespace {

using Lista = std::vector<std::string>;

// Fixture for the NF-e tests. As with the NFC-e, the sale is a shared handle, and several tests
// below depend on seeing what the builder wrote back into it.
class NFe : public TNFeTeste {
 protected:
  // Building, checking and authorising in one step, with the case name passed on for failure
  // messages. Where a stop is expected, GerarNFe is called directly.
  TDocumentoFiscal Gerar(TJsonObject venda, const std::string& caso = "") {
    TDocumentoFiscal d = GerarNFe(Conf(), venda);
    ConferirEAutorizar(d.xml, caso);
    return d;
  }
};

// Its fiscal values as a normal-regime company's item of 100,00 at 12 %.
TJsonObject ItemTributado(double aliquota = 12) {
  TJsonObject i = ItemExemplo(7, "Produto Tributado", 1, 100);
  // vl_icms is left at 0 so that the amount in the document can come only from base times rate:
  // 100 at 12 % must give 12.00.
  i.Put("cst_icms", "00").Put("aliq_icms", aliquota).Put("bc_icms", 100).Put("vl_icms", 0);
  // PIS and COFINS, unlike ICMS, come with their amounts filled in: 1.65 and 7.60 on a base of
  // 100.
  i.Put("cst_pis", "01").Put("bc_pis", 100).Put("aliq_pis", 1.65).Put("vl_pis", 1.65);
  i.Put("cst_cofins", "01").Put("bc_cofins", 100).Put("aliq_cofins", 7.6).Put("vl_cofins", 7.6);
  return i;
}

// Replaces the items of the caller's sale with this one and adds the totals up again; without that
// the sums would still describe the two demo items. The payment and the customer stay as they
// were.
void SoItem(TJsonObject venda, TJsonObject item) {
  TJsonArray itens;
  itens.Add(item);
  venda.Put("itens", itens);
  TotalizarExemplo(venda);
}

TEST_F(NFe, VendaDemoAoJoaoSaiAutorizada) {
  // Pinned because the single duplicate falls due today: both the builder and the expectation read
  // the date, and a run across midnight would see two different days.
  Relogio::Fixar(Relogio::Instante(std::chrono::seconds(1798294530)));  // 2026-12-26 14:15:30 UTC
  TJsonObject venda = VendaNFeExemplo();
  TDocumentoFiscal d = Gerar(venda);
  EXPECT_EQ(Tag(d.xml, "ide/mod"), "55");
  EXPECT_EQ(Tag(d.xml, "ide/tpImp"), "1");
  EXPECT_EQ(Tag(d.xml, "ide/tpNF"), "1");
  EXPECT_EQ(Tag(d.xml, "ide/tpEmis"), "1");
  EXPECT_EQ(Tag(d.xml, "ide/finNFe"), "1");
  EXPECT_EQ(Tag(d.xml, "ide/idDest"), "1");
  EXPECT_EQ(Tag(d.xml, "ide/indFinal"), "1");  // no consumidor_final in the packed customer
  EXPECT_EQ(Tag(d.xml, "ide/indPres"), "0");   // the packed sale has no presenca_id
  EXPECT_FALSE(Tag(d.xml, "ide/dhSaiEnt").empty());
  // The demo note is number 1, and the random code must not repeat the note number, here in its
  // padded form.
  EXPECT_NE(Tag(d.xml, "ide/cNF"), "00000001");
  EXPECT_EQ(Tag(d.xml, "emit/CNPJ"), "11222333000181");  // empresa stands for the missing emitente
  EXPECT_EQ(Tag(d.xml, "emit/CRT"), "1");
  EXPECT_EQ(Tag(d.xml, "dest/CPF"), "52998224725");
  EXPECT_EQ(Tag(d.xml, "dest/xNome"), "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
  EXPECT_EQ(Tag(d.xml, "dest/enderDest/CEP"), "01002000");
  EXPECT_EQ(Tag(d.xml, "dest/enderDest/cPais"), "1058");  // "1058" is Brazil
  EXPECT_EQ(Tag(d.xml, "dest/enderDest/xPais"), "BRASIL");
  EXPECT_EQ(Tag(d.xml, "dest/enderDest/fone"), "11987654321");
  EXPECT_EQ(Tag(d.xml, "dest/indIEDest"), "9");
  EXPECT_EQ(Tags(d.xml, "det/prod/xProd")[0], "Camiseta Gola V");  // only the NFC-e changes it
  EXPECT_EQ(Tags(d.xml, "det/prod/vProd"), (Lista{"25.00", "24.90"}));
  EXPECT_EQ(Tags(d.xml, "det/prod/vUnCom"), (Lista{"25.00", "24.90"}));
  // On the NF-e the same demo items carry IPI and PIS groups with CST 99, which the NFC-e of this
  // sale leaves out.
  EXPECT_EQ(Tags(d.xml, "det/imposto/IPI/IPITrib/CST"), (Lista{"99", "99"}));
  EXPECT_EQ(Tags(d.xml, "det/imposto/PIS/PISOutr/CST"), (Lista{"99", "99"}));
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vNF"), "47.30");
  // No carrier: modFrete 9 and nothing else.
  EXPECT_EQ(Tag(d.xml, "transp/modFrete"), "9");
  EXPECT_EQ(ContarTags(d.xml, "transp/transporta") + ContarTags(d.xml, "transp/vol") +
                ContarTags(d.xml, "transp/veicTransp"),
            0);
  // No instalments: one duplicate due today for the whole note.
  EXPECT_EQ(Tag(d.xml, "cobr/fat/nFat"), "1");
  EXPECT_EQ(Tag(d.xml, "cobr/fat/vOrig"), "49.90");
  EXPECT_EQ(Tag(d.xml, "cobr/fat/vDesc"), "2.60");
  // The invoice has to close on itself: 49.90 - 2.60 = 47.30, the same value as vNF and as the
  // only duplicate.
  EXPECT_EQ(Tag(d.xml, "cobr/fat/vLiq"), "47.30");
  EXPECT_EQ(Tags(d.xml, "cobr/dup/nDup"), (Lista{"001"}));
  EXPECT_EQ(Tag(d.xml, "cobr/dup/dVenc"), FormatDateTime("yyyy-mm-dd", Date()));
  EXPECT_EQ(Tag(d.xml, "cobr/dup/vDup"), "47.30");
  // The payment group is reduced to code 90 here; what is owed is described by the duplicates in
  // cobr.
  EXPECT_EQ(Tags(d.xml, "pag/detPag/tPag"), (Lista{"90"}));
  Relogio::Liberar();
}

// Each case spoils one field of a good sale and expects the builder to stop with the message for
// that field. A case with two faults would depend on the order of the checks.
TEST_F(NFe, ValidacaoParaAntesDeQualquerGrupo) {
  struct Caso {
    const char* nome;
    std::function<void(TJsonObject)> venda;
    std::string mensagem;  // "*": the validator's own text
  };
  // Blank counts as missing: a name of one space, a postal code of just "-" and a city code of "0"
  // are refused like empty fields. Regimes 0 and 7 give the same message as on the NFC-e.
  const Caso casos[] = {
      {"sem nome", [](TJsonObject v) { v.O("cliente").Put("nome", " "); }, "Razao/Nome não informado"},
      {"sem documento", [](TJsonObject v) { v.O("cliente").Put("cpf_cnpj", ""); },
       "Documento(cpf/cnpj) não informado"},
      {"CPF inválido", [](TJsonObject v) { v.O("cliente").Put("cpf_cnpj", "52998224724"); }, "*"},
      {"cidade sem código", [](TJsonObject v) { v.O("cliente").Put("ibge", "0"); }, "Cidade Invalida"},
      {"sem país", [](TJsonObject v) { v.O("cliente").Put("pais", ""); }, "Pais Não informado"},
      {"sem cidade", [](TJsonObject v) { v.O("cliente").Put("cidade", ""); }, "Cidade Não Informado"},
      {"sem CEP", [](TJsonObject v) { v.O("cliente").Put("cep", "-"); }, "Cep Invalida ou não informado"},
      {"sem número", [](TJsonObject v) { v.O("cliente").Put("numero", ""); }, "Numero Predial Não Informado"},
      {"regime não definido", [](TJsonObject v) { v.O("empresa").Put("regime_id", 0); }, MSG_REGIME_NAO_DEFINIDO},
      {"regime 7", [](TJsonObject v) { v.O("empresa").Put("regime_id", 7); }, MSG_REGIME_NAO_DEFINIDO},
  };
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFeExemplo();
    c.venda(venda);
    // Clears what the previous case left, so the message cannot come from an earlier stop.
    dialogos.Limpar();
    std::string m = MensagemDaParada([&] { GerarNFe(Conf(), venda); });
    // For the invalid CPF the text belongs to the document validator, so the test asks only that
    // there is a message and does not tie itself to the wording.
    if (std::string(c.mensagem) == "*")
      EXPECT_FALSE(m.empty()) << c.nome;
    else
      EXPECT_EQ(m, c.mensagem) << c.nome;
    // Stopped before the working keys and the groups.
    EXPECT_EQ(venda.Contem("vprodutos"), std::string(c.nome).rfind("regime", 0) == 0) << c.nome;
  }
}

// A phone that is too short does not stop the note; ten zeros take its place.
TEST_F(NFe, FoneCurtoVaiComoZeros) {
  TJsonObject venda = VendaNFeExemplo();
  venda.O("cliente").Put("fone", "1234");
  TDocumentoFiscal d = Gerar(venda);
  // The replacement is written back into the customer of the sale, not just into the XML.
  EXPECT_EQ(venda.O("cliente").S("fone"), "0000000000");
  EXPECT_EQ(Tag(d.xml, "dest/enderDest/fone"), "0000000000");
}

TEST_F(NFe, DestinatarioPeloTipoDePessoa) {
  // The test database has to outlive the loop below, since a country other than Brazil is looked
  // up in it while building.
  TBancoTeste banco{false};
  // Two rows are enough: the home country and one foreign country whose code starts with zero.
  banco.Executar(
      "create table ibge_pais (hibrido_id integer primary key, id integer, pais text, codigo_pais text);"
      "insert into ibge_pais (id, pais, codigo_pais) values (1, 'BRASIL', '1058'), (2, 'ARGENTINA', '0639')");
  struct Caso {
    const char* nome;
    std::function<void(TJsonObject)> venda;
    std::function<void(const std::string&)> confere;
  };
  const Caso casos[] = {
      {"estrangeiro na Argentina, sem número nem CEP",
       [](TJsonObject v) {
         TJsonObject c = v.O("cliente");
         // The fields that stop a Brazilian recipient in the validation test, number, postal code
         // and city code, are left empty here and must be accepted for a foreigner.
         c.Put("tipo_pessoa", "e").Put("pais", "Argentina").Put("numero", "").Put("cep", "").Put("ibge", "");
         c.Put("cpf_cnpj", "20-12345678-9").Put("uf", "").Put("cidade", "Buenos Aires");
         v.Put("destino_operacao", "exterior");
         // CFOPs starting with 7 are those of operations abroad, so both items change along with
         // destino_operacao.
         v.A("itens").O(0).Put("cfop", "7102");
         v.A("itens").O(1).Put("cfop", "7102");
       },
       [](const std::string& x) {
         // The foreign document keeps its eleven digits and loses the punctuation. Eleven digits
         // would otherwise look like a CPF, so the person type has to decide before the length
         // does.
         EXPECT_EQ(Tag(x, "dest/idEstrangeiro"), "20123456789");
         EXPECT_EQ(ContarTags(x, "dest/CPF") + ContarTags(x, "dest/CNPJ") + ContarTags(x, "dest/enderDest/CEP"), 0);
         // State, city code and city name are fixed values for an address abroad; the typed
         // "Buenos Aires" does not go out as xMun.
         EXPECT_EQ(Tag(x, "dest/enderDest/UF"), "EX");
         EXPECT_EQ(Tag(x, "dest/enderDest/cMun"), "9999999");
         EXPECT_EQ(Tag(x, "dest/enderDest/xMun"), "EXTERIOR");
         // The table holds 0639 and the document carries it as a number, without the leading zero.
         EXPECT_EQ(Tag(x, "dest/enderDest/cPais"), "639");
         EXPECT_EQ(Tag(x, "dest/enderDest/xPais"), "ARGENTINA");
         EXPECT_EQ(Tag(x, "dest/enderDest/nro"), "S/N");
         EXPECT_EQ(Tag(x, "ide/idDest"), "3");
       }},
      {"no Brasil sem tipo, 14 dígitos: empresa contribuinte",
       [](TJsonObject v) {
         TJsonObject c = v.O("cliente");
         // With the person type empty, the 14 digits left after removing the punctuation make this
         // a company.
         c.Put("tipo_pessoa", "").Put("pais", "Brasil").Put("cpf_cnpj", "11.444.777/0001-61");
         c.Put("nome", "Comercial Exemplo Ltda").Put("contribuinte_tributacao_id", 3).Put("rg_ie", "110.042.490.114");
       },
       [](const std::string& x) {
         EXPECT_EQ(Tag(x, "dest/CNPJ"), "11444777000161");
         // contribuinte_tributacao_id and indIEDest do not share their numbering: 3 in the sale
         // becomes 1 in the document, and the IE is then sent in digits.
         EXPECT_EQ(Tag(x, "dest/indIEDest"), "1");
         EXPECT_EQ(Tag(x, "dest/IE"), "110042490114");
         EXPECT_EQ(Tag(x, "ide/indFinal"), "0");  // a taxpayer is no final consumer by default
       }},
      {"tipo da raiz vale sobre o do cliente; isenta",
       [](TJsonObject v) {
         TJsonObject c = v.O("cliente");
         c.Put("tipo_pessoa", "f").Put("cpf_cnpj", "11444777000161").Put("contribuinte_tributacao_id", 2);
         // The customer says "f" but the sale's root says "j", and the root wins; read as a
         // person, the 14 digits could not be a CPF.
         v.Put("tipo_pessoa", "j");
       },
       [](const std::string& x) {
         EXPECT_EQ(Tag(x, "dest/CNPJ"), "11444777000161");
         EXPECT_EQ(Tag(x, "dest/indIEDest"), "2");
         // An exempt recipient has indIEDest 2 and no IE tag.
         EXPECT_EQ(ContarTags(x, "dest/IE"), 0);
       }},
  };
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFeExemplo();
    c.venda(venda);
    TDocumentoFiscal d = Gerar(venda, c.nome);
    SCOPED_TRACE(c.nome);
    c.confere(d.xml);
  }
}

// The NF-e has its own contingency types, 6 and 7, matched without regard to case or outer spaces.
TEST_F(NFe, TipoDeEmissaoEmContingenciaSVC) {
  Relogio::Fixar(Relogio::Instante(std::chrono::seconds(1798294530)));
  const struct {
    const char* tipo;
    int tpEmis;
    bool contingencia;
  } casos[] = {{"normal", 1, false}, {" TESVCAN ", 6, true}, {"tesvcrs", 7, true}, {"offline", 1, false}};
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFeExemplo();
    venda.Put("tipo_emissao", c.tipo);
    TDocumentoFiscal d = Gerar(venda, c.tipo);
    EXPECT_EQ(Tag(d.xml, "ide/tpEmis"), std::to_string(c.tpEmis)) << c.tipo;
    // The type also sits inside the access key, at the 35th digit, and has to agree with
    // ide/tpEmis.
    EXPECT_EQ(d.chave.substr(34, 1), std::to_string(c.tpEmis)) << c.tipo;
    if (c.contingencia) {
      // An exact comparison to the second, possible because the clock stands still during the
      // loop.
      EXPECT_EQ(Tag(d.xml, "ide/dhCont"), nfe::DataHoraNFe(Now())) << c.tipo;
      EXPECT_EQ(Tag(d.xml, "ide/xJust"), "Queda servidor Sefaz do Estado") << c.tipo;
    } else {
      EXPECT_EQ(ContarTags(d.xml, "ide/dhCont") + ContarTags(d.xml, "ide/xJust"), 0) << c.tipo;
    }
  }
  Relogio::Liberar();
}

TEST_F(NFe, SimplesNacionalZeraOICMSMenosNaDevolucao) {
  // The same sale for both halves of the test, differing just in its purpose, so a difference in
  // the ICMS can come only from finalidade_documento.
  auto venda900 = [](const char* finalidade) {
    TJsonObject v = VendaNFeExemplo();
    TJsonObject i = ItemExemplo(7, "Produto", 2, 50);
    // CSOSN 900 is used because its group writes base, rate and amount; a 102 item has no such
    // tags in which the adjustment could be seen. 2 x 50 = 100 at 18 % gives 18.
    i.Put("csosn", "900").Put("aliq_icms", 18).Put("bc_icms", 100).Put("vl_icms", 18).Put("vl_ipi", 0);
    SoItem(v, i);
    v.Put("finalidade_documento", finalidade);
    return v;
  };
  // Kept in a variable because the sale itself is inspected after the build.
  TJsonObject normal = venda900("normal");
  TDocumentoFiscal d = Gerar(normal, "normal");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMSSN900/vBC"), "0.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMSSN900/pICMS"), "0.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMSSN900/vICMS"), "0.00");
  // The Simples adjustment zeroes the stored sale too, item and total, unlike the ICMS
  // recalculation of the normal regime, which leaves the sale's item as it was.
  EXPECT_EQ(normal.A("itens").O(0).F("bc_icms"), 0);
  EXPECT_EQ(normal.F("total_icms"), 0);

  TJsonObject devolucao = venda900("devolucao");
  // The trailing line breaks must not turn into empty references; exactly one refNFe is expected.
  devolucao.Put("referencia_fiscal", "35261211222333000181550010000001011000055015\r\n\n");
  devolucao.Put("tdevolucao_ipi", 1234.5);
  d = Gerar(devolucao, "devolução");
  EXPECT_EQ(Tag(d.xml, "ide/finNFe"), "4");
  EXPECT_EQ(Tags(d.xml, "ide/NFref/refNFe"), (Lista{"35261211222333000181550010000001011000055015"}));
  // In a return the base and amount stay as the sale has them, 100.00 and 18.00, and reach the
  // totals as well.
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMSSN900/vBC"), "100.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMSSN900/vICMS"), "18.00");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vICMS"), "18.00");
  // The 1234.50 of tdevolucao_ipi does not feed this tag, which stays 0.00 for an item with vl_ipi
  // 0. It appears in the additional text, formatted as 1.234,50.
  EXPECT_EQ(Tag(d.xml, "det/impostoDevol/IPI/vIPIDevol"), "0.00");
  // A return bills nothing, so the whole cobr group is left out and the payment is code 90 without
  // indPag.
  EXPECT_EQ(ContarTags(d.xml, "cobr"), 0);
  EXPECT_EQ(Tags(d.xml, "pag/detPag/tPag"), (Lista{"90"}));
  EXPECT_EQ(ContarTags(d.xml, "pag/detPag/indPag"), 0);
  EXPECT_EQ(Tag(d.xml, "infAdic/infCpl"), "Devolução Credito IPI : 1.234,50");
}

TEST_F(NFe, DuplicatasDasParcelasEmOrdem) {
  TJsonObject venda = VendaNFeExemplo();
  TJsonArray parcelas;
  // The second date has a time part that must be cut, as dVenc takes a date alone. The two halves
  // of 23.65 add up to the 47.30 of the note.
  for (auto [vencimento, valor] : {std::pair{"2027-01-25", 23.65}, std::pair{"2027-02-25 00:00:00.000", 23.65}}) {
    TJsonObject p;
    p.Put("vencimento", vencimento).Put("valor", valor);
    parcelas.Add(p);
  }
  venda.Put("desdobramento", parcelas);
  TDocumentoFiscal d = Gerar(venda);
  // The instalments built above have no number of their own, so 001 and 002 come from their
  // position in the list.
  EXPECT_EQ(Tags(d.xml, "cobr/dup/nDup"), (Lista{"001", "002"}));
  EXPECT_EQ(Tags(d.xml, "cobr/dup/dVenc"), (Lista{"2027-01-25", "2027-02-25"}));
  EXPECT_EQ(Tags(d.xml, "cobr/dup/vDup"), (Lista{"23.65", "23.65"}));
}

TEST_F(NFe, TransportadorEVolumes) {
  struct Caso {
    const char* nome;
    std::function<void(TJsonObject)> venda;
    std::function<void(const std::string&)> confere;
  };
  // Fills a complete carrier and the volumes; each case then changes what it is about. It is
  // shared by reference with the case functions, so it must be defined ahead of the table.
  auto transportador = [](TJsonObject v) {
    TJsonObject t;
    t.Put("cpf_cnpj", "11.444.777/0001-61").Put("nome", "Transportes Rápidos").Put("rg_ie", "110042490114");
    t.Put("endereco", "Av. Brasil, 1000").Put("cidade", "São Paulo").Put("uf", "SP").Put("pais", "Brasil");
    t.Put("placa_veiculo", "ABC1D23").Put("uf_veiculo", "SP");
    v.Put("transportador", t);
    v.Put("volume", 2).Put("especie", "CAIXA").Put("peso_liquido", 1.2).Put("peso_bruto", 1.4);
    // A gross weight typed by hand takes precedence over the calculated one: 1.75 is expected as
    // 1.750, not the 1.4 set just above.
    v.Put("peso_bruto_manual", 1.75);
  };
  const Caso casos[] = {
      {"por conta do destinatário",
       [&](TJsonObject v) {
         transportador(v);
         // "D" puts the freight on the recipient and gives modFrete 1. The next case does not set
         // the key and expects 0, the issuer, while the demo sale without a carrier had 9.
         v.Put("frete_por_conta", "D");
       },
       [](const std::string& x) {
         EXPECT_EQ(Tag(x, "transp/modFrete"), "1");
         EXPECT_EQ(Tag(x, "transp/transporta/CNPJ"), "11444777000161");
         EXPECT_EQ(Tag(x, "transp/transporta/xMun"), "São Paulo");
         EXPECT_EQ(Tag(x, "transp/veicTransp/placa"), "ABC1D23");
         EXPECT_EQ(Tag(x, "transp/vol/qVol"), "2");
         EXPECT_EQ(Tag(x, "transp/vol/esp"), "CAIXA");
         EXPECT_EQ(Tag(x, "transp/vol/pesoL"), "1.200");
         EXPECT_EQ(Tag(x, "transp/vol/pesoB"), "1.750");
       }},
      {"estrangeiro, por conta do emitente",
       [&](TJsonObject v) {
         transportador(v);
         // Starts from the same full carrier, so the CNPJ and IE are there to be left out. The
         // emptied plate is what removes the vehicle group.
         v.O("transportador").Put("pais", "Argentina").Put("placa_veiculo", "");
       },
       [](const std::string& x) {
         EXPECT_EQ(Tag(x, "transp/modFrete"), "0");
         EXPECT_EQ(ContarTags(x, "transp/transporta/CNPJ") + ContarTags(x, "transp/transporta/IE") +
                       ContarTags(x, "transp/veicTransp"),
                   0);
         // As with a foreign recipient, the carrier's city and state are replaced by EXTERIOR and
         // EX.
         EXPECT_EQ(Tag(x, "transp/transporta/xMun"), "EXTERIOR");
         EXPECT_EQ(Tag(x, "transp/transporta/UF"), "EX");
       }},
  };
  for (const auto& c : casos) {
    TJsonObject venda = VendaNFeExemplo();
    c.venda(venda);
    TDocumentoFiscal d = Gerar(venda, c.nome);
    SCOPED_TRACE(c.nome);
    c.confere(d.xml);
  }
}

TEST_F(NFe, PartilhaDoICMSSoNaVendaInterestadualAoNaoContribuinte) {
  // One sale with three switches: the destination, the taxpayer type (0 keeps the demo person) and
  // the interstate rate. The share must appear for just one combination of them.
  auto venda = [](const char* destino, int contribuinte, double aliqInter) {
    TJsonObject v = VendaNFeExemplo();
    v.O("empresa").Put("regime_id", 3);
    TJsonObject i = ItemTributado();
    i.Put("cfop", "6108").Put("aliq_icmsinter", aliqInter).Put("aliq_icmsufdest", 20).Put("aliq_fcpufdest", 2);
    // The stored amounts agree with the rates: 100 at 20 % less 12 % gives 8, and 100 at 2 % gives
    // the 2 of the FCP.
    i.Put("vl_bcufdest", 100).Put("vl_icmsufdest", 8).Put("vl_fcpufdest", 2);
    SoItem(v, i);
    TJsonObject c = v.O("cliente");
    c.Put("uf", "RJ").Put("cidade", "Rio de Janeiro").Put("ibge", "3304557").Put("consumidor_final", true);
    // A taxpayer has to be a company with an IE, so the person type and the document change
    // together with the flag.
    if (contribuinte) {
      c.Put("tipo_pessoa", "j").Put("cpf_cnpj", "11444777000161").Put("contribuinte_tributacao_id", contribuinte);
      c.Put("rg_ie", "110042490114");
    }
    v.Put("destino_operacao", destino);
    return v;
  };
  TJsonObject interestadual = venda("interestadual", 0, 12);
  TDocumentoFiscal d = Gerar(interestadual, "interestadual");
  EXPECT_EQ(Tag(d.xml, "ide/idDest"), "2");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMSUFDest/pICMSInter"), "12.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMSUFDest/pICMSInterPart"), "100.00");
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMSUFDest/vICMSUFDest"), "8.00");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vICMSUFDest"), "8.00");
  EXPECT_EQ(Tag(d.xml, "total/ICMSTot/vFCPUFDest"), "2.00");
  // The item's own ICMS is still worked out beside the share, 100 at 12 %, although the item
  // stored 0.
  EXPECT_EQ(Tag(d.xml, "det/imposto/ICMS/ICMS00/vICMS"), "12.00");

  // The item keeps all its share values in these two sales; an internal destination or a taxpayer
  // recipient is enough to drop the group.
  EXPECT_EQ(ContarTags(Gerar(venda("interna", 0, 12), "interna").xml, "det/imposto/ICMSUFDest"), 0);
  EXPECT_EQ(ContarTags(Gerar(venda("interestadual", 3, 12), "contribuinte").xml, "det/imposto/ICMSUFDest"), 0);

  // A missing interstate rate stops the note, and the message names the item by its position,
  // counted from 1.
  TJsonObject semAliquota = venda("interestadual", 0, 0);
  EXPECT_EQ(MensagemDaParada([&] { GerarNFe(Conf(), semAliquota); }),
            "Alíquota interestadual do ICMS (aliq_icmsinter) deve ser 4, 7 ou 12 (item:1)");
}

TEST_F(NFe, EmitenteDaVendaQuandoElaOTrazComExportacao) {
  TJsonObject venda = VendaNFeExemplo();
  // A copy, so the changes below do not reach empresa. The sale then holds two different
  // companies, and the document shows which one the builder took.
  TJsonObject emitente = venda.O("empresa").Clonar();
  emitente.Put("fantasia", "Loja Demo Exportadora").Put("regime_id", 3);
  venda.Put("emitente", emitente);
  // Both items need a CST, as the issuer moves from regime 1 to regime 3.
  for (int i = 0; i < 2; ++i) venda.A("itens").O(i).Put("cst_icms", "41");
  venda.Put("finalidade_documento", "exportacao");
  // Building on a clone keeps the working keys of this stopped attempt out of the sale that is
  // built again below.
  EXPECT_EQ(MensagemDaParada([&] { GerarNFe(Conf(), venda.Clonar()); }),
            "Local de exportação não configurado: conf.ini [nfe] exportacao_uf e exportacao_local");
  // Written after the first attempt: the same sale stops without these two settings and passes
  // with them.
  pasta.Escrever("conf.ini", "[nfe]\nexportacao_uf=SP\nexportacao_local=Porto de Santos\n");
  TDocumentoFiscal d = Gerar(venda);
  EXPECT_EQ(Tag(d.xml, "emit/xFant"), "Loja Demo Exportadora");
  // CRT 3 can come only from emitente, because empresa still has the demo regime, which gives 1.
  EXPECT_EQ(Tag(d.xml, "emit/CRT"), "3");
  EXPECT_EQ(Tags(d.xml, "det/imposto/ICMS/ICMS40/CST"), (Lista{"41", "41"}));
  EXPECT_EQ(Tag(d.xml, "exporta/UFSaidaPais"), "SP");
  EXPECT_EQ(Tag(d.xml, "exporta/xLocExporta"), "Porto de Santos");
  // The dispatch place is not configured, so its tag is left out, not sent empty.
  EXPECT_EQ(ContarTags(d.xml, "exporta/xLocDespacho"), 0);
}

TEST_F(NFe, ImportacaoLevaADeclaracaoEOII) {
  TJsonObject venda = VendaNFeExemplo();
  // "E" marks an entry and turns tpNF into 0, where the demo sale has 1.
  venda.Put("finalidade_documento", "importacao").Put("entrada_saida", "E");
  // A full timestamp at midnight UTC: the day must be cut from the text as it stands, since a
  // conversion to local time in Brazil would give the 19th.
  venda.Put("imp_numerodi", "2612345678").Put("imp_dataregistro", "2026-12-20T00:00:00.000Z");
  venda.Put("imp_localdesembaraco", "Porto de Santos").Put("imp_ufdesembaraco", "SP");
  venda.Put("imp_datadesembaraco", "2026-12-22").Put("imp_codigofabricante", "FAB01");
  venda.Put("imp_numeroadicao", 1).Put("imp_sequenciaadicao", 1).Put("imp_descontodi", 0);
  // The import data sits at the root of the sale while the Siscomex fee belongs to each item. The
  // declaration is therefore repeated in both items, each with its own vDespAdu of 1.50.
  for (int i = 0; i < 2; ++i) venda.A("itens").O(i).Put("cfop", "3102").Put("vl_siscomex", 1.5);
  TDocumentoFiscal d = Gerar(venda);
  EXPECT_EQ(Tag(d.xml, "ide/tpNF"), "0");
  EXPECT_EQ(Tags(d.xml, "det/prod/DI/nDI"), (Lista{"2612345678", "2612345678"}));
  EXPECT_EQ(Tag(d.xml, "det/prod/DI/dDI"), "2026-12-20");
  EXPECT_EQ(Tag(d.xml, "det/prod/DI/cExportador"), "2");  // the sale's cliente_id
  EXPECT_EQ(Tag(d.xml, "det/prod/DI/adi/cFabricante"), "FAB01");
  // The base of the import tax is the price after the discount: 25.00 - 2.60 = 22.40 for the first
  // item, and the full 24.90 for the second.
  EXPECT_EQ(Tags(d.xml, "det/imposto/II/vBC"), (Lista{"22.40", "24.90"}));
  EXPECT_EQ(Tag(d.xml, "det/imposto/II/vDespAdu"), "1.50");
}

}  // namespace
