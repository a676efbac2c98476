// A sale report record (RelatorioVenda) for the page-report tests and
// benchmarks: DAV 003/42 of 10/05/2024 14:30 (São Paulo), customer 42, a
// company with its address, items "PRODUTO 001", "PRODUTO 002", ... and
// three open instalments.
#ifndef TESTS_SUPPORT_DAV_EXEMPLO_H
#define TESTS_SUPPORT_DAV_EXEMPLO_H

#include <cstdio>
#include <string>

#include "jsonpack.h"

// Item n (from 1) of the example: "PRODUTO 00n", code 1000 + n.
inline std::string DescricaoItemExemplo(int n) {
  char d[32];
  std::snprintf(d, sizeof d, "PRODUTO %03d", n);
  return d;
}

// With itens 0 the two items of the worked totals: 2 × 12,50 (10 % off) and
// 1 × 9,99, gross 34,99. Otherwise that many items of 1 × 2,50.
inline TJsonObject VendaExemplo(int itens = 0) {
  TJsonObject v = TJsonObject::Parse(R"({
    "empresa": {"fantasia": "Loja Exemplo", "nomeresumido": "LOJA 1", "empresa": "LOJA EXEMPLO LTDA",
                "endereco": "Rua das Flores", "numero": "100", "bairro": "Centro",
                "telefone": "(41) 3333-4444", "cidade": "Curitiba", "uf": "PR"},
    "cliente": {"id": 42, "nome": "Ana Cliente", "endereco": "Rua B", "numero": "12", "bairro": "Batel",
                "cidade": "Curitiba", "uf": "PR", "telefone": "(41) 9999-0001", "fone": "(41) 9999-0002"},
    "cliente_id": 42, "vendedor_id": 5, "n_vendedor": "JOAO VENDEDOR", "empresa_id": 1,
    "serie_id": 3, "documento": 42, "data_emissao": "2024-05-10T17:30:00.000Z",
    "n_modelo_documento": "Documento Auxiliar de Venda", "n_modelo_documento_abreviado": "DAV",
    "n_meio_pagamento": "Crediario", "n_prazo": "30/60/90",
    "total_desconto": 2.5, "total_frete": 1, "total_outras_despesas": 0.5, "total_entrada": 10,
    "total_nota": 33.99, "dados_adicionais": "Entregar no periodo da tarde",
    "dados_crediario": [
      {"parcela": 1, "vencimento": "2024-06-10", "valor": 7.99, "documento": "42"},
      {"parcela": 2, "vencimento": "2024-07-10", "valor": 8, "documento": "42"},
      {"parcela": 3, "vencimento": "2024-08-10", "valor": 8, "documento": "42"}]
  })");
  TJsonArray lista;
  if (itens == 0) {
    lista = TJsonArray::Parse(R"([
      {"produto_id": 101, "descricao": "CAMISETA BRANCA", "quantidade": 2, "valor_unitario": 12.5,
       "valor_final": 11.25, "vl_produtos": 22.5, "aliq_desconto": 10, "medida_descricao": "UN"},
      {"produto_id": 102, "descricao": "MEIA ESPORTIVA", "quantidade": 1, "valor_unitario": 9.99,
       "valor_final": 9.99, "vl_produtos": 9.99, "aliq_desconto": 0, "medida_descricao": "PC"}])");
  } else {
    for (int n = 1; n <= itens; ++n) {
      TJsonObject i = lista.AddObject();
      i.Put("produto_id", 1000 + n);
      i.Put("descricao", DescricaoItemExemplo(n));
      i.Put("quantidade", 1);
      i.Put("valor_unitario", 2.5);
      i.Put("valor_final", 2.5);
      i.Put("vl_produtos", 2.5);
      i.Put("aliq_desconto", 0);
      i.Put("medida_descricao", "UN");
    }
  }
  v.Put("itens", lista);
  return v;
}

#endif
