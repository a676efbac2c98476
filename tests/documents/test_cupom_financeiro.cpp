// The statement of open instalments and the settlement receipt, as text and
// as the bytes on the printer at 48 and 32 columns.
#include <gtest/gtest.h>

#include "cupom_fixture.h"
#include "report.escpos.financeiro.h"

namespace {

// Feeds fixed JSON records to MontarPendenciasFinanceiras and MontarReciboBaixa and checks the
// tagged text line by line, then the printed result. Pendencias and Liquidacao build the records,
// adding the company and this customer. Linhas cuts the text into lines that the tests address by
// index, or through Indice when the position is not fixed. DefinirColunas has to come before a
// builder is called, because the builders take no width and lay the lines out for the one in
// force.
TJsonObject Cliente() {
  return TJsonObject::Parse(
      R"({"id":2,"nome":"João da Silva","endereco":"Rua das Flores","numero":"25","fone":"11987654321",)"
      R"("cpf_cnpj":"52998224725"})");
}

// Overdue (yesterday, today, an unreadable date) and to fall due.
TJsonObject Pendencias(double grande = 20) {
  // Sorted by due date the items would not be in this order: the unreadable date comes last, and
  // the statement keeps the order given here.
  TJsonObject p = TJsonObject::Parse(
      R"({"itens":[{"documento":"9201-1","parcela":1,"vencimento":"2024-03-04","valor":100},)"
      R"({"documento":"9201-2","parcela":2,"vencimento":"2024-03-05","valor":30.5},)"
      R"({"documento":"9201-3","parcela":3,"vencimento":"2024-05-10","valor":20},)"
      R"({"documento":"9201-4","parcela":4,"vencimento":"sem data","valor":1.25}]})");
  // Item 2 is the one still to fall due, so grande changes Total Vencer and Total Geral but leaves
  // Total Vencida at 131,75.
  p.Ler("itens").AsArray().Item(2).AsObject().Put("valor", grande);
  p.Put("empresa", EmpresaCupom());
  p.Put("cliente", Cliente());
  return p;
}

// Two instalments, the second's interest waived (left as a residue), paid
// in cash and by card.
TJsonObject Liquidacao(int instalments = 2) {
  // valor_pagar of the second item is 51, although 50 + 2.5 + 1 - 0.5 is 53; the receipt's totals
  // show which figures are summed.
  TJsonObject l = TJsonObject::Parse(
      R"({"id":8001,"datacriacao":"2024-05-10T17:30:00.000Z","unidade":"Matriz Centro","n_usuario":"caixa",)"
      R"("n_conta_corrente":"Caixa da Loja","caixa_id":1,)"
      R"("itens":[{"documento":"9105-1","parcela":1,"parcela_de":2,"vencimento":"2024-04-10","valor":50,)"
      R"("valor_original":50,"valor_juros":3,"valor_multa":1,"valor_desconto":0,"valor_pagar":54,"valor_pago":54},)"
      R"({"documento":"9105-2","parcela":2,"parcela_de":2,"vencimento":"2024-05-10","valor":50,)"
      R"("valor_original":50,"valor_juros":2.5,"valor_multa":1,"valor_desconto":0.5,"valor_pagar":51,"valor_pago":50.5}],)"
      R"("liquidacoes":[{"tipo_liquidacao":"efetivo","valor":60},{"tipo_liquidacao":"credito","valor":44.5}]})");
  // Dropping the second item leaves the payments as they are, so with one instalment they no
  // longer match what was paid.
  if (instalments == 1) l.Ler("itens").AsArray().Delete(1);
  l.Put("empresa", EmpresaCupom());
  l.Put("cliente", Cliente());
  return l;
}

// Splits on CR LF and drops whatever follows the last one: "a\r\nb" gives just "a". A bare line
// feed stays inside its line, so it would break an exact comparison.
std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> r;
  size_t i = 0;
  for (size_t j; (j = texto.find("\r\n", i)) != std::string::npos; i = j + 2) r.push_back(texto.substr(i, j - i));
  return r;
}

// Compares whole lines, tags and padding included, and returns the first match or -1.
int Indice(const std::vector<std::string>& l, const std::string& linha) {
  for (size_t i = 0; i < l.size(); ++i)
    if (l[i] == linha) return static_cast<int>(i);
  return -1;
}

}  // namespace

using CupomFinanceiro = TCupomTeste;

TEST_F(CupomFinanceiro, PendenciasNoTexto) {
  DefinirColunas(48);
  std::string texto;
  MontarPendenciasFinanceiras(Pendencias(), texto);
  std::vector<std::string> l = Linhas(texto);
  // Stops the test before the fixed indexes below could run past the end of a short text.
  ASSERT_GE(l.size(), 30u);
  EXPECT_EQ(l[0], "</zera>");
  EXPECT_EQ(l[2], "</ce><e><n>LOJA 1</N></e>");
  EXPECT_EQ(l[6], "</fn>");
  EXPECT_EQ(l[7], "</ce><n>* P E N D E N C I A S   F I N A N C E I R A *</N>");
  EXPECT_EQ(l[9], "</ce><n> Documento Gerencial</N>");
  EXPECT_EQ(l[10], "<in><e></ce>    SEM VALOR FISCAL    </e></in>");
  EXPECT_EQ(l[12], "</fn><ae>CLIENTE:(2)João da Silva</ae>");
  EXPECT_EQ(l[13], "</fn><ae>ENDERECO:Rua das Flores,25</ae>");
  EXPECT_EQ(l[14], "</fn><ae>Telefone:11987654321</ae>");
  EXPECT_EQ(l[15], "</fn><ae>Documento:52998224725</ae>");
  // Left part and amount fill the 48 columns: 26 characters, 17 blanks and the 5 of VALOR. The
  // item rows keep the same 26, so their padding shrinks as the amount grows, 13 blanks for R$
  // 100,00 and 14 for R$ 20,00.
  EXPECT_EQ(l[17], "</fn><ad>DOCUMENTO  PAR VENCIMENTO " + std::string(17, ' ') + "VALOR</ad>");
  EXPECT_EQ(l[19], "</fn><ad>9201-1     001 04/03/2024 " + std::string(13, ' ') + "R$ 100,00</ad>");
  EXPECT_EQ(l[21], "</fn><ad>9201-3     003 10/05/2024 " + std::string(14, ' ') + "R$ 20,00</ad>");
  // An unreadable due date prints blank and is summed as overdue.
  EXPECT_EQ(l[22], "</fn><ad>9201-4     004            " + std::string(15, ' ') + "R$ 1,25</ad>");
  // Due yesterday, today and unreadable: 131,75 overdue.
  EXPECT_EQ(l[24], "<ad>" + std::string(11, ' ') + "Total Vencida:" + std::string(14, ' ') + "R$ 131,75</ad>");
  EXPECT_EQ(l[25], "<ad>" + std::string(12, ' ') + "Total Vencer:" + std::string(15, ' ') + "R$ 20,00</ad>");
  // 131,75 overdue plus 20,00 to fall due.
  EXPECT_EQ(l[26], "<ad>" + std::string(13, ' ') + "Total Geral:" + std::string(14, ' ') + "R$ 151,75</ad>");
  EXPECT_EQ(l[28], "</ce><n>* SUJEITO ENCARGOS EM CASO DE INADIMPLENCIA *</N>");
  // Linhas keeps terminated lines, so this also shows that the cut tag ends with CR LF.
  EXPECT_EQ(l.back(), "</corte_total>");
}

TEST_F(CupomFinanceiro, PendenciasSemParcelas) {
  DefinirColunas(48);
  // The itens key is absent altogether, not an empty array.
  TJsonObject p;
  p.Put("empresa", EmpresaCupom());
  p.Put("cliente", Cliente());
  std::string texto;
  MontarPendenciasFinanceiras(p, texto);
  std::vector<std::string> l = Linhas(texto);
  int cabeca = Indice(l, "</fn><ad>DOCUMENTO  PAR VENCIMENTO " + std::string(17, ' ') + "VALOR</ad>");
  // A missing heading gives -1, and the offsets below would then check unrelated lines.
  ASSERT_GT(cabeca, 0);
  EXPECT_EQ(l[cabeca + 1], "</linha_simples>");
  // The two rules touch because no item row comes between them.
  EXPECT_EQ(l[cabeca + 2], "</linha_simples>");
  // Vencida, Vencer and Geral are still printed, with zero amounts.
  for (int i = 0; i < 3; ++i) EXPECT_NE(l[cabeca + 3 + i].find(":" + std::string(16, ' ') + "R$ 0,00</ad>"), std::string::npos)
      << l[cabeca + 3 + i];
}

TEST_F(CupomFinanceiro, ReciboNoTexto) {
  DefinirColunas(48);
  std::string texto;
  MontarReciboBaixa(Liquidacao(), texto);
  std::vector<std::string> l = Linhas(texto);
  EXPECT_EQ(l[1], "</ce><e><n>Loja Exemplo</N></e>");
  EXPECT_EQ(l[2], "</ce><e><n>Matriz Centro</N></e>");
  EXPECT_EQ(l[7], "</ce><n>*** R E C I B O ***</N>");
  // 17:30 UTC is 14:30 in São Paulo.
  EXPECT_EQ(l[17], "</fn><ae>Protocolo:8001" + std::string(7, ' ') + "Data Baixa:10/05/2024 14:30</ae>");
  EXPECT_EQ(l[18], "</fn><ae>OPERADOR:caixa</ae>");
  EXPECT_EQ(l[19], "</fn><ae>CONTA:Caixa da Loja   (ID Caixa : 1)</ae>");
  EXPECT_EQ(l[21], "</FN></ce>D E T A L H A M E N T O");
  EXPECT_EQ(l[23], "</fn><ad>    Doc.:9105-1 Parc.:001/002   Venc:10/04/2024 </ad>");
  // The unpadded amounts of an item share one line: before charges, to pay and paid.
  EXPECT_EQ(l[24], "</fn><ad>S/Enc.:R$ 50,00 Pagar.:R$ 54,00 Pago.:R$ 54,00  </ad>");
  EXPECT_EQ(l[25], "</linha_simples>");
  EXPECT_EQ(l[26], "</fn><ad>    Doc.:9105-2 Parc.:002/002   Venc:10/05/2024 </ad>");
  EXPECT_EQ(l[28], "</linha_dupla>");
  auto total = [](const char* rotulo, const char* valor) {
    std::string r = rotulo, v = valor;
    // Label right-aligned in 25 columns and amount in 23, together 48.
    return "<ad>" + std::string(25 - r.size(), ' ') + r + std::string(23 - v.size(), ' ') + v + "</ad>";
  };
  // Charges 7,50 of which 2,50 were waived: what was paid leaves 2,50.
  EXPECT_EQ(l[29], total("Total Original:", "R$ 100,00"));
  // Interest and fines of both items: 3 + 1 + 2.5 + 1.
  EXPECT_EQ(l[30], total("Total Acrescimo:", "R$ 7,50"));
  EXPECT_EQ(l[31], total("Total Desconto:", "R$ 0,50"));
  // 100,00 + 7,50 - 0,50. Adding up valor_pagar would give 54 + 51 = 105,00 instead.
  EXPECT_EQ(l[32], total("Total Pagar:", "R$ 107,00"));
  EXPECT_EQ(l[33], total("Total Pago:", "R$ 104,50"));
  // 107,00 to pay less 104,50 paid.
  EXPECT_EQ(l[34], total("Total Residuos:", "R$ 2,50"));
  EXPECT_EQ(l[36], "</FN></ce>Inf. Pagamento");
  // The payments follow the same 25 and 23 column split without tags, and 60,00 + 44,50 equals the
  // total paid.
  EXPECT_EQ(l[38], std::string(17, ' ') + "efetivo:" + std::string(15, ' ') + "R$ 60,00");
  EXPECT_EQ(l[39], std::string(17, ' ') + "credito:" + std::string(15, ' ') + "R$ 44,50");

  std::string um;
  MontarReciboBaixa(Liquidacao(1), um);
  std::vector<std::string> u = Linhas(um);
  EXPECT_EQ(u[24], "</fn><ad>S/Enc.:R$ 50,00 Pagar.:R$ 54,00 Pago.:R$ 54,00  </ad>");
  // With two items this line was a single rule; it separates items and does not follow the last
  // one.
  EXPECT_EQ(u[25], "</linha_dupla>");
}

// On paper at both widths: nothing runs past the line, every amount and
// date is whole, and the totals keep their labels.
TEST_F(CupomFinanceiro, ImpressosEmDuasLarguras) {
  for (int cols : {48, 32}) {
    SCOPED_TRACE(cols);
    DefinirColunas(cols);
    std::string pendencias, recibo;
    // The large amount raises Total Geral to 1.234.567,89 + 131,75 = 1.234.699,64, the longest
    // figure the narrow line has to hold.
    MontarPendenciasFinanceiras(Pendencias(1234567.89), pendencias);
    TJsonObject l = Liquidacao();
    l.Ler("itens").AsArray().Item(0).AsObject().Put("valor_pago", 12345.67);
    MontarReciboBaixa(l, recibo);
    std::vector<std::string> p = Imprimir(pendencias, "Pendencias", cols);
    VerificarTranscricao(p, cols, {"Loja Exemplo", "CAIXA 2", "João da Silva"});
    std::string tp;
    // Lines are joined with a line feed, so an amount or label broken over two of them would not
    // be found.
    for (const auto& x : p) tp += SemMarcas(x) + "\n";
    // The spaced title takes 45 characters and cannot fit in 32 columns; the short one takes 25.
    for (const char* t : {"R$ 1.234.567,89", "R$ 100,00", "10/05/2024", "Total Vencida:", "R$ 1.234.699,64",
                          cols == 32 ? "* PENDENCIAS FINANCEIRA *" : "* P E N D E N C I A S   F I N A N C E I R A *"})
      EXPECT_NE(tp.find(t), std::string::npos) << t << "\n" << tp;
    std::vector<std::string> r = Imprimir(recibo, "Recibo", cols);
    VerificarTranscricao(r, cols, {"Loja Exemplo", "CAIXA 2", "João da Silva", "Matriz Centro", "Caixa da Loja"});
    std::string tr;
    for (const auto& x : r) tr += SemMarcas(x) + "\n";
    for (const char* t : {"Pago.:R$ 12.345,67", "Venc:10/04/2024", "Venc:10/05/2024", "S/Enc.:R$ 50,00",
                          "Total Residuos:", "Data Baixa:10/05/2024 14:30", "*** R E C I B O ***"})
      EXPECT_NE(tr.find(t), std::string::npos) << t << "\n" << tr;
  }
}

// Interest the server worked out by the day comes with a third decimal: the
// totals are summed as exact amounts, so the residue is what Pagar less Pago
// shows and no binary float remainder tips a half cent the other way.
TEST_F(CupomFinanceiro, ReciboSomaValoresExatos) {
  DefinirColunas(48);
  // 56.4 + 3.775 + 1.57 is 61.745, an exact half cent that rounds up to 61,75.
  TJsonObject l = TJsonObject::Parse(
      R"({"id":8002,"datacriacao":"2024-05-10T17:30:00.000Z","itens":[)"
      R"({"documento":"9300-1","parcela":1,"parcela_de":1,"vencimento":"2024-04-10","valor":56.4,)"
      R"("valor_original":56.4,"valor_juros":3.775,"valor_multa":1.57,"valor_desconto":0,"valor_pagar":61.745,)"
      R"("valor_pago":61.69}],"liquidacoes":[{"tipo_liquidacao":"efetivo","valor":61.69}]})");
  l.Put("empresa", EmpresaCupom());
  l.Put("cliente", Cliente());
  std::string texto;
  MontarReciboBaixa(l, texto);
  std::vector<std::string> linhas = Linhas(texto);
  auto total = [](const char* rotulo, const char* valor) {
    std::string r = rotulo, v = valor;
    return "<ad>" + std::string(25 - r.size(), ' ') + r + std::string(23 - v.size(), ' ') + v + "</ad>";
  };
  EXPECT_NE(Indice(linhas, total("Total Pagar:", "R$ 61,75")), -1) << texto;
  EXPECT_NE(Indice(linhas, total("Total Pago:", "R$ 61,69")), -1) << texto;
  // The exact residue is 0.055, which rounds to 0,06 and agrees with 61,75 - 61,69. In doubles the
  // difference could fall just under the half and print 0,05.
  EXPECT_NE(Indice(linhas, total("Total Residuos:", "R$ 0,06")), -1) << texto;
}
