// The data of the promissory-note and booklet page reports: built from the
// sale and the local tables, and what each instalment prints.
#include <gtest/gtest.h>

#include "cupom_fixture.h"
#include "promissoria.campos.h"
#include "report.escpos.promissoria.h"

namespace {

// Prepares one company, one customer with an address and a sale in three instalments.
// MontarDadosPromissoria joins the sale to the rows of the local tables, and
// MontarParcelasImpressas turns that result into the texts of each note. Table changes must
// therefore come before the first call, as the second works on data already gathered.
class CamposPromissoria : public TCupomTeste {
 protected:
  CamposPromissoria() {
    // The customer's id is 42 while her hibrido_id, the first of the table, is 1. A lookup by the
    // wrong column would find nobody, and the address is tied to her by pessoa_id, also 42.
    banco_.Executar(R"SQL(
      create table pessoas (hibrido_id integer primary key autoincrement, id integer, nome text, cpf_cnpj text);
      create table pessoas_endereco (hibrido_id integer primary key autoincrement, id integer, pessoa_id integer,
        endereco text, numero text, complemento text, bairro text, cidade text, uf text, cep text);
      alter table empresa add column endereco text;
      alter table empresa add column numero text;
      alter table empresa add column bairro text;
      alter table empresa add column complemento text;
      update empresa set endereco = 'Rua das Flores', numero = '100', bairro = 'Centro', uf = 'PR';
      insert into pessoas (id, nome, cpf_cnpj) values (42, 'Ana Cliente', '123');
      insert into pessoas_endereco (pessoa_id, endereco, numero, complemento, bairro, cidade, uf, cep)
        values (42, 'Rua B', '12', 'Loja 1', 'Batel', 'Curitiba', 'PR', '80000-000');
    )SQL");
  }
  // Each instalment covers a different case: the first is complete, the second has no creation
  // date, and the third has neither a creation date nor a due date. The customer id is stored as
  // text, which lets a test pass something that is not a number.
  static TJsonObject Venda(const std::string& clienteId) {
    TJsonObject v = TJsonObject::Parse(R"({"empresa_id": 1, "desdobramento": [
      {"documento": "42", "parcela": 1, "parcela_de": 3, "vencimento": "2024-05-10", "valor": 1234.5,
       "datacriacao": "2024-03-06T02:30:00.000Z"},
      {"documento": "42", "parcela": 2, "parcela_de": 3, "vencimento": "2024-06-10", "valor": 100},
      {"documento": "42", "parcela": 3, "parcela_de": 3, "vencimento": "", "valor": 0.5}]})");
    v.Put("cliente_id", clienteId);
    return v;
  }
};

TEST_F(CamposPromissoria, DadosDaVendaDaEmpresaEDoClienteComEndereco) {
  TJsonObject venda = Venda("42");
  TJsonObject dados = MontarDadosPromissoria(venda);
  EXPECT_EQ(dados.A("itens").Count(), 3);
  EXPECT_EQ(dados.O("empresa").S("empresa"), "LOJA EXEMPLO LTDA");
  EXPECT_EQ(dados.O("cliente").S("nome"), "Ana Cliente");
  EXPECT_EQ(dados.O("cliente").S("complemento"), "Loja 1");
  EXPECT_EQ(dados.O("cliente").S("cep"), "80000-000");
  // A copy: filling the data leaves the sale as it was.
  dados.A("itens").O(1).Put("datacriacao", "x");
  // The second instalment is used because it starts without datacriacao: the key could appear in
  // the sale only if both shared the same object.
  EXPECT_FALSE(venda.A("desdobramento").O(1).Contem("datacriacao"));
}

TEST_F(CamposPromissoria, IdComAspasEhUmValorENaoSql) {
  // Pasted into the SQL text, the first id would match every row and bring Ana back, and the
  // second would drop the table. Taken as a value, each is just an id that no customer has.
  for (const char* id : {"42' or '1'='1", "42'; drop table pessoas; --"}) {
    TJsonObject dados = MontarDadosPromissoria(Venda(id));
    EXPECT_EQ(dados.O("cliente").S("nome"), "") << id;
    EXPECT_EQ(dados.O("cliente").S("endereco"), "") << id;
  }
  EXPECT_EQ(MontarDadosPromissoria(Venda("42")).O("cliente").S("nome"), "Ana Cliente");  // the table is still there
}

TEST_F(CamposPromissoria, CadaParcelaComNumeroExtensoEDatas) {
  TJsonObject dados = MontarDadosPromissoria(Venda("42"));
  // This call also changes dados, which is why the object is kept in a variable and looked at
  // again below.
  std::vector<TParcelaImpressa> p = MontarParcelasImpressas(dados);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[0].numero, "42  (1/3)");
  EXPECT_EQ(p[2].numero, "42  (3/3)");
  EXPECT_EQ(p[0].valor, "1.234,50");
  EXPECT_EQ(p[0].vencimentoExtenso, "10 de maio de 2024");
  EXPECT_EQ(p[0].vencimento, "10/05/2024");
  EXPECT_EQ(p[0].valorExtenso, "mil duzentos e trinta e quatro reais e cinquenta centavos");
  EXPECT_EQ(p[0].credor, "LOJA EXEMPLO LTDA");
  EXPECT_EQ(p[0].pagavelEm, "Curitiba, PR");
  EXPECT_EQ(p[0].emitente, "Ana Cliente");
  EXPECT_EQ(p[0].enderecoEmitente, "Rua B, 12, Loja 1");
  EXPECT_EQ(p[0].cidadeEmitente, "Curitiba, PR");
  EXPECT_EQ(p[0].dataEmissao, "05/03/2024");  // 02:30 UTC is still the 5th in São Paulo
  // The lines are name, street with number, then district, city and state; the payer's block puts
  // its district line at the same index, 2.
  EXPECT_EQ(p[0].cedente, (std::vector<std::string>{"LOJA EXEMPLO LTDA", "Rua das Flores, 100", "Centro, Curitiba, PR"}));
  EXPECT_EQ(p[0].sacado[2], "Batel, Curitiba, PR");
  // No creation date: now (05/03/2024 14:07 by the fixture's clock), written into the data.
  EXPECT_EQ(p[1].dataEmissao, "05/03/2024");
  // Only the first ten characters, the date, are compared; the time that follows is left out of
  // the check.
  EXPECT_EQ(dados.A("itens").O(1).S("datacriacao").substr(0, 10), "2024-03-05");
  // No due date: blank, never today.
  EXPECT_EQ(p[2].vencimento, "");
  EXPECT_EQ(p[2].vencimentoExtenso, "");
}

TEST_F(CamposPromissoria, ComplementoSoQuandoHa) {
  // An empty complement must take its separator with it: "Rua B, 12, Loja 1" becomes "Rua B, 12".
  // The company's complement was never filled in, so its line covers the null case.
  banco_.Executar("update pessoas_endereco set complemento = ''");
  std::vector<TParcelaImpressa> p = MontarParcelasImpressas(MontarDadosPromissoria(Venda("42")));
  EXPECT_EQ(p[0].enderecoEmitente, "Rua B, 12");
  EXPECT_EQ(p[0].cedente[1], "Rua das Flores, 100");
  // A customer without an address row keeps the separators.
  banco_.Executar("delete from pessoas_endereco");
  // The data is gathered again because the address was read when the earlier object was built.
  p = MontarParcelasImpressas(MontarDadosPromissoria(Venda("42")));
  // Street and number are joined by a fixed ", " even when both are empty, whereas the complement
  // adds its separator only when it has text.
  EXPECT_EQ(p[0].enderecoEmitente, ", ");
  EXPECT_EQ(p[0].cidadeEmitente, ", ");
  // A sale without instalments gives no note.
  EXPECT_TRUE(MontarParcelasImpressas(MontarDadosPromissoria(TJsonObject())).empty());
}

}  // namespace
