// Several terminals at once: the server answers each request whole and
// keeps its store consistent.
#include <atomic>
#include <thread>

#include "servidor_teste.h"

using devserver::json;

namespace {

class ConcorrenciaServidor : public TServidorTeste {};

TEST_F(ConcorrenciaServidor, TerminaisEmParalelo) {
  const int kThreads = 6, kEnvios = 10;
  // The threads only count failures here, and the checks run in the main thread after the joins.
  std::atomic<int> falhas{0};
  std::vector<std::thread> fios;
  for (int t = 0; t < kThreads; ++t) {
    fios.emplace_back([&, t] {
      const devserver::TTerminal& pdv = t % 2 ? pdv2_ : pdv1_;
      // Each thread has its own client, because sharing the fixture's would make the requests wait
      // for one another.
      httplib::Client c(Srv().UrlBase());
      auto r = c.Get("/api/pdv/auth/token", CabecalhosLogin("caixa", "caixa123", &pdv));
      if (!r || r->status != 200) {
        ++falhas;
        return;
      }
      std::string jwt = json::parse(r->body)["jwt_token"];
      for (int i = 0; i < kEnvios; ++i) {
        // The ranges do not overlap: thread 2 sends 201 to 210. This holds while kEnvios is at
        // most 100.
        std::string caixa = R"({"caixa":{"hibrido_id":)" + std::to_string(t * 100 + i + 1) + R"(,"status":"A"}})";
        auto e = c.Post("/api/v1/cadastro/hibrido/send-json",
                        {{"token-pdv", pdv.token}, {"empresa-id", "1"}, {"usuario-id", "2"}}, caixa, "application/json");
        // Downloads run between the other threads' writes, so reading and writing the store
        // overlap.
        auto d = c.Get("/api/pdv/general/pdv/" + pdv.token + "/download", ComBearer(jwt));
        if (!e || e->status != 200 || !d || d->status != 200) ++falhas;
      }
    });
  }
  for (auto& f : fios) f.join();
  EXPECT_EQ(falhas.load(), 0);
  EXPECT_EQ(Srv().Registros("caixa").size(), size_t(kThreads * kEnvios));
  // 6 threads with 10 records each must give 60 different ids. A lost record or a shared id would
  // lower the count.
  EXPECT_EQ(Srv().Consultar("select count(distinct id) from financeiro_caixa"), std::to_string(kThreads * kEnvios));
  EXPECT_EQ(Srv().Contar("hibrido/send-json"), kThreads * kEnvios);
}

}  // namespace
