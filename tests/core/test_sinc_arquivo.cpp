// The sync's download goes to a file in the program folder, never whole into
// memory: the package (pacote.json) is imported from it and deleted after
// the pass; the first-load script lands in script.db the same way; a cut or
// capped transfer leaves neither, imports nothing and confirms nothing.
#include <sys/stat.h>

#include <filesystem>

#include "funcoes.esquema.h"
#include "model.request.http.h"
#include "test_sinc_base.h"

using devserver::json;
namespace fs = std::filesystem;

namespace {

const char* const kDownload = "general/pdv/{token}/download";
const char* const kFalhaComunicacao = "Falha na comunicação com o servidor";

class SincArquivo : public TSincTeste {
 protected:
  // n new prices for the next package (about 70 bytes of JSON each).
  void NovosPrecos(int n) {
    json linhas = json::array();
    for (int i = 0; i < n; ++i)
      linhas.push_back(json{{"id", 50000 + i}, {"produto_id", 1}, {"tabela_id", 2}, {"valor", 10 + i % 50}});
    servidor->AdicionarLinhas("produtos_preco_venda", linhas);
  }
  std::string NovosGravados() { return Valor("select count(*) from produtos_preco_venda where id >= 50000"); }

  void CortarProximoDownload() {
    devserver::TFalha f;
    f.rota = kDownload;
    f.cortarNoMeio = true;
    f.vezes = 1;
    servidor->DefinirFalha(f);
  }

  std::string Arquivo(const std::string& nome) { return banco->Pasta().Arquivo(nome); }
};

}  // namespace

TEST_F(SincArquivo, PacoteImportadoDoArquivoQueSomeDepoisDoPasso) {
  Pronta();
  NovosPrecos(3000);
  // What the folder holds while the pass imports.
  bool visto = false;
  unsigned modo = 0;
  TSincDownload s(terminal.token, [&](const std::string& texto, bool) {
    struct stat st {};
    if (texto == "Iniciando Importacao" && stat(Arquivo("pacote.json").c_str(), &st) == 0) {
      visto = true;
      modo = st.st_mode & 0777;
    }
  });
  Passo(s);
  EXPECT_TRUE(visto);
  EXPECT_EQ(modo, 0600u);
  EXPECT_EQ(NovosGravados(), "3000") << Log("log_request");
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_FALSE(fs::exists(Arquivo("pacote.json")));
  EXPECT_TRUE(SemTemporarios());
}

TEST_F(SincArquivo, PacoteDeixadoPorProcessoMortoNaoEImportado) {
  auto s = Pronta();
  NovosPrecos(10);
  // A run killed while importing left its package (already confirmed or not:
  // the server sends what is still due).
  banco->Pasta().Escrever("pacote.json", R"({"registro":1,"protocolo":"velho","resultado":{"produtos_preco_venda":[)"
                                         R"({"id":50999,"produto_id":1,"tabela_id":2,"valor":1}]}})");
  CortarProximoDownload();
  Passo(*s);
  EXPECT_FALSE(fs::exists(Arquivo("pacote.json")));
  EXPECT_EQ(NovosGravados(), "0");
  EXPECT_EQ(Confirmados(), 0);
  Passo(*s);
  EXPECT_EQ(NovosGravados(), "10");
  EXPECT_EQ(Valor("select count(*) from produtos_preco_venda where id = 50999"), "0");
  EXPECT_FALSE(fs::exists(Arquivo("pacote.json")));
  EXPECT_TRUE(SemTemporarios());
}

TEST_F(SincArquivo, TransferenciaCortadaNaoDeixaArquivoNemImportaNemConfirma) {
  auto s = Pronta();
  NovosPrecos(3000);
  CortarProximoDownload();
  Passo(*s);
  EXPECT_FALSE(fs::exists(Arquivo("pacote.json")));
  EXPECT_TRUE(SemTemporarios());
  EXPECT_EQ(NovosGravados(), "0");
  EXPECT_EQ(Confirmados(), 0);
  EXPECT_EQ(PrimeiraFalha(), std::make_pair(std::string(kFalhaComunicacao), true));
  EXPECT_FALSE(status.ComecaCom("Ultima Sicronização"));
  // The next pass takes the whole package.
  Passo(*s);
  EXPECT_EQ(NovosGravados(), "3000");
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_FALSE(fs::exists(Arquivo("pacote.json")));
}

TEST_F(SincArquivo, CargaInicialCortadaNaoDeixaScriptNemConfirma) {
  ASSERT_TRUE(CriarTabelasServidor());
  banco->Pasta().Escrever("script.db", "insert into produtos_preco_venda (id) values (50999);\n");
  CortarProximoDownload();
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_FALSE(PrimeiraSincronizacaoConfirmada.load());
  EXPECT_FALSE(fs::exists(Arquivo("script.db")));
  EXPECT_TRUE(SemTemporarios());
  EXPECT_EQ(servidor->Contar("general/pdv/{token}/confirm-download/{protocolo}"), 0);
  EXPECT_EQ(PrimeiraFalha(), std::make_pair(std::string(kFalhaComunicacao), true));
  // The next start's first synchronisation completes, and script.db goes.
  auto outra = NovaSinc();
  outra->ExecutarPasso();
  EXPECT_TRUE(PrimeiraSincronizacaoConfirmada.load()) << Log("log_request");
  EXPECT_NE(Valor("select count(*) from produtos"), "0");
  EXPECT_FALSE(fs::exists(Arquivo("script.db")));
}

TEST_F(SincArquivo, LimiteDoPacoteValeParaOArquivo) {
  EXPECT_EQ(LimiteBytes(TLimite::Pacote), int64_t{2048} << 20);
  auto s = Pronta();
  NovosPrecos(20000);  // well over 1 MB of JSON, far less once gzip-compressed
  banco->Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\ntempo_total=20\nlimite_pacote_mb=1\n" +
                                          LinhasServidorLocal(*servidor) + SecaoTerminal(terminal));
  ASSERT_EQ(LimiteBytes(TLimite::Pacote), int64_t{1} << 20);
  Passo(*s);
  EXPECT_EQ(PrimeiraFalha(), std::make_pair(std::string("Resposta do servidor acima do limite de 1048576 bytes"), true));
  EXPECT_EQ(NovosGravados(), "0");
  EXPECT_EQ(Confirmados(), 0);
  EXPECT_FALSE(fs::exists(Arquivo("pacote.json")));
  EXPECT_TRUE(SemTemporarios());
  EscreverConf();
  Passo(*s);
  EXPECT_EQ(NovosGravados(), "20000");
  EXPECT_EQ(Confirmados(), 1);
}
