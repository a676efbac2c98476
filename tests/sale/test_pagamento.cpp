// Payment entry: the rows of each kind, what is missing, paid or given as
// change, the change rule, and the payment records the sale sends.
#include "model.pagamento.h"

#include "venda_fixture.h"

namespace {

// Base of the payment tests. Each test drives one model through the same steps: Iniciar opens a
// payment with an amount, the Registrar calls add rows, and the display, validation and records
// are read from those rows. Warnings and questions are caught by the dialog double, which is read
// with Ultimo and given its answers with Responder.
class Pagamento : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    // Loaded after the base has set up its environment, so every test starts with the currency and
    // card brand lists already filled.
    p.CarregarListas();
  }

  // Registers "kind:value" entries: d cash, c credit (1 instalment),
  // b debit, v a credit voucher of that number.
  void Registrar(const std::vector<std::pair<char, double>>& entradas) {
    for (auto [tipo, valor] : entradas) {
      switch (tipo) {
        case 'd': p.RegistrarDinheiro(valor, 1, "Real"); break;
        case 'c': p.RegistrarCredito(valor, "1", 1, "Visa", "A1"); break;
        case 'b': p.RegistrarDebito(valor, 2, "Mastercard", "B2"); break;
      }
    }
  }

  TModeloPagamento p;
};

}  // namespace

TEST_F(Pagamento, ListasDeMoedasEBandeiras) {
  // Joins the descriptions in list order, so one comparison checks the content, the order and that
  // there is no extra entry.
  auto nomes = [](const std::vector<TOpcaoLista>& l) {
    std::string r;
    for (const auto& o : l) r += o.Descricao + ";";
    return r;
  };
  EXPECT_EQ(nomes(p.Moedas), "Dólar americano;Real;");
  EXPECT_EQ(nomes(p.Creditos), "Elo;Hipercard;Mastercard;Visa;");
  EXPECT_EQ(nomes(p.Debitos), "Elo;Mastercard;Visa;");
  // The default is the currency's id, not its position: Real has id 1 although it is listed
  // second.
  EXPECT_EQ(p.MoedaPadraoId, 1);
}

TEST_F(Pagamento, DisplayTrocoEValidacao) {
  // One payment and what each change rule makes of it. In "debito acima" a debit of 110 on 100
  // leaves 10 of change with no cash row to take it from, so it passes only when change may be a
  // voucher. In "arredonda para cima" 99.999 leaves 0.001, which shows as 0,00 and counts as paid,
  // while 99.99 leaves a whole cent and is refused.
  struct Caso {
    const char* nome;
    double total;
    std::vector<std::pair<char, double>> entradas;
    std::string display;
    bool semVale;  // accepted with change in cash only
    bool comVale;  // accepted when change may be a credit voucher
    std::string mensagem;
  } casos[] = {
      {"dinheiro e debito", 100, {{'d', 50}, {'b', 60}}, "Troco R$ 10,00", true, true, ""},
      {"debito acima", 100, {{'b', 110}}, "Troco R$ 10,00", false, true,
       "troco permitido somente atraves de vale crédito"},
      {"dinheiro exato", 100, {{'d', 100}}, "Pago", true, true, ""},
      {"falta", 100, {{'c', 60}}, "Falta pagar R$ 40,00", false, false, "Valor Pago Insuficiente"},
      {"arredonda para cima", 100, {{'d', 99.999}}, "Falta pagar R$ 0,00", true, true, ""},
      {"um centavo a menos", 100, {{'d', 99.99}}, "Falta pagar R$ 0,01", false, false, "Valor Pago Insuficiente"},
      {"troco em dinheiro", 100, {{'d', 120}}, "Troco R$ 20,00", true, true, ""},
      {"nada", 35.5, {}, "Falta pagar R$ 35,50", false, false, "Valor Pago Insuficiente"},
  };
  for (const auto& c : casos) {
    // Starts a new payment on the same model. The rows of the case before must be gone by now, or
    // its 110 would count towards the next total.
    p.Iniciar(1, 2, c.total);
    Registrar(c.entradas);
    EXPECT_EQ(p.TextoDisplay(), c.display) << c.nome;
    // Emptied before validating, so that an accepted case can expect an empty last message. The
    // message is read before the second validation, which could add one of its own.
    dlg.Limpar();
    EXPECT_EQ(p.ValidarPagamento(false), c.semVale) << c.nome;
    EXPECT_EQ(dlg.Ultimo(), c.mensagem) << c.nome;
    EXPECT_EQ(p.ValidarPagamento(true), c.comVale) << c.nome;
  }
}

// These getters return whole numbers in ten-thousandths of the currency unit: 1000000 is 100,00.
// Cash of 30 and 20 plus a card of 60 makes 110 on an amount of 100, so 100 is settled and 10 is
// change.
TEST_F(Pagamento, ValoresQuitadoTrocoEfetivo) {
  p.Iniciar(3, 2, 100);
  EXPECT_FALSE(p.PossuiCartao());
  Registrar({{'d', 30}, {'d', 20}, {'c', 60}});
  EXPECT_EQ(p.GetValorQuitado(), 1000000);  // capped at the amount
  EXPECT_EQ(p.GetValorTroco(), 100000);
  // Counts the cash rows only, 30 + 20 = 50, without taking off the change of 10.
  EXPECT_EQ(p.GetValorEfetivo(), 500000);
  EXPECT_TRUE(p.PossuiCartao());

  // A model that never had its lists loaded nor a payment started must still answer with zero and
  // no rows.
  TModeloPagamento novo;
  EXPECT_EQ(novo.GetValorQuitado(), 0);  // before the first Iniciar
  EXPECT_EQ(novo.GerarLiquidacoes(1, 1, false).Count(), 0);
}

// The records sent for a sale must add up to its amount. Cash of 50 and a debit of 60 exceed 100
// by 10, so a third row of -10 is appended: 50 + 60 - 10 = 100.
TEST_F(Pagamento, LiquidacoesComTroco) {
  p.Iniciar(1, 2, 100);
  Registrar({{'d', 50}, {'b', 60}});
  TJsonArray l = p.GerarLiquidacoes(1, 9, false);
  ASSERT_EQ(l.Count(), 3);
  const char* tipos[] = {"efetivo", "debito", "troco"};
  const double valores[] = {50, 60, -10};
  for (int i = 0; i < 3; ++i) {
    TJsonObject r = l.O(i);
    EXPECT_EQ(r.S("tipo_liquidacao"), tipos[i]);
    EXPECT_DOUBLE_EQ(r.F("valor"), valores[i]);
    EXPECT_EQ(r.I("pdv_id"), 1);
    EXPECT_EQ(r.I("hibrido_baixa_id"), 9);
    EXPECT_TRUE(r.Contem("cheque_vencimento"));  // every field, empty ones as null
  }
  EXPECT_EQ(l.O(0).S("display"), "Efetivo");
  EXPECT_EQ(l.O(0).I("moeda_id"), 1);
  EXPECT_EQ(l.O(1).S("display"), "Débito(Mastercard) ");
  EXPECT_EQ(l.O(1).S("cartao_nsu"), "B2");
  EXPECT_EQ(l.O(1).I("cartao_bandeira_id"), 2);
  // RegistrarDebito takes no number of instalments; the row carries 1 by itself.
  EXPECT_EQ(l.O(1).I("cartao_parcela"), 1);
  EXPECT_EQ(l.O(2).S("display"), "troco");
  // A second call (a retried closing) gives the same rows, not a second change row.
  EXPECT_EQ(p.GerarLiquidacoes(1, 9, false).Stringify(), l.Stringify());
  // Change as a voucher: no change row; pdv id -1 leaves the rows untouched.
  EXPECT_EQ(p.GerarLiquidacoes(1, 9, true).Count(), 2);
  // With -1 the change row is left out as well, although the last argument does not ask for a
  // voucher: 2 rows instead of 3.
  TJsonArray crua = p.GerarLiquidacoes(-1, 9, false);
  ASSERT_EQ(crua.Count(), 2);
  EXPECT_TRUE(crua.O(0).Ler("pdv_id").IsNull());
}

TEST_F(Pagamento, OutraMoedaNoDisplay) {
  p.Iniciar(1, 2, 10);
  EXPECT_TRUE(p.RegistrarDinheiro(10, 2, "Dólar americano"));
  EXPECT_FALSE(p.RegistrarDinheiro(0, 1, "Real"));
  EXPECT_FALSE(p.RegistrarDinheiro(-5, 1, "Real"));
  // The zero and the negative amount were refused without leaving a row, so only the dollar entry
  // is there.
  ASSERT_EQ(p.Linhas().Count(), 1);
  EXPECT_EQ(p.Linhas().O(0).S("display"), "Efetivo (Dólar americano)");
}

// Instalments arrive as typed text. Zero, letters and an empty text are refused as invalid, while
// 3 is a valid number refused for exceeding the limit that applies to this payment; 2 still
// passes.
TEST_F(Pagamento, CartaoDeCredito) {
  struct Caso {
    std::string parcelas;
    int bandeira;
    bool aceito;
    std::string mensagem;
  } casos[] = {
      {"2", 1, true, ""},
      {"3", 1, false, "Numero de parcelas Excede maximo permitido\r Verifique prazo de pagamento "},
      {"0", 1, false, "Numero de parcelas invalida"},
      {"x", 1, false, "Numero de parcelas invalida"},
      {"", 1, false, "Numero de parcelas invalida"},
      {"1", 0, false, "Bandeira Não selecionada"},
  };
  for (const auto& c : casos) {
    p.Iniciar(2, 2, 100);
    dlg.Limpar();
    EXPECT_EQ(p.RegistrarCredito(100, c.parcelas, c.bandeira, "Visa", "NSU9"), c.aceito) << c.parcelas;
    EXPECT_EQ(dlg.Ultimo(), c.mensagem) << c.parcelas;
    // A refused entry leaves the payment as it was, with no partly filled row.
    EXPECT_EQ(p.Linhas().Count(), c.aceito ? 1 : 0);
  }
  TJsonObject r = p.Linhas().Count() ? p.Linhas().O(0) : TJsonObject();
  p.Iniciar(2, 2, 100);
  ASSERT_TRUE(p.RegistrarCredito(100, "2", 1, "Visa", "NSU9"));
  r = p.Linhas().O(0);
  EXPECT_EQ(r.S("display"), "Crédito(Visa) ");
  EXPECT_EQ(r.I("cartao_parcela"), 2);
  EXPECT_EQ(r.S("cartao_nsu"), "NSU9");
  EXPECT_FALSE(p.RegistrarDebito(10, 0, "", ""));
  EXPECT_EQ(dlg.Ultimo(), "Bandeira Não selecionada");
}

TEST_F(Pagamento, Cheque) {
  // A cheque that is accepted for customer 2. Each case spoils one thing about it, so the message
  // can come only from that check.
  TDadosCheque bom{"000123", "Banco do Brasil", "1234", "5", "98765", "0", "52998224725", "João da Silva", "80,00",
                   "10/04/2026"};
  // The first case changes the customer, not the cheque. "31/02/2026" has the right shape but is
  // no calendar date, and "1.080,00" is refused for its thousands separator, while "80,00" passes.
  struct Caso {
    const char* nome;
    int cliente;
    std::function<void(TDadosCheque&)> mudar;
    std::string mensagem;
  } casos[] = {
      {"consumidor", 1, [](TDadosCheque&) {}, "Não Aceito cheque de cliente sem cadastro"},
      {"vencimento", 2, [](TDadosCheque& c) { c.Vencimento = "31/02/2026"; }, "Vencimento Cheque invalido"},
      {"numero", 2, [](TDadosCheque& c) { c.Numero = "  "; }, "Numero Cheque invalido"},
      {"banco", 2, [](TDadosCheque& c) { c.Banco = ""; }, "Nome Banco invalido"},
      {"documento", 2, [](TDadosCheque& c) { c.Documento = ""; }, "Documento Emissor Cheque"},
      {"nome", 2, [](TDadosCheque& c) { c.Nome = ""; }, "Nome Emissor Cheque"},
      {"milhar", 2, [](TDadosCheque& c) { c.Valor = "1.080,00"; }, "Valor do Cheque Invalido"},
  };
  for (const auto& c : casos) {
    p.Iniciar(1, c.cliente, 100);
    // Works on a copy, because the unspoiled cheque is needed by the next case and by the checks
    // after the loop.
    TDadosCheque ch = bom;
    c.mudar(ch);
    dlg.Limpar();
    EXPECT_EQ(p.RegistrarCheque(ch), TResultadoCheque::Recusado) << c.nome;
    EXPECT_EQ(dlg.Ultimo(), c.mensagem) << c.nome;
    EXPECT_EQ(p.Linhas().Count(), 0) << c.nome;
  }
  p.Iniciar(1, 2, 100);
  TDadosCheque zero = bom;
  zero.Valor = "0";
  // A zero value is neither an error nor a payment: it gives a result of its own and adds no row,
  // as the count of 2 further down confirms.
  EXPECT_EQ(p.RegistrarCheque(zero), TResultadoCheque::Ignorado);
  // Answers to the question that follows each accepted cheque. Yes keeps the typed data for
  // another cheque, no clears it; the cheque is registered either way.
  dlg.Responder({true, false});
  EXPECT_EQ(p.RegistrarCheque(bom), TResultadoCheque::ReaproveitarDados);
  EXPECT_EQ(p.RegistrarCheque(bom), TResultadoCheque::LimparDados);
  ASSERT_EQ(p.Linhas().Count(), 2);
  TJsonObject r = p.Linhas().O(0);
  EXPECT_EQ(r.S("display"), "Cheque: 10/04/2026");
  EXPECT_EQ(r.S("cheque_vencimento"), "2026-04-10 00:00:00.000");
  EXPECT_EQ(r.I("cheque_pessoa_id"), 2);
  EXPECT_EQ(r.S("chequeBanco"), "Banco do Brasil");
  // Two cheques of 80 on an amount of 100: 160 - 100 = 60.
  EXPECT_EQ(p.TextoDisplay(), "Troco R$ 60,00");
}

namespace {

class PagamentoVale : public Pagamento {
 protected:
  void SetUp() override {
    Pagamento::SetUp();
    Sessao->SetLogado(true);
  }
  // The frame's whole voucher path.
  bool Vale(const std::string& numero) {
    // The number is checked first and a refusal ends here, so a malformed number never gets as far
    // as ConsultarVale.
    if (!p.ConferirNumeroVale(numero)) return false;
    return p.RegistrarVale(numero, TModeloPagamento::ConsultarVale(numero));
  }
};

}  // namespace

TEST_F(PagamentoVale, SituacoesDoVale) {
  struct Caso {
    std::string numero;
    bool aceito;
    std::string mensagem;
  } casos[] = {
      {"7002", false, "Vale Credito BLOQUEADO"},
      {"7003", false, "Vale Credito Ja UTILIZADO"},
      {"7004", false, "Vale Credito Ja CANCELADO"},
      {"7005", false, "Vale crédito com saldo zero "},
      {"9999", false, "Vale Invalido"},
      {"", false, "Numero do vale não informado"},
      {"70 01", false, "Vale Invalido"},
      {"../7001", false, "Vale Invalido"},
      {"7001", true, "Registrar Vale\rValor:R$ 30,00"},
  };
  for (const auto& c : casos) {
    p.Iniciar(1, 2, 100);
    dlg.Limpar();
    dlg.Responder({true});
    EXPECT_EQ(Vale(c.numero), c.aceito) << c.numero;
    EXPECT_EQ(dlg.Ultimo(), c.mensagem) << c.numero;
  }
  // Texts that are not digits never reach the server.
  std::string pedidos;
  // Keeps what follows "/vale_credito/", which is 14 characters long, from each request in the
  // order received.
  for (const auto& r : servidor->Recebidas("financeiro/vale_credito/{numero}"))
    pedidos += r.caminho.substr(r.caminho.rfind("/vale_credito/") + 14) + ";";
  EXPECT_EQ(pedidos, "7002;7003;7004;7005;9999;7001;");

  // The loop ended with the accepted 7001, so its row is still in the payment. That is also why
  // entering the same number again is refused.
  TJsonObject r = p.Linhas().O(0);
  EXPECT_EQ(r.S("tipo_liquidacao"), "vale");
  EXPECT_EQ(r.S("display"), "Vale Credito 7001");
  EXPECT_EQ(r.I("vale_id"), 7001);
  dlg.Limpar();
  EXPECT_FALSE(Vale("7001"));
  EXPECT_EQ(dlg.Ultimo(), "Vale Ja Lançado");
}

// The voucher exceeds the amount of 100 by 50, the 500000 read at the end. With no cash row the
// excess can only go back as a voucher, and then no change row joins the single voucher row.
TEST_F(PagamentoVale, ValeAcimaDoTotalPedeTrocoEmVale) {
  p.Iniciar(1, 2, 100);
  dlg.Responder({true});
  ASSERT_TRUE(Vale("7006"));
  EXPECT_FALSE(p.ValidarPagamento(false));
  EXPECT_EQ(dlg.Ultimo(), "troco permitido somente atraves de vale crédito");
  EXPECT_TRUE(p.ValidarPagamento(true));
  EXPECT_EQ(p.GerarLiquidacoes(1, 1, true).Count(), 1);
  EXPECT_EQ(p.GetValorTroco(), 500000);
}

// A voucher balance no voucher could hold, from a hostile server: refused
// before the question, and nothing reaches the payment or the queue.
TEST_F(PagamentoVale, SaldoImpossivelDoServidorRecusado) {
  // 1e13 in ten-thousandths is 1e17, which still fits 64 bits, so the limit is tighter than the
  // integer's. The quoted "30" is refused as well: the value must be a JSON number, not text that
  // reads like one.
  for (const char* valor : {"1e308", "-5", "1e13", "\"abc\"", "\"30\"", "null"}) {
    SCOPED_TRACE(valor);
    servidor->LimparFalhas();
    devserver::TFalha f;
    f.rota = "financeiro/vale_credito/{numero}";
    f.status = 200;
    f.corpo = std::string(R"({"resultado":{"id":8001,"status":"A","valor":)") + valor + "}}";
    servidor->DefinirFalha(f);
    p.Iniciar(1, 2, 100);
    dlg.Limpar();
    dlg.Responder({true});
    EXPECT_FALSE(Vale("8001"));
    // Compares the whole list of texts, not just the last, which proves that the confirmation was
    // never asked even though a yes was waiting.
    EXPECT_EQ(dlg.Textos(), std::vector<std::string>{"Vale Credito com valor inválido"});
    EXPECT_EQ(p.Linhas().Count(), 0);
    EXPECT_EQ(p.GetValorTroco(), 0);
  }
}
