// The product tables as the first synchronisation creates them (the
// server's definitions through TConexao::CriarTabela, so with the
// terminal's own columns and indexes), the terminal and company rows the
// session's masks and getters read, and a small catalogue:
//
// price tables 1 VAREJO (the terminal's) and 2 ATACADO; terminal storage 1;
// 100 CAMISA POLO AZUL in three variants (TAM P/M/G, COR AZUL; grades 11-13),
// 101 AÇÚCAR CRISTAL 1KG (brand UNIÃO), 102 COPO D'AGUA 300ML,
// 103 DESCONTO 10% OFF and 104 DESCONTO 100 OFF, 105 CABO_USB and
// 106 CABO-USB, 107 CAMISA LISTRADA AZUL priced only in ATACADO,
// 108 CAMISA AZUL INATIVA (inactive), 109 BERMUDA JEANS in two sizes of a
// one-dimension grade (TAM P/M; grades 21-22), 110 BONE BRANCO without
// grade, 111 MEIA SOQUETE priced 0 in the kit; and kit 200 KIT VERAO
// (camisa, bermuda and bone, prices inside the kit 50, 40 and 15).
#ifndef TESTS_SUPPORT_LOJA_PRODUTOS_H
#define TESTS_SUPPORT_LOJA_PRODUTOS_H

#include <string>

class TConexao;

// Creates the product, price, grade, kit, brand, unit and NCM tables.
void CriarTabelasProdutos(TConexao& conexao);
// Creates the terminal and company tables with their rows (storage and
// price table as given, unit prices with 2 decimals, quantities with 3,
// currency "R$").
void CriarTerminalProdutos(TConexao& conexao, int armazenamentoId = 1, int tabelaPrecoId = 1);
// The tables, the terminal and the catalogue above.
void CriarLojaProdutos(TConexao& conexao);

#endif
