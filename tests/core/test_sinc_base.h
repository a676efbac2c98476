// Fixture of the synchronisation tests: the stand-in back end in-process, a
// fresh terminal database whose conf.ini points at it, the session of the
// operator "caixa", and the status lines the sync thread showed.
#ifndef TESTS_CORE_TEST_SINC_BASE_H
#define TESTS_CORE_TEST_SINC_BASE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "funcoes.esquema.h"
#include "servidor_local.h"
#include "banco_teste.h"
#include "devserver.h"
#include "funcoes.h"
#include "model.sinc.down.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

// Status lines with their failure flag, as the thread reported them.
class TLinhasStatus {
 public:
  TSincDownload::TAoStatus Saida() {
    return [this](const std::string& texto, bool falha) {
      std::lock_guard l(m_);
      linhas_.emplace_back(texto, falha);
    };
  }
  std::vector<std::pair<std::string, bool>> Todas() const {
    std::lock_guard l(m_);
    return linhas_;
  }
  bool Contem(const std::string& texto) const {
    for (const auto& [t, _] : Todas())
      if (t == texto) return true;
    return false;
  }
  bool ComecaCom(const std::string& prefixo) const {
    for (const auto& [t, _] : Todas())
      if (t.rfind(prefixo, 0) == 0) return true;
    return false;
  }
  std::pair<std::string, bool> Ultima() const {
    std::lock_guard l(m_);
    return linhas_.empty() ? std::pair<std::string, bool>{} : linhas_.back();
  }
  void Limpar() {
    std::lock_guard l(m_);
    linhas_.clear();
  }

 private:
  mutable std::mutex m_;
  std::vector<std::pair<std::string, bool>> linhas_;
};

class TSincTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    servidor = IniciarServidorLocal(comSefaz);
    terminal = servidor->Terminais().at(indiceTerminal);
    banco = std::make_unique<TBancoTeste>();
    EscreverConf();
    ModoTeste = true;
    { TConexao c; }  // the terminal's row, from conf.ini
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
    Sessao->SetLogado(false);
    PrimeiraSincronizacaoConfirmada = false;
    SincronizacaoPendente = false;
  }

  void TearDown() override {
    banco.reset();
    servidor.reset();
  }

  void EscreverConf(std::string url = "") {
    banco->Pasta().Escrever("conf.ini", "[servidor]\nurl_producao=http://127.0.0.1:1\ntempo_total=20\n" +
                                            LinhasServidorLocal(*servidor, url) + SecaoTerminal(terminal));
  }

  std::unique_ptr<TSincDownload> NovaSinc() { return std::make_unique<TSincDownload>(terminal.token, status.Saida()); }

  // What the login does: the tables from the definitions, then the first
  // synchronisation's one pass; the operator is then logged in.
  void PrimeiraSincronizacao() {
    ASSERT_TRUE(CriarTabelasServidor());
    auto s = NovaSinc();
    s->ExecutarPasso();
    ASSERT_TRUE(PrimeiraSincronizacaoConfirmada.load()) << Log("log_request");
    banco->Executar("update zub_pdv set primeira_sinc = 'N'");
    Sessao->SetLogado(true);
  }

  // A logged-in terminal with its first package imported; nothing of that
  // in the server's records or the status lines.
  std::unique_ptr<TSincDownload> Pronta() {
    PrimeiraSincronizacao();
    auto s = NovaSinc();
    Esvaziar(*s);
    servidor->LimparRecebidas();
    status.Limpar();
    return s;
  }

  // The first status line shown in red.
  std::pair<std::string, bool> PrimeiraFalha() {
    for (const auto& l : status.Todas())
      if (l.second) return l;
    return {};
  }

  // No temporary file of a download is left in the terminal's folder.
  bool SemTemporarios() {
    for (const auto& e : std::filesystem::directory_iterator(banco->Pasta().Caminho()))
      if (e.path().filename().string().find("parcial") != std::string::npos) return false;
    return true;
  }

  // One pass after login with a download asked for.
  void Passo(TSincDownload& s) {
    SincronizacaoPendente = true;
    s.ExecutarPasso();
  }

  // Passes until the server has nothing new for this terminal.
  void Esvaziar(TSincDownload& s) {
    for (int i = 0; i < 5; ++i) {
      int antes = servidor->Contar("general/pdv/{token}/confirm-download/{protocolo}");
      Passo(s);
      if (servidor->Contar("general/pdv/{token}/confirm-download/{protocolo}") == antes) return;
    }
  }

  // Confirmations the server accepted.
  int Confirmados() {
    int n = 0;
    for (const auto& r : servidor->Recebidas("general/pdv/{token}/confirm-download/{protocolo}"))
      if (r.status == 200) ++n;
    return n;
  }

  std::string Valor(const std::string& sql) { return banco->Valor(sql); }
  std::string Log(const std::string& nome = "log") { return banco->Pasta().Ler(nome + ".txt"); }

  bool comSefaz = false;  // set before SetUp: the stand-in tax authority too
  size_t indiceTerminal = 0;  // set before SetUp: which of the demo's terminals this one is
  std::unique_ptr<devserver::TServidor> servidor;
  devserver::TTerminal terminal;
  std::unique_ptr<TBancoTeste> banco;
  TLinhasStatus status;
};

#endif
