/*
 * Turns the sale record into tagged receipt lines, through helpers that each append one section to
 * the TLinhasCupom of the receipt being built. The order of the calls is therefore the order on
 * paper, and a builder assigns the joined text once its last section is in. The DAV reads the
 * paper width once and hands it to the sections that align amounts. MontarAviso does not use the
 * record: its text comes from the session.
 */
#include "report.escpos.venda.h"

#include "formatacao.h"
#include "report.escpos.h"
#include "talmera_pdv.sessao.h"

namespace {

// The bar code's content on the DAV, the voucher and the customer block, made from series and
// number together; the readable "N. DAV" line shows the number alone.
std::string Documento(TJsonObject venda) {
  return NumeroDocumento(InteiroDe(venda, "serie_id"), InteiroDe(venda, "documento"));
}

void TitulosDav(TLinhasCupom& l) {
  l.Add("</ce><n>*** DAV ***</N>");
  l.Add("</ce><n> Documento Auxiliar de Vendas</N>");
  l.Add("</ce><n> Documento Gerencial</N>");
}

// Steps shared by the DAV and the voucher: customer, seller, number and
// date, payment means and term.
void CabecalhoVenda(TLinhasCupom& l, TJsonObject venda) {
  BlocoCliente(l, ObjetoDe(venda, "cliente"));
  l.Add("</linha_simples>");
  l.Add("</fn><ae>Vendedor :" + TextoDe(venda, "n_vendedor") + "</ae>");
  LinhaTextoEValor(l, "N. DAV:" + TextoDe(venda, "documento"),
                   "Emissão:" + ComoDataLocal(TextoDe(venda, "data_emissao")));
  l.Add("</fn><ae>CONDIÇÃO :" + TextoDe(venda, "n_meio_pagamento") + "</ae>");
  l.Add("</fn><ae>PRAZO :" + TextoDe(venda, "n_prazo") + "</ae>");
}

// A discount takes precedence: a promotional item with 5 percent off gets the discount mark and
// not *PROMO*. A discount of zero or below leaves the choice to the promotional flag.
std::string MarcaItem(TJsonObject item) {
  double desconto = NumeroDe(item, "aliq_desconto");
  if (desconto > 0) return "(-" + FormatFloat("#0.00%,", desconto) + ")";
  if (item.Ler("promocional").AsBoolean()) return "*PROMO*";
  return "";
}

void Itens(TLinhasCupom& l, TJsonObject venda, int cols) {
  l.Add("</linha_simples>");
  l.Add("</FN></ce>ITENS");
  l.Add("</linha_simples>");
  l.Add("</fn><ae>Codigo   Descrição Produtos</ae>");
  // The last column takes what the first three leave: at 48 columns it gets 23, and 10 + 3 + 12 +
  // 23 fills the line.
  l.Add("<ad><c>" + Colunas({{"Quantidade", 10, false}, {" x ", 3, false}, {"V. Unit", 12, false},
                             {"Sub-Total", cols - 25, false}}) +
        "</ad>");
  l.Add("</linha_simples>");
  double total = 0;
  TJsonArray itens = ListaDe(venda, "itens");
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonValor v = itens.Item(i);
    // An entry that is not an object becomes an empty item instead of being skipped, so it still
    // takes a line and the numbering keeps following the array.
    TJsonObject item = v.IsObject() ? v.AsObject() : TJsonObject();
    l.Add("<c><ae>" + ComZeros(i + 1, 3) + " " + ComZeros(InteiroDe(item, "produto_id"), 6) + " " +
          TextoDe(item, "descricao") + "</ae></c>");
    double quantidade = NumeroDe(item, "quantidade");
    l.Add("</ad><c><n>" +
          Colunas({{ComoQuantidade(quantidade), 10},
                   {" x ", 3, false},
                   {ComoUnitario(NumeroDe(item, "valor_unitario")), 16},
                   {MarcaItem(item), 10},
                   {ComoDinheiro(NumeroDe(item, "vl_produtos")) + "  ", cols - 30}}) +
          "</n>");
    // Adds up quantities, not lines: 1.5 of one product and 2 of another give 3.5 under "Total
    // Itens".
    total += quantidade;
  }
  l.Add("</linha_simples>");
  l.Add("</FN></ce>Total Itens : (" + ComoQuantidade(total) + ")");
  l.Add("</linha_simples>");
}

void Totais(TLinhasCupom& l, TJsonObject venda, int cols) {
  static const char* const kTotais[][2] = {
      {"Total Produtos:", "total_produtos"}, {"Total Desconto:", "total_desconto"},
      {"Total Outros:", "total_outras_despesas"}, {"Total Frete:", "total_frete"},
      {"Total ICMS ST:", "total_icms_st"}, {"Total IPI:", "total_ipi"}, {"Total Venda:", "total_nota"}};
  // The label takes 25 columns and the amount the rest. Zero amounts are printed as well, so this
  // block has the same seven lines on each DAV.
  for (const auto& t : kTotais)
    l.Add("<ad>" + Colunas({{t[0], 25, false}, {ComoDinheiro(NumeroDe(venda, t[1])), cols - 25}}) + "</ad>");
}

void Pagamentos(TLinhasCupom& l, TJsonObject venda, int cols) {
  TJsonArray pagamentos = ListaDe(venda, "pagamento");
  // Leaving before the first rule keeps a sale without payments from printing a heading with
  // nothing under it.
  if (pagamentos.Count() == 0) return;
  l.Add("</linha_simples>");
  l.Add("</FN></ce>Inf. Pagamento");
  l.Add("</linha_simples>");
  for (int i = 0; i < pagamentos.Count(); ++i) {
    TJsonValor v = pagamentos.Item(i);
    TJsonObject p = v.IsObject() ? v.AsObject() : TJsonObject();
    l.Add(Colunas({{TextoDe(p, "tipo_liquidacao") + ":", 25, false}, {ComoDinheiro(NumeroDe(p, "valor")), cols - 25}}));
  }
  l.Add("</linha_simples>");
}

// Shared by the DAV and the customer block. The exchange voucher calls BlocoMensagens and
// RodapeComum directly, so dados_adicionais does not appear on it.
void RodapeVenda(TLinhasCupom& l, TJsonObject venda) {
  BlocoMensagens(l);
  std::string adicionais = TextoDe(venda, "dados_adicionais");
  if (!adicionais.empty()) {
    l.Add("</linha_simples>");
    l.Add("</FN>" + adicionais);
  }
  RodapeComum(l);
}

}  // namespace

void MontarCupomDav(TJsonObject venda, std::string& texto) {
  const int cols = ColunasCupom();
  TLinhasCupom l;
  CabecalhoEmpresa(l, ObjetoDe(venda, "empresa"));
  TitulosDav(l);
  LinhaSemValorFiscal(l);
  CabecalhoVenda(l, venda);
  Itens(l, venda, cols);
  Totais(l, venda, cols);
  Pagamentos(l, venda, cols);
  TJsonArray parcelas = ListaDe(venda, "desdobramento");
  if (parcelas.Count() > 0) {
    l.Add("</linha_simples>");
    l.Add("</FN></ce>Dados Parcelamento");
    l.Add("</linha_simples>");
    TabelaParcelas(l, parcelas);
  }
  l.Add("</lf>");
  l.Add("<code128>" + Documento(venda) + "</code128>");
  RodapeVenda(l, venda);
  texto = l.Texto();
}

// Prints no items, totals or payments: the sale is identified by its header lines and the bar
// code, and no amounts are read from the record.
void MontarComprovanteTroca(TJsonObject venda, std::string& texto) {
  TLinhasCupom l;
  CabecalhoEmpresa(l, ObjetoDe(venda, "empresa"));
  TitulosDav(l);
  FaixaInvertida(l, "COMPROVANTE PARA TROCA", 0);
  CabecalhoVenda(l, venda);
  l.Add("</linha_simples>");
  l.Add("</lf>");
  l.Add("<code128>" + Documento(venda) + "</code128>");
  BlocoMensagens(l);
  RodapeComum(l);
  texto = l.Texto();
}

void MontarAviso(std::string& texto) {
  // Cleared before the test, so that a string the caller reuses comes back empty when there is no
  // notice. A notice made of blanks counts as none.
  texto.clear();
  std::string aviso = Trim(Sessao->GetNotificacaoReportVenda());
  if (aviso.empty()) return;
  TLinhasCupom l;
  l.Add("<e><a>A T E N Ç Ã O</a></e>");
  l.Add("</linha_simples>");
  l.Add("<a>" + aviso + "</a>");
  RodapeComum(l);
  texto = l.Texto();
}

void MontarRodapeCliente(TJsonObject venda, std::string& texto) {
  TLinhasCupom l;
  TJsonObject cliente = ObjetoDe(venda, "cliente");
  // A customer id of 1 or below gets no block, and the text then starts at the seller line or,
  // without a seller, at the bar code.
  if (InteiroDe(cliente, "id") > 1) {
    BlocoCliente(l, cliente);
    l.Add("</linha_simples>");
  }
  std::string vendedor = Trim(TextoDe(venda, "n_vendedor"));
  if (!vendedor.empty()) l.Add("</fn><ae>Vendedor :" + TextoDe(venda, "n_vendedor") + "</ae>");
  l.Add("</lf>");
  l.Add("<code128>" + Documento(venda) + "</code128>");
  RodapeVenda(l, venda);
  texto = l.Texto();
}
