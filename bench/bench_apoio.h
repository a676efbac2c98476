// Pieces the benchmarks share: the median of timings, the plan of a built
// query, and a draft sale of many items.
#ifndef BENCH_BENCH_APOIO_H
#define BENCH_BENCH_APOIO_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "sqlquery.h"

inline double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs "explain query plan" of the statement built in q, with its bound
// values, and prints the plan's lines.
inline void ImprimirPlano(TSQLQuery& q) {
  std::vector<std::string> linhas = q.SQL.Linhas();
  q.SQL.Clear();
  q.SQL.Add("explain query plan");
  for (const auto& l : linhas) q.SQL.Add(l);
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) std::printf("  %s\n", q.FieldByName("detail").AsString().c_str());
}

// A draft sale (series 3, that document number) of itens rows at 2,50 with a
// cost of 1,20, every tenth promotional; returns its local id.
inline std::string NovaVendaRascunho(TBancoTeste& banco, int documento, int itens) {
  banco.Executar("insert into vendas (id, cliente_id, vendedor_id, operador_id, pdv_id, empresa_id, serie_id, documento, "
                 "prazo_id, modalidade_id, canal_venda_id, coi_id, tabela_id, data_emissao, status, entrada_saida, "
                 "modelo_conversao_id) values (" +
                 std::to_string(documento) + ", 2, 4, 2, 1, 1, 3, " + std::to_string(documento) +
                 ", 1, 1, 1, 1, 1, '2026-03-01T12:00:00.000Z', 'rascunho', 'S', 0)");
  std::string h = banco.Valor("select max(hibrido_id) from vendas");
  std::string sql = "insert into venda_itens (hibrido_venda_id, produto_id, quantidade, valor_unitario, valor, "
                    "vl_produtos, valor_final, vl_desconto, status, promocional, custo_unitario, descricao) values ";
  for (int i = 0; i < itens; ++i)
    sql += std::string(i ? "," : "") + "(" + h + ", " + std::to_string(1 + i % 7) +
           ", 1, 2.5, 2.5, 2.5, 2.5, 0, 'rascunho', '" + (i % 10 ? "false" : "true") + "', 1.2, 'ITEM DE TESTE " +
           std::to_string(i) + "')";
  banco.Executar(sql);
  return h;
}

#endif
