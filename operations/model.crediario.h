// A customer's open store-credit instalments as the settlement screen holds
// them: what is paid on each, the waiver of interest and fine, the totals,
// the detail lines of the waiver's release, the hash that keys that
// release's log and the body the settlement posts. Also the pending
// checkout sales the operator ticks and the body that settles them.
//
// Amounts the screen shows and sends are Currency; the interest and fine as
// loaded (what a waiver takes off) stay floats, as the server sent them.
#ifndef OPERATIONS_MODEL_CREDIARIO_H
#define OPERATIONS_MODEL_CREDIARIO_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formatacao.h"
#include "jsonpack.h"
#include "model.relatorios.servidor.h"

class tLiberacao;

// One row of qPendencias, its fields in the screen's order.
struct TLinhaPendencia {
  std::string competencia, documento;
  std::optional<TDateTime> vencimento, data_juros;
  std::string juros_modelo;
  Currency juros = 0, multa = 0;
  std::optional<TDateTime> desconto_data_limite;
  Currency desconto = 0;
  double multa_apos = 0;  // days after the due date, as the server counts them
  int64_t financeiro_id = 0;
  Currency valor = 0;
  std::string origem;
  int64_t origem_id = 0;
  int64_t dias_atraso = 0;
  Currency valor_original = 0;
  std::string n_meio_pagamento, n_pessoa, n_unidade;
  Currency valor_multa = 0, valor_juros = 0, valor_desconto = 0, valor_pagar = 0, valor_pago = 0, valor_pendente = 0;
  bool dispensa_juros = false;
  Currency juros_diario = 0;
  std::string parcela;
  int64_t pessoa_id = 0;
  double jurosDispensado = 0;
  double multaDispensada = 0;

  // What a waiver of this row takes off, rounded.
  Currency Dispensado() const;
};

TLinhaPendencia ParaLinhaPendencia(const TPendencia& p);

// The row as the dataset serializer writes it: every field in order, dates
// "yyyy-mm-dd hh:nn:ss.zzz", a missing date null.
TJsonObject LinhaParaJson(const TLinhaPendencia& l);

struct TTotaisCrediario {
  Currency Geral = 0, Acrescimos = 0, Pagar = 0, Pago = 0, Pendente = 0;
  // Over the rows with the waiver that are paid now.
  Currency JurosDispensado = 0, MultaDispensada = 0;
  Currency Dispensado() const { return JurosDispensado + MultaDispensada; }
};

class TModeloCrediario {
 public:
  // Takes the loaded rows, works out the hash of the list and recalculates.
  void Carregar(const std::vector<TPendencia>& pendencias);
  void Limpar();

  std::vector<TLinhaPendencia>& Pendencias() { return linhas_; }
  const std::vector<TLinhaPendencia>& Pendencias() const { return linhas_; }
  const std::string& HashPendencias() const { return hash_; }
  const TTotaisCrediario& Totais() const { return totais_; }
  Currency TotalReceber() const { return totais_.Pago; }

  // The "Dispensar Juros" box of a row: ticked drops its interest and fine
  // from what it pays, unticked brings them back.
  void DefinirDispensa(size_t linha, bool dispensar);
  void DefinirPago(size_t linha, Currency valor);

  // Caps every paid amount to what the row owes (nothing below 0) and sums
  // the totals, each term rounded first.
  void RecalcularPendencias();

  // The waiver's release: kind 9, the hash, and its detail lines for the
  // rows paid now with the waiver.
  void PrepararLiberacao(tLiberacao& liberacao, const std::string& cliente) const;

  // The rows paid now (valor_pago > 0) as the settlement sends them.
  TJsonArray Itens() const;
  TJsonObject CorpoLiquidacao(const TJsonArray& liquidacoes, int caixaId, int contaCorrenteId, int pdvId,
                              const std::string& dataQuitacao) const;

 private:
  std::vector<TLinhaPendencia> linhas_;
  std::string hash_;
  TTotaisCrediario totais_;
};

// One pending checkout sale of the list.
struct TVendaPendente {
  int64_t venda_id = 0;
  std::optional<TDateTime> data_emissao;  // local
  std::string n_cliente;
  double valor = 0;
  std::string n_vendedor;
  bool baixar = false;
  std::string n_meio_pagamento, modelo, documento, n_pdv;
  int64_t cliente_id = 0;
};

// The rows of resultado, in order; server dates turned into local time.
std::vector<TVendaPendente> LerVendasPendentes(const TJsonObject& resposta);
// Sum of valor over the ticked rows, each rounded.
Currency TotalSelecionado(const std::vector<TVendaPendente>& vendas);
TJsonObject CorpoLiquidarVendas(const std::vector<TVendaPendente>& vendas, const TJsonArray& liquidacoes,
                                int caixaId, int contaCorrenteId, int pdvId);

#endif
