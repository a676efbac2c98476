#include <gtest/gtest.h>

#include "dialogos.h"
#include "jsonpack.h"

// A screen reads each argument with its own type: an id that arrives as text,
// a flag as "true" or an amount as text reads as if the opener had not sent it.
TEST(ArgumentosTela, CadaLeituraSoAceitaOSeuTipo) {
  TJsonObject a = TJsonObject::Parse(
      R"({"VendaId":9007199254740993,"IdTexto":"12","Balcao":true,"FlagTexto":"true",)"
      R"("Total":15.5,"TotalTexto":"15.50","Tipo":"sangria","TipoNumero":3,"Nulo":null})");
  EXPECT_EQ(ArgumentoId(a, "VendaId"), 9007199254740993) << "an id beyond a double's precision stays whole";
  EXPECT_EQ(ArgumentoIdTexto(a, "VendaId"), "9007199254740993");
  EXPECT_EQ(ArgumentoId(a, "vendaid"), 9007199254740993) << "names without regard to case, as every JSON key";
  EXPECT_DOUBLE_EQ(ArgumentoValor(a, "Total"), 15.5);
  EXPECT_DOUBLE_EQ(ArgumentoValor(a, "VendaId"), 9007199254740993.0) << "an integer is an amount too";
  EXPECT_TRUE(ArgumentoFlag(a, "Balcao"));
  EXPECT_EQ(ArgumentoTexto(a, "Tipo"), "sangria");

  for (const char* nome : {"IdTexto", "Nulo", "Ausente", "Total", "Balcao"}) {
    SCOPED_TRACE(nome);
    EXPECT_EQ(ArgumentoId(a, nome, -1), -1);
    EXPECT_EQ(ArgumentoIdTexto(a, nome), "");
  }
  for (const char* nome : {"FlagTexto", "VendaId", "Nulo", "Ausente"}) EXPECT_FALSE(ArgumentoFlag(a, nome)) << nome;
  for (const char* nome : {"TotalTexto", "Balcao", "Ausente"}) EXPECT_DOUBLE_EQ(ArgumentoValor(a, nome, -1), -1) << nome;
  for (const char* nome : {"TipoNumero", "Nulo", "Ausente"}) EXPECT_EQ(ArgumentoTexto(a, nome), "") << nome;
  EXPECT_FALSE(a.Contem("Ausente")) << "reading never adds a member";
}

// Lists and records travel as JSON; the screen gets its own copy, so what it
// changes does not reach the opener's object.
TEST(ArgumentosTela, ListasERegistrosChegamComoCopia) {
  TJsonObject dados = TJsonObject::Parse(R"({"itens":[{"produto_id":1}]})");
  TJsonArray pessoas = TJsonArray::Parse(R"([{"nome":"Ana"}])");
  TJsonObject a;
  a.Put("dados", dados).Put("pessoas", pessoas).Put("texto", R"({"itens":[]})");

  TJsonObject lido = ArgumentoObjeto(a, "dados");
  lido.A("itens").O(0).Put("produto_id", 2);
  EXPECT_EQ(dados.Stringify(), R"({"itens":[{"produto_id":1}]})");
  TJsonArray lidas = ArgumentoArray(a, "pessoas");
  lidas.Clear();
  EXPECT_EQ(pessoas.Count(), 1);

  EXPECT_EQ(ArgumentoObjeto(a, "texto").Count(), 0) << "JSON text is a text, not a record";
  EXPECT_EQ(ArgumentoObjeto(a, "pessoas").Count(), 0);
  EXPECT_EQ(ArgumentoArray(a, "dados").Count(), 0);
  EXPECT_EQ(ArgumentoArray(a, "ausente").Count(), 0);
}
