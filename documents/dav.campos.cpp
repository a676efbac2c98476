/*
 * Turns a sale record into the ready-to-print texts of a DAV, so that the layouts only have to
 * place strings. MontarDadosDav drives it: the heading comes first, then one row per item while
 * the gross total builds up, then the totals and the notes. The layout argument picks between two
 * wordings of the same data, and mostrarValores only affects the item rows. Apart from the
 * session's decimals and time zone, the result depends on the record and these two arguments.
 */
#include "dav.campos.h"

#include <algorithm>
#include <sstream>

#include "dialogos.h"
#include "funcoes.h"
#include "report.escpos.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"

namespace {

// Joins the values of the keys with commas. An empty value keeps its place, so a missing number
// gives "Rua A,,Centro".
std::string Juntar(TJsonObject o, std::initializer_list<const char*> chaves) {
  std::string r;
  for (const char* c : chaves) r += (c == *chaves.begin() ? "" : ",") + TextoDe(o, c);
  return r;
}

// Hidden values go through the same formatters as 0 instead of being left blank, so the columns
// keep their shape. The quantity is shown either way.
TItemDav ItemDav(TJsonObject item, bool mostrarValores) {
  TItemDav i;
  i.codigo = TextoDe(item, "produto_id");
  i.quantidade = FormatarPercentual(NumeroDe(item, "quantidade"));
  i.unidade = TextoDe(item, "medida_descricao");
  i.descricao = TextoDe(item, "descricao");
  i.semDesconto = FormatarUnitario(mostrarValores ? NumeroDe(item, "valor_unitario") : 0);
  i.valorUnitario = FormatarUnitario(mostrarValores ? NumeroDe(item, "valor_final") : 0);
  i.aliquota = FormatarPercentual(mostrarValores ? NumeroDe(item, "aliq_desconto") : 0);
  i.subTotal = FormatarTotalizador(mostrarValores ? NumeroDe(item, "vl_produtos") : 0);
  return i;
}

// Rounds each item before it is summed, with at least two decimals even if the session asks for
// fewer. With two decimals, 3 × 0.333 = 0.999 becomes 1.00, and two such items add up to 2.00, not
// 1.998.
Currency ValorBruto(TJsonObject item) {
  int casas = std::max(2, Sessao->GetCasasDecimaisTotalizador());
  return ParaCurrency(Arredondar(casas, NumeroDe(item, "quantidade") * NumeroDe(item, "valor_unitario")));
}

// Matrix: two instalments a line, the last odd one alone.
void ParcelasMatricial(TJsonArray parcelas, std::vector<std::string>& memo) {
  std::string linha;
  for (int i = 0; i < parcelas.Count(); ++i) {
    TJsonObject p = parcelas.O(i);
    linha += " (Parc: " + ComZeros(InteiroDe(p, "parcela"), 3) + " Vcto: " + ComoVencimento(TextoDe(p, "vencimento")) +
             " Valor: " + ComoDinheiro(NumeroDe(p, "valor")) + ")";
    // Closes the line on every second instalment and on the last one. With three instalments, i =
    // 1 writes the first two and i = 2 writes the third alone.
    if (i % 2 == 1 || i + 1 == parcelas.Count()) {
      memo.push_back(linha);
      linha.clear();
    }
  }
}

void ParcelasEspelhado(TJsonArray parcelas, std::vector<std::string>& memo) {
  for (int i = 0; i < parcelas.Count(); ++i) {
    TJsonObject p = parcelas.O(i);
    memo.push_back("Parc: " + ComZeros(InteiroDe(p, "parcela"), 3) +
                   " Vencimento: " + ComoVencimento(TextoDe(p, "vencimento")) +
                   " Valor : " + ComoDinheiro(NumeroDe(p, "valor")));
  }
}

// Builds the memo in print order: the sale's free text, the payment condition, the term, then the
// instalments. Parts without data leave no line, but blank lines inside the free text are kept.
std::vector<std::string> Observacoes(TJsonObject venda, TLayoutDav layout) {
  std::vector<std::string> memo;
  std::istringstream adicionais(TextoDe(venda, "dados_adicionais"));
  for (std::string linha; std::getline(adicionais, linha);) {
    // getline splits at the line feed only, so text with CR LF endings would carry a stray
    // carriage return into the print.
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    memo.push_back(linha);
  }
  if (!TextoDe(venda, "n_meio_pagamento").empty()) memo.push_back("CONDIÇÃO :" + TextoDe(venda, "n_meio_pagamento"));
  if (!TextoDe(venda, "n_prazo").empty()) memo.push_back("PRAZO :" + TextoDe(venda, "n_prazo"));
  TJsonArray parcelas = ListaDe(venda, "dados_crediario");
  if (parcelas.Count() > 0) {
    memo.push_back("-- Parcelamento ");
    if (layout == TLayoutDav::Matricial) ParcelasMatricial(parcelas, memo);
    else ParcelasEspelhado(parcelas, memo);
  }
  return memo;
}

void Cabecalho(TJsonObject venda, TLayoutDav layout, TDadosDav& d) {
  TJsonObject empresa = ObjetoDe(venda, "empresa");
  TJsonObject cliente = ObjetoDe(venda, "cliente");
  bool matricial = layout == TLayoutDav::Matricial;
  d.modeloDocumento = TextoDe(venda, "n_modelo_documento");
  d.fantasia = TextoDe(empresa, "fantasia");
  d.telefoneEmpresa = TextoDe(empresa, "telefone");
  d.enderecoEmpresa = Juntar(empresa, {"endereco", "numero", "bairro"});
  if (!matricial) d.enderecoEmpresa += " " + d.telefoneEmpresa;
  std::string abreviado = TextoDe(venda, "n_modelo_documento_abreviado");
  std::string serie = ComZeros(InteiroDe(venda, "serie_id"), 3);
  // The matrix number is fixed width, with documento read as an integer and padded to nine digits.
  // The mirrored one prints documento's text as it stands after the padded series.
  d.numero = matricial ? abreviado + ":" + serie + ComZeros(InteiroDe(venda, "documento"), 9)
                       : abreviado + ":  " + serie + "/" + TextoDe(venda, "documento");
  d.data = "Data: " + EmissaoDav(TextoDe(venda, "data_emissao"));
  d.vendedor = "Vendedor: " + TextoDe(venda, "vendedor_id") + " " + TextoDe(venda, "n_vendedor");
  d.nome = "Nome: " + ComZeros(InteiroDe(venda, "cliente_id"), 6) + " " + TextoDe(cliente, "nome");
  d.endereco = "Endereco: " + Juntar(cliente, {"endereco", "numero", "bairro"});
  d.cidade = "Cidade: " + Juntar(cliente, {"cidade", "uf"});
  if (matricial) d.telefone = "Telefone: " + TextoDe(cliente, "telefone");
  else d.cidade += " Telefone: " + TextoDe(cliente, "fone");
}

}  // namespace

bool DavEhOrcamento(TJsonObject venda) { return TextoDe(venda, "n_modelo_documento_abreviado") == "ORC"; }

// The || stops at the first test, so the operator is asked only for a budget. The answer is what
// MontarDadosDav takes as mostrarValores.
bool MostrarValoresUnitarios(TJsonObject venda) {
  return !DavEhOrcamento(venda) || dialogos().Perguntar("Imprimir Valores Unitario?", TTipoMensagem::Aviso);
}

std::string EmissaoDav(const std::string& dataEmissao) {
  TDateTime utc;
  std::string t = Trim(dataEmissao);
  // Blank or unreadable input ends here, before the conversion to local time, and the heading then
  // prints "Data: " with nothing after it.
  if (t.empty() || !TryISO8601ParaData(t, utc)) return "";
  return FormatDateTime("dd-mm-yyyy hh:mm", Sessao->UtcParaLocal(utc));
}

TDadosDav MontarDadosDav(TJsonObject venda, TLayoutDav layout, bool mostrarValores) {
  TDadosDav d;
  Cabecalho(venda, layout, d);
  TJsonArray itens = ListaDe(venda, "itens");
  for (int i = 0; i < itens.Count(); ++i) {
    d.itens.push_back(ItemDav(itens.O(i), mostrarValores));
    // Added whether or not the values are shown, so a budget with hidden unit values still prints
    // its real gross total.
    d.totalBruto += ValorBruto(itens.O(i));
  }
  d.semDesconto = ComoDinheiro(CurrencyParaDouble(d.totalBruto));
  d.desconto = ComoDinheiro(NumeroDe(venda, "total_desconto"));
  d.frete = ComoDinheiro(NumeroDe(venda, "total_frete"));
  d.outros = ComoDinheiro(NumeroDe(venda, "total_outras_despesas"));
  d.entrada = ComoDinheiro(NumeroDe(venda, "total_entrada"));
  d.totalNota = ComoDinheiro(NumeroDe(venda, "total_nota"));
  // Both amounts become Currency before the subtraction, which keeps binary fractions out of the
  // difference: 100.30 less 30.10 gives 70.20. A down payment above the total gives a negative
  // amount, as nothing limits it to zero.
  Currency pagar = ParaCurrency(NumeroDe(venda, "total_nota")) - ParaCurrency(NumeroDe(venda, "total_entrada"));
  d.pagar = ComoDinheiro(CurrencyParaDouble(pagar));
  d.observacoes = Observacoes(venda, layout);
  return d;
}
