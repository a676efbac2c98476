/*
 * Lays out the receipt of a conditional sale or reservation as tagged lines in a single
 * TLinhasCupom. Secao prints each item list and returns its line count; the count of pending items
 * is kept for the extra reservation ticket, which is appended after the common footer so both
 * print from one text.
 */
#include "report.escpos.condicional.h"

#include "formatacao.h"
#include "report.escpos.h"

namespace {

// One item section; the number of its item lines.
int Secao(TLinhasCupom& l, TJsonArray itens, const char* titulo, int cols) {
  // An empty list prints neither title nor totals, so the receipt shows only sections that have
  // items.
  if (itens.Count() == 0) return 0;
  l.Add("</linha_simples>");
  l.Add(std::string("</FN></ce>") + titulo);
  l.Add("</linha_simples>");
  double soma = 0;
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonValor v = itens.Item(i);
    // An entry that is not an object is treated as an empty item: it still prints a line and
    // counts in the total.
    TJsonObject item = v.IsObject() ? v.AsObject() : TJsonObject();
    std::string valor = ComoDinheiro(NumeroDe(item, "valor_final"));
    // The description takes what the code and the price leave, so that the
    // price ends at the last column.
    int largura = cols - static_cast<int>(TamanhoUtf8(valor)) - 8;
    l.Add("</fn>" + ComZeros(InteiroDe(item, "produto_id"), 6) + " " +
          AlinharEsquerda(Trim(TextoDe(item, "descricao")), largura) + " " + valor);
    // Adds valor_final once per line, without a quantity, so it matches the sum of the prices
    // printed.
    soma += NumeroDe(item, "valor_final");
  }
  l.Add("</linha_simples>");
  l.Add("<ad>" + Colunas({{"Total Itens:", 25, false}, {ComoQuantidade(itens.Count()), cols - 25}}) + "</ad>");
  l.Add("<ad>" + Colunas({{"Total Valor:", 25, false}, {ComoDinheiro(soma), cols - 25}}) + "</ad>");
  return itens.Count();
}

}  // namespace

void MontarCupomCondicional(TJsonObject c, std::string& texto) {
  const int cols = ColunasCupom();
  // Decides both the title and whether the second ticket is printed.
  const bool reserva = InteiroDe(c, "tipo_operacao") == 2;
  TJsonObject cliente = ObjetoDe(c, "cliente");
  TLinhasCupom l;
  CabecalhoEmpresa(l, ObjetoDe(c, "empresa"));
  TituloCupom(l, reserva ? "*** R E S E R V A ***" : "*** C O N D I C I O N A L ***");
  l.Add("</ce><n> Documento Gerencial</N>");
  LinhaSemValorFiscal(l);
  l.Add("</linha_simples>");
  LinhaTextoEValor(l, "N. Doc.:" + TextoDe(c, "id"), "Emissão:" + ComoDataLocal(TextoDe(c, "datacriacao")));
  l.Add("</fn><ae>OPERADOR: " + TextoDe(c, "operador_id") + " " + TextoDe(c, "n_operador") + "</ae>");
  l.Add("</fn><ae>VENDEDOR: " + TextoDe(c, "vendedor_id") + " " + TextoDe(c, "n_vendedor") + "</ae>");
  BlocoCliente(l, cliente);

  // Only this count is kept; the returned and invoiced sections are printed for information.
  int pendentes = Secao(l, ListaDe(c, "itens"), "I T E N S   P E N D E N T E S", cols);
  Secao(l, ListaDe(c, "devolvido"), "I T E N S   D E V O L V I D O S", cols);
  Secao(l, ListaDe(c, "faturado"), "I T E N S   F A T U R A D O", cols);

  l.Add("</linha_simples>");
  l.Add("</ce><n>" + TextoDe(c, "obs") + "</N>");
  l.Add("");
  l.Add("<code128>" + ComZeros(InteiroDe(c, "id"), 12) + "</code128>");
  l.Add("");
  ParagrafoCentrado(l, {"Autorizo a Emitir Nota Fiscal e ", "NOTAS PROMISSORIAS caso as mercadorias",
                        "mencionadas acima não seja devolvidas", "dentro do prazo estabelecido (3) dias"});
  l.Add("</pular_linhas>");
  l.Add("</ce><n>----------------------------</N>");
  l.Add("</ce><n>Assinatura</N>");
  std::string observacao = TextoDe(c, "observacao");
  // This is a separate text from obs, printed above. Its spacing and rules are added only when
  // there is text, so nothing blank is left otherwise.
  if (!observacao.empty()) {
    l.Add("</pular_linhas>");
    l.Add("</linha_simples>");
    l.Add("</ce><n>" + observacao + "</N>");
    l.Add("</linha_simples>");
  }
  RodapeComum(l);

  // Repeats the seller, customer, id and date so that this ticket can be read apart from the
  // receipt.
  if (reserva) {
    l.Add("</fn><ae>VENDEDOR: " + TextoDe(c, "vendedor_id") + " " + TextoDe(c, "n_vendedor") + "</ae>");
    l.Add("</fn><ae>CLIENTE:(" + TextoDe(cliente, "id") + ")" + TextoDe(cliente, "nome") + "</ae>");
    l.Add("</lf>");
    l.Add("<in><e><a>RESERVA: " + TextoDe(c, "id") + "</a></e></in>");
    l.Add("</lf>");
    l.Add("<e><n>" + ComoDataLocal(TextoDe(c, "datacriacao")) + "</n></e>");
    // The number is the count of pending item lines returned by Secao.
    l.Add("</fn></ce>PEÇAS(" + ComoQuantidade(pendentes) + ")");
    l.Add("</pular_linhas>");
    // The cut comes after the blank lines, so the ticket's last line is clear of it.
    l.Add("</corte_total>");
  }
  texto = l.Texto();
}
