// A process closing sales in a loop, killed with SIGKILL at random moments:
// after each kill every sale is either still a whole draft or queued exactly
// once with nothing of it left locally; never half-written, never twice.
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "processo.h"
#include "venda_fixture.h"

using namespace std::chrono_literals;

namespace {

class FechamentoProcesso : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    AbrirCaixa();
  }

  // Sales of the queue rows written since the last call.
  void LerFila() {
    TConexao c;
    c.Query.SQL.Add("select id, json from sincronizacao where id > :ultimo order by id");
    c.Query.ParamByName(":ultimo") = ultimaFila_;
    c.Query.Open();
    for (; !c.Query.Eof(); c.Query.Next()) {
      ultimaFila_ = c.Query.FieldByName("id").AsInteger();
      TJsonObject linha = TJsonObject::Parse(c.Query.FieldByName("json").AsString());
      if (linha.Contem("venda")) ++naFila_[linha.O("venda").Ler("hibrido_id").AsString()];
    }
  }

  // Every sale whole in exactly one place; the number of drafts left.
  int Conferir() {
    LerFila();
    int rascunhos = 0;
    for (const auto& h : vendas_) {
      int filas = naFila_.count(h) ? naFila_[h] : 0;
      std::string local = Valor("select (select count(*) from vendas where hibrido_id = " + h +
                                " and status = 'rascunho' and data_saida is null) || '/' ||"
                                " (select count(*) from venda_itens where hibrido_venda_id = " + h +
                                ") || '/' || (select count(*) from financeiro where origem_id = '" + h +
                                "') || '/' || (select count(*) from financeiro_baixa where venda_id = '" + h +
                                "') || '/' || (select count(*) from financeiro_liquidacao where venda_id = '" + h + "')");
      if (filas == 0) {
        EXPECT_EQ(local, "1/2/0/0/0") << "venda " << h << " nem rascunho inteiro nem na fila";
        ++rascunhos;
      } else {
        EXPECT_EQ(filas, 1) << "venda " << h << " na fila mais de uma vez";
        EXPECT_EQ(local, "0/0/0/0/0") << "venda " << h << " na fila com restos locais";
      }
    }
    return rascunhos;
  }

  void Criar(int n) {
    for (int i = 0; i < n; ++i) vendas_.insert(NovaVenda({10, 20.5}));
  }

  std::set<std::string> vendas_;
  std::map<std::string, int> naFila_;
  int64_t ultimaFila_ = 0;
};

}  // namespace

TEST_F(FechamentoProcesso, MortoAQualquerMomentoNuncaGravaMeiaVendaNemDuasVezes) {
  const std::string pasta = banco->Pasta().Caminho();
  unsigned semente = std::random_device{}();
  std::mt19937 sorteio(semente);
  std::uniform_int_distribution<int> espera(5, 90);
  Criar(40);
  int mortes = 0;
  for (; mortes < 200 && !HasFailure(); ++mortes) {
    if (Conferir() < 10) Criar(30);
    TProcesso filho(PDV_FECHAMENTO_PROCESSO, {pasta}, pasta);
    std::this_thread::sleep_for(std::chrono::milliseconds(espera(sorteio)));
    filho.Matar(9);
    filho.Esperar(5s);
  }
  int rascunhos = Conferir();
  int enfileiradas = static_cast<int>(vendas_.size()) - rascunhos;
  std::printf("semente %u: %d mortes, %zu vendas, %d enfileiradas uma vez, %d rascunhos inteiros\n", semente, mortes,
              vendas_.size(), enfileiradas, rascunhos);
  EXPECT_EQ(mortes, 200);
  EXPECT_GT(enfileiradas, 0);
  // The last drafts close once the process may run to the end.
  TProcesso filho(PDV_FECHAMENTO_PROCESSO, {pasta}, pasta);
  EXPECT_TRUE(EsperarAte([&] { return Valor("select count(*) from vendas where status = 'rascunho'") == "0"; }, 30s));
  filho.Matar(9);
  filho.Esperar(5s);
  EXPECT_EQ(Conferir(), 0);
}
