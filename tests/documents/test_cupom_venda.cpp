// The sale receipts: DAV, exchange voucher, notice and the NFC-e's customer
// footer, as text and as printed bytes.
#include <gtest/gtest.h>

#include "cupom_fixture.h"
#include "report.escpos.venda.h"

namespace {

// A sale as the closing queues it: store credit in 3 instalments, change
// as a credit voucher, series 3, DAV 42.
TJsonObject VendaFechada() {
  // The amounts hang together: 20 of goods less 1.5 discount is 18.5, which 5 in cash and three
  // instalments of 4.5 pay. The odd rows are deliberate inputs: a first item both discounted and
  // promotional, a third with quantity 0 and a very wide price, and a last instalment whose due
  // date cannot be read. Tests below rely on these exact values, so a change here moves many
  // expectations.
  TJsonObject v = TJsonObject::Parse(R"({
    "serie_id": 3, "documento": 42, "data_emissao": "2024-03-05T17:07:00.000Z",
    "n_vendedor": "Carlos Vendedor", "n_meio_pagamento": "Crediario", "n_prazo": "3x sem juros",
    "cliente": {"id": 21, "nome": "Ana Cliente", "endereco": "Rua A", "numero": "12",
                "fone": "41999990000", "cpf_cnpj": "12345678909"},
    "itens": [
      {"produto_id": 123, "descricao": "CAMISA POLO AZUL M", "quantidade": 1.5, "valor_unitario": 10,
       "vl_produtos": 15, "aliq_desconto": 10, "promocional": true},
      {"produto_id": 7, "descricao": "MEIA", "quantidade": 2, "valor_unitario": 2.5, "vl_produtos": 5,
       "aliq_desconto": 0, "promocional": true},
      {"produto_id": 8, "descricao": "CINTO", "quantidade": 0, "valor_unitario": 1234567.89,
       "vl_produtos": 0, "promocional": false}],
    "total_produtos": 20, "total_desconto": 1.5, "total_nota": 18.5,
    "pagamento": [{"tipo_liquidacao": "efetivo", "valor": 5}],
    "desdobramento": [
      {"documento": "42", "parcela": 1, "vencimento": "2024-04-05", "valor": 4.5},
      {"documento": "42", "parcela": 2, "vencimento": "2024-05-05", "valor": 4.5},
      {"documento": "42", "parcela": 3, "vencimento": "sem data", "valor": 4.5}],
    "dados_adicionais": "Entregar na loja",
    "contra_vale_off": "00000102052024", "valeCredito": {"codigooff": "00000102052024", "valor": 6.5,
                                                         "dataemissao": "2024-03-05T17:07:00.000Z"}})");
  v.Put("empresa", EmpresaCupom());
  return v;
}

// Matches a whole line, since the break must stand on both sides. The first line of a text has no
// break before it and so can never match; tests check that one with ComecaCom.
bool Tem(const std::string& texto, const std::string& linha) {
  return texto.find("\r\n" + linha + "\r\n") != std::string::npos;
}

}  // namespace

using CupomVenda = TCupomTeste;

TEST_F(CupomVenda, DavNoTexto) {
  DefinirColunas(48);
  // One decimal place makes 1.5 print as "1,5". The padded first message must come out trimmed,
  // and the blank second one must leave no line behind.
  banco_.Executar("update parametros_venda set casadecimal_quantidade = 1, mensagem_1 = ' Obrigado ', mensagem_2 = '  '");
  std::string t;
  MontarCupomDav(VendaFechada(), t);
  EXPECT_TRUE(Tem(t, "</ce><n>*** DAV ***</N>"));
  EXPECT_TRUE(Tem(t, "</fn><ae>CLIENTE:(21)Ana Cliente</ae>"));
  // Street and number are joined with nothing between them, so "Rua A" and "12" give "Rua A12".
  EXPECT_TRUE(Tem(t, "</fn><ae>ENDERECO:Rua A12</ae>"));
  // The record holds 17:07 in UTC; the receipt shows local time, three hours earlier.
  EXPECT_TRUE(Tem(t, "</fn><ae>N. DAV:42               Emissão:05/03/2024 14:07</ae>"));
  EXPECT_TRUE(Tem(t, "</fn><ae>CONDIÇÃO :Crediario</ae>"));
  EXPECT_TRUE(Tem(t, "<ad><c>Quantidade x      V. Unit              Sub-Total</ad>"));
  // The item's position is padded to three digits and the product code to six, so 123 becomes
  // 000123.
  EXPECT_TRUE(Tem(t, "<c><ae>001 000123 CAMISA POLO AZUL M</ae></c>"));
  // The marks, right-aligned in ten: discount, promotion, ten blanks.
  EXPECT_TRUE(Tem(t, "</ad><c><n>       1,5 x         R$ 10,00 (-10,00%)        R$ 15,00  </n>"));
  // This item has a zero discount rate, so its promotion mark shows. The first item is promotional
  // as well, but there the discount takes the mark's place.
  EXPECT_TRUE(Tem(t, "</ad><c><n>       2,0 x          R$ 2,50   *PROMO*         R$ 5,00  </n>"));
  EXPECT_NE(t.find("R$ 1.234.567,89" + std::string(10, ' ')), std::string::npos);
  // The sum of the quantities, 1.5 + 2 + 0, and not the number of item lines, which is three.
  EXPECT_TRUE(Tem(t, "</FN></ce>Total Itens : (3,5)"));
  // Label and amount are right-aligned in 25 and 23 columns, 48 together: 10 blanks + 15 letters,
  // then 15 blanks + 8 for "R$ 20,00". The freight and payment lines below follow the same split.
  EXPECT_TRUE(Tem(t, "<ad>" + std::string(10, ' ') + "Total Produtos:" + std::string(15, ' ') + "R$ 20,00</ad>"));
  EXPECT_TRUE(Tem(t, "<ad>" + std::string(13, ' ') + "Total Frete:" + std::string(16, ' ') + "R$ 0,00</ad>"));
  EXPECT_TRUE(Tem(t, std::string(17, ' ') + "efetivo:" + std::string(16, ' ') + "R$ 5,00"));
  EXPECT_TRUE(Tem(t, "</fn><ad> Documento Par Vencimento                  valor</ad>"));
  EXPECT_TRUE(Tem(t, "</fn><ad>        42 001 05/04/2024                R$ 4,50</ad>"));
  EXPECT_TRUE(Tem(t, "</fn><ad>        42 003                           R$ 4,50</ad>"));  // no date, never today's
  // Three digits of series followed by nine of document number: 3 and 42 give 003 and 000000042.
  EXPECT_TRUE(Tem(t, "<code128>003000000042</code128>"));
  EXPECT_TRUE(Tem(t, "</FN><n>Obrigado</n>"));
  EXPECT_EQ(t.find("</FN><n></n>"), std::string::npos);
  EXPECT_TRUE(Tem(t, "</FN><n>troca em 30 dias</n>"));
  EXPECT_TRUE(Tem(t, "</FN>Entregar na loja"));
  EXPECT_TRUE(TerminaCom(t, "</pular_linhas>\r\n</corte_total>\r\n"));
}

// No payments, no instalments: neither section; the seven totals still print.
TEST_F(CupomVenda, DavSemPagamentoNemParcelas) {
  DefinirColunas(48);
  std::string t;
  // Items, customer and date are present but of the wrong JSON type. They must count as missing,
  // so the receipt is still built instead of failing.
  MontarCupomDav(TJsonObject::Parse(R"({"itens": "nada", "cliente": 5, "data_emissao": 12})"), t);
  EXPECT_EQ(t.find("Inf. Pagamento"), std::string::npos);
  EXPECT_EQ(t.find("Dados Parcelamento"), std::string::npos);
  // After the 25 label columns, 48 - 25 - 7 = 16 blanks lead up to the seven characters of "R$
  // 0,00".
  for (const char* rotulo : {"Total Produtos:", "Total Desconto:", "Total Outros:", "Total Frete:", "Total ICMS ST:",
                             "Total IPI:", "Total Venda:"})
    EXPECT_NE(t.find(std::string(rotulo) + std::string(48 - 25 - 7, ' ') + "R$ 0,00</ad>"), std::string::npos) << rotulo;
  EXPECT_TRUE(Tem(t, "<code128>000000000000</code128>"));
  // A missing customer id leaves the parentheses empty, while the missing series and document in
  // the bar code above become zeros.
  EXPECT_TRUE(Tem(t, "</fn><ae>CLIENTE:()</ae>"));
}

// The voucher is built from the same sale as the DAV, so what is absent here was left out by the
// layout and not missing from the data.
TEST_F(CupomVenda, ComprovanteETroca) {
  DefinirColunas(48);
  std::string t;
  MontarComprovanteTroca(VendaFechada(), t);
  EXPECT_TRUE(Tem(t, "<in><e></ce>COMPROVANTE PARA TROCA</e></in>"));
  EXPECT_EQ(t.find("SEM VALOR FISCAL"), std::string::npos);
  EXPECT_EQ(t.find("ITENS"), std::string::npos);
  EXPECT_EQ(t.find("R$"), std::string::npos);  // no amounts
  EXPECT_TRUE(Tem(t, "</fn><ae>PRAZO :3x sem juros</ae>"));
  EXPECT_TRUE(Tem(t, "</linha_simples>\r\n</lf>\r\n<code128>003000000042</code128>"));
}

TEST_F(CupomVenda, Aviso) {
  struct Caso {
    const char* aviso;
    const char* linha;  // "" no text at all
  } casos[] = {{"   ", ""}, {nullptr, ""}, {"  Confira o troco  ", "<a>Confira o troco</a>"}};
  for (const Caso& c : casos) {
    // A null has to be written as the bare SQL word; inside quotes it would be stored as a
    // four-letter notice and printed.
    banco_.Executar(std::string("update parametros_venda set notificacao_report_venda = ") +
                    (c.aviso ? "'" + std::string(c.aviso) + "'" : "null"));
    // The starting text proves that the result replaces the string's content. Without it, a call
    // that returned early and left the string alone would look like an empty notice.
    std::string t = "antes";
    MontarAviso(t);
    if (!*c.linha) {
      EXPECT_EQ(t, "") << (c.aviso ? c.aviso : "null");
      continue;
    }
    EXPECT_TRUE(ComecaCom(t, "<e><a>A T E N Ç Ã O</a></e>\r\n</linha_simples>\r\n"));
    EXPECT_TRUE(Tem(t, c.linha));
    EXPECT_EQ(t.find("</zera>"), std::string::npos);  // no company head
  }
}

TEST_F(CupomVenda, RodapeDoCliente) {
  DefinirColunas(48);
  for (int id : {0, 1, 21}) {
    TJsonObject v = VendaFechada();
    // Relies on O giving a handle to the customer inside v. Were it a copy, all three rounds would
    // keep id 21 and the checks for 0 and 1 would fail.
    v.O("cliente").Put("id", id);
    std::string t;
    MontarRodapeCliente(v, t);
    // Ids 0 and 1 print no customer block, so the footer then opens with the seller; only the id
    // above 1 opens with the customer.
    EXPECT_EQ(t.find("CLIENTE:(") != std::string::npos, id > 1) << id;
    EXPECT_TRUE(ComecaCom(t, id > 1 ? "</fn><ae>CLIENTE:(21)" : "</fn><ae>Vendedor :Carlos Vendedor</ae>")) << t;
    EXPECT_TRUE(Tem(t, "</lf>\r\n<code128>003000000042</code128>"));
    EXPECT_TRUE(TerminaCom(t, "</corte_total>\r\n"));
  }
  std::string t;
  // With no customer and a blank seller both lines drop out, and the footer begins directly with
  // the line feed before the bar code.
  MontarRodapeCliente(TJsonObject::Parse(R"({"n_vendedor": "  "})"), t);
  EXPECT_TRUE(ComecaCom(t, "</lf>\r\n"));
}

// The printed bytes at 48, 42 and 32 columns.
TEST_F(CupomVenda, ImpressosEmTresLarguras) {
  for (int cols : {48, 42, 32}) {
    SCOPED_TRACE(cols);
    DefinirColunas(cols);
    std::string dav, troca;
    MontarCupomDav(VendaFechada(), dav);
    MontarComprovanteTroca(VendaFechada(), troca);
    for (const std::string* texto : {&dav, &troca}) {
      std::vector<std::string> t = Imprimir(*texto, "venda", cols);
      VerificarTranscricao(t, cols, {"Term: 007 CAIXA 2", "CAMISA POLO"});
      EXPECT_EQ(Contar(t, "[corte total]"), 1);
      EXPECT_EQ(Contar(t, "[code128 B 003000000042]"), 1);
      // The two marks must occur equally often, so a [zera] added without its own page selection
      // fails here.
      EXPECT_EQ(Contar(t, "[zera]"), Contar(t, "[pagina 850]"));
      EXPECT_NE(LinhaCom(t, "Emissão:05/03/2024 14:07"), "");
      TEstilo titulo = EstiloDe(t, "*** DAV ***");
      EXPECT_TRUE(titulo.achado && titulo.negrito && titulo.alinhamento == "centro");
    }
    std::vector<std::string> t = Imprimir(dav, "venda", cols);
    TEstilo faixa = EstiloDe(t, "SEM VALOR FISCAL");
    EXPECT_TRUE(faixa.invertido && faixa.expandido);
    EXPECT_TRUE(EstiloDe(t, "CAMISA POLO").fonteB);
    EXPECT_TRUE(EstiloDe(t, "(-10,00%)").fonteB);
    // Totals end at the last column with the amount whole.
    std::string total = SemMarcas(LinhaCom(t, "Total Produtos:"));
    // Length is compared in characters, because an accented letter takes two bytes in UTF-8 but
    // one column on paper.
    EXPECT_EQ(TamanhoUtf8(total), static_cast<size_t>(cols)) << total;
    EXPECT_TRUE(TerminaCom(total, "R$ 20,00"));
    // The widest price must stay in one piece even at 32 columns; a break inside the amount would
    // make this search come back empty.
    EXPECT_NE(LinhaCom(t, "R$ 1.234.567,89"), "");
    std::string parcela = SemMarcas(LinhaCom(t, "05/04/2024"));
    EXPECT_EQ(TamanhoUtf8(parcela), static_cast<size_t>(cols)) << parcela;
  }
}

// The closing's own instalment numbers ("002-000001") fill their column: on
// a narrow printer the amount goes whole to a line of its own instead of
// past the paper's edge; the term's surcharge is the "Total Outros:" line,
// so the totals add up to the sale's.
TEST_F(CupomVenda, ParcelasDoFechamentoCabemNaLinhaEAcrescimoNosTotais) {
  TJsonObject venda = VendaFechada();
  // Goods of 54.87 with no discount plus 1.37 of other expenses make the 56.24 set as the sale's
  // total.
  venda.Put("total_produtos", 54.87).Put("total_desconto", 0).Put("total_outras_despesas", 1.37);
  venda.Put("total_nota", 56.24);
  // These amounts are chosen for their width and do not add up to the sale's total; the second
  // needs a thousands separator.
  venda.Put("desdobramento", TJsonArray::Parse(R"([
      {"documento": "002-000001", "parcela": 1, "vencimento": "2024-04-05", "valor": 18.74},
      {"documento": "002-000001", "parcela": 2, "vencimento": "2024-05-05", "valor": 1118.75}])"));
  for (int cols : {48, 32}) {
    SCOPED_TRACE(cols);
    DefinirColunas(cols);
    std::string dav;
    MontarCupomDav(venda, dav);
    std::vector<std::string> t = Imprimir(dav, "venda", cols);
    VerificarTranscricao(t, cols, {"Term: 007 CAIXA 2", "CAMISA POLO"});
    EXPECT_TRUE(TerminaCom(SemMarcas(LinhaCom(t, "Total Outros:")), "R$ 1,37"));
    EXPECT_TRUE(TerminaCom(SemMarcas(LinhaCom(t, "Total Venda:")), "R$ 56,24"));
    for (const char* valor : {"R$ 18,74", "R$ 1.118,75"}) {
      std::string linha = SemMarcas(LinhaCom(t, valor));
      EXPECT_TRUE(TerminaCom(linha, valor)) << linha;
      // Number, instalment and date take 10 + 1 + 3 + 1 + 10 = 25 columns. Even the shorter
      // amount, 8 wide, brings that to 33, too much for 32 columns but well within 48. The
      // document number may therefore be missing from the amount's line only on the narrow
      // printer.
      EXPECT_EQ(linha.find("002-000001") == std::string::npos, cols == 32) << linha;
    }
    EXPECT_NE(LinhaCom(t, "002-000001 002 05/05/2024"), "");
  }
}
