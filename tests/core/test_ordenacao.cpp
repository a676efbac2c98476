/*
 * Drives the click-to-sort logic through a plain dataset object, without a grid. The index name
 * doubles as the sort state: each sorted field is an item ending in =A or =D, in priority order.
 * Clicks rewrite that name and add index definitions, and the last test parses such a name back
 * into field lists and title images.
 */
#include <gtest/gtest.h>

#include "grid.ordenacao.h"

namespace {

// Clicks in turn ("+campo" is a Shift click) and the index name after each.
struct Passo {
  const char* clique;
  const char* indice;
  bool mudou;
};

// The dataset is carried from step to step, so each expected name depends on the clicks before it.
void Clicar(TOrdenacaoDataset& ds, const std::vector<Passo>& passos, const char* caso) {
  for (const auto& p : passos) {
    std::string c = p.clique;
    bool shift = c[0] == '+';
    if (shift) c.erase(0, 1);
    EXPECT_EQ(OrdenarPorCampo(ds, c, shift), p.mudou) << caso << ": " << p.clique;
    EXPECT_EQ(ds.IndexName, p.indice) << caso << ": " << p.clique;
  }
}

}  // namespace

TEST(Ordenacao, CliquesNoTitulo) {
  // A plain click flips a field that was already sorted even as it drops the others: after
  // a=A,b=A,c=A, clicking b gives b=D and not b=A.
  struct Caso {
    const char* nome;
    std::vector<Passo> passos;
  } casos[] = {
      {"um campo alterna",
       {{"valor", "valor=A", true}, {"valor", "valor=D", true}, {"valor", "valor=A", true}}},
      {"shift junta campos",
       {{"descricao", "descricao=A", true},
        {"+valor", "descricao=A,valor=A", true},
        {"+valor", "descricao=A,valor=D", true},
        {"+descricao", "descricao=D,valor=D", true}}},
      {"quarto campo não muda nada",
       {{"a", "a=A", true},
        {"+b", "a=A,b=A", true},
        {"+c", "a=A,b=A,c=A", true},
        {"+d", "a=A,b=A,c=A", false},
        {"+c", "a=A,b=A,c=D", true}}},
      {"clique simples substitui",
       {{"a", "a=A", true}, {"+b", "a=A,b=A", true}, {"+c", "a=A,b=A,c=A", true}, {"b", "b=D", true}}},
      {"campo com branco vai entre aspas",
       {{"valor total", "\"valor total=A\"", true},
        {"+id", "\"valor total=A\",id=A", true},
        {"+valor total", "\"valor total=D\",id=A", true}}},
  };
  for (const auto& c : casos) {
    TOrdenacaoDataset ds;
    Clicar(ds, c.passos, c.nome);
  }
}

TEST(Ordenacao, CadaOrdemCriaUmIndiceUmaVez) {
  TOrdenacaoDataset ds;
  OrdenarPorCampo(ds, "valor", false);
  OrdenarPorCampo(ds, "valor", false);
  OrdenarPorCampo(ds, "valor", false);  // valor=A again
  OrdenarPorCampo(ds, "descricao", false);
  OrdenarPorCampo(ds, "valor", true);
  // Five clicks leave four definitions, because the third returns to valor=A, which already
  // exists.
  ASSERT_EQ(ds.IndexDefs.size(), 4u);
  EXPECT_EQ(ds.IndexDefs[0].Nome, "valor=A");
  EXPECT_EQ(ds.IndexDefs[1].Nome, "valor=D");
  EXPECT_EQ(ds.IndexDefs[2].Nome, "descricao=A");
  EXPECT_EQ(ds.IndexDefs[3].Nome, "descricao=A,valor=A");
  EXPECT_EQ(ds.IndexDefs[1].Campos, "valor");
  EXPECT_EQ(ds.IndexDefs[1].CamposDescendentes, "valor");
  EXPECT_EQ(ds.IndexDefs[3].Campos, "descricao;valor");
  EXPECT_EQ(ds.IndexDefs[3].CamposDescendentes, "");
  // Lookup ignores letter case, but field order counts.
  EXPECT_TRUE(IndiceExiste(ds.IndexDefs, "VALOR=D"));
  EXPECT_FALSE(IndiceExiste(ds.IndexDefs, "valor=A,descricao=A"));
}

TEST(Ordenacao, ListaCamposEImagens) {
  TListaOrdenacao l = LerListaOrdenacao("descricao=A,\"valor total=D\",id=D");
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1].Campo, "valor total");
  EXPECT_EQ(l[1].Direcao, 'D');
  EXPECT_EQ(TextoListaOrdenacao(l), "descricao=A,\"valor total=D\",id=D");
  EXPECT_TRUE(LerListaOrdenacao("").empty());

  std::string campos, desc;
  MontarCamposIndice(l, campos, desc);
  EXPECT_EQ(campos, "descricao;valor total;id");
  EXPECT_EQ(desc, "valor total;id");

  // The result follows the title order. Here 0 marks ascending, 1 descending and -1 unsorted, so
  // id=D gives 1 and nome gives -1.
  EXPECT_EQ(ImagensTitulo(l, {"id", "nome", "descricao", "valor total"}, 0, 1), (std::vector<int>{1, -1, 0, 1}));
  EXPECT_EQ(ImagensTitulo({}, {"id", "nome"}, 0, 1), (std::vector<int>{-1, -1}));
}
