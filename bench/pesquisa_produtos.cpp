// The product search's two-word description filter ("camisa azul") on the
// terminal's real database: the stand-in back end's generated catalogue
// (products in sizes and colours, brands, units, prices), taken by a real
// first synchronisation (tables from the server's definitions, the first
// load's script, the search index and the planner's statistics as the
// terminal makes them; the benchmark runs no ANALYZE of its own). Each run
// builds the statement, runs it and reads every row, as the search screen
// does; the median of the runs is reported beside the same search without
// the full-text index, with the query plan SQLite chose.
//
//   bench_pesquisa_produtos [produtos ...]   (default: 100000 and 375000,
//   about 266,000 and 1,000,000 produtos rows)
//
// Goals: median <= 10 ms at 100,000 products; <= 50 ms at 1,000,000 rows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "banco_teste.h"
#include "bench_apoio.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.produtos.pesquisa.h"
#include "model.sinc.down.h"
#include "servidor_local.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

namespace {

using Relogio_ = std::chrono::steady_clock;
// Odd, so that Mediana's element v[31 / 2], index 15 after sorting, has 15 timings on either side.
constexpr int kExecucoes = 31;

// The median time of building, running and reading the search.
double MedianaPesquisa(TConexao& conexao, const TFiltroProdutos& filtro, bool comIndice, int& encontrados) {
  std::vector<double> tempos;
  for (int i = 0; i < kExecucoes; ++i) {
    auto inicio = Relogio_::now();
    if (comIndice) {
      int tabela = 1;
      PesquisarProdutos(conexao, filtro, tabela);
    } else {
      MontarPesquisaProdutos(conexao.Query, filtro, 1, false);
      conexao.Query.Open();
    }
    encontrados = conexao.Query.RecordCount();
    tempos.push_back(std::chrono::duration<double, std::milli>(Relogio_::now() - inicio).count());
  }
  return Mediana(tempos);
}

bool Rodar(int produtos) {
  auto inicio = Relogio_::now();
  devserver::TOpcoes opcoes;
  opcoes.produtosCatalogo = produtos;
  devserver::TServidor servidor(opcoes);
  servidor.Iniciar();
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  banco.Pasta().Escrever("conf.ini", "[servidor]\ntempo_total=600\ntempo_parado=600\n" + LinhasServidorLocal(servidor) +
                                         SecaoTerminal(servidor.Terminais().at(0)));
  ModoTeste = true;
  { TConexao c; }
  Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  Sessao->SetLogado(false);
  if (!CriarTabelasServidor()) {
    std::printf("FALHOU: tabelas do servidor\n");
    return false;
  }
  TSincDownload sinc(servidor.Terminais().at(0).token, [](const std::string&, bool) {});
  sinc.ExecutarPasso();
  // Logged in, the first package brings the terminal's own settings.
  banco.Executar("update zub_pdv set primeira_sinc = 'N'");
  Sessao->SetLogado(true);
  for (int i = 0; i < 3; ++i) {
    SincronizacaoPendente = true;
    sinc.ExecutarPasso();
  }
  banco.Executar("update zub_pdv set tabela_preco_id = 1 where coalesce(tabela_preco_id, 0) = 0");
  for (const auto& t : dialogos.Textos()) std::printf("mensagem: %s\n", t.c_str());
  std::printf("armazenamento %s, tabela %s\n", banco.Valor("select produtos_armazenamento_id from zub_pdv").c_str(),
              banco.Valor("select tabela_preco_id from zub_pdv").c_str());
  const std::string linhas = banco.Valor("select count(*) from produtos");
  std::printf("\n%d produtos gerados: %s linhas de produtos após a primeira sincronização (%.0f s)\n", produtos,
              linhas.c_str(), std::chrono::duration<double>(Relogio_::now() - inicio).count());

  TConexao conexao;
  struct Caso {
    const char* texto;
    double meta;
  } casos[] = {{"camisa azul", produtos <= 100000 ? 10.0 : 50.0}, {"calça jeans", produtos <= 100000 ? 10.0 : 50.0}};
  bool ok = true;
  for (const Caso& c : casos) {
    TFiltroProdutos filtro;
    filtro.Descricao = c.texto;
    int comIndice = 0, semIndice = 0;
    const double com = MedianaPesquisa(conexao, filtro, true, comIndice);
    const double sem = MedianaPesquisa(conexao, filtro, false, semIndice);
    std::printf("\"%s\": %d linhas; mediana %.1f ms com o índice de texto (meta <= %.0f ms)%s, %.1f ms sem ele%s\n",
                c.texto, comIndice, com, c.meta, com <= c.meta ? "" : "  ACIMA DA META", sem,
                comIndice == semIndice ? "" : "  LINHAS DIFERENTES");
    ok = ok && com <= c.meta && comIndice == semIndice;
  }
  TFiltroProdutos filtro;
  filtro.Descricao = "camisa azul";
  MontarPesquisaProdutos(conexao.Query, filtro, 1, true);
  std::printf("plano de \"camisa azul\":\n");
  ImprimirPlano(conexao.Query);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> tamanhos;
  for (int i = 1; i < argc; ++i) tamanhos.push_back(std::atoi(argv[i]));
  if (tamanhos.empty()) tamanhos = {100000, 375000};
  bool ok = true;
  for (int n : tamanhos) {
    try {
      ok = Rodar(n) && ok;
    } catch (const std::exception& e) {
      std::printf("FALHOU: %s\n", e.what());
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
