// Closes sales in a loop in a process of its own, so that a test can kill
// it at any moment: every draft sale of the folder's database is closed in
// cash, one after the other, until there is none left; then it waits to be
// killed.
//
//   pdv_fechamento_processo <pasta>
//
// The folder holds conf.ini and tabela/zub.db after a first synchronisation.
#include <chrono>
#include <string>
#include <thread>

#include "funcoes.h"
#include "model.fechamento.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

std::string ProximaVenda() {
  TConexao c;
  c.Query.SQL.Add("select hibrido_id from vendas where status = 'rascunho' order by hibrido_id limit 1");
  c.Query.Open();
  return c.Query.IsEmpty() ? "" : c.Query.FieldByName("hibrido_id").AsString();
}

double TotalItens(const std::string& venda) {
  TConexao c;
  c.Query.SQL.Add("select coalesce(sum(valor), 0) as total from venda_itens where hibrido_venda_id = :id");
  c.Query.ParamByName(":id") = venda;
  c.Query.Open();
  return c.Query.FieldByName("total").AsFloat();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  const std::string pasta = argv[1];
  DefinirPastaExecutavel(pasta);
  Tdm modulo(pasta);
  dm = &modulo;
  TSessao sessao;
  Sessao = &sessao;
  { TConexao c; }
  sessao.SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  for (;;) {
    std::string venda = ProximaVenda();
    if (venda.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    TFechamento f;
    f.VendaId = std::stoll(venda);
    f.TotalSemPromocao = TotalItens(venda);
    f.Carregar();
    f.AvancarParaPagamento();
    f.Pagamento.RegistrarDinheiro(f.TotalSemPromocao + 10, 1, "Real");
    f.ConfirmarPagamento();
    f.Concluir();
  }
}
