// The requests behind the session's server reports and files: a sale's
// report, a customer's open instalments, a settlement receipt, a boleto
// request and a company file. Each builds and sends one request and never
// raises; the reply is the caller's to print or show. The open instalments
// are read into a plain row list that the store-credit and history screens
// show.
#ifndef CORE_MODEL_RELATORIOS_SERVIDOR_H
#define CORE_MODEL_RELATORIOS_SERVIDOR_H

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jsonpack.h"
#include "model.resposta.servidor.h"
#include "relogio.h"

// Numbers of the connection messages of these routines ("#006 Verifique
// sua conexão com internet: " + the reply).
inline constexpr const char* kFalhaRelatorioVenda = "#006";
inline constexpr const char* kFalhaPendencias = "#007";
inline constexpr const char* kFalhaReciboLiquidacao = "#008";
inline constexpr const char* kFalhaBoleto = "#009";
inline constexpr const char* kFalhaCarregarPendencias = "#017";
inline constexpr const char* kFalhaLogoEmpresa = "#018";

// The reply's msg when it has one, else numero + " Verifique sua conexão
// com internet: " + the reply text.
std::string MensagemFalhaServidor(const TRespostaServidor& resposta, const char* numero);

// A request of that kind with the operator's Bearer token; the path is
// resource + complement; kind-report: json when relatorio.
TRespostaServidor RequisitarServidor(int tipo, const char* metodo, const std::string& endpoint,
                                     const std::string& complemento, bool relatorio, const std::string& corpo = "");

// GET vendas/<id>/report (kind 4, kind-report: json).
TRespostaServidor RequisitarRelatorioVenda(int64_t vendaId);
// GET financeiro/receber/<cliente>/pendencias (kind 3); kind-report: json
// only for the printout. clienteId must be digits (ClienteIdValido).
TRespostaServidor RequisitarPendencias(const std::string& clienteId, bool relatorio);
// GET financeiro/receber/liquidacao/<id> (kind 3).
TRespostaServidor RequisitarReciboLiquidacao(int64_t protocoloId);
// POST financeiro/receber/boleto_pdf (kind 3, kind-report: json), body = dados.
TRespostaServidor RequisitarBoleto(const TJsonObject& dados);
// GET file/<id>/ (kind 6).
TRespostaServidor RequisitarArquivoEmpresa(int64_t arquivoId);

// A customer id that may go into the path: one or more ASCII digits.
bool ClienteIdValido(const std::string& clienteId);

// Runs the request with the wait cursor (when asked) while the screen
// stays live: through the session hook ExecutarSemTravar when the program
// installed one, else right here. The cursor always comes back.
TRespostaServidor AguardarServidor(const std::function<TRespostaServidor()>& requisicao, bool cursorEspera = true);

// One open instalment as the screens list it. A date the reply lacks, or
// cannot be read, is empty (never today).
struct TPendencia {
  std::string competencia, documento;
  std::optional<TDateTime> vencimento, data_juros, desconto_data_limite;
  std::string juros_modelo;
  double juros = 0, multa = 0, desconto = 0, multa_apos = 0;
  std::string parcela;  // parcela + "/" + parcela_de
  int64_t financeiro_id = 0;
  double valor = 0;
  int64_t origem_id = 0;
  std::string origem;
  int64_t dias_atraso = 0;
  double valor_original = 0, valor_multa = 0, valor_juros = 0, valor_desconto = 0, valor_pago = 0, valor_pagar = 0,
         valor_pendente = 0, juros_diario = 0;
  bool dispensa_juros = false;
  std::string n_meio_pagamento, n_pessoa, n_unidade;
  int64_t pessoa_id = 0;
  double jurosDispensado = 0;   // valor_juros: what a waiver would take off
  double multaDispensada = 0;   // valor_multa
};

// The rows of resultado.itens, in order (anything else gives none).
std::vector<TPendencia> LerPendencias(const TJsonObject& resposta);

// A server date "yyyy-mm-dd" optionally followed by a blank (or "T") and
// "hh:nn:ss"; empty when blank or unreadable. somenteData drops the time.
std::optional<TDateTime> LerDataPendencia(const std::string& texto, bool somenteData = false);

#endif
