// Kit components that are sold in grades: the rows the kit dialog lists
// (one per component and kit unit, as JSON objects with produto_id,
// descricao, unidade, n_marca, valor, gradeamento_id, grade, button, kit,
// hash_kit and desc_original), the variants of one product, the
// description a chosen variant gives, and the check before the kit is
// confirmed. The dialogs "TfrmSelecaoGradeKit" and
// "TfrmSelecaoGradeKitItens" are opened by name through Dialogos.
#ifndef SALE_MODEL_SELECAO_GRADE_KIT_H
#define SALE_MODEL_SELECAO_GRADE_KIT_H

#include <cstdint>
#include <string>

#include "jsonpack.h"

class TSQLQuery;

inline constexpr const char* kMsgItemSemGrade = "Este Item não é um produto de grade";
inline constexpr const char* kMsgDefinaGrades = "Defina grades dos produtos de grade";
inline constexpr const char* kMsgProdutoSemPreco = "Há Produto sem preço definido";

// Appends the row of one component for kit unit `kit` from a component of
// the kit query (produto_id, descricao, n_unidade, n_marca, gradeamento_id)
// with its price inside the kit; grade is set when the component has a
// variant (gradeamento_id at least 1), and the row then waits for a choice
// (its gradeamento_id starts at 0).
TJsonObject AdicionarLinhaKit(TJsonArray& itens, int kit, const std::string& hashKit, TJsonObject componente,
                              double valor);

// The row still needs a variant: a grade product with gradeamento_id 0.
bool LinhaKitSemGrade(TJsonObject linha);

// The variants of a product, by their first then second grade item:
// descricao, grade_1, grade_2, text_grade_1, text_grade_2 (all trimmed),
// saldo and grade_id. Inactive variants are listed too.
void MontarConsultaVariantes(TSQLQuery& q, const std::string& produtoId);
TJsonArray CarregarVariantes(const std::string& produtoId);

// The description of a kit row once a variant is chosen: the component's
// own description, then the short name and value of each grade item that
// is not blank.
std::string DescricaoComGrade(const std::string& descOriginal, TJsonObject variante);

// The choose-grade gesture on a kit row: a row that is not a grade product
// shows kMsgItemSemGrade; otherwise the variant dialog opens (argument
// produto_id) and, when it hands back a variant (TSessao.RetornoComplemento
// above 0), the row takes it and its description. True when the row changed.
bool EscolherGradeLinhaKit(TJsonObject linha);

// The check of the confirmation, row by row from the first: a grade row
// without a variant shows kMsgDefinaGrades, a row priced 0 or less
// kMsgProdutoSemPreco (information boxes); true when every row passes.
bool ValidarKit(const TJsonArray& itens);

// Opens the kit dialog over the rows, which it edits in place; true when
// the operator confirmed the kit (then every row passed ValidarKit).
bool SelecionarGradesKit(TJsonArray& itens);

// The rows the kit dialog being shown works on (set by SelecionarGradesKit
// for the length of the dialog).
TJsonArray KitEmSelecao();
// What the kit dialog leaves in TSessao.RetornoId when confirmed.
inline constexpr const char* kKitConfirmado = "true";

#endif
