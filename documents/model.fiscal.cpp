/*
 * Prices and taxes a sale item held as JSON, spreads sale-wide amounts over the items, sums them
 * into the sale's row and builds the signed consumer invoice of a sale. CalcularItem works on one
 * item in memory. RatearValoresVenda reads the open items from venda_itens, lets RatearItens
 * change the JSON in place and writes the changed columns back. TotalizarVenda sums the same
 * table, so it sees a spread only once that is saved. GerarNFCe fills one nfe::TNFe group by
 * group, later groups reading earlier ones, and signs it last.
 */
#include "model.fiscal.h"

#include <algorithm>
#include <cmath>

#include "dialogos.h"
#include "funcoes.h"
#include "nfe.montagem.h"
#include "relogio.h"
#include "sqlconector.h"
#include "sqlquery.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

double Numero(const TJsonObject& item, const char* chave) { return item.Ler(chave).AsNumber(); }
bool Vazio(const TJsonObject& item, const std::string& chave) { return item.Ler(chave).IsEmpty(); }

double Total(double valor) { return Arredondar(-1, valor); }        // the session's totals decimals
double DuasCasas(double valor) { return Arredondar(2, valor); }
double Quantidade(double valor) { return ArredondarQuantidade(-1, valor); }

// part / whole x 100, 0 over a whole that is not above 0.
double Aliquota(double parte, double total) { return total > 0 ? CalcularAliquota(parte, total) : 0; }

// Amounts only: no aliq_ or bc_ key is listed, so ZerarTributosItem leaves the item's rates and
// bases such as bc_icms as they were.
const char* const kTributosZerados[] = {
    "vl_icms",       "vl_icms_st",     "vl_ipi",        "vl_pis",       "vl_cofins",     "vl_redicmsst",
    "vl_icmsufdest", "vl_icmsufremet", "vl_fcpufdest",  "vl_bcufdest",  "vl_retpis",     "vl_retcofins",
    "vl_retcsll",    "vl_seguro",      "vl_irrf",       "vl_siscomex",  "vl_acrescimo",  "vl_ii",
    "vl_iof",        "vl_iva",         "vl_bcstret",    "vl_icmsstret", "vl_cred",       "vl_retprev"};

// Rates PreencherRegraTributacao sets to 0 on an item that has none; a rate already there, 0
// included, is kept.
const char* const kAliquotasPadrao[] = {
    "aliq_icms",      "aliq_ipi",        "aliq_pis",         "aliq_cofins",     "aliq_mva",
    "aliq_frete",     "aliq_iva",        "aliq_iof",         "aliq_ii",         "aliq_retprev",
    "aliq_irrf",      "aliq_retcsll",    "aliq_retcofins",   "aliq_fcpufdest",  "aliq_icmsufdest",
    "aliq_redicmsinterpart", "aliq_redicms", "aliq_cofins_r", "aliq_pis_r",     "aliq_ibpt"};

// ----------------------------------------------------- item calculation

struct TPrecoItem {
  // Quantity, list price, final price, discount rate in percent and discount value. vd changes
  // meaning on the way: CalcularDesconto takes it as the discount of one unit and leaves it as
  // that of the whole quantity. CalcularItem fills the struct by position, so the field order
  // matters.
  double q, vu, vf, ad, vd;
};

// Settles list price, final price, rate and value so that they agree. A rate wins over a value
// unless the item is promotional. With q 3, vu 100 and ad 10, the unit discount is 10, vf becomes
// 90 and vd ends as 30.
void CalcularDesconto(TPrecoItem& p, bool promocional) {
  // Clearing both discounts here sends the item to the last branch below: vu 10 with vf 12 ends as
  // vu 12, vf 12 and no discount.
  if (p.vf > p.vu) {  // a final price above the list price raises the list price
    p.ad = 0;
    p.vd = 0;
    p.vu = p.vf;
  }
  if (p.ad > 0 && !promocional) {
    // The unit discount is rounded before it is taken off the price, so vf and the item's discount
    // come from the same rounded figure. The vd received on entry is overwritten.
    p.vd = Total(CalcularPercentual(p.vu, p.ad));
    p.vf = p.vu - p.vd;
    p.vd = Total(p.vd * p.q);
  } else if ((p.ad > 0 && promocional) || (p.ad <= 0 && p.vd > 0)) {
    // A promotional price carries its discount as a value, never a rate.
    p.vf = p.vu - p.vd;
    // The rate has to be taken while vd is still the amount of one unit, before the next line
    // multiplies it. With vu 50, vd 5 and q 2: vf 45, ad 10, then vd 10.
    p.ad = Aliquota(p.vd, p.vu);
    p.vd = Total(p.vd * p.q);
  } else {
    // With neither rate nor value the list price rules: a vf of 8 under a vu of 10 goes back to
    // 10.
    p.vf = p.vu;
    p.vd = 0;
  }
}

// Writes the item's own ICMS and, when it has an MVA, the substitution tax. Goods of 1000 at 18 %
// with an MVA of 40 % give a base of 1000 and 180 of ICMS, then an ST base of 1400 and 252 - 180 =
// 72 of ST.
void CalcularIcms(TJsonObject& item, double produtos) {
  double bc = 0;
  double icms = 0;
  double aliquota = Numero(item, "aliq_icms");
  if (aliquota > 0) {
    bc = produtos;
    // Freight joins the base before the reduction, so it is reduced too: goods 1000, freight 100
    // and aliq_redicms 50 leave a base of 550.
    double frete = Numero(item, "vl_frete");
    if (frete > 0) bc += frete;
    double reducao = Numero(item, "aliq_redicms");  // the share of the base that remains
    if (reducao > 0) bc = Total(CalcularPercentual(bc, reducao));
    icms = Total(CalcularPercentual(bc, aliquota));
  }
  // Written without a rate as well, so base and tax of an earlier calculation are replaced by 0.
  item.Put("bc_icms", bc);
  item.Put("vl_icms", icms);

  double mva = Numero(item, "aliq_mva");
  // Without an MVA bc_icms_st and vl_icms_st are not written; the item keeps what it had there.
  if (mva <= 0) return;
  // The substitution base starts from the goods alone, without the freight that the own ICMS base
  // takes in, and has its own reduction, aliq_redicmsst.
  double bcSt = produtos;
  double reducaoSt = Numero(item, "aliq_redicmsst");
  if (reducaoSt > 0) bcSt = Total(CalcularPercentual(bcSt, reducaoSt));
  bcSt = Total(bcSt + CalcularPercentual(bcSt, mva));
  // Uses the rate in aliq_icmsufdest, not the item's aliq_icms. When it is 0 the subtraction below
  // cannot come out above 0, so no ST is charged.
  double st = Total(CalcularPercentual(bcSt, Numero(item, "aliq_icmsufdest")));
  // An own ICMS above the substitution tax leaves no substitution tax to pay.
  st = std::max(0.0, Total(st - icms));
  item.Put("bc_icms_st", bcSt);
  item.Put("vl_icms_st", st);
}

// -------------------------------------------------------------- spread

bool TemDescontoProprio(const TJsonObject& item) {
  // A promotional item counts as discounted even when its vl_desconto is 0, which keeps the sale's
  // discount off its price.
  return Numero(item, "vl_desconto") != 0 || item.Ler("promocional").AsBoolean();
}

// Applies the three percentages worked out by RatearItens to one item. The order discount, other
// expenses, freight has to stay, as each step reads amounts the one before it has put. A rate of 0
// leaves the matching amount untouched.
void RatearItem(TJsonObject item, double rD, double rF, double rO) {
  double q = Quantidade(Numero(item, "quantidade"));
  item.Put("quantidade", q);
  if (rD > 0 && !TemDescontoProprio(item)) {
    double vu = Numero(item, "valor_unitario");
    double vd = CalcularPercentual(vu, rD);
    // The final price stays unrounded and only the amounts are rounded: a price of 10, a rate of 5
    // and a quantity of 3 give 9.5, a discount of 1.5 and goods of 28.5.
    double vf = vu - vd;
    item.Put("valor_final", vf);
    item.Put("vl_desconto", Total(vd * q));
    item.Put("vl_produtos", Total(vf * q));
    item.Put("aliq_desconto", rD);
  }
  if (rO > 0) item.Put("vl_outras_despesas", Total(CalcularPercentual(Numero(item, "vl_produtos"), rO)));
  if (rF > 0) {
    double base = Numero(item, "vl_produtos") + Numero(item, "vl_outras_despesas");
    item.Put("vl_frete", Total(CalcularPercentual(base, rF)));
  }
  double custo = Numero(item, "custo_unitario") * q;
  item.Put("vl_custo", custo);
  // Other expenses and freight count as income here, while CalcularItem takes lucro as goods less
  // cost only.
  item.Put("lucro", Numero(item, "vl_produtos") + Numero(item, "vl_outras_despesas") + Numero(item, "vl_frete") - custo);
  // Both rates are stored even when 0, so a rate left by an earlier spread does not stay on the
  // item.
  item.Put("aliq_frete", rF);
  item.Put("aliq_outras_despesas", rO);
}

// -------------------------------------------------------------- totals

struct TSoma {
  const char* coluna;  // nullptr: the constant 0
  const char* apelido;
};

// Each alias here is read back through kTotaisCopiados, so renaming one means changing both
// tables. The entries with a constant 0 keep their alias in the result, which lets them be copied
// like the others.
const TSoma kSomas[] = {
    {"vl_outras_despesas", "tdespesas"}, {"vl_acrescimo", "tacrescimo"}, {"vl_desconto", "tdesconto"},
    {"vl_custo", "tcusto"},              {"lucro", "tlucro"},            {"bc_icms", "tbc_icms"},
    {"bc_ipi", "tbc_ipi"},               {"bc_icms_st", "tbc_icms_st"},  {"bc_cofins", "tbc_cofins"},
    {"bc_pis", "tbc_pis"},               {"vl_ipi", "tipi"},             {"vl_pis", "tpis"},
    {nullptr, "tpis_st"},                {"vl_retpis", "tret_pis"},      {"vl_cofins", "tcofins"},
    {nullptr, "tcofins_st"},             {"vl_retcofins", "tret_cofins"}, {"vl_icms", "ticms"},
    {"vl_icms_st", "ticms_st"},          {"vl_ibpt", "tibpt"},           {"peso_liquido", "tpeso_liquido"},
    {"peso_bruto", "tpeso_bruto"},       {"vl_frete", "tfrete"},         {"vl_retcsll", "tret_csll"},
    {"bc_irrf", "tbc_irrf"},             {"vl_irrf", "tirrf"},           {"bc_retprev", "tbc_retprev"},
    {"vl_retprev", "tret_prev"},         {"vl_seguro", "tseguro"},       {"vl_siscomex", "tsiscomex"}};

// vendas column <- sum alias, copied as summed.
const std::pair<const char*, const char*> kTotaisCopiados[] = {
    {"total_outras_despesas", "tdespesas"}, {"total_produtos", "tprodutos"}, {"peso_liquido", "tpeso_liquido"},
    {"peso_bruto", "tpeso_bruto"},         {"total_frete", "tfrete"},        {"bc_icms", "tbc_icms"},
    {"bc_pis", "tbc_pis"},                 {"bc_cofins", "tbc_cofins"},      {"bc_ipi", "tbc_ipi"},
    {"bc_icms_st", "tbc_icms_st"},         {"total_custo", "tcusto"},        {"total_lucro", "tlucro"},
    {"total_icms", "ticms"},               {"total_icms_st", "ticms_st"},    {"total_ipi", "tipi"},
    {"total_pis", "tpis"},                 {"total_pis_st", "tpis_st"},      {"total_cofins", "tcofins"},
    {"total_cofins_st", "tcofins_st"},     {"total_ibpt", "tibpt"},          {"total_desconto", "tdesconto"},
    {"retpis", "tret_pis"},                {"retcofins", "tret_cofins"},     {"retcsll", "tret_csll"},
    {"bcirrf", "tbc_irrf"},                {"irrf", "tirrf"},                {"bcretprev", "tbc_retprev"},
    {"retprev", "tret_prev"},              {"total_seguro", "tseguro"},      {"total_siscomex", "tsiscomex"},
    {"total_acrescimo", "tacrescimo"}};

// Builds the one-row query of sums. Table and column names come from the constants above; the sale
// id goes in as a parameter.
void MontarConsultaTotais(TSQLQuery& q, int64_t vendaId) {
  q.Reiniciar();
  // tprodutos is the goods before discount: an item with vl_produtos 90 and vl_desconto 10 counts
  // 100. COALESCE wraps the whole addition, so a row needs both columns filled to count. It also
  // sits inside sum, so a sale without rows still gives null, which CopiarTotaisVenda tests for.
  q.SQL.Add("select sum(COALESCE(vl_produtos+vl_desconto,0)) as tprodutos ,");
  const size_t n = std::size(kSomas);
  for (size_t i = 0; i < n; ++i) {
    std::string expressao = kSomas[i].coluna ? std::string("sum(COALESCE(") + kSomas[i].coluna + ",0)) as " : "";
    q.SQL.Add("       " + expressao + (kSomas[i].coluna ? "" : "0 ") + kSomas[i].apelido + (i + 1 < n ? " ," : " "));
  }
  q.SQL.Add(" from venda_itens ")
      .Add(" where hibrido_venda_id = :hibrido_venda_id ")
      // Rows without a status are open rows everywhere else, so they count.
      .Add(" and( COALESCE(status,'') <> 'cancelada') ");
  q.ParamByName("hibrido_venda_id") = vendaId;
}

// The columns the spread writes, by the row's local key, in one
// transaction: a row rewritten whole would turn its empty columns (a draft
// row's server id among them) into empty texts.
const char* const kColunasRateio[] = {"quantidade",  "valor_final",        "vl_desconto", "vl_produtos",
                                      "aliq_desconto", "vl_outras_despesas", "vl_frete",   "vl_custo",
                                      "lucro",       "aliq_frete",         "aliq_outras_despesas"};

// Writes the spread back row by row. Confirmar is reached only after the last update has run, so
// the sale is not committed with part of its items spread.
void GravarRateio(TConexao& c, TJsonArray itens) {
  TTransacaoSQL transacao(dm->Conector());
  std::string atribuicoes;
  // Each parameter bears its column's name, so this set list and the binding loop below both
  // follow kColunasRateio; a new column needs adding only there.
  for (const char* coluna : kColunasRateio)
    atribuicoes += std::string(atribuicoes.empty() ? "" : ", ") + coluna + " = :" + coluna;
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject item = itens.O(i);
    TSQLQuery& u = c.Query_exec;
    u.Reiniciar();
    u.SQL.Add("update venda_itens set " + atribuicoes + " where hibrido_id = :hibrido_id");
    for (const char* coluna : kColunasRateio) {
      // An empty figure is bound as null, so the spread does not turn an unknown value into a 0.
      TJsonValor v = item.Ler(coluna);
      if (v.IsNull())
        u.ParamByName(coluna) = nullptr;
      else
        u.ParamByName(coluna) = v.AsNumber();
    }
    u.ParamByName("hibrido_id") = item.Ler("hibrido_id").AsInteger();
    u.ExecSQL();
  }
  transacao.Confirmar();
}

}  // namespace

// ------------------------------------------------------------ defaults

void DefinirPadraoBooleano(TJsonObject item, const std::string& chave, bool valor) {
  if (!Vazio(item, chave)) return;
  item.Delete(chave);
  item.Put(chave, valor);
}

void DefinirPadraoValor(TJsonObject item, const std::string& chave, Currency valor) {
  if (Vazio(item, chave)) item.Put(chave, CurrencyParaDouble(valor));
}

void DefinirPadraoTexto(TJsonObject item, const std::string& chave, const std::string& valor) {
  if (Vazio(item, chave)) item.Put(chave, valor);
}

void ZerarTributosItem(TJsonObject item) {
  for (const char* chave : kTributosZerados) item.Put(chave, 0.0);
}

// ------------------------------------------------------------ tax rules

void AplicarRegraTributacao(TJsonObject item) {
  // The query has no limit: its ordering, by NCM rule and then by tax rule, both descending, puts
  // the newest rule first.
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select rt.csosn , rt.cfop  ")
      .Add("from regra_ncm rn ")
      .Add("join regra_tributacao rt ")
      .Add("on rt.regra_ncm_id  = rn.id ")
      .Add("where")
      .Add("rn.ncm = :ncm")
      .Add("order by rn.id desc, rt.id desc");
  q.ParamByName("ncm") = item.Ler("ncm").AsString();
  q.Open();
  PreencherRegraTributacao(item, c.ResultadoJsonObject());
}

void PreencherRegraTributacao(TJsonObject item, TJsonObject regra) {
  std::string cfop = regra.Ler("cfop").AsString();
  std::string csosn = regra.Ler("csosn").AsString();
  // A rule without a usable cfop is dropped as a pair: with cfop "0" and csosn "500" the item is
  // offered 5102 and 102, not 5102 and 500.
  if (cfop.empty() || regra.Ler("cfop").AsNumber() == 0) {
    cfop = "5102";
    csosn = "102";
  }
  // From here on only empty keys are filled, so a code typed on the item wins over the rule's.
  DefinirPadraoTexto(item, "cfop", cfop);
  DefinirPadraoTexto(item, "cst_icms", "");
  DefinirPadraoTexto(item, "cst_ipi", "99");
  DefinirPadraoTexto(item, "cst_cofins", "41");
  DefinirPadraoTexto(item, "cst_pis", "41");
  DefinirPadraoTexto(item, "csosn", csosn);
  DefinirPadraoTexto(item, "inf_fisco", "");
  DefinirPadraoTexto(item, "codigo_beneficio", "");
  for (const char* chave : kAliquotasPadrao) DefinirPadraoValor(item, chave, 0);
}

// ----------------------------------------------------------- item values

void CalcularItem(TJsonObject& item) {
  // Fills TPrecoItem in its field order. vl_desconto has to be the discount of one unit at this
  // point; on a promotional item the amount this method returns is not a valid input for another
  // call.
  TPrecoItem p{Numero(item, "quantidade"), Numero(item, "valor_unitario"), Numero(item, "valor_final"),
               Numero(item, "aliq_desconto"), Numero(item, "vl_desconto")};
  if (p.q == 0) p.q = 1;
  CalcularDesconto(p, item.Ler("promocional").AsBoolean());
  item.Put("quantidade", p.q);
  item.Put("valor_unitario", p.vu);
  item.Put("valor_final", p.vf);
  item.Put("aliq_desconto", p.ad);
  item.Put("vl_desconto", p.vd);

  // Goods are rounded to two places whatever the session's decimals are. Cost, profit and ICMS
  // below all start from this rounded figure or are compared with it.
  double produtos = DuasCasas(p.q * p.vf);
  item.Put("vl_produtos", produtos);
  double outras = Numero(item, "aliq_outras_despesas");
  // An item without a rate gets an explicit 0, replacing an amount left from before.
  item.Put("vl_outras_despesas", outras > 0 ? Total(CalcularPercentual(produtos, outras)) : 0.0);

  double custo = Total(Numero(item, "custo_unitario") * p.q);
  item.Put("vl_custo", custo);
  item.Put("lucro", Total(produtos - custo));
  double custoContabil = Total(Numero(item, "custo_contabil") * p.q);
  item.Put("custo_f", custoContabil);
  item.Put("subcustof", custoContabil);
  item.Put("lucro_f", Total(produtos - custoContabil));
  // The amount at list price, before the discount: 3 units of 100 at 10 % off give a sub_total of
  // 300 beside a vl_produtos of 270.
  item.Put("sub_total", Total(p.vu * p.q));

  // Freight is not worked out in this method: CalcularIcms takes the vl_frete the item already
  // carries.
  CalcularIcms(item, produtos);
}

// ------------------------------------------------------------ the spread

void RatearItens(TJsonArray itens, double desconto, double frete, double outrasDespesas) {
  // Turns the amounts into percentages and applies them. Take two items of 100, the second with
  // its own discount, and spread 10 of discount, 19 of other expenses and 20.90 of freight. The
  // discount goes over 100 (10 %), the expenses over 190 (10 %), the freight over 209 (10 %). The
  // first item ends with goods 90, expenses 9 and freight 9.90, the second with 100, 10 and 11.
  double base = 0;
  double total = 0;
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonObject item = itens.O(i);
    double produtos = Numero(item, "vl_produtos");
    if (!TemDescontoProprio(item)) base += produtos;
    total += produtos;
  }
  // An amount with nothing to go over is given to no item, so it does not
  // move the base of the amounts spread after it either.
  double rD = desconto > 0 ? Aliquota(desconto, base) : 0;
  // Follows what RatearItem will do to the goods: the next percentage has to be taken over the
  // amounts it will be applied to.
  if (rD > 0) total -= desconto;
  double rO = outrasDespesas > 0 ? Aliquota(outrasDespesas, total) : 0;
  if (rO > 0) total += outrasDespesas;
  double rF = frete > 0 ? Aliquota(frete, total) : 0;
  // Needs the finished sums above, because RatearItem writes vl_desconto and so changes what
  // TemDescontoProprio answers. No item takes up the rounding remainder: at two decimals, 10.00 of
  // discount over three items of 100 gives 3 x 3.33 = 9.99.
  for (int i = 0; i < itens.Count(); ++i) RatearItem(itens.O(i), rD, rF, rO);
}

// Changes venda_itens only. The sale's own totals follow the spread when TotalizarVenda runs after
// it.
void RatearValoresVenda(int64_t vendaId, double desconto, double frete, double outrasDespesas) {
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  // Narrower than the totals query, which counts each item that is not cancelled: items with
  // another status are summed later but get no share here.
  q.SQL.Add("select * ")
      .Add(" from venda_itens ")
      .Add(" where hibrido_venda_id = :hibrido_venda_id")
      .Add(" and (status is null  or status = 'rascunho' )");
  q.ParamByName("hibrido_venda_id") = vendaId;
  q.Open();
  TJsonArray itens = c.ResultadoJsonArray();
  RatearItens(itens, desconto, frete, outrasDespesas);
  GravarRateio(c, itens);
}

// --------------------------------------------------------------- totals

TJsonObject SomarItensVenda(int64_t vendaId) {
  TConexao c;
  MontarConsultaTotais(c.Query, vendaId);
  c.Query.Open();
  return c.ResultadoJsonObject();
}

bool CopiarTotaisVenda(TJsonObject somas, TJsonObject destino) {
  // A sum over no rows is null and reads as empty text, while items worth 0 give a 0 and are
  // copied.
  if (somas.Ler("tprodutos").AsString().empty()) return false;
  auto soma = [&](const char* apelido) { return somas.Ler(apelido).AsNumber(); };
  for (const auto& [coluna, apelido] : kTotaisCopiados) destino.Put(coluna, soma(apelido));
  // tprodutos is gross, so the discount comes off once, here. Goods 300, IPI 10, freight 20,
  // expenses 5, ST 15 and discount 30 make 320. Own ICMS is not added, nor are insurance and
  // tacrescimo.
  destino.Put("total_nota", Total(soma("tprodutos") + soma("tipi") + soma("tfrete") + soma("tdespesas") +
                                  soma("ticms_st") - soma("tdesconto")));
  return true;
}

TJsonObject MontarTotaisVenda(int64_t vendaId, TJsonObject somas, bool cancelar, Currency entrada) {
  TJsonObject venda;
  venda.Put("hibrido_id", vendaId);
  // Put before the sums are looked at, so a cancelled sale without items still gets its status.
  if (cancelar) venda.Put("status", "inutilizada");
  if (!CopiarTotaisVenda(somas, venda)) return venda;
  venda.Put("meio_pagamento_id", 1);
  venda.Put("total_entrada", CurrencyParaDouble(entrada));
  return venda;
}

void TotalizarVenda(int64_t vendaId, bool cancelar, Currency entrada) {
  TJsonObject venda = MontarTotaisVenda(vendaId, SomarItensVenda(vendaId), cancelar, entrada);
  TConexao c;
  c.Atualizar("vendas", venda);
}

// ------------------------------------------------------- NFC-e builder

namespace {

const char* const EMPRESA = "empresa";  // the object the NFC-e's issuer is read from

void PreencherIdentificacaoNFCe(nfe::TNFe& nota, TJsonObject venda) {
  nfe::TIde& ide = nota.ide;
  ide.nNF = static_cast<int>(venda.Ler("documento").AsInteger());
  // Derived from the number, so nNF has to be set first.
  ide.cNF = CodigoNumericoNota(ide.nNF);
  ide.mod = 65;
  ide.serie = static_cast<int>(venda.Ler("n_serie").AsInteger());
  ide.natOp = Trim(venda.Ler("n_coi").AsString());
  if (ide.natOp.empty()) ide.natOp = "Venda";
  ide.dhEmi = DataHoraNota(venda.Ler("data_emissao").AsString());
  if (ide.dhEmi.empty()) ide.dhEmi = nfe::DataHoraNFe(Now());
  // Fixed for a sale over the counter: inside the state, to a final consumer, in person, outgoing,
  // with no freight.
  ide.idDest = 1;
  ide.indFinal = 1;
  ide.indPres = 1;
  ide.tpNF = 1;
  ide.tpImp = 4;
  ide.finNFe = 1;
  ide.procEmi = 0;
  nota.transp.modFrete = 9;
}

void PreencherEmitenteNFCe(nfe::TNFe& nota, TJsonObject venda, int regime) {
  PreencherEmitenteNota(nota, venda.O(EMPRESA), regime);
}

// Only a consumer's document makes a dest: the layout wants CPF or CNPJ.
void PreencherDestinatarioNFCe(nfe::TNFe& nota, TJsonObject venda) {
  // No document leaves dest absent and the note goes on. A document that is neither 11 nor 14
  // digits long stops the build.
  std::string documento = SomenteNumeros(venda.Ler("cpf").AsString());
  if (documento.empty()) return;
  if (documento.size() != 11 && documento.size() != 14)
    MostrarErroAbortar("CPF/CNPJ do consumidor inválido: " + Trim(venda.Ler("cpf").AsString()));
  nota.dest.presente = true;
  nota.dest.indIEDest = 9;
  (documento.size() == 14 ? nota.dest.CNPJ : nota.dest.CPF) = documento;
}

void PreencherItensNFCe(nfe::TNFe& nota, TJsonObject venda, const TRegraNota& regra) {
  int n = 0;
  // Items are numbered from 1 in the order ItensDaNota gives them.
  for (TJsonObject item : ItensDaNota(venda)) nota.det.push_back(ItemNota(venda, item, ++n, regra));
}

// Reads nota.det, so the items have to be in the note by now.
void PreencherTotaisNFCe(nfe::TNFe& nota, TJsonObject venda) { nota.total = TotaisNota(venda, nota.det); }

// Maps a payment type to the layout's code. A type not named here, "efetivo" among them, keeps the
// default tPag of TPagamento.
nfe::TPagamento Pagamento(const std::string& tipo, nfe::TMoeda valor) {
  nfe::TPagamento p;
  p.vPag = valor;
  if (tipo == "cheque") {
    p.tPag = "02";
  } else if (tipo == "credito" || tipo == "debito") {
    p.tPag = tipo == "credito" ? "03" : "04";
    p.tpIntegra = 2;  // the card machine is not integrated
  } else if (tipo == "vale") {
    p.tPag = "99";
    p.xPag = "Vale Crédito(troca)";
  }
  return p;
}

// The payment rows as the layout has them: change is what was paid above
// the total, a shortfall goes out as "arredondamento", and what the open
// instalments pay is store credit (05, in instalments).
void PreencherPagamentosNFCe(nfe::TNFe& nota, TJsonObject venda) {
  // With a total of 100, instalments of 40 and rows adding up to 70, pago is 110 and the change
  // 10; with rows of 55 it is 95 and a row of 5 closes the gap.
  const nfe::TMoeda total = nfe::Moeda(Arredondar(2, venda.Ler("total_nota").AsNumber()));
  const nfe::TMoeda parcelas = ValorParcelas(venda);
  TJsonArray linhas = venda.A("pagamento");
  nfe::TMoeda pago = parcelas;
  if (linhas.Count() == 0) {
    // Without payment rows the part not in instalments is taken as cash. A sale of 0 without
    // instalments still gets its row of 0, so the note has a payment. Instalments that cover the
    // total add no cash row.
    if (total - parcelas > 0 || parcelas == 0) nota.pag.push_back(Pagamento("efetivo", total - parcelas));
    pago = total;
  }
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i);
    std::string tipo = TextoMinusculo(l, "tipo_liquidacao");
    nfe::TMoeda valor = nfe::Moeda(Arredondar(2, l.Ler("valor").AsNumber()));
    // Change is worked out below from what was paid, so a "troco" row must not count as a payment.
    if (tipo == "troco" || valor == 0) continue;
    nota.pag.push_back(Pagamento(tipo, valor));
    pago += valor;
  }
  if (parcelas > 0) nota.pag.push_back({1, "05", "", parcelas, 0});
  if (pago < total)
    nota.pag.push_back({0, "99", "arredondamento", total - pago, 0});
  else
    nota.vTroco = pago - total;
}

void PreencherInfAdicionaisNFCe(nfe::TNFe& nota, TJsonObject venda) {
  nota.infCpl = InformacoesComplementares(venda);
  nota.infAdFisco.clear();
}

void PreencherTributosIBPT(nfe::TNFe& nota, TJsonObject venda, bool consumidorFinal) {
  nota.obsFisco = TributosIBPT(venda, consumidorFinal);
}

// What an NFC-e cannot be: it is always finNFe 1 and carries neither an
// import declaration nor the export group.
void ConferirFinalidadeNFCe(TJsonObject venda) {
  std::string finalidade = TextoMinusculo(venda, "finalidade_documento");
  if (finalidade == "devolucao" || finalidade == "complementar" || finalidade == "ajuste")
    MostrarErroAbortar("NFC-e não pode ser de devolução, complemento ou ajuste: emita uma NF-e");
  if (finalidade == "importacao" || finalidade == "exportacao")
    MostrarErroAbortar("NFC-e não pode ser de importação ou exportação: emita uma NF-e");
}

}  // namespace

// Runs the steps in the order they depend on: the purpose is checked before the note is begun,
// items come before totals, and AssinarNota is last because the signature covers what the others
// filled.
TDocumentoFiscal GerarNFCe(const TConfNFe& conf, TJsonObject venda) {
  const int regime = RegimeEmpresa(venda.O(EMPRESA));
  ConferirFinalidadeNFCe(venda);
  nfe::TNFe nota;
  nota.ide.verProc = "1.0.0.0";
  // Only an explicit 1 issues in production; another value goes out as 2, the test environment.
  nota.ide.tpAmb = conf.tpAmb == 1 ? 1 : 2;
  // Only "normal" is online emission. An empty or unknown tipo_emissao falls into offline
  // contingency, which carries its time and reason.
  if (TextoMinusculo(venda, "tipo_emissao") != "normal") {
    nota.ide.tpEmis = 9;
    nota.ide.dhCont = nfe::DataHoraNFe(Now());
    nota.ide.xJust = "Sem conexão com a internet";
  } else {
    nota.ide.tpEmis = 1;
  }
  // Reset on each build, so a sale object used before does not bring its earlier figures along.
  venda.Put("vprodutos", 0);
  venda.Put("vdesconto", 0);

  TRegraNota regra;
  regra.nfce = true;
  regra.regime = regime;
  regra.consumidorFinal = ConsumidorFinal(venda, 9);
  PreencherIdentificacaoNFCe(nota, venda);
  nota.infRespTec = ResponsavelTecnicoNFe();
  PreencherEmitenteNFCe(nota, venda, regime);
  PreencherDestinatarioNFCe(nota, venda);
  PreencherItensNFCe(nota, venda, regra);
  PreencherTotaisNFCe(nota, venda);
  PreencherPagamentosNFCe(nota, venda);
  PreencherInfAdicionaisNFCe(nota, venda);
  PreencherTributosIBPT(nota, venda, regra.consumidorFinal);
  return AssinarNota(nota, conf);
}
