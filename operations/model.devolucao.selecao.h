// The rules of the return screens that do not need a widget: the item
// selection (what ticking or typing a quantity does, what "Confirmar"
// sends), the find-sale request and the return screen's sizes on resize.
#ifndef OPERATIONS_MODEL_DEVOLUCAO_SELECAO_H
#define OPERATIONS_MODEL_DEVOLUCAO_SELECAO_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "jsonpack.h"

class TDevolucao;

// One row of the "Seleção" tab.
struct TItemSelecao {
  int64_t ProdutoId = 0;
  double Devolver = 0;    // quantity to return
  double Quantidade = 0;  // available
  std::string Descricao;
  std::string Unidade;
  double ValorUnitario = 0;
  bool Check = false;
  int64_t VendaItemId = 0;
};

class TSelecaoDevolucao {
 public:
  // The rows of Dados.disponivel, unticked at 0, and Dados.devolvidos.
  void Carregar(const TJsonObject& dados);
  std::vector<TItemSelecao> Itens;
  TJsonArray Devolvidos;

  // Before a row is posted: ticked exactly when there is something to return.
  void Postar(size_t i);
  // The check box clicked to this state: ticked with nothing typed takes all
  // that is available; unticked returns nothing. Then the row is posted.
  void Marcar(size_t i, bool marcado);
  // {itens: [{venda_item_id, quantidade}]} of the ticked rows in list order;
  // false (nothing to send) when none is ticked.
  bool Corpo(TJsonObject& corpo) const;
};

// The body of POST vendas/devolucao/listarvendas: the period, the company
// unless "Consolidado" (-1), the salesperson when above 0, the product text.
TJsonObject CorpoLocalizarVenda(const std::string& inicioIso, const std::string& fimIso, const std::string& empresaId,
                                int64_t vendedorId, const std::string& produto);

// The return screen's sizes for a window of w by h pixels whose sale-data
// panel is p wide (whole pixels, truncated).
struct TLayoutDevolucao {
  int Fonte = 10;
  int AlturaBanner = 0, AlturaTopo = 0, AlturaTotais = 0, AlturaBotoes = 0, AlturaDados = 0;
  int AlturaLinha = 0, AlturaCaixa = 0;
  int LarguraCaixa1 = 0, LarguraCaixa2 = 0;  // the six boxes of line 1, the three of line 2
  // "Cod. Produto", "Qtde", "UN", "Marca", "Preço Unit.", "Desc. %", "Valor Final", "Sub Total"
  std::array<int, 8> Colunas{};
  int Descricao = 0;  // the rest of a grid of that width, less 30
};
TLayoutDevolucao CalcularLayoutDevolucao(int w, int h, int p, int larguraGrade);

#endif
