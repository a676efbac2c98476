// Round trips of the synchronisation against the stand-in back end: the
// first synchronisation, packages and their confirmation, the upload queue.
#include "test_sinc_base.h"

#include <filesystem>

using devserver::json;

namespace {

const char* const kConfirmar = "general/pdv/{token}/confirm-download/{protocolo}";
const char* const kDownload = "general/pdv/{token}/download";
const char* const kEnviar = "hibrido/send-json";

class Sinc : public TSincTeste {};

}  // namespace

TEST_F(Sinc, PrimeiraSincronizacaoPreencheTudoEConfirma) {
  ASSERT_TRUE(CriarTabelasServidor());
  // Work already queued survives the wipe.
  banco->Executar("insert into sincronizacao(json) values ('{\"venda\":{\"hibrido_id\":9}}')");
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_TRUE(PrimeiraSincronizacaoConfirmada.load()) << Log("log_request") << Log();
  EXPECT_EQ(servidor->Contar(kConfirmar), 1);
  auto confirmacao = servidor->Recebidas(kConfirmar).at(0);
  EXPECT_NE(confirmacao.caminho.find("/confirm-download/first/"), std::string::npos) << confirmacao.caminho;

  struct Caso {
    const char* sql;
    const char* esperado;
  } casos[] = {
      {"select count(*) from empresa", "1"},
      {"select count(*) from usuarios", "4"},
      {"select count(*) from produtos where id = 100", "4"},
      {"select count(*) from lista_ncm where id < 39394", "2"},  // removed by the recreation after login
      {"select count(*) from serie_fiscal", "4"},
      {"select token_remoto from zub_pdv", terminal.token.c_str()},
      {"select count(*) from sincronizacao", "1"},
  };
  for (const auto& c : casos) EXPECT_EQ(Valor(c.sql), c.esperado) << c.sql;
  EXPECT_FALSE(std::filesystem::exists(banco->Pasta().Arquivo("script.db")));
  EXPECT_FALSE(s->Terminou());
  EXPECT_EQ(status.Todas().back().first, "A Importação podera levar alguns minutos aguarde...");
  // Still before login: nothing was uploaded.
  EXPECT_EQ(servidor->Contar(kEnviar), 0);
}
