// Pieces the benchmarks share: the median of timings, the plan of a built
// query, a draft sale of many items, and a terminal in step with the
// stand-in back end.
#ifndef BENCH_BENCH_APOIO_H
#define BENCH_BENCH_APOIO_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.sinc.down.h"
#include "servidor_local.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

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

// The first terminal of the back end on the database's folder, "caixa"
// logged in, after the first load and three more passes of the sync; false
// when the server's table definitions are missing.
inline bool SincronizarTerminal(TBancoTeste& banco, devserver::TServidor& servidor) {
  auto terminal = servidor.Terminais().at(0);
  banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(servidor) + SecaoTerminal(terminal));
  ModoTeste = true;
  { TConexao c; }
  Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  if (!CriarTabelasServidor()) return false;
  TSincDownload sinc(terminal.token, [](const std::string&, bool) {});
  sinc.ExecutarPasso();
  Sessao->SetLogado(true);
  for (int i = 0; i < 3; ++i) {
    SincronizacaoPendente = true;
    sinc.ExecutarPasso();
  }
  Sessao->LimparCache();
  return true;
}
#endif
