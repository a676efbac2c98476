/*
 * Runs the real PDV executable as a child process in temporary folders and judges it from outside,
 * by the database file, the recorded dialogs and the error output. Environment variables make Qt
 * run without a screen and place the instance lock and the dialog record in the test's own folder,
 * so runs do not meet. Start-up takes an unknown time, so each test polls a condition for up to 20
 * seconds before it checks the rest.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <sstream>

#include "pasta_temporaria.h"
#include "processo.h"
#include "utilitarios.h"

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
  // Also reached after a failed open: SQLite may hand back a handle even then, and closing a null
  // one does nothing.
  sqlite3_close(db);
  return modo;
}

// False covers both a missing table and a database that cannot be read yet, so the caller can
// simply poll again while the program is still creating it. Read-only opening never creates the
// file.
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
  // The file appears before its tables do, so its existence alone would let the test go on too
  // early.
  ASSERT_TRUE(EsperarAte([&] { return fs::exists(banco) && TemZubPdv(banco); }, 20s));
  EXPECT_EQ(ModoDiario(banco), "wal");

  // It has its own folder but the same lock path through ambiente, so the refusal can only come
  // from the lock, not from a shared database.
  TProcesso segundo(PDV_EXECUTAVEL, {"--pasta", pasta.Arquivo("outra")}, pasta.Arquivo("outra"), ambiente);
  auto codigo = segundo.Esperar(20s);
  ASSERT_TRUE(codigo.has_value());
  EXPECT_EQ(*codigo, 0);
  EXPECT_EQ(pasta.Ler("dialogos.txt"), "mensagem: Ja existe uma instância aberta\n");
  EXPECT_FALSE(fs::exists(pasta.Arquivo("outra/tabela")));
  EXPECT_TRUE(primeiro.Rodando());
}

TEST(Inicio, PluginsSoDaPastaDoQt) {
  // The login's background picture makes Qt look for image plugins; with
  // QT_DEBUG_PLUGINS it says every folder it reads.
  TPastaTemporaria pasta;
  fs::create_directories(pasta.Arquivo("loja"));
  pasta.Escrever("loja/bg.png", devserver::GerarPng(16, 16, 0x336699));
  std::map<std::string, std::string> ambiente = {
      {"QT_QPA_PLATFORM", "offscreen"},
      {"QT_DEBUG_PLUGINS", "1"},
      {"PDV_TRAVA_INSTANCIA", pasta.Arquivo("instancia.lock")},
      {"PDV_DIALOGOS_REGISTRO", pasta.Arquivo("dialogos.txt")},
  };
  TProcesso pdv(PDV_EXECUTAVEL, {"--pasta", pasta.Arquivo("loja")}, pasta.Arquivo("loja"), ambiente,
                pasta.Arquivo("erros.txt"));
  // Reads the file again at each call, because the program is still writing to it while the test
  // polls.
  auto lidas = [&] {
    std::vector<std::string> r;
    std::istringstream linhas(pasta.Ler("erros.txt"));
    for (std::string l; std::getline(linhas, l);)
      if (l.find("checking directory path") != std::string::npos) r.push_back(l);
    return r;
  };
  auto leuImagens = [&] {
    for (const auto& l : lidas())
      if (l.find("imageformats\"") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(EsperarAte(leuImagens, 20s)) << pasta.Ler("erros.txt");
  const std::string programa = fs::path(PDV_EXECUTAVEL).parent_path().string();
  for (const auto& l : lidas()) {
    if (l.find("imageformats") == std::string::npos) continue;
    // The opening quote and the final slash tie the match to a path that begins with the
    // executable's folder, not one that merely contains it.
    EXPECT_EQ(l.find("\"" + programa + "/"), std::string::npos) << l;
    EXPECT_EQ(l.find("\"" + pasta.Arquivo("loja")), std::string::npos) << l;
  }
}
