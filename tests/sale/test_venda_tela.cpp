// The sale screen's rules: starting drafts and their captions, the till
// state, the code line, quantities and exchange mode, scale labels, the
// pre-sale conference and the totals of the items.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "controller.venda.h"
#include "dialogos_roteiro.h"
#include "funcoes.h"
#include "model.venda.h"
#include "venda_loja.h"

namespace {

// Drives TVendaTela and the free functions around it against a real test database, with scripted
// dialog answers in place of a user. A test usually changes rows or terminal settings with SQL,
// queues answers in dlg, sets tela.Codigo and calls AdicionarItem or IniciarVenda, then reads
// vendas and venda_itens back to see what was written. Answers must be queued before the call that
// asks for them. VendaConferencia builds on the same members and adds pre-sale rows with an
// expected quantity. Expected numbers come from the catalogue that VendaLoja inserts.
class VendaTela : public ::testing::Test {
 protected:
  // Reads through its own connection, so the result is what reached the database and not what tela
  // holds in memory. Ordering by hibrido_id makes index 0 the row with the lowest key, which the
  // tests rely on when they check items by position. Status is not filtered, so cancelled rows
  // would be returned too.
  TJsonArray Itens(int64_t venda) {
    TConexao c;
    c.Query.SQL.Add("select * from venda_itens where hibrido_venda_id = " + std::to_string(venda) +
                    " order by hibrido_id");
    c.Query.Open();
    return TConexao::DataSetParaJsonArray(c.Query);
  }
  TJsonObject Venda(int64_t id) {
    TConexao c;
    c.Query.SQL.Add("select * from vendas where hibrido_id = " + std::to_string(id));
    c.Query.Open();
    return TConexao::RegistroParaJson(c.Query);
  }
  // The text is spliced in as the set list of an update with no where clause, so it changes the
  // whole zub_pdv table, which holds one terminal here. The session cache is cleared afterwards
  // because settings read earlier could otherwise hide the new values.
  void Terminal(const std::string& sets) {
    loja.banco.Executar("update zub_pdv set " + sets);
    Sessao->LimparCache();
  }

  // Declaration order matters: loja creates the database and logs the operator in before dlg and
  // tela are built, and it is destroyed after them.
  VendaLoja loja;
  TDialogosRoteiro dlg;
  TVendaTela tela;
};

TEST_F(VendaTela, IniciarVendaDavComProximoNumero) {
  int64_t id = tela.IniciarVenda();
  ASSERT_GT(id, 0);
  TJsonObject v = Venda(id);
  // DAV series 3 starts at number 41, so the first draft takes 41 + 1 = 42, and id receives the
  // same number.
  EXPECT_EQ(v.I("documento"), 42);
  EXPECT_EQ(v.I("id"), 42);
  EXPECT_EQ(v.I("serie_id"), 3);
  EXPECT_EQ(v.S("status"), "rascunho");
  EXPECT_EQ(v.I("operador_id"), 1);
  EXPECT_EQ(v.I("pdv_id"), 7);
  EXPECT_EQ(v.I("tabela_id"), 1);
  EXPECT_EQ(v.I("armazenamento_id"), 1);
  EXPECT_EQ(v.I("cliente_id"), 1);
  EXPECT_EQ(v.S("pre_venda"), "false");
  EXPECT_EQ(v.S("tipo_emissao"), "normal");
  EXPECT_EQ(v.S("entrada_saida"), "S");
  EXPECT_TRUE(v.Ler("modelo_conversao_id").IsNull());
  // The number is used up as soon as the draft exists: the series row itself moves from 41 to 42.
  EXPECT_EQ(loja.banco.Valor("select documento from serie_fiscal where id = 3"), "42");
  EXPECT_EQ(tela.CabecalhoVenda.I("hibrido_id"), id);

  std::vector<TAbaVenda> abas = CarregarVendasAbertas();
  ASSERT_EQ(abas.size(), 1u);
  EXPECT_EQ(abas[0].HibridoId, id);
  // The tab caption is built from the local key hibrido_id padded to nine digits, not from
  // document number 42.
  EXPECT_EQ(abas[0].Legenda, "DAV " + FormatFloat("000000000", id));
}

TEST_F(VendaTela, LegendasDasAbas) {
  EXPECT_EQ(LegendaAbaVenda("DAV", 17, ""), "DAV 000000017");
  EXPECT_EQ(LegendaAbaVenda("DAV", 18, "NFC-e"), "DAV 000000018 **NFC-e**");

  // Drafts in the order of their date; one whose series is gone, and a
  // closed sale, get no tab.
  loja.banco.Executar(R"SQL(
    insert into vendas (hibrido_id, serie_id, status, data_emissao) values
      (17, 3, 'rascunho', '2026-12-26T10:00:00.000Z'),
      (9, 3, 'RASCUNHO', '2026-12-26T09:00:00.000Z'),
      (18, 3, 'rascunho', '2026-12-26T11:00:00.000Z'),
      (19, 99, 'rascunho', '2026-12-26T12:00:00.000Z'),
      (20, 3, 'salva', '2026-12-26T12:00:00.000Z');
    update vendas set serie_conversao_id = 2, modelo_conversao_id = 2 where hibrido_id = 18;
  )SQL");
  // Expected order follows data_emissao: 9 at 09:00, 17 at 10:00, 18 at 11:00. Sale 9 also shows
  // that the status matches in upper case, and 18 gets its suffix from modelo_conversao_id 2,
  // whose abbreviation is NFC-e.
  std::vector<std::string> legendas;
  for (const TAbaVenda& a : CarregarVendasAbertas()) legendas.push_back(a.Legenda);
  EXPECT_EQ(legendas, (std::vector<std::string>{"DAV 000000009", "DAV 000000017", "DAV 000000018 **NFC-e**"}));
}

TEST_F(VendaTela, CpfNaNotaConverteParaNfce) {
  Terminal("requisitar_cpf_nota = 'true'");
  // Answers are consumed in order: yes to the question, then two typed numbers. The first fails
  // the check digits, since 123.456.789 requires 09 and not 00, so the prompt comes back; the
  // second is valid and ends the loop.
  dlg.Responder({true});
  dlg.ResponderTexto("123.456.789-00");
  dlg.ResponderTexto("529.982.247-25");
  int64_t id = tela.IniciarVenda();
  ASSERT_GT(id, 0);
  std::vector<std::string> textos = dlg.Textos();
  ASSERT_GE(textos.size(), 4u);
  EXPECT_EQ(textos.front(), "CPF Na Nota");
  EXPECT_EQ(textos.back(), "Informe CPF Novamente");
  TJsonObject v = Venda(id);
  EXPECT_EQ(v.I("modelo_conversao_id"), 2);
  EXPECT_EQ(v.I("serie_conversao_id"), 2);
  // Conversion is recorded beside the original series: serie_id stays 3 (DAV) while the conversion
  // columns point at 2, which is why the caption keeps DAV and adds the NFC-e mark.
  EXPECT_EQ(v.I("serie_id"), 3);
  EXPECT_EQ(v.S("cpf"), "529.982.247-25");
  EXPECT_EQ(CarregarVendasAbertas().at(0).Legenda, "DAV " + FormatFloat("000000000", id) + " **NFC-e**");

  // A cancelled prompt keeps the NFC-e choice with no CPF; No keeps a DAV.
  dlg.Limpar();
  dlg.Responder({true});
  // An empty optional scripts a cancelled text prompt, unlike a typed empty string.
  dlg.ResponderTexto(std::nullopt);
  TJsonObject semCpf = Venda(tela.IniciarVenda());
  EXPECT_EQ(semCpf.I("modelo_conversao_id"), 2);
  EXPECT_EQ(semCpf.S("cpf"), "");
  dlg.Responder({false});
  EXPECT_TRUE(Venda(tela.IniciarVenda()).Ler("modelo_conversao_id").IsNull());
}

// The first item starts the sale as F5 does: CPF and salesperson asked once,
// before the item, even when that first entry is refused; the draft is
// written with the item that makes it.
TEST_F(VendaTela, PrimeiroItemPerguntaCpfEVendedorUmaVezAntes) {
  Terminal("requisitar_cpf_nota = 'true', requisitar_vendedor = 'true'");
  loja.banco.Executar("delete from vendas");
  // Counts how often the question's text has been shown so far. The test compares this count
  // before and after a step, so it does not depend on how many texts one round of questions
  // produces.
  auto perguntasCpf = [&] {
    std::vector<std::string> t = dlg.Textos();
    return std::count(t.begin(), t.end(), std::string("CPF Na Nota"));
  };
  std::vector<std::string> ordem;
  // Plays the salesperson list: the choice travels back through Sessao->RetornoId, written under
  // the session lock, and 8 is the seeded VENDEDOR JOSE. The handler stays registered, so it also
  // answers for the second sale.
  dlg.AoAbrir("TfrmVendedorListar", [&](const TJsonObject&) {
    ordem.push_back("vendedor");
    std::lock_guard l(Sessao->Trava());
    Sessao->RetornoId = "8";
  });
  dlg.Responder({true});
  dlg.ResponderTexto("529.982.247-25");
  tela.Codigo = "40";  // inactive: refused
  EXPECT_THROW(tela.AdicionarItem(""), EAbortar);
  // The questions were answered but the item was refused, so no draft may be left behind. The
  // answers must survive in tela for the next attempt.
  EXPECT_EQ(loja.banco.Contar("vendas"), 0);
  EXPECT_EQ(ordem.size(), 1u);
  auto cpf = perguntasCpf();
  EXPECT_GT(cpf, 0);

  tela.Codigo = "10";
  TVendaTela::TResultadoItem r = tela.AdicionarItem("");
  ASSERT_GT(r.NovaVenda, 0);
  EXPECT_EQ(ordem.size(), 1u) << "asked once";
  EXPECT_EQ(perguntasCpf(), cpf) << "asked once";
  TJsonObject v = Venda(r.NovaVenda);
  EXPECT_EQ(v.S("cpf"), "529.982.247-25");
  EXPECT_EQ(v.I("vendedor_id"), 8);
  EXPECT_EQ(Itens(r.NovaVenda).Count(), 1);

  // The next sale asks again.
  tela.VendaId = 0;
  // Declining the CPF still shows the question, so the count rises although no number is typed.
  dlg.Responder({false});
  tela.Codigo = "10";
  r = tela.AdicionarItem("");
  ASSERT_GT(r.NovaVenda, 0);
  EXPECT_EQ(ordem.size(), 2u);
  EXPECT_GT(perguntasCpf(), cpf);
}

TEST_F(VendaTela, OrcamentoTemValidadeESemConversao) {
  // Calls InserirVenda directly, without the questions IniciarVenda may ask. Quote series 4 starts
  // at 0, so this first quote is number 1.
  TJsonObject v = Venda(TVendaTela::InserirVenda("", kTipoOrcamento, 1));
  EXPECT_EQ(v.I("serie_id"), 4);
  EXPECT_EQ(v.I("documento"), 1);
  // The 10 days come from prazo_validade_orcamento in the seeded parametros_venda row.
  EXPECT_EQ(v.S("orcamento_validade"), FormatDateTime("yyyy-mm-dd", Now() + 10));
  EXPECT_TRUE(v.Ler("serie_conversao_id").IsNull());
}

TEST_F(VendaTela, SemCaixaOuSemLiberacaoNaoIniciaVenda) {
  loja.banco.Executar("update financeiro_caixa set status = 'F'");
  EXPECT_EQ(tela.IniciarVenda(), 0);
  EXPECT_EQ(dlg.Ultimo(), "Não possui caixa Aberto !!!!");
  // The first item without a till ends quietly: no "Venda Invalida".
  dlg.Limpar();
  tela.Codigo = "10";
  TVendaTela::TResultadoItem r = tela.AdicionarItem("");
  EXPECT_FALSE(r.Recarregar);
  // Comparing the whole list proves that the till message is the single text shown, with no second
  // complaint about the missing sale.
  EXPECT_EQ(dlg.Textos(), std::vector<std::string>{"Não possui caixa Aberto !!!!"});
  EXPECT_EQ(loja.banco.Contar("vendas"), 0);

  loja.banco.Executar("update financeiro_caixa set status = 'A'");
  Terminal("conferencia_pre_venda = 'true', venda_somente_atraves_de_pre_venda = 'true'");
  // Takes over the release window from here on; it must be declared after dlg and live until the
  // last IniciarVenda of this test.
  TLiberacaoRoteiro liberacao(dlg);
  liberacao.Conceder = false;
  EXPECT_EQ(tela.IniciarVenda(), 0);
  // One refused attempt opened the window once, with release kind 11. Referente is "0" because no
  // sale exists yet to refer to.
  EXPECT_EQ(liberacao.Tipos, std::vector<int>{11});
  EXPECT_EQ(liberacao.Referente, "0");
  liberacao.Conceder = true;
  EXPECT_GT(tela.IniciarVenda(), 0);
  // Of the four attempts in this test, only the granted one wrote a sale.
  EXPECT_EQ(loja.banco.Contar("vendas"), 1);
}

TEST_F(VendaTela, StatusDoCaixa) {
  TStatusCaixa s = ConsultarStatusCaixa();
  EXPECT_EQ(s.Texto, "Caixa N: 55");
  EXPECT_FALSE(s.AguardarServidor);
  EXPECT_FALSE(s.MostrarAbrirCaixa);

  // A till that is open but has id 0 has no server number yet, so the text reports pending
  // synchronisation and the screen is told to wait.
  loja.banco.Executar("update financeiro_caixa set id = 0");
  s = ConsultarStatusCaixa();
  EXPECT_EQ(s.Texto, "Caixa N: Sincronização com servidor pendente");
  EXPECT_TRUE(s.AguardarServidor);

  // The id is still 0 here, so this also checks that a closed till is reported as closed and not
  // as waiting for the server.
  loja.banco.Executar("update financeiro_caixa set status = 'F'");
  s = ConsultarStatusCaixa();
  EXPECT_EQ(s.Texto, "Caixa N: Fechado");
  EXPECT_TRUE(s.MostrarAbrirCaixa);

  // Another operator's till refuses with his name.
  loja.banco.Executar("update financeiro_caixa set status = 'A', operador_id = 2");
  EXPECT_THROW(ConsultarStatusCaixa(), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Ja Existe um Caixa aberto para usuario:joao");

  // Joao's till is still open at this point, yet nothing is thrown: with active_checkout off, the
  // till text stays empty and the base screen is requested instead.
  Terminal("active_checkout = 'false', modelo_pre_venda = 'padrao'");
  s = ConsultarStatusCaixa();
  EXPECT_EQ(s.Texto, "");
  EXPECT_EQ(s.MostrarBasePdv, std::optional<bool>(true));
}

TEST_F(VendaTela, LinhaDeCodigoAceitaSoCodigoEQuantidade) {
  std::string linha;
  // Feeds the text one key at a time. The dot becomes a decimal comma, '*', digits and letters are
  // kept, and the dash, space, slash, question mark and tab are dropped, giving 1,5*abZ9.
  for (char c : std::string("1.5*ab-Z 9/?\t")) AcrescentarCodigo(linha, c);
  EXPECT_EQ(linha, "1,5*abZ9");
  // 0xC3 is the first byte of many accented UTF-8 letters and is negative where char is signed. It
  // must be rejected without changing the line.
  EXPECT_FALSE(AcrescentarCodigo(linha, '\xC3'));
  EXPECT_EQ(linha, "1,5*abZ9");
}

TEST_F(VendaTela, QuantidadeECodigoDaLinha) {
  struct Caso {
    std::string linha;
    int64_t produto;  // 0: refused with the message
    double quantidade;
    std::string mensagem;
  } casos[] = {
      {"3*789100", 11, 3, ""},
      {"3x789100", 11, 3, ""},
      {"2,5*10", 10, 2.5, ""},
      {"*10", 10, 1, ""},
      {"10", 10, 1, ""},
      {"2,555*10", 10, 2.56, ""},
      {"0*10", 0, 0, "Quantidade Invalida"},
      {"0,001*10", 0, 0, "Quantidade Invalida"},
      {"*", 0, 0, "Produto não Informado"},
  };
  // The draft is created up front and loaded into tela, so the cases test parsing alone and not
  // the start of a sale. An empty quantity before '*' counts as 1, 2,555 rounds to 2,56 at two
  // decimals, and 0,001 rounds to zero and is refused.
  tela.VendaId = TVendaTela::InserirVenda("", kTipoDAV, 1);
  tela.CarregarVenda();
  for (const Caso& c : casos) {
    // Clearing the items keeps one case from affecting the next, so an accepted line must leave
    // exactly one row and a refused line none.
    loja.banco.Executar("delete from venda_itens");
    dlg.Limpar();
    tela.Codigo = c.linha;
    if (c.produto == 0) {
      EXPECT_THROW(tela.AdicionarItem(""), EAbortar) << c.linha;
      EXPECT_EQ(dlg.Textos(), std::vector<std::string>{c.mensagem}) << c.linha;
      EXPECT_EQ(loja.banco.Contar("venda_itens"), 0) << c.linha;
      continue;
    }
    TVendaTela::TResultadoItem r = tela.AdicionarItem("");
    EXPECT_TRUE(r.Recarregar) << c.linha;
    EXPECT_EQ(tela.Codigo, "") << c.linha;
    TJsonArray itens = Itens(tela.VendaId);
    ASSERT_EQ(itens.Count(), 1) << c.linha;
    EXPECT_EQ(itens.O(0).I("produto_id"), c.produto) << c.linha;
    EXPECT_DOUBLE_EQ(itens.O(0).F("quantidade"), c.quantidade) << c.linha;
  }
}

TEST_F(VendaTela, ModoTrocaLancaNegativoUmaVez) {
  tela.VendaId = TVendaTela::InserirVenda("", kTipoDAV, 1);
  tela.CarregarVenda();
  tela.ModoTroca = true;
  tela.Codigo = "0*10";
  EXPECT_THROW(tela.AdicionarItem(""), EAbortar);
  EXPECT_TRUE(tela.ModoTroca) << "a refused entry leaves the mode on";
  tela.Codigo = "2*10";
  tela.AdicionarItem("");
  EXPECT_FALSE(tela.ModoTroca);
  tela.Codigo = "1*10";
  tela.AdicionarItem("");
  TJsonArray itens = Itens(tela.VendaId);
  ASSERT_EQ(itens.Count(), 2);
  EXPECT_EQ(itens.O(0).F("quantidade"), -2);
  // The sign carries into the money: -2 x 20,00 = -40,00. The next entry is positive again because
  // the mode was consumed by this one.
  EXPECT_EQ(itens.O(0).F("vl_produtos"), -40);
  EXPECT_EQ(itens.O(1).F("quantidade"), 1);
}

TEST_F(VendaTela, EtiquetaDeBalancaPorValor) {
  tela.VendaId = TVendaTela::InserirVenda("", kTipoDAV, 1);
  tela.CarregarVenda();
  tela.Codigo = "2000020015006";  // product 000020, R$ 15,00, check digit 6
  tela.AdicionarItem("");
  TJsonArray itens = Itens(tela.VendaId);
  ASSERT_EQ(itens.Count(), 1);
  EXPECT_EQ(itens.O(0).I("produto_id"), 20);
  // The label follows the mask 2CCCCCCTTTTTD: 000020 is the product and 01500 the price in cents.
  // The quantity is derived as 15,00 / 30,00 per kg = 0,5.
  EXPECT_DOUBLE_EQ(itens.O(0).F("quantidade"), 0.5);
  EXPECT_DOUBLE_EQ(itens.O(0).F("vl_produtos"), 15);
}

class VendaConferencia : public VendaTela {
 protected:
  void SetUp() override {
    Terminal("conferencia_pre_venda = 'true'");
    tela.VendaId = TVendaTela::InserirVenda("", kTipoDAV, 1);
    // The pre-sale link must be in the row before CarregarVenda runs, since the test reads the
    // header into tela just once. The update has no where clause because this is the only sale at
    // that point.
    loja.banco.Executar("update vendas set pre_venda_id = 900");
    tela.CarregarVenda();
  }
  // Inserts one row still to be checked: esperado is the target and quantidade what was already
  // scanned. A discount above zero also marks the row as promotional, and the unit price is fixed
  // at 20 whatever the product.
  void PreVenda(int64_t produto, double esperado, double quantidade, double desconto = 0) {
    std::string p = std::to_string(produto);
    loja.banco.Executar(
        "insert into venda_itens (hibrido_venda_id, produto_id, pre_venda, esperado, quantidade, valor_unitario, "
        "valor_final, vl_desconto, promocional, status, medida_descricao) values (" +
        std::to_string(tela.VendaId) + ", " + p + ", 'true', " + std::to_string(esperado) + ", " +
        std::to_string(quantidade) + ", 20, 20, " + std::to_string(desconto) + ", '" +
        (desconto > 0 ? "true" : "false") + "', 'rascunho', 'UN')");
  }
  std::vector<double> Quantidades() {
    std::vector<double> q;
    TJsonArray itens = Itens(tela.VendaId);
    for (int i = 0; i < itens.Count(); ++i) q.push_back(itens.O(i).F("quantidade"));
    return q;
  }
  void Entrar(const std::string& linha) {
    tela.Codigo = linha;
    tela.AdicionarItem("");
  }
};

TEST_F(VendaConferencia, QuantidadeCresceAteEsperadoDepoisNaUltima) {
  PreVenda(10, 5, 2);
  Entrar("2*10");
  EXPECT_EQ(Quantidades(), std::vector<double>{4});
  Entrar("1*10");
  EXPECT_EQ(Quantidades(), std::vector<double>{5});
  Entrar("1*10");
  EXPECT_EQ(Quantidades(), std::vector<double>{6});
  EXPECT_TRUE(dlg.Textos().empty());

  bool conferir = true;
  TTotaisVenda t;
  // The row now holds 6 against 5 expected, so it is not validated, and QtdeColetada reads 5
  // rather than the 6 stored as quantity.
  std::vector<TItemVendaTela> itens = CarregarItensVenda(tela.VendaId, conferir, t);
  ASSERT_EQ(itens.size(), 1u);
  EXPECT_FALSE(itens[0].Validado);
  EXPECT_EQ(itens[0].QtdeColetada, 5);
}

TEST_F(VendaConferencia, ExcessoPassaParaAsLinhasQueFaltam) {
  PreVenda(10, 3, 0);
  PreVenda(10, 2, 0);
  PreVenda(10, 1, 1);
  Entrar("4*10");
  // The 4 units put 3 in the first row, which is then full, and 1 in the second. The next 3 put 1
  // in the second and, with no row missing anything, the other 2 on the last: 1 + 2 = 3.
  EXPECT_EQ(Quantidades(), (std::vector<double>{3, 1, 1}));
  Entrar("3*10");
  EXPECT_EQ(Quantidades(), (std::vector<double>{3, 2, 3})) << "no scanned unit is lost";
}

// An exchange entry takes from the first row that still misses quantity,
// as a positive one adds to it.
TEST_F(VendaConferencia, TrocaTiraDaPrimeiraLinhaQueFalta) {
  PreVenda(10, 3, 2);
  PreVenda(10, 3, 2);
  tela.ModoTroca = true;
  Entrar("1*10");
  EXPECT_EQ(Quantidades(), (std::vector<double>{1, 2}));
  EXPECT_FALSE(tela.ModoTroca);
  loja.banco.Executar("update venda_itens set quantidade = esperado");
  tela.ModoTroca = true;
  Entrar("2*10");
  // Both rows were set to their expected 3, so nothing is missing and the 2 units come off the
  // last row: 3 - 2 = 1.
  EXPECT_EQ(Quantidades(), (std::vector<double>{3, 1})) << "with no row missing, the last one";
}

TEST_F(VendaConferencia, DescontoPromocionalNaoSeAcumula) {
  PreVenda(10, 4, 1, 2);  // 2,00 off on one unit: 18,00 each
  Entrar("1*10");
  Entrar("1*10");
  TJsonArray itens = Itens(tela.VendaId);
  EXPECT_DOUBLE_EQ(itens.O(0).F("quantidade"), 3);
  // The discount follows the quantity at 2,00 a unit: 3 x 2,00 = 6,00, leaving 3 x 18,00 = 54,00.
  // Reusing the row's running total as a unit discount would give more after the second scan.
  EXPECT_DOUBLE_EQ(itens.O(0).F("vl_desconto"), 6);
  EXPECT_DOUBLE_EQ(itens.O(0).F("vl_produtos"), 54);
}

TEST_F(VendaConferencia, ProdutoForaDaPreVendaPergunta) {
  PreVenda(10, 5, 0);
  dlg.Responder({false});
  Entrar("12");
  EXPECT_EQ(dlg.Textos(), std::vector<std::string>{"Produto não encontrado na venda Deseja lançar?"});
  EXPECT_EQ(Itens(tela.VendaId).Count(), 1);
  dlg.Responder({true});
  Entrar("12");
  EXPECT_EQ(Itens(tela.VendaId).Count(), 2);
}

TEST_F(VendaTela, ItensETotais) {
  int64_t id = TVendaTela::InserirVenda("", kTipoDAV, 1);
  ASSERT_TRUE(AdicionarProdutoVenda("10", id, false, -1, 0, 2));          // 40,00 full price
  ASSERT_TRUE(AdicionarProdutoVenda("200", id, false, -1, 0, 1));         // kit: 15,90 + 2 x 4,50
  loja.banco.Executar(
      "insert into venda_itens (hibrido_venda_id, produto_id, descricao, quantidade, valor_unitario, valor_final, "
      "vl_produtos, vl_desconto, promocional, status, grade_id, promocao_id) values (" +
      std::to_string(id) + ", 100, 'CAMISETA', 1, 50, 45, 45, 5, 'false', null, 2, 0)");
  // A cancelled row that must be ignored; its 9 units would otherwise raise the piece count from 6
  // to 15. The shirt's null status, by contrast, still counts.
  loja.banco.Executar("insert into venda_itens (hibrido_venda_id, produto_id, quantidade, status) values (" +
                      std::to_string(id) + ", 10, 9, 'cancelada')");
  TTotaisVenda t;
  std::vector<TItemVendaTela> itens = CarregarItensVenda(id, false, t);
  // One plain item, two kit components and the shirt make four rows; the kit itself gets no row of
  // its own.
  ASSERT_EQ(itens.size(), 4u);
  EXPECT_EQ(itens[0].Sequencia, 1);
  EXPECT_EQ(itens[3].Sequencia, 4);
  EXPECT_EQ(itens[1].Descricao, "ARROZ 5KGKit(200)");
  // Variant 2 joins grade items 2 (M) and 4 (AZUL), each preceded by the short name of its grade.
  EXPECT_EQ(itens[3].Descricao, "CAMISETA TAM M COR AZUL");
  EXPECT_TRUE(itens[1].Validado);
  EXPECT_DOUBLE_EQ(t.TotalSemPromocao, 40);
  // The shirt counts here although promocional is 'false'; it carries a discount of 5,00. Its
  // 45,00 is already net of that discount, so TotalPagar adds the two totals, 40,00 + 69,90 =
  // 109,90, and subtracts nothing more.
  EXPECT_DOUBLE_EQ(t.TotalPromocao, 15.9 + 9 + 45);
  EXPECT_DOUBLE_EQ(t.TotalDescontoPromocao, 5);
  EXPECT_DOUBLE_EQ(t.TotalPecas, 2 + 1 + 2 + 1);
  EXPECT_DOUBLE_EQ(t.TotalPagar(), 40 + 15.9 + 9 + 45);
  EXPECT_EQ(CorItemVenda(itens[0]), TCorItem::Normal);
  EXPECT_EQ(CorItemVenda(itens[1]), TCorItem::Desconto);
}

TEST_F(VendaTela, CorDaLinhaPeloMotivo) {
  TItemVendaTela i;
  // Flags are added and never cleared until the end, so each step shows that the newer reason
  // outranks the earlier ones: AcimaDe, then Promocao, then Alternativo, then Desconto.
  i.Promocional = true;
  EXPECT_EQ(CorItemVenda(i), TCorItem::Desconto);
  i.PdvAlternativoAplicado = true;
  EXPECT_EQ(CorItemVenda(i), TCorItem::Alternativo);
  i.PromocaoId = 3;
  EXPECT_EQ(CorItemVenda(i), TCorItem::Promocao);
  i.AplicadoAcimaDe = true;
  EXPECT_EQ(CorItemVenda(i), TCorItem::AcimaDe);
  // Without Promocional the other three flags have no effect, even though they are all still set.
  i.Promocional = false;
  EXPECT_EQ(CorItemVenda(i), TCorItem::Normal);
}

TEST(VendaDemo, TerminaisDaLojaDemoNaoSaoDePreVenda) {
  std::ifstream f(std::string(PDV_DEVSERVER_DADOS) + "/tabelas/zub_pdv.json");
  std::stringstream texto;
  texto << f.rdbuf();
  TJsonArray terminais = TJsonArray::Parse(texto.str());
  ASSERT_GE(terminais.Count(), 2);
  for (int i = 0; i < terminais.Count(); ++i)
    if (terminais.O(i).S("apelido") == "CAIXA 01" || terminais.O(i).S("apelido") == "BALCAO 01") {
      EXPECT_NE(terminais.O(i).S("modelo_pre_venda"), "padrao") << terminais.O(i).S("apelido");
    }
}

TEST_F(VendaTela, ImagemDoProduto) {
  namespace fs = std::filesystem;
  // Points the program folder at the test database's own folder, so the image lookup sees just the
  // files created below.
  DefinirPastaExecutavel(loja.banco.Pasta().Caminho());
  fs::path imagem = fs::path(PastaExecutavel()) / "imagem";
  fs::create_directories(imagem / "10");
  fs::create_directories(imagem / "11");
  // b.jpg is written before a.jpg, so getting a.jpg back shows that the choice goes by name and
  // not by creation order.
  std::ofstream(imagem / "10" / "b.jpg") << "x";
  std::ofstream(imagem / "10" / "a.jpg") << "x";
  EXPECT_EQ(CaminhoImagemProduto("10"), (imagem / "10" / "a.jpg").string());
  // The default path is returned even though no default.jpg was created here, so a caller cannot
  // take the result as proof that the file exists.
  EXPECT_EQ(CaminhoImagemProduto("11"), (imagem / "default.jpg").string()) << "empty folder";
  // 7891000000014 exceeds 2147483647, the largest signed 32-bit value, and the lookup then falls
  // to folder 0.
  fs::create_directories(imagem / "0");
  std::ofstream(imagem / "0" / "z.png") << "x";
  EXPECT_EQ(CaminhoImagemProduto("7891000000014"), (imagem / "0" / "z.png").string()) << "not a 32-bit id";
}

}  // namespace
