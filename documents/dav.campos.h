// What the DAV page layouts print, worked out from the sale report record
// (RelatorioVenda) without any drawing: the heading lines, one row of column
// values per item, the gross total in Currency, the totals as money and the
// notes memo. The matrix and the mirrored layout differ in a few texts,
// chosen by the layout argument.
#ifndef DOCUMENTS_DAV_CAMPOS_H
#define DOCUMENTS_DAV_CAMPOS_H

#include <string>
#include <vector>

#include "formatacao.h"
#include "jsonpack.h"

enum class TLayoutDav { Matricial, Espelhado };

// One detail row, in the order of the column heads.
struct TItemDav {
  std::string codigo, quantidade, unidade, descricao;
  std::string semDesconto, aliquota, valorUnitario, subTotal;  // 0 formatted when values are hidden
};

struct TDadosDav {
  // Company and document.
  std::string modeloDocumento;  // n_modelo_documento (matrix heading)
  std::string fantasia;
  std::string enderecoEmpresa;  // matrix: endereco,numero,bairro; mirrored: the same + " " + telefone
  std::string telefoneEmpresa;
  std::string numero;           // matrix "DAV:003000000042"; mirrored "DAV:  003/42"
  std::string data;             // "Data: " + the emission as local "dd-mm-yyyy hh:mm"
  std::string vendedor;         // "Vendedor: " + vendedor_id + " " + n_vendedor
  // Customer.
  std::string nome, endereco, cidade, telefone;  // mirrored: telefone is part of cidade
  std::vector<TItemDav> itens;
  Currency totalBruto = 0;  // quantidade × valor_unitario per item, rounded to the totals decimals
  // Totals as money.
  std::string semDesconto, desconto, frete, outros, entrada, totalNota, pagar;
  std::vector<std::string> observacoes;  // the notes memo, line by line
};

// A budget ("ORC"): the layouts ask whether to show the unit values.
bool DavEhOrcamento(TJsonObject venda);
// Whether the layout shows the unit values: yes, unless a budget's
// question "Imprimir Valores Unitario?" is answered No.
bool MostrarValoresUnitarios(TJsonObject venda);
TDadosDav MontarDadosDav(TJsonObject venda, TLayoutDav layout, bool mostrarValores);

// The emission in local time, "dd-mm-yyyy hh:mm"; "" when missing or unreadable.
std::string EmissaoDav(const std::string& dataEmissao);

#endif
