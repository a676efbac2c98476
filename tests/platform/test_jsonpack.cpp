/*
 * Pins the behaviour of the JSON tree: objects and arrays are handles onto shared nodes, keys
 * ignore case but keep their spelling and order, and values convert leniently between types.
 * Parsing is strict about the document as a whole and limits nesting. The last tests use very
 * large inputs to guard against stack exhaustion and quadratic time.
 */
#include <gtest/gtest.h>

#include "jsonpack.h"

TEST(JsonPack, ChavesSemDiferencaDeCaixaENuloAoLerAusente) {
  TJsonObject o = TJsonObject::Parse(R"({"Nome":"Ana","ID":7})");
  EXPECT_EQ(o.S("nome"), "Ana");
  EXPECT_EQ(o.I("id"), 7);
  EXPECT_FALSE(o.Contem("cidade"));
  EXPECT_EQ(o.Count(), 2);
  // Reading a missing key adds it with null, which reads as "", 0, false.
  EXPECT_EQ(o.S("cidade"), "");
  EXPECT_EQ(o.I("limite"), 0);
  EXPECT_FALSE(o.B("ativo"));
  EXPECT_TRUE(o.Contem("CIDADE"));
  EXPECT_EQ(o.Stringify(), R"({"Nome":"Ana","ID":7,"cidade":null,"limite":null,"ativo":null})");
  // Ler never adds.
  EXPECT_TRUE(o.Ler("outra").IsNull());
  EXPECT_FALSE(o.Contem("outra"));
}

TEST(JsonPack, PutSubstituiNoLugarEMantemOrdem) {
  TJsonObject o;
  // Put returns the object, which allows chaining. Writing B replaces b in its place and keeps the
  // first spelling.
  o.Put("b", 1).Put("a", "x").Put("B", 2.5);
  EXPECT_EQ(o.Stringify(), R"({"b":2.5,"a":"x"})");
  EXPECT_TRUE(o.Delete("A"));
  EXPECT_EQ(o.Stringify(), R"({"b":2.5})");
}

TEST(JsonPack, HandlesCompartilhamOObjetoEClonarCopia) {
  TJsonObject venda;
  // The parameter is taken by value, yet the caller sees the change, because copying a handle does
  // not copy the object. Only Clonar gives an independent tree, nested objects included.
  auto marcar = [](TJsonObject v) { v.Put("hibrido_id", 42); };
  marcar(venda);
  EXPECT_EQ(venda.I("hibrido_id"), 42);

  TJsonObject cliente = venda.O("cliente");  // null becomes an object in place
  cliente.Put("nome", "Ana");
  EXPECT_EQ(venda.Stringify(), R"({"hibrido_id":42,"cliente":{"nome":"Ana"}})");

  TJsonObject copia = venda.Clonar();
  copia.O("cliente").Put("nome", "Bia");
  EXPECT_EQ(venda.O("cliente").S("nome"), "Ana");

  TJsonArray itens = venda.A("itens");
  itens.AddObject().Put("produto_id", 5);
  // Adding members to the parent must not invalidate the child handles.
  for (int i = 0; i < 100; ++i) venda.Put("k" + std::to_string(i), i);
  EXPECT_EQ(itens.O(0).I("produto_id"), 5);
  EXPECT_EQ(cliente.S("nome"), "Ana");
}

TEST(JsonPack, NumerosGuardamInteiroOuReal) {
  TJsonObject o = TJsonObject::Parse(R"({"i":12,"r":1.0,"g":1e20,"n":-0.5,"big":9223372036854775807})");
  EXPECT_EQ(o.Values("i").Tipo(), TJsonTipo::Inteiro);
  // 1.0 stays a real number and is written back with its decimal, so a round trip does not change
  // the type.
  EXPECT_EQ(o.Values("r").Tipo(), TJsonTipo::Real);
  // A double cannot hold this value exactly, so it proves that integers are not stored through
  // one.
  EXPECT_EQ(o.Values("big").AsInteger(), INT64_MAX);
  EXPECT_EQ(o.Stringify(), R"({"i":12,"r":1.0,"g":1e+20,"n":-0.5,"big":9223372036854775807})");
  TJsonObject p;
  p.Put("v", 0.1 + 0.2);
  // Exact comparison: the writer must emit enough digits to restore the same double.
  EXPECT_EQ(TJsonObject::Parse(p.Stringify()).F("v"), 0.1 + 0.2);
}

TEST(JsonPack, ConversoesDeValor) {
  struct Caso {
    const char* json;
    std::string texto;
    int64_t inteiro;
    double numero;
    bool booleano;
  } casos[] = {
      {"null", "", 0, 0, false},
      {"true", "true", 1, 1, true},
      {"\"true\"", "true", 0, 0, true},
      {"\"TRUE\"", "TRUE", 0, 0, true},
      {"\"12\"", "12", 12, 12, false},
      {"\" 12 \"", " 12 ", 12, 12, false},
      {"\"2.75\"", "2.75", 2, 2.75, false},
      {"\"abc\"", "abc", 0, 0, false},
      {"3.9", "3.9", 3, 3.9, true},
      {"-3.9", "-3.9", -3, -3.9, true},
      {"0", "0", 0, 0, false},
  };
  for (const auto& c : casos) {
    TJsonValor v = JsonParseValor(c.json);
    EXPECT_EQ(v.AsString(), c.texto) << c.json;
    EXPECT_EQ(v.AsInteger(), c.inteiro) << c.json;
    EXPECT_DOUBLE_EQ(v.AsNumber(), c.numero) << c.json;
    EXPECT_EQ(v.AsBoolean(), c.booleano) << c.json;
  }
  TJsonObject o = TJsonObject::Parse(R"({"o":{"a":1},"s":"x"})");
  // A nested object read as a string gives its JSON text.
  EXPECT_EQ(o.S("o"), R"({"a":1})");
  // The lenient conversions stop at structure: a string asked for as an object throws.
  EXPECT_THROW(o.Values("s").AsObject(), EJson);
}

TEST(JsonPack, TextoEscapadoEUtf8) {
  TJsonObject o;
  o.Put("t", std::string("Ação \"aspas\" \\ \n\t\x01 fim"));
  std::string s = o.Stringify();
  EXPECT_EQ(s, "{\"t\":\"Ação \\\"aspas\\\" \\\\ \\n\\t\\u0001 fim\"}");
  EXPECT_EQ(TJsonObject::Parse(s).S("t"), "Ação \"aspas\" \\ \n\t\x01 fim");
  EXPECT_EQ(TJsonObject::Parse(R"({"u":"\u00e7\u00e3o"})").S("u"), "ção");
  // A stray byte that is not UTF-8 still gives a valid document.
  TJsonObject ruim;
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  ruim.Put("t", std::string("a\xff" "b"));
  EXPECT_TRUE(TJsonObject::TentarParse(ruim.Stringify(), ruim));
}

TEST(JsonPack, ParseRecusaOQueNaoEObjeto) {
  TJsonObject o;
  std::string erro;
  EXPECT_FALSE(TJsonObject::TentarParse("", o, &erro));
  EXPECT_FALSE(TJsonObject::TentarParse("[1,2]", o, &erro));
  EXPECT_FALSE(TJsonObject::TentarParse(" {\"a\":1} x", o, &erro));
  EXPECT_FALSE(TJsonObject::TentarParse("{\"a\":", o, &erro));
  EXPECT_FALSE(erro.empty());
  // None of the failed attempts left anything in the object.
  EXPECT_EQ(o.Count(), 0);
  EXPECT_THROW(TJsonObject::Parse("nada"), EJson);
  EXPECT_TRUE(TJsonObject::TentarParse(" {\"a\":1} ", o));
  // A repeated key keeps the last value, as one member.
  o = TJsonObject::Parse(R"({"a":1,"A":2})");
  EXPECT_EQ(o.Count(), 1);
  EXPECT_EQ(o.I("a"), 2);
}

TEST(JsonPack, ArraysDeObjetos) {
  TJsonArray a = TJsonArray::Parse(R"([{"id":1},{"id":2},3,"x",null])");
  ASSERT_EQ(a.Count(), 5);
  EXPECT_EQ(a.O(1).I("ID"), 2);
  EXPECT_TRUE(a.Item(4).IsNull());
  EXPECT_THROW(a.Item(5), EJson);
  // Removing the 3 shifts the rest down, so the null moves from index 4 to index 3, where it is
  // turned into an object below.
  a.Delete(2);
  a.Add("y");
  a.Add(true);
  EXPECT_EQ(a.Stringify(), R"([{"id":1},{"id":2},"x",null,"y",true])");
  EXPECT_EQ(a.O(3).Stringify(), "{}");  // null item becomes an object in place
}

namespace {
std::string Aninhado(int niveis, char abre, char fecha, const std::string& miolo = "") {
  return std::string(niveis, abre) + miolo + std::string(niveis, fecha);
}
}  // namespace

TEST(JsonPack, AninhamentoTemLimiteComErroClaro) {
  // The outer object takes one level, so limite - 1 arrays inside it still fit and limite arrays
  // do not.
  const int limite = jsonpack::kProfundidadeMaxima;
  struct Caso {
    std::string texto;
    bool aceito;
  } casos[] = {
      {"{\"a\":" + Aninhado(limite - 1, '[', ']') + "}", true},
      {"{\"a\":" + Aninhado(limite, '[', ']') + "}", false},
      {"{\"a\":" + Aninhado(300000, '[', ']') + "}", false},
      {"{\"a\":" + Aninhado(300000, '[', ']').substr(0, 300000) + "}", false},  // never closed
  };
  for (const auto& c : casos) {
    TJsonObject o;
    std::string erro;
    EXPECT_EQ(TJsonObject::TentarParse(c.texto, o, &erro), c.aceito) << c.texto.size();
    if (!c.aceito) {
      // The message must name the nesting even for the text that is never closed, so the limit has
      // to act on the way down, before the missing brackets are noticed.
      EXPECT_NE(erro.find("aninhamento"), std::string::npos) << erro;
    }
  }
  // Objects count as levels too.
  std::string objetos;
  // Each round opens one more object inside the previous one.
  for (int i = 0; i < 100000; ++i) objetos += "{\"a\":";
  objetos += "1" + std::string(100000, '}');
  EXPECT_THROW(TJsonObject::Parse(objetos), EJson);
  EXPECT_THROW(JsonParseValor(Aninhado(100000, '[', ']')), EJson);
}

TEST(JsonPack, ArvoreProfundaMontadaPeloCodigoLiberaSemRecursao) {
  TJsonArray raiz;
  {
    TJsonArray atual = raiz;
    // Add returns the stored value, so each round steps one level deeper. The parser's limit does
    // not apply to trees built in code, and freeing a million levels with one nested call per
    // level could exhaust the stack.
    for (int i = 0; i < 1000000; ++i) atual = atual.Add(TJsonArray()).AsArray();
    TJsonObject o = atual.AddObject();
    // O creates the missing member as an object, which adds a thousand object levels below the
    // arrays.
    for (int i = 0; i < 1000; ++i) o = o.O("filho");
  }
  // A branch held elsewhere outlives the tree it was cut from.
  TJsonArray galho = raiz.Item(0).AsArray().Item(0).AsArray();
  // Frees the top of the tree while galho keeps its branch alive; the long chain below is released
  // only when galho itself is replaced.
  raiz = TJsonArray();
  EXPECT_EQ(galho.Count(), 1);
  galho = TJsonArray();
  SUCCEED();
}

TEST(JsonPack, ObjetoComMuitasChavesEmTempoLinear) {
  // 400,000 members take minutes with a search per member; a linear parse
  // takes well under a second.
  const int n = 400000;
  std::string texto = "{";
  for (int i = 0; i < n; ++i) texto += "\"Chave" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // Two repeated keys in other spellings close the text. They must overwrite entries 7 and 399999,
  // so the count stays at n.
  texto += "\"CHAVE7\":\"repetida\",\"chave399999\":-1}";
  TJsonObject o = TJsonObject::Parse(texto);
  EXPECT_EQ(o.Count(), n);
  EXPECT_EQ(o.S("chave7"), "repetida");  // a repeated key, in any case, keeps the last value in place
  // The value is replaced, but the name keeps the spelling of its first appearance.
  EXPECT_EQ(o.Nome(7), "Chave7");
  EXPECT_EQ(o.I("Chave399999"), -1);
  EXPECT_EQ(o.I("chave123456"), 123456);
}
