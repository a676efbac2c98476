// The main window's background synchronisation against the in-process back
// end: started with the window, its status in the footer (red after a
// refused upload, white again with the next status), stopped when the
// window closes.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <mutex>

#include "dialogos_roteiro.h"
#include "form.login.h"
#include "form.principal.h"
#include "gui_base.h"
#include "test_sinc_base.h"

namespace {

class PrincipalSincronizacaoGui : public TSincTeste {
 protected:
  void SetUp() override {
    TSincTeste::SetUp();
    DefinirTerminarAplicacao([] {});
    PrimeiraSincronizacao();  // the terminal as the login leaves it, "caixa" logged in
  }
  void TearDown() override {
    janela.reset();
    TSincTeste::TearDown();
    DefinirTerminarAplicacao({});
  }

  std::vector<std::pair<QString, bool>> Mostrados() {
    std::lock_guard l(m);
    return mostrados;
  }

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
