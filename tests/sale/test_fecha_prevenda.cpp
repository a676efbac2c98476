// Sending a pre-sale: the spread of discount, surcharge and delivery fee
// over the items, the totals, the queue record and the local rows going;
// the note and term kept when the form closes without sending.
#include "model.fechamento.prevenda.h"

#include "venda_fixture.h"

namespace {

// Builds a draft sale, opens the closing logic over it and reads back either the queued record or
// the local rows.
class FechaPreVenda : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
  }

  // 2 x 50,00, a promotional 40,00 and a cancelled 30,00.
  std::string Venda() {
    std::string h = NovaVenda({}, 2, {});
    auto item = [&](const char* q, const char* v, const char* total, bool promo, const char* status) {
      // Writes valor_unitario, valor and valor_final from the unit price and vl_produtos from the
      // line total. With a cost of 20 a unit, the first item's vl_custo comes to 2 x 20 = 40.
      banco->Executar(std::string("insert into venda_itens (hibrido_venda_id, produto_id, quantidade, valor_unitario, "
                                  "valor, vl_produtos, valor_final, vl_desconto, custo_unitario, status, promocional) "
                                  "values (") + h + ", 1, " + q + ", " + v + ", " + v + ", " + total + ", " + v +
                      ", 0, 20, '" + status + "', '" + (promo ? "true" : "false") + "')");
    };
    item("2", "50", "100", false, "rascunho");
    item("1", "40", "40", true, "rascunho");
    item("1", "30", "30", false, "cancelada");
    return h;
  }

  // The two totals come from the caller and have to agree with the sale's rows. VendaId is set
  // before Carregar, which aborts when the sale does not exist.
  std::unique_ptr<TFechaPreVenda> Abrir(const std::string& venda, double semPromocao, double promocao) {
    auto f = std::make_unique<TFechaPreVenda>();
    f->VendaId = std::stoll(venda);
    f->TotalSemPromocao = semPromocao;
    f->TotalPromocao = promocao;
    f->Carregar();
    return f;
  }

  TJsonObject NaFila() {
    return TJsonObject::Parse(Valor("select json from sincronizacao order by id desc limit 1")).O("preVenda");
  }
  // Finds an item by unit price, so the tests do not depend on the order in the array; prices
  // within a sale have to differ.
  static TJsonObject ItemDe(TJsonObject pre, double unitario) {
    TJsonArray itens = pre.A("itens");
    for (int i = 0; i < itens.Count(); ++i)
      if (itens.O(i).F("valor_unitario") == unitario) return itens.O(i);
    // A non-fatal failure, since a fatal assertion cannot be used in a function that returns a
    // value; the empty object lets the test run on.
    ADD_FAILURE() << "no item of " << unitario;
    return TJsonObject();
  }
  int64_t Contar(const std::string& sql) { return std::stoll(Valor(sql)); }
};

TEST_F(FechaPreVenda, RateiaTotalizaEnviaEApaga) {
  std::string h = Venda();
  auto f = Abrir(h, 100, 40);
  ASSERT_NE(f->Prazo(), nullptr);
  EXPECT_EQ(f->Prazo()->Id, 1);
  // The discount falls on the full-price item alone: 10 over 100 is 10%. The surcharge runs over
  // what is left, 13 / (140 - 10) = 10%, and the delivery fee over that plus the surcharge, 14.30
  // / 143 = 10%.
  f->Calculo.DigitarDesconto(10);
  f->Calculo.DigitarAcrescimo(13);
  f->Calculo.Entrega = 14.3;
  ASSERT_EQ(f->Calcular(), TCampoFechamento::Nenhum) << dlg.Ultimo();
  f->Observacao = "entregar à tarde";
  // Concluir asks for the comanda, so the answer has to be waiting before the call.
  dlg.ResponderTexto("77");
  ASSERT_TRUE(f->Concluir());
  EXPECT_TRUE(f->Concluida);

  EXPECT_EQ(Contar("select count(*) from sincronizacao"), 1);
  TJsonObject pre = NaFila();
  TJsonObject cheio = ItemDe(pre, 50), promo = ItemDe(pre, 40), cancelado = ItemDe(pre, 30);
  // The unit price after 10% off is 50 - 5 = 45, and the line is 2 x 45 = 90. The surcharge is 10%
  // of 90 and the fee 10% of 99.
  EXPECT_DOUBLE_EQ(cheio.F("valor_final"), 45);
  EXPECT_DOUBLE_EQ(cheio.F("vl_produtos"), 90);
  EXPECT_DOUBLE_EQ(cheio.F("vl_desconto"), 10);
  EXPECT_DOUBLE_EQ(cheio.F("vl_outras_despesas"), 9);
  EXPECT_DOUBLE_EQ(cheio.F("vl_frete"), 9.9);
  EXPECT_DOUBLE_EQ(cheio.F("vl_custo"), 40);
  EXPECT_DOUBLE_EQ(cheio.F("lucro"), 90 + 9 + 9.9 - 40);
  EXPECT_DOUBLE_EQ(promo.F("vl_produtos"), 40);
  EXPECT_DOUBLE_EQ(promo.F("vl_desconto"), 0);
  EXPECT_DOUBLE_EQ(promo.F("vl_outras_despesas"), 4);
  EXPECT_DOUBLE_EQ(promo.F("vl_frete"), 4.4);
  EXPECT_EQ(cancelado.S("status"), "cancelada");  // travels, not counted
  // 140 - 10 + 13 + 14.30 = 157.30, while total_produtos stays at the value before the discount.
  EXPECT_DOUBLE_EQ(pre.F("total_nota"), 157.3);
  EXPECT_DOUBLE_EQ(pre.F("total_produtos"), 140);
  EXPECT_DOUBLE_EQ(pre.F("total_desconto"), 10);
  EXPECT_EQ(pre.S("status"), "pre-venda");
  EXPECT_EQ(pre.S("comanda"), "77");
  EXPECT_EQ(pre.S("dados_adicionais"), "entregar à tarde");
  EXPECT_EQ(pre.I("prazo_id"), 1);
  EXPECT_EQ(pre.A("itens").Count(), 3);
  EXPECT_GT(pre.A("serie_fiscal").Count(), 0);
  EXPECT_TRUE(pre.Ler("log").IsArray());
  EXPECT_EQ(Contar("select count(*) from vendas"), 0);
  EXPECT_EQ(Contar("select count(*) from venda_itens"), 0);
}

// Rates over an empty base are 0: items with their own discount or a
// promotional price take no share of the discount, but still surcharge and fee.
TEST_F(FechaPreVenda, BaseVaziaNaoDivideEItensComDescontoSoRecebemAcrescimo) {
  std::string h = NovaVenda({}, 2, {20});
  banco->Executar("insert into venda_itens (hibrido_venda_id, produto_id, quantidade, valor_unitario, vl_produtos, "
                  "valor_final, vl_desconto, status, promocional) values (" + h + ", 1, 1, 30, 28, 28, 2, 'rascunho', 'false')");
  TFechaPreVenda f;
  f.VendaId = std::stoll(h);
  f.Calculo.ValorDesconto = 5;
  // 4.80 over 20 + 28 = 48 is 10%, giving 2.00 and 2.80. Had the unspread discount of 5 been taken
  // off, the base would be 43 and the rate about 11.16%.
  f.Calculo.Acrescimo = 4.8;
  f.RatearPreVenda();
  auto coluna = [&](const char* c) {
    return Valor(std::string("select group_concat(cast(coalesce(nullif(") + c +
                 ", ''), 0) as real), ' | ') from venda_itens order by hibrido_id");
  };
  EXPECT_EQ(coluna("vl_desconto"), "0.0 | 2.0");  // the promotional item and the one with its own discount
  EXPECT_EQ(coluna("aliq_desconto"), "0.0 | 0.0");
  EXPECT_EQ(coluna("vl_produtos"), "20.0 | 28.0");
  // The discount that could not be spread does not lower the surcharge's base.
  EXPECT_EQ(coluna("vl_outras_despesas"), "2.0 | 2.8");
  EXPECT_EQ(coluna("aliq_outras_despesas"), "10.0 | 10.0");
  EXPECT_EQ(coluna("aliq_frete"), "0.0 | 0.0");

  TFechaPreVenda vazio;  // nothing at all to spread over
  vazio.VendaId = std::stoll(NovaVenda({}, 2, {}));
  vazio.Calculo.ValorDesconto = 5;
  vazio.Calculo.Acrescimo = 5;
  vazio.Calculo.Entrega = 5;
  EXPECT_NO_THROW(vazio.RatearPreVenda());
}

TEST_F(FechaPreVenda, CancelarComandaNaoMudaNada) {
  std::string h = Venda();
  auto f = Abrir(h, 100, 40);
  f->Calculo.DigitarDesconto(10);
  f->Calcular();
  // No value stands for the prompt being cancelled: Concluir then returns false instead of
  // throwing.
  dlg.ResponderTexto(std::nullopt);
  EXPECT_FALSE(f->Concluir());
  EXPECT_FALSE(f->Concluida);
  EXPECT_EQ(Contar("select count(*) from sincronizacao"), 0);
  // 140 and not 130: the discount already calculated has left no mark on the stored items.
  EXPECT_EQ(Valor("select sum(vl_produtos) from venda_itens where status = 'rascunho'"), "140");
  EXPECT_EQ(Valor("select count(*) from vendas where comanda is not null"), "0");
}

TEST_F(FechaPreVenda, FalhaNoEnvioDeixaORascunhoComoEstava) {
  std::string h = Venda();
  auto f = Abrir(h, 100, 40);
  f->Calculo.DigitarDesconto(10);
  f->Calcular();
  // Makes the queue insert itself fail, to show that the spread, the comanda and the totals do not
  // outlive a sale that was not queued.
  banco->Executar("create trigger fila_cheia before insert on sincronizacao begin select raise(abort, 'disco cheio'); end");
  dlg.ResponderTexto("5");
  EXPECT_ANY_THROW(f->Concluir());
  EXPECT_FALSE(f->Concluida);
  EXPECT_EQ(Contar("select count(*) from sincronizacao"), 0);
  EXPECT_EQ(Valor("select sum(vl_produtos) from venda_itens where status = 'rascunho'"), "140");
  EXPECT_EQ(Valor("select count(*) from venda_itens where vl_outras_despesas > 0 or vl_desconto > 0"), "0");
  EXPECT_EQ(Valor("select coalesce(comanda, '') || coalesce(total_nota, '') from vendas"), "");
}

TEST_F(FechaPreVenda, FecharSemEnviarGuardaPrazoEObservacao) {
  std::string h = Venda();
  auto f = Abrir(h, 100, 40);
  // SelecionarPrazo takes a position in Prazos, not a term id.
  for (size_t i = 0; i < f->Prazos.size(); ++i)
    if (f->Prazos[i].Id == 3) f->SelecionarPrazo(static_cast<int>(i));
  // The apostrophe would end a quoted SQL literal early if it were neither escaped nor bound.
  f->Observacao = "caixa d'água";
  f->SalvarAoFechar();
  EXPECT_EQ(Valor("select dados_adicionais from vendas where hibrido_id = " + h), "caixa d'água");
  EXPECT_EQ(Valor("select prazo_id from vendas where hibrido_id = " + h), "3");

  auto g = Abrir(h, 100, 40);  // and they come back
  EXPECT_EQ(g->Observacao, "caixa d'água");
  EXPECT_EQ(g->Prazo()->Id, 3);
}

TEST_F(FechaPreVenda, PrazoGuardadoEVendaSumida) {
  std::string h = Venda();
  struct Caso {
    const char* prazo;
    int esperado;
  };
  // -1: a term no longer listed leaves the last listed one current.
  for (Caso c : {Caso{"0", 1}, Caso{"7", -1}, Caso{"null", 1}, Caso{"5", 5}}) {
    SCOPED_TRACE(c.prazo);
    banco->Executar(std::string("update vendas set prazo_id = ") + c.prazo);
    auto f = Abrir(h, 100, 40);
    ASSERT_NE(f->Prazo(), nullptr);
    // With a single term the first and the last would be the same, and the case of 7 would prove
    // nothing.
    ASSERT_GT(f->Prazos.size(), 1u);
    EXPECT_EQ(f->Prazo()->Id, c.esperado == -1 ? f->Prazos.back().Id : c.esperado);
  }
  EXPECT_THROW(Abrir("999999", 0, 0), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Venda Invalida");
}

TEST_F(FechaPreVenda, AliquotaSemItensCheiosERecusada) {
  // The only item is promotional, so there is no full-price base for a discount rate. Calcular
  // names the field at fault and puts its rate back to 0.
  std::string h = NovaVenda({}, 2, {40});
  auto f = Abrir(h, 0, 40);
  f->Calculo.DigitarAliquotaDesconto(5);
  EXPECT_EQ(f->Calcular(), TCampoFechamento::AliqDesconto);
  EXPECT_EQ(dlg.Ultimo(), "Aliquota Desconto Invalido, todos os itens lançados ja estão com preço minimo registrado");
  EXPECT_EQ(f->Calculo.AliqDesconto, 0);
}

}  // namespace
