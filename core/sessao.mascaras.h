// Amounts written in the session's masks, as the screens, receipts and
// closing texts show them: the totaliser's and the unit price's decimal
// places, the quantity's, and the percentage's two. With no session (a
// routine run before login) the masks of two decimal places and "R$" stand in.
#ifndef CORE_SESSAO_MASCARAS_H
#define CORE_SESSAO_MASCARAS_H

#include <string>

std::string FormatarTotalizador(double valor, bool comSimbolo = false);
std::string FormatarUnitario(double valor, bool comSimbolo = false);
std::string FormatarQuantidade(double valor);
std::string FormatarPercentual(double valor, bool comSimbolo = false);

#endif
