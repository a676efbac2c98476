/*
 * Runs the real executable and checks its start-up from outside, by the files it leaves and its
 * exit code. The first process must create its database under the current folder. The second gets
 * another folder but the same environment map, so both meet at one lock file. The SQLite helpers
 * open a new read-only connection per call and turn a failed open into an empty or false result,
 * which lets the test poll during start-up.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "pasta_temporaria.h"
#include "processo.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ModoDiario(const std::string& banco) {
  sqlite3* db = nullptr;
  std::string modo;
  if (sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "pragma journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      modo = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  // A failed open can still hand back a handle, so the close stands outside the if; closing null
  // does nothing.
  sqlite3_close(db);
  return modo;
}

bool TemZubPdv(const std::string& banco) {
  sqlite3* db = nullptr;
  bool tem = false;
  if (sqlite3_open_v2(banco.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "select 1 from sqlite_master where name = 'zub_pdv'", -1, &st, nullptr) == SQLITE_OK)
      tem = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return tem;
}

}  // namespace

TEST(Inicio, BancoNaPastaAtualESegundaInstanciaRecusada) {
  TPastaTemporaria pasta;
  fs::create_directories(pasta.Arquivo("loja"));
  fs::create_directories(pasta.Arquivo("outra"));
  std::map<std::string, std::string> ambiente = {
      {"QT_QPA_PLATFORM", "offscreen"},
      {"PDV_TRAVA_INSTANCIA", pasta.Arquivo("instancia.lock")},
      {"PDV_DIALOGOS_REGISTRO", pasta.Arquivo("dialogos.txt")},
  };
  // Started from another folder than the executable's: the database goes
  // under the current folder.
  TProcesso primeiro(PDV_EXECUTAVEL, {"--pasta", pasta.Arquivo("loja")}, pasta.Arquivo("loja"), ambiente);
  std::string banco = pasta.Arquivo("loja/tabela/zub.db");
  ASSERT_TRUE(EsperarAte([&] { return fs::exists(banco) && TemZubPdv(banco); }, 20s));
  // WAL mode is kept in the database file itself, so this separate connection sees what the
  // process set.
  EXPECT_EQ(ModoDiario(banco), "wal");

  TProcesso segundo(PDV_EXECUTAVEL, {"--pasta", pasta.Arquivo("outra")}, pasta.Arquivo("outra"), ambiente);
  auto codigo = segundo.Esperar(20s);
  ASSERT_TRUE(codigo.has_value());
  EXPECT_EQ(*codigo, 0);
  EXPECT_EQ(pasta.Ler("dialogos.txt"), "mensagem: Ja existe uma instância aberta\n");
  EXPECT_FALSE(fs::exists(pasta.Arquivo("outra/tabela")));
  EXPECT_TRUE(primeiro.Rodando());
}
