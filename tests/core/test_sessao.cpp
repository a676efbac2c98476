// The session's parameter getters, caches, masks and time conversion, on a
// real database file.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>

#include "banco_teste.h"
#include "dialogos_roteiro.h"
#include "formatacao.h"
#include "sessao.ganchos.h"
#include "sessao.mascaras.h"
#include "sqlconector.h"
#include "talmera_pdv.sessao.h"
#include "test_sessao_tabelas.h"

namespace {

// Sets the zone that the C library's local time functions use. tzset makes the new TZ take effect
// at once. The setting belongs to the whole process, so it stays in force until the next call, and
// a test that depends on a zone must set its own.
void FusoHorario(const char* tz) {
  setenv("TZ", tz, 1);
  tzset();
}

// The members are built before SetUp runs, so the database behind banco is already there when
// CriarLojaSessao fills it. No test creates Sessao: it can be used as soon as banco exists. Values
// that a test expects but does not set, such as terminal id 7 or price table 4, come from that
// store data.
class SessaoTeste : public ::testing::Test {
 protected:
  void SetUp() override { CriarLojaSessao(banco); }
  TBancoTeste banco;
  TDialogosRoteiro dlg;
};

}  // namespace

// Plain flags compare the text as stored, trimmed flags trim it first, the
// delivery-control flag also ignores letter case.
TEST_F(SessaoTeste, FlagsSimplesAparadosEControleEntrega) {
  // Only the exact text "true" passes under all three rules. " true" fails as a plain flag but
  // passes once trimmed, "TRUE" passes for delivery control alone, and "1", an empty text and null
  // count as false everywhere.
  struct Caso {
    const char* valor;
    bool simples, aparado, controleEntrega;
  } casos[] = {
      {"true", true, true, true},    {"True", false, false, true}, {" true", false, true, true},
      {"TRUE", false, false, true},  {"true ", false, true, true}, {"", false, false, false},
      {nullptr, false, false, false}, {"false", false, false, false}, {"1", false, false, false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.valor ? std::string("'") + c.valor + "'" : "null");
    std::string v = Literal(c.valor);
    banco.Executar("update zub_pdv set permitir_vendas = " + v + ", print_carne = " + v +
                   ", conferencia_pre_venda = " + v + ", update_table_sell = " + v +
                   ", gerar_controle_entrega = " + v + ", active_checkout = " + v + ", requisitar_vendedor = " + v);
    banco.Executar("update parametros_venda set venda_sem_estoque = " + v + ", gerar_nfce_cartao = " + v +
                   ", exigir_liberacao_senha = " + v + ", informar_vendedor = " + v);
    // Some of these flags are cached, GetActiveCheckout and GetRequisitarVendedor among them.
    // Without the clearing, the "True" case would still get the answer kept from "true".
    Sessao->LimparCache();

    EXPECT_EQ(Sessao->GetPermitirVendas(), c.simples);
    EXPECT_EQ(Sessao->GetPrintCarne(), c.simples);
    EXPECT_EQ(Sessao->GetActiveCheckout(), c.simples);
    EXPECT_EQ(Sessao->ConsultarActiveCheckout(), c.simples);
    EXPECT_EQ(Sessao->GetRequisitarVendedor(), c.simples);
    EXPECT_EQ(Sessao->GetVendaSemEstoque(), c.simples);
    EXPECT_EQ(Sessao->GetGerarNfceCartao(), c.simples);

    EXPECT_EQ(Sessao->GetConferenciaPreVenda(), c.aparado);
    EXPECT_EQ(Sessao->GetUpdateTableSell(), c.aparado);
    EXPECT_EQ(Sessao->GetExigirLiberacaoSenha(), c.aparado);
    EXPECT_EQ(Sessao->GetInformarVendedor(), c.aparado);

    // LimparCache leaves this flag alone, so asking the shared Sessao would give the first case's
    // true to the cases after it. A new object starts with nothing read.
    TSessao nova;  // the delivery-control flag is read once per run
    EXPECT_EQ(nova.GetGerarControleEntrega(), c.controleEntrega);
  }
}

TEST_F(SessaoTeste, TextosInteirosEValoresDoPdv) {
  banco.Executar(
      "update zub_pdv set layout = 'balcao', produtos_armazenamento_id = 3, conta_corrente_id = 8, "
      "modelo_pre_venda = 'padrao'");
  // The blanks around these texts are part of the test: ' 2 ' must come back as "2", and a
  // notification made of blanks alone as an empty text.
  banco.Executar(
      "update parametros_venda set prazo_validade_orcamento = 15, codigo_balanca = ' 2 ', mensagem_1 = ' Volte sempre ', "
      "mensagem_2 = 'Obrigado', modelo_promissoria = ' m1 ', notificacao_report_venda = '  '");
  EXPECT_EQ(Sessao->GetPdvId(), 7);
  EXPECT_EQ(Sessao->GetTokenRemoto(), "tk-123");
  EXPECT_EQ(Sessao->GetApelido(), "CAIXA 2");
  EXPECT_EQ(Sessao->GetLayout(), "balcao");
  EXPECT_EQ(Sessao->GetTabelaPrecoId(), 4);
  EXPECT_EQ(Sessao->GetArmazenamentoId(), 3);
  EXPECT_EQ(Sessao->GetContaCorrenteId(), 8);
  EXPECT_TRUE(Sessao->IsPreVendaPadrao());
  EXPECT_EQ(Sessao->GetPrazoValidadeOrcamento(), 15);
  EXPECT_EQ(Sessao->GetCodigoBalanca(), "2");
  EXPECT_EQ(Sessao->GetMensagem1(), "Volte sempre");
  EXPECT_EQ(Sessao->GetMensagem2(), "Obrigado");
  EXPECT_EQ(Sessao->GetModeloPromissoria(), "m1");
  EXPECT_EQ(Sessao->GetNotificacaoReportVenda(), "");
  EXPECT_EQ(Sessao->GetMsgReportDevolucao(), "troca em 30 dias");
  EXPECT_EQ(Sessao->GetSchemaInfoId(), "s1");
  EXPECT_EQ(Sessao->GetSimboloMoeda(), "R$");
  EXPECT_EQ(Sessao->GetMoedaPadraoId(), 30);

  // The model name is compared with its letter case, so 'Padrao' is not the standard one. The new
  // value is seen without LimparCache, which shows that this answer is not cached.
  banco.Executar("update zub_pdv set modelo_pre_venda = 'Padrao'");
  EXPECT_FALSE(Sessao->IsPreVendaPadrao());
  // None of the reads above may open a dialog. GetTabelaPrecoId would do so if the terminal had no
  // price table.
  EXPECT_TRUE(dlg.Registros().empty());
}

TEST_F(SessaoTeste, DiasMaximoDevolucaoSoComNumeroInteiro) {
  struct Caso {
    const char* texto;
    // Text that is not a whole number gives 0 and is not cut short: "1,5" becomes 0, not 1. The
    // cases follow one another without LimparCache because this getter reads the table at each
    // call.
    int dias;
  } casos[] = {{"15", 15}, {"0", 0}, {"abc", 0}, {"1,5", 0}, {"", 0}, {nullptr, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.texto ? c.texto : "null");
    banco.Executar("update parametros_devolucao set dias_maximodevolucao = " + Literal(c.texto));
    EXPECT_EQ(Sessao->GetDiasMaximoDevolucao(), c.dias);
  }
}

TEST_F(SessaoTeste, SemLinhaLeZeroVazioEFalso) {
  // The rows go but the tables stay, so the queries succeed with no result. A missing table is a
  // different case and raises ESQL.
  banco.Executar("delete from zub_pdv; delete from parametros_venda; delete from empresa");
  EXPECT_EQ(Sessao->GetPdvId(), 0);
  EXPECT_EQ(Sessao->GetApelido(), "");
  EXPECT_FALSE(Sessao->GetPermitirVendas());
  EXPECT_FALSE(Sessao->GetVendaSemEstoque());
  EXPECT_EQ(Sessao->GetCodigoBalanca(), "");
  EXPECT_EQ(Sessao->GetEmpresaId(), 0);
  EXPECT_EQ(Sessao->GetCasasDecimaisTotalizador(), 0);
  // The missing row counts as zero decimal places, so no zeros follow the point in the mask.
  EXPECT_EQ(Sessao->GetMascaraTotalizador(false), "#,##0.,");
}

TEST_F(SessaoTeste, EmpresaCopiaOsDadosDaPrimeiraLinha) {
  banco.Executar(
      "insert into empresa (id, empresa, fantasia, nomeresumido, cnpj, cidade) "
      "values (2, 'FILIAL', 'Filial', 'LOJA 2', '99', 'Londrina')");
  // This call must come before the reads below: besides returning the id, it copies the company
  // row into the fields. With two companies stored, the row with id 1 is the one used.
  EXPECT_EQ(Sessao->GetEmpresaId(), 1);
  EXPECT_EQ(Sessao->Ler(Sessao->Cnpj), "12345678000199");
  EXPECT_EQ(Sessao->Ler(Sessao->RazaoSocial), "LOJA EXEMPLO LTDA");
  EXPECT_EQ(Sessao->Ler(Sessao->Fantasia), "Loja Exemplo");
  EXPECT_EQ(Sessao->Ler(Sessao->NomeResumido), "LOJA 1");
  EXPECT_EQ(Sessao->Ler(Sessao->Cidade), "Curitiba");

  // Every call refreshes the fields.
  banco.Executar("update empresa set nomeresumido = 'LOJA CENTRO' where id = 1");
  // Called for its effect on the fields; the id it returns is not needed here.
  Sessao->GetEmpresaId();
  EXPECT_EQ(Sessao->Ler(Sessao->NomeResumido), "LOJA CENTRO");
}

TEST_F(SessaoTeste, NivelDoUsuarioLogadoOuDoIdDado) {
  // An empty id means the logged-in user, whose level is 3 in the store data. A given id is looked
  // up instead, and an unknown one gives an empty text, not an error.
  EXPECT_EQ(Sessao->GetNivelUsuario(""), "3");
  EXPECT_EQ(Sessao->GetNivelUsuario("2"), "1");
  EXPECT_EQ(Sessao->GetNivelUsuario("99"), "");
}

TEST_F(SessaoTeste, Mascaras) {
  // The number of places becomes that many zeros after the point: 3 gives "#,##0." + "000" + ",".
  // The quantity mask is built the same way but starts with "#0." and has no currency symbol.
  struct Caso {
    int casas;
    const char *totalComSimbolo, *totalSemSimbolo, *quantidade;
  } casos[] = {
      {2, "R$ #,##0.00,", "#,##0.00,", "#0.00,"},
      {3, "R$ #,##0.000,", "#,##0.000,", "#0.000,"},
      {0, "R$ #,##0.,", "#,##0.,", "#0.,"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.casas);
    banco.Executar("update parametros_venda set casadecimal_totalizador = " + std::to_string(c.casas) +
                   ", casadecimal_unitario = " + std::to_string(c.casas) +
                   ", casadecimal_quantidade = " + std::to_string(c.casas));
    // The decimal places are cached, so without this the second case would still get the two-place
    // masks of the first.
    Sessao->LimparCache();
    EXPECT_EQ(Sessao->GetMascaraTotalizador(true), c.totalComSimbolo);
    EXPECT_EQ(Sessao->GetMascaraTotalizador(false), c.totalSemSimbolo);
    EXPECT_EQ(Sessao->GetMascaraUnitario(true), c.totalComSimbolo);
    EXPECT_EQ(Sessao->GetMascaraUnitario(false), c.totalSemSimbolo);
    EXPECT_EQ(Sessao->GetMascaraQuantidade(), c.quantidade);
    EXPECT_EQ(Sessao->GetCasasDecimaisTotalizador(), c.casas);
    EXPECT_EQ(Sessao->GetCasasDecimaisUnitario(), c.casas);
    EXPECT_EQ(Sessao->GetCasasDecimaisQuantidade(), c.casas);
  }
  // The last case left the settings at 0 places, yet the percentage mask still has two: it does
  // not depend on the parameters.
  EXPECT_EQ(Sessao->GetMascaraPercentual(true), "% #0.00,");
  EXPECT_EQ(Sessao->GetMascaraPercentual(false), "#0.00,");
  EXPECT_EQ(TSessao::GetFormatoDataHora(), "dd/mm/yyyy hh:mm");
}

TEST_F(SessaoTeste, MascaraComOFormatadorDoPrograma) {
  // The point and comma in a mask are positions, not the characters written. The formatter puts a
  // point between thousands and a comma before the decimals, so 1234.5 comes out as "1.234,50".
  EXPECT_EQ(FormatFloat(Sessao->GetMascaraTotalizador(true), 1234.5), "R$ 1.234,50");
  EXPECT_EQ(FormatFloat(Sessao->GetMascaraQuantidade(), 2.5), "2,500");
}

// Screens and receipts write amounts through these; a routine run with no
// session (before login) gets two decimal places and "R$".
TEST_F(SessaoTeste, ValoresNasMascarasDaSessaoOuDuasCasasSemEla) {
  banco.Executar(
      "update parametros_venda set casadecimal_totalizador = 3, casadecimal_unitario = 4, casadecimal_quantidade = 0");
  Sessao->LimparCache();
  EXPECT_EQ(FormatarTotalizador(1234.5678, true), "R$ 1.234,568");
  EXPECT_EQ(FormatarTotalizador(-1234.5), "-1.234,500");
  EXPECT_EQ(FormatarUnitario(2.5, true), "R$ 2,5000");
  // With 0 places the half goes up to 3. Rounding halves to the even digit would give 2.
  EXPECT_EQ(FormatarQuantidade(2.5), "3");
  EXPECT_EQ(FormatarPercentual(12.345), "12,35");

  // The pointer is global, so it is kept here and put back at the end of the test. The checks in
  // between are EXPECT and not ASSERT, so a failed one does not leave the function before the
  // pointer is restored.
  TSessao* sessao = Sessao;
  Sessao = nullptr;
  EXPECT_EQ(FormatarTotalizador(1234.5678, true), "R$ 1.234,57");
  EXPECT_EQ(FormatarTotalizador(1234.5678), "1.234,57");
  EXPECT_EQ(FormatarUnitario(2.5), "2,50");
  EXPECT_EQ(FormatarQuantidade(2.5), "2,50");
  EXPECT_EQ(FormatarPercentual(5, true), "% 5,00");
  Sessao = sessao;
}

// The caches hold until LimparCache; the delivery-control flag holds for
// the whole run.
TEST_F(SessaoTeste, LimparCacheReleDecimaisMasNaoOControleEntrega) {
  banco.Executar(
      "update zub_pdv set gerar_controle_entrega = 'true', layout = 'balcao', active_checkout = 'true', "
      "requisitar_vendedor = 'true', produtos_armazenamento_id = 3");
  // These first reads fill the caches. Without them the checks after the update would find the new
  // rows and prove nothing about what is kept.
  EXPECT_EQ(Sessao->GetMascaraTotalizador(false), "#,##0.00,");
  EXPECT_TRUE(Sessao->GetGerarControleEntrega());
  EXPECT_EQ(Sessao->GetLayout(), "balcao");
  EXPECT_TRUE(Sessao->GetActiveCheckout());
  EXPECT_TRUE(Sessao->GetRequisitarVendedor());
  EXPECT_EQ(Sessao->GetArmazenamentoId(), 3);
  EXPECT_EQ(Sessao->GetMoedaPadraoId(), 30);

  // The sync stores new rows.
  banco.Executar("update parametros_venda set casadecimal_totalizador = 3, casadecimal_quantidade = 0");
  banco.Executar(
      "update zub_pdv set gerar_controle_entrega = 'false', layout = 'padrao', active_checkout = 'false', "
      "requisitar_vendedor = 'false', produtos_armazenamento_id = 5");
  banco.Executar("update parametros_geral set moeda_padrao_id = 31");
  EXPECT_EQ(Sessao->GetMascaraTotalizador(false), "#,##0.00,");
  EXPECT_EQ(Sessao->GetLayout(), "balcao");
  EXPECT_TRUE(Sessao->GetActiveCheckout());
  EXPECT_FALSE(Sessao->ConsultarActiveCheckout());  // always read anew
  EXPECT_EQ(Sessao->GetArmazenamentoId(), 3);

  Sessao->LimparCache();
  // The field is read directly, before the getter has a chance to load it again. The 1 therefore
  // shows that LimparCache itself left the flag in place, although the table now says 'false'.
  EXPECT_EQ(Sessao->Ler(Sessao->ControleEntrega), 1);
  EXPECT_EQ(Sessao->GetMascaraTotalizador(false), "#,##0.000,");
  EXPECT_EQ(Sessao->GetMascaraQuantidade(), "#0.,");
  EXPECT_EQ(Sessao->GetLayout(), "padrao");
  EXPECT_FALSE(Sessao->GetActiveCheckout());
  EXPECT_FALSE(Sessao->GetRequisitarVendedor());
  EXPECT_EQ(Sessao->GetArmazenamentoId(), 5);
  EXPECT_EQ(Sessao->GetMoedaPadraoId(), 31);
  EXPECT_TRUE(Sessao->GetGerarControleEntrega());
}

// The sync thread clears the caches while a getter's query runs (here the
// query itself clears them): the value read before the clearing is returned
// but not kept, so the next call reads the new parameters.
TEST_F(SessaoTeste, LimparCacheDuranteALeituraNaoGuardaValorVelho) {
  {
    // The lock covers the direct use of the connection handle. The block ends before the
    // statements below run, so the lock is released by then.
    auto trava = dm->Conector().Travar();
    // SQLite takes a plain C function pointer, which a lambda can become only if it captures
    // nothing; that is why it reaches the session through the global. The argument is handed back
    // unchanged, so the query result stays the same and the clearing is the sole effect.
    auto limpar = [](sqlite3_context* ctx, int, sqlite3_value** v) {
      Sessao->LimparCache();
      sqlite3_result_value(ctx, v[0]);
    };
    // The function is registered on this one connection, and the session's queries must run on it
    // for the view below to work.
    ASSERT_EQ(sqlite3_create_function(dm->Conector().Handle(), "limpar_cache", 1, SQLITE_UTF8, nullptr, limpar,
                                      nullptr, nullptr),
              SQLITE_OK);
  }
  // The view takes over the table's name, so the session's own query calls the function without
  // being changed. The quantity column is left plain to serve as the comparison case.
  banco.Executar(
      "alter table parametros_venda rename to pv_tabela;"
      "create view parametros_venda as select id, limpar_cache(casadecimal_totalizador) casadecimal_totalizador,"
      " limpar_cache(casadecimal_unitario) casadecimal_unitario, casadecimal_quantidade from pv_tabela");
  EXPECT_EQ(Sessao->GetCasasDecimaisTotalizador(), 2);
  // -1 marks a value not yet loaded. The getter returned 2, but the clearing during its query kept
  // that 2 out of the cache. The quantity, read with no clearing, stays cached as 3.
  EXPECT_EQ(Sessao->Ler(Sessao->CasasDecimaisTotalizador), -1);
  EXPECT_EQ(Sessao->GetCasasDecimaisQuantidade(), 3);
  EXPECT_EQ(Sessao->Ler(Sessao->CasasDecimaisQuantidade), 3);
}

// An empty layout is not a cached value: it is read again.
TEST_F(SessaoTeste, LayoutVazioNaoFicaEmCache) {
  EXPECT_EQ(Sessao->GetLayout(), "");
  banco.Executar("update zub_pdv set layout = 'balcao'");
  EXPECT_EQ(Sessao->GetLayout(), "balcao");
}

TEST_F(SessaoTeste, CarregarAcimaDe) {
  // Type "p" fills the value and "Q" the quantity, with blanks around the type ignored. A true
  // result and filled fields are separate matters: "2,5" fills the value and the table id but
  // returns false. "2.5" with a point is not accepted as a number, and like "0" it leaves the
  // three fields at 0.
  struct Caso {
    const char *acima, *tipo;
    bool resultado;
    double valor;
    int quantidade, tabela;
  } casos[] = {
      {"2,5", "p", false, 2.5, 0, 9}, {"3", "Q", true, 0, 3, 9},   {"2.5", "p", false, 0, 0, 0},
      {"4", " p ", true, 4, 0, 9},    {"0", "Q", false, 0, 0, 0},   {"", "", false, 0, 0, 0},
      {nullptr, nullptr, false, 0, 0, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.acima ? c.acima : "null") + "/" + (c.tipo ? c.tipo : "null"));
    banco.Executar("update zub_pdv set acima_de = " + Literal(c.acima) + ", tipo_acima_de = " + Literal(c.tipo) +
                   ", tabela_acima_de = '9'");
    // No case expects 77, so a field that the call fails to reset shows up. The cases with nothing
    // to load must still bring the three fields back to 0.
    Sessao->AcimaDeValor = 77;
    Sessao->AcimaDeQuantidade = 77;
    Sessao->AcimaDeTabelaId = 77;
    EXPECT_EQ(Sessao->CarregarAcimaDe(), c.resultado);
    EXPECT_DOUBLE_EQ(Sessao->AcimaDeValor, c.valor);
    EXPECT_EQ(Sessao->AcimaDeQuantidade, c.quantidade);
    EXPECT_EQ(Sessao->AcimaDeTabelaId, c.tabela);
  }
}

// With no table in the terminal the chooser comes up at every call.
TEST_F(SessaoTeste, TabelaPrecoZeroAbreOEscolhedorACadaChamada) {
  banco.Executar("update zub_pdv set tabela_preco_id = 0");
  int aberturas = 0;
  std::string escolha = "5";
  // The handler plays the part of the user: it leaves the chosen id in RetornoId, where the
  // session picks it up. It holds escolha by reference, so changing that variable below changes
  // the answer of the next opening.
  dlg.AoAbrir("TfrmDefinirTabelaPreco", [&](const TJsonObject&) {
    ++aberturas;
    EXPECT_EQ(Sessao->RetornoId, "");  // emptied before the dialog
    Sessao->RetornoId = escolha;
  });
  // A leftover from some earlier dialog. If it were not emptied first, closing the chooser without
  // a choice would pass 9 off as the answer.
  Sessao->RetornoId = "9";
  EXPECT_EQ(Sessao->GetTabelaPrecoId(), 5);
  escolha = "";  // closed without a choice
  EXPECT_EQ(Sessao->GetTabelaPrecoId(), 0);
  escolha = "abc";
  EXPECT_EQ(Sessao->GetTabelaPrecoId(), 0);
  // Three calls, three openings: the 5 chosen first was not kept for the later calls. An empty or
  // non-numeric answer gives 0 and does not raise an error.
  EXPECT_EQ(aberturas, 3);

  banco.Executar("update zub_pdv set tabela_preco_id = 4");
  EXPECT_EQ(Sessao->GetTabelaPrecoId(), 4);
  EXPECT_EQ(aberturas, 3);
}

TEST_F(SessaoTeste, InfoProduto) {
  // Product 50 has two rows, and the data of the first, 'CAMISA P', is expected. Prices are
  // ordered by priority and then by description: AAA and ATACADO share priority 1, VAREJO has 2.
  // The price of product 51 is there to show that other products are left out.
  banco.Executar(R"SQL(
    insert into produtos_marcas (id, descricao) values (3, 'MARCA X');
    insert into produtos (id, gradeamento_id, descricao, gtin, referencia, marca_id, saldo_disponivel)
      values (50, 1, 'CAMISA P', '7891234567895', 'REF1', 3, 12.5), (50, 2, 'CAMISA M', '', '', 3, 1);
    insert into tabela_preco (id, prioridade, descricao) values (1, 2, 'VAREJO'), (2, 1, 'ATACADO'), (3, 1, 'AAA');
    insert into produtos_preco_venda (produto_id, tabela_id, valor) values (50, 1, 59.9), (50, 2, 49.9), (50, 3, 45), (51, 1, 1);
  )SQL");
  TInfoProduto info = Sessao->CarregarInfoProduto("50");
  EXPECT_EQ(info.Descricao, "CAMISA P");
  EXPECT_EQ(info.Marca, "MARCA X");
  EXPECT_EQ(info.Gtin, "7891234567895");
  EXPECT_EQ(info.Referencia, "REF1");
  EXPECT_EQ(info.Saldo, "12,500");
  // ASSERT stops the test here, since the lines below index the list and would read past its end
  // if it were shorter.
  ASSERT_EQ(info.Precos.size(), 3u);
  EXPECT_EQ(info.Precos[0].Tabela, "AAA");
  EXPECT_DOUBLE_EQ(info.Precos[0].Valor, 45);
  EXPECT_EQ(info.Precos[1].Tabela, "ATACADO");
  EXPECT_EQ(info.Precos[2].Tabela, "VAREJO");
  EXPECT_DOUBLE_EQ(info.Precos[2].Valor, 59.9);

  // A typed id cannot change the statement.
  EXPECT_TRUE(Sessao->CarregarInfoProduto("50' or '1'='1").Precos.empty());

  TJsonObject recebidos;
  dlg.AoAbrir("Tf_produtoInfo", [&](const TJsonObject& a) { recebidos = a; });
  Sessao->MostrarInfoProduto(50);
  EXPECT_EQ(dlg.ModaisAbertos(), std::vector<std::string>{"Tf_produtoInfo"});
  EXPECT_EQ(recebidos.Ler("produto_id").Stringify(), "50");
}

// Conversion needs neither database nor login, so a bare TSessao is enough. In São Paulo 13:00 UTC
// less three hours is 10:00, and 02:30 UTC falls on the day before, at 23:30.
TEST(SessaoHorario, ServidorUTCParaLocal) {
  FusoHorario("America/Sao_Paulo");
  TSessao s;
  struct Caso {
    const char *servidor, *local;
  } casos[] = {
      {"2024-01-15T13:00:00.000Z", "15/01/2024 10:00"},
      // Summer time of 2018 (UTC-2), whatever the offset today.
      {"2018-01-15T13:00:00.000Z", "15/01/2018 11:00"},
      {"2024-01-15T02:30:00.000Z", "14/01/2024 23:30"},
  };
  for (const Caso& c : casos) EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", s.DataServidorParaLocal(c.servidor)), c.local) << c.servidor;

  // The same object goes on under another zone, so an offset remembered from the first conversions
  // would make these fail.
  FusoHorario("Europe/Lisbon");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", s.DataServidorParaLocal("2024-07-15T13:00:00.000Z")), "15/07/2024 14:00");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", s.DataServidorParaLocal("2024-01-15T13:00:00.000Z")), "15/01/2024 13:00");
  // Lisbon moves to summer time at 01:00 UTC on this day. 00:59 UTC is still 00:59 local, and one
  // minute later the clock shows 02:00, so the local hour from 01:00 to 01:59 does not occur.
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", s.UtcParaLocal(EncodeDateTime({2024, 3, 31, 0, 59}))), "31/03/2024 00:59");
  EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", s.UtcParaLocal(EncodeDateTime({2024, 3, 31, 1, 0}))), "31/03/2024 02:00");
}

// Before the first synchronisation the parameter tables do not exist: the
// database error reaches the caller, and nothing is cached.
TEST(SessaoSemSincronizacao, GetterRelataOErroDoBanco) {
  TBancoTeste banco;
  TDialogosRoteiro dlg;
  EXPECT_THROW(Sessao->GetVendaSemEstoque(), ESQL);
  EXPECT_THROW(Sessao->GetMascaraTotalizador(false), ESQL);
  EXPECT_THROW(Sessao->GetSerieFiscal(3, false), ESQL);
  // The failed read left the "not loaded" mark in place. A 0 kept here would later be taken for a
  // real number of places.
  EXPECT_EQ(Sessao->Ler(Sessao->CasasDecimaisTotalizador), -1);
  EXPECT_EQ(Sessao->GetPdvId(), 0);  // zub_pdv exists from the first connection
  EXPECT_TRUE(dlg.Registros().empty());

  // The first synchronisation brings the tables (and widens zub_pdv).
  banco.Executar("drop table zub_pdv");
  CriarLojaSessao(banco);
  // The same session recovers with no LimparCache, because the earlier failure stored nothing that
  // would have to be cleared.
  EXPECT_EQ(Sessao->GetMascaraTotalizador(false), "#,##0.00,");
}

// The printouts of documents/ go through the hooks registered at start: an
// empty hook fails without doing anything (the chooser says "cancelled"),
// a set one gets the arguments whole (an id beyond a double's precision).
TEST_F(SessaoTeste, ImpressoesDeDocumentosPassamPelosGanchos) {
  // GanchosSessao gives access to one shared set of hooks, so a copy is kept and put back at the
  // end. The hook set below holds a reference to a local variable and must not outlive this test.
  TGanchosSessao guardados = GanchosSessao();
  GanchosSessao() = TGanchosSessao{};
  EXPECT_FALSE(Sessao->ImprimirRelatorioVenda(7));
  EXPECT_FALSE(Sessao->ImprimirBoleto(TJsonObject()));
  EXPECT_EQ(Sessao->EscolherModeloImpressao().I("modelo"), -1);

  int64_t recebido = 0;
  GanchosSessao().ImprimirRelatorioVenda = [&](int64_t id) {
    recebido = id;
    return true;
  };
  // This id is 2^53 + 1. Passing through a double would turn it into 9007199254740992, and the
  // check below would fail.
  EXPECT_TRUE(Sessao->ImprimirRelatorioVenda(9007199254740993));
  EXPECT_EQ(recebido, 9007199254740993);
  GanchosSessao() = guardados;
}
