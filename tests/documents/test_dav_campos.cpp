// What the DAV page layouts print, worked out from the sale record.
#include <gtest/gtest.h>

#include "cupom_fixture.h"
#include "dav.campos.h"
#include "dav_exemplo.h"

namespace {

using CamposDav = TCupomTeste;

// Both layouts are built from the same record, so each difference below belongs to the layout.
// Number, company address and customer phone differ; the date must not.
TEST_F(CamposDav, CabecalhoDeCadaLayoutComSuasDiferencas) {
  TDadosDav m = MontarDadosDav(VendaExemplo(), TLayoutDav::Matricial, true);
  TDadosDav e = MontarDadosDav(VendaExemplo(), TLayoutDav::Espelhado, true);
  EXPECT_EQ(m.numero, "DAV:003000000042");
  EXPECT_EQ(e.numero, "DAV:  003/42");
  EXPECT_EQ(m.data, "Data: 10-05-2024 14:30");  // 17:30 UTC in São Paulo
  EXPECT_EQ(e.data, m.data);
  EXPECT_EQ(m.vendedor, "Vendedor: 5 JOAO VENDEDOR");
  EXPECT_EQ(m.nome, "Nome: 000042 Ana Cliente");
  EXPECT_EQ(m.endereco, "Endereco: Rua B,12,Batel");
  EXPECT_EQ(m.enderecoEmpresa, "Rua das Flores,100,Centro");
  // This layout appends the company's phone to the address line, which the other one leaves out.
  EXPECT_EQ(e.enderecoEmpresa, "Rua das Flores,100,Centro (41) 3333-4444");
  EXPECT_EQ(m.cidade, "Cidade: Curitiba,PR");
  EXPECT_EQ(m.telefone, "Telefone: (41) 9999-0001");
  // The phone shares the city's line here, and it is another number than the one above: each
  // layout takes its own of the customer's phones.
  EXPECT_EQ(e.cidade, "Cidade: Curitiba,PR Telefone: (41) 9999-0002");
}

TEST_F(CamposDav, ColunasETotais) {
  TDadosDav d = MontarDadosDav(VendaExemplo(), TLayoutDav::Matricial, true);
  ASSERT_EQ(d.itens.size(), 2u);
  const TItemDav& i = d.itens[0];
  EXPECT_EQ(i.codigo, "101");
  EXPECT_EQ(i.quantidade, "2,00");
  EXPECT_EQ(i.unidade, "UN");
  EXPECT_EQ(i.descricao, "CAMISETA BRANCA");
  // List price 12,50 less 10 % is 11,25, and two units of that make the 22,50 of the subtotal.
  EXPECT_EQ(i.semDesconto, "12,50");
  EXPECT_EQ(i.aliquota, "10,00");
  EXPECT_EQ(i.valorUnitario, "11,25");
  EXPECT_EQ(i.subTotal, "22,50");
  // Raw money values count ten-thousandths, so 349900 is 34.99, the gross total before the
  // discount.
  EXPECT_EQ(d.totalBruto, 349900);
  EXPECT_EQ(d.semDesconto, "R$ 34,99");
  EXPECT_EQ(d.desconto, "R$ 2,50");
  EXPECT_EQ(d.frete, "R$ 1,00");
  EXPECT_EQ(d.outros, "R$ 0,50");
  EXPECT_EQ(d.entrada, "R$ 10,00");
  // 34.99 - 2.50 discount + 1.00 freight + 0.50 other expenses = 33.99. Taking off the down
  // payment of 10.00 leaves the 23.99 to pay.
  EXPECT_EQ(d.totalNota, "R$ 33,99");
  EXPECT_EQ(d.pagar, "R$ 23,99");
}

TEST_F(CamposDav, ValoresEscondidosZeramQuatroColunasENaoOTotalBruto) {
  TDadosDav d = MontarDadosDav(VendaExemplo(), TLayoutDav::Espelhado, false);
  for (const TItemDav& i : d.itens) {
    EXPECT_EQ(i.semDesconto, "0,00");
    EXPECT_EQ(i.aliquota, "0,00");
    EXPECT_EQ(i.valorUnitario, "0,00");
    EXPECT_EQ(i.subTotal, "0,00");
  }
  // Hiding works on the item columns for price, rate and subtotal. The quantity stays, and so does
  // the gross total, which must not be summed from the zeroed columns.
  EXPECT_EQ(d.itens[0].quantidade, "2,00");
  EXPECT_EQ(d.semDesconto, "R$ 34,99");
}

TEST_F(CamposDav, TotalBrutoArredondaCadaItemNasCasasDoTotalizador) {
  // 3 × 0,335 = 1,005 → 1,01 per item (not 1,00 as binary rounding gives), twice.
  TJsonObject venda = TJsonObject::Parse(
      R"({"itens":[{"quantidade":3,"valor_unitario":0.335},{"quantidade":3,"valor_unitario":0.335}]})");
  EXPECT_EQ(MontarDadosDav(venda, TLayoutDav::Matricial, true).totalBruto, 20200);
  banco_.Executar("update parametros_venda set casadecimal_totalizador = 3");
  // The first build may have left the parameters in the session's cache; clearing it lets the next
  // one see three places. Each item then keeps 1.005, and two make 2.01 instead of 2.02.
  Sessao->LimparCache();
  EXPECT_EQ(MontarDadosDav(venda, TLayoutDav::Matricial, true).totalBruto, 20100);
}

TEST_F(CamposDav, MemoDeObservacoesEParcelas) {
  struct Caso {
    int parcelas;
    std::vector<std::string> matricial;  // the memo lines after "-- Parcelamento "
  };
  const std::string p1 = " (Parc: 001 Vcto: 10/06/2024 Valor: R$ 7,99)";
  const std::string p2 = " (Parc: 002 Vcto: 10/07/2024 Valor: R$ 8,00)";
  const std::string p3 = " (Parc: 003 Vcto: 10/08/2024 Valor: R$ 8,00)";
  // The dot-matrix layout packs two instalments into each memo line, so the third starts a new
  // line. The mirrored layout gives each its own line.
  for (const Caso& c : std::vector<Caso>{{1, {p1}}, {2, {p1 + p2}}, {3, {p1 + p2, p3}}}) {
    TJsonObject venda = VendaExemplo();
    // Shortening works through the handle that A returns: deleting from the end of this array also
    // shortens the sale's list, and the first instalments keep their numbers.
    TJsonArray todas = venda.A("dados_crediario");
    while (todas.Count() > c.parcelas) todas.Delete(todas.Count() - 1);
    std::vector<std::string> esperado = {"Entregar no periodo da tarde", "CONDIÇÃO :Crediario", "PRAZO :30/60/90",
                                         "-- Parcelamento "};
    std::vector<std::string> m = esperado;
    m.insert(m.end(), c.matricial.begin(), c.matricial.end());
    EXPECT_EQ(MontarDadosDav(venda, TLayoutDav::Matricial, true).observacoes, m) << c.parcelas;
    std::vector<std::string> e = MontarDadosDav(venda, TLayoutDav::Espelhado, true).observacoes;
    ASSERT_EQ(e.size(), esperado.size() + c.parcelas);
    // Only the last line is compared. Instalment n falls in month 5 + n, and the first is one cent
    // lower: 7.99 + 8.00 + 8.00 = 23.99, the amount to pay.
    EXPECT_EQ(e.back(), "Parc: 00" + std::to_string(c.parcelas) + " Vencimento: 10/0" +
                            std::to_string(5 + c.parcelas) + "/2024 Valor : R$ " + (c.parcelas == 1 ? "7,99" : "8,00"));
  }
}

TEST_F(CamposDav, RegistroVazioImprimeVazioEZero) {
  TDadosDav d = MontarDadosDav(TJsonObject(), TLayoutDav::Matricial, true);
  EXPECT_TRUE(d.itens.empty());
  EXPECT_TRUE(d.observacoes.empty());
  // The document's short name is missing, so nothing stands before the colon, while the number is
  // still padded to its twelve digits.
  EXPECT_EQ(d.numero, ":000000000000");
  EXPECT_EQ(d.data, "Data: ");
  EXPECT_EQ(d.pagar, "R$ 0,00");
  // Two lines of notes, an instalment with an unreadable due date.
  TJsonObject venda = TJsonObject::Parse(
      R"({"dados_adicionais":"linha 1\r\nlinha 2","dados_crediario":[{"parcela":1,"vencimento":"??","valor":5}]})");
  // The notes split at their line break. The unreadable date prints as nothing, which leaves two
  // blanks before "Valor", and no lines appear for the missing payment condition and term.
  EXPECT_EQ(MontarDadosDav(venda, TLayoutDav::Espelhado, true).observacoes,
            (std::vector<std::string>{"linha 1", "linha 2", "-- Parcelamento ",
                                      "Parc: 001 Vencimento:  Valor : R$ 5,00"}));
}

TEST_F(CamposDav, SoOOrcamentoPerguntaPelosValores) {
  EXPECT_TRUE(MostrarValoresUnitarios(VendaExemplo()));
  EXPECT_TRUE(dialogos_.Textos().empty());
  TJsonObject orcamento = VendaExemplo();
  orcamento.Put("n_modelo_documento_abreviado", "ORC");
  // The two answers are used up in order, one per call. Both calls must ask, so the answer is not
  // remembered between prints.
  dialogos_.Responder({true, false});
  EXPECT_TRUE(MostrarValoresUnitarios(orcamento));
  EXPECT_FALSE(MostrarValoresUnitarios(orcamento));
  EXPECT_EQ(dialogos_.Textos(), (std::vector<std::string>{"Imprimir Valores Unitario?", "Imprimir Valores Unitario?"}));
}

}  // namespace
