/*
 * Carries out what the operator asks of an open sale: closing, cancelling, removing or repricing
 * items, and changing its header. An action checks its conditions, collects answers through
 * dialogs and, where a release is required, runs a tLiberacao and goes on only if it comes back
 * Liberado; the database is written last. Screens opened by name answer through Sessao->RetornoId,
 * which is therefore cleared before each is opened. Cancelling and deleting rows run inside a
 * transaction, so that the totals, the queue entry or the revised prices are confirmed together
 * with the change. A vendaId of 0 means no sale is open.
 */
#include "controller.venda.acoes.h"

#include <cmath>

#include "controller.liberacao.h"
#include "dialogos.h"
#include "funcoes.h"
#include "funcoes.venda.h"
#include "model.fiscal.h"
#include "model.venda.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

const char* const kTitulo = "Talmera";

std::string Texto(int64_t v) { return std::to_string(v); }

// The query is reset first, so text and parameters of an earlier statement on the same connection
// do not mix with this one.
void Consultar(TConexao& c, const std::string& sql, const std::map<std::string, TValorSQL>& valores) {
  c.Query.Reiniciar();
  c.Query.SQL.Add(sql);
  for (const auto& [nome, valor] : valores) c.Query.ParamByName(nome).valor = valor;
  c.Query.Open();
}

// AlterarPrecoItem takes a result without fields to mean that the row does not exist.
TJsonObject LerLinha(TConexao& c, const std::string& sql, const std::map<std::string, TValorSQL>& valores) {
  Consultar(c, sql, valores);
  return TConexao::RegistroParaJson(c.Query);
}

TJsonArray LerLinhas(TConexao& c, const std::string& sql, const std::map<std::string, TValorSQL>& valores) {
  Consultar(c, sql, valores);
  return TConexao::DataSetParaJsonArray(c.Query);
}

// Works on Query_exec, apart from the Query used for reading, and resets it, so CancelarVenda can
// run its three statements on one connection.
void Executar(TConexao& c, const std::string& sql, const std::map<std::string, TValorSQL>& valores) {
  TSQLQuery& q = c.Query_exec;
  q.Reiniciar();
  q.SQL.Add(sql);
  for (const auto& [nome, valor] : valores) q.ParamByName(nome).valor = valor;
  q.ExecSQL();
}

// Writes one row back, raising its failure instead of showing it.
void Atualizar(const std::string& tabela, TJsonObject linha) {
  // Must stay alive through the write below: failures raise only while it is in scope.
  TConexao::TFalhasLevantam levantar;
  TConexao c;
  c.Atualizar(tabela, linha);
}

std::string RetornoEscolhido() { return Trim(Sessao->Ler(Sessao->RetornoId)); }

void LimparRetorno() {
  std::lock_guard l(Sessao->Trava());
  Sessao->RetornoId.clear();
}

// Opens the closing screen by name; concluded when it leaves "true" in
// RetornoId.
bool EntregarAoFechamento(const char* tela, const TVendaTela& venda, const TTotaisVenda& totais) {
  // Without this, a "true" left by an earlier closing would make an abandoned one look concluded.
  LimparRetorno();
  TJsonObject argumentos;
  argumentos.Put("VendaId", venda.VendaId)
      .Put("TotalSemPromocao", totais.TotalSemPromocao)
      .Put("DescontoPrazo", 0.0)
      .Put("TotalPromocao", totais.TotalPromocao);
  if (!dialogos().AbrirModal(tela, argumentos)) return false;
  return RetornoEscolhido() == "true";
}

// A missing salesperson matters only when the session requires one to be informed.
bool VendedorFaltando(int64_t vendaId) { return GetVendedorId(vendaId) == 0 && Sessao->GetInformarVendedor(); }

}  // namespace

int64_t GetVendedorId(int64_t vendaId) {
  TConexao c;
  TJsonObject linha = LerLinha(c, " select vendedor_id from vendas  where hibrido_id = :id", {{":id", vendaId}});
  // Stays 0 when the column is empty, which VendedorFaltando reads as no salesperson.
  int64_t id = 0;
  TryStrToInt(Trim(linha.Ler("vendedor_id").AsString()), id);
  return id;
}

// ------------------------------------------------------------- closing

bool LiberarDivergenciaPreVenda(int64_t vendaId, const std::vector<TItemVendaTela>& itens) {
  tLiberacao l;
  l.Tipo = 10;
  l.Referente = Texto(vendaId);
  l.AdicionarLinha("Tipo", "Divergencia Pré-venda", 15);
  bool diverge = false;
  for (const TItemVendaTela& i : itens) {
    // Only items not validated go into the request, each with the quantity expected and the one
    // registered.
    if (i.Validado) continue;
    diverge = true;
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Itens", i.Descricao, 15);
    l.AdicionarLinha("Esperado", FormatarQuantidade(i.QtdeColetada), 15);
    l.AdicionarLinha("Registrado", FormatarQuantidade(i.Quantidade), 15);
  }
  // With every item validated there is nothing to release, and the supervisor is not called.
  if (!diverge) return true;
  l.Executar();
  return l.Liberado;
}

// A terminal set to pre-sales takes the first branch and never reaches the checks below it. The
// others must be allowed to sell, have a value to close and, for a sale that came from a pre-sale,
// have its differences released. The checks count on MostrarErroAbortar not returning.
bool FecharVenda(const TVendaTela& venda, const TTotaisVenda& totais, const std::vector<TItemVendaTela>& itens) {
  if (venda.VendaId == 0) return false;
  if (Sessao->IsPreVendaPadrao()) {
    if (VendedorFaltando(venda.VendaId)) MostrarErroAbortar("Vendedor não informado");
    if (totais.TotalSemPromocao < 0) MostrarErroAbortar("Valor da Operação não pode ser negativo");
    return EntregarAoFechamento(kTelaFechamentoPreVenda, venda, totais);
  }
  if (!Sessao->GetPermitirVendas()) MostrarErroAbortar("Não Permitido Fechar venda neste terminal");
  // The two totals are added before the test, so a sale made only of promotional items still
  // closes. Rounding keeps a tiny remainder from counting as a value.
  if (Arredondar(-1, totais.TotalPromocao + totais.TotalSemPromocao) == 0)
    MostrarErroAbortar("Sem valor para finalizar venda");
  if (VendedorFaltando(venda.VendaId)) MostrarErroAbortar("Vendedor não informado");
  if (venda.CabecalhoVenda.Ler("pre_venda_id").AsInteger() >= 1 && !LiberarDivergenciaPreVenda(venda.VendaId, itens))
    return false;
  // Other layouts hand over the totals the caller already has.
  if (Sessao->GetLayout() != "balcao") return EntregarAoFechamento(kTelaFechamentoVenda, venda, totais);
  // The rows recalculated from their final prices: the totals handed over
  // are those of the recalculated rows.
  RecalcularItens(venda.VendaId);
  TTotaisVenda recalculados;
  CarregarItensVenda(venda.VendaId, false, recalculados);
  return EntregarAoFechamento(kTelaFechamentoVenda, venda, recalculados);
}

// ---------------------------------------------------------- cancelling

bool CancelarVendaTela(int64_t vendaId) {
  if (vendaId == 0) return false;
  if (!dialogos().Perguntar("Cancelar Venda", TTipoMensagem::Pergunta, kTitulo)) return false;
  // No value means the prompt was dismissed, and the sale is left as it was.
  std::optional<std::string> motivo = dialogos().PedirTexto(kTitulo, "Informe Motivo");
  if (!motivo) {
    dialogos().Informacao("Motivo Não informado");
    return false;
  }
  tLiberacao l;
  l.Tipo = 2;
  l.Referente = Texto(vendaId);
  l.AdicionarLinha("Tipo", l.GetDescricaoTipo(), 10);
  l.AdicionarLinha("motivo", *motivo, 10);
  l.Executar();
  if (!l.Liberado) return false;
  // Reached only after the question, the reason and the release; nothing has been written before
  // this point.
  CancelarEEnfileirarVenda(vendaId, "Cancelamento de venda em andamento Motivo > : " + *motivo);
  return true;
}

void CancelarVenda(int64_t vendaId, const std::string& motivo) {
  // Opens no transaction of its own; CancelarEEnfileirarVenda wraps the three statements in one.
  TConexao c;
  Executar(c, "update vendas set motivo_inativo = :motivo where hibrido_id = :id",
           {{":motivo", "Cancelado Direto PDV\r" + motivo}, {":id", vendaId}});
  // The items stay in the table marked as cancelled, and their link to a conditional item is
  // removed.
  Executar(c,
           "update venda_itens set status = 'cancelada', condicional_item_id = null "
           " where hibrido_venda_id = :id",
           {{":id", vendaId}});
  // Only this sale's rows: other drafts keep theirs.
  Executar(c, "delete from venda_itens where hibrido_venda_id = :id and produto_id is null", {{":id", vendaId}});
}

void CancelarEEnfileirarVenda(int64_t vendaId, const std::string& motivo) {
  TTransacaoSQL transacao(dm->Conector());
  CancelarVenda(vendaId, motivo);
  // The order matters: the totals are redone over the cancelled rows, and the JSON is loaded after
  // that, so the queued sale carries its cancelled state.
  TotalizarVenda(vendaId, true, 0);
  EnfileirarVendaSincronizacao(CarregarVendaJSON(vendaId), vendaId);
  // Last on purpose: an exception in a step above leaves without confirming, so a cancellation is
  // not confirmed without its queue entry.
  transacao.Confirmar();
}

// ------------------------------------------------------------ the items

int LerSequencia(const std::string& texto, size_t linhas) {
  int64_t sequencia = 0;
  // Text that is not a number becomes 0 and is refused by the range check.
  if (!TryStrToInt(Trim(texto), sequencia)) sequencia = 0;
  // Counts from 1: with 3 rows, 1 to 3 pass while 0 and 4 are refused. Testing for less than 1
  // first keeps a negative number from turning into a huge size_t in the cast.
  if (sequencia < 1 || static_cast<size_t>(sequencia) > linhas) MostrarErroAbortar("Sequencia Invalida");
  return static_cast<int>(sequencia);
}

bool RemoverItem(int64_t vendaId, const std::vector<TItemVendaTela>& itens) {
  if (vendaId == 0) return false;
  std::optional<std::string> resposta = dialogos().PedirTexto(kTitulo, "Iforme a Sequencia a ser removida");
  if (!resposta) return false;
  // The typed sequence is the position in itens plus one. The list must therefore be the one on
  // screen, in the same order.
  const TItemVendaTela& item = itens[static_cast<size_t>(LerSequencia(*resposta, itens.size()) - 1)];
  return RemoverLinhaVenda(vendaId, item.Id, item.HashKit);
}

namespace {

// The rows a removal takes: the row, or its kit's whole unit in this sale.
TJsonArray LinhasDaRemocao(TConexao& c, int64_t vendaId, int64_t hibridoId, const std::string& kit) {
  // kit must arrive trimmed, since it is compared with the trimmed column. When it is not empty
  // hibridoId plays no part, and the sale's id keeps the match within this sale.
  return kit.empty() ? LerLinhas(c, "select * from venda_itens where hibrido_id = :id", {{":id", hibridoId}})
                     : LerLinhas(c, "select * from venda_itens where trim(hash_kit) = :kit and hibrido_venda_id = :venda",
                                 {{":kit", kit}, {":venda", vendaId}});
}

// Deletes them and revises the prices the removal may undo.
void ApagarLinhas(TConexao& c, int64_t vendaId, int64_t hibridoId, const std::string& kit, const TJsonArray& linhas) {
  // Covers the delete and the price revision, so that the rows do not go without the prices being
  // revised.
  TTransacaoSQL transacao(dm->Conector());
  if (!kit.empty()) {
    Executar(c, "delete from venda_itens where trim(hash_kit) = :kit and hibrido_venda_id = :venda",
             {{":kit", kit}, {":venda", vendaId}});
  } else {
    // Needs at least one row in linhas, which the callers check. The values come from that list,
    // since the table no longer has them after the delete.
    TJsonObject linha = linhas.O(0);
    double acimaDe = linha.F("quantidade_acima_de");
    int64_t venda = linha.I("hibrido_venda_id");
    std::string produto = linha.S("produto_id");
    Executar(c, "delete from venda_itens where hibrido_id = :id", {{":id", hibridoId}});
    // Runs after the delete so that the revision counts the sale without the removed row.
    if (acimaDe > 0) RevisarPrecoAcimaDe(venda, produto);
    if (Sessao->CarregarAcimaDe()) AplicarValorAlternativoPDV(venda, true);
  }
  transacao.Confirmar();
}

}  // namespace

bool RemoverLinhaVenda(int64_t vendaId, int64_t hibridoId, const std::string& hashKit) {
  // A kit code of blanks becomes empty here, and the removal then takes just the single row.
  std::string kit = Trim(hashKit);
  TConexao c;
  // Loaded before the release so that the request can list each row that would go, which for a kit
  // is more than the one picked.
  TJsonArray linhas = LinhasDaRemocao(c, vendaId, hibridoId, kit);
  if (linhas.Count() == 0) return false;

  tLiberacao l;
  l.Tipo = 1;
  l.Referente = Texto(vendaId);
  l.AdicionarLinha("", l.GetDescricaoTipo(), 15);
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject linha = linhas.O(i);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Produto", linha.S("descricao"), 15);
    l.AdicionarLinhaEmBranco();
    l.AdicionarLinha("Codigo Produto", linha.S("produto_id"), 15);
    l.AdicionarLinha("Valor", FormatarTotalizador(linha.F("valor_unitario")), 15);
    l.AdicionarLinha("Quantidade:", FormatarQuantidade(linha.F("quantidade")), 15);
  }
  l.Executar();
  // A refusal ends here with nothing deleted.
  if (!l.Liberado) return false;
  ApagarLinhas(c, vendaId, hibridoId, kit, linhas);
  return true;
}

bool ExcluirLinhaVenda(int64_t vendaId, int64_t hibridoId, const std::string& hashKit) {
  std::string kit = Trim(hashKit);
  TConexao c;
  TJsonArray linhas = LinhasDaRemocao(c, vendaId, hibridoId, kit);
  if (linhas.Count() == 0) return false;
  ApagarLinhas(c, vendaId, hibridoId, kit, linhas);
  return true;
}

bool AlterarPrecoItem(int64_t vendaId, const std::vector<TItemVendaTela>& itens) {
  if (vendaId == 0) return false;
  std::optional<std::string> resposta = dialogos().PedirTexto(kTitulo, "Informe a Sequencia a ser Alterada");
  if (!resposta) return false;
  const TItemVendaTela& item = itens[static_cast<size_t>(LerSequencia(*resposta, itens.size()) - 1)];
  std::optional<std::string> digitado = dialogos().PedirTexto(kTitulo, "Informe o Novo Valor");
  if (!digitado) return false;

  TConexao c;
  // The whole row is read from the table because the screen's item serves only to find it; the
  // changes are made on this copy and written at the end.
  TJsonObject linha = LerLinha(c, "select * from venda_itens where hibrido_id = :id", {{":id", item.Id}});
  if (linha.Count() == 0) return false;
  double novo = TextoParaFloat(Trim(*digitado));
  double original = linha.F("valor_unitario");
  // Prices closer than half of the fourth decimal place count as equal: from 10.00, a new 10.00004
  // is refused and 10.0001 goes on.
  if (std::fabs(novo - original) < 0.00005) MostrarErroAbortar("Valor Informado Identico valor atual");
  if (novo < 0) MostrarErroAbortar("Valor Informado Invalido");

  // The new price takes the place of all three price fields and the discount is zeroed, so no
  // earlier discount is applied on top of it.
  linha.Put("valor", novo);
  linha.Put("valor_unitario", novo);
  linha.Put("valor_final", novo);
  linha.Put("vl_desconto", 0);
  linha.Put("aliq_desconto", 0);
  linha.Put("promocional", true);
  // Done before the release because the request shows the valor_final of the prepared row.
  PrepararVendaItem(linha);

  tLiberacao l;
  l.Tipo = 0;
  l.Referente = Texto(vendaId);
  l.AdicionarLinha("Tipo", "Ctral + A ", 15);
  l.AdicionarLinha("Produto", linha.S("descricao"), 15);
  l.AdicionarLinha("Codigo Produto", linha.S("produto_id"), 15);
  l.AdicionarLinha("Valor", FormatarTotalizador(original), 15);
  l.AdicionarLinha("Novo Valor", FormatarTotalizador(linha.F("valor_final")), 15);
  l.AdicionarLinha("Quantidade:", FormatarQuantidade(linha.F("quantidade")), 15);
  l.Executar();
  // All changes so far are in memory, so a refusal leaves the stored price as it was.
  if (!l.Liberado) return false;

  // Set after PrepararVendaItem, so the taxable value written is the new price whatever the
  // preparation left there.
  linha.Put("tributavel_valor", novo);
  Atualizar("venda_itens", linha);
  return true;
}

// ------------------------------------------------------------ the header

void GravarClienteVenda(int64_t vendaId, const std::string& escolha) {
  TJsonObject o;
  o.Put("hibrido_id", vendaId);
  // The length of the choice decides the column: "1234567" goes to cliente_codigooff, while
  // "123456" goes to cliente_id as a number. The other column is set to null so that a customer
  // chosen earlier does not remain beside the new one.
  if (escolha.size() > 6) {
    o.Put("cliente_codigooff", escolha);
    o.Put("cliente_id", nullptr);
  } else {
    int64_t id = 0;
    if (TryStrToInt(escolha, id))
      o.Put("cliente_id", id);
    else
      o.Put("cliente_id", escolha);
    o.Put("cliente_codigooff", nullptr);
  }
  Atualizar("vendas", o);
}

bool AlterarCliente(int64_t vendaId, TJsonObject cabecalho) {
  if (vendaId == 0) return false;
  int64_t modalidade = cabecalho.Ler("modalidade_id").AsInteger();
  // Refused before the customer screen opens, so no choice is made in vain.
  if (modalidade == 3 || modalidade == 4)
    MostrarErroAbortar("Cliente não pode ser alterado em conversão de condicional/reserva");
  LimparRetorno();
  dialogos().AbrirModal("TfrmFiltroCliente", TJsonObject().Put("ModoSelecao", true));
  std::string escolha = RetornoEscolhido();
  // Closing the screen without choosing keeps the present customer.
  if (escolha.empty()) return false;
  GravarClienteVenda(vendaId, escolha);
  return true;
}

bool AlterarVendedor(int64_t vendaId) {
  if (vendaId == 0) return false;
  TJsonObject o;
  // EscolherVendedor fills the object with the columns to write; the key is added only once a
  // choice was made.
  if (!EscolherVendedor(o)) return false;
  o.Put("hibrido_id", vendaId);
  Atualizar("vendas", o);
  return true;
}

bool AlterarCPF(int64_t vendaId, const std::string& cpfAtual) {
  if (vendaId == 0) return false;
  std::optional<std::string> resposta = dialogos().PedirTexto(kTitulo, "Informe CPF", cpfAtual);
  // Dismissing this first prompt changes nothing, whereas an empty answer goes on and stores an
  // empty CPF.
  if (!resposta) return false;
  std::string cpf = Trim(*resposta);
  // Asks until the number is valid or the answer is empty; dismissing the repeated prompt counts
  // as empty and also ends the loop.
  while (!cpf.empty() && !ValidarCPFCNPJ(cpf, true))
    cpf = Trim(dialogos().PedirTexto(kTitulo, "Informe CPF Novamente").value_or(""));
  TJsonObject o;
  o.Put("hibrido_id", vendaId);
  o.Put("cpf", cpf);
  Atualizar("vendas", o);
  return true;
}

void GravarDadosAdicionais(int64_t vendaId, const std::string& texto) {
  if (vendaId == 0) return;
  // Holds only the key and the one column to change, so the sale's other columns are not part of
  // the write.
  TJsonObject o;
  o.Put("hibrido_id", vendaId);
  o.Put("dados_adicionais", texto);
  Atualizar("vendas", o);
}
