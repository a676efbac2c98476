// Sale packing: a closed sale becomes one {"venda": ...} row of the upload
// queue with its receivables, payments, series and log, and its local rows
// go, all in one transaction.
#include "funcoes.venda.h"
#include "test_sinc_base.h"

#include "dialogos.h"
#include "dialogos_roteiro.h"
#include "sqlquery.h"

namespace {

class Fila : public TSincTeste {
 protected:
  // The order is fixed: the first synchronisation fills the local tables, among them the
  // certificate parameters, and only then can the update find a row to change. The password is a
  // recognisable text so that the tests can search the queue for it.
  void SetUp() override {
    TSincTeste::SetUp();
    PrimeiraSincronizacao();
    banco->Executar("update parametros_certificado set senha = 'segredo-do-certificado'");
  }

  // A closed sale with two items; with receivables when asked. Returns its local key.
  std::string NovaVenda(const std::string& cliente = "cliente_id = 2", bool receber = true) {
    // The items come to the total of the sale: 2 x 30 + 1 x 30 = 90. The argument cliente is a
    // piece of SQL for a SET clause, so a case can set several columns or a null at once.
    banco->Executar("insert into vendas (id, cliente_id, vendedor_id, serie_id, prazo_id, meio_pagamento_id, coi_id, "
                    "status, total_nota) values (31, 0, 4, 3, 5, 5, 1, 'salva', 90)");
    // Each sale gets the same id, 31, so only the local key tells them apart. Keys grow, so the
    // highest is the one just inserted.
    std::string h = Valor("select max(hibrido_id) from vendas");
    banco->Executar("update vendas set " + cliente + " where hibrido_id = " + h);
    banco->Executar("insert into venda_itens (hibrido_venda_id, produto_id, quantidade, valor) values (" + h +
                    ", 1, 2, 30), (" + h + ", 3, 1, 30);"
                    "insert into log_hibrido (referente, tabela, acao) values ('" + h + "', 'vendas', 'desconto')");
    // Three instalments of 30 make up the 90. The first is marked P and is matched by the payment
    // rows, 20 in cash and 10 by debit; the other two, marked A, are still open.
    if (receber)
      banco->Executar("insert into financeiro (origem_id, parcela, valor, status) values (" + h + ", 1, 30, 'P'), (" +
                      h + ", 2, 30, 'A'), (" + h + ", 3, 30, 'A');"
                      "insert into financeiro_baixa (venda_id, tipo_registro) values ('" + h + "', 'baixa');"
                      "insert into financeiro_baixa_itens (venda_id, valor_pago) values ('" + h + "', 30);"
                      "insert into financeiro_liquidacao (venda_id, tipo_liquidacao, valor) values ('" + h +
                      "', 'efetivo', 20), ('" + h + "', 'debito', 10)");
    return h;
  }

  // The trailing underscore is needed: inside the class, the name Fila alone would declare a
  // constructor.
  int64_t Fila_() { return banco->Contar("sincronizacao"); }

  // The object of the newest queue row, checking it holds the one key venda.
  TJsonObject Enfileirada() {
    TJsonObject linha = TJsonObject::Parse(Valor("select json from sincronizacao order by id desc limit 1"));
    EXPECT_EQ(linha.Count(), 1);
    EXPECT_EQ(linha.Nome(0), "venda");
    return linha.O("venda");
  }

  // Rows of the sale left in the local tables, by table.
  std::string Restos(const std::string& h) {
    // Each table refers to the sale through a column of its own, hence the pairs. The counts are
    // joined into one text, so a failure shows at once which table kept rows, for instance
    // "venda_itens=2".
    std::string r;
    const std::pair<const char*, const char*> onde[] = {
        {"vendas", "hibrido_id"},        {"venda_itens", "hibrido_venda_id"}, {"financeiro", "origem_id"},
        {"financeiro_baixa", "venda_id"}, {"financeiro_baixa_itens", "venda_id"}, {"financeiro_liquidacao", "venda_id"},
        {"log_hibrido", "referente"}};
    for (const auto& [t, c] : onde)
      r += std::string(t) + "=" + Valor(std::string("select count(*) from ") + t + " where " + c + " = '" + h + "'") + " ";
    return r;
  }

  // The order and the closing space must match what Restos builds, since the two texts are
  // compared whole.
  const std::string kNada = "vendas=0 venda_itens=0 financeiro=0 financeiro_baixa=0 financeiro_baixa_itens=0 "
                            "financeiro_liquidacao=0 log_hibrido=0 ";
};

}  // namespace

TEST_F(Fila, VendaVaiInteiraParaAFilaESaiDasTabelas) {
  std::string h = NovaVenda();
  // The sale has to be loaded before it is queued, because queuing removes the rows this reads.
  TJsonObject venda = CarregarVendaJSON(std::stoll(h));
  // These two members are computed while packing, so the texts put here must be replaced by lists,
  // while troca, which the packing does not compute, must pass through.
  venda.Put("pagamento", "do chamador");
  venda.Put("desdobramento", "do chamador");
  venda.Put("troca", true);  // a member of the caller travels as it is
  int64_t antes = Fila_();
  EnfileirarVendaSincronizacao(venda, std::stoll(h));
  EXPECT_EQ(Fila_(), antes + 1);
  EXPECT_EQ(Restos(h), kNada);

  TJsonObject v = Enfileirada();
  // The values are compared as text so that numbers, names and a boolean fit one table. The n_
  // members are names looked up from the ids NovaVenda wrote, such as the prazo_id 5 that becomes
  // "Crediário 30/60/90".
  struct Caso {
    const char* membro;
    std::string esperado;
  } casos[] = {
      {"hibrido_id", h},
      {"status", "salva"},
      {"n_prazo", "Crediário 30/60/90"},
      {"n_meio_pagamento", "Crediário"},
      {"n_vendedor", "Ana Souza"},
      {"n_serie", "1"},
      {"modeloid", "3"},
      {"modeloDocumento", "3"},
      {"n_coi", "Venda de mercadoria"},
      {"n_modelo_documento", "Documento Auxiliar de Vendas"},
      {"troca", "true"},
  };
  for (const auto& c : casos) EXPECT_EQ(v.Ler(c.membro).AsString(), c.esperado) << c.membro;
  EXPECT_EQ(v.O("cliente").S("nome"), "João da Silva");
  EXPECT_EQ(v.O("empresa").I("id"), 1);
  EXPECT_EQ(v.A("itens").Count(), 2);
  EXPECT_EQ(v.A("financeiro").Count(), 3);
  EXPECT_EQ(v.A("desdobramento").Count(), 2);  // the instalments not paid at the sale
  EXPECT_EQ(v.A("financeiroBaixa").Count(), 1);
  EXPECT_EQ(v.A("financeiroBaixaItens").Count(), 1);
  EXPECT_EQ(v.A("financeiroLiquidacao").Count(), 2);
  // Both members carry the same list, so the two must stay identical.
  EXPECT_EQ(v.A("pagamento").Stringify(), v.A("financeiroLiquidacao").Stringify());
  EXPECT_EQ(v.A("serie_fiscal").Count(), 4);
  EXPECT_EQ(v.A("log").Count(), 1);
  // The certificate travels without its password; the caller still has it.
  EXPECT_TRUE(v.O("certificado").Contem("vencimento"));
  EXPECT_FALSE(v.O("certificado").Contem("senha"));
  // The whole stored text is searched, so the password would be found under any other member as
  // well.
  EXPECT_EQ(Valor("select count(*) from sincronizacao where json like '%segredo-do-certificado%'"), "0");
  // The password is taken out of what is queued and not out of the caller's object. The computed
  // lists, on the other hand, do reach that object: pagamento now holds the two payments.
  EXPECT_EQ(venda.O("certificado").S("senha"), "segredo-do-certificado");
  EXPECT_EQ(venda.A("pagamento").Count(), 2);
}

// The client is found by cliente_id or, for one registered at the terminal, by cliente_codigooff,
// which also leads to the telephone. A null id with a code of blanks only counts as no client and
// gives the default name with an empty telephone.
TEST_F(Fila, ClienteDaVenda) {
  const std::string codigooff = "000001020520241100";
  banco->Executar("insert into pessoas (nome, codigooff) values ('Beatriz Lima', '" + codigooff + "');"
                  "insert into pessoas_fone (codigooff, fone) values ('" + codigooff + "', '11912345678')");
  struct Caso {
    const char* nome;
    std::string cliente;
    std::string esperado;
    std::string fone;
  } casos[] = {
      {"pelo id do servidor", "cliente_id = 2", "João da Silva", "11987654321"},
      {"cadastrado no terminal", "cliente_id = 0, cliente_codigooff = '" + codigooff + "'", "Beatriz Lima",
       "11912345678"},
      {"sem cliente", "cliente_id = null, cliente_codigooff = '  '", "Consumidor Final", ""},
  };
  for (const auto& c : casos) {
    std::string h = NovaVenda(c.cliente, false);
    TJsonObject v = CarregarVendaJSON(std::stoll(h));
    EXPECT_EQ(v.O("cliente").S("nome"), c.esperado) << c.nome;
    EXPECT_EQ(v.O("cliente").S("fone"), c.fone) << c.nome;
    // The sale was only loaded, never queued, so its rows are still there and are removed by hand
    // before the next case.
    banco->Executar("delete from vendas; delete from venda_itens; delete from log_hibrido");
  }
}

// Lists with nothing in them must be present as empty arrays, not missing or null. serie_fiscal
// still has four entries because it does not come from the receivables.
TEST_F(Fila, VendaSemRecebiveisLevaListasVazias) {
  std::string h = NovaVenda("cliente_id = 2", false);
  EnfileirarVendaSincronizacao(CarregarVendaJSON(std::stoll(h)), std::stoll(h));
  TJsonObject v = Enfileirada();
  for (const char* m : {"financeiroBaixa", "financeiroBaixaItens", "financeiroLiquidacao", "pagamento", "financeiro",
                        "desdobramento"}) {
    ASSERT_TRUE(v.Ler(m).IsArray()) << m;
    EXPECT_EQ(v.A(m).Count(), 0) << m;
  }
  EXPECT_EQ(v.A("serie_fiscal").Count(), 4);
  EXPECT_EQ(Restos(h), kNada);
}

// A failure after the queue row and some deletes must undo all of them; otherwise the sale could
// be both queued and still open, or lose part of its rows.
TEST_F(Fila, FalhaNoMeioDeixaAVendaComoEstava) {
  std::string h = NovaVenda();
  TJsonObject venda = CarregarVendaJSON(std::stoll(h));
  // The last delete fails.
  banco->Executar("create trigger nao_apagar before delete on financeiro begin select raise(abort, 'disco cheio'); end");
  int64_t antes = Fila_();
  std::string restos = Restos(h);
  EXPECT_THROW(EnfileirarVendaSincronizacao(venda, std::stoll(h)), std::exception);
  EXPECT_EQ(Fila_(), antes);
  EXPECT_EQ(Restos(h), restos);
  // Depth zero means that the failed transaction was closed. Left open, it would take in the
  // statements that follow.
  EXPECT_EQ(dm->Conector().ProfundidadeTransacao(), 0);
}

TEST_F(Fila, VendaQueNaoExiste) {
  TDialogosRoteiro dialogos;
  // A missing sale shows its message first and then aborts with EAbortar, so the caller gets no
  // empty object to go on with.
  EXPECT_THROW(CarregarVendaJSON(999), EAbortar);
  EXPECT_EQ(dialogos.Ultimo(), "Dados da Venda Invalido");
}

// The whole path in one step: packed, sent and taken off the queue. The record the server kept is
// read back to show that the items arrived and that the password is still absent.
TEST_F(Fila, VendaEnfileiradaChegaAoServidor) {
  std::string h = NovaVenda();
  EnfileirarVendaSincronizacao(CarregarVendaJSON(std::stoll(h)), std::stoll(h));
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_EQ(Fila_(), 0);
  auto recebidas = servidor->Registros("venda");
  ASSERT_EQ(recebidas.size(), 1u);
  EXPECT_EQ(recebidas[0].conteudo["itens"].size(), 2u);
  EXPECT_FALSE(recebidas[0].conteudo["certificado"].contains("senha"));
}
