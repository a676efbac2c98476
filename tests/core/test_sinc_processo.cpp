// The terminal killed in the middle of a large package import: the
// database stays whole, nothing unstored is confirmed, and the next start
// imports the package once and confirms it. Killed while the package is
// still coming in, it leaves no file of it.
#include "test_sinc_base.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "processo.h"

using devserver::json;

namespace {

constexpr int kLinhas = 30000;

class SincProcesso : public TSincTeste {
 protected:
  std::string Novas() { return Valor("select count(*) from produtos where id >= 100000"); }
  std::string Repetidas() {
    return Valor("select count(*) from (select id, gradeamento_id from produtos group by 1, 2 having count(*) > 1)");
  }
};

}  // namespace

TEST_F(SincProcesso, MortoNoMeioDaImportacaoRetomaNaProximaPartida) {
  PrimeiraSincronizacao();
  {
    auto s = NovaSinc();
    Esvaziar(*s);
  }
  json linhas = json::array();
  for (int i = 0; i < kLinhas; ++i)
    linhas.push_back({{"id", 100000 + i / 3}, {"gradeamento_id", i % 3 + 1},
                      {"descricao", "Produto " + std::to_string(i)}, {"gtin", std::to_string(7890000000000LL + i)},
                      {"ativo", "true"}, {"pesobruto", 0.5}});
  servidor->AdicionarLinhas("produtos", linhas);
  servidor->LimparRecebidas();
  const std::string antes = Valor("select count(*) from produtos");
  dm->Conector().Fechar();  // the child has the file to itself

  const std::string pasta = banco->Pasta().Caminho();
  {
    TProcesso filho(PDV_SINC_PROCESSO, {pasta, "parar", "7000"}, pasta);
    ASSERT_TRUE(EsperarAte([&] { return std::filesystem::exists(pasta + "/meio"); }, std::chrono::seconds(120)))
        << Log() << Log("log_request");
      filho.Matar(9);
    ASSERT_TRUE(filho.Esperar(std::chrono::seconds(10)).has_value());
  }
  EXPECT_EQ(Valor("pragma integrity_check"), "ok");
  const int guardadas = std::stoi(Novas());
  EXPECT_GT(guardadas, 0);  // the blocks committed before the kill stay
  EXPECT_LT(guardadas, kLinhas);
  EXPECT_EQ(Repetidas(), "0");
  EXPECT_EQ(Confirmados(), 0);
  EXPECT_EQ(dm->Conector().ProfundidadeTransacao(), 0);
  EXPECT_TRUE(std::filesystem::exists(pasta + "/pacote.json"));  // the package it was importing
  dm->Conector().Fechar();

  TProcesso filho(PDV_SINC_PROCESSO, {pasta, "completar"}, pasta);
  auto codigo = filho.Esperar(std::chrono::seconds(120));
  ASSERT_TRUE(codigo.has_value());
  EXPECT_EQ(*codigo, 0) << Log() << Log("log_request");
  EXPECT_EQ(Novas(), std::to_string(kLinhas));
  EXPECT_EQ(Valor("select count(*) from produtos"), std::to_string(std::stoi(antes) + kLinhas));
  EXPECT_EQ(Repetidas(), "0");
  EXPECT_EQ(Valor("select descricao from produtos where id = 100001 and gradeamento_id = 2"), "Produto 4");
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_FALSE(std::filesystem::exists(pasta + "/pacote.json"));
  // Nothing is owed any more.
  auto s = NovaSinc();
  status.Limpar();
  Passo(*s);
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_TRUE(status.Contem("Download Concluido"));
  EXPECT_FALSE(status.ComecaCom("Processando:"));
}

TEST_F(SincProcesso, MortoNoMeioDoDownloadNaoDeixaArquivo) {
  PrimeiraSincronizacao();
  {
    auto s = NovaSinc();
    Esvaziar(*s);
  }
  const std::string pasta = banco->Pasta().Caminho();
  // A folder that cannot hold a file without a name gets a named temporary
  // one, which a kill would leave.
  const int semNome = ::open(pasta.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (semNome < 0) GTEST_SKIP() << "sem O_TMPFILE nesta pasta";
  ::close(semNome);
  json linhas = json::array();
  for (int i = 0; i < kLinhas; ++i)
    linhas.push_back({{"id", 100000 + i / 3}, {"gradeamento_id", i % 3 + 1}, {"descricao", "Produto " + std::to_string(i)}});
  servidor->AdicionarLinhas("produtos", linhas);
  devserver::TFalha lento;
  lento.rota = "general/pdv/{token}/download";
  lento.bytesPorSegundo = 20000;
  servidor->DefinirFalha(lento);
  servidor->LimparRecebidas();
  dm->Conector().Fechar();

  TProcesso filho(PDV_SINC_PROCESSO, {pasta, "completar"}, pasta);
  ASSERT_TRUE(EsperarAte([&] { return servidor->Contar("general/pdv/{token}/download") > 0; },
                         std::chrono::seconds(60)));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // some of the body is on its way in
  filho.Matar(9);
  ASSERT_TRUE(filho.Esperar(std::chrono::seconds(10)).has_value());
  for (const auto& e : std::filesystem::directory_iterator(pasta)) {
    const std::string nome = e.path().filename().string();
    EXPECT_EQ(nome.find("pacote"), std::string::npos) << nome;
    EXPECT_EQ(nome.find("parcial"), std::string::npos) << nome;
  }
  EXPECT_EQ(Novas(), "0");
  EXPECT_EQ(Confirmados(), 0);
}
