// A broken or hostile back end on loopback against the real request,
// download, login and sync routines: nesting bombs, endless bodies and gzip
// bombs end in a clean failure with nothing written and memory bounded.
#include <httplib.h>

#include <filesystem>

#include "funcoes.h"
#include "model.atualizacao.h"
#include "model.login.h"
#include "model.request.http.h"
#include "servidor_hostil.h"
#include "talmera_pdv.sessao.h"
#include "test_sinc_base.h"

namespace fs = std::filesystem;

namespace {

const char* const kDownload = "general/pdv/{token}/download";

// 300,000 nested arrays: a few hundred bytes once compressed.
std::string BombaDeAninhamento() { return "{\"a\":" + std::string(300000, '[') + std::string(300000, ']') + "}"; }

class HostilRespostas : public TSincTeste {
 protected:
  // conf.ini with every API root and the file host on the hostile server.
  void ApontarPara(const TServidorHostil& hostil, const std::string& limites = "") {
    // Port 1 on loopback stands in for production, so a request that strays there stays on this
    // machine. The limits go under [servidor], each ending in its own line break.
    banco->Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\ntempo_total=20\n" + limites +
                                            LinhasServidorLocal(*servidor, hostil.Url()) + SecaoTerminal(terminal));
  }
};

}  // namespace

TEST_F(HostilRespostas, AninhamentoProfundoEmTokenVersaoEPacote) {
  const std::string bomba = CompactarGzip(BombaDeAninhamento());
  // About 600,000 brackets shrink to under 1,000 bytes, so a cap on the received size would not
  // stop this reply.
  ASSERT_LT(bomba.size(), 1000u);
  TServidorHostil hostil([&](const httplib::Request&, httplib::Response& res) { TServidorHostil::Gzip(res, BombaDeAninhamento()); });
  ApontarPara(hostil);

  EXPECT_EQ(ObterTokenJWT(), "");
  std::string versao = "nao lida";
  EXPECT_FALSE(ConsultarVersao(versao));
  bool atualizou = false;
  std::string atual = kVersaoPrograma;
  // The callback only records that it was called. An unreadable version reply must not lead to an
  // update.
  EXPECT_FALSE(VerificarVersao(atual, [&] { return atualizou = true; }));
  EXPECT_FALSE(atualizou);
  EXPECT_NE(Log().find("aninhamento"), std::string::npos);

  // The package, from the real back end with the bomb injected.
  EscreverConf();
  // Needs the normal configuration restored and no fault set, as it runs against the real replies.
  // The bomb is injected after it.
  PrimeiraSincronizacao();
  devserver::TFalha f;
  f.rota = kDownload;
  f.status = 200;
  f.corpo = bomba;  // gzip without its header, as packages come
  f.tipoConteudo = "application/octet-stream";
  servidor->DefinirFalha(f);
  auto s = NovaSinc();
  EXPECT_FALSE(s->Baixar());
  EXPECT_TRUE(status.Contem("Pacote de dados inválido recebido do servidor"));
  // A refused package must leave no protocol behind.
  EXPECT_EQ(s->Protocolo(), "");
}

TEST_F(HostilRespostas, RespostaSemFimParaNoLimite) {
  // Atomic because the server counts on its own thread while the test reads the total.
  auto enviados = std::make_shared<std::atomic<int64_t>>(0);
  TServidorHostil hostil([&](const httplib::Request&, httplib::Response& res) { TServidorHostil::SemFim(res, enviados); });
  ApontarPara(hostil, "limite_resposta_mb=1\n");
  TRequisicao r;
  r.UrlBase = GetURLBase(5);
  r.Metodo = "get";
  r.Endpoint = "general/pdv/app/version";
  EXPECT_FALSE(r.Executar());
  EXPECT_NE(r.Resposta.Text().find("acima do limite"), std::string::npos);
  // The body can reach 1 MB before the stop, so a text this short shows that the message took its
  // place.
  EXPECT_LE(r.Resposta.Text().size(), 1000u);
  // 64 MB leaves room for data already buffered in the sockets beyond the 1 MB cap, yet still
  // proves that the transfer was cut.
  EXPECT_LT(enviados->load(), 64 << 20);
}

TEST_F(HostilRespostas, BombaGzipParaNoLimiteDescompactado) {
  const std::string enorme = "{\"a\":\"" + std::string(64 << 20, ' ') + "\"}";
  const std::string bomba = CompactarGzip(enorme);
  // Under 200 KB compressed and 64 MB unpacked: with a 1 MB cap, only counting the unpacked bytes
  // stops it.
  ASSERT_LT(bomba.size(), 200u * 1024);
  struct Caso {
    const char* nome;
    bool comCabecalho;
  } casos[] = {{"com Content-Encoding", true}, {"sem Content-Encoding, gzip forçado", false}};
  TServidorHostil hostil([&](const httplib::Request& req, httplib::Response& res) {
    // The request header picks the kind of reply, so one server covers both cases: gzip announced
    // by Content-Encoding, and gzip the client has to unpack without being told.
    TServidorHostil::Gzip(res, enorme, req.has_header("X-Com-Cabecalho"));
  });
  ApontarPara(hostil, "limite_resposta_mb=1\n");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TRequisicao r;
    r.UrlBase = hostil.Url() + "/";
    r.Metodo = "get";
    if (c.comCabecalho) r.AdicionarHeader("X-Com-Cabecalho", "1");
    EXPECT_FALSE(r.Executar(true, true));
    EXPECT_NE(r.Resposta.Text().find("acima do limite"), std::string::npos);
  }
  std::string texto;
  // The same data given straight to the unpacker with a cap of 1,048,576 bytes. The output must
  // end up empty, not hold the part that fit.
  EXPECT_FALSE(TRequisicao::Descompactar(bomba, texto, nullptr, 1 << 20));
  EXPECT_TRUE(texto.empty());
}

TEST_F(HostilRespostas, ScriptDeCargaAcimaDoLimiteNaoEGravado) {
  // One statement and then 8 MB of dashes, which SQL reads as a comment. Cut at the 2 MB cap it
  // would still look like a valid script, so the file must not exist at all.
  const std::string script = "insert into x values(1);\n" + std::string(8 << 20, '-');
  banco->Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\nlimite_pacote_mb=2\n" +
                                          LinhasServidorLocal(*servidor) + SecaoTerminal(terminal));
  devserver::TFalha f;
  f.rota = kDownload;
  f.status = 200;
  f.corpo = CompactarGzip(script);
  f.tipoConteudo = "application/octet-stream";
  servidor->DefinirFalha(f);
  auto s = NovaSinc();
  EXPECT_FALSE(s->Baixar());
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("script.db")));
}

TEST_F(HostilRespostas, DownloadsSemFimParamNoLimiteDoTipo) {
  auto enviados = std::make_shared<std::atomic<int64_t>>(0);
  TServidorHostil hostil([&](const httplib::Request&, httplib::Response& res) { TServidorHostil::SemFim(res, enviados); });
  // The update limit differs from the others, so a routine using the wrong type's limit would
  // show.
  ApontarPara(hostil, "limite_apoio_mb=1\nlimite_imagem_mb=1\nlimite_atualizacao_mb=2\nlimite_resposta_mb=1\n");
  struct Caso {
    TLimite limite;
    int64_t bytes;
  } casos[] = {{TLimite::Apoio, 1 << 20}, {TLimite::Imagem, 1 << 20}, {TLimite::Atualizacao, 2 << 20}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.bytes);
    // Confirms that the setting was read before the download relies on it.
    EXPECT_EQ(LimiteBytes(c.limite), c.bytes);
    *enviados = 0;
    TResultadoDownload r = BaixarParaArquivo(hostil.Url() + "/arquivo", banco->Pasta().Arquivo("destino"), {}, nullptr, c.limite);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Erro.find("limite"), std::string::npos) << r.Erro;
    EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("destino")));
    // Besides the destination, the partial file used while downloading must be gone as well.
    EXPECT_TRUE(SemTemporarios());
    EXPECT_LT(enviados->load(), 64 << 20);
  }
  std::string texto;
  EXPECT_FALSE(BaixarTexto(hostil.Url() + "/assinatura", texto).Ok);
  EXPECT_TRUE(texto.empty());

  // The support files and the background picture go through the same caps.
  BaixarArquivosApoio({{"biblioteca.zip", banco->Pasta().Arquivo("biblioteca.zip"), true}});
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("biblioteca.zip")));
  EXPECT_FALSE(BaixarImagemFundo());
  EXPECT_FALSE(fs::exists(banco->Pasta().Arquivo("bg.png")));
}

TEST_F(HostilRespostas, MilharesDeTabelasDesconhecidasPedemPoucasDefinicoes) {
  PrimeiraSincronizacao();
  std::string corpo = R"({"registro":5,"protocolo":"p1","resultado":{"produtos_grupos":[{"id":870,"descricao":"G"}])";
  // Each unknown table is empty but still has a name to look up, so without a cap one reply would
  // cause 80,000 requests.
  for (int i = 0; i < 80000; ++i) corpo += ",\"desconhecida_" + std::to_string(i) + "\":[]";
  corpo += "}}";
  devserver::TFalha f;
  f.rota = kDownload;
  f.status = 200;
  f.corpo = corpo;
  servidor->DefinirFalha(f);
  auto s = NovaSinc();
  for (int passo = 1; passo <= 2; ++passo) {
    SCOPED_TRACE(passo);
    Passo(*s);
    // The count is cumulative: after step 2 it must be exactly twice the allowance, so each step
    // spends its own and no more.
    EXPECT_EQ(servidor->Contar("general/pdv/table/ddl"), passo * TSincDownload::kDefinicoesPorPasso);
    EXPECT_TRUE(s->TabelaFaltando());
  }
  EXPECT_EQ(Valor("select descricao from produtos_grupos where id = 870"), "G");  // the known tables go in
  const std::string log = Log("log_request");
  size_t linhas = 0;
  for (size_t p = log.find("Tabela inexistente"); p != std::string::npos; p = log.find("Tabela inexistente", p + 1)) ++linhas;
  // Each step may log one line per definition requested, plus one that sums up the rest.
  EXPECT_LE(linhas, 2u * (TSincDownload::kDefinicoesPorPasso + 1));
  // 80,000 less 79,980 leaves 20 tables outside the summary line.
  EXPECT_NE(log.find("Tabela inexistente: mais 79980 tabelas"), std::string::npos);
}
