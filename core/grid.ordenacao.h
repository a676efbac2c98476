// Click-to-sort for the list screens' grids, without the widgets: the sort
// of a grid lives in the index name of its in-memory dataset, a
// comma-separated list of pairs "campo=A" (ascending) or "campo=D"
// (descending) in priority order, e.g. descricao=A,valor=D; an empty name is
// the dataset's own order. Every distinct sort adds, once, an index
// definition of that name.
#ifndef CORE_GRID_ORDENACAO_H
#define CORE_GRID_ORDENACAO_H

#include <string>
#include <string_view>
#include <vector>

struct TParOrdenacao {
  std::string Campo;
  char Direcao = 'A';  // 'A' or 'D'
};
using TListaOrdenacao = std::vector<TParOrdenacao>;

struct TDefinicaoIndice {
  std::string Nome;
  std::string Campos;              // separated by ";"
  std::string CamposDescendentes;  // separated by ";"
};

// The sort state a grid's dataset carries.
struct TOrdenacaoDataset {
  std::string IndexName;
  std::vector<TDefinicaoIndice> IndexDefs;
};

// More fields than this in a Shift sort leave the sort as it was.
constexpr int kMaximoCamposOrdenacao = 3;

// The index name read as a list, and the list written back in its
// delimited form (a pair holding a blank, a comma or a quote is quoted).
TListaOrdenacao LerListaOrdenacao(std::string_view nomeIndice);
std::string TextoListaOrdenacao(const TListaOrdenacao& lista);

// The index's field list and descending-field list, both separated by ";".
void MontarCamposIndice(const TListaOrdenacao& lista, std::string& campos, std::string& descendentes);
bool IndiceExiste(const std::vector<TDefinicaoIndice>& definicoes, std::string_view nome);

// A click on the title of campo's column: the field's direction turns
// (a field not yet sorted starts ascending); with shift it joins the sort
// or changes its direction in place, without shift it alone is the sort.
// Adds the index definition when new and makes it current. False, and
// nothing changed, when a Shift click would sort by a fourth field.
bool OrdenarPorCampo(TOrdenacaoDataset& dataset, const std::string& campo, bool shift);

// The title image of each column (by its field name): imagemAsc for an
// ascending field of the sort, imagemDesc for a descending one, -1 for the
// others.
std::vector<int> ImagensTitulo(const TListaOrdenacao& lista, const std::vector<std::string>& camposColunas,
                               int imagemAsc, int imagemDesc);

#endif
