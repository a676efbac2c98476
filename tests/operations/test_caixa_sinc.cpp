// The synchronisation and a till closed at the terminal while the server
// still had it open.
#include <gtest/gtest.h>

#include "../core/test_sinc_base.h"

namespace {

class CaixaSinc : public TSincTeste {
 protected:
  void Enfileirar(const std::string& json) {
    TSQLQuery q(dm->Conector());
    q.SQL.Add("insert into sincronizacao(json) values (:j)");
    q.ParamByName(":j") = json;
    q.ExecSQL();
  }
};

}  // namespace

// Closed offline: the package that still says "A" leaves it closed, and
// the queued closing, once accepted, removes it.
TEST_F(CaixaSinc, PacoteAntigoNaoReabreCaixaFechado) {
  PrimeiraSincronizacao();
  auto s = NovaSinc();
  Esvaziar(*s);
  banco->Executar(
      "insert into financeiro_caixa (hibrido_id, id, status, pdv_id, operador_id, empresa_id) values"
      " (1, null, 'A', 1, 2, 1)");
  // The opening goes up; the server's copy (open) comes down in the next package.
  Enfileirar(R"({"caixa":{"hibrido_id":1,"id":null,"status":"A","pdv_id":1,"operador_id":2,"empresa_id":1}})");
  s->ExecutarPasso();
  std::string id = servidor->Consultar("select id from financeiro_caixa where hibrido_id = 1");
  ASSERT_FALSE(id.empty());
  // Closed here before that package is read, with the closing in the queue.
  banco->Executar("update financeiro_caixa set status = 'F'");
  devserver::TFalha f;
  f.rota = "hibrido/send-json";
  f.status = 500;
  f.corpo = "fora";
  servidor->DefinirFalha(f);
  Enfileirar(R"({"caixa":{"hibrido_id":1,"id":)" + id + R"(,"status":"F","pdv_id":1,"operador_id":2}})");
  Passo(*s);
  EXPECT_EQ(banco->Valor("select status from financeiro_caixa where hibrido_id = 1"), "F");
  EXPECT_EQ(banco->Contar("sincronizacao"), 1);

  servidor->LimparFalhas();
  Passo(*s);
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
  EXPECT_EQ(banco->Contar("financeiro_caixa"), 0);
  EXPECT_EQ(servidor->Consultar("select status from financeiro_caixa where hibrido_id = 1"), "F");
}
