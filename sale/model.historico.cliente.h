// The requests behind the customer's history and the choices its screen
// makes without widgets: the lists' bodies, the start date, which tabs a
// customer has, the totals, the reprint branch and the checks before an
// NFC-e is issued for a past sale.
#ifndef SALE_MODEL_HISTORICO_CLIENTE_H
#define SALE_MODEL_HISTORICO_CLIENTE_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formatacao.h"
#include "jsonpack.h"

struct TPendencia;

// Numbers of the connection messages of the history's requests ("#019
// Verifique sua conexão com internet: " + the reply) when the reply has no msg.
inline constexpr const char* kFalhaHistoricoVendas = "#019";
inline constexpr const char* kFalhaHistoricoOrcamentos = "#020";
inline constexpr const char* kFalhaLiquidados = "#021";
inline constexpr const char* kFalhaValesCredito = "#022";

// GET vendas/<id>/report (kind 4, kind-report json, xmlEncode true): the
// sale's report record with xmlEncode set to true; nothing after a failure,
// whose message is shown. remoto runs the request (a screen's worker);
// empty: here.
std::optional<TJsonObject> BuscarVendaReport(int64_t vendaId,
                                             const std::function<void(const std::function<void()>&)>& remoto = {});

// The bodies, keys in the server's order. inicio is "A Partir"; the walk-in
// consumer (id 1) is limited to 100 rows. empresaId "-1" is "Consolidado".
TJsonObject CorpoHistoricoVendas(const std::string& produto, int64_t clienteId, bool somenteFiscal,
                                 const std::string& empresaId, TDateTime inicio);
TJsonObject CorpoHistoricoOrcamentos(const std::string& produto, int64_t clienteId, TDateTime inicio);
TJsonObject CorpoRecebimentosLiquidados(int64_t clienteId, TDateTime inicio);
TJsonObject CorpoValesCredito(int64_t clienteId, bool todosStatus, TDateTime inicio);

// The list requests: POST vendas/historico (kind 4), financeiro/receber/
// liquidados and financeiro/vale_credito/listar (kind 3), Bearer, off the
// screen's thread through the session's ExecutarSemTravar, the wait cursor
// on. The list is emptied first and filled from resultado; a failure shows
// the server's message and leaves it empty (false).
bool ListarHistoricoVendas(TJsonArray& lista, const std::string& produto, int64_t clienteId, bool somenteFiscal,
                           const std::string& empresaId, TDateTime inicio);
bool ListarHistoricoOrcamentos(TJsonArray& lista, const std::string& produto, int64_t clienteId, TDateTime inicio);
bool ListarRecebimentosLiquidados(TJsonArray& lista, int64_t clienteId, TDateTime inicio);
bool ListarValesCredito(TJsonArray& lista, int64_t clienteId, bool todosStatus, TDateTime inicio);

// A settled instalment's vencimento and pagamento as date-times: a date
// alone ("2024-03-01") gets " 00:00:00"; one with a time, or null, is kept.
void CompletarHorasLiquidados(TJsonArray& linhas);
// A server date-time ("yyyy-mm-dd hh:nn:ss", with "T" and a zone too) in
// the screens' format "dd/mm/yyyy hh:mm"; "" when it does not read.
std::string FormatarDataHoraHistorico(const std::string& texto);

// The customer id of the code typed (0 when not a number).
int64_t ClienteDoCodigo(const std::string& codigo);
// "A Partir" at showing: today for the walk-in consumer "1", else 30 days ago.
TDateTime InicioHistorico(const std::string& codigo, TDateTime agora);

enum class TAbaHistorico { Vendas, Condicionais, Devolucoes, Pendentes, Quitados, Orcamentos, Vales };
// Sales, returns and budgets are always shown; the rest only for a
// registered customer (id above 1).
bool AbaHistoricoVisivel(TAbaHistorico aba, int64_t clienteId);
// "Total Venda" is shown only for a registered customer.
inline bool TotalVendaVisivel(int64_t clienteId) { return clienteId > 1; }

// Sum of a field, each value as fixed point before adding.
Currency SomarHistorico(const TJsonArray& linhas, const char* campo);
// rotulo + the amount in the totals mask with the currency symbol.
std::string TextoTotalHistorico(const std::string& rotulo, Currency valor);

struct TTotaisVales {
  Currency Utilizado = 0, Disponivel = 0, Bloqueado = 0;
};
// Rewrites each status ("U" Utilizado, "P" Disponivel, "B" Bloqueado,
// others kept) and sums valor per status.
TTotaisVales TotalizarVales(TJsonArray& linhas);

struct TTotaisPendencias {
  Currency Vencido = 0, Vencer = 0;
  Currency Total() const { return Vencido + Vencer; }
};
// valor_pagar of the instalments due before hoje (Vencido) and of those
// due that day or later, or without a date (Vencer).
TTotaisPendencias TotalizarPendencias(const std::vector<TPendencia>& linhas, TDateTime hoje);

// What a reprint prints. The model chooser is asked only when
// PrecisaEscolherModelo; escolhido is its answer (-1 cancelled).
enum class TReimpressao { Nada, CupomDav, NFCe, Layout };
bool PrecisaEscolherModelo(bool direta, const std::string& modelo, bool nfc);
TReimpressao DecidirReimpressao(bool direta, const std::string& modelo, bool nfc, int64_t escolhido);
// An "NFC" row (blanks and letter case aside).
bool VendaNFC(const std::string& abreviacao);

// Reprints the history's sale (nfc: an "NFC" row) or budget (nfc false):
// fetches its report and prints it as DecidirReimpressao says through the
// session. False when nothing was printed.
bool ReimprimirHistorico(int64_t vendaId, bool nfc, const std::function<void(const std::function<void()>&)>& remoto = {});
// The exchange voucher of the sale, titled "Comprovante Troca".
bool ImprimirValePresente(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto = {});

// GET financeiro/carne/<id> (kind 3, Bearer, off the screen's thread, the
// wait cursor on): the sale's instalment data as the booklet and the
// promissory notes print it; nothing after a failure, shown in an error
// box with the reply's msg, else the reply text.
std::optional<TJsonObject> BuscarDadosCarne(int64_t vendaId);
// "Carne" / "Promissoria": the instalment data shown by the session's
// VisualizarCarne or VisualizarPromissorias. False when nothing was shown.
bool VisualizarCarneHistorico(int64_t vendaId);
bool VisualizarPromissoriasHistorico(int64_t vendaId);

// The checks before "Gerar NFC-e" on a sales row (semLinha: empty list).
enum class TChecagemNFCe { Seguir, JaFiscal, JaGerado };
inline constexpr const char* kJaDocumentoFiscal = "Ja é um documento fiscal";
inline constexpr const char* kJaGeradoFiscal = "Ja foi gerado documento fiscal para esta venda";
TChecagemNFCe ChecarGerarNFCe(bool semLinha, const std::string& abreviacao, bool docfiscal);

// Issues an NFC-e for the past DAV sale: its report with the terminal's
// certificate as `certificado`, the consumer's CPF when asked, the
// conversion (series 0, model 2), and the server's mark of a conversion
// only once the NFC-e was authorised. The checks are the caller's. Returns
// the document's status ("" when the report could not be fetched).
std::string GerarNFCeHistorico(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto = {});

// "Copiar": the document-type chooser (Tf_tipoDocumento, by name); a type
// of 1 or more imports the sale or budget as a new draft of that type, the
// conversion flag off. True when a draft was written (the history closes).
bool CopiarHistorico(int64_t vendaId, const std::function<void(const std::function<void()>&)>& remoto = {});
// "Converter ": a won budget only warns "Orçamento ja convertido"; an open
// one is imported as a DAV (type 3) with the conversion flag on.
inline constexpr const char* kOrcamentoConvertido = "Orçamento ja convertido";
bool ConverterOrcamento(int64_t vendaId, bool ganho,
                        const std::function<void(const std::function<void()>&)>& remoto = {});

#endif
