// The main window's background synchronisation against the in-process back
// end: started with the window, its status in the footer (red after a
// refused upload, white again with the next status), stopped when the
// window closes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <mutex>

#include "banco_teste.h"
#include "devserver.h"
#include "dialogos_roteiro.h"
#include "form.login.h"
#include "form.principal.h"
#include "funcoes.h"
#include "gui_base.h"
#include "model.sinc.down.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

class PrincipalSincronizacaoGui : public ::testing::Test {
 protected:
  void SetUp() override {
    devserver::TOpcoes o;
    o.controle = true;
    servidor = std::make_unique<devserver::TServidor>(o);
    servidor->Iniciar();
    terminal = servidor->Terminais().at(0);
    banco = std::make_unique<TBancoTeste>();
    const std::string url = servidor->UrlBase();
    banco->Pasta().Escrever("conf.ini", "[servidor]\n"
                                        "url_desenvolvimento=" + url + "\n"
                                        "url_desenvolvimento_raiz=" + url + "/api/pdv/\n"
                                        "canal_token=" + servidor->CanalToken() + "\n"
                                        "[pdv]\n"
                                        "token_remoto=" + terminal.token + "\n");
    ModoTeste = true;
    DefinirTerminarAplicacao([] {});
    { TConexao c; }
    // The terminal after its first synchronisation, "caixa" logged in.
    Sessao->SetUsuarioLogado("caixa", "caixa123", 0, "");
    Sessao->SetLogado(false);
    ASSERT_TRUE(CriarTabelasServidor());
    PrimeiraSincronizacaoConfirmada = false;
    TSincDownload(terminal.token).ExecutarPasso();
    ASSERT_TRUE(PrimeiraSincronizacaoConfirmada.load());
    banco->Executar("update zub_pdv set primeira_sinc = 'N'");
    int id = std::stoi(banco->Valor("select id from usuarios where usuario = 'caixa'"));
    Sessao->SetUsuarioLogado("caixa", "caixa123", id, banco->Valor("select nome_completo from usuarios where id = " +
                                                                    std::to_string(id)));
    Sessao->SetLogado(true);
  }
  void TearDown() override {
    janela.reset();
    banco.reset();
    servidor.reset();
    DefinirTerminarAplicacao({});
  }

  std::vector<std::pair<QString, bool>> Mostrados() {
    std::lock_guard l(m);
    return mostrados;
  }

  std::unique_ptr<devserver::TServidor> servidor;
  devserver::TTerminal terminal;
  std::unique_ptr<TBancoTeste> banco;
  TDialogosRoteiro dlg;
  std::unique_ptr<TfrmPrincipal> janela;
  std::mutex m;
  std::vector<std::pair<QString, bool>> mostrados;
};

}  // namespace

TEST_F(PrincipalSincronizacaoGui, RodapeVermelhoAposEnvioRecusadoEBrancoDepois) {
  // The first row is refused by the server, the second one accepted.
  banco->Executar(R"SQL(
    insert into sincronizacao (json) values ('{"desconhecido":{"x":1}}');
    insert into sincronizacao (json) values ('{"venda":{"hibrido_id":1,"total":10}}');
  )SQL");
  janela = std::make_unique<TfrmPrincipal>();
  QObject::connect(janela.get(), &TfrmPrincipal::statusMostrado, [this](const QString& t, bool f) {
    std::lock_guard l(m);
    mostrados.emplace_back(t, f);
  });
  SincronizacaoPendente = false;
  janela->show();  // asks for a download on the thread's first pass
  QLabel* status = Achar<QLabel>(janela.get(), "lblStatus");

  // Red after the refusal, and white again with the status after it.
  size_t recusa = 0;
  ASSERT_TRUE(ProcessarAte([&] {
    auto v = Mostrados();
    for (size_t i = 0; i < v.size(); ++i)
      if (v[i].first == "Falha Ao enviar Consulte log" && v[i].second) recusa = i + 1;
    return recusa > 0 && v.size() > recusa;
  }, std::chrono::seconds(20)));
  auto v = Mostrados();
  EXPECT_FALSE(v[recusa].second) << v[recusa].first.toStdString();
  EXPECT_EQ(v.front().first, "Conectando ao Servidor");
  EXPECT_GE(servidor->Contar("general/pdv/{token}/download"), 1);
  ASSERT_TRUE(ProcessarAte([&] { return banco->Contar("sincronizacao") == 1; }));
  EXPECT_EQ(banco->Valor("select json from sincronizacao"), "{\"desconhecido\":{\"x\":1}}");
  EXPECT_EQ(servidor->Registros("venda").size(), 1u);
  EXPECT_TRUE(status->text().endsWith("  "));

  // The footer shows what the thread said, in its colour.
  janela->MostrarStatus("Falha Ao enviar Consulte log", true);
  EXPECT_EQ(status->palette().color(QPalette::WindowText), TfrmPrincipal::kCorFalha);

  // Closing stops the thread: nothing reaches the server afterwards.
  dlg.Responder({true});
  janela->close();
  EXPECT_FALSE(janela->isVisible());
  int pedidos = static_cast<int>(servidor->Recebidas().size());
  Processar(std::chrono::milliseconds(300));
  EXPECT_EQ(static_cast<int>(servidor->Recebidas().size()), pedidos);
}
