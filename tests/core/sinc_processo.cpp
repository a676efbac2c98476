// A terminal's synchronisation in a process of its own, so that a test can
// kill it in the middle of an import and start it again.
//
//   pdv_sinc_processo <pasta> completar
//       one pass after login (download, import, confirm, upload); exits 0
//       when the pass ended well
//   pdv_sinc_processo <pasta> parar <n>
//       the same, but at the n-th row written into produtos it creates the
//       file "meio" and waits there, inside its transaction, to be killed
//
// The folder holds conf.ini (server and terminal) and tabela/zub.db.
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "funcoes.h"
#include "model.sinc.down.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

int alvo = 0;
int escritas = 0;

void AoEscrever(void*, int, const char*, const char* tabela, sqlite3_int64) {
  if (std::strcmp(tabela, "produtos") != 0 || ++escritas != alvo) return;
  std::ofstream("meio") << escritas;
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 64;
  const std::string pasta = argv[1], modo = argv[2];
  if (modo == "parar" && argc > 3) alvo = std::atoi(argv[3]);
  DefinirPastaExecutavel(pasta);
  ModoTeste = true;
  Tdm modulo(pasta);
  dm = &modulo;
  TSessao sessao;
  Sessao = &sessao;
  { TConexao c; }
  sessao.SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  sessao.SetLogado(true);
  if (alvo > 0) {
    auto trava = modulo.Conector().Travar();
    sqlite3_update_hook(modulo.Conector().Handle(), AoEscrever, nullptr);
  }
  bool bem = false;
  TSincDownload sinc(LerConfIni("pdv", "token_remoto"), [&bem](const std::string& texto, bool falha) {
    if (texto.rfind("Ultima Sicronização ", 0) == 0 && !falha) bem = true;
  });
  SincronizacaoPendente = true;
  sinc.ExecutarPasso();
  Sessao = nullptr;
  dm = nullptr;
  return bem ? 0 : 1;
}
