// What the company and price-table selector frames offer and preselect,
// read from the local tables: lists of (id, text) and the entry to start on.
#ifndef CORE_MODEL_SELECAO_H
#define CORE_MODEL_SELECAO_H

#include <cstdint>
#include <string>
#include <vector>

struct TItemSelecao {
  int64_t Id = 0;
  std::string Descricao;
};

struct TListaSelecao {
  std::vector<TItemSelecao> Itens;
  int64_t Selecionado = 0;  // 0: nothing chosen
};

// The "Consolidado" entry of the company frame: all companies.
inline constexpr int64_t kIdConsolidado = -1;
inline constexpr const char* kTextoConsolidado = "Consolidado";

// Every company in the table's order (descricao = nomeresumido), after
// "Consolidado" when asked; the first company is preselected (never
// "Consolidado"; nothing when the table is empty).
TListaSelecao CarregarEmpresas(bool comConsolidado);
// The active price tables by description; the terminal's table
// (TSessao.GetTabelaPrecoId, which may open the chooser) preselected.
TListaSelecao CarregarTabelasPreco();

// A frame's key as its getters give it: the decimal text, "-1" for
// "Consolidado", empty text when nothing is chosen (key 0).
std::string TextoChaveSelecao(int64_t id);

#endif
