// Closing a sale and recording it: the steps' checks, the store-credit
// releases, the receivables and payments, the queue record and the
// all-or-nothing recording.
#include "model.fechamento.h"

#include <functional>

#include "controller.liberacao.h"
#include "venda_fixture.h"

namespace {

// Runs the three-step wizard's logic with a cash register open. The release window is answered by
// a callback, which records what was asked and grants or refuses by the liberar flag; tests then
// compare the queue record with the rows left in the local tables.
class Fechamento : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    Sessao->SetLogado(true);
    AbrirCaixa();
    dlg.AoAbrir("TfrmLiberacao", [this](const TJsonObject&) {
      tLiberacao* l = LiberacaoEmExibicao();
      ASSERT_NE(l, nullptr);
      liberacoes.push_back({l->Tipo, l->Linhas});
      // Read when the window opens, so a test can be refused, set liberar and call Concluir again
      // on the same object.
      l->Liberado = liberar;
    });
  }

  // The wizard's logic over a sale, loaded as the form's showing does.
  std::unique_ptr<TFechamento> Abrir(const std::string& venda, double semPromocao, double promocao = 0) {
    auto f = std::make_unique<TFechamento>();
    f->VendaId = std::stoll(venda);
    f->TotalSemPromocao = semPromocao;
    f->TotalPromocao = promocao;
    f->Carregar();
    return f;
  }

  // Takes a term id and turns it into the position SelecionarPrazo expects. FAIL ends this helper
  // but not the test that called it.
  static void Prazo(TFechamento& f, int id) {
    for (size_t i = 0; i < f.Prazos.size(); ++i)
      if (f.Prazos[i].Id == id) {
        f.SelecionarPrazo(static_cast<int>(i));
        return;
      }
    FAIL() << "prazo " << id;
  }

  // Rows the sale left locally.
  std::string Restos(const std::string& h) {
    // The counts run from the sale and its items to the three financial tables: "1/1/0/0/0" is an
    // untouched draft of one item and "0/0/0/0/0" a sale that has left the local tables.
    return Valor("select (select count(*) from vendas where hibrido_id = " + h +
                 ") || '/' || (select count(*) from venda_itens where hibrido_venda_id = " + h +
                 ") || '/' || (select count(*) from financeiro where origem_id = '" + h +
                 "') || '/' || (select count(*) from financeiro_baixa where venda_id = '" + h +
                 "') || '/' || (select count(*) from financeiro_liquidacao where venda_id = '" + h + "')");
  }

  struct TLiberacaoPedida {
    int tipo;
    std::vector<std::string> linhas;
  };
  std::vector<TLiberacaoPedida> liberacoes;
  bool liberar = false;
};

bool TemLinha(const std::vector<std::string>& linhas, const std::string& texto) {
  for (const auto& l : linhas)
    if (l == texto) return true;
  return false;
}

}  // namespace

TEST_F(Fechamento, VendaAVistaComTrocoVaiParaAFilaEChegaAoServidor) {
  std::string h = NovaVenda({60, 40});
  auto f = Abrir(h, 100);
  EXPECT_EQ(f->Prazos.size(), 6u);
  EXPECT_EQ(f->Prazos[0].Descricao, "À Vista     (01 x R$ 100,00)");
  f->AvancarParaPagamento();
  ASSERT_EQ(f->Pagina, 1);
  EXPECT_EQ(f->Pagamento.TextoDisplay(), "Falta pagar R$ 100,00");
  // 120 for a sale of 100 leaves 20 of change, which shows up below as a second payment row.
  f->Pagamento.RegistrarDinheiro(120, 1, "Real");
  f->ConfirmarPagamento();
  ASSERT_EQ(f->Pagina, 2);
  f->Concluir();
  EXPECT_TRUE(f->Concluida);
  EXPECT_EQ(Restos(h), "0/0/0/0/0");
  ASSERT_EQ(VendasNaFila(), 1);

  TJsonObject v = UltimaNaFila();
  EXPECT_EQ(v.S("status"), "salva");
  EXPECT_EQ(v.I("prazo_id"), 1);
  EXPECT_DOUBLE_EQ(v.F("total_nota"), 100);
  EXPECT_EQ(v.I("caixa_id"), std::stoll(Valor("select hibrido_id from financeiro_caixa")));
  ASSERT_EQ(v.A("financeiro").Count(), 1);
  TJsonObject fin = v.A("financeiro").O(0);
  EXPECT_EQ(fin.S("status"), "P");
  EXPECT_DOUBLE_EQ(fin.F("valor"), 100);
  EXPECT_EQ(fin.S("obs"), "Gerado Automaticamente");
  EXPECT_EQ(v.A("desdobramento").Count(), 0);
  ASSERT_EQ(v.A("financeiroBaixa").Count(), 1);
  ASSERT_EQ(v.A("financeiroBaixaItens").Count(), 1);
  // The rows are tied together by hibrido_id: the settlement line to the receivable here, and the
  // change row to the settlement below.
  EXPECT_EQ(v.A("financeiroBaixaItens").O(0).I("financeiro_id"), fin.I("hibrido_id"));
  TJsonArray pag = v.A("pagamento");
  ASSERT_EQ(pag.Count(), 2);
  EXPECT_EQ(pag.O(0).S("tipo_liquidacao"), "efetivo");
  EXPECT_DOUBLE_EQ(pag.O(0).F("valor"), 120);
  EXPECT_EQ(pag.O(1).S("tipo_liquidacao"), "troco");
  // Change is a negative payment, so the rows add up to the sale: 120 - 20 = 100.
  EXPECT_DOUBLE_EQ(pag.O(1).F("valor"), -20);
  EXPECT_EQ(pag.O(1).I("hibrido_baixa_id"), v.A("financeiroBaixa").O(0).I("hibrido_id"));
  // The keys are absent, not present and empty, when there is no credit voucher and the terminal
  // takes the payment itself.
  EXPECT_FALSE(v.Contem("valeCredito"));
  EXPECT_FALSE(v.Contem("caixaBalcao"));

  // The sync's next pass uploads it; the server holds exactly that sale.
  auto s = NovaSinc();
  s->ExecutarPasso();
  EXPECT_EQ(banco->Contar("sincronizacao"), 0);
  auto recebidas = servidor->Registros("venda");
  ASSERT_EQ(recebidas.size(), 1u);
  // Both sides are compared as JSON text, so an id that changed from number to string on the way
  // would fail too.
  EXPECT_EQ(recebidas[0].conteudo.value("hibrido_id", devserver::json()).dump(), v.Ler("hibrido_id").Stringify());
  EXPECT_EQ(recebidas[0].conteudo["pagamento"].size(), 2u);
  EXPECT_EQ(recebidas[0].conteudo["status"], "salva");
}

TEST_F(Fechamento, CrediarioAcimaDoLimitePedeLiberacao) {
  // Takes away the term's surcharge, so the amount to finance stays at the sale's own 1.550,00.
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0 where id = 5");
  std::string h = NovaVenda({1550});
  auto f = Abrir(h, 1550);
  Prazo(*f, 5);
  f->AvancarParaPagamento();
  EXPECT_EQ(f->Pagina, 2);  // nothing to pay now: no down payment
  ASSERT_EQ(f->Parcelas.size(), 3u);
  // The limit is 1.500,00, so the sale exceeds it by 50,00 and Concluir asks for release kind 4;
  // the refusal aborts it.
  EXPECT_THROW(f->Concluir(), EAbortar);
  ASSERT_EQ(liberacoes.size(), 1u);
  EXPECT_EQ(liberacoes[0].tipo, 4);
  EXPECT_TRUE(TemLinha(liberacoes[0].linhas, "Valor Excedido: R$ 50,00")) << ::testing::PrintToString(liberacoes[0].linhas);
  EXPECT_TRUE(TemLinha(liberacoes[0].linhas, "Tipo: Limite Crédito"));
  EXPECT_TRUE(TemLinha(liberacoes[0].linhas, "Limite Disponivel: R$ 1.500,00"));
  // Refused: nothing recorded, the draft as it was.
  EXPECT_FALSE(f->Concluida);
  EXPECT_EQ(VendasNaFila(), 0);
  EXPECT_EQ(Restos(h), "1/1/0/0/0");
  // Term 5 was chosen in the wizard, yet the stored row still has term 1.
  EXPECT_EQ(Valor("select status || prazo_id from vendas where hibrido_id = " + h), "rascunho1");

  // Granted: three open instalments and dados_crediario with them.
  liberar = true;
  f->Concluir();
  ASSERT_EQ(VendasNaFila(), 1);
  TJsonObject v = UltimaNaFila();
  EXPECT_EQ(v.A("desdobramento").Count(), 3);
  EXPECT_EQ(v.A("dados_crediario").Count(), 3);
  EXPECT_EQ(v.A("financeiroBaixa").Count(), 0);
  double soma = 0;
  for (int i = 0; i < 3; ++i) soma += v.A("desdobramento").O(i).F("valor");
  // 1550 does not split into three equal amounts in cents, but the instalments have to add up to
  // it with nothing lost in rounding.
  EXPECT_NEAR(soma, 1550, 1e-6);
  EXPECT_EQ(v.A("desdobramento").O(0).S("documento"), "001-000101");
}

// The queued sale is the local vendas row: it carries the chosen term's means
// of payment (and so the DAV's "CONDIÇÃO"), not the cash the totals write.
TEST_F(Fechamento, VendaGuardaOMeioDePagamentoDoPrazo) {
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0 where id = 5");
  liberar = true;
  struct Caso {
    const char* nome;
    int prazo;
    std::function<void(TModeloPagamento&)> pagar;  // none: nothing due now
    int meio;
    const char* nomeMeio;
  } const casos[] = {
      {"dinheiro", 1, [](TModeloPagamento& p) { p.RegistrarDinheiro(100, 1, "Real"); }, 1, "Dinheiro"},
      {"cartão", 3, [](TModeloPagamento& p) { p.RegistrarCredito(100, "1", 1, "Visa", "N1"); }, 3, "Cartão de Crédito"},
      {"débito", 4, [](TModeloPagamento& p) { p.RegistrarDebito(100, 1, "Visa", "A1"); }, 4, "Cartão de Débito"},
      {"crediário", 5, nullptr, 5, "Crediário"},
  };
  for (const auto& c : casos) {
    // A new sale for each case, because a successful Concluir removes the local one.
    auto f = Abrir(NovaVenda({100}), 100);
    Prazo(*f, c.prazo);
    f->AvancarParaPagamento();
    // An empty std::function tests false, so the store-credit case goes straight to Concluir
    // without a payment to confirm.
    if (c.pagar) {
      c.pagar(f->Pagamento);
      f->ConfirmarPagamento();
    }
    f->Concluir();
    ASSERT_TRUE(f->Concluida) << c.nome;
    TJsonObject v = UltimaNaFila();
    EXPECT_EQ(v.I("meio_pagamento_id"), c.meio) << c.nome;
    EXPECT_EQ(v.I("prazo_id"), c.prazo) << c.nome;
    EXPECT_EQ(f->DadosVenda.I("meio_pagamento_id"), c.meio) << c.nome;
    EXPECT_EQ(v.S("n_meio_pagamento"), c.nomeMeio) << c.nome;
  }
}

// A store-credit term without instalments is no plan: refused before anything
// is written, never queued as a sale paid and owed by nobody.
TEST_F(Fechamento, CrediarioSemParcelasRecusado) {
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0, qtde_parcela = 0 where id = 5");
  // Releases are granted here, so a refused release cannot be what stops the sale.
  liberar = true;
  std::string h = NovaVenda({100});
  auto f = Abrir(h, 100);
  Prazo(*f, 5);
  f->AvancarParaPagamento();
  EXPECT_TRUE(f->Parcelas.empty());
  EXPECT_THROW(f->Concluir(), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Valor da Parcela Invalida");
  EXPECT_FALSE(f->Concluida);
  EXPECT_EQ(VendasNaFila(), 0);
  EXPECT_EQ(Restos(h), "1/1/0/0/0");
  // The instalment check comes before the release: nobody is asked to approve a sale that cannot
  // be recorded.
  EXPECT_TRUE(liberacoes.empty());
}

TEST_F(Fechamento, CrediarioChecagensDoCliente) {
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0 where id = 5");
  // Customer 6 loses the document first; customer 5 needs no preparation, as it already has no
  // credit limit. Both are turned away in Concluir, after the wizard has moved on.
  struct Caso {
    int cliente;
    std::string preparar;
    std::string mensagem;
  } casos[] = {
      {6, "update pessoas set cpf_cnpj = '' where id = 6", "Cliente Sem Documento(cpf/cnpj/RUC) não permitido para venda Crediario"},
      {5, "", "Cliente Sem Limite de Crédito Informado"},
  };
  for (const auto& c : casos) {
    if (!c.preparar.empty()) banco->Executar(c.preparar);
    auto f = Abrir(NovaVenda({100}, c.cliente), 100);
    Prazo(*f, 5);
    f->AvancarParaPagamento();
    // Drops earlier messages, so the one compared below comes from Concluir.
    dlg.Limpar();
    EXPECT_THROW(f->Concluir(), EAbortar);
    EXPECT_EQ(dlg.Ultimo(), c.mensagem);
  }
  // The default consumer cannot even reach the summary with this term.
  auto f = Abrir(NovaVenda({100}, 1), 100);
  Prazo(*f, 5);
  EXPECT_THROW(f->AvancarParaPagamento(), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Condições não permitida para Cliente sem Cadastro");
  EXPECT_EQ(f->Pagina, 0);
  EXPECT_TRUE(liberacoes.empty());
}

TEST_F(Fechamento, InadimplenteDentroDoLimitePedeLiberacaoCinco) {
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0 where id = 5");
  // Within the limit but with an overdue amount: kind 5, where kind 4 stood for the limit alone.
  auto f = Abrir(NovaVenda({300}, 3), 300);
  Prazo(*f, 5);
  f->AvancarParaPagamento();
  EXPECT_THROW(f->Concluir(), EAbortar);
  ASSERT_EQ(liberacoes.size(), 1u);
  EXPECT_EQ(liberacoes[0].tipo, 5);
  EXPECT_TRUE(TemLinha(liberacoes[0].linhas, "Tipo: Inadimplencia"));

  // Above the limit as well: kind 7.
  auto g = Abrir(NovaVenda({5100}, 3), 5100);
  Prazo(*g, 5);
  g->AvancarParaPagamento();
  EXPECT_THROW(g->Concluir(), EAbortar);
  ASSERT_EQ(liberacoes.size(), 2u);
  EXPECT_EQ(liberacoes[1].tipo, 7);
  EXPECT_TRUE(TemLinha(liberacoes[1].linhas, "Valor Vencido: R$ 250,00"));
}

TEST_F(Fechamento, ConsultaDeCreditoQueFalhaContaComoLimiteZero) {
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0 where id = 5");
  devserver::TFalha falha;
  falha.rota = "pessoa/{id}/crediario";
  // With the credit query failing, the limit counts as 0 and the whole sale is excess: 100 - 0 =
  // 100. The error is shown, but the flow goes on to the release instead of stopping there.
  falha.status = 500;
  falha.corpo = R"({"msg":"Serviço de crédito indisponível"})";
  servidor->DefinirFalha(falha);
  auto f = Abrir(NovaVenda({100}), 100);
  Prazo(*f, 5);
  f->AvancarParaPagamento();
  EXPECT_THROW(f->Concluir(), EAbortar);
  EXPECT_TRUE(dlg.Mostrou("Serviço de crédito indisponível"));
  ASSERT_EQ(liberacoes.size(), 1u);
  EXPECT_EQ(liberacoes[0].tipo, 4);
  EXPECT_TRUE(TemLinha(liberacoes[0].linhas, "Valor Excedido: R$ 100,00"));
}

TEST_F(Fechamento, CrediarioComEntradaPagaSoAEntrada) {
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0 where id = 5");
  liberar = true;
  std::string h = NovaVenda({300});
  auto f = Abrir(h, 300);
  Prazo(*f, 5);
  // A down payment of 100 leaves 200 for three instalments, 66,67 when rounded, and makes the
  // wizard stop at the payment step for the 100 alone.
  f->Calculo.CampoEntrada = 100;
  f->AvancarParaPagamento();
  ASSERT_EQ(f->Pagina, 1);
  EXPECT_EQ(f->Pagamento.TextoDisplay(), "Falta pagar R$ 100,00");
  EXPECT_EQ(f->Prazos[4].Descricao, "Crediário 30/60/90 ==>  Entrada: R$ 100,00  (03 x R$ 66,67)");
  f->Pagamento.RegistrarDinheiro(100, 1, "Real");
  f->ConfirmarPagamento();
  f->Concluir();
  TJsonObject v = UltimaNaFila();
  // The down payment and the three instalments make four receivables; desdobramento holds just the
  // instalments.
  EXPECT_EQ(v.A("financeiro").Count(), 4);
  EXPECT_EQ(v.A("desdobramento").Count(), 3);
  EXPECT_DOUBLE_EQ(v.F("total_entrada"), 100);
  EXPECT_TRUE(liberacoes.empty());  // 200,00 is within João's limit
}

TEST_F(Fechamento, ParcelasNuncaSobrevivemATrocaDePrazo) {
  std::string h = NovaVenda({100});
  auto f = Abrir(h, 100);
  Prazo(*f, 5);
  // Fills Parcelas directly, without moving to another step, so the change of term has something
  // to clear.
  f->MontarResumoCrediario();
  EXPECT_EQ(f->Parcelas.size(), 3u);
  Prazo(*f, 1);
  EXPECT_DOUBLE_EQ(f->Calculo.Acrescimo, 0);  // the store-credit surcharge went with its term
  f->AvancarParaPagamento();
  EXPECT_TRUE(f->Parcelas.empty());
  f->Pagamento.RegistrarDinheiro(100, 1, "Real");
  f->ConfirmarPagamento();
  f->Concluir();
  TJsonObject v = UltimaNaFila();
  EXPECT_EQ(v.A("desdobramento").Count(), 0);
  EXPECT_EQ(v.A("financeiro").Count(), 1);
}

TEST_F(Fechamento, TrocoEmValeCredito) {
  std::string h = NovaVenda({100});
  auto f = Abrir(h, 100);
  f->AvancarParaPagamento();
  // 20 too much on a debit card cannot go back as cash, so the confirmation is refused until
  // TrocoEmVale is set. The payment stays registered and the second confirmation uses it.
  f->Pagamento.RegistrarDebito(120, 1, "Visa", "X");
  EXPECT_THROW(f->ConfirmarPagamento(), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "troco permitido somente atraves de vale crédito");
  f->TrocoEmVale = true;
  f->ConfirmarPagamento();
  f->Concluir();
  TJsonObject v = UltimaNaFila();
  TJsonObject vale = v.O("valeCredito");
  EXPECT_DOUBLE_EQ(vale.F("valor"), 20);
  EXPECT_EQ(vale.S("codigooff"), "00300001000101");
  EXPECT_EQ(v.S("contra_vale_off"), "00300001000101");
  EXPECT_EQ(vale.S("referente"), "Vale Venda N. 101");
  EXPECT_EQ(vale.S("status"), "P");
  EXPECT_EQ(vale.S("empresa_id"), "1");
  TJsonArray pag = v.A("pagamento");
  ASSERT_EQ(pag.Count(), 1);  // no change row
  EXPECT_EQ(pag.O(0).S("tipo_liquidacao"), "debito");
}

TEST_F(Fechamento, OrcamentoSemRecebiveisNemLiberacao) {
  // Conversion of store-credit sales is switched on, so that the modelo_conversao_id of 0 below
  // shows budgets being left out of it.
  banco->Executar("update prazo_pagamento set aliq_acrescimo = 0 where id = 5;"
                  "update parametros_venda set gerar_nfce_crediario = 'true'");
  // Far above the 1.500,00 limit met with the default customer, and still no release is asked for:
  // a budget creates no receivables.
  std::string h = NovaVenda({9000});
  banco->Executar("update vendas set serie_id = 4, orcamento_validade = '2026-03-11' where hibrido_id = " + h);
  auto f = Abrir(h, 9000);
  EXPECT_TRUE(f->Orcamento);
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy", f->ValidadeOrcamento), "11/03/2026");
  Prazo(*f, 5);
  f->AvancarParaPagamento();
  EXPECT_EQ(f->Pagina, 2);  // a budget is never paid
  f->Concluir();
  EXPECT_TRUE(liberacoes.empty());
  TJsonObject v = UltimaNaFila();
  EXPECT_EQ(v.A("pagamento").Count(), 0);
  EXPECT_EQ(v.A("desdobramento").Count(), 0);
  EXPECT_EQ(v.I("modelo_conversao_id"), 0);
  EXPECT_EQ(v.S("orcamento_validade"), "2026-03-11");
  EXPECT_EQ(v.S("status"), "salva");
}

TEST_F(Fechamento, CartaoConverteEmNfce) {
  banco->Executar("update parametros_venda set gerar_nfce_cartao = 'true'");
  // The session keeps parameters it has read, so a change made straight in the table needs the
  // cache cleared to be seen.
  Sessao->LimparCache();
  auto f = Abrir(NovaVenda({50}), 50);
  f->AvancarParaPagamento();
  f->Pagamento.RegistrarCredito(50, "1", 1, "Visa", "N1");
  f->ConfirmarPagamento();
  f->Concluir();
  TJsonObject v = UltimaNaFila();
  EXPECT_EQ(v.I("modelo_conversao_id"), 2);
  EXPECT_EQ(v.I("serie_conversao_id"), 2);
}

TEST_F(Fechamento, FalhaNaoGravaNadaEORetornoGravaUmaVez) {
  // Asks for a conversion while deleting the series it needs, so Concluir stops on the missing
  // document model.
  banco->Executar("update parametros_venda set gerar_nfce_cartao = 'true';"
                  "delete from serie_fiscal where modelo_documento_id = 2");
  Sessao->LimparCache();
  std::string h = NovaVenda({80});
  auto f = Abrir(h, 80);
  f->AvancarParaPagamento();
  f->Pagamento.RegistrarDebito(80, 1, "Visa", "N1");
  f->ConfirmarPagamento();
  EXPECT_THROW(f->Concluir(), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Modelo De Documento Default não definido");
  EXPECT_EQ(Restos(h), "1/1/0/0/0");

  // A failure inside the writing: everything of the attempt rolls back.
  auto& totalizar = TFechamento::Totalizacao();
  auto original = totalizar;
  // Removes the first cause of failure, so the next Concluir gets as far as the totals.
  banco->Executar("update parametros_venda set gerar_nfce_cartao = 'false'");
  Sessao->LimparCache();
  totalizar = [](int64_t, double, double, double, Currency) { throw ESQL("disco cheio"); };
  EXPECT_THROW(f->Concluir(), ESQL);
  // Reached whether or not the call threw as expected, since EXPECT_THROW does not leave the test.
  totalizar = original;
  EXPECT_EQ(Restos(h), "1/1/0/0/0");
  // The dash stands for a null caixa_id: the register's id has not stuck to the draft either.
  EXPECT_EQ(Valor("select status || coalesce(caixa_id, '-') from vendas where hibrido_id = " + h), "rascunho-");
  EXPECT_EQ(VendasNaFila(), 0);

  f->Concluir();
  f->Concluir();  // a second press after success finds no sale: nothing queued twice
  EXPECT_EQ(VendasNaFila(), 1);
  // One payment row, although Concluir was tried three times before the sale went through or with
  // it: the failed attempts left no copies.
  EXPECT_EQ(UltimaNaFila().A("pagamento").Count(), 1);
}

TEST_F(Fechamento, TerminalSemCaixaMandaTudoParaOBalcao) {
  // A terminal without its own checkout skips the payment step and hands the full amount over in
  // caixaBalcao.
  banco->Executar("update zub_pdv set active_checkout = 'false'");
  Sessao->LimparCache();
  auto f = Abrir(NovaVenda({70}), 70);
  f->AvancarParaPagamento();
  EXPECT_EQ(f->Pagina, 2);
  f->Concluir();
  TJsonObject cb = UltimaNaFila().O("caixaBalcao");
  EXPECT_DOUBLE_EQ(cb.F("valor"), 70);
  EXPECT_TRUE(cb.B("delivery"));
  EXPECT_FALSE(cb.B("edicao"));
  EXPECT_EQ(UltimaNaFila().A("pagamento").Count(), 0);
}

TEST_F(Fechamento, EtapasEDia) {
  // Pages count from 0 and the text from 1.
  EXPECT_EQ(TFechamento::TextoEtapa(0), "Etapa 1/3");
  EXPECT_EQ(TFechamento::TextoEtapa(2), "Etapa 3/3");
  auto f = Abrir(NovaVenda({90}), 90);
  Prazo(*f, 5);
  f->MontarResumoCrediario();
  ASSERT_EQ(f->Parcelas.size(), 3u);
  f->AlterarDia("31");
  for (const auto& p : f->Parcelas) {
    TPartesData d = DecodeDateTime(p.Vencimento);
    // A month without a day 31 takes its last day: 30 in April, 28 or 29 in February.
    EXPECT_EQ(d.dia, DiasNoMes(d.ano, d.mes) < 31 ? DiasNoMes(d.ano, d.mes) : 31);
  }
  EXPECT_THROW(f->AlterarDia("32"), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Dia Invalido");
}

TEST_F(Fechamento, TotaisQueNaoGravamDesfazemOFechamento) {
  std::string h = NovaVenda({45});
  // Fails the write of total_nota in the database itself, so the error comes up through the real
  // totals code and not through a replaced function.
  banco->Executar("create trigger recusa_totais before update of total_nota on vendas "
                  "begin select raise(abort, 'disco cheio'); end");
  auto f = Abrir(h, 45);
  f->AvancarParaPagamento();
  f->Pagamento.RegistrarDinheiro(50, 1, "Real");
  f->ConfirmarPagamento();
  EXPECT_THROW(f->Concluir(), ESQL);
  EXPECT_FALSE(dlg.Mostrou("Erro :disco cheio"));  // raised to the wizard, not shown and passed over
  EXPECT_EQ(Restos(h), "1/1/0/0/0");
  EXPECT_EQ(VendasNaFila(), 0);
  banco->Executar("drop trigger recusa_totais");
  // The same object is used again: the payment registered before the failure still counts and is
  // not typed a second time.
  f->Concluir();
  EXPECT_EQ(VendasNaFila(), 1);
  EXPECT_DOUBLE_EQ(UltimaNaFila().F("total_nota"), 45);
}
