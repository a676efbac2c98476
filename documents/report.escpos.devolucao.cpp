/*
 * Builds the receipt of one return from its JSON record, from the company head down to the credit
 * voucher and the common foot. The item loop prints two lines per item and adds up quantities,
 * while the money total is taken from the record and not computed here. The text is handed over in
 * the last statement, so an exception on the way leaves the caller's string as it was.
 */
#include "report.escpos.devolucao.h"

#include "formatacao.h"
#include "report.escpos.h"
#include "talmera_pdv.sessao.h"

void MontarCupomDevolucao(TJsonObject d, std::string& texto) {
  const int cols = ColunasCupom();
  TLinhasCupom l;
  CabecalhoEmpresa(l, ObjetoDe(d, "empresa"));
  TituloCupom(l, "*** D E V O L U Ç Ã O  (TROCA) ***");
  l.Add("</ce><n> Documento Gerencial</N>");
  LinhaSemValorFiscal(l);
  BlocoCliente(l, ObjetoDe(d, "cliente"), TVarianteCliente::Devolucao);
  l.Add("</linha_simples>");
  l.Add("</fn><ae>Vendedor :" + TextoDe(d, "n_vendedor") + "</ae>");
  LinhaTextoEValor(l, "N. DEVOLUÇÃO:" + TextoDe(d, "id"), "Emissão:" + ComoDataLocal(TextoDe(d, "data_emissao")));
  l.Add("</linha_simples>");
  l.Add("</FN></ce>ITENS");
  l.Add("</linha_simples>");
  l.Add("</fn><ae>Codigo   Descrição Produtos</ae>");
  // The first three widths add up to 25, and the item rows below repeat them so that the columns
  // stay aligned.
  l.Add("</fn><ad>" + Colunas({{"Quantidade", 10, false}, {" x ", 3, false}, {"V. Unit", 12, false},
                               {"Sub-Total", cols - 25, false}}) +
        "</ad>");
  l.Add("</linha_simples>");
  double total = 0;
  TJsonArray itens = ListaDe(d, "itens");
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonValor v = itens.Item(i);
    TJsonObject item = v.IsObject() ? v.AsObject() : TJsonObject();
    l.Add("<c><ae>" + ComZeros(InteiroDe(item, "produto_id"), 6) + " " + TextoDe(item, "descricao") + "</ae></c>");
    double quantidade = NumeroDe(item, "quantidade");
    l.Add("</fn><ad>" +
          Colunas({{ComoQuantidade(quantidade), 10},
                   {" x ", 3, false},
                   {ComoUnitario(NumeroDe(item, "valor_final")), 12},
                   {ComoDinheiro(NumeroDe(item, "sub_total")), cols - 25}}) +
          "</ad>");
    // This sums quantities, not item lines: items of 2 and 0.5 give 2.5.
    total += quantidade;
  }
  l.Add("</linha_simples>");
  l.Add("</FN></ce>Total Itens : (" + ComoQuantidade(total) + ")");
  l.Add("</linha_simples>");
  l.Add("<ad>" + Colunas({{"Qtde Itens:", 30, false}, {ComoQuantidade(total), cols - 30}}) + "</ad>");
  l.Add("<ad>" + Colunas({{"Sub-Total:", 30, false}, {ComoDinheiro(NumeroDe(d, "total_devolucao")), cols - 30}}) +
        "</ad>");

  FaixaInvertida(l, "DADOS VALE CRÉDITO", 3);
  l.Add("");
  // The credit id is padded to twelve digits, so 457 is encoded as 000000000457.
  l.Add("<code128>" + ComZeros(InteiroDe(d, "credito_id"), 12) + "</code128>");
  l.Add("</linha_simples>");
  // The longest of these sentences has 34 characters; on a narrower line all three are flowed
  // again as one paragraph.
  ParagrafoCentrado(l, {"É NECESSARIO a apresentação deste", "documento, para utilizar o credito",
                        "pertinente a esta troca/devolução"});
  l.Add("</linha_simples>");
  l.Add("</fn><ae>" + Trim(Sessao->GetDevolucaoDisplay()));
  RodapeComum(l);
  texto = l.Texto();
}
