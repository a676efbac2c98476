// The sync thread against a thread that records and packs sales through
// TConexao at the same time (run again under ThreadSanitizer).
#include <atomic>
#include <set>
#include <thread>

#include "funcoes.venda.h"
#include "test_sinc_base.h"

using devserver::json;

namespace {

class ConcorrenciaSinc : public TSincTeste {};

// A closed sale with one item, recorded as the sale screen does.
std::string GravarVenda(int n) {
  TConexao c;
  TJsonObject venda;
  venda.Put("id", 1000 + n);
  venda.Put("status", "salva");
  venda.Put("cliente_id", 2);
  venda.Put("serie_id", 3);
  venda.Put("total_nota", 10.5 * n);
  c.Inserir("vendas", venda, true);
  std::string h = venda.Ler("hibrido_id").AsString();
  TJsonObject item;
  item.Put("hibrido_venda_id", h);
  item.Put("produto_id", 1);
  item.Put("quantidade", 1);
  item.Put("valor", 10.5 * n);
  c.Inserir("venda_itens", item);
  return h;
}

}  // namespace

TEST_F(ConcorrenciaSinc, VendasGravadasEnquantoSincroniza) {
  PrimeiraSincronizacao();
  auto s = NovaSinc();
  Esvaziar(*s);

  constexpr int kVendas = 25;
  std::atomic<bool> fim{false};
  std::thread sinc([&] {
    while (!fim) {
      SincronizacaoPendente = true;
      s->ExecutarPasso();
    }
    s->ExecutarPasso();  // what was queued last
  });
  for (int i = 1; i <= kVendas; ++i) {
    servidor->AdicionarLinhas("produtos_preco_venda", json{{"id", 1}, {"produto_id", 1}, {"tabela_id", 1}, {"valor", 20 + i}});
    std::string h = GravarVenda(i);
    EnfileirarVendaSincronizacao(CarregarVendaJSON(std::stoll(h)), std::stoll(h));
    EXPECT_GE(Sessao->GetCasasDecimaisTotalizador(), 2);
    (void)s->Status();
  }
  fim = true;
  sinc.join();

  EXPECT_EQ(Valor("select count(*) from sincronizacao"), "0");
  EXPECT_EQ(Valor("select count(*) from vendas"), "0");
  EXPECT_EQ(Valor("select count(*) from venda_itens"), "0");
  auto recebidas = servidor->Registros("venda");
  std::set<int64_t> ids;
  for (const auto& r : recebidas) ids.insert(r.conteudo["id"].get<int64_t>());
  EXPECT_EQ(recebidas.size(), static_cast<size_t>(kVendas));
  EXPECT_EQ(ids.size(), static_cast<size_t>(kVendas));
  EXPECT_EQ(Valor("select count(*) from produtos_preco_venda where id = 1"), "1");
}

TEST_F(ConcorrenciaSinc, PararComAThreadRodando) {
  PrimeiraSincronizacao();
  auto s = NovaSinc();
  SincronizacaoPendente = true;
  s->Iniciar();
  for (int i = 0; i < 20; ++i) {
    std::string h = GravarVenda(i);
    EnfileirarVendaSincronizacao(CarregarVendaJSON(std::stoll(h)), std::stoll(h));
    (void)s->Status();
    (void)s->Terminou();
  }
  s->Parar();
  EXPECT_TRUE(s->Terminou());
  EXPECT_EQ(status.Ultima().first, "Sincronismo encerrado");
  // Every sale is on the server or still queued, whole. A post stopped after
  // the server stored it stays queued too: its key makes the resend a no-op.
  std::set<int64_t> noServidor;
  for (const auto& r : servidor->Registros("venda")) noServidor.insert(r.conteudo["id"].get<int64_t>());
  EXPECT_EQ(noServidor.size(), servidor->Registros("venda").size()) << "a sale stored twice";
  std::set<int64_t> naFila;
  std::string ids = Valor("select group_concat(json_extract(json, '$.venda.id')) from sincronizacao");
  for (size_t i = 0; i < ids.size();) {
    size_t j = ids.find(',', i);
    if (j == std::string::npos) j = ids.size();
    naFila.insert(std::stoll(ids.substr(i, j - i)));
    i = j + 1;
  }
  for (int n = 0; n < 20; ++n)
    EXPECT_TRUE(noServidor.count(1000 + n) || naFila.count(1000 + n)) << "sale " << 1000 + n << " lost";
}
