/*
 * Builds the promissory note and the credit voucher as tagged receipt text, and gathers the JSON
 * data for the page form of the note. Both receipts open with Titulo, add their lines to one
 * TLinhasCupom in print order and assign the joined text at the end, so whatever texto held before
 * is replaced. They take company and customer from the sale record itself, while
 * MontarDadosPromissoria reads both from the local tables.
 */
#include "report.escpos.promissoria.h"

#include "formatacao.h"
#include "report.escpos.h"
#include "registro.local.h"

namespace {

void Titulo(TLinhasCupom& l, TJsonObject venda, const char* titulo) {
  CabecalhoEmpresa(l, ObjetoDe(venda, "empresa"));
  l.Add("</fn>");
  TituloCupom(l, titulo);
  l.Add("</fn>");
  l.Add("</ce><n> Documento Gerencial</N>");
  l.Add("</linha_simples>");
}

}  // namespace

void MontarPromissoria(TJsonObject venda, std::string& texto) {
  TJsonObject cliente = ObjetoDe(venda, "cliente");
  TJsonObject empresa = ObjetoDe(venda, "empresa");
  TLinhasCupom l;
  Titulo(l, venda, "*** P R O M I S S O R I A ***");
  LinhaTextoEValor(l, "OPERAÇÃO: VENDA", "Emissão:" + ComoDataLocal(TextoDe(venda, "data_emissao")));
  l.Add("</linha_simples>");
  BlocoCliente(l, cliente, TVarianteCliente::Promissoria);
  l.Add("</linha_simples>");
  TabelaParcelas(l, ListaDe(venda, "desdobramento"));
  l.Add("</linha_simples>");
  // One sentence runs through this paragraph, the company name and the next paragraph, so the
  // three must stay together and in this order.
  ParagrafoCentrado(l, {"Reconheço(emos) a exatidão desta duplicata",
                        "de venda mercantil, na importancia acima, que ", " pagarei a empresa: "});
  l.Add("<c></ce>" + TextoDe(empresa, "empresa") + "</c>");
  ParagrafoCentrado(l, {"ou a sua ordem na praça e vencimentos indicados."});
  l.Add("</pular_linhas>");
  l.Add("</ce><n>----------------------------</N>");
  l.Add("</ce><c>(" + TextoDe(cliente, "id") + ")" + TextoDe(cliente, "nome") + "</c>");
  RodapeComum(l);
  texto = l.Texto();
}

void MontarContraVale(TJsonObject venda, std::string& texto) {
  const int cols = ColunasCupom();
  TJsonObject vale = ObjetoDe(venda, "valeCredito");
  TLinhasCupom l;
  Titulo(l, venda, "*** C O N T R A - V A L E ***");
  // The date is the voucher's own, under dataemissao; the sale's key is spelled data_emissao.
  l.Add("</fn><ae>" + Colunas({{"Emissão:" + ComoDataLocal(TextoDe(vale, "dataemissao")), cols}}) + "</ae>");
  l.Add("</linha_simples>");
  BlocoCliente(l, ObjetoDe(venda, "cliente"), TVarianteCliente::Promissoria);
  l.Add("</linha_simples>");
  l.Add("</fn><ae>Codigo: " + TextoDe(vale, "codigooff") + "</ae>");
  l.Add("</fn><ae>Valor: " + ComoDinheiro(NumeroDe(vale, "valor")) + "</ae>");
  l.Add("</pular_linhas>");
  // Trimmed because Code 128 encodes blanks as characters, and a scan would then return them with
  // the code.
  l.Add("<code128>" + Trim(TextoDe(vale, "codigooff")) + "</code128>");
  RodapeComum(l);
  texto = l.Texto();
}

TJsonObject MontarDadosPromissoria(TJsonObject venda) {
  TJsonObject dados;
  dados.Put("itens", TJsonArray::Parse(ListaDe(venda, "desdobramento").Stringify()));
  dados.Put("empresa", LerRegistroLocal("select * from empresa where id = :id", TextoDe(venda, "empresa_id")));
  std::string clienteId = TextoDe(venda, "cliente_id");
  TJsonObject cliente = LerRegistroLocal("select * from pessoas where id = :id", clienteId);
  TJsonObject endereco = LerRegistroLocal("select * from pessoas_endereco where pessoa_id = :id", clienteId);
  // Copying by name instead of merging the rows leaves the customer's id and other columns as they
  // were read.
  for (const char* chave : {"endereco", "numero", "complemento", "bairro", "cidade", "uf", "cep"})
    cliente.Put(chave, TextoDe(endereco, chave));
  dados.Put("cliente", cliente);
  return dados;
}
