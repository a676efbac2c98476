/*
 * Lays out the cash movement receipt as tagged text lines, collected in print order in one
 * TLinhasCupom. The caller's texto is replaced only at the end, when the whole receipt is built.
 */
#include "report.escpos.caixa.h"

#include "report.escpos.h"

void MontarCupomSaidaCaixa(TJsonObject movimento, bool sangria, std::string& texto) {
  const int cols = ColunasCupom();
  TLinhasCupom l;
  CabecalhoEmpresa(l, ObjetoDe(movimento, "empresa"));
  TituloCupom(l, sangria ? "*** S A N G R I A ***" : "*** S U P R I M E N T O ***");
  l.Add("</ce><n> Documento Gerencial</N>");
  LinhaSemValorFiscal(l);
  l.Add("</linha_simples>");

  l.Add("</fn><ae>Operador :" + TextoDe(movimento, "operador_id") + " " + TextoDe(movimento, "n_operador") +
        "</ae>");
  l.Add("</fn><n><ae>Caixa ID: " + TextoDe(movimento, "caixa_id") + "</ae></n>");
  LinhaTextoEValor(l, "N. Doc.:" + TextoDe(movimento, "id"),
                   "Emissão:" + ComoDataLocal(TextoDe(movimento, "datacriacao")));
  l.Add("</linha_simples>");

  // The label takes 30 columns and the amount the rest, so the row fills the paper width; cols has
  // to exceed 30.
  l.Add("<ad>" + Colunas({{"Valor:", 30, false}, {ComoDinheiro(NumeroDe(movimento, "valor")), cols - 30}}) +
        "</ad>");
  l.Add("</linha_simples>");
  l.Add("</ce><n>" + TextoDe(movimento, "obs") + "</N>");
  l.Add("");
  // Zero-padded so the barcode has at least 12 digits: 345 becomes 000000000345.
  l.Add("<code128>" + ComZeros(InteiroDe(movimento, "id"), 12) + "</code128>");

  l.Add("</pular_linhas>");
  l.Add("</ce><n>----------------------------</N>");
  l.Add("</ce><c>(" + TextoDe(movimento, "pessoa_id") + ")" + TextoDe(movimento, "n_pessoa") + "</c>");
  RodapeComum(l);
  texto = l.Texto();
}
