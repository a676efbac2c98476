// Conditional, return, promissory-note and credit-voucher receipts.
#include <gtest/gtest.h>

#include "cupom_fixture.h"
#include "report.escpos.condicional.h"
#include "report.escpos.devolucao.h"
#include "report.escpos.promissoria.h"

namespace {

// Leaves out the array of a section whose flag is false instead of adding it empty, so a test can
// tell which sections get printed. A tipo of 1 leads to the conditional title and 2 to the
// reservation title.
TJsonObject Condicional(int tipo, bool pendentes, bool devolvidos, bool faturados) {
  TJsonObject c = TJsonObject::Parse(R"({"id": 345, "datacriacao": "2024-03-05T17:07:00.000Z",
    "operador_id": 1, "n_operador": "Maria", "vendedor_id": 4, "n_vendedor": "Carlos",
    "cliente": {"id": 21, "nome": "Ana Cliente", "endereco": "Rua A", "numero": "12", "fone": "4199", "cpf_cnpj": "1"},
    "obs": "", "observacao": ""})");
  c.Put("tipo_operacao", tipo);
  c.Put("empresa", EmpresaCupom());
  auto itens = [](const char* a) { return TJsonArray::Parse(a); };
  // The first description has outer blanks and is too long for its line, so one item exercises
  // both trimming and cutting; the short second one exercises the filling with blanks.
  if (pendentes)
    c.Put("itens", itens(R"([{"produto_id": 1, "descricao": "  CALCA JEANS SKINNY DESTROYED AZUL CLARO 42  ", "valor_final": 199.9},
                            {"produto_id": 2, "descricao": "MEIA", "valor_final": 5}])"));
  if (devolvidos) c.Put("devolvido", itens(R"([{"produto_id": 3, "descricao": "BLUSA", "valor_final": 50}])"));
  if (faturados) c.Put("faturado", itens(R"([{"produto_id": 4, "descricao": "SAIA", "valor_final": 80}])"));
  return c;
}

// Demands a line break on both sides, so a fragment of a longer line doesn't count and the very
// first line of a text can't match. linha may hold breaks of its own, which checks that several
// lines follow each other directly.
bool Tem(const std::string& texto, const std::string& linha) {
  return texto.find("\r\n" + linha + "\r\n") != std::string::npos;
}

// The voucher code has a blank on each side so that the barcode check can show it trimmed.
TJsonObject Venda() {
  TJsonObject v = TJsonObject::Parse(R"({"data_emissao": "2024-03-05T17:07:00.000Z",
    "cliente": {"id": 21, "nome": "Ana Cliente", "endereco": "Rua A", "numero": "12", "fone": "4199", "cpf_cnpj": "1"},
    "desdobramento": [{"documento": "42", "parcela": 1, "vencimento": "2024-04-05", "valor": 4.5}],
    "valeCredito": {"codigooff": " 00000102052024 ", "valor": 6.5, "dataemissao": "2024-03-05T17:07:00.000Z"}})");
  v.Put("empresa", EmpresaCupom());
  return v;
}

}  // namespace

using CupomOutros = TCupomTeste;

TEST_F(CupomOutros, SecoesDoCondicional) {
  DefinirColunas(48);
  std::string t;
  MontarCupomCondicional(Condicional(1, true, true, true), t);
  size_t p = t.find("P E N D E N T E S"), d = t.find("D E V O L V I D O S"), f = t.find("F A T U R A D O");
  ASSERT_NE(p, std::string::npos);
  EXPECT_LT(p, d);
  EXPECT_LT(d, f);
  EXPECT_TRUE(Tem(t, "</ce><n>*** C O N D I C I O N A L ***</N>"));
  // The description is cut so that the price still ends at column 48.
  EXPECT_TRUE(Tem(t, "</fn>000001 CALCA JEANS SKINNY DESTROYED AZ R$ 199,90"));
  // A short description is filled up instead of cut: 11 characters, 29 blanks and 8 for the price
  // make the 48 columns.
  EXPECT_TRUE(Tem(t, "</fn>000002 MEIA" + std::string(29, ' ') + " R$ 5,00"));
  // Total Itens counts lines.
  EXPECT_TRUE(Tem(t, "<ad>" + std::string(13, ' ') + "Total Itens:" + std::string(19, ' ') + "2,00</ad>"));
  // 199.90 + 5.00: the returned item (50) and the billed one (80) stay out of the sum. The label
  // ends at column 25 and the amount is right-aligned in the other 23.
  EXPECT_TRUE(Tem(t, "<ad>" + std::string(13, ' ') + "Total Valor:" + std::string(14, ' ') + "R$ 204,90</ad>"));
  EXPECT_TRUE(Tem(t, "</ce><n></N>"));  // empty obs
  EXPECT_TRUE(Tem(t, "<code128>000000000345</code128>"));
  EXPECT_TRUE(Tem(t, "</ce><n>dentro do prazo estabelecido (3) dias</N>"));
  EXPECT_EQ(t.find("RESERVA"), std::string::npos);

  // t still holds the full receipt, so the absences checked next also show that the builder
  // replaces the text rather than appending to it.
  MontarCupomCondicional(Condicional(1, true, false, false), t);
  EXPECT_EQ(t.find("D E V O L V I D O S"), std::string::npos);
  EXPECT_EQ(t.find("F A T U R A D O"), std::string::npos);
  EXPECT_EQ(t.find("</pular_linhas>\r\n</linha_simples>\r\n</ce><n>"), std::string::npos);  // no observacao block
}

TEST_F(CupomOutros, ReservaComSegundoTicket) {
  DefinirColunas(48);
  std::string t;
  TJsonObject c = Condicional(2, false, true, false);
  c.Put("observacao", "Retirar ate sexta");
  MontarCupomCondicional(c, t);
  EXPECT_TRUE(Tem(t, "</ce><n>*** R E S E R V A ***</N>"));
  EXPECT_EQ(t.find("P E N D E N T E S"), std::string::npos);
  EXPECT_TRUE(Tem(t, "<in><e><a>RESERVA: 345</a></e></in>"));
  // The count takes pending items: the single returned item here gives 0,00, while the two pending
  // ones in the loop below give 2,00.
  EXPECT_TRUE(Tem(t, "</fn></ce>PEÇAS(0,00)"));
  EXPECT_TRUE(Tem(t, "</ce><n>Retirar ate sexta</N>"));
  for (int cols : {48, 42, 32}) {
    SCOPED_TRACE(cols);
    // The width has to be set before the text is built, because blanks and cuts are already fixed
    // in the text that Imprimir receives.
    DefinirColunas(cols);
    MontarCupomCondicional(Condicional(2, true, true, true), t);
    std::vector<std::string> impresso = Imprimir(t, "Condicional", cols);
    VerificarTranscricao(impresso, cols, {"Term: 007 CAIXA 2"});
    // A reservation ends in a second ticket with a cut of its own, yet the barcode is printed
    // once.
    EXPECT_EQ(Contar(impresso, "[corte total]"), 2);
    EXPECT_EQ(Contar(impresso, "[code128 B 000000000345]"), 1);
    EXPECT_NE(LinhaCom(impresso, "PEÇAS(2,00)"), "");
    for (const std::string& l : impresso) {
      // Whatever the width, the long description gives way so that this line fills the paper
      // exactly and the price stays whole.
      if (l.find("R$ 199,90") != std::string::npos) {
        EXPECT_EQ(TamanhoUtf8(SemMarcas(l)), size_t(cols)) << l;
      }
    }
    // With the last argument false, the same text yields no cut at all.
    EXPECT_EQ(Contar(Imprimir(t, "Condicional", cols, false), "[corte total]"), 0);
  }
}

TEST_F(CupomOutros, Devolucao) {
  DefinirColunas(48);
  // The message comes from this table and not from the JSON, so it must be stored before the
  // receipt is built. Its outer blanks must not reach the paper.
  banco_.Executar("update parametros_devolucao set devolucao_display = '  Trocas em 30 dias  '");
  TJsonObject d = TJsonObject::Parse(R"({"id": 77, "data_emissao": "2024-03-05T17:07:00.000Z", "n_vendedor": "Carlos",
    "cliente": {"id": 21, "nome": "Ana", "endereco": "Rua A", "numero": "12", "fone": "4199", "cpf_cnpj": "1"},
    "itens": [{"produto_id": 5, "descricao": "BLUSA", "quantidade": 1.5, "valor_final": 20, "sub_total": 30},
              {"produto_id": 6, "descricao": "SAIA", "quantidade": 2, "valor_final": 10, "sub_total": 20}],
    "total_devolucao": 50, "credito_id": 345})");
  d.Put("empresa", EmpresaCupom());
  std::string t;
  MontarCupomDevolucao(d, t);
  EXPECT_TRUE(Tem(t, "</ce><n>*** D E V O L U Ç Ã O  (TROCA) ***</N>"));
  EXPECT_TRUE(Tem(t, "</fn><ae>Telefone:4199</ae>"));
  // Street and number are joined without a separator here, while the promissory note puts a comma
  // between them.
  EXPECT_TRUE(Tem(t, "</fn><ae>ENDERECO:Rua A12</ae>"));
  // 17:07 UTC prints as 14:07 local time. The left part is filled to 24 columns, counted in
  // characters and not bytes: 13 for the label, 2 for the number, 9 blanks.
  EXPECT_TRUE(Tem(t, "</fn><ae>N. DEVOLUÇÃO:77         Emissão:05/03/2024 14:07</ae>"));
  // Quantities are summed, 1.5 + 2, where the conditional receipt counts lines.
  EXPECT_TRUE(Tem(t, "</FN></ce>Total Itens : (3,50)"));
  EXPECT_TRUE(Tem(t, "<ad>" + std::string(19, ' ') + "Qtde Itens:" + std::string(14, ' ') + "3,50</ad>"));
  EXPECT_TRUE(Tem(t, "<in><e></ce>   DADOS VALE CRÉDITO   </e></in>"));
  // The barcode carries credito_id and not the return's own id 77, filled with zeros to twelve
  // digits.
  EXPECT_TRUE(Tem(t, "<code128>000000000345</code128>"));
  EXPECT_TRUE(Tem(t, "</fn><ae>Trocas em 30 dias"));
  for (int cols : {48, 42, 32}) {
    SCOPED_TRACE(cols);
    DefinirColunas(cols);
    MontarCupomDevolucao(d, t);
    std::vector<std::string> impresso = Imprimir(t, "Venda", cols);
    VerificarTranscricao(impresso, cols, {"Term: 007 CAIXA 2"});
    EXPECT_NE(LinhaCom(impresso, "DEVOLU"), "");
    EXPECT_EQ(Contar(impresso, "[corte total]"), 1);
  }
}

TEST_F(CupomOutros, PromissoriaEContraVale) {
  DefinirColunas(48);
  std::string t;
  MontarPromissoria(Venda(), t);
  EXPECT_TRUE(Tem(t, "</fn>\r\n</ce><n>*** P R O M I S S O R I A ***</N>\r\n</fn>"));
  EXPECT_EQ(t.find("SEM VALOR FISCAL"), std::string::npos);
  EXPECT_TRUE(Tem(t, "</fn><ae>ENDERECO:Rua A,12</ae>"));
  // Document in 10 columns, instalment in 3 digits and date in 10, with single blanks between,
  // make 25; the amount is right-aligned in the remaining 23.
  EXPECT_TRUE(Tem(t, "</fn><ad>        42 001 05/04/2024                R$ 4,50</ad>"));
  EXPECT_TRUE(Tem(t, "<c></ce>LOJA EXEMPLO LTDA</c>"));
  EXPECT_TRUE(Tem(t, "</ce><c>(21)Ana Cliente</c>"));
  EXPECT_TRUE(Tem(t, "</fn><ae>OPERAÇÃO: VENDA         Emissão:05/03/2024 14:07</ae>"));

  MontarContraVale(Venda(), t);
  EXPECT_TRUE(Tem(t, "</ce><n>*** C O N T R A - V A L E ***</N>"));
  // The voucher has nothing for the left part, but its 24 columns are kept so that the date stays
  // in the same place as on the promissory note.
  EXPECT_TRUE(Tem(t, "</fn><ae>" + std::string(24, ' ') + "Emissão:05/03/2024 14:07</ae>"));
  EXPECT_TRUE(Tem(t, "</fn><ae>Valor: R$ 6,50</ae>"));
  EXPECT_TRUE(Tem(t, "<code128>00000102052024</code128>"));
  for (int cols : {48, 42, 32}) {
    SCOPED_TRACE(cols);
    DefinirColunas(cols);
    // The braced list deduces a single function pointer type, so both builders must keep the same
    // signature and have no overloads.
    for (auto montar : {MontarPromissoria, MontarContraVale}) {
      montar(Venda(), t);
      std::vector<std::string> impresso = Imprimir(t, "Promissoria", cols);
      VerificarTranscricao(impresso, cols, {"Term: 007 CAIXA 2", "LOJA EXEMPLO LTDA"});
      EXPECT_EQ(Contar(impresso, "[corte total]"), 1);
    }
  }
}
