// Invoicing conditional items into a draft sale against the stand-in back
// end and a synchronised terminal: the checks and the prompt, the rows
// offered, the import with its header in one transaction, and the round
// trip through closing and upload back to the conditional's lists.
#include <gtest/gtest.h>

#include "../sale/venda_fixture.h"
#include "controller.condicional.h"
#include "model.condicional.faturar.h"
#include "model.condicional.telas.h"
#include "model.fechamento.h"

namespace {

class FaturarCondicional : public TVendaTeste {
 protected:
  void SetUp() override {
    TVendaTeste::SetUp();
    AbrirCaixa();
  }
  // A draft with no items for that customer.
  int64_t Rascunho(int cliente) { return std::stoll(NovaVenda({}, cliente)); }

  std::optional<TImportacaoCondicional> Preparar(int64_t venda, const std::string& numero) {
    dlg.ResponderTexto(numero);
    return PrepararImportacaoCondicional(venda, false);
  }
  std::vector<int64_t> ItensOferecidos(const TImportacaoCondicional& i) {
    std::vector<int64_t> r;
    for (int k = 0; k < i.Itens.Count(); ++k) r.push_back(i.Itens.O(k).I("condicional_item_id"));
    return r;
  }
  std::string Cabecalho(int64_t venda) {
    return Valor("select modalidade_id || '/' || cliente_id || '/' || canal_venda_id || '/' || vendedor_id "
                 "from vendas where hibrido_id = " + std::to_string(venda));
  }
  int64_t Itens(int64_t venda) {
    return std::stoll(Valor("select count(*) from venda_itens where hibrido_venda_id = " + std::to_string(venda)));
  }
  static void Marcar(TJsonArray linhas, std::set<int64_t> ids) {
    for (int k = 0; k < linhas.Count(); ++k)
      linhas.O(k).Put("seleciona", ids.count(linhas.O(k).I("condicional_item_id")) > 0);
  }
};

}  // namespace

// A draft of the default consumer takes the conditional's customer,
// channel and seller; each row carries the conditional's item and price.
TEST_F(FaturarCondicional, RascunhoDoConsumidorTomaOCabecalho) {
  struct Caso {
    const char* numero;
    const char* cabecalho;  // modalidade/cliente/canal/vendedor afterwards
    size_t itens;
  } casos[] = {{"345", "3/2/2/4", 3}, {"346", "4/3/1/5", 1}};
  for (const Caso& c : casos) {
    int64_t venda = Rascunho(1);
    auto imp = Preparar(venda, c.numero);
    ASSERT_TRUE(imp) << c.numero;
    ASSERT_EQ(imp->Itens.Count(), int(c.itens));
    EXPECT_TRUE(FaturarItensCondicional(*imp, imp->Itens));
    EXPECT_EQ(Cabecalho(venda), c.cabecalho) << c.numero;
    EXPECT_EQ(Itens(venda), int64_t(c.itens));
  }
  int64_t venda = std::stoll(Valor("select min(hibrido_id) from vendas"));
  std::string linha = Valor(
      "select condicional_item_id || '/' || status || '/' || pdv_id || '/' || valor_unitario || '/' || valor_final"
      " || '/' || produto_id || '/' || grade_id from venda_itens where hibrido_venda_id = " +
      std::to_string(venda) + " order by hibrido_id limit 1");
  EXPECT_EQ(linha, "32/rascunho/1/39.9/39.9/100/1");
}

TEST_F(FaturarCondicional, RecusasAntesDaSelecao) {
  // No draft open: not even the prompt.
  EXPECT_THROW(PrepararImportacaoCondicional(0, false), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Nenhuma Venda Iniciada");

  // Another customer's draft.
  int64_t venda = Rascunho(3);
  dlg.Limpar();
  dlg.ResponderTexto(std::string("345"));
  EXPECT_THROW(PrepararImportacaoCondicional(venda, false), EAbortar);
  EXPECT_EQ(dlg.Ultimo(), "Cliente Condicional Diverge Cliente selecionado na venda");
  EXPECT_EQ(Itens(venda), 0);

  // Numbers that are not above 0, or a cancelled prompt: nothing asked.
  servidor->LimparRecebidas();
  for (std::optional<std::string> n : {std::optional<std::string>("0"), std::optional<std::string>("-345"),
                                       std::optional<std::string>("abc"), std::optional<std::string>()}) {
    dlg.ResponderTexto(n);
    EXPECT_FALSE(PrepararImportacaoCondicional(venda, false));
  }
  EXPECT_EQ(servidor->Contar("condicional/{id}/itensfaturar"), 0);

  // A refused request ends the import after its box, with no customer check.
  dlg.Limpar();
  devserver::TFalha f;
  f.rota = "condicional/{id}/itensfaturar";
  f.status = 500;
  f.corpo = R"({"msg":"Servidor ocupado"})";
  servidor->DefinirFalha(f);
  EXPECT_FALSE(Preparar(venda, "345"));
  EXPECT_EQ(dlg.Textos(), (std::vector<std::string>{"Informe N condicional/Reserva", "Servidor ocupado"}));
}

// All rows unticked: nothing in, the header as it was.
TEST_F(FaturarCondicional, NadaMarcadoNadaMuda) {
  int64_t venda = Rascunho(1);
  std::string antes = Cabecalho(venda);
  auto imp = Preparar(venda, "345");
  ASSERT_TRUE(imp);
  Marcar(imp->Itens, {});
  EXPECT_DOUBLE_EQ(QuantidadeSelecionada(imp->Itens), 0);
  EXPECT_FALSE(FaturarItensCondicional(*imp, imp->Itens));
  EXPECT_EQ(Cabecalho(venda), antes);
  EXPECT_EQ(Itens(venda), 0);
}

// A second import offers only what no open draft holds, whichever draft.
TEST_F(FaturarCondicional, SegundaImportacaoOfereceORestante) {
  int64_t venda = Rascunho(2);
  auto imp = Preparar(venda, "345");
  ASSERT_TRUE(imp);
  EXPECT_EQ(ItensOferecidos(*imp), (std::vector<int64_t>{32, 33, 34}));
  Marcar(imp->Itens, {33});
  EXPECT_DOUBLE_EQ(QuantidadeSelecionada(imp->Itens), 1);
  ASSERT_TRUE(FaturarItensCondicional(*imp, imp->Itens));

  auto segunda = Preparar(venda, "345");
  ASSERT_TRUE(segunda);
  EXPECT_EQ(ItensOferecidos(*segunda), (std::vector<int64_t>{32, 34}));
  int64_t outra = Rascunho(1);
  auto terceira = Preparar(outra, "345");
  ASSERT_TRUE(terceira);
  EXPECT_EQ(ItensOferecidos(*terceira), (std::vector<int64_t>{32, 34}));

  // The screen's rows go stale if another draft took one meanwhile: it is
  // still not sold twice.
  ASSERT_TRUE(FaturarItensCondicional(*segunda, segunda->Itens));
  EXPECT_EQ(Itens(outra), 0);
  EXPECT_FALSE(FaturarItensCondicional(*terceira, terceira->Itens));
  EXPECT_EQ(Itens(outra), 0);

  // A cancelled draft lets its items go back to the offer.
  banco->Executar("update vendas set status = 'inutilizada' where hibrido_id = " + std::to_string(venda));
  auto quarta = Preparar(outra, "345");
  ASSERT_TRUE(quarta);
  EXPECT_EQ(ItensOferecidos(*quarta), (std::vector<int64_t>{32, 33, 34}));
}

// An item that fails midway leaves the sale as it was, so a retry inserts
// each item once.
TEST_F(FaturarCondicional, FalhaNoMeioNaoDeixaNada) {
  int64_t venda = Rascunho(1);
  std::string antes = Cabecalho(venda);
  auto imp = Preparar(venda, "345");
  ASSERT_TRUE(imp);
  banco->Executar("create trigger falha_item before insert on venda_itens when new.condicional_item_id = 33 "
                  "begin select raise(abort, 'disco cheio'); end");
  EXPECT_ANY_THROW(FaturarItensCondicional(*imp, imp->Itens));
  EXPECT_EQ(Itens(venda), 0);
  EXPECT_EQ(Cabecalho(venda), antes);

  banco->Executar("drop trigger falha_item");
  EXPECT_TRUE(FaturarItensCondicional(*imp, imp->Itens));
  EXPECT_EQ(Valor("select group_concat(condicional_item_id) from venda_itens where hibrido_venda_id = " +
                  std::to_string(venda)),
            "32,33,34");
}

// Two of three pieces invoiced, the sale closed in cash and uploaded: the
// conditional shows both as invoiced with the sale's server id, and only the
// third is left to invoice.
TEST_F(FaturarCondicional, IdaEVoltaPeloServidor) {
  int64_t venda = Rascunho(1);
  auto imp = Preparar(venda, "345");
  ASSERT_TRUE(imp);
  Marcar(imp->Itens, {32, 34});
  ASSERT_TRUE(FaturarItensCondicional(*imp, imp->Itens));

  TFechamento f;
  f.VendaId = venda;
  f.TotalSemPromocao = 39.9 + 27.9;
  f.Carregar();
  f.AvancarParaPagamento();
  f.Pagamento.RegistrarDinheiro(100, 1, "Real");
  f.ConfirmarPagamento();
  f.Concluir();
  ASSERT_TRUE(f.Concluida);
  EXPECT_TRUE(UltimaNaFila().B("condicionalImport"));
  auto s = NovaSinc();
  s->ExecutarPasso();
  ASSERT_EQ(banco->Contar("sincronizacao"), 0);

  TCondicional c;
  c.Id = 345;
  ASSERT_TRUE(c.Carregar(false));
  TJsonArray faturado = c.Dados.A("faturado");
  ASSERT_EQ(faturado.Count(), 3);  // the seeded one in 9201 and these two
  int64_t vendaServidor = faturado.O(1).I("venda_id");
  EXPECT_GT(vendaServidor, 9201);
  std::set<int64_t> ids;
  for (int k = 1; k < 3; ++k) {
    ids.insert(faturado.O(k).I("id"));
    EXPECT_EQ(faturado.O(k).I("venda_id"), vendaServidor);
  }
  EXPECT_EQ(ids, (std::set<int64_t>{32, 34}));
  ASSERT_TRUE(c.CarregarItensFaturar());
  ASSERT_EQ(c.Dados.A("itens").Count(), 1);
  EXPECT_EQ(c.Dados.A("itens").O(0).I("condicional_item_id"), 33);

  // "Venda ID" prints that sale's DAV (direct printing, receipt model).
  std::string porta = banco->Pasta().Arquivo("impressora.prn");
  Sessao->ConfigImpressora.Put("porta", porta).Put("modelo", "1").Put("printDireto", true).Put("printModelo", 0);
  dlg.Responder({false});
  ReimprimirVendaFaturada(vendaServidor);
  auto relatorios = servidor->Recebidas("vendas/{id}/report");
  ASSERT_EQ(relatorios.size(), 1u);
  EXPECT_EQ(relatorios[0].caminho, "/api/v1/vendas/" + std::to_string(vendaServidor) + "/report");
  EXPECT_EQ(relatorios[0].Cabecalho("xmlEncode"), "true");
  std::string impresso = banco->Pasta().Ler("impressora.prn");
  EXPECT_NE(impresso.find("Camiseta Gola V"), std::string::npos);
  EXPECT_NE(impresso.find("Arroz Tipo 1 5kg"), std::string::npos);
}
