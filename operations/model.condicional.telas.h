// The rules of the conditional-sale screens that a test wants apart from
// their widgets: the list's totals, its closing-date handling and status
// colour, the header texts and item dates of the editing screen, and the
// give-back screen's rows, search and counters.
#ifndef OPERATIONS_MODEL_CONDICIONAL_TELAS_H
#define OPERATIONS_MODEL_CONDICIONAL_TELAS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formatacao.h"
#include "jsonpack.h"

// The field summed row by row as fixed point (each value x 10000 rounded).
Currency SomarCampo(const TJsonArray& linhas, const char* campo);

// The list's status cell is painted red only for exactly "andamento".
bool StatusEmDestaque(const std::string& texto);

// The closing-date filters after a status change: "faturado" enables them
// and fills both with today when both are empty; any other status empties
// and disables them.
struct TDatasConclusao {
  bool Habilitadas = false;
  std::string Inicial, Final;
};
TDatasConclusao DatasConclusao(const std::string& status, const std::string& inicial, const std::string& final,
                               TDateTime hoje);

// The list report of the rows the list shows, in their order: one line per
// row (issue date, number, customer, salesperson, store, status, pending
// value with the totals mask), every other line on grey starting with the
// first, the pending total summed as fixed point, and the footer's line of
// the operator and the time of printing.
struct TLinhaListaCondicional {
  std::string Emissao, Documento, Cliente, Vendedor, Unidade, Status, Valor;
  uint32_t Fundo = 0xFFFFFF;
};
struct TListaCondicionais {
  std::vector<TLinhaListaCondicional> Linhas;
  Currency TotalPendente = 0;
  std::string Total;
  std::string Usuario;  // "usuario : <full name> dd/mm/yyyy hh:mm"
  std::string Credito;  // the vendor's line of the receipts' foot
};
TListaCondicionais MontarListaCondicionais(const TJsonArray& linhas, TDateTime agora);

// "000123 name", as the editing screen's header shows a person or a store.
std::string CodigoENome(int64_t id, const std::string& nome);
// A server date-time (item dates "yyyy-mm-dd hh:nn:ss" or ISO-8601, UTC)
// in local time as "dd/mm/yyyy hh:mm"; "" when empty or unreadable.
std::string DataServidorLocal(const std::string& texto);

// Give-back rows from the items to invoice: devolver false, id the item's
// condicional_item_id, codigo_interno its codigo_grade.
TJsonArray LinhasDevolucao(const TJsonArray& itens);
// The first unmarked row (flag field marca) matching the typed code: its
// number as produto_id (leading zeros ignored), else equal to gtin,
// gtin_grade or codigo_interno. -1 when none.
int LocalizarItemDevolucao(const TJsonArray& linhas, const std::string& codigo, const char* marca = "devolver");

// Quantities of all rows and of the marked ones.
struct TContagem {
  double Total = 0;
  double Marcada = 0;
  double Restante() const { return Total - Marcada; }
};
TContagem ContarQuantidades(const TJsonArray& linhas, const char* marca);

// Reprints the sale that invoiced items (the "Venda ID" of the invoiced
// list): direct printing prints the DAV receipt when the model is "cupom"
// and asks the layout otherwise; without it the layout is asked first, and
// model 0 is the receipt. Nothing when the report cannot be fetched or the
// choice is cancelled.
void ReimprimirVendaFaturada(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto = {});

// The creation screen's channels: first {id -1, "Defina Canal de Vendas"},
// then the active local canais_vendas in the database's order.
TJsonArray ListarCanaisVendas();

#endif
