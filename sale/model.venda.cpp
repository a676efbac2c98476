/*
 * Prices and stores the lines of a sale, imports a server sale as a local draft, and turns a
 * closed sale into a fiscal copy. An added product is looked up by code, narrowed to one match,
 * and then stored either as kit component rows at the kit's price or as a single row that has
 * passed promotion, quantity threshold and stock release. Bulk price rules then work on the rows
 * already in venda_itens and recompute their derived values. Sessao supplies the terminal's
 * settings and carries the dialogs' answers, so those answers must be read before the next lookup
 * or dialog clears them.
 */
#include "model.venda.h"

#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "controller.liberacao.h"
#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.fila.h"
#include "funcoes.h"
#include "model.fiscal.h"
#include "model.produtos.pesquisa.h"
#include "model.selecao.grade.kit.h"
#include "sqlconector.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "wcursos.h"
#include "zub.conexao.h"

// ------------------------------------------------------------ price rules

namespace {

// The conditions the rules append to their statements.
const char* const kLinhasAbertas = " and (status is null  or status = 'rascunho' )";
// The SQL counterpart of IgnoraCampanha: a row takes part in price rules when its flag is 'false',
// blank or null. Null needs a test of its own because a comparison with null is not true in SQL.
const char* const kCampanha =
    " and (ignorar_campanha = 'false' or ignorar_campanha = '' or ignorar_campanha is null)";
// Kit rows keep the price the kit gave them, so the bulk rules and their sums leave them out.
const char* const kSemKit = " and (trim(hash_kit) = '' or hash_kit is null)";
// This piece opens the where clause and the others begin with "and", so it has to come first in a
// condition.
const char* const kDaVenda = " where hibrido_venda_id = :hibrido_venda_id";
const char* const kDoProduto = " and produto_id = :produto_id";

double PrecoUnitario(double valor) { return Arredondar(Sessao ? Sessao->GetCasasDecimaisUnitario() : 2, valor); }

// A bulk price change: the new list price, final price and flags from one
// column of the row, the discount dropped.
std::string TrocaDePreco(const std::string& coluna, const std::string& marca, bool aplicado) {
  std::string v = aplicado ? "'true'" : "'false'";
  // The price is a column name, not a value, so one statement gives each row its own price. Both
  // names are joined into the text and must be column names fixed in the code. vl_desconto and
  // aliq_desconto go to 0 because valor and valor_final become equal.
  return " update venda_itens set \n valor_unitario = " + coluna + " \n, " + marca + " = " + v +
         " \n, promocional = " + v + " \n, valor = " + coluna + " \n, valor_final = " + coluna +
         " \n, aliq_desconto = 0 \n, vl_desconto = 0 \n, vl_produtos = " + coluna + " * quantidade \n";
}

// The rows a bulk price change would change: those not yet at that price
// with that mark. A row already there keeps the values computed when it got
// there, so a scan revises only the rows its rule moves.
std::string PrecoAindaNao(const std::string& coluna, const std::string& marca, bool aplicado) {
  std::string v = aplicado ? "'true'" : "'false'";
  // SQLite's "is not" treats null as an ordinary value, so a row whose price is still null counts
  // as different; with "<>" the test would yield null and the row would be missed. The coalesce
  // calls do the same for the flags and discounts.
  return " and (valor_unitario is not " + coluna + " or valor is not " + coluna + " or valor_final is not " + coluna +
         " or coalesce(" + marca + ", '') <> " + v + " or coalesce(promocional, '') <> " + v +
         " or coalesce(aliq_desconto, 0) <> 0 or coalesce(vl_desconto, 0) <> 0)";
}

// tributavel_valor follows the final price unless the item is taxed in a
// unit of its own with a price of its own.
void AjustarValorTributavel(TJsonObject item) {
  // An item measured in "CX" but taxed in "KG" at 8.00 keeps the 8.00. With equal units, or a
  // taxed price of 0, the taxed price becomes valor_final.
  bool unidadePropria = item.Ler("tributavel_valor").AsNumber() != 0 &&
                        item.Ler("tributavel_unidade").AsString() != item.Ler("medida_descricao").AsString();
  if (!unidadePropria) item.Put("tributavel_valor", item.Ler("valor_final").AsNumber());
}

// The derived values of the rows whose prices a bulk update changed, so that
// totals, receipts and the fiscal document agree with the new prices. The
// taxes themselves stay as item entry left them.
void RecalcularLinhas(TConexao& c, const std::vector<int64_t>& ids) {
  // Only these columns are written back, so whatever else CalcularItem changes in the object is
  // not stored. Each name serves both as column and as parameter, which keeps the assignments and
  // the bound values in step.
  static const char* const kDerivados[] = {"vl_produtos", "sub_total", "vl_custo",  "lucro",
                                           "custo_f",     "subcustof", "lucro_f",   "vl_outras_despesas",
                                           "bc_icms",     "bc_icms_st", "tributavel_valor"};
  for (int64_t id : ids) {
    TSQLQuery& q = c.Query;
    q.Reiniciar();
    // The row is read again because the bulk update has just changed its prices; the calculation
    // has to start from the stored new values.
    q.SQL.Add("select * from venda_itens where hibrido_id = :hibrido_id");
    q.ParamByName("hibrido_id") = id;
    q.Open();
    if (q.IsEmpty()) continue;
    TJsonObject item = c.ResultadoJsonObject();
    CalcularItem(item);
    AjustarValorTributavel(item);

    TSQLQuery& u = c.Query_exec;
    u.Reiniciar();
    std::string atribuicoes;
    for (const char* coluna : kDerivados) {
      atribuicoes += std::string(atribuicoes.empty() ? "" : ", ") + coluna + " = :" + coluna;
      u.ParamByName(coluna) = item.Ler(coluna).AsNumber();
    }
    u.SQL.Add("update venda_itens set " + atribuicoes + " where hibrido_id = :hibrido_id");
    u.ParamByName("hibrido_id") = id;
    u.ExecSQL();
  }
}

// Runs a bulk price change on the rows the condition selects and
// recomputes them, all in one transaction.
void TrocarPrecos(const std::string& atualizacao, const std::string& condicao, int64_t vendaId,
                  const std::string& produtoId = "") {
  TConexao c;
  // The price change and the recomputed values belong together: a return or an exception before
  // Confirmar leaves the transaction unconfirmed, so no row is committed with a new price and old
  // totals.
  TTransacaoSQL transacao(dm->Conector());
  auto vincular = [&](TSQLQuery& q) {
    q.ParamByName("hibrido_venda_id") = vendaId;
    // The parameter exists only in conditions built with kDoProduto. A caller that passes no
    // product must therefore pass a condition without :produto_id, as AplicarValorAlternativoPDV
    // does.
    if (!produtoId.empty()) q.ParamByName("produto_id") = produtoId;
  };
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select hibrido_id from venda_itens " + condicao);
  vincular(q);
  q.Open();
  // The ids are collected before the update because the condition contains PrecoAindaNao: once the
  // update has run, the changed rows no longer match it and could not be found for the
  // recomputation.
  std::vector<int64_t> ids;
  for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName("hibrido_id").AsInteger());
  if (ids.empty()) return;

  TSQLQuery& u = c.Query_exec;
  u.Reiniciar();
  u.SQL.Add(atualizacao).Add(condicao);
  vincular(u);
  u.ExecSQL();
  RecalcularLinhas(c, ids);
  transacao.Confirmar();
}

// Selects the open rows of one product in one sale that price rules may change. The text leaves
// :hibrido_venda_id and :produto_id for the caller to bind.
std::string CondicaoDoProduto() { return std::string(kDaVenda) + kDoProduto + kLinhasAbertas + kCampanha + kSemKit; }

bool IgnoraCampanha(const TJsonObject& item) { return item.Ler("ignorar_campanha").AsBoolean(); }
bool DeKit(const TJsonObject& item) { return !Trim(item.Ler("hash_kit").AsString()).empty(); }

}  // namespace

// Rounds the list price, then looks for a running promotion for the item's price table and the
// session's company. A hit changes valor_final and leaves valor as the list price, so the discount
// stays visible. Items that ignore campaigns or belong to a kit get the rounding only.
void AplicarPromocao(TJsonObject item) {
  item.Put("valor", PrecoUnitario(item.Ler("valor").AsNumber()));
  item.Put("valor_unitario", item.Ler("valor").AsNumber());
  if (!IgnoraCampanha(item) && !DeKit(item)) {
    TConexao c;
    TSQLQuery& q = c.Query;
    q.Reiniciar();
    // The promotion must be active in three places besides its own record: the product entry, the
    // price table and the company. When several match, the entry with the highest pi.id is taken.
    q.SQL.Add("select pi.promocao_id , p.valor , p.fimindeterminado , p.datafim, p.aliquota ")
        .Add("from promocao_itens pi ")
        .Add("     join promocao p")
        .Add("     on p.id = pi.promocao_id")
        .Add("     and p.ativo = 'true' ")
        .Add("     join promocao_tabelas pt")
        .Add("     on pt.promocao_id  = p.id")
        .Add("     and pt.ativo  = 'true' ")
        .Add("     and pt.tabela_id = :tabela_id")
        .Add("     join promocao_empresas pe ")
        .Add("     on pe.promocao_id  = p.id ")
        .Add("     and pe.empresa_id  = :empresa_id")
        .Add("     and pe.ativo = 'true' ")
        .Add("WHERE ")
        .Add("    pi.produto_id  = :produto_id")
        .Add("and pi.ativo = 'true' ")
        // A start written with its time still starts on its day.
        .Add("and substr(p.datainicio, 1, 10)  <= :hoje")
        .Add("order by pi.id desc ")
        .Add("limit 1 ");
    q.ParamByName("tabela_id") = item.Ler("tabela_id").AsString();
    q.ParamByName("empresa_id") = static_cast<int64_t>(Sessao ? Sessao->GetEmpresaId() : 0);
    q.ParamByName("produto_id") = item.Ler("produto_id").AsString();
    // Year, month and day in this order, zero-padded, make text comparison agree with date order,
    // which the condition on datainicio relies on.
    q.ParamByName("hoje") = FormatDateTime("yyyy-mm-dd", Date());
    q.Open();
    if (!q.IsEmpty()) {
      TJsonObject promocao = c.ResultadoJsonObject();
      // DateOf drops the time of day, so a promotion still holds throughout its last day. An
      // open-ended promotion is accepted without reading datafim, since the second test is then
      // skipped.
      bool valida = promocao.Ler("fimindeterminado").AsString() == "true" ||
                    DateOf(TextoParaDataHora(promocao.Ler("datafim").AsString(), true)) >= Date();
      if (valida) {
        item.Put("promocao_id", promocao.Ler("promocao_id").AsInteger());
        double preco = promocao.Ler("valor").AsNumber();
        double final = item.Ler("valor_final").AsNumber();
        // A fixed price wins over the percentage. With a list price of 50.00 and a promotion valor
        // of 39.90, valor_final becomes 39.90 and vl_desconto 10.10, whatever the aliquota; the
        // percentage counts only when valor is 0 or less.
        final = preco > 0 ? preco : final - CalcularPercentual(final, promocao.Ler("aliquota").AsNumber());
        item.Put("valor_final", final);
        item.Put("vl_desconto", item.Ler("valor").AsNumber() - final);
        item.Put("promocional", true);
      }
    }
  }
  item.Put("valor", PrecoUnitario(item.Ler("valor").AsNumber()));
  item.Put("valor_unitario", item.Ler("valor").AsNumber());
}

// Switches an item to its quantity price when the sale reaches the threshold. With a threshold of
// 10, 4 units already stored and 6 being added, 4 + 6 reaches it. The item must already carry
// quantidade and hibrido_venda_id. Only this item changes here; AplicarPrecoAcimaDe brings the
// stored rows along later.
void VerificarPrecoAcimaDe(TJsonObject item) {
  double limite = item.Ler("quantidade_acima_de").AsInteger();
  // Without a price above the threshold there is nothing to switch to.
  if (limite == 0 || item.Ler("valor_acima_de").AsNumber() <= 0) return;
  if (IgnoraCampanha(item) || DeKit(item)) return;
  double quantidade = item.Ler("quantidade").AsNumber();
  bool atingido = quantidade >= limite;
  // The stored rows are summed only when the item does not reach the threshold by its own
  // quantity.
  if (!atingido) {
    TConexao c;
    TSQLQuery& q = c.Query;
    q.Reiniciar();
    q.SQL.Add("select sum(coalesce(quantidade,0)) total from venda_itens" + CondicaoDoProduto());
    q.ParamByName("hibrido_venda_id") = item.Ler("hibrido_venda_id").AsString();
    q.ParamByName("produto_id") = item.Ler("produto_id").AsString();
    q.Open();
    // A sum without "group by" returns one row even when nothing matches, so the field can be read
    // without testing for an empty result.
    atingido = q.FieldByName("total").AsFloat() + quantidade >= limite;
  }
  if (!atingido) return;
  double preco = item.Ler("valor_acima_de").AsNumber();
  item.Put("valor_unitario", preco);
  item.Put("valor", preco);
  item.Put("valor_final", preco);
  // AdicionarProdutoComum reads this mark after the row is stored to decide whether the product's
  // other rows must change too.
  item.Put("aplicado_acima_de", true);
  item.Put("promocional", true);
}

// Gives the quantity price to the open rows of the item's product. Rows without such a price are
// left out, since the update would set them to 0 or null, and rows already at it are not touched.
void AplicarPrecoAcimaDe(TJsonObject item) {
  TrocarPrecos(TrocaDePreco("valor_acima_de", "aplicado_acima_de", true),
               CondicaoDoProduto() + " and valor_acima_de > 0" + PrecoAindaNao("valor_acima_de", "aplicado_acima_de", true),
               item.Ler("hibrido_venda_id").AsInteger(), item.Ler("produto_id").AsString());
}

// The way back from AplicarPrecoAcimaDe: when the product's remaining quantity falls below the
// threshold, the marked rows return to valor_acima_de_default, the table price stored with the row
// at entry.
void RevisarPrecoAcimaDe(int64_t vendaId, const std::string& produtoId) {
  TJsonObject grupo;
  {
    // The block ends the use of this connection before TrocarPrecos creates its own and opens a
    // transaction.
    TConexao c;
    TSQLQuery& q = c.Query;
    q.Reiniciar();
    q.SQL.Add("select sum(coalesce(quantidade,0)) total, ")
        .Add(" quantidade_acima_de ")
        .Add(" from venda_itens")
        .Add(kDaVenda)
        .Add(kDoProduto)
        .Add(kLinhasAbertas)
        .Add(kCampanha)
        .Add(kSemKit)
        .Add(" group by quantidade_acima_de ");
    q.ParamByName("hibrido_venda_id") = vendaId;
    q.ParamByName("produto_id") = produtoId;
    GravarLog(q.SQL.Text() + " -- venda " + std::to_string(vendaId) + ", produto " + produtoId, "sqlAcima");
    q.Open();
    grupo = c.ResultadoJsonObject();
  }
  double total = grupo.Ler("total").AsNumber();
  // Both sides are compared as whole numbers. With a threshold of 10, a total of 9.5 counts as 9
  // and the price goes back, while 10.4 counts as 10 and the price stays. A total of 0 means no
  // row is left to revise.
  if (!(total > 0 && std::trunc(total) < std::trunc(grupo.Ler("quantidade_acima_de").AsNumber()))) return;
  // Only the rows the rule itself changed go back: a promotion or a released
  // price on another row stays.
  TrocarPrecos(TrocaDePreco("valor_acima_de_default", "aplicado_acima_de", false),
               CondicaoDoProduto() + " and aplicado_acima_de = 'true' and valor_acima_de_default > 0" +
                   PrecoAindaNao("valor_acima_de_default", "aplicado_acima_de", false),
               vendaId, produtoId);
}

// A sale-wide rule that covers all products together. With revisao false it can only apply the
// alternative price, and with revisao true it can only take it back; when the threshold and the
// direction do not agree, nothing changes. So the caller chooses the direction: false after an
// addition, true when the rows have to be checked again.
void AplicarValorAlternativoPDV(int64_t vendaId, bool revisao) {
  double porValor = Sessao ? Sessao->Ler(Sessao->AcimaDeValor) : 0;
  int porQuantidade = Sessao ? Sessao->Ler(Sessao->AcimaDeQuantidade) : 0;
  if (porValor <= 0 && porQuantidade <= 0) return;  // the terminal has no threshold

  TJsonObject somas;
  {
    TConexao c;
    TSQLQuery& q = c.Query;
    q.Reiniciar();
    // The value is summed at the alternative price, not at the price in force. The result is
    // therefore the same before and after the rule is applied, and applying it cannot push the
    // sale back under its own threshold.
    q.SQL.Add("select sum(quantidade) tquantidade, ")
        .Add(" sum(pdv_valor_alternativo*quantidade) tvalor ")
        .Add(" from venda_itens ")
        .Add(kDaVenda)
        .Add(kLinhasAbertas)
        .Add(kCampanha)
        .Add(kSemKit);
    q.ParamByName("hibrido_venda_id") = vendaId;
    q.Open();
    somas = c.ResultadoJsonObject();
  }
  double quantidade = somas.Ler("tquantidade").AsNumber();
  if (quantidade == 0) return;
  // A value threshold takes precedence, and the quantity one is then not looked at. With 100.00 as
  // the value threshold, 3 units at an alternative price of 30.00 give 90.00, which is not enough
  // however low the quantity setting is.
  bool atingido = porValor > 0 ? ParaCurrency(somas.Ler("tvalor").AsNumber()) >= ParaCurrency(porValor)
                               : std::trunc(quantidade) >= porQuantidade;
  std::string condicao = std::string(kDaVenda) + kLinhasAbertas + kCampanha + kSemKit;
  if (atingido && !revisao) {
    // A row without an alternative price keeps its price.
    TrocarPrecos(TrocaDePreco("pdv_valor_alternativo", "pdv_alternativo_aplicado", true),
                 condicao + " and pdv_valor_alternativo > 0" +
                     PrecoAindaNao("pdv_valor_alternativo", "pdv_alternativo_aplicado", true),
                 vendaId);
  } else if (!atingido && revisao) {
    // The mark limits the return to rows this rule changed, so a row that got its price from a
    // promotion or a release keeps it.
    TrocarPrecos(TrocaDePreco("pdv_valor_alternativo_default", "pdv_alternativo_aplicado", false),
                 condicao + " and pdv_alternativo_aplicado = 'true' and pdv_valor_alternativo_default > 0" +
                     PrecoAindaNao("pdv_valor_alternativo_default", "pdv_alternativo_aplicado", false),
                 vendaId);
  }
}

// Recomputes discount, product total, cost and profit of every row of the sale from its stored
// prices, whatever the row's status or origin. Unlike the bulk rules it does not skip kit rows or
// rows that ignore campaigns.
void RecalcularItens(int64_t vendaId) {
  TConexao c;
  TTransacaoSQL transacao(dm->Conector());
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select hibrido_id, quantidade, valor, valor_final, custo_unitario from venda_itens")
      .Add(kDaVenda);
  q.ParamByName("hibrido_venda_id") = vendaId;
  q.Open();
  TJsonArray linhas = TConexao::DataSetParaJsonArray(q);
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i);
    double quantidade = l.Ler("quantidade").AsNumber();
    double final = l.Ler("valor_final").AsNumber();
    double valor = l.Ler("valor").AsNumber();
    TSQLQuery& u = c.Query_exec;
    u.Reiniciar();
    std::string atribuicoes;
    // For 2 units with valor 10 and valor_final 12, valor rises to 12 and the discount is cleared.
    // With valor_final 8 the discount is (10 - 8) * 2 = 4 for the whole row. When both are equal,
    // the discount columns are left as they are.
    if (final > valor) {  // a final price above the list price raises the list price
      valor = final;
      atribuicoes = "valor = :valor, valor_unitario = :valor, aliq_desconto = 0, vl_desconto = 0, ";
    } else if (final < valor) {
      atribuicoes = "vl_desconto = :vl_desconto, aliq_desconto = :aliq_desconto, ";
      u.ParamByName("vl_desconto") = Arredondar(-1, (valor - final) * quantidade);
      u.ParamByName("aliq_desconto") = 100 - CalcularAliquota(final, valor);
    }
    double produtos = Arredondar(-1, quantidade * final);
    double custo = Arredondar(-1, l.Ler("custo_unitario").AsNumber() * quantidade);
    u.SQL.Add("update venda_itens set " + atribuicoes +
              "vl_produtos = :vl_produtos, vl_custo = :vl_custo, lucro = :lucro, tributavel_valor = :valor "
              "where hibrido_id = :hibrido_id");
    // Bound in every case, because tributavel_valor uses :valor even when no price assignment was
    // added above.
    u.ParamByName("valor") = valor;
    u.ParamByName("vl_produtos") = produtos;
    u.ParamByName("vl_custo") = custo;
    u.ParamByName("lucro") = Arredondar(-1, produtos - custo);
    u.ParamByName("hibrido_id") = l.Ler("hibrido_id").AsInteger();
    u.ExecSQL();
  }
  transacao.Confirmar();
}



// ------------------------------------------------------- adding a product

namespace {

const char* const kRodapeSelecao = "Registro(s) Encontrado(s): ";

std::string Q(const std::string& v) { return QuotedStr(v); }
std::string Q(int64_t v) { return QuotedStr(std::to_string(v)); }

// Reads a flag through its text, so " True " counts as true, while a blank or "1" does not.
bool TextoVerdadeiro(const TJsonValor& v) { return SameText(Trim(v.AsString()), "true"); }

// Any layout name other than "balcao" counts as checkout, including one added later.
bool LayoutCheckout() { return Sessao->GetLayout() != "balcao"; }

// The product lookup of MontarSQLProdutoVenda, run; no rows when it could
// not be built (its message was shown).
TJsonArray AbrirProdutos(TConexao& c, const std::string& codigo, const std::string& armazenamento,
                         const std::string& tabela, const std::string& grade = "", bool porId = false) {
  // The rows are copied into an array, so the caller can use c.Query again while it still holds
  // the products found.
  if (!MontarSQLProdutoVenda(c.Query, codigo, armazenamento, tabela, grade, porId)) return TJsonArray();
  c.Query.Open();
  return TConexao::DataSetParaJsonArray(c.Query);
}

std::string RetornoId() { return Trim(Sessao->Ler(Sessao->RetornoId)); }
std::string RetornoComplemento() { return Trim(Sessao->Ler(Sessao->RetornoComplemento)); }
// Both fields are cleared under one lock, so that the next dialog starts without an answer left by
// the one before.
void LimparRetorno() {
  std::lock_guard l(Sessao->Trava());
  Sessao->RetornoId.clear();
  Sessao->RetornoComplemento.clear();
}

// The keys every row of the sale gets, whatever product it holds.
void DefinirLinhaVenda(TJsonObject& item, int64_t vendaId, double quantidade) {
  // These keys overwrite whatever the product lookup brought. Status "rascunho" matters beyond
  // display: it is one of the states kLinhasAbertas selects, so the price rules can find the row.
  // For a sale not yet written the id is provisional, and GravarLinhas replaces it.
  item.Put("quantidade", quantidade);
  item.Put("esperado", 0);
  item.Put("hibrido_venda_id", vendaId);
  item.Put("status", "rascunho");
  item.Put("pdv_id", Sessao->GetPdvId());
  item.Put("armazenamento_id", Sessao->GetArmazenamentoId());
  if (LayoutCheckout()) item.Put("entrega", Sessao->GetGerarControleEntrega());
}

// Stops the addition at the first failed check, and looks only at the first row, the one the
// caller goes on to sell. The empty list is tested first because the other checks read that row.
void ConferirProduto(TJsonArray& produtos) {
  if (produtos.Count() == 0) MostrarErroAbortar("Produto Invalido");
  TJsonObject p = produtos.O(0);
  if (p.F("valor") == 0) MostrarErroAbortar("produto sem preco definido");
  if (p.S("ativo") == "false") MostrarErroAbortar("produto esta inativo");
  if (TamanhoUtf8(p.S("medida_descricao")) < 2) MostrarErroAbortar("Unidade Medida informada Invalida");
}

bool PrecisaLiberarSaldo(TJsonObject& item) {
  double vendido = item.F("quantidade"), saldo = item.F("saldo_gerencial");
  // Both quantities are rounded to 2 places first, so 1.001 sold against a stock of 1 compares as
  // equal and asks for no release. The session setting turns the check off altogether.
  return Arredondar(2, vendido) > Arredondar(2, saldo) && !Sessao->GetVendaSemEstoque();
}

// Supervisor release of a sale beyond the stock; false when refused.
bool LiberarSemSaldo(TJsonObject& item, int64_t vendaId) {
  if (!PrecisaLiberarSaldo(item)) return true;
  double vendido = item.F("quantidade"), saldo = item.F("saldo_gerencial");
  tLiberacao l;
  l.Tipo = 6;
  // The release is recorded against the sale's number, so the sale must already have one;
  // AdicionarProdutoComum writes a pending header first when a release is needed.
  l.Referente = std::to_string(vendaId);
  l.AdicionarLinha("Tipo", l.GetDescricaoTipo(), 10);
  l.AdicionarLinha("Produto", item.S("descricao"), 15);
  l.AdicionarLinha("Valor", FormatFloat(Sessao->GetMascaraTotalizador(false), item.F("valor_unitario")), 15);
  l.AdicionarLinhaEmBranco();
  l.AdicionarLinha("Vendido", FormatFloat(Sessao->GetMascaraQuantidade(), vendido), 15);
  l.AdicionarLinha("Saldo", FormatFloat(Sessao->GetMascaraQuantidade(), saldo), 15);
  l.Executar();
  // Set while Executar runs, so it has to be read after that call; false makes the caller give up
  // the item before anything of it is stored.
  return l.Liberado;
}

// Writes the rows (and a pending sale's header first) in one transaction.
// itemId > 0 overwrites that row with the single item given.
void GravarLinhas(std::vector<TJsonObject>& linhas, TVendaDestino& destino, int64_t itemId) {
  ComTransacao(dm->Conector(), [&] {
    int64_t venda = destino.VendaId;
    // The header is written inside the same transaction as the rows, so a sale does not come into
    // being without its first item.
    if (destino.Pendente()) venda = destino.GravarVenda();
    TConexao c;
    for (TJsonObject& linha : linhas) {
      // The rows were prepared with the id known at that time, which for a pending sale is not the
      // one just written.
      linha.Put("hibrido_venda_id", venda);
      if (itemId == 0) {
        c.Inserir("venda_itens", linha);
      } else {
        linha.Put("hibrido_id", itemId);
        c.Atualizar("venda_itens", linha);
      }
    }
    // Assigned last: if a row fails with an exception, this function has not yet marked the
    // destination as written, and a later attempt still sees it as before.
    destino.VendaId = venda;
  });
}

// One component of a kit as one price table sells it. Quantidade is the amount in a single kit
// unit, Valor its price inside the kit, and a GradeamentoId of 1 or more means that a variant has
// to be chosen.
struct TComponenteKit {
  std::string ProdutoId;
  std::string Descricao;
  std::string Unidade;
  std::string Marca;
  int64_t GradeamentoId = 0;
  double Quantidade = 0;
  double Valor = 0;
};

std::vector<TComponenteKit> ComponentesKit(TConexao& c, const std::string& kitId, int tabela) {
  c.Query.Close();
  c.Query.SQL.Clear();
  // A component without a price in this table drops out through the inner join, while a missing
  // unit or brand only leaves its text blank. The grouping folds the variants of a product, which
  // share id and description, into one component; gradeamento_id then comes from one row of the
  // group and tells only whether there are variants.
  c.Query.SQL.Add("select pk.quantidade , pkt.tabela_id , pkt.valor  , pk.produto_id, ")
      .Add(" p.gradeamento_id, p.descricao, ")
      .Add(" pu.un n_unidade , pm.descricao n_marca ")
      .Add("from produtos_kits pk ")
      .Add("join produtos_kits_tabela pkt")
      .Add("on pkt.produto_kit_id  = pk.id")
      .Add("join produtos p ")
      .Add("on p.id = pk.produto_id ")
      .Add("left join produtos_unidades pu")
      .Add("on pu.id = p.unidade_id ")
      .Add("left join produtos_marcas pm ")
      .Add("on pm.id = p.marca_id")
      .Add("where")
      .Add("   pk.produto_kit_id  = " + Q(kitId))
      .Add("and pkt.tabela_id  = " + Q(tabela))
      .Add("group by pk.quantidade , pkt.tabela_id , pkt.valor , pk.produto_id , p.descricao ")
      .Add(" , pu.un, pm.descricao ");
  c.Query.Open();
  std::vector<TComponenteKit> r;
  for (c.Query.First(); !c.Query.Eof(); c.Query.Next()) {
    TComponenteKit k;
    k.ProdutoId = c.Query.FieldByName("produto_id").AsString();
    k.Descricao = c.Query.FieldByName("descricao").AsString();
    k.Unidade = c.Query.FieldByName("n_unidade").AsString();
    k.Marca = c.Query.FieldByName("n_marca").AsString();
    k.GradeamentoId = c.Query.FieldByName("gradeamento_id").AsInteger();
    k.Quantidade = c.Query.FieldByName("quantidade").AsFloat();
    k.Valor = c.Query.FieldByName("valor").AsFloat();
    r.push_back(std::move(k));
  }
  return r;
}

// One component row of a kit unit: the component's product at the kit's
// price, marked as promotional so that no price rule touches it.
TJsonObject LinhaComponente(TConexao& c, const std::string& produtoId, int64_t grade, const std::string& armazenamento,
                            int tabela, const std::string& codigoKit, const std::string& hash, double quantidade,
                            double valor, int64_t vendaId) {
  // The lookup goes by product id, so a component's number cannot match the barcode of another
  // product. The grade narrows it to the chosen variant, and is left blank when there is none.
  TJsonArray produtos =
      AbrirProdutos(c, produtoId, armazenamento, std::to_string(tabela), grade >= 1 ? std::to_string(grade) : "", true);
  // A component is sold at the kit's price, whatever its own price, state or
  // unit: only one missing from the table refuses the kit.
  if (produtos.Count() == 0) MostrarErroAbortar("Produto Invalido");
  TJsonObject item = produtos.O(0);
  item.Put("descricao_adicional", "Kit(" + codigoKit + ")");
  item.Put("hash_kit", hash);
  DefinirLinhaVenda(item, vendaId, quantidade);
  double preco = Arredondar(Sessao->GetCasasDecimaisUnitario(), valor);
  item.Put("valor", preco);
  item.Put("valor_unitario", preco);
  item.Put("valor_final", preco);
  item.Put("promocional", true);
  // Comes after quantity and prices are in place, because the amounts and taxes of the row are
  // computed from them.
  PrepararVendaItem(item);
  return item;
}

// The kit's grade form: one row per component and kit unit; confirmed, it
// gives the rows back with the variant chosen for each component. Each row
// also carries the component's quantity in the kit.
std::optional<TJsonArray> EscolherGradesKit(const std::vector<TComponenteKit>& componentes, int unidades) {
  TJsonArray lista;
  for (int k = 1; k <= unidades; ++k) {
    // One hash per kit unit ties its components together. Selling 3 kits of 2 components gives 6
    // rows with 3 different hashes, so each unit can be told apart later.
    std::string hash = GerarGUID();
    for (const TComponenteKit& comp : componentes) {
      TJsonObject componente;
      componente.Put("produto_id", StrToIntDef(comp.ProdutoId, 0));
      componente.Put("descricao", comp.Descricao);
      componente.Put("n_unidade", comp.Unidade);
      componente.Put("n_marca", comp.Marca);
      componente.Put("gradeamento_id", comp.GradeamentoId);
      TJsonObject linha = AdicionarLinhaKit(lista, k, hash, componente, comp.Valor);
      // The returned row is the one inside lista, so this key travels through the form and is read
      // again by AdicionarKit.
      linha.Put("quantidade", comp.Quantidade);
    }
  }
  // No value means that the operator did not confirm, which the caller must tell apart from a
  // confirmed list.
  if (!SelecionarGradesKit(lista)) return std::nullopt;
  return lista;
}

// Stores a kit as component rows, without a row for the kit itself. One component with variants is
// enough to send all components through the grade form; otherwise the rows are built directly.
// Both ways end in LinhaComponente, so prices and marks are set in the same manner.
bool AdicionarKit(TConexao& c, TJsonObject& kit, const std::string& codigo, TVendaDestino& destino,
                  const std::string& armazenamento, int tabela, double quantidade) {
  std::vector<TComponenteKit> componentes = ComponentesKit(c, kit.S("produto_id"), tabela);
  bool comGrade = false;
  for (const auto& comp : componentes) comGrade = comGrade || comp.GradeamentoId >= 1;
  // Only whole kits are sold: a quantity of 2.5 gives 2 units, and 0.5 gives none.
  int unidades = static_cast<int>(std::trunc(quantidade));
  std::vector<TJsonObject> linhas;
  if (comGrade) {
    std::optional<TJsonArray> escolhidas = EscolherGradesKit(componentes, unidades);
    if (!escolhidas) return false;
    for (int i = 0; i < escolhidas->Count(); ++i) {
      TJsonObject r = escolhidas->O(i);
      linhas.push_back(LinhaComponente(c, r.S("produto_id"), r.I("gradeamento_id"), armazenamento, tabela, codigo,
                                       r.S("hash_kit"), r.F("quantidade"), r.F("valor"), destino.VendaId));
    }
  } else {
    for (int k = 1; k <= unidades; ++k) {
      std::string hash = GerarGUID();
      for (const TComponenteKit& comp : componentes)
        linhas.push_back(LinhaComponente(c, comp.ProdutoId, 0, armazenamento, tabela, codigo, hash, comp.Quantidade,
                                         comp.Valor, destino.VendaId));
    }
  }
  // Empty when the quantity holds no whole unit or the kit has no component priced in this table.
  // Returning here keeps a pending header from being written without items.
  if (linhas.empty()) return false;
  GravarLinhas(linhas, destino, 0);
  return true;
}

// The order of the steps matters: the promotion sets the prices, the prices turn a total into a
// quantity, and the quantity decides on threshold and stock release. Only then are the derived
// values computed and the row stored. The bulk rules come last because they read and change stored
// rows.
bool AdicionarProdutoComum(TJsonObject& item, TVendaDestino& destino, bool porTotal, int64_t itemId,
                           double quantidade) {
  bool alternativo = Sessao->CarregarAcimaDe();
  if (alternativo) {
    TConexao c;
    c.Query.SQL.Add("select * from produtos_preco_venda ")
        .Add(" where produto_id = " + Q(item.S("produto_id")) + " and tabela_id =" +
             Q(Sessao->Ler(Sessao->AcimaDeTabelaId)));
    c.Query.Open();
    // A product without a price in the alternative table gets 0, and the bulk rule's "> 0"
    // condition later leaves such a row at its present price.
    item.Put("pdv_valor_alternativo", c.Query.IsEmpty() ? 0.0 : c.Query.FieldByName("valor").AsFloat());
  }
  item.Put("promocional", false);
  bool campanha = !TextoVerdadeiro(item.Ler("ignorar_campanha")) && Trim(item.Ler("hash_kit").AsString()).empty();
  if (campanha) AplicarPromocao(item);
  // With porTotal the number typed is an amount of money: 20.00 at a unit price of 5.00 becomes a
  // quantity of 4. A price of 0 leaves the number as it is and avoids a division by zero.
  if (porTotal && item.F("valor_unitario") != 0) quantidade = quantidade / item.F("valor_unitario");
  item.Put("descricao_adicional", "");
  DefinirLinhaVenda(item, destino.VendaId, quantidade);
  // Needs the quantity and sale id that DefinirLinhaVenda has just put into the item.
  if (Trim(item.Ler("hash_kit").AsString()).empty()) VerificarPrecoAcimaDe(item);
  if (PrecisaLiberarSaldo(item) && destino.Pendente()) {
    // The release names the sale it is for: a draft still held back for its
    // first item is written now.
    destino.VendaId = destino.GravarVenda();
    // The item still holds the id from before the header was written.
    item.Put("hibrido_venda_id", destino.VendaId);
  }
  if (!LiberarSemSaldo(item, destino.VendaId)) return false;
  PrepararVendaItem(item);
  std::vector<TJsonObject> linhas{item};
  GravarLinhas(linhas, destino, itemId);
  // The new row is now part of the sums, and destino.VendaId is known even for a sale that was
  // pending. Products outside campaigns and kit rows start no bulk change.
  if (campanha) {
    if (TextoVerdadeiro(item.Ler("aplicado_acima_de"))) AplicarPrecoAcimaDe(item);
    if (alternativo) AplicarValorAlternativoPDV(destino.VendaId, false);
  }
  return true;
}

// Remembers for the whole process that the indexes exist. Two threads may both find it false,
// which does no harm because each statement uses "if not exists".
std::atomic<bool> indicesPreparados{false};

}  // namespace

void PrepararIndicesVenda() {
  if (indicesPreparados) return;
  TConexao c;
  bool ok = true;
  // The call stands before "&& ok", so a failed index does not stop the remaining ones from being
  // created. One failure leaves the flag false, and the next addition tries again.
  for (const char* sql : {"create index if not exists IDX_venda_produtos_gtin on produtos(gtin)",
                          "create index if not exists IDX_venda_produtos_gtin_interno on produtos(gtin_interno)",
                          "create index if not exists IDX_venda_produtos_gtin_grade on produtos(gtin_grade)",
                          "create index if not exists IDX_venda_lista_ncm on lista_ncm(ncm)",
                          "create index if not exists IDX_venda_itens_venda on venda_itens(hibrido_venda_id)"})
    ok = c.ExecutaSQL(sql, "PrepararIndicesVenda") && ok;
  indicesPreparados = ok;
}

// Writes the product lookup into q without opening it, and returns false, with a message, when the
// price table is not a usable number. The caller opens q only on true.
bool MontarSQLProdutoVenda(TSQLQuery& q, const std::string& codigo, const std::string& armazenamentoId,
                           const std::string& tabelaId, const std::string& gradeId, bool porId) {
  {
    std::lock_guard l(Sessao->Trava());
    // The variant handed back by a dialog serves one lookup only. Callers pass
    // RetornoComplemento() as a copy made before this line runs, so their grade still reaches the
    // query while the next product starts without it.
    Sessao->RetornoComplemento.clear();
  }
  int64_t tabela = 0;
  if (!TryStrToInt(Trim(tabelaId), tabela) || tabela == 0) {
    dialogos().Informacao("tabela de preço não informada");
    return false;
  }
  q.Reiniciar();
  TLinhasSQL& sql = q.SQL;
  // Many aliases are the item keys that later steps read. The table price feeds valor,
  // valor_unitario and valor_final, and also the two default columns from which the bulk rules
  // restore a price. In SQLite, "cross join" keeps the written table order, so the product is
  // found first and its price after it.
  sql.Add("select")
      .Add("  p.id produto_id, p.descricao, p.tipo_produto, p.gtin, p.referencia, p.ativo,")
      .Add("  p.cest, p.pesobruto, p.pesoliquido, p.gtin_grade,")
      .Add("  p.ncm_id ncm, p.origemmercadoria origem_mercadoria,")
      .Add("  sg.descricao n_subgrupo, pg.descricao n_grupo, pm.descricao n_marca,")
      .Add("  pc.descricao n_colecao, ncm.descricao n_ncm,")
      .Add("  pu.un medida_descricao, pu.id unidade_medida_id,")
      .Add("  p.saldo_disponivel saldo_gerencial,")
      .Add("  COALESCE(p.ignorar_campanhas, 'false') ignorar_campanha,")
      .Add("  ppv.valor, ppv.valor valor_unitario, ppv.valor valor_final,")
      .Add("  tp.descricao n_tabela, tp.id tabela_id,")
      .Add("  ppv.acima_de quantidade_acima_de, ppv.valor_acima valor_acima_de,")
      .Add("  ppv.valor valor_acima_de_default, ppv.valor pdv_valor_alternativo_default,")
      .Add("  p.gradeamento_id, p.gradeamento_id grade_id,")
      .Add("  p.preco_custo_g custo_unitario,")
      .Add("  0 pdv_valor_alternativo, 'false' pdv_alternativo_aplicado,")
      .Add("  pgi.descricao n_grade_1, pgi2.descricao n_grade_2")
      .Add("from produtos p")  // the code picks the product: the price table comes after it
      .Add("  cross join produtos_preco_venda ppv on ppv.produto_id = p.id and ppv.tabela_id = :tabela");
  // Adds further joins, so it must stand between the from clause and the where clause.
  JuntarDescricoesProduto(sql);
  sql.Add("where")
      .Add("     1 = 1");
  // The code as typed or scanned is a bound value, whatever bytes it holds.
  if (porId) {
    sql.Add("and p.id = :codigo");
  } else {
    sql.Add("and ( ");
    // A short code such as "1234" may be a product id or a barcode, so both are tried. From 9
    // characters on, as with a 13-digit barcode, only the barcode columns are searched.
    if (TamanhoUtf8(codigo) < 9) sql.Add("p.id = :codigo or ");
    sql.Add(" p.gtin = :codigo or p.gtin_interno = :codigo or p.gtin_grade = :codigo )");
  }
  q.ParamByName("codigo") = codigo;
  q.ParamByName("tabela") = tabela;
  int64_t grade = 0;
  // Limits the result to one variant. Text that is not a positive number adds no condition, and a
  // product with variants may then return several rows.
  if (TryStrToInt(Trim(gradeId), grade) && grade > 0) {
    sql.Add(" and p.gradeamento_id = :grade");
    q.ParamByName("grade") = grade;
  }
  // Sorts by the second column of the select, the description; a column inserted before it would
  // change the order.
  sql.Add("order by 2");
  return true;
}

// Completes an item before it is written: rate defaults, computed amounts, tax rules and the taxed
// unit. Prices and quantity must already be final. The steps build on each other, with freight
// taken from the product total that CalcularItem leaves.
void PrepararVendaItem(TJsonObject& item) {
  DefinirPadraoValor(item, "aliq_desconto", 0);
  DefinirPadraoValor(item, "aliq_outras_despesas", 0);
  CalcularItem(item);
  for (const char* chave : {"lote_id", "inflote", "chave_nfe", "drawback", "reg_exportacao", "num_fatura"})
    DefinirPadraoTexto(item, chave, "");
  DefinirPadraoBooleano(item, "defaultvalue", true);
  DefinirPadraoBooleano(item, "show_desconto", true);
  // A product total of 200.00 with an aliq_frete of 5 gives a freight of 10.00.
  item.Put("vl_frete", Arredondar(-1, item.F("vl_produtos") * item.F("aliq_frete") / 100));
  AplicarRegraTributacao(item);
  ZerarTributosItem(item);
  if (item.F("tributavel_quantidade") == 0)
    item.Put("tributavel_quantidade", ArredondarQuantidade(-1, item.F("quantidade")));
  // Has to precede the next test: a unit filled in here equals medida_descricao, so the taxed
  // price then follows valor_final. The rule is the one AjustarValorTributavel applies after bulk
  // changes.
  DefinirPadraoTexto(item, "tributavel_unidade", item.S("medida_descricao"));
  if (!(item.F("tributavel_valor") != 0 && item.S("tributavel_unidade") != item.S("medida_descricao")))
    item.Put("tributavel_valor", item.F("valor_final"));
  DefinirPadraoTexto(item, "tributavel_gtin", item.S("gtin"));
}

// Prepares and inserts one item as given. It applies no price rule and asks for no release, so the
// item must already carry its sale id, quantity and prices.
void InserirVendaItem(TJsonObject item) {
  PrepararVendaItem(item);
  TConexao c;
  c.Inserir("venda_itens", item);
}

// Shows the matches and reports whether one was picked. The choice itself stays in Sessao, where
// the caller reads the product id and the variant. The dialog gets a reduced copy with rounded
// prices, so the caller's rows remain unchanged.
bool EscolherProdutoVenda(TJsonArray produtos) {
  TJsonArray lista;
  for (int i = 0; i < produtos.Count(); ++i) {
    TJsonObject p = produtos.O(i);
    TJsonObject r = lista.AddObject();
    for (const char* chave : {"produto_id", "descricao", "gradeamento_id", "n_marca", "saldo_gerencial",
                              "medida_descricao", "n_grade_1", "n_grade_2"})
      r.Put(chave, p.Ler(chave));
    r.Put("valor", Arredondar(Sessao->GetCasasDecimaisUnitario(), p.F("valor")));
  }
  LimparRetorno();
  dialogos().AbrirModal(kTelaSelecaoProduto, TJsonObject().Put("itens", lista).Put(
                                                 "status", kRodapeSelecao + std::to_string(lista.Count())));
  return !RetornoId().empty();
}

bool AdicionarProdutoVenda(const std::string& codigo, int64_t vendaId, bool porTotal, int tabelaId,
                           int64_t itemId, double quantidade) {
  TVendaDestino destino;
  destino.VendaId = vendaId;
  return AdicionarProdutoVenda(codigo, destino, porTotal, tabelaId, itemId, quantidade);
}

// Resolves price table and stock location, finds the product and passes it on as a kit or as a
// common product. False means that the operator gave up, a release was refused or a kit produced
// no rows; invalid data leaves through MostrarErroAbortar instead.
bool AdicionarProdutoVenda(const std::string& codigo, TVendaDestino& destino, bool porTotal, int tabelaId,
                           int64_t itemId, double quantidade) {
  PrepararIndicesVenda();
  TConexao c;
  int tabelaVenda = destino.TabelaId, armazenamento = destino.ArmazenamentoId;
  // A pending sale has no row in vendas yet, so its table and location come from destino; a stored
  // sale is asked for its own.
  if (!destino.Pendente()) {
    c.Query.SQL.Add("select")
        .Add("COALESCE(v.tabela_id,0) AS tabela_preco_id,")
        .Add("COALESCE(v.armazenamento_id,0) AS armazenamento_id")
        .Add("from vendas v")
        .Add("where v.hibrido_id = " + Q(destino.VendaId));
    c.Query.Open();
    if (c.Query.IsEmpty()) MostrarErroAbortar("Venda Invalida");
    tabelaVenda = static_cast<int>(c.Query.FieldByName("tabela_preco_id").AsInteger());
    armazenamento = static_cast<int>(c.Query.FieldByName("armazenamento_id").AsInteger());
  }
  // The value -1 stands for the sale's own table. Any other number replaces it for this item, and
  // 0 is refused below.
  int tabela = tabelaId == -1 ? tabelaVenda : tabelaId;
  if (tabela == 0) MostrarErroAbortar("Tabela Preço não Informada");
  if (armazenamento == 0) MostrarErroAbortar("Tabela Armazenamento não Informada");
  std::string armazenamentoTexto = std::to_string(armazenamento), tabelaTexto = std::to_string(tabela);

  TJsonArray produtos = AbrirProdutos(c, codigo, armazenamentoTexto, tabelaTexto, RetornoComplemento());
  if (produtos.Count() >= 2) {
    if (!EscolherProdutoVenda(produtos)) return false;
    // The second lookup goes by id and chosen variant, because the code typed would return the
    // same several rows again.
    produtos = AbrirProdutos(c, RetornoId(), armazenamentoTexto, tabelaTexto, RetornoComplemento(), true);
  }
  ConferirProduto(produtos);
  TJsonObject item = produtos.O(0);
  // Type "K" marks a kit, which is sold through its components.
  if (item.S("tipo_produto") == "K")
    return AdicionarKit(c, item, codigo, destino, armazenamentoTexto, tabela, quantidade);
  return AdicionarProdutoComum(item, destino, porTotal, itemId, quantidade);
}


// ---------------------------------------------- importing a server sale

#include <map>

#include "dialogos.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "sqlconector.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "valores.h"
#include "zub.conexao.h"

namespace {

// Goes through text so that a number sent as 12 or as "12" gives the same result; anything that is
// not an integer gives 0.
int64_t InteiroVenda(const TJsonObject& o, const char* chave) {
  return StrToIntDef(Trim(o.Ler(chave).AsString()), 0);
}

// An open local draft already holds this pre-sale.
bool PreVendaEmAberto(int64_t preVendaId) {
  TConexao c;
  // Only drafts count, so a pre-sale whose local sale has left that status does not block a new
  // import.
  c.Query.SQL.Add("select hibrido_id from vendas where pre_venda_id = :id and status = 'rascunho'");
  c.Query.ParamByName(":id") = preVendaId;
  c.Query.Open();
  return !c.Query.IsEmpty();
}

// What this terminal gives the copy, looked up before anything is written.
struct TDestinoImportacao {
  int SerieId = 0;
  int SerieConversaoId = 0;  // a pre-sale's conversion model: this terminal's series of it
  bool Conferencia = false;
};

void GravarImportacao(TJsonObject venda, const TDestinoImportacao& destino, bool preVenda);

// Items one imported sale may carry: conf.ini [servidor] limite_itens_venda.
int LimiteItensImportacao() {
  int64_t n = 0;
  // A missing or unreadable setting, one of 0 or less, and one above 1000000 all fall back to
  // 5000, so a wrong entry does not remove the limit.
  if (!TryStrToInt(Trim(LerConfIni("servidor", "limite_itens_venda")), n) || n <= 0 || n > 1000000) n = 5000;
  return static_cast<int>(n);
}

// The server's figures of a sale, checked before anything of it is stored:
// every amount a finite number within kValorMaximo (prices and totals not
// negative), every item's quantity above 0 and within kQuantidadeMaxima,
// and not more items than the setting allows. The message for the
// operator, or "" when the sale may be imported.
std::string ValoresInvalidosImportacao(const TJsonObject& venda) {
  static const char* const kValores[] = {"valor",     "valor_unitario", "valor_final", "vl_produtos", "vl_desconto",
                                         "custo_unitario", "vl_custo", "vl_frete",    "sub_total"};
  auto campo = [](const TJsonObject& o, const std::string& chave, TSinal sinal, double maximo) {
    TJsonValor v = o.Ler(chave);
    double lido = 0;
    // A null value passes, since the server may leave a figure out; only a figure that is present
    // has to be valid.
    return v.IsNull() || ValorExterno(v, sinal, maximo, lido);
  };
  // Header totals are recognised by their "total_" prefix, so a new total is checked without a
  // change here. The lower-case name serves the test and the message, while the value is read
  // under the name as received.
  for (int k = 0; k < venda.Count(); ++k) {
    const std::string chave = LowerCase(venda.Nome(k));
    if (chave.rfind("total_", 0) == 0 && !campo(venda, venda.Nome(k), TSinal::NaoNegativo, kValorMaximo))
      return "Venda do servidor com valor inválido em " + chave + "; nada foi importado";
  }
  TJsonValor lista = venda.Ler("itens");
  if (!lista.IsArray()) return "";
  TJsonArray itens = lista.AsArray();
  const int limite = LimiteItensImportacao();
  if (itens.Count() > limite)
    return "Venda do servidor com " + std::to_string(itens.Count()) + " itens, acima do limite de " +
           std::to_string(limite) + "; nada foi importado";
  for (int i = 0; i < itens.Count(); ++i) {
    // ItensImportados skips the same entries, so what is not checked here is not stored either.
    if (!itens.Item(i).IsObject()) continue;
    TJsonObject item = itens.O(i);
    const std::string qual = "Venda do servidor com o item " + std::to_string(i + 1) + " inválido: ";
    double quantidade = 0;
    // The quantity does not go through campo, so unlike the prices it may not be null.
    if (!ValorExterno(item.Ler("quantidade"), TSinal::Positivo, kQuantidadeMaxima, quantidade))
      return qual + "quantidade; nada foi importado";
    for (const char* c : kValores)
      if (!campo(item, c, TSinal::NaoNegativo, kValorMaximo)) return qual + c + "; nada foi importado";
  }
  return "";
}

// The items with the draft's keys; each kit unit gets a hash of its own.
TJsonArray ItensImportados(const TJsonObject& venda, bool preVenda, bool conferencia) {
  TJsonArray origem = venda.Ler("itens").IsArray() ? venda.Ler("itens").AsArray() : TJsonArray();
  TJsonArray itens;
  // Maps each server hash to a new one. Rows with hashes A, A and B get two new hashes, the first
  // shared by both A rows, so the components of a unit stay together without being mixed with
  // those of another import.
  std::map<std::string, std::string> kits;
  for (int i = 0; i < origem.Count(); ++i) {
    if (!origem.Item(i).IsObject()) continue;
    TJsonObject item = origem.O(i).Clonar();
    item.Put("id", nullptr);
    item.Put("hibrido_id", nullptr);
    item.Put("venda_id", nullptr);
    // A pre-sale keeps the conditional items it carries; another copy sells
    // them anew.
    if (!preVenda) item.Put("condicional_item_id", nullptr);
    item.Put("status", "rascunho");
    // GravarImportacao puts this terminal's pdv_id into the sale before it calls this function, so
    // the items get the local one.
    item.Put("pdv_id", venda.Ler("pdv_id"));
    std::string kit = Trim(item.Ler("hash_kit").AsString());
    if (!kit.empty()) {
      auto [it, novo] = kits.try_emplace(kit, "");
      if (novo) it->second = GerarGUID();
      item.Put("hash_kit", it->second);
    }
    if (preVenda) {
      item.Put("pre_venda", true);
      // Taken before quantidade is cleared below. With conferencia, 3 units ordered become
      // esperado 3 and quantidade 0, to be counted again at the terminal.
      item.Put("esperado", item.Ler("quantidade"));
      if (conferencia) {
        item.Put("quantidade", 0);
        item.Put("vl_produtos", 0);
      }
    }
    itens.Add(item);
  }
  return itens;
}

}  // namespace

bool ImportarVendaServidor(int modelo, int64_t vendaId, bool importar, bool preVenda, const TExecutarRemoto& remoto) {
  TWaitCursor espera;  // puts back the cursor it found
  TWaitCursor::CursorEspera();
  TRequisicao req;
  req.AdicionarHeader("kind-report", "json");
  req.Metodo = "get";
  req.UrlBase = GetURLBase(4);
  req.Endpoint = "vendas";
  req.Complemento = std::to_string(vendaId);
  bool ok = false;
  // Changes ok and req by reference, so remoto must have run it to the end before it returns. The
  // token is fetched inside as well, which puts that step under remoto too.
  auto pedir = [&] {
    req.Token = ObterTokenJWT();
    ok = req.Executar();
  };
  if (remoto)
    remoto(pedir);
  else
    pedir();
  if (!ok) {
    req.MostrarMensagem();
    return false;
  }
  TJsonValor resultado = req.Retorno.Ler("resultado");
  // A successful request can still bring no sale; without an object in "resultado" there is
  // nothing to import.
  if (!resultado.IsObject()) {
    dialogos().Erro("Venda não encontrada no servidor");
    return false;
  }
  return ImportarVenda(resultado.AsObject().Clonar(), modelo, importar, preVenda);
}

// Turns the server's sale into a local draft in one of three ways: with importar false as a plain
// copy, with importar alone as a quote being converted, and with both flags as a pre-sale. All
// refusals and series lookups come before GravarImportacao, so they leave the database untouched.
// The object passed in is changed along the way.
bool ImportarVenda(TJsonObject venda, int modelo, bool importar, bool preVenda) {
  if (std::string invalido = ValoresInvalidosImportacao(venda); !invalido.empty()) {
    dialogos().Erro(invalido);
    return false;
  }
  // Read now because GravarImportacao later replaces id with the local document number, while the
  // link to the server's sale needs the original.
  int64_t idServidor = InteiroVenda(venda, "id");
  bool orcamento = importar && !preVenda;
  // From here on preVenda holds only together with importar, so the later tests need just one
  // flag.
  preVenda = importar && preVenda;
  if (orcamento && venda.Ler("orcamento_ganho").AsBoolean()) {
    dialogos().Informacao("Orçamento ja convertido");
    return false;
  }
  if (preVenda && PreVendaEmAberto(idServidor)) {
    dialogos().Informacao("Pré-Venda ja importada");
    return false;
  }

  TDestinoImportacao destino;
  try {
    destino.SerieId = Sessao->GetSerieFiscal(modelo, false);
    int conversao = static_cast<int>(InteiroVenda(venda, "modelo_conversao_id"));
    if (preVenda && conversao > 0) destino.SerieConversaoId = Sessao->GetSerieFiscal(conversao, false);
  } catch (const EAbortar&) {
    return false;  // the series' own message was shown
  }
  if (preVenda) destino.Conferencia = Sessao->GetConferenciaPreVenda();

  venda.Put("modalidade_id", orcamento ? 5 : 1);
  if (orcamento) venda.Put("orcamento_id", idServidor);
  if (preVenda) venda.Put("pre_venda_id", idServidor);
  if (!importar) {
    venda.Put("orcamento_id", nullptr);
    venda.Put("pre_venda_id", nullptr);
  }
  // The conversion data stays only for a pre-sale for which this terminal has a series of that
  // model. In the other cases both fields are cleared together, so that no model remains without
  // its series.
  if (!preVenda || destino.SerieConversaoId == 0) {
    venda.Put("modelo_conversao_id", nullptr);
    venda.Put("serie_conversao_id", nullptr);
  } else {
    venda.Put("serie_conversao_id", destino.SerieConversaoId);
  }
  venda.Put("motivo_inativo", nullptr);
  venda.Put("caixa_id", nullptr);
  venda.Put("hibrido_id", nullptr);
  venda.Put("operador_id", Sessao->GetUsuarioId());
  venda.Put("serie_id", destino.SerieId);

  try {
    // An EAbortar has already shown its message and ends quietly; any other exception is shown to
    // the operator. Either way the caller gets false.
    GravarImportacao(venda, destino, preVenda);
  } catch (const EAbortar&) {
    return false;
  } catch (const std::exception& e) {
    dialogos().Erro(std::string("Não foi possível importar a venda: ") + e.what());
    return false;
  }
  return true;
}

namespace {

// Writes header and items under a new local number in one transaction. The terminal's own values
// replace the server's for register, company, stock location and dates, so the draft belongs to
// where it was imported.
void GravarImportacao(TJsonObject venda, const TDestinoImportacao& destino, bool preVenda) {
  TTransacaoSQL transacao(dm->Conector());
  int numero = Sessao->ProximoNumeroDocumento(destino.SerieId);
  venda.Put("id", numero);
  venda.Put("documento", numero);
  venda.Put("data_emissao", AgoraISO8601UTC());
  venda.Put("data_saida", AgoraISO8601UTC());
  venda.Put("convertida", nullptr);
  venda.Put("pdv_id", Sessao->GetPdvId());
  venda.Put("status", "rascunho");
  venda.Put("empresa_id", Sessao->GetEmpresaId());
  venda.Put("sinc_pendente", "S");
  venda.Put("armazenamento_id", Sessao->GetArmazenamentoId());
  venda.Put("tipo_emissao", TSessao::GetTipoEmissao());
  // The items are built after the header received its local values and before "itens" is removed,
  // since the list must not go into the insert on vendas.
  TJsonArray itens = ItensImportados(venda, preVenda, destino.Conferencia);
  venda.Delete("itens");

  TConexao c;
  c.Inserir("vendas", venda, true);
  // The key was cleared before the import, so the value read here is the one Inserir put into the
  // object; the items are linked to it.
  int64_t hibrido = InteiroVenda(venda, "hibrido_id");
  if (!c.InserirLote("venda_itens", itens, hibrido, "hibrido_venda_id"))
    MostrarErroAbortar("Não foi possível importar os itens da venda");
  transacao.Confirmar();
}

}  // namespace





// ------------------------------------------- fiscal copy of a closed sale
#include "controller.nfe.h"
#include "sessao.ganchos.h"
#include "wcursos.h"

namespace {

void ExecutarRemotoVenda(const TExecutarRemoto& remoto, const std::function<void()>& trabalho) {
  if (remoto)
    remoto(trabalho);
  else
    trabalho();
}

// The series' own number (serie_fiscal.serie), 0 when it has none.
int NumeroDaSerie(int serieId) {
  TConexao c;
  c.Query.SQL.Add("select serie from serie_fiscal where id = :id");
  c.Query.ParamByName(":id") = serieId;
  c.Query.Open();
  return c.Query.IsEmpty() ? 0 : static_cast<int>(c.Query.FieldByName("serie").AsInteger());
}

// What the closed sale already carries to the server and its copy must not
// carry again: its receivables and their settlements, the amount left for a
// checkout (caixaBalcao) and the series table, under the names the packer
// writes and the older ones.
const char* const kChavesDaVendaFechada[] = {"financeiro",           "financeiroBaixa",     "financeiroBaixaItens",
                                             "financeiroLiquidacao", "caixaBalcao",         "financeiro_caixa",
                                             "financeiro_baixa",     "financeiro_baixa_itens",
                                             "financeiro_liquidacao", "serie_fiscal"};

// Changes the sale object in place into a new document of the given series. Each call draws
// another number from the series, so it must run once per copy. The keys in kChavesDaVendaFechada
// are removed here, before anything is queued.
void Renumerar(TJsonObject venda, int serie, int modelo) {
  venda.Delete("n_serie");
  venda.Put("id", nullptr);
  venda.Put("convertida", true);
  venda.Put("serie_id", serie);
  venda.Put("n_serie", NumeroDaSerie(serie));
  venda.Put("documento", Sessao->ProximoNumeroDocumento(serie));
  venda.Put("modeloDocumento", modelo);
  // 65 is the official model code of the consumer receipt NFC-e and 55 that of the NF-e; every
  // modelo other than 2 becomes 55.
  venda.Put("modelo", modelo == 2 ? "65" : "55");
  venda.Put("modelo_conversao_id", nullptr);
  venda.Put("serie_conversao_id", nullptr);
  TJsonValor itens = venda.Ler("itens");
  if (itens.IsArray())
    for (int i = 0; i < itens.AsArray().Count(); ++i) {
      TJsonValor v = itens.AsArray().Item(i);
      if (!v.IsObject()) continue;
      TJsonObject item = v.AsObject();
      item.Put("id", nullptr);
      // Sets the taxed quantity and price to those of the sale, replacing what a unit of its own
      // may have left there.
      item.Put("tributavel_quantidade", item.Ler("quantidade"));
      item.Put("tributavel_valor", item.Ler("valor"));
    }
  for (const char* chave : kChavesDaVendaFechada) venda.Delete(chave);
  venda.Put("data_emissao", AgoraISO8601UTC());
}

// The copy as the server gets it. The certificate (its file, address and
// password) was there only to sign the document: none of it is queued.
void EnfileirarCopiaFiscal(TJsonObject venda) {
  // Works on a clone, so the certificate disappears only from the queued copy and the caller's
  // object stays complete.
  TJsonObject fila = venda.Clonar();
  fila.Delete("certificado");
  TConexao c;
  GravarFilaSincronizacao(c, "venda", fila);
}

// The NFC-e receipt is documents/' printout, reached through the session's
// hook; until one is registered there is no receipt to offer.
bool CupomNFCeRegistrado() { return static_cast<bool>(GanchosSessao().ImprimirNFCe); }
void ImprimirCupomNFCe(TJsonObject venda, TJsonObject dadosAuxiliar) { Sessao->ImprimirNFCe(venda, &dadosAuxiliar); }

// Every emission type other than "normal" counts, with case and surrounding spaces ignored.
bool EmContingencia(TJsonObject venda) { return Trim(LowerCase(venda.Ler("tipo_emissao").AsString())) != "normal"; }

// The consumer's receipt of an NFC-e that holds: authorised, or issued in
// contingency (it goes to the authority later).
void OferecerCupom(TJsonObject venda, TJsonObject dadosAuxiliar, const std::string& status) {
  if (venda.Ler("modeloDocumento").AsInteger() != 2 || Trim(venda.Ler("xml").AsString()).empty()) return;
  if (status != "autorizada" && !EmContingencia(venda)) return;
  if (!CupomNFCeRegistrado()) return;
  // With direct printing the question is skipped and the receipt goes out at once.
  if (!Sessao->GetImpressaoDireta() &&
      !dialogos().Perguntar("Imprimir Nota Consumidor(Cupom Fiscal NFC-e)?", TTipoMensagem::Informacao))
    return;
  ImprimirCupomNFCe(venda, dadosAuxiliar);
}

}  // namespace

// Renumbers the sale, creates and sends its fiscal document, queues the copy and offers the
// receipt. The returned status is the one from sending, or the sale's former status when the
// document was not created or sending gave none. The sale passed in is itself changed, so the
// caller sees the new number and series in it.
std::string ConverterVendaFiscal(TJsonObject venda, int serie, int modelo, TJsonObject dadosAuxiliar,
                                 const TExecutarRemoto& remoto) {
  TCursorEspera espera;
  // A series of 0 asks for the session's series of this model; it must be known before Renumerar
  // draws a number from it.
  if (serie == 0) serie = Sessao->GetSerieFiscal(modelo, false);
  Renumerar(venda, serie, modelo);
  std::string status = venda.Ler("status").AsString();
  TEmissaoNFe emissao;
  if (GerarDocumentoFiscal(venda, emissao, remoto)) {
    std::string enviado = EnviarDocumentoFiscal(venda, Sessao->GetUsuarioId(), &emissao, remoto);
    if (!enviado.empty()) status = enviado;
  }
  // Runs whether or not the document was created or sent, since the copy already holds a number of
  // its series and the server has to learn of it.
  EnfileirarCopiaFiscal(venda);
  OferecerCupom(venda, dadosAuxiliar, status);
  return status;
}

// Tells the server that sale id has been converted. The venda passed in is the renumbered copy,
// whose modeloDocumento and serie_id name the document it became, while id names the sale to be
// marked. A failed request shows its message and returns false.
bool MarcarVendaConvertida(TJsonObject venda, int64_t id, const TExecutarRemoto& remoto) {
  TCursorEspera espera;
  TRequisicao req;
  req.Metodo = "put";
  req.UrlBase = GetURLBase(4);
  req.AdicionarHeader("xmlEncode", "true");
  req.Endpoint = "vendas";
  req.Complemento = std::to_string(id) + "/setconvertida";
  TJsonObject corpo;
  corpo.Put("modelo_conversao_id", venda.Ler("modeloDocumento"));
  corpo.Put("serie_conversao_id", venda.Ler("serie_id"));
  req.Corpo.SetText(corpo.Stringify());
  bool ok = false;
  ExecutarRemotoVenda(remoto, [&] {
    req.Token = ObterTokenJWT();
    ok = req.Executar();
  });
  if (!ok) req.MostrarMensagem();
  return ok;
}

// Asks until the number is valid or the field is left blank. Closing the dialog counts as blank,
// so the sale then gets an empty cpf and the flow goes on.
void SolicitarCPFNota(TJsonObject venda) {
  std::string ultimo;
  while (true) {
    std::optional<std::string> r =
        dialogos().PedirTexto("Talmera", "Informe um cpf ou deixe em branco para prosseguir", ultimo);
    std::string cpf = r ? Trim(*r) : "";
    if (cpf.empty() || ValidarCPFCNPJ(cpf, false)) {
      venda.Put("cpf", cpf);
      return;
    }
    // The rejected text is offered again, so that the operator can correct it; r holds a value
    // here because a cancelled dialog has already returned above.
    ultimo = *r;
    dialogos().Informacao("CPf Invalido");
  }
}
