/*
 * Closes a sale as a pre-sale: picks a term, works out the discounts, then moves the sale from the
 * local tables to the synchronisation queue. Loading fills the terms, selects the one stored on
 * the sale and runs the first calculation; each change of term recalculates. Concluir asks for the
 * comanda, then spreads the values, records the totals and queues the sale inside one transaction,
 * in that order, since each step reads what the sale's rows hold by then. Leaving without
 * concluding saves just the notes and the term.
 */
#include "model.fechamento.prevenda.h"

#include <utility>

#include "dialogos.h"
#include "funcoes.fila.h"
#include "funcoes.h"
#include "model.fechamento.h"
#include "model.fiscal.h"
#include "sqlconector.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// Binds :valor only when a value is passed; the default monostate serves queries without a
// parameter, such as the one on serie_fiscal.
TJsonArray Linhas(const std::string& sql, const TValorSQL& valor = {}) {
  TConexao c;
  c.Query.SQL.Add(sql);
  if (!std::holds_alternative<std::monostate>(valor)) c.Query.ParamByName(":valor").valor = valor;
  c.Query.Open();
  return c.ResultadoJsonArray();
}

void Executar(const std::string& sql, const TValorSQL& valor) {
  TConexao c;
  c.Query_exec.SQL.Add(sql);
  c.Query_exec.ParamByName(":valor").valor = valor;
  c.Query_exec.ExecSQL();
}

}  // namespace

// ------------------------------------------------------------------ loading

void TFechaPreVenda::Carregar() {
  Concluida = false;
  Calculo = TCalculoFechamento();
  Calculo.TotalSemPromocao = TotalSemPromocao;
  Calculo.TotalPromocao = TotalPromocao;
  Calculo.CampoEntrada = 0;
  // The terms must be loaded first: CarregarDadosVenda turns the stored prazo_id into an index
  // into Prazos, and Calcular needs that index.
  CarregarPrazos();
  CarregarDadosVenda();
  Calcular();
}

void TFechaPreVenda::CarregarPrazos() {
  TFechamento terms;  // the closing wizard's list of terms, as it loads it
  terms.CarregarPrazos();
  Prazos = std::move(terms.Prazos);
  PrazoAtual = Prazos.empty() ? -1 : 0;
}

void TFechaPreVenda::CarregarDadosVenda() {
  TJsonArray venda = Linhas("select prazo_id, dados_adicionais  from vendas  where hibrido_id = :valor", VendaId);
  if (venda.Count() == 0) MostrarErroAbortar("Venda Invalida");
  TJsonObject linha = venda.O(0);
  Observacao = linha.S("dados_adicionais");
  // A blank, non-numeric or zero prazo_id counts as term 1.
  int64_t prazoId = StrToIntDef(Trim(linha.S("prazo_id")), 0);
  if (prazoId == 0) prazoId = 1;
  // A term no longer listed leaves the list after its last row: the last term.
  PrazoAtual = static_cast<int>(Prazos.size()) - 1;
  for (size_t i = 0; i < Prazos.size(); ++i)
    if (Prazos[i].Id == prazoId) PrazoAtual = static_cast<int>(i);
}

const TPrazoFechamento* TFechaPreVenda::Prazo() const {
  return PrazoAtual >= 0 && PrazoAtual < static_cast<int>(Prazos.size()) ? &Prazos[PrazoAtual] : nullptr;
}

// An index outside the list changes nothing and returns Nenhum, the same answer as an accepted
// choice.
TCampoFechamento TFechaPreVenda::SelecionarPrazo(int indice) {
  if (indice < 0 || indice >= static_cast<int>(Prazos.size())) return TCampoFechamento::Nenhum;
  PrazoAtual = indice;
  return Calcular();
}

TCampoFechamento TFechaPreVenda::Calcular() {
  const TPrazoFechamento* p = Prazo();
  if (!p) return TCampoFechamento::Nenhum;
  // A percentage discount needs a non-promotional base. With TotalSemPromocao at 0, the rate and
  // its value are cleared, the totals recomputed without them, and the caller told which field was
  // reset.
  if (Calculo.AliqDesconto > 0 && TotalSemPromocao == 0) {
    dialogos().Erro("Aliquota Desconto Invalido, todos os itens lançados ja estão com preço minimo registrado");
    Calculo.AliqDesconto = 0;
    Calculo.ValorDesconto = 0;
    Calculo.DescontoPorAliquota = false;
    Calculo.CalcularDescontoAcrescimo(*p);
    return TCampoFechamento::AliqDesconto;
  }
  TCampoFechamento foco = Calculo.CalcularDescontoAcrescimo(*p);
  for (auto& prazo : Prazos) prazo.Descricao = Calculo.LinhaPlano(prazo);
  return foco;
}

// ---------------------------------------------------------------- sending

bool TFechaPreVenda::Concluir() {
  // Returns true once the sale is queued and false when the comanda prompt is cancelled, before
  // anything is written; refusals and failures leave as exceptions.
  if (Concluida) return true;  // a key pressed twice sends once
  std::optional<std::string> comanda = dialogos().PedirTexto("Talmera", "Informe o Numero da Comanda");
  if (!comanda) return false;
  if (Calcular() != TCampoFechamento::Nenhum) throw EAbortar();
  // Calcular also returns Nenhum when no term is selected, so this check is what stops a sale
  // without one.
  if (!Prazo()) MostrarErroAbortar("Prazo pagamento invalido");
  {
    TTransacaoSQL transacao(dm->Conector());
    RatearPreVenda();
    CalcularTotais(*comanda);
    EnviarPreVenda();
    transacao.Confirmar();
  }
  // Set only after the commit, so a failed attempt can be repeated and SalvarAoFechar still saves
  // the draft.
  Concluida = true;
  return true;
}

void TFechaPreVenda::RatearPreVenda() {
  // Both discounts are spread as one amount: 10.00 typed plus 5.00 from the term goes in as 15.00.
  RatearValoresVenda(VendaId, Calculo.ValorDesconto + Calculo.DescontoPrazo, Calculo.Entrega, Calculo.Acrescimo);
}

void TFechaPreVenda::CalcularTotais(const std::string& comanda) {
  DadosPreVenda = TJsonObject();
  DadosPreVenda.Put("hibrido_id", VendaId);
  DadosPreVenda.Put("status", "pre-venda");
  DadosPreVenda.Put("comanda", comanda);
  CopiarTotaisVenda(SomarItensVenda(VendaId), DadosPreVenda);
  const TPrazoFechamento* p = Prazo();
  DadosPreVenda.Put("dados_adicionais", Observacao);
  DadosPreVenda.Put("data_emissao", AgoraISO8601UTC());
  DadosPreVenda.Put("data_saida", AgoraISO8601UTC());
  DadosPreVenda.Put("meio_pagamento_id", p ? p->MeioPagamentoId : 0);
  DadosPreVenda.Put("total_entrada", Calculo.CampoEntrada);
  DadosPreVenda.Put("prazo_id", p ? p->Id : 0);
  TJsonArray linha;
  linha.Add(DadosPreVenda);
  TConexao c;
  // A failed write must raise here, or Concluir would go on to queue and delete the sale.
  if (!c.AtualizarLote("vendas", linha, true)) MostrarErroAbortar("Não foi possível gravar a pré-venda");
}

void TFechaPreVenda::EnviarPreVenda() {
  const int64_t id = VendaId;
  // The release log names what it refers to as text.
  const std::string referente = std::to_string(VendaId);
  TJsonArray venda = Linhas("select  * from vendas  where hibrido_id = :valor", id);
  if (venda.Count() == 0) MostrarErroAbortar("Venda Invalida");
  // Replaces the partial record from CalcularTotais with the full stored row, so the queue gets
  // every column of the sale.
  DadosPreVenda = venda.O(0);
  DadosPreVenda.Put("status", "pre-venda");
  DadosPreVenda.Put("itens", Linhas("select *  from venda_itens  where hibrido_venda_id = :valor", id));
  DadosPreVenda.Put("serie_fiscal", Linhas("select  * from serie_fiscal "));
  DadosPreVenda.Put("log", Linhas("select  * from log_hibrido  where referente = :valor", referente));
  {
    TConexao c;
    GravarFilaSincronizacao(c, "preVenda", DadosPreVenda);
  }
  // The local rows go last, because the queued record is built from them.
  Executar("delete from venda_itens  where hibrido_venda_id = :valor", id);
  Executar("delete from vendas  where hibrido_id = :valor", id);
  Executar("delete from log_hibrido where referente = :valor", referente);
}

void TFechaPreVenda::SalvarAoFechar() {
  // After Concluir the sale's row has been deleted, so there is nothing left to update.
  if (Concluida) return;
  const TPrazoFechamento* p = Prazo();
  TConexao c;
  c.Query_exec.SQL.Add("update vendas set dados_adicionais = :obs, prazo_id = :prazo where hibrido_id = :id");
  c.Query_exec.ParamByName(":obs") = Observacao;
  // With no term selected this stores "0", which CarregarDadosVenda reads back as term 1.
  c.Query_exec.ParamByName(":prazo") = std::to_string(p ? p->Id : 0);
  c.Query_exec.ParamByName(":id") = VendaId;
  c.Query_exec.ExecSQL();
}
