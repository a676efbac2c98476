/*
 * Builds two management receipts from the server's JSON: a customer's outstanding instalments and
 * the settlement of instalments. Both take the same path: company heading, titles and customer,
 * then the items, whose amounts are summed while their lines are printed, then the totals and the
 * common footer. The sums are kept in Currency and become double again only for printing. The
 * caller's text is replaced in one step at the end.
 */
#include "report.escpos.financeiro.h"

#include "formatacao.h"
#include "funcoes.h"
#include "relogio.h"
#include "report.escpos.h"

namespace {

// An element that is not an object becomes an empty one, so its row still prints and adds zero to
// the sums.
TJsonObject ItemDe(TJsonArray lista, int i) {
  TJsonValor v = lista.Item(i);
  return v.IsObject() ? v.AsObject() : TJsonObject();
}

// The letter-spaced title, or its compact form on a line too narrow for it.
void TitulosGerenciais(TLinhasCupom& l, std::string_view titulo, std::string_view compacto) {
  l.Add("</fn>");
  l.Add("</ce><n>" + std::string(TamanhoUtf8(titulo) <= size_t(ColunasCupom()) ? titulo : compacto) + "</N>");
  l.Add("</fn>");
  l.Add("</ce><n> Documento Gerencial</N>");
  LinhaSemValorFiscal(l);
  l.Add("</linha_simples>");
}

// "<ad>" + label right-aligned in 25 + amount right-aligned in cols - 25.
void LinhaTotal(TLinhasCupom& l, const char* rotulo, double valor, const char* abre = "<ad>",
                const char* fecha = "</ad>") {
  // The label's blanks stand before it, so an amount too wide for its field pushes the label left
  // instead of past the edge. "Total Geral:" leaves 13 blanks in 25; on 32 columns an amount of 11
  // characters exceeds its field of 7 by 4 and takes 4 of them.
  LinhaColunas(l, abre, {{rotulo, 25, false}, {ComoDinheiro(Arredondar(-1, valor)), ColunasCupom() - 25}}, fecha);
}

void LinhaSoma(TLinhasCupom& l, const char* rotulo, Currency valor) { LinhaTotal(l, rotulo, CurrencyParaDouble(valor)); }

// Each amount is converted before it is added, so binary fractions do not pile up over many items.
Currency ValorDe(TJsonObject o, std::string_view chave) { return ParaCurrency(NumeroDe(o, chave)); }

}  // namespace

void MontarPendenciasFinanceiras(TJsonObject pendencias, std::string& texto) {
  const int cols = ColunasCupom();
  TLinhasCupom l;
  CabecalhoEmpresa(l, ObjetoDe(pendencias, "empresa"));
  TitulosGerenciais(l, "* P E N D E N C I A S   F I N A N C E I R A *", "* PENDENCIAS FINANCEIRA *");
  BlocoCliente(l, ObjetoDe(pendencias, "cliente"), TVarianteCliente::Promissoria);
  l.Add("</linha_simples>");
  // The widths match those of the item rows below; change both together or the headings no longer
  // stand over their columns.
  LinhaColunas(l, "</fn><ad>",
               {{"DOCUMENTO", 10, false, true}, {" ", 1, false}, {"PARC.", 3, false}, {" ", 1, false},
                {"VENCIMENTO", 10, false}, {" ", 1, false}, {"VALOR", cols - 26, false}},
               "</ad>");
  l.Add("</linha_simples>");
  Currency vencida = 0, vencer = 0;
  // Read once, so every item is compared with the same moment however long the loop takes.
  const TDateTime agora = Now();
  TJsonArray itens = ListaDe(pendencias, "itens");
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject p = ItemDe(itens, i);
    const double valor = NumeroDe(p, "valor");
    LinhaColunas(l, "</fn><ad>",
                 {{TextoDe(p, "documento"), 10, false, true},
                  {" ", 1, false},
                  {Centrar(ComZeros(InteiroDe(p, "parcela"), 3), 3), 3, false},
                  {" ", 1, false},
                  {Centrar(ComoVencimento(TextoDe(p, "vencimento")), 10), 10, false},
                  {" ", 1, false},
                  {ComoDinheiro(valor), cols - 26}},
                 "</ad>");
    // An unreadable due date reads as now, so it counts as overdue.
    (TextoParaDataHora(TextoDe(p, "vencimento")) <= agora ? vencida : vencer) += ParaCurrency(valor);
  }
  l.Add("</linha_simples>");
  LinhaSoma(l, "Total Vencida:", vencida);
  LinhaSoma(l, "Total Vencer:", vencer);
  // Derived from the two sums above. Each item goes into exactly one of them, so the three totals
  // agree.
  LinhaSoma(l, "Total Geral:", vencida + vencer);
  l.Add("</linha_simples>");
  ParagrafoCentrado(l, {"* SUJEITO ENCARGOS EM CASO DE INADIMPLENCIA *"});
  RodapeComum(l);
  texto = l.Texto();
}

void MontarReciboBaixa(TJsonObject liquidacao, std::string& texto) {
  const int cols = ColunasCupom();
  TLinhasCupom l;
  TJsonObject empresa = ObjetoDe(liquidacao, "empresa");
  // The heading is written out here because its second line is the settlement's unidade, where
  // CabecalhoEmpresa prints the company's nomeresumido.
  l.Add("</zera>");
  l.Add("</ce><e><n>" + TextoDe(empresa, "fantasia") + "</N></e>");
  l.Add("</ce><e><n>" + TextoDe(liquidacao, "unidade") + "</N></e>");
  l.Add("<c></ce>" + TextoDe(empresa, "empresa") + "</c>");
  l.Add("<c></ce>" + TextoDe(empresa, "endereco") + "," + TextoDe(empresa, "numero") + "</c>");
  l.Add("</fn></ce>" + TextoDe(empresa, "telefone"));
  TitulosGerenciais(l, "*** R E C I B O ***", "*** RECIBO ***");
  BlocoCliente(l, ObjetoDe(liquidacao, "cliente"), TVarianteCliente::Promissoria);
  l.Add("</linha_simples>");
  // On a narrow printer the settlement date moves to a line of its own, still aligned right.
  LinhaTextoEValor(l, "Protocolo:" + TextoDe(liquidacao, "id"),
                   "Data Baixa:" + ComoDataLocal(TextoDe(liquidacao, "datacriacao")));
  l.Add("</fn><ae>OPERADOR:" + TextoDe(liquidacao, "n_usuario") + "</ae>");
  l.Add("</fn><ae>CONTA:" + TextoDe(liquidacao, "n_conta_corrente") + "   (ID Caixa : " +
        TextoDe(liquidacao, "caixa_id") + ")</ae>");
  l.Add({"</linha_dupla>", "</FN></ce>D E T A L H A M E N T O", "</linha_dupla>"});

  Currency base = 0, encargos = 0, desconto = 0, pago = 0;
  TJsonArray itens = ListaDe(liquidacao, "itens");
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject p = ItemDe(itens, i);
    // The rule goes between items only; the first one already follows the double line of the
    // section title.
    if (i > 0) l.Add("</linha_simples>");
    // The trailing blank is kept inside the line: the due date's field is
    // one narrower than cols - 30, which would run one past the line.
    LinhaColunas(l, "</fn><ad>",
                 {{"Doc.:" + TextoDe(p, "documento"), 15},
                  {" ", 1, false},
                  {"Parc.:" + ComZeros(InteiroDe(p, "parcela"), 3) + "/" + ComZeros(InteiroDe(p, "parcela_de"), 3), 13,
                   true, true},
                  {" ", 1, false},
                  {"Venc:" + ComoVencimento(TextoDe(p, "vencimento")), cols - 31},
                  {" ", 1, false}},
                 "</ad>");
    // The labels share the field with the amounts: "S/Enc.:" uses 7 of 15 columns and leaves 8.
    // The fields are values, so a longer amount is not cut but borrows blanks or moves to another
    // line.
    LinhaColunas(l, "</fn><ad>",
                 {{"S/Enc.:" + ComoDinheiro(NumeroDe(p, "valor")), 15},
                  {" ", 1, false},
                  {"Pagar.:" + ComoDinheiro(NumeroDe(p, "valor_pagar")), 15},
                  {" ", 1, false},
                  {"Pago.:" + ComoDinheiro(NumeroDe(p, "valor_pago")), cols - 32, true, true}},
                 "</ad>");
    base += ValorDe(p, "valor_original");
    // Interest and fine are printed as one figure, "Total Acrescimo:".
    encargos += ValorDe(p, "valor_juros") + ValorDe(p, "valor_multa");
    desconto += ValorDe(p, "valor_desconto");
    pago += ValorDe(p, "valor_pago");
  }
  l.Add("</linha_dupla>");
  LinhaSoma(l, "Total Original:", base);
  LinhaSoma(l, "Total Acrescimo:", encargos);
  LinhaSoma(l, "Total Desconto:", desconto);
  // With an original amount of 100, additions of 5, a discount of 3 and 60 paid, this prints 102
  // and "Total Residuos:" prints 105 - 63 = 42, which is this total less what was paid.
  LinhaSoma(l, "Total Pagar:", encargos + base - desconto);
  LinhaSoma(l, "Total Pago:", pago);
  LinhaSoma(l, "Total Residuos:", encargos + base - (pago + desconto));
  l.Add({"</linha_simples>", "</FN></ce>Inf. Pagamento", "</linha_simples>"});
  TJsonArray formas = ListaDe(liquidacao, "liquidacoes");
  for (int i = 0; i < formas.Count(); ++i) {
    TJsonObject f = ItemDe(formas, i);
    // The temporary label lives until the call returns, which is enough because LinhaTotal copies
    // it into a field. The empty tags leave these lines without the alignment tags of the totals
    // above.
    LinhaTotal(l, (TextoDe(f, "tipo_liquidacao") + ":").c_str(), NumeroDe(f, "valor"), "", "");
  }
  RodapeComum(l);
  texto = l.Texto();
}
