// Remote releases against the in-process stand-in back end: the posted
// request, the polling panel, the supervisor's answer, Esc during the wait
// and the failures of the requests.
#include <memory>
#include <string>
#include <vector>

#include "model.request.http.h"
#include "test_liberacao_loja.h"

using devserver::json;
using namespace std::chrono_literals;

namespace {

using Textos = std::vector<std::string>;

const char* const kRotaPedido = "auth/permission";
const char* const kRotaConsulta = "auth/permission/{id}";

// The panel texts expected of a wait that reached the count ate: one without a number, then one
// per count, so Contagem(6) holds seven texts. The blanks at the ends matter, since the texts are
// compared whole.
Textos Contagem(int ate) {
  Textos t{"Aguardando Resposta "};
  for (int i = 1; i <= ate; ++i) t.push_back("Aguardando Resposta (" + std::to_string(i) + "s)  ");
  return t;
}

// Adds nothing to the fixture; it gives the tests that press Esc during the wait a suite name of
// their own, which a gtest filter can select.
class ConcorrenciaLiberacao : public LiberacaoRemota {};

}  // namespace

// The first query goes out at the sixth count. An answer given at count 1 is therefore found at
// count 6 by one GET, while one given at count 7 is found there by the second GET; hence contagem
// - 5 below.
TEST_F(LiberacaoRemota, AutorizadoPeloSupervisor) {
  struct Caso {
    const char* nome;
    const char* primeira;  // answer given at the first count
    const char* setima;    // and at the seventh
    int contagem;
  } casos[] = {
      {"respondido antes da primeira consulta", "AUTORIZADO", "", 6},
      {"pendente na primeira consulta", "pending", "autorizado", 7},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servidor->LimparRecebidas();
    dlg.Limpar();
    tLiberacao l;
    Pedir(l);
    Textos status;
    AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
      d.IntervaloEspera = 0ms;
      // Runs on the polling thread before the post is queued, so the answer is at the server
      // before that thread can go on to query. The request's id must be known by then, or the
      // stoll in IdPendente throws.
      j.NaThreadAoPostar = [&](int n) {
        const char* resposta = n == 1 ? c.primeira : n == 7 ? c.setima : "";
        if (*resposta) servidor->ResponderLiberacao(IdPendente(), resposta, "Ana", "app");
      };
      d.acRedeExecute();
      // The window lives only as long as this script, so its texts are copied out here.
      status = j.Status;
    });
    l.Executar();
    // The message keeps the letter case of the server's status: "AUTORIZADO por Ana via app" in
    // the first case, "autorizado por Ana via app" in the second, where "pending" did not end the
    // wait.
    std::string esperado = std::string(LowerCase(c.primeira) == "autorizado" ? c.primeira : c.setima) +
                           " por Ana via app";
    EXPECT_TRUE(l.Liberado);
    EXPECT_EQ(l.Mensagem, esperado);
    EXPECT_EQ(dlg.Textos(), (Textos{esperado}));
    EXPECT_EQ(dlg.Registros().at(0).tipo, TTipoMensagem::Informacao);
    EXPECT_EQ(fechamentos, 1);
    EXPECT_EQ(status, Contagem(c.contagem));
    EXPECT_EQ(servidor->Contar(kRotaConsulta, "GET"), c.contagem - 5);
    EXPECT_EQ(servidor->Contar(kRotaConsulta, "PUT"), 0);
    EXPECT_EQ(l.Dialogo().Memo.back(), "Forma Liberacao.....: app");
    EXPECT_EQ(l.Linhas.back(), "Forma Liberacao: app");
  }
  // The server keeps the answered request; the terminal writes no row.
  EXPECT_EQ(banco.Contar("log_hibrido"), 0);

  // Each case starts by clearing the received requests, so only the second case's request is left
  // here.
  auto pedidos = servidor->Recebidas(kRotaPedido);
  ASSERT_EQ(pedidos.size(), 1u);
  EXPECT_EQ(pedidos[0].caminho, "/api/pdv/auth/permission");
  EXPECT_EQ(pedidos[0].Cabecalho("Authorization").rfind("Bearer ", 0), 0u);
  // The schema id is stored as ' s1 ' and must go out trimmed; the text opens with the store's
  // short name, ahead of the detail line added by Pedir.
  json esperado = {{"empresa_id", 1},
                   {"tabela", "vendas"},
                   {"requerente_id", 1},
                   {"text", "Loja: LOJA 1\n\nTipo: Cancelar a venda 42"},
                   {"acao", "A"},
                   {"tipo_liberacao", "Cancelar Venda"},
                   {"status", "pendente"},
                   {"schemaInfoID", "s1"}};
  EXPECT_EQ(json::parse(pedidos[0].corpo).dump(), esperado.dump());
  EXPECT_EQ(servidor->Recebidas(kRotaConsulta).at(0).caminho, "/api/pdv/auth/permission/" + PermissaoPendenteId());
}

TEST_F(LiberacaoRemota, NegadoPeloSupervisor) {
  tLiberacao l;
  Pedir(l);
  bool aberta = false;
  AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
    d.IntervaloEspera = 0ms;
    j.NaThreadAoPostar = [&](int n) {
      if (n == 1) servidor->ResponderLiberacao(0, "negado", "Ana", "app");
    };
    d.acRedeExecute();
    // Read before the operator closes the dialog: a denial ends the wait but leaves the window
    // open, and only acFecharExecute closes it.
    aberta = !j.Fechada();
    EXPECT_FALSE(d.Aguardando());
    d.acFecharExecute();
  });
  l.Executar();
  EXPECT_TRUE(aberta);
  EXPECT_TRUE(fechada);
  EXPECT_FALSE(l.Liberado);
  EXPECT_EQ(dlg.Textos(), (Textos{"Negado por : Ana"}));
  EXPECT_EQ(dlg.Registros().at(0).tipo, TTipoMensagem::Erro);
  // Answered requests are not cancelled.
  EXPECT_EQ(servidor->Contar(kRotaConsulta, "PUT"), 0);
}

// Esc while the panel counts ends the wait, cancels the request exactly
// once and closes the dialog without a grant.
TEST_F(ConcorrenciaLiberacao, EscDuranteAEspera) {
  tLiberacao l;
  Pedir(l);
  AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
    d.IntervaloEspera = 1ms;
    j.AoStatus = [&](const std::string& s) {
      // The hook fires on the test's thread from inside acRedeExecute's own wait, so both Esc
      // calls re-enter a dialog that is still waiting. Count 2 comes before the first query, and
      // the second call must add neither a closing nor a cancellation.
      if (s == "Aguardando Resposta (2s)  ") {
        d.acFecharExecute();
        d.acFecharExecute();  // a second Esc while the thread finishes
      }
    };
    d.acRedeExecute();
  });
  l.Executar();
  EXPECT_FALSE(l.Liberado);
  EXPECT_EQ(fechamentos, 1);
  EXPECT_TRUE(dlg.Textos().empty());
  auto lista = servidor->Liberacoes();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].status, "cancelado");
  EXPECT_EQ(lista[0].cancelamentos, 1);
  EXPECT_EQ(lista[0].motivo, "cancelamento via api");  // HTTP drops the blank at the end
  auto puts = servidor->Recebidas(kRotaConsulta);
  // Queries and cancellations share this route, so the GETs are dropped before the PUTs are
  // counted.
  std::erase_if(puts, [](const devserver::TRequisicaoRecebida& r) { return r.metodo != "PUT"; });
  ASSERT_EQ(puts.size(), 1u);
  // The cancellation's path ends in a slash; the query's path in AutorizadoPeloSupervisor does
  // not.
  EXPECT_EQ(puts[0].caminho, "/api/pdv/auth/permission/" + std::to_string(lista[0].id) + "/");
  EXPECT_EQ(json::parse(puts[0].corpo), json({{"status", "cancelado"}}));
  EXPECT_EQ(banco.Contar("log_hibrido"), 0);
}

// Esc before the server gave the request's id: the request is cancelled
// once the id arrives.
TEST_F(ConcorrenciaLiberacao, EscAntesDoIdDoPedido) {
  devserver::TFalha lenta;
  lenta.rota = kRotaPedido;
  lenta.metodo = "POST";
  // Holds back the POST's answer long enough for the Esc in AoAguardar, which runs as the wait
  // begins, to find the id still empty.
  lenta.atrasoMs = 300;
  servidor->DefinirFalha(lenta);
  tLiberacao l;
  Pedir(l);
  // A value that no request gives, so a hook that did not run cannot pass for an empty id.
  std::string idNoEsc = "?";
  AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
    d.IntervaloEspera = 1ms;
    j.AoAguardar = [&] {
      idNoEsc = PermissaoPendenteId();
      d.acFecharExecute();
    };
    d.acRedeExecute();
  });
  l.Executar();
  EXPECT_EQ(idNoEsc, "");
  EXPECT_FALSE(l.Liberado);
  EXPECT_EQ(fechamentos, 1);
  auto lista = servidor->Liberacoes();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].cancelamentos, 1);
  EXPECT_EQ(servidor->Contar(kRotaConsulta, "GET"), 0);
}

// A failed request shows the server's msg or the numbered message, leaves
// the dialog open, and never leaves an older request's id behind.
TEST_F(LiberacaoRemota, FalhasMostramMensagem) {
  {
    // A granted request first, so that an id is left over. Without it the empty id expected after
    // a failed POST would prove nothing.
    tLiberacao anterior;
    Pedir(anterior);
    AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
      d.IntervaloEspera = 0ms;
      j.NaThreadAoPostar = [&](int n) {
        if (n == 1) servidor->ResponderLiberacao(0, "autorizado", "Ana", "app");
      };
      d.acRedeExecute();
    });
    anterior.Executar();
    ASSERT_TRUE(anterior.Liberado);
    ASSERT_FALSE(PermissaoPendenteId().empty());
  }

  struct Caso {
    const char* nome;
    devserver::TFalha falha;
    std::string mensagem;  // a prefix
    // Whether an id remains after the failure: a failed POST leaves none, while a failed query
    // comes after the POST was accepted and keeps that request's id.
    bool comId;
  };
  std::vector<Caso> casos;
  {
    devserver::TFalha f;
    f.rota = kRotaPedido;
    f.status = 500;
    f.corpo = R"({"msg":"Servidor em manutenção"})";
    casos.push_back({"pedido recusado com msg", f, "Servidor em manutenção", false});
  }
  {
    devserver::TFalha f;
    f.rota = kRotaPedido;
    f.fecharConexao = true;
    casos.push_back({"conexão caiu no pedido", f, "#005 Verifique sua conexão com internet: ", false});
  }
  {
    devserver::TFalha f;
    f.rota = kRotaConsulta;
    // Limits the fault to the query, so the POST goes through and the wait gets as far as its
    // first GET.
    f.metodo = "GET";
    f.status = 502;
    f.corpo = "Bad gateway";
    f.tipoConteudo = "text/plain";
    casos.push_back({"consulta recusada sem msg", f, "#005 Verifique sua conexão com internet: Bad gateway", true});
  }

  dlg.Limpar();
  servidor->LimparRecebidas();
  tLiberacao l;
  Pedir(l);
  AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
    d.IntervaloEspera = 0ms;
    // The three failures follow one another in a single showing, so each one also proves that the
    // dialog can ask again after the last.
    for (const auto& c : casos) {
      SCOPED_TRACE(c.nome);
      servidor->LimparFalhas();
      servidor->DefinirFalha(c.falha);
      dlg.Limpar();
      d.acRedeExecute();
      ASSERT_EQ(dlg.Textos().size(), 1u);
      EXPECT_EQ(dlg.Textos()[0].rfind(c.mensagem, 0), 0u) << dlg.Textos()[0];
      EXPECT_EQ(dlg.Registros()[0].tipo, TTipoMensagem::Erro);
      EXPECT_FALSE(j.Fechada());
      EXPECT_FALSE(d.Aguardando());
      EXPECT_EQ(PermissaoPendenteId().empty(), !c.comId);
    }
    d.acFecharExecute();
  });
  l.Executar();
  EXPECT_FALSE(l.Liberado);
  EXPECT_TRUE(fechada);
  // The last case leaves a pending id, yet closing the dialog once the wait has failed sends no
  // cancellation.
  EXPECT_EQ(servidor->Contar(kRotaConsulta, "PUT"), 0);
}
