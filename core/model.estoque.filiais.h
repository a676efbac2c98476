// The stock of a product at the company's other branches, as the server
// reports it: the request (made on a worker thread by the screens, never
// touching the screen or a lock across the request), what the reply means
// to the operator, and the rows, grade columns and colours the branch-stock
// window shows.
#ifndef CORE_MODEL_ESTOQUE_FILIAIS_H
#define CORE_MODEL_ESTOQUE_FILIAIS_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "jsonpack.h"
#include "model.resposta.servidor.h"

inline constexpr const char* kTelaEstoqueFiliais = "TfrmFiltroEstoqueFiliais";

// {produtoID} plus gradeamentoID only when above 0.
TJsonObject CorpoEstoqueFiliais(int64_t produtoId, int64_t gradeamentoId);

using TRespostaEstoqueFiliais = TRespostaServidor;

// POST produto/estoque/ (kind 6, Bearer). Never raises; safe on any thread.
TRespostaEstoqueFiliais RequisitarEstoqueFiliais(int64_t produtoId, int64_t gradeamentoId);

// On the screen's thread: a success opens the branch-stock window with the
// reply (argument dados, the reply as JSON text); a failure shows the
// reply's msg, else "#002 Verifique sua conexão com internet: " + the reply.
void MostrarEstoqueFiliais(const TRespostaEstoqueFiliais& resposta);

struct TLinhaEstoqueFilial {
  std::string Unidade;  // n_unidade, the branch
  std::string Local;    // n_estoque
  std::string Grade1;   // desc_grade_item
  std::string Grade2;   // desc_grade_item2
  std::optional<double> Saldo;        // none when the reply has no value
  std::optional<double> Condicional;
};

struct TEstoqueFiliais {
  std::string Produto;  // n_produto of the first row
  // Titled by the first row's desc_grade / desc_grade2; shown only when its
  // desc_grade_item is not blank.
  std::string TituloGrade1, TituloGrade2;
  bool MostrarGrade1 = false, MostrarGrade2 = false;
  std::vector<TLinhaEstoqueFilial> Linhas;
};

// The rows of the reply's resultado array in order; anything else (no
// resultado, a 204's empty body, items that are not objects) gives no rows.
TEstoqueFiliais LerEstoqueFiliais(const TJsonObject& resposta);

// A quantity shown in red: its value truncated toward zero is 0 or less.
bool QuantidadeEmVermelho(double valor);

#endif
