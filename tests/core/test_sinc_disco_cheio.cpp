// A disk that really fills up under the database: the terminal's folder
// tabela/ on a small tmpfs, mounted in a user namespace of its own (no root
// needed, nothing seen outside the child), with only a little room left.
// The package that does not fit is not confirmed and nothing of it stays;
// log.txt says "disco cheio"; once there is room again it comes again, is
// stored whole and confirmed once. Where user namespaces are not allowed
// the test is skipped (the database's page limit plays the full disk in
// Sinc.DiscoCheioNaoConfirmaEOPacoteVoltaInteiro).
#include <filesystem>

#include "processo.h"
#include "test_sinc_base.h"

using devserver::json;
namespace fs = std::filesystem;

namespace {

// $1 the terminal's folder, $2 the sync helper, $3 the room left on the
// disk ("" for plenty). The database goes onto the tmpfs, the helper runs
// one pass, and what it left goes back to the real folder.
const char* const kRoteiro = R"(set -e
P="$1"
rm -rf "$P/copia"
cp -a "$P/tabela" "$P/copia"
mount -t tmpfs -o size=32m tmpfs "$P/tabela"
cp -a "$P/copia/." "$P/tabela/"
if [ -n "$3" ]; then
  dd if=/dev/zero of="$P/tabela/enchimento" bs=4096 2>/dev/null || true
  truncate -s "-$3" "$P/tabela/enchimento"
fi
set +e
"$2" "$P" completar
codigo=$?
set -e
rm -f "$P/tabela/enchimento"
rm -rf "$P/copia"
cp -a "$P/tabela" "$P/copia"
umount "$P/tabela"
rm -rf "$P/tabela"
mv "$P/copia" "$P/tabela"
exit $codigo
)";

const char* const kUnshare = "/usr/bin/unshare";

class SincDiscoCheio : public TSincTeste {
 protected:
  // A tmpfs can be mounted in a user namespace here.
  bool Montavel() {
    if (!fs::exists(kUnshare)) return false;
    const std::string alvo = banco->Pasta().Arquivo("montagem");
    fs::create_directories(alvo);
    TProcesso p(kUnshare, {"-rm", "sh", "-c", "mount -t tmpfs -o size=1m tmpfs \"$0\"", alvo}, banco->Pasta().Caminho());
    auto codigo = p.Esperar(std::chrono::seconds(20));
    return codigo && *codigo == 0;
  }

  // One pass of the terminal in a child process whose tabela/ is a tmpfs
  // with that much room left ("" for plenty); its exit code.
  int PassoNoDiscoPequeno(const std::string& livre) {
    dm->Conector().Fechar();  // the child has the file to itself
    const std::string pasta = banco->Pasta().Caminho();
    TProcesso filho(kUnshare, {"-rm", "sh", "-c", kRoteiro, "roteiro", pasta, PDV_SINC_PROCESSO, livre}, pasta);
    auto codigo = filho.Esperar(std::chrono::seconds(120));
    return codigo ? *codigo : -1;
  }

  std::string Novas() { return Valor("select count(*) from produtos_marcas where id >= 700000"); }
};

}  // namespace

TEST_F(SincDiscoCheio, DiscoRealCheioNaoConfirmaEOPacoteVoltaInteiro) {
  if (!Montavel()) GTEST_SKIP() << "sem espaços de nomes de usuário para montar um tmpfs";
  PrimeiraSincronizacao();
  {
    auto s = NovaSinc();
    Esvaziar(*s);
  }
  json linhas = json::array();
  for (int i = 0; i < 1500; ++i)
    linhas.push_back({{"id", 700000 + i}, {"descricao", "Marca " + std::to_string(i) + std::string(300, 'x')}});
  servidor->AdicionarLinhas("produtos_marcas", linhas);
  servidor->LimparRecebidas();

  EXPECT_EQ(PassoNoDiscoPequeno("96K"), 1) << Log() << Log("log_request");
  EXPECT_EQ(servidor->Contar("general/pdv/{token}/download"), 1);
  EXPECT_EQ(Confirmados(), 0);
  EXPECT_NE(Log().find("GravarRegistro produtos_marcas (disco cheio)"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Registro recusado"), std::string::npos);  // no row was blamed
  EXPECT_EQ(Valor("pragma integrity_check"), "ok");
  EXPECT_EQ(Novas(), "0");

  EXPECT_EQ(PassoNoDiscoPequeno(""), 0) << Log() << Log("log_request");
  EXPECT_EQ(Confirmados(), 1);
  EXPECT_EQ(Novas(), "1500");
  EXPECT_EQ(Valor("pragma integrity_check"), "ok");
}
