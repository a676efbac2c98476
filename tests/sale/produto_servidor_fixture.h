// The product screens' store with a server: the small catalogue of
// loja_produtos.h on a temporary database, the stand-in back end in this
// process (its demo store: camiseta 100 with size and colour, arroz 1
// without grade, café 3 with no branch stock), the terminal pointed at it
// and the demo operator "caixa" logged in.
#ifndef TESTS_SALE_PRODUTO_SERVIDOR_FIXTURE_H
#define TESTS_SALE_PRODUTO_SERVIDOR_FIXTURE_H

#include <memory>
#include <string>

#include "devserver.h"
#include "funcoes.h"
#include "loja_produtos_teste.h"
#include "servidor_local.h"
#include "talmera_pdv.sessao.h"

class ProdutoServidorTeste : public LojaProdutosTeste {
 protected:
  void SetUp() override {
    servidorLocal = IniciarServidorLocal();
    servidor = servidorLocal.get();
    terminal = servidor->Terminais().at(0);
    EscreverConf(LinhasServidorLocal(*servidor));
    ModoTeste = true;
    LojaProdutosTeste::SetUp();
    banco.Executar("update zub_pdv set token_remoto = '" + terminal.token + "'");
    Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  }

  void TearDown() override { servidorLocal.reset(); }

  void EscreverConf(const std::string& linhasServidor) {
    banco.Pasta().Escrever("conf.ini", "[servidor]\n" + linhasServidor + "tempo_total=10\n");
  }
  void ServidorForaDoAr() { EscreverConf(LinhasServidorLocal(*servidor, "http://127.0.0.1:1")); }

  void Falhar(const std::string& rota, int status, const std::string& corpo) {
    devserver::TFalha f;
    f.rota = rota;
    f.status = status;
    f.corpo = corpo;
    servidor->DefinirFalha(f);
  }

  // The bodies the server received on that route, in order.
  std::vector<std::string> Corpos(const std::string& rota) {
    std::vector<std::string> corpos;
    for (const auto& r : servidor->Recebidas(rota)) corpos.push_back(r.corpo);
    return corpos;
  }

  devserver::TServidor* servidor = nullptr;
  devserver::TTerminal terminal;
  std::unique_ptr<devserver::TServidor> servidorLocal;
};

#endif
