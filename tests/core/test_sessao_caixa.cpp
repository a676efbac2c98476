// Fiscal series numbering, the till state and the permission check of the
// session, on a real database file.
#include <gtest/gtest.h>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "talmera_pdv.sessao.h"
#include "test_sessao_tabelas.h"

namespace {

const char* kOutroCaixa = "Ja Existe um Caixa aberto para usuario:joao";
const char* kSemCaixa = "Não possui caixa Aberto !!!!";

class SessaoCaixaTeste : public ::testing::Test {
 protected:
  void SetUp() override {
    CriarLojaSessao(banco);
    banco.Executar(R"SQL(
      insert into serie_fiscal (id, serie, modelo_documento_id, documento) values
        (5, '1', 3, 41), (6, '2', 4, null), (8, '3', 2, 0);
    )SQL");
  }
  // The error shown by an action that was aborted ("" when it was not).
  template <typename F>
  std::string Abortou(F f) {
    dlg.Limpar();
    try {
      f();
    } catch (const EAbortar&) {
      return dlg.Ultimo();
    }
    return "";
  }
  TBancoTeste banco;
  TDialogosRoteiro dlg;
};

}  // namespace

TEST_F(SessaoCaixaTeste, SerieDoModelo) {
  EXPECT_EQ(Sessao->GetSerieFiscal(3, true), 1);
  EXPECT_EQ(Sessao->GetSerieFiscal(3, false), 5);
  EXPECT_EQ(Sessao->GetSerieFiscal(4, true), 2);
  EXPECT_EQ(Abortou([] { Sessao->GetSerieFiscal(1, false); }), "Modelo De Documento Default não definido");
  EXPECT_EQ(dlg.Registros().back().tipo, TTipoMensagem::Erro);
}

TEST_F(SessaoCaixaTeste, ProximoNumeroDocumento) {
  EXPECT_EQ(Sessao->ProximoNumeroDocumento(5), 42);
  EXPECT_EQ(banco.Valor("select documento from serie_fiscal where id = 5"), "42");
  EXPECT_EQ(Sessao->ProximoNumeroDocumento(5), 43);

  // A null counter starts at 1, and so does a counter at 0 or below.
  EXPECT_EQ(Sessao->ProximoNumeroDocumento(6), 1);
  EXPECT_EQ(banco.Valor("select documento from serie_fiscal where id = 6"), "1");
  EXPECT_EQ(Sessao->ProximoNumeroDocumento(6), 2);
  EXPECT_EQ(Sessao->ProximoNumeroDocumento(8), 1);

  // A series that does not exist gives 1 and changes nothing.
  std::string antes = banco.Valor("select group_concat(id || ':' || ifnull(documento, '-')) from serie_fiscal");
  EXPECT_EQ(Sessao->ProximoNumeroDocumento(99), 1);
  EXPECT_EQ(banco.Valor("select group_concat(id || ':' || ifnull(documento, '-')) from serie_fiscal"), antes);
  EXPECT_EQ(banco.Contar("serie_fiscal"), 3);
}

TEST_F(SessaoCaixaTeste, SemCaixaAberto) {
  banco.Executar("insert into financeiro_caixa (id, hibrido_id, operador_id, status) values (70, 1, 1, 'F ')");
  EXPECT_EQ(Sessao->GetCaixaAberto(false), -1);
  EXPECT_EQ(Sessao->GetCaixaAberto(true), -1);
  EXPECT_EQ(Sessao->GetCaixaIdOperador(), "0");
  EXPECT_TRUE(Sessao->ValidarCaixaOperador());
  EXPECT_TRUE(dlg.Registros().empty());

  EXPECT_FALSE(Sessao->PossuiCaixaAberto());
  ASSERT_EQ(dlg.Registros().size(), 1u);
  EXPECT_EQ(dlg.Registros()[0].texto, kSemCaixa);
  EXPECT_EQ(dlg.Registros()[0].tipo, TTipoMensagem::Erro);
}

// A till that the server has not yet acknowledged has a local id only.
TEST_F(SessaoCaixaTeste, CaixaProprioAindaSemIdDoServidor) {
  banco.Executar("insert into financeiro_caixa (hibrido_id, id, operador_id, status) values (4, null, 1, 'A')");
  EXPECT_EQ(Sessao->GetCaixaAberto(true), 0);
  EXPECT_EQ(Sessao->GetCaixaAberto(false), 4);
  EXPECT_EQ(Sessao->GetCaixaIdOperador(), "0");
  EXPECT_TRUE(Sessao->PossuiCaixaAberto());
  EXPECT_TRUE(Sessao->ValidarCaixaOperador());

  banco.Executar("update financeiro_caixa set id = 77");
  EXPECT_EQ(Sessao->GetCaixaAberto(true), 77);
  EXPECT_EQ(Sessao->GetCaixaIdOperador(), "77");
  EXPECT_TRUE(dlg.Registros().empty());
}

// The first open till belongs to joao: every check refuses with his name,
// even though maria has a till of her own.
TEST_F(SessaoCaixaTeste, CaixaDeOutroOperadorAborta) {
  banco.Executar(
      "insert into financeiro_caixa (hibrido_id, id, operador_id, status) values "
      "(1, 60, 2, 'A'), (2, 61, 1, 'A')");
  EXPECT_EQ(Abortou([] { Sessao->GetCaixaAberto(false); }), kOutroCaixa);
  EXPECT_EQ(Abortou([] { Sessao->GetCaixaAberto(true); }), kOutroCaixa);
  EXPECT_EQ(Abortou([] { Sessao->PossuiCaixaAberto(); }), kOutroCaixa);
  EXPECT_FALSE(dlg.Mostrou(kSemCaixa));
  EXPECT_EQ(Abortou([] { Sessao->ValidarCaixaOperador(); }), kOutroCaixa);
  EXPECT_EQ(Sessao->GetCaixaIdOperador(), "61");

  // A terminal that is not a checkout never refuses.
  for (const char* v : {"false", "True", ""}) {
    banco.Executar(std::string("update zub_pdv set active_checkout = ") + Literal(v));
    Sessao->LimparCache();
    dlg.Limpar();
    EXPECT_TRUE(Sessao->ValidarCaixaOperador()) << v;
    EXPECT_TRUE(dlg.Registros().empty());
  }
}

TEST_F(SessaoCaixaTeste, Permissoes) {
  banco.Executar(R"SQL(
    insert into recurso (id, nome) values (1, 'vendas');
    insert into recurso_acao (id, recurso_id, acao, url, metodo) values
      (100, 1, 'ctrl-a', '/vendas/ctrl-a', 'get'),
      (101, 1, 'excluir item', '/vendas/{p}/item/{p}', 'delete'),
      (102, 1, 'custo', '/vendas/{p}/vercusto', 'get');
    insert into nivel_itens (nivel_id, talmera_recurso_acao_id, permissao) values
      (3, 100, 'true'), (3, 101, 'false'), (2, 100, 'True'), (2, 102, 'true');
  )SQL");
  struct Caso {
    int logado;
    const char *url, *metodo, *nivel;
    bool permitido, naoIdentificado;
  } casos[] = {
      // maria (level 3) logged in: "1" means her own level.
      {1, "/vendas/ctrl-a", "get", "1", true, false},
      {1, "/vendas/{p}/item/{p}", "delete", "1", false, false},
      {1, "/vendas/{p}/item/{p}", "delete", "3", false, false},
      {1, "/vendas/ctrl-a", "get", "2", false, false},  // "True" is not "true"
      {1, "/vendas/{p}/vercusto", "get", "2", true, false},
      {1, "/vendas/{p}/item/{p}", "delete", "2", false, true},
      {1, "/vendas/ctrl-a", "GET", "3", false, true},
      {1, "/vendas/ctrl-a' or '1'='1", "get", "3", false, true},
      {1, "/vendas/ctrl-a", "get", "3' or '1'='1", false, true},
      // joao (level 1) logged in: everything, without a lookup.
      {2, "/qualquer", "delete", "1", true, false},
      {2, "/vendas/ctrl-a", "get", " 1 ", true, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.url) + " " + c.metodo + " nivel '" + c.nivel + "' logado " + std::to_string(c.logado));
    Sessao->SetUsuarioLogado(c.logado == 1 ? "maria" : "joao", "x", c.logado, "");
    dlg.Limpar();
    EXPECT_EQ(Sessao->VerificarPermissao(c.url, c.metodo, c.nivel), c.permitido);
    if (c.naoIdentificado) {
      ASSERT_EQ(dlg.Registros().size(), 1u);
      EXPECT_EQ(dlg.Registros()[0].texto, "recurso não identificado");
      EXPECT_EQ(dlg.Registros()[0].tipo, TTipoMensagem::Informacao);
    } else {
      EXPECT_TRUE(dlg.Registros().empty());
    }
  }
}

// The unrestricted level reads nothing: it answers even without the tables.
TEST_F(SessaoCaixaTeste, NivelUmNaoConsulta) {
  banco.Executar("drop table nivel_itens; drop table recurso_acao; drop table recurso");
  Sessao->SetUsuarioLogado("joao", "x", 2, "");
  EXPECT_TRUE(Sessao->VerificarPermissao("/vendas/ctrl-a", "get", "1"));
  Sessao->SetUsuarioLogado("maria", "x", 1, "");
  EXPECT_THROW(Sessao->VerificarPermissao("/vendas/ctrl-a", "get", "1"), ESQL);
}
