#include <gtest/gtest.h>

#include <functional>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "model.pessoa.h"
#include "sqlquery.h"
#include "test_pessoa_tabelas.h"
#include "zub.conexao.h"

namespace {

class Pessoa : public ::testing::Test {
 protected:
  TBancoTeste banco;
  TDialogosRoteiro dialogos;
  void SetUp() override { CriarLojaPessoa(banco); }

  // The names the search lists, in its order.
  std::vector<std::string> Nomes(const TPessoa& filtro) {
    TConexao c;
    filtro.Pesquisar(&c);
    // Pesquisar does not throw when the query fails, so without this check a broken search would
    // look like one that found nobody.
    EXPECT_TRUE(c.Query.Active());
    std::vector<std::string> nomes;
    for (c.Query.First(); !c.Query.Eof(); c.Query.Next()) nomes.push_back(c.Query.FieldByName("nome").AsString());
    return nomes;
  }
};

// A value that is not text comes back as a marker, so the comparison fails with a readable message
// instead of std::get throwing.
std::string Parametro(TSQLQuery& q, const char* nome) {
  const TValorSQL& v = q.ParamByName(nome).valor;
  return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<não é texto>";
}

}  // namespace

TEST_F(Pessoa, PesquisaMontaOsFiltrosNaOrdemComValoresVinculados) {
  TPessoa p;
  p.Fantasia = "loja";
  p.Nome = "mar pe";
  p.CpfCnpj = "111";
  p.Colaborador = true;
  p.EmpresaRegistroId = 3;
  p.Fone = "(45) 9 9912-3456";
  TConexao c;
  p.MontarPesquisa(c.Query);
  // Clauses come out in a fixed order, one line each. Ativo is not set above and is still bound as
  // "true", so a new filter looks for active people. The colaborador condition is literal text and
  // has no parameter.
  std::vector<std::string> esperado = {
      "select p.id, p.nome , p.fantasia , p.cpf_cnpj, p.codigooff ",
      " from pessoas p ",
      " where 1  = 1 ",
      " and p.fantasia like :fantasia escape '\\'",
      " and p.nome like :nome escape '\\'",
      " and p.cpf_cnpj like :cpf_cnpj escape '\\'",
      " and p.ativo =:ativo",
      " and p.colaborador = 'true'",
      " and p.empresa_registro_id = :empresa_registro_id",
      " and exists (select 1 from pessoas_fone pf  where pf.pessoa_id = p.id  and pf.fone like :fone",
      " ) ",
      " order by p.nome"};
  EXPECT_EQ(c.Query.SQL.Linhas(), esperado);
  EXPECT_EQ(Parametro(c.Query, "fantasia"), "%loja%");
  // Blanks turn into wildcards, so the words must appear in this order with anything between them.
  EXPECT_EQ(Parametro(c.Query, "nome"), "%mar%pe%");
  EXPECT_EQ(Parametro(c.Query, "cpf_cnpj"), "%111%");
  EXPECT_EQ(Parametro(c.Query, "ativo"), "true");
  EXPECT_EQ(Parametro(c.Query, "empresa_registro_id"), "3");
  // The mask is removed before the wildcards go on: (45) 9 9912-3456 becomes 45999123456.
  EXPECT_EQ(Parametro(c.Query, "fone"), "%45999123456%");

  TPessoa porId;
  porId.Id = "12";
  porId.Nome = "ignorado";
  porId.Ativo = false;
  // An Id leaves out the other filters, including the active one. The same query object is used
  // again, so MontarPesquisa has to discard the earlier text or the old clauses would show up
  // here.
  porId.MontarPesquisa(c.Query);
  std::vector<std::string> soId = {"select p.id, p.nome , p.fantasia , p.cpf_cnpj, p.codigooff ",
                                   " from pessoas p ", " where 1  = 1 ", " and p.id = :id", " order by p.nome"};
  EXPECT_EQ(c.Query.SQL.Linhas(), soId);
  EXPECT_EQ(Parametro(c.Query, "id"), "12");
}

// Percent, underscore and backslash typed by the operator get a backslash in front, matching the
// escape clause in the SQL. For example, 100% becomes %100\%% and finds the literal sign. A quote
// stays as typed because the value is bound, and an empty filter becomes %%.
TEST_F(Pessoa, PadraoDaPesquisa) {
  struct Caso {
    const char* filtro;
    const char* padrao;
  } casos[] = {
      {"mar pe", "%mar%pe%"},   {"O'Brien", "%O'Brien%"}, {"100%", "%100\\%%"},
      {"a_b", "%a\\_b%"},       {"c:\\x", "%c:\\\\x%"},   {"", "%%"},
  };
  for (const auto& c : casos) EXPECT_EQ(PadraoPesquisa(c.filtro), c.padrao) << c.filtro;
}

TEST_F(Pessoa, PesquisaPorFiltros) {
  using V = std::vector<std::string>;
  // Some rows exist to catch a lost escape: with a live wildcard, 100% would also find the name
  // with 1000, and desconto_1 would match the blank in "DESCONTO 1". Code 15 returns an inactive
  // person because a search by Id drops the active filter.
  struct Caso {
    const char* nome;
    std::function<void(TPessoa&)> filtro;
    V esperado;
  } casos[] = {
      {"vazio: ativos em ordem de nome", [](TPessoa&) {},
       V{"  ", "BEATRIZ VENDEDORA", "CARLOS VENDEDOR", "DESCONTO 100% LTDA", "DESCONTO 1000 LTDA", "JOHN O'BRIEN",
         "MARIA PEREIRA", "PEREIRA MARIA", "ZECA OFFLINE"}},
      {"palavras em ordem", [](TPessoa& p) { p.Nome = "mar pe"; }, V{"MARIA PEREIRA"}},
      {"aspas literais", [](TPessoa& p) { p.Nome = "O'Brien"; }, V{"JOHN O'BRIEN"}},
      {"percentual literal", [](TPessoa& p) { p.Nome = "100%"; }, V{"DESCONTO 100% LTDA"}},
      {"sublinhado literal", [](TPessoa& p) { p.Nome = "desconto_1"; }, V{}},
      {"telefone com máscara", [](TPessoa& p) { p.Fone = "(45) 9 9912-3456"; }, V{"MARIA PEREIRA"}},
      {"parte do telefone", [](TPessoa& p) { p.Fone = "3333"; }, V{"PEREIRA MARIA"}},
      {"documento", [](TPessoa& p) { p.CpfCnpj = "222.333"; }, V{"MARIA PEREIRA"}},
      {"fantasia", [](TPessoa& p) { p.Fantasia = "pub"; }, V{"JOHN O'BRIEN"}},
      {"inativos", [](TPessoa& p) { p.Ativo = false; }, V{"ANA INATIVA", "DANIEL DEMITIDO"}},
      {"colaboradores", [](TPessoa& p) { p.Colaborador = true; }, V{"BEATRIZ VENDEDORA", "CARLOS VENDEDOR"}},
      {"colaboradores da empresa",
       [](TPessoa& p) {
         p.Colaborador = true;
         p.EmpresaRegistroId = 5;
       },
       V{"BEATRIZ VENDEDORA"}},
      {"código ignora o resto",
       [](TPessoa& p) {
         p.Id = "15";
         p.Nome = "maria";
         p.Colaborador = true;
       },
       V{"ANA INATIVA"}},
      {"código com aspas não quebra o comando", [](TPessoa& p) { p.Id = "1' or '1'='1"; }, V{}},
  };
  for (auto& c : casos) {
    TPessoa p;
    c.filtro(p);
    EXPECT_EQ(Nomes(p), c.esperado) << c.nome;
  }
}

TEST_F(Pessoa, PesquisaSemConexaoOuComFalhaNaoLanca) {
  TPessoa p;
  EXPECT_NO_THROW(p.Pesquisar(nullptr));
  // The phone filter is what brings pessoas_fone into the SQL, so Fone must be set for the missing
  // table to matter. The failure ends up in the log and the query stays closed.
  banco.Executar("drop table pessoas_fone");
  p.Fone = "45";
  TConexao c;
  EXPECT_NO_THROW(p.Pesquisar(&c));
  EXPECT_FALSE(c.Query.Active());
  EXPECT_NE(banco.Pasta().Ler("log.txt").find("no such table: pessoas_fone"), std::string::npos);
}

TEST_F(Pessoa, ValidarCodigo) {
  struct Caso {
    const char* codigo;
    bool valido;
    const char* nome;
    const char* mensagem;
  } casos[] = {
      {"10", true, "MARIA PEREIRA", ""},
      {"15", false, "", kMsgCadastroInativado},
      {"99", false, "", kMsgRegistroInvalido},
      {"23", false, "", kMsgRegistroInvalido},  // blank name
      {"000007010320240900", false, "", kMsgRegistroInvalido},  // offline key: no server id yet
      {"10' or '1'='1", false, "", kMsgRegistroInvalido},
  };
  for (const auto& c : casos) {
    // Without clearing, a valid code would still see the message of the case before it, where an
    // empty text is expected.
    dialogos.Limpar();
    TPessoa p;
    EXPECT_EQ(p.Validar(c.codigo), c.valido) << c.codigo;
    // A refused code leaves Nome empty, even for 15, whose row exists but is inactive.
    EXPECT_EQ(p.Nome, c.nome) << c.codigo;
    EXPECT_EQ(dialogos.Ultimo(), c.mensagem) << c.codigo;
    if (*c.mensagem) {
      EXPECT_EQ(dialogos.Registros().back().tipo, TTipoMensagem::Erro);
    }
  }
  // The flag is stored as text, and upper case FALSE must count as inactive too.
  banco.Executar("update pessoas set ativo = 'FALSE' where id = 10");
  TPessoa p;
  EXPECT_FALSE(p.Validar("10"));
  EXPECT_EQ(dialogos.Ultimo(), kMsgCadastroInativado);
}

// An offline key is exactly 18 digits: 17, 19 or a letter at the end disqualify it.
TEST(CodigoOffline, SoDezoitoDigitosSaoChaveOffline) {
  struct Caso {
    const char* codigo;
    bool offline;
  } casos[] = {
      {"000007050320241407", true}, {"1234567", false},           {"12", false},
      {"00000705032024140", false}, {"0000070503202414071", false}, {"00000705032024140A", false},
      {"", false},
  };
  for (const auto& c : casos) EXPECT_EQ(EhCodigoOffline(c.codigo), c.offline) << c.codigo;
  // Six digits of terminal id come first, then day, month, year, hour and minute: 000007, 05, 03,
  // 2024, 14, 07. The 45 seconds are dropped, so the key alone cannot tell apart two registrations
  // in one minute.
  EXPECT_EQ(MontarCodigoOffline(7, EncodeDateTime({2024, 3, 5, 14, 7, 45})), "000007050320241407");
  EXPECT_EQ(MontarCodigoOffline(123, EncodeDateTime({2023, 12, 31, 9, 5, 0})), "000123311220230905");
}

TEST_F(Pessoa, LocalizarAbreAPesquisaQuandoOCodigoEstaVazio) {
  TJsonObject recebidos;
  std::string escolha = "20";
  dialogos.AoAbrir("TfrmFiltroCliente", [&](const TJsonObject& a) {
    recebidos = a;
    Sessao->RetornoId = escolha;
  });
  Sessao->RetornoId = "lixo de outra escolha";
  std::string codigo, nome;
  EXPECT_TRUE(LocalizarPessoa(codigo, nome, true));
  EXPECT_EQ(codigo, "20");
  EXPECT_EQ(nome, "CARLOS VENDEDOR");
  EXPECT_EQ(recebidos.Ler("ModoSelecao").Stringify(), "true");
  EXPECT_EQ(recebidos.Ler("ApenasColaboradores").Stringify(), "true");

  // A customer registered here and not yet synchronised has no server id.
  escolha = "000007010320240900";
  codigo.clear();
  EXPECT_FALSE(LocalizarPessoa(codigo, nome, false));
  EXPECT_EQ(codigo, "000007010320240900");
  EXPECT_EQ(nome, "");
  EXPECT_EQ(dialogos.Ultimo(), kMsgRegistroInvalido);

  // Nothing chosen: nothing checked.
  escolha = "";
  codigo.clear();
  dialogos.Limpar();
  EXPECT_FALSE(LocalizarPessoa(codigo, nome, false));
  EXPECT_EQ(codigo, "");
  EXPECT_TRUE(dialogos.Textos().empty());

  // A code typed is checked without the search.
  codigo = "11";
  EXPECT_TRUE(LocalizarPessoa(codigo, nome, false));
  EXPECT_EQ(nome, "PEREIRA MARIA");
  EXPECT_EQ(dialogos.ModaisAbertos().size(), 1u);  // since Limpar: only the empty code's
}

TEST_F(Pessoa, RetornoDaEscolhaEFiltroDeEmpresaDoVendedor) {
  // The server id wins when there is one; a blank id, spaces included, falls back to the offline
  // key.
  EXPECT_EQ(RetornoPessoa("10", ""), "10");
  EXPECT_EQ(RetornoPessoa("  ", "000007010320240900"), "000007010320240900");
  EXPECT_EQ(RetornoPessoa("", "000007010320240900"), "000007010320240900");

  // The key -1 becomes 0, while a real company id passes through as a number.
  EXPECT_EQ(EmpresaFiltroVendedor("-1"), 0);
  EXPECT_EQ(EmpresaFiltroVendedor("5"), 5);
  EXPECT_EQ(EmpresaFiltroVendedor(""), 3);  // the session's company: the first row
}
