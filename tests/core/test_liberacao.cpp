// Local and automatic releases: the detail lines, the kinds, the page the
// dialog opens on, grants by password or card, the refusals, and the
// log_hibrido row of a grant.
#include <algorithm>
#include <string>
#include <vector>

#include "test_liberacao_loja.h"

namespace {

using Textos = std::vector<std::string>;

}  // namespace

// A new request already holds the shop name and a blank in Linhas while the memo is empty, so the
// two lists stay two entries apart. Each added line goes to both: padded with dots in the memo,
// plain in Linhas.
TEST_F(LiberacaoBase, LinhasDoMemoEDoServidor) {
  tLiberacao l;
  EXPECT_EQ(l.Linhas, (Textos{"Loja: LOJA 1", ""}));
  EXPECT_TRUE(l.Dialogo().Memo.empty());
  EXPECT_EQ(l.Tabela, "vendas");
  EXPECT_FALSE(l.Liberado);
  EXPECT_FALSE(l.LiberadoSemDialogo);

  struct Caso {
    const char *rotulo, *valor;
    int largura;
    const char* memo;
  } casos[] = {
      {"Forma Liberacao", "Automatica", 20, "Forma Liberacao.....: Automatica"},
      {"Codigo Produto", "789", 10, "Codigo Produto: 789"},
      {"Tipo", "Cancelar", 15, "Tipo...........: Cancelar"},
      {"Produto", "Café", 7, "Produto: Café"},
      {"Preço", "9,90", 10, "Preço.....: 9,90"},  // counted in characters, not bytes
  };
  for (const auto& c : casos) {
    // The width counts the label alone, and dots fill what is left: "Tipo" at 15 gets 11 dots,
    // "Preço" at 10 gets 5. A label longer than the width, such as "Codigo Produto" (14) at 10, is
    // neither cut nor padded.
    l.AdicionarLinha(c.rotulo, c.valor, c.largura);
    EXPECT_EQ(l.Dialogo().Memo.back(), c.memo);
    EXPECT_EQ(l.Linhas.back(), std::string(c.rotulo) + ": " + c.valor);
  }
  l.AdicionarLinhaEmBranco();
  EXPECT_EQ(l.Dialogo().Memo.back(), "");
  EXPECT_EQ(l.Linhas.back(), "");
  // Five cases and one blank make 6 memo lines; Linhas has the same 6 after its 2 opening ones.
  EXPECT_EQ(l.Dialogo().Memo.size(), 6u);
  EXPECT_EQ(l.Linhas.size(), 8u);
}

// Kinds without a text give two empty strings instead of failing, up to 255, the highest value a
// uint8_t holds. The spaces at the ends of some descriptions are part of the expected text, and
// they also reach the tipo field of the log row.
TEST_F(LiberacaoBase, DescricaoENomePorTipo) {
  struct Caso {
    int tipo;
    const char *descricao, *nome;
  } casos[] = {
      {0, "Ctrl + A ", "ctrl_a"},
      {1, "Remoção Item da venda", "item_removido"},
      {2, "Cancelar Venda", "venda_inutilizada"},
      {3, "Desconto", "desconto"},
      {4, "Limite Credito", "limite_credito"},
      {5, "Inadimplencia", "inadimplencia"},
      {6, " Produto Sem Saldo", "produto_sem_saldo"},
      {7, "", ""},
      {8, "", ""},
      {9, " Dispensa de Juros e Multa", "dispensa_juros_multa"},
      {10, " Divergencia Pré-venda", "divergencia_pre_venda"},
      {11, " Permitir Venda Sem Pré-Venda Iniciada", "venda_sem_pre_venda"},
      {12, "", ""},
      {255, "", ""},
  };
  tLiberacao l;
  for (const auto& c : casos) {
    l.Tipo = static_cast<uint8_t>(c.tipo);
    EXPECT_EQ(l.GetDescricaoTipo(), c.descricao) << c.tipo;
    EXPECT_EQ(l.GetNomeTipo(), c.nome) << c.tipo;
  }
}

// Which page opens, by the password demand, the operator's level and the
// kind's rule for him; Esc on either page grants nothing.
TEST_F(LiberacaoBase, PaginaPorParametroENivel) {
  struct Caso {
    const char* nome;
    bool exigir;
    int operador;
    int tipo;
    // SQL run before the case, and in desfazer the SQL that takes it back; an empty string means
    // there is nothing to run.
    const char* ajuste;
    const char* desfazer;
    bool confirmacao;
    Textos mensagens;
  } casos[] = {
      {"nivel 1 sem exigencia", false, 2, 2, "", "", true, {}},
      {"nivel 1 com senha exigida", true, 2, 2, "", "", false, {}},
      {"nivel 3, sem saldo permitido", false, 1, 6, "update nivel set permitir_venda_sem_saldo = 'true' where id = 3",
       "update nivel set permitir_venda_sem_saldo = 'false' where id = 3", true, {}},
      {"nivel 3, sem saldo negado", false, 1, 6, "", "", false, {}},
      {"nivel 3, remover item permitido", false, 1, 1, "", "", true, {}},
      {"nivel 3, ctrl-a negado", false, 1, 0, "", "", false, {}},
      {"tipo sem regra", false, 1, 3, "", "", false, {"Regra não identificada, contate suporte"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ExigirSenha(c.exigir);
    // The result is dereferenced without a check for the end, so operador must be an id present in
    // kUsuariosLoja.
    const TUsuarioLoja& u = *std::find_if(std::begin(kUsuariosLoja), std::end(kUsuariosLoja),
                                          [&](const TUsuarioLoja& x) { return x.id == c.operador; });
    Sessao->SetUsuarioLogado(u.usuario, u.senha, u.id, u.nome);
    if (*c.ajuste) banco.Executar(c.ajuste);
    dlg.Limpar();

    tLiberacao l;
    l.Tipo = static_cast<uint8_t>(c.tipo);
    // Starts as the opposite of the expected value, so a case whose script never ran fails instead
    // of passing by chance.
    bool confirmacao = !c.confirmacao;
    std::vector<TCampoLiberacao> focos;
    // AoAbrir only stores the script; it runs during l.Executar(), while the dialog is open. That
    // is why page and focus are copied out to locals here and checked afterwards.
    AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
      confirmacao = d.PaginaConfirmacao();
      focos = j.Focos;
      d.acFecharExecute();
    });
    l.Executar();
    EXPECT_EQ(confirmacao, c.confirmacao);
    EXPECT_EQ(l.LiberadoSemDialogo, c.confirmacao);
    // Exactly one focus move is expected on opening: to the main button on the confirmation page,
    // to the user field on the credentials page.
    EXPECT_EQ(focos, (std::vector{c.confirmacao ? TCampoLiberacao::Principal : TCampoLiberacao::Usuario}));
    EXPECT_FALSE(l.Liberado);
    EXPECT_TRUE(fechada);
    EXPECT_EQ(dlg.Textos(), c.mensagens);
    // The next case uses the same operator and kind 6 but expects a denial, so the level must be
    // put back before it runs.
    if (*c.desfazer) banco.Executar(c.desfazer);
  }
  EXPECT_EQ(banco.Contar("log_hibrido"), 0);
}

// With no password demanded, the logged operator is both the one who asks and the one who grants,
// so the row carries id 2 in requerente and liberacao alike.
TEST_F(LiberacaoBase, AvancarConcedeEGravaLog) {
  Sessao->SetUsuarioLogado("joao", "joao123", 2, "Joao Lima");
  tLiberacao l;
  l.Tipo = 2;
  l.Referente = "42";
  l.Hash = "h-7";
  l.AdicionarLinha("Tipo", "Cancelamento da venda 42", 15);
  AoAbrir([&](TJanelaRoteiro&, TDialogoLiberacao& d) {
    ASSERT_TRUE(d.PaginaConfirmacao());
    d.acAvancarExecute();
  });
  l.Executar();
  EXPECT_TRUE(l.Liberado);
  EXPECT_EQ(fechamentos, 1);
  EXPECT_EQ(Logs(), (Textos{"requerente=2|liberacao=2|tabela=vendas|acao=A|tipo=Cancelar Venda|referente=42|"
                            "hash=h-7|flag=venda_inutilizada"}));
  // Granting adds the "Forma Liberacao" line itself, padded to 20 in the memo text that is logged
  // and plain in Linhas. No blank lines come before it here, unlike in a grant by password or
  // card.
  EXPECT_EQ(TextoLog(), "Tipo...........: Cancelamento da venda 42\nForma Liberacao.....: Automatica");
  EXPECT_EQ(l.Linhas.back(), "Forma Liberacao: Automatica");
  // The automatic grant used no credentials, yet the stored way is "senha".
  EXPECT_EQ(LerConfIni("liberacao", "tipo"), "senha");
  EXPECT_TRUE(dlg.Textos().empty());
}

// "Avançar" grants without credentials, so it does nothing on the
// credentials page; and a request run again starts from nothing.
TEST_F(LiberacaoBase, LiberadoNaoPassaSemConcessao) {
  Sessao->SetUsuarioLogado("joao", "joao123", 2, "Joao Lima");
  tLiberacao l;
  l.Tipo = 2;
  AoAbrir([&](TJanelaRoteiro&, TDialogoLiberacao& d) { d.acAvancarExecute(); });
  l.Executar();
  // The second run needs a request that is already granted, otherwise the checks for a reset below
  // would prove nothing.
  ASSERT_TRUE(l.Liberado);

  ExigirSenha(true);
  AoAbrir([&](TJanelaRoteiro&, TDialogoLiberacao& d) {
    // A failed ASSERT inside the script leaves only the lambda, not the test; Executar goes on
    // from there.
    ASSERT_FALSE(d.PaginaConfirmacao());
    d.acAvancarExecute();
    EXPECT_FALSE(l.Liberado);
    d.acFecharExecute();
  });
  l.Executar();
  EXPECT_FALSE(l.Liberado);
  EXPECT_FALSE(l.LiberadoSemDialogo);
  // The one row comes from the first run; the second added none.
  EXPECT_EQ(banco.Contar("log_hibrido"), 1);

  // The operator's own check decides only the automatic grant.
  l.VerificarRegra(true);
  EXPECT_TRUE(l.LiberadoSemDialogo);
  EXPECT_FALSE(l.Liberado);
}

TEST_F(LiberacaoBase, SenhaInvalidaDepoisSenhaCerta) {
  ExigirSenha(true);
  // Written before Executar because the dialog picks its opening option from this file.
  banco.Pasta().Escrever("conf.ini", "[liberacao]\ntipo=cartao\n");
  tLiberacao l;
  l.Tipo = 2;
  l.Referente = "42";
  l.AdicionarLinha("Tipo", "Cancelar a venda", 15);
  AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
    ASSERT_TRUE(d.OpcaoCartao);  // the way last used
    d.TrocarOpcao(false);
    // The blanks around the name are ignored in the lookup, but the field keeps them as typed: it
    // still reads " ana " after the refusal.
    d.Usuario = " ana ";
    d.Senha = "errada";
    d.acLIberacaoExecute();
    EXPECT_EQ(dlg.Textos(), (Textos{"Senha Invalida"}));
    EXPECT_FALSE(j.Fechada());
    EXPECT_FALSE(l.Liberado);
    EXPECT_EQ(d.Senha, "");
    EXPECT_EQ(d.Usuario, " ana ");
    EXPECT_EQ(j.Focos.back(), TCampoLiberacao::Senha);
    EXPECT_EQ(d.Memo.size(), 1u);  // a refusal adds no line

    // Only the password is typed again, since a refusal empties that field alone and puts the
    // focus on it.
    d.Senha = "ana123";
    d.acLIberacaoExecute();
    EXPECT_EQ(d.Senha, "");
  });
  l.Executar();
  EXPECT_TRUE(l.Liberado);
  EXPECT_EQ(fechamentos, 1);
  EXPECT_EQ(dlg.Textos(), (Textos{"Senha Invalida"}));
  // The requester is the session's operator, id 1, while liberacao is 5, the user whose password
  // was given. Hash was not set on the request, so it is logged empty.
  EXPECT_EQ(Logs(), (Textos{"requerente=1|liberacao=5|tabela=vendas|acao=A|tipo=Cancelar Venda|referente=42|"
                            "hash=|flag=venda_inutilizada"}));
  // Two blank lines part the request's own lines from the form of release, hence three line breaks
  // in a row.
  EXPECT_EQ(TextoLog(), "Tipo...........: Cancelar a venda\n\n\nForma Liberacao.....: Através de Usuario e Senha");
  EXPECT_EQ(LerConfIni("liberacao", "tipo"), "senha");
  // Neither password reached a file.
  for (const char* arquivo : {"log.txt", "conf.ini"}) {
    EXPECT_EQ(banco.Pasta().Ler(arquivo).find("ana123"), std::string::npos) << arquivo;
    EXPECT_EQ(banco.Pasta().Ler(arquivo).find("errada"), std::string::npos) << arquivo;
  }
}

// The card reader types the code; usuarios.chavecartao keeps it in Base64.
TEST_F(LiberacaoBase, CartaoOuUsuario) {
  ExigirSenha(true);
  struct Caso {
    const char* nome;
    bool opcaoCartao;
    const char *cartao, *usuario, *senha;
    bool liberado;
    Textos mensagens;
    const char* forma;
  } casos[] = {
      {"cartao com brancos", true, "  7788  ", "", "", true, {}, "Através de cartão"},
      {"cartao guardado sem Base64", true, "9900", "", "", false, {"Usuario não localizado"}, ""},
      {"cartao desconhecido", true, "1234", "", "", false, {"Usuario não localizado"}, ""},
      {"brancos no cartao e usuario", false, "   ", "ana", "ana123", true, {}, "Através de Usuario e Senha"},
      {"brancos no cartao, sem senha", false, "   ", "ana", "", false, {"Senha Invalida"}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    dlg.Limpar();
    // Logs() and Contar look at the whole table, so a row left by an earlier grant would spoil the
    // next case.
    banco.Executar("delete from log_hibrido");
    tLiberacao l;
    l.Tipo = 1;
    AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
      // A card made only of blanks counts as no card: with "   " the release goes on to the user
      // and password, so ana123 grants and an empty password gives "Senha Invalida". The code
      // 9900, stored without Base64, is refused just like an unknown one.
      d.TrocarOpcao(c.opcaoCartao);
      d.Cartao = c.cartao;
      d.Usuario = c.usuario;
      d.Senha = c.senha;
      d.acLIberacaoExecute();
      // Card and password are emptied after a grant and after a refusal alike, so neither stays on
      // the screen.
      EXPECT_EQ(d.Cartao, "");
      EXPECT_EQ(d.Senha, "");
      // A grant has already closed the dialog; only a refused case still has to be closed.
      if (!j.Fechada()) d.acFecharExecute();
    });
    l.Executar();
    EXPECT_EQ(l.Liberado, c.liberado);
    EXPECT_EQ(dlg.Textos(), c.mensagens);
    EXPECT_EQ(LerConfIni("liberacao", "tipo"), c.opcaoCartao ? "cartao" : "senha");
    if (c.liberado) {
      EXPECT_EQ(Logs(), (Textos{"requerente=1|liberacao=5|tabela=vendas|acao=A|tipo=Remoção Item da venda|"
                                "referente=|hash=|flag=item_removido"}));
      // No line was added to this request, so the text opens with the two blank separator lines.
      EXPECT_EQ(TextoLog(), std::string("\n\nForma Liberacao.....: ") + c.forma);
    } else {
      EXPECT_EQ(banco.Contar("log_hibrido"), 0);
    }
  }
  EXPECT_EQ(banco.Pasta().Ler("log.txt").find("7788"), std::string::npos);
}

// Each refusal shows its texts, grants nothing, writes nothing and leaves
// the dialog open for another try.
TEST_F(LiberacaoBase, Recusas) {
  // The cases follow the order of the checks: a blank name is refused before any lookup, an
  // inactive user even with his right password. Denials by level can show two texts, first the
  // reason and then the general one. Kind 3 has no rule, so even ana, who may grant other kinds,
  // gets only the rule message. The name with quotes is looked up as plain text and finds nobody.
  ExigirSenha(true);
  struct Caso {
    int tipo;
    const char *usuario, *senha;
    Textos mensagens;
  } casos[] = {
      {2, "", "", {"Usuario não informado"}},
      {2, "  ", "x", {"Usuario não informado"}},
      {2, "ninguem", "x", {"Usuario não localizado"}},
      {2, "x' or '1'='1", "x", {"Usuario não localizado"}},
      {2, "rui", "rui123", {"Usuario Inativo"}},
      {2, "leo", "leo123", {"Usuario Inativo"}},
      {2, "sem", "sem123", {"Usuario Inativo"}},
      {2, "maria", "maria123", {"recurso não identificado", "Maria Souza não possui nivel de permissão: "}},
      {0, "maria", "maria123", {"Maria Souza não possui nivel de permissão: "}},
      {8, "maria", "maria123", {"Maria Souza não possui nivel de permissão: "}},
      {6, "maria", "maria123", {"Maria Souza não possui nivel de permissão: "}},
      {4, "maria", "maria123", {"Maria Souza não possui nivel de permissão: "}},
      {7, "maria", "maria123",
       {"Usuario não possui permissão para Limite excedido", "Maria Souza não possui nivel de permissão: "}},
      {7, "gil", "gil123",
       {"Usuario não possui permissão para Liberar Vendas com crediario em atraso",
        "Gil Limite não possui nivel de permissão: "}},
      {6, "zeca", "zeca123", {"Nivel de permissão não localizado", "Zeca Sem Nivel não possui nivel de permissão: "}},
      {3, "ana", "ana123", {"Regra não identificada, contate suporte"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.tipo) + " " + c.usuario);
    dlg.Limpar();
    tLiberacao l;
    l.Tipo = static_cast<uint8_t>(c.tipo);
    l.AdicionarLinha("Tipo", "caso", 15);
    bool aberta = false;
    size_t linhasMemo = 0;
    AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
      d.Usuario = c.usuario;
      d.Senha = c.senha;
      d.acLIberacaoExecute();
      // Read before the script closes the dialog itself; afterwards it would be closed in every
      // case.
      aberta = !j.Fechada();
      linhasMemo = d.Memo.size();
      d.acFecharExecute();
    });
    l.Executar();
    EXPECT_TRUE(aberta);
    EXPECT_FALSE(l.Liberado);
    EXPECT_EQ(dlg.Textos(), c.mensagens);
    // The single line is the one added above, so the refusal left no "Forma Liberacao" line
    // behind.
    EXPECT_EQ(linhasMemo, 1u);
  }
  // Checked once after the loop: a row written by any of the cases would still be there.
  EXPECT_EQ(banco.Contar("log_hibrido"), 0);
  // The kind-7 refusals are warnings, the others information boxes.
  dlg.Limpar();
  tLiberacao l;
  l.Tipo = 7;
  AoAbrir([&](TJanelaRoteiro&, TDialogoLiberacao& d) {
    d.Usuario = "gil";
    d.Senha = "gil123";
    d.acLIberacaoExecute();
    d.acFecharExecute();
  });
  l.Executar();
  auto r = dlg.Registros();
  ASSERT_EQ(r.size(), 2u);
  // The order counts: the specific reason comes first as a warning, the general denial follows as
  // an information box.
  EXPECT_EQ(r[0].tipo, TTipoMensagem::Aviso);
  EXPECT_EQ(r[1].tipo, TTipoMensagem::Informacao);
}

// Level "1" grants even when the resource lookup, which runs for the
// operator's level, finds nothing.
TEST_F(LiberacaoBase, SupervisorNivel1ComRecursoNaoIdentificado) {
  ExigirSenha(true);
  // Takes the resource from level 3, the operator's, so the lookup for kind 0 fails. The message
  // still appears, but bia's own level decides and the row is written with her id 6.
  banco.Executar("delete from nivel_itens where nivel_id = 3 and talmera_recurso_acao_id = 10");
  tLiberacao l;
  l.Tipo = 0;
  AoAbrir([&](TJanelaRoteiro&, TDialogoLiberacao& d) {
    d.Usuario = "bia";
    d.Senha = "bia123";
    d.acLIberacaoExecute();
  });
  l.Executar();
  EXPECT_TRUE(l.Liberado);
  EXPECT_EQ(dlg.Textos(), (Textos{"recurso não identificado"}));
  EXPECT_EQ(Logs(), (Textos{"requerente=1|liberacao=6|tabela=vendas|acao=A|tipo=Ctrl + A |referente=|hash=|"
                            "flag=ctrl_a"}));
}

// Kinds 7 and 8 have no name or description, yet they can be granted; their rows simply carry
// empty tipo and flag. Each case expects exactly one row and no message.
TEST_F(LiberacaoBase, ConcessoesPorNivelEPorRecurso) {
  ExigirSenha(true);
  struct Caso {
    int tipo;
    const char *usuario, *senha, *linha;
  } casos[] = {
      {8, "ana", "ana123", "requerente=1|liberacao=5|tabela=vendas|acao=A|tipo=|referente=|hash=|flag="},
      {7, "ana", "ana123", "requerente=1|liberacao=5|tabela=vendas|acao=A|tipo=|referente=|hash=|flag="},
      {6, "ana", "ana123",
       "requerente=1|liberacao=5|tabela=vendas|acao=A|tipo= Produto Sem Saldo|referente=|hash=|flag=produto_sem_saldo"},
      {9, "bia", "bia123",
       "requerente=1|liberacao=6|tabela=vendas|acao=A|tipo= Dispensa de Juros e Multa|referente=|hash=|"
       "flag=dispensa_juros_multa"},
      {11, "ana", "ana123",
       "requerente=1|liberacao=5|tabela=vendas|acao=A|tipo= Permitir Venda Sem Pré-Venda Iniciada|referente=|hash=|"
       "flag=venda_sem_pre_venda"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo);
    banco.Executar("delete from log_hibrido");
    dlg.Limpar();
    tLiberacao l;
    l.Tipo = static_cast<uint8_t>(c.tipo);
    AoAbrir([&](TJanelaRoteiro&, TDialogoLiberacao& d) {
      d.Usuario = c.usuario;
      d.Senha = c.senha;
      d.acLIberacaoExecute();
    });
    l.Executar();
    EXPECT_TRUE(l.Liberado);
    EXPECT_TRUE(fechada);
    EXPECT_TRUE(dlg.Textos().empty());
    EXPECT_EQ(Logs(), (Textos{c.linha}));
  }
}

// A grant that cannot be recorded is no grant: the error is shown and the
// dialog stays open.
TEST_F(LiberacaoBase, FalhaAoGravarLogNaoLibera) {
  Sessao->SetUsuarioLogado("joao", "joao123", 2, "Joao Lima");
  // Makes the log insert fail after the operator has confirmed, on a path that would otherwise
  // grant.
  banco.Executar("drop table log_hibrido");
  tLiberacao l;
  l.Tipo = 2;
  l.AdicionarLinha("Tipo", "x", 15);
  bool aberta = false;
  size_t linhas = 0;
  AoAbrir([&](TJanelaRoteiro& j, TDialogoLiberacao& d) {
    d.acAvancarExecute();
    aberta = !j.Fechada();
    linhas = d.Memo.size();
    d.acFecharExecute();
  });
  l.Executar();
  EXPECT_TRUE(aberta);
  // The memo is back to the request's own line, so another try would not show the form of release
  // twice.
  EXPECT_EQ(linhas, 1u);
  EXPECT_FALSE(l.Liberado);
  ASSERT_EQ(dlg.Registros().size(), 1u);
  EXPECT_EQ(dlg.Registros()[0].tipo, TTipoMensagem::Erro);
}

// No script is set with AoAbrir, so Executar has no window to show. The operator and kind are ones
// that get the automatic page, yet the request must end ungranted, with the missing form named in
// log.txt and no dialog left registered as on display.
TEST_F(LiberacaoBase, SemTelaNadaELiberado) {
  Sessao->SetUsuarioLogado("joao", "joao123", 2, "Joao Lima");
  tLiberacao l;
  l.Tipo = 2;
  l.Executar();
  EXPECT_FALSE(l.Liberado);
  EXPECT_NE(banco.Pasta().Ler("log.txt").find("TfrmLiberacao"), std::string::npos);
  EXPECT_EQ(LiberacaoEmExibicao(), nullptr);
}
