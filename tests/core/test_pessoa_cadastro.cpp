#include <gtest/gtest.h>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "jsonpack.h"
#include "model.pessoa.h"
#include "sqlquery.h"
#include "test_pessoa_tabelas.h"

namespace {

// 05/03/2024 14:07:30 local time at terminal 7.
class Cadastro : public ::testing::Test {
 protected:
  TBancoTeste banco;
  TDialogosRoteiro dialogos;

  void SetUp() override {
    CriarLojaPessoa(banco);
    Relogio::Fixar(LocalParaInstante(EncodeDateTime({2024, 3, 5, 14, 7, 30})));
  }
  // The clock is set through static calls, so a fixed time would outlast this fixture and reach
  // later tests.
  void TearDown() override { Relogio::Liberar(); }

  // A valid registration whose phone is not in the store, so it saves without a question. Tests
  // change just the fields they are about, which makes those the reason for a refusal.
  static TPessoa Exemplo() {
    TPessoa p;
    p.Nome = "JOANA SILVA";
    p.Apelido = "Jo";
    p.Cpf = "";
    p.Fone = "(45) 9 8811-2233";
    p.CodigoPais = "55";
    p.Nascimento = "12/05/1990";
    return p;
  }

  // Reads the queue in id order, so item 0 is the oldest entry.
  TJsonArray Fila() {
    TSQLQuery q(dm->Conector());
    q.SQL.Add("select json from sincronizacao order by id");
    q.Open();
    TJsonArray a;
    for (; !q.Eof(); q.Next()) a.Add(TJsonObject::Parse(q.FieldByName("json").AsString()));
    return a;
  }

  // onde is whatever follows "from": a table name with an optional where clause.
  int64_t Contar(const std::string& onde) {
    return std::stoll(banco.Valor("select count(*) from " + onde));
  }
};

// Keys come out in the order the object holds them, so comparing this list checks the order of the
// JSON fields as well as their presence.
std::vector<std::string> Chaves(TJsonObject o) {
  std::vector<std::string> k;
  for (int i = 0; i < o.Count(); ++i) k.push_back(o.Nome(i));
  return k;
}

}  // namespace

TEST_F(Cadastro, GravaPessoaTelefoneEFilaComAChaveDoTerminal) {
  TPessoa p = Exemplo();
  ASSERT_TRUE(p.CadastroRapido());
  EXPECT_TRUE(dialogos.Textos().empty());
  EXPECT_EQ(p.CodigoOff(), "000007050320241407");

  // Read after the registration, yet equal to the stored timestamps because the clock stands
  // still.
  std::string agora = AgoraISO8601UTC();
  // All conditions sit in one count, so the answer is 1 when a single row meets every one of them.
  // The id is null until the server gives one, and the empty Cpf is stored as null, not as an
  // empty text.
  EXPECT_EQ(banco.Valor("select count(*) from pessoas where codigooff = '000007050320241407' and id is null and "
                        "nome = 'JOANA SILVA' and apelido = 'Jo' and cpf_cnpj is null and cliente = 'true' and "
                        "ativo = 'true' and nascimento_fundacao = '1990-05-12' and datacriacao = '" +
                        agora + "' and dataatualizacao = '" + agora + "'"),
            "1");
  EXPECT_EQ(banco.Valor("select count(*) from pessoas_fone where codigooff = '000007050320241407' and "
                        "pessoa_id is null and fone = '45988112233' and tipo = 'pessoal' and ativo = 'true' and "
                        "contato = 'Jo' and codigo_pais = '55'"),
            "1");

  TJsonArray fila = Fila();
  ASSERT_EQ(fila.Count(), 1);
  TJsonObject registro = fila.O(0);
  ASSERT_EQ(Chaves(registro), std::vector<std::string>{"cliente"});
  TJsonObject cliente = registro.O("cliente");
  EXPECT_EQ(Chaves(cliente),
            (std::vector<std::string>{"nome", "apelido", "cpf_cnpj", "cliente", "codigooff", "ativo", "datacriacao",
                                      "dataatualizacao", "nascimento_fundacao", "fones"}));
  // The queue carries real booleans, although the table columns hold the text 'true'.
  EXPECT_TRUE(cliente.Ler("cliente").IsBoolean());
  EXPECT_TRUE(cliente.B("ativo"));
  EXPECT_EQ(cliente.S("codigooff"), "000007050320241407");
  EXPECT_EQ(cliente.S("datacriacao"), agora);
  TJsonArray fones = cliente.A("fones");
  ASSERT_EQ(fones.Count(), 1);
  TJsonObject fone = fones.O(0);
  EXPECT_EQ(Chaves(fone), (std::vector<std::string>{"fone", "tipo", "ativo", "datacriacao", "contato",
                                                     "dataatualizacao", "codigo_pais", "codigooff"}));
  EXPECT_EQ(fone.S("fone"), "45988112233");
  EXPECT_EQ(fone.S("codigo_pais"), "55");
  EXPECT_EQ(fone.S("codigooff"), "000007050320241407");
}

// The key has no seconds, so the second and third registrations move on to the next free number:
// 1407, 1408, 1409. The phones differ because an equal one would be refused as pending before any
// key was made.
TEST_F(Cadastro, DoisCadastrosNoMesmoMinutoTemChavesDiferentes) {
  TPessoa a = Exemplo();
  ASSERT_TRUE(a.CadastroRapido());
  TPessoa b = Exemplo();
  b.Nome = "PEDRO SOUZA";
  b.Fone = "41 3322-1100";
  ASSERT_TRUE(b.CadastroRapido());
  TPessoa c = Exemplo();
  c.Nome = "LIA";
  c.Fone = "41 3322-9900";
  ASSERT_TRUE(c.CadastroRapido());
  EXPECT_EQ(a.CodigoOff(), "000007050320241407");
  EXPECT_EQ(b.CodigoOff(), "000007050320241408");
  EXPECT_EQ(c.CodigoOff(), "000007050320241409");
  for (const auto* p : {&a, &b, &c}) EXPECT_TRUE(EhCodigoOffline(p->CodigoOff()));
  EXPECT_EQ(Contar("pessoas where codigooff like '000007050320241%'"), 3);
  EXPECT_EQ(Fila().Count(), 3);
}

TEST_F(Cadastro, TerminalSemIdDoServidorNaoCadastra) {
  // An id of 0 would give keys starting with 000000, which say nothing about the terminal, so the
  // registration stops before writing.
  banco.Executar("update zub_pdv set id = 0");
  TPessoa p = Exemplo();
  EXPECT_FALSE(p.CadastroRapido());
  EXPECT_EQ(dialogos.Ultimo(), kMsgPdvSemId);
  EXPECT_EQ(Contar("pessoas where codigooff like '000000%'"), 0);
  EXPECT_EQ(Fila().Count(), 0);
}

TEST_F(Cadastro, ApelidoETelefoneSaoConferidosAntesDeGravar) {
  struct Caso {
    const char* apelido;
    const char* fone;
    const char* pais;
    const char* mensagem;
  } casos[] = {
      {"  ", "45988112233", "55", kMsgApelidoNaoInformado},
      {"Jo", "988112233", "55", kMsgTelefoneInvalido},  // nine digits
      {"Jo", "", "55", kMsgTelefoneInvalido},
  };
  for (const auto& c : casos) {
    dialogos.Limpar();
    // Each case starts from the valid example and spoils one field. The phone 988112233 fails
    // because its nine digits lack the area code.
    TPessoa p = Exemplo();
    p.Apelido = c.apelido;
    p.Fone = c.fone;
    p.CodigoPais = c.pais;
    EXPECT_FALSE(p.CadastroRapido()) << c.fone;
    EXPECT_EQ(dialogos.Ultimo(), c.mensagem);
    EXPECT_EQ(dialogos.Registros().back().tipo, TTipoMensagem::Aviso);
  }
  EXPECT_EQ(Fila().Count(), 0);
}

// With no tables there is nothing to query, so the nickname message has to come before the phone
// lookup.
TEST(CadastroSemBanco, ApelidoVazioNaoTocaNoBanco) {
  TBancoTeste banco;  // no tables at all
  TDialogosRoteiro dialogos;
  TPessoa p;
  p.Nome = "X";
  p.Fone = "45988112233";
  p.CodigoPais = "55";
  EXPECT_FALSE(p.CadastroRapido());
  EXPECT_EQ(dialogos.Ultimo(), kMsgApelidoNaoInformado);
}

// A Brazilian number of ten digits is looked up in two forms, first with a 9 after the area code:
// 4533334444 gives 45933334444 and 4533334444. Longer ones are looked up as typed. Other countries
// pass with any digits, even none, and give no number to look up.
TEST(CadastroTelefones, NumerosConferidos) {
  using V = std::vector<std::string>;
  struct Caso {
    const char* pais;
    const char* digitos;
    bool valido;
    V fones;
  } casos[] = {
      {"55", "4533334444", true, V{"45933334444", "4533334444"}},
      {"55", "45999123456", true, V{"45999123456"}},
      {"55", "5545999123456", true, V{"5545999123456"}},
      {"55", "999123456", false, V{}},
      {"595", "981", true, V{}},
      {"54", "", true, V{}},
  };
  for (const auto& c : casos) {
    // Starts as the opposite of the expected value, so the test fails if the function leaves its
    // output argument untouched.
    bool valido = !c.valido;
    EXPECT_EQ(FonesParaConferir(c.pais, c.digitos, valido), c.fones) << c.digitos;
    EXPECT_EQ(valido, c.valido) << c.digitos;
  }
}

TEST_F(Cadastro, TelefoneDeDezDigitosAchaOCelularJaCadastrado) {
  // PEREIRA MARIA has 4533334444 stored; MARIA PEREIRA has 45999123456, the
  // mobile form of 4599123456.
  TJsonArray mostrados;
  dialogos.AoAbrir("TfrmConfirmaCliente", [&](const TJsonObject& a) {
    mostrados = a.Ler("pessoas").AsArray();
  });
  TPessoa p = Exemplo();
  p.Fone = "(45) 9912-3456";
  EXPECT_FALSE(p.CadastroRapido());
  ASSERT_EQ(mostrados.Count(), 1);
  TJsonObject m = mostrados.O(0);
  EXPECT_EQ(m.I("id"), 10);
  EXPECT_EQ(m.S("razao"), "MARIA PEREIRA");
  EXPECT_EQ(m.S("fantasia"), "MARIA MODAS");
  EXPECT_EQ(Fila().Count(), 0);
  EXPECT_EQ(Contar("pessoas where nome = 'JOANA SILVA'"), 0);
}

TEST_F(Cadastro, DuplicadoConfirmadoGravaOTelefoneComoDigitado) {
  dialogos.AoAbrir("TfrmConfirmaCliente",
                   [&](const TJsonObject&) { Sessao->RetornoConfirmacao = kRetornoConfirmado; });
  TPessoa p = Exemplo();
  p.Fone = "(45) 3333-4444";
  ASSERT_TRUE(p.CadastroRapido());
  EXPECT_EQ(dialogos.ModaisAbertos(), std::vector<std::string>{"TfrmConfirmaCliente"});
  EXPECT_EQ(Contar("pessoas_fone where codigooff = '000007050320241407' and fone = '4533334444'"), 1);
  EXPECT_EQ(Fila().Count(), 1);
}

// A registration confirmed inside the customer search, which the operator
// then leaves with Esc: the search hands nothing back.
TEST_F(Cadastro, CadastroConfirmadoDentroDaPesquisaNaoViraEscolha) {
  dialogos.AoAbrir("TfrmConfirmaCliente",
                   [&](const TJsonObject&) { Sessao->RetornoConfirmacao = kRetornoConfirmado; });
  bool cadastrou = false;
  dialogos.AoAbrir("TfrmFiltroCliente", [&](const TJsonObject&) {
    TPessoa p = Exemplo();
    p.Fone = "(45) 3333-4444";
    cadastrou = p.CadastroRapido();
    // Esc: no pick
  });
  std::string codigo, nome;
  EXPECT_FALSE(LocalizarPessoa(codigo, nome, false));
  EXPECT_TRUE(cadastrou);
  EXPECT_EQ(codigo, "");
  EXPECT_EQ(Sessao->Ler(Sessao->RetornoId), "");
}

TEST_F(Cadastro, CadastroPendenteDeSincronizacaoERecusado) {
  TPessoa p = Exemplo();
  // This number is already stored for a registration waiting to be synchronised. It is refused
  // outright, without the confirmation window.
  p.Fone = "41 9 7777-6666";
  EXPECT_FALSE(p.CadastroRapido());
  EXPECT_EQ(dialogos.Ultimo(), kMsgCadastroPendente);
  EXPECT_EQ(dialogos.Registros().back().tipo, TTipoMensagem::Informacao);
  EXPECT_NE(dialogos.Ultimo().find("pendente de sincronização"), std::string::npos);
  EXPECT_TRUE(dialogos.ModaisAbertos().empty());
  EXPECT_EQ(Fila().Count(), 0);

  // A registration of our own made just now is pending too.
  TPessoa a = Exemplo();
  ASSERT_TRUE(a.CadastroRapido());
  TPessoa b = Exemplo();
  b.Nome = "OUTRA JOANA";
  // Another name does not help: the phone matches the one just saved, which has no server id yet.
  EXPECT_FALSE(b.CadastroRapido());
  EXPECT_EQ(dialogos.Ultimo(), kMsgCadastroPendente);
}

TEST_F(Cadastro, OutroPaisNuncaEDuplicado) {
  TPessoa p = Exemplo();
  // The country code 595 yields no numbers to look up, so neither the stored Brazilian number nor
  // the first of these two registrations blocks the next.
  p.CodigoPais = "595";
  p.Fone = "45999123456";  // MARIA PEREIRA's number in Brazil
  ASSERT_TRUE(p.CadastroRapido());
  TPessoa q = Exemplo();
  q.CodigoPais = "595";
  q.Fone = "45999123456";
  ASSERT_TRUE(q.CadastroRapido());
  EXPECT_TRUE(dialogos.Textos().empty());
  EXPECT_EQ(Contar("pessoas_fone where codigo_pais = '595' and fone = '45999123456'"), 2);
}

// A missing year is saved as 9999 so that day and month survive: 12/05/____ becomes 9999-05-12. An
// impossible date such as 31/02/2000 gives an empty text.
TEST(CadastroNascimento, Datas) {
  struct Caso {
    const char* digitado;
    const char* gravado;
  } casos[] = {
      {"12/05/1990", "1990-05-12"}, {"12/05/____", "9999-05-12"}, {"12/05/", "9999-05-12"},
      {"__/__/____", ""},           {"", ""},                     {"31/02/2000", ""},
      {"29/02/____", ""},  // 9999 is no leap year
  };
  for (const auto& c : casos) EXPECT_EQ(NascimentoParaISO(c.digitado), c.gravado) << c.digitado;
}

TEST_F(Cadastro, SemDataNaoHaChaveDeNascimento) {
  TPessoa p = Exemplo();
  p.Nascimento = "__/__/____";
  ASSERT_TRUE(p.CadastroRapido());
  // Without a date the key is left out of the JSON altogether, while the column is null.
  EXPECT_FALSE(Fila().O(0).O("cliente").Contem("nascimento_fundacao"));
  EXPECT_EQ(Contar("pessoas where codigooff = '000007050320241407' and nascimento_fundacao is null"), 1);
}

// A trigger makes one of the later inserts fail, either the phone or the queue entry. The
// exception must reach the caller with everything written before it undone.
TEST_F(Cadastro, FalhaNoMeioNaoDeixaNada) {
  struct Caso {
    const char* nome;
    const char* gatilho;
  } casos[] = {
      {"fila", "create trigger falha before insert on sincronizacao begin select raise(abort, 'disco cheio'); end;"},
      {"telefone",
       "create trigger falha before insert on pessoas_fone begin select raise(abort, 'disco cheio'); end;"},
  };
  for (const auto& c : casos) {
    banco.Executar(c.gatilho);
    TPessoa p = Exemplo();
    EXPECT_THROW(p.CadastroRapido(), std::exception) << c.nome;
    // The object must not keep a key for a person that was not saved.
    EXPECT_EQ(p.CodigoOff(), "");
    EXPECT_EQ(Contar("pessoas where nome = 'JOANA SILVA'"), 0) << c.nome;
    EXPECT_EQ(Contar("pessoas_fone where fone = '45988112233'"), 0) << c.nome;
    EXPECT_EQ(Fila().Count(), 0) << c.nome;
    // A transaction left open would swallow the next registration into the failed one.
    EXPECT_EQ(dm->Conector().ProfundidadeTransacao(), 0);
    // Both cases create a trigger with the same name, and the registration after the loop needs
    // the inserts to work.
    banco.Executar("drop trigger falha");
  }
  // Nothing left half-done: the next registration goes through.
  TPessoa p = Exemplo();
  EXPECT_TRUE(p.CadastroRapido());
  // The rolled back attempts did not use up the key, so the first one of the minute is free.
  EXPECT_EQ(p.CodigoOff(), "000007050320241407");
}

// The whole text must be the word, ignoring letter case and outer blanks; a prefix, a repetition
// or extra punctuation does not confirm.
TEST(CadastroConfirmacao, TextoDuplicar) {
  struct Caso {
    const char* texto;
    bool confirma;
  } casos[] = {{"DUPLICAR", true}, {"Duplicar", true}, {"  duplicar ", true}, {"duplica", false},
               {"duplicar!", false}, {"", false}, {"DUPLICAR DUPLICAR", false}};
  for (const auto& c : casos) EXPECT_EQ(ConfirmaDuplicar(c.texto), c.confirma) << c.texto;
}

TEST(CadastroPais, CodigosDosPaises) {
  struct Caso {
    const char* pais;
    const char* codigo;
  } casos[] = {{"Argentina", "54"}, {"Brasil", "55"}, {"Chile", "56"}, {"Paraguai", "595"}, {"Uruguai", "598"}};
  for (const auto& c : casos) EXPECT_EQ(CodigoPaisPorNome(c.pais), c.codigo);
  // The size check catches a country added to the list without a case above.
  EXPECT_EQ(PaisesFone().size(), 5u);
}
