// The price checker's rules: which keys make up the code, the statement
// that finds the product by id or by one of its three barcodes in the
// terminal's price table (the code always a bound value), and what the
// screen shows for a code.
#ifndef SALE_MODEL_PRODUTOS_CONSULTA_H
#define SALE_MODEL_PRODUTOS_CONSULTA_H

#include <string>

class TSQLQuery;

inline constexpr const char* kMsgProdutoNaoEncontrado = "Produto não encontrado";

// Codes shorter than this are also tried as a product id.
inline constexpr size_t kTamanhoMinimoSoGtin = 8;

// Letters A-Z and a-z, digits, "*" and ",".
bool CaractereCodigoConsultaPreco(char c);

// Products by id (codes shorter than kTamanhoMinimoSoGtin only) or by gtin,
// gtin_interno or gtin_grade, with their price in the table, inactive ones
// included; the first by description. Columns produto_id, descricao, gtin,
// referencia, ativo, medida_descricao, n_colecao, unidade_medida_id, valor,
// n_tabela.
void MontarConsultaPreco(TSQLQuery& q, const std::string& codigo, int tabelaPrecoId);

struct TResultadoConsultaPreco {
  bool Encontrado = false;
  std::string Descricao;  // kMsgProdutoNaoEncontrado when not found
  std::string Preco;      // with the totals mask and the currency; empty when not found
};

// Looks the code up in the terminal's price table (which may ask the
// operator for one). Database errors pass to the caller.
TResultadoConsultaPreco ConsultarPreco(const std::string& codigo);

#endif
