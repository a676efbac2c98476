/*
 * Formats numbers for display with the session's masks, falling back to fixed two-decimal masks
 * while Sessao is null.
 */
#include "sessao.mascaras.h"

#include "formatacao.h"
#include "talmera_pdv.sessao.h"

namespace {

// Shared fallback for totals and unit prices, which therefore look alike without a session.
std::string SemSessao(bool comSimbolo) { return comSimbolo ? "R$ #,##0.00," : "#,##0.00,"; }

}  // namespace

std::string FormatarTotalizador(double valor, bool comSimbolo) {
  return FormatFloat(Sessao ? Sessao->GetMascaraTotalizador(comSimbolo) : SemSessao(comSimbolo), valor);
}

std::string FormatarUnitario(double valor, bool comSimbolo) {
  return FormatFloat(Sessao ? Sessao->GetMascaraUnitario(comSimbolo) : SemSessao(comSimbolo), valor);
}

std::string FormatarQuantidade(double valor) {
  return FormatFloat(Sessao ? Sessao->GetMascaraQuantidade() : "#0.00,", valor);
}

std::string FormatarPercentual(double valor, bool comSimbolo) {
  // The sign leads the number; valor is handed to FormatFloat unscaled.
  const char* semSessao = comSimbolo ? "% #0.00," : "#0.00,";
  return FormatFloat(Sessao ? Sessao->GetMascaraPercentual(comSimbolo) : semSessao, valor);
}
