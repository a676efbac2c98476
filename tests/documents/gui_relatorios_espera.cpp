// The session's server reports in the program as it runs: while one waits
// for a slow server the screen's event loop keeps running.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "banco_teste.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "gui_base.h"
#include "model.relatorios.servidor.h"
#include "servidor_local.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"
#include "zub.conexao.h"

TEST(RelatoriosEspera, TelaViveEnquantoOServidorDemora) {
  auto servidor = IniciarServidorLocal();
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  banco.Pasta().Escrever("conf.ini", "[servidor]\n" + LinhasServidorLocal(*servidor) + "tempo_total=10\n" +
                                         SecaoTerminal(servidor->Terminais().at(0)));
  ModoTeste = true;
  { TConexao c; }
  Sessao->SetUsuarioLogado("caixa", "caixa123", 2, "Maria Operadora");
  RegistrarTelas();
  devserver::TFalha lenta;
  lenta.rota = "financeiro/receber/{id}/pendencias";
  lenta.atrasoMs = 600;
  servidor->DefinirFalha(lenta);

  int batidas = 0;
  QTimer relogio;
  QObject::connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
  relogio.start(50);
  std::vector<TPendencia> linhas;
  ASSERT_TRUE(Sessao->CarregarPendencias(linhas, "2", true));
  EXPECT_EQ(linhas.size(), 3u);
  // The timer went on beating on the screen's thread all through the wait.
  EXPECT_GE(batidas, 5);

  batidas = 0;
  devserver::TFalha falha = lenta;
  falha.rota = "financeiro/receber/liquidacao/{id}";
  falha.status = 500;
  falha.corpo = R"({"msg":"Falhou"})";
  servidor->DefinirFalha(falha);
  EXPECT_FALSE(Sessao->ImprimirReciboLiquidacao(8001));
  EXPECT_GE(batidas, 5);
  EXPECT_EQ(dialogos.Textos(), std::vector<std::string>{"Falhou"});
  GanchosSessao().ExecutarSemTravar = nullptr;
}
