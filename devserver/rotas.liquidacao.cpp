/*
 * Settles instalments and sales left to be paid at the till, lists those sales and reads stored
 * settlements back. AtenderLiquidacao picks the route; Receber and LiquidarVendas each check the
 * till and what is to be settled, add up the amount owed and hand it to Liquidar with a callback
 * that writes their own rows. Liquidar checks payments and vouchers, then writes everything in one
 * transaction, so a refusal leaves no settlement behind. The request body is kept whole in
 * srv_liquidacoes, and LiquidacaoPostada and ValoresLiquidacoesCaixa work from that copy.
 */
#include "rotas.liquidacao.h"

#include <cmath>
#include <functional>
#include <ctime>
#include <map>
#include <set>

#include "rotas.prevenda.h"
#include "utilitarios.h"
#include "vales.h"

namespace devserver {

// The store's tables, for the settlement routes.
class TLiquidacoesLoja {
 public:
  // Keeps only a reference, so the TLoja must outlive it. Liquidar and its callbacks each use
  // their own wrapper over one TLoja, so their statements go through the same store object.
  explicit TLiquidacoesLoja(const TLoja& loja) : loja_(loja) {}
  std::vector<json> Linhas(const std::string& sql, const std::vector<json>& p = {}) const {
    return loja_.Linhas(sql, p);
  }
  void Executar(const std::string& sql, const std::vector<json>& p = {}) const { loja_.Executar(sql, p); }
  std::vector<TRegistroRecebido> Registros(const std::string& tipo) const { return loja_.Registros(tipo); }

 private:
  const TLoja& loja_;
};

namespace {

// Half a centavo: amounts rounded by Centavos differ by nothing or by at least 0.01, so this lets
// binary rounding noise pass and still catches a difference of one centavo.
constexpr double kCentavo = 0.005;

double Centavos(double v) { return std::round(v * 100) / 100; }

TRespostaLiquidacao Falha(int status, const std::string& msg) { return {status, {{"msg", msg}}}; }

std::string Valor(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  std::string s = b;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

std::optional<std::string> ConferirCaixa(const TLiquidacoesLoja& l, const json& corpo, int64_t pdvId) {
  const int64_t caixa = Inteiro(corpo.value("caixa_id", json()));
  // The pdv_id condition makes another terminal's till look missing, so it is refused with the
  // same message as a closed one (status F) or an unknown id.
  auto linhas = l.Linhas("SELECT status FROM financeiro_caixa WHERE CAST(id AS INTEGER) = ? AND pdv_id = ?",
                         {caixa, pdvId});
  if (caixa <= 0 || linhas.empty() || Aparar(Texto(linhas[0]["status"])) == "F")
    return "Caixa não está aberto: " + std::to_string(caixa);
  return std::nullopt;
}

// What the payments bring, change rows taken off.
double TotalPagamentos(const json& liquidacoes) {
  // The sum is signed: a change row is taken off only when its valor is negative, e.g. 50.00 and
  // -7.50 give 42.50.
  double total = 0;
  for (const json& p : liquidacoes)
    if (p.is_object()) total += Numero(p.value("valor", json()));
  return Centavos(total);
}

// Returns the refusal message, or nothing when the payments match what is owed to the centavo;
// paying more is refused just as paying less is.
std::optional<std::string> ConferirPagamentos(const json& liquidacoes, double devido) {
  if (!liquidacoes.is_array() || liquidacoes.empty()) return "Nenhum pagamento informado";
  for (const json& p : liquidacoes) {
    if (!p.is_object()) return "Pagamento inválido";
    const double v = Numero(p.value("valor", json()));
    // Negative values pass because change rows carry them; NaN, infinities and magnitudes above
    // 1e9 stop here, before they reach the sum.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return "Pagamento com valor inválido";
  }
  const double pago = TotalPagamentos(liquidacoes);
  if (std::fabs(pago - Centavos(devido)) > kCentavo)
    return "Pagamentos (" + Valor(pago) + ") não conferem com o total (" + Valor(devido) + ")";
  return std::nullopt;
}

// The vouchers the payments use must be available.
std::optional<std::string> ConferirVales(TValesLoja& vales, const json& liquidacoes, std::vector<int64_t>& usados) {
  for (const json& p : liquidacoes) {
    // Only rows of type vale, whatever their case or outer spaces, name a voucher; usados collects
    // the numbers that Liquidar later marks "U".
    if (Minusculas(Aparar(Texto(p.value("tipo_liquidacao", json())))) != "vale") continue;
    const int64_t numero = Inteiro(p.value("vale_id", json()));
    auto v = vales.Buscar(numero);
    if (!v || Texto((*v)["status"]) != "P") return "Vale crédito não disponível: " + std::to_string(numero);
    usados.push_back(numero);
  }
  return std::nullopt;
}

// Returns the new id: 9001 for an empty table, then the highest id plus one, e.g. 9002. Liquidar
// calls it inside its transaction.
int64_t GravarLiquidacao(const TLiquidacoesLoja& l, const std::string& tipo, const json& corpo, int64_t pdvId,
                         int64_t usuarioId, int64_t pessoaId) {
  // Numbered apart from the demo settlements of financeiro.json (8001...).
  const int64_t id = Inteiro(l.Linhas("SELECT max(coalesce(max(id), 0) + 1, 9001) AS n FROM srv_liquidacoes")[0]["n"]);
  // The body is stored whole because the settlement's payments are read back from it later;
  // caixa_id also gets its own column, by which ValoresLiquidacoesCaixa selects.
  l.Executar(
      "INSERT INTO srv_liquidacoes (id, tipo, pdv_id, usuario_id, caixa_id, pessoa_id, json, recebido_em)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, tipo, pdvId, usuarioId, Inteiro(corpo.value("caixa_id", json())), pessoaId, corpo.dump(), AgoraIso()});
  return id;
}

// One instalment's part in a settlement: what is paid now and what stays owed, e.g. 90.00 owed and
// 50.00 paid leave restante 40.00.
struct TBaixa {
  int64_t financeiroId = 0;
  double pago = 0, restante = 0;
};

// What a route's own checks hand to Liquidar: devido is the sum the payments must match, msg the
// text of the successful answer.
struct TLiquidacaoConferida {
  std::string tipo;
  int64_t pessoaId = 0;
  double devido = 0;
  std::string msg;
};

// The payments and vouchers checked against what is settled, then the
// settlement, what it settles (baixar) and the vouchers used in one
// transaction.
TRespostaLiquidacao Liquidar(TLoja& loja, const TPedidoLiquidacao& pedido, const json& corpo,
                             const TLiquidacaoConferida& c, const std::function<void(int64_t)>& baixar) {
  TLiquidacoesLoja l(loja);
  const json liquidacoes = corpo.value("liquidacoes", json());
  // The checks run before BEGIN, so a refusal can return at once with no transaction to undo.
  if (auto erro = ConferirPagamentos(liquidacoes, c.devido)) return Falha(422, *erro);
  TValesLoja vales(loja, pedido.pastaDados);
  std::vector<int64_t> usados;
  if (auto erro = ConferirVales(vales, liquidacoes, usados)) return Falha(422, *erro);
  l.Executar("BEGIN");
  try {
    const int64_t id = GravarLiquidacao(l, c.tipo, corpo, pedido.pdvId, pedido.usuarioId, c.pessoaId);
    baixar(id);
    for (int64_t v : usados) vales.DefinirStatus(v, "U");
    l.Executar("COMMIT");
    return {201, {{"msg", c.msg}, {"resultado", {{"id", id}}}}};
  } catch (...) {
    // An exception from any of the writes undoes them together, then goes on to the caller.
    l.Executar("ROLLBACK");
    throw;
  }
}

TRespostaLiquidacao Receber(TLoja& loja, const TPedidoLiquidacao& pedido, const json& corpo) {
  TLiquidacoesLoja l(loja);
  if (auto erro = ConferirCaixa(l, corpo, pedido.pdvId)) return Falha(422, *erro);
  const json itens = corpo.value("itens", json::array());
  if (!itens.is_array() || itens.empty()) return Falha(422, "Nenhuma parcela informada");
  static const TParcelasDefinidas nenhuma;
  const TParcelasDefinidas& definidas = pedido.parcelas ? *pedido.parcelas : nenhuma;
  std::vector<TBaixa> baixas;
  std::set<int64_t> vistas;
  int64_t pessoa = 0;
  double devido = 0;
  for (const json& i : itens) {
    if (!i.is_object()) return Falha(422, "Parcela inválida");
    const int64_t id = Inteiro(i.value("financeiro_id", json()));
    auto aberta = ParcelaEmAberto(loja, pedido.pastaDados, id, pedido.dia, definidas);
    // insert(id).second is false for an id already met in this request, so an instalment listed
    // twice is refused instead of being paid twice against the same balance.
    if (!aberta || !vistas.insert(id).second) return Falha(422, "Parcela não está em aberto: " + std::to_string(id));
    // A waiver drops the charges of what it settles now.
    const bool dispensa = i.value("dispensa_juros", json(false)) == json(true);
    // Without a waiver the limit is valor_pendente; with one it is valor less valor_desconto, e.g.
    // 100.00 less 10.00 gives 90.00 even if charges had brought valor_pendente to 95.00. Only a
    // JSON true waives, not 1 or "true".
    double pendente = Numero((*aberta)["valor_pendente"]);
    if (dispensa)
      pendente = Centavos(Numero((*aberta)["valor"]) - Numero((*aberta)["valor_desconto"]));
    const double pago = Centavos(Numero(i.value("valor_pago", json())));
    // Written as !(pago > 0) so that NaN is refused along with zero and negative amounts.
    if (!(pago > 0)) return Falha(422, "Valor pago inválido na parcela " + std::to_string(id));
    if (pago > pendente + kCentavo)
      return Falha(422, "Valor pago (" + Valor(pago) + ") acima do pendente (" + Valor(pendente) + ") da parcela " +
                            std::to_string(id));
    // restante is measured against the limit used above: paying a waived 90.00 in full leaves
    // 0.00, and the dropped charges are not carried into it.
    baixas.push_back({id, pago, Centavos(pendente - pago)});
    pessoa = Inteiro((*aberta)["pessoa_id"]);
    devido += pago;
  }
  // The callback runs before Liquidar returns, so it can capture baixas and l by reference.
  return Liquidar(loja, pedido, corpo, {"recebimento", pessoa, devido, "Liquidação registrada"}, [&](int64_t id) {
    for (const TBaixa& b : baixas)
      l.Executar(
          "INSERT INTO srv_liquidacao_parcelas (liquidacao_id, financeiro_id, valor_pago, restante) VALUES (?, ?, ?, ?)",
          {id, b.financeiroId, b.pago, b.restante});
  });
}

std::set<int64_t> VendasLiquidadas(const TLiquidacoesLoja& l) {
  std::set<int64_t> r;
  for (const json& x : l.Linhas("SELECT venda_id FROM srv_vendas_liquidadas")) r.insert(Inteiro(x["venda_id"]));
  return r;
}

std::string Nome(const TLiquidacoesLoja& l, const json& id) {
  auto r = l.Linhas("SELECT nome FROM pessoas WHERE CAST(id AS INTEGER) = ? LIMIT 1", {Inteiro(id)});
  return r.empty() ? "" : Texto(r[0]["nome"]);
}

// The terminal's nickname ("BALCAO 01"), else "PDV <id>".
std::string NomeTerminal(const TLiquidacoesLoja& l, int64_t pdvId) {
  auto r = l.Linhas("SELECT apelido FROM zub_pdv WHERE CAST(id AS INTEGER) = ? LIMIT 1", {pdvId});
  const std::string apelido = r.empty() ? "" : Aparar(Texto(r[0]["apelido"]));
  return apelido.empty() ? "PDV " + std::to_string(pdvId) : apelido;
}

// The sale's document model ("DAV", "NFC-e"), by its series when it does not say.
std::string ModeloVenda(const TLiquidacoesLoja& l, const json& venda) {
  const std::string modelo = Texto(venda.value("modelo", json("")));
  if (!modelo.empty()) return modelo;
  auto r = l.Linhas(
      "SELECT m.abreviacao FROM serie_fiscal s JOIN modelo_documento m ON m.id = s.modelo_documento_id"
      " WHERE CAST(s.id AS INTEGER) = ? LIMIT 1",
      {Inteiro(venda.value("serie_id", json()))});
  return r.empty() ? "" : Texto(r[0]["abreviacao"]);
}

// The uploaded sales still to be paid at the till, by server id: those with a caixaBalcao object,
// no row in srv_vendas_liquidadas and a status other than "inutilizada". The listing and the
// settlement both start from it, so they agree on what is pending.
std::map<int64_t, TVendaRecebida> Pendentes(TLoja& loja, const std::string& pastaDados) {
  TLiquidacoesLoja l(loja);
  std::map<int64_t, TVendaRecebida> r;
  const std::set<int64_t> liquidadas = VendasLiquidadas(l);
  for (TVendaRecebida& v : VendasRecebidasServidor(loja, pastaDados)) {
    const json cb = v.venda.value("caixaBalcao", json());
    if (!cb.is_object() || liquidadas.count(v.id)) continue;
    if (Minusculas(Aparar(Texto(v.venda.value("status", json())))) == "inutilizada") continue;
    r[v.id] = std::move(v);
  }
  return r;
}

// Takes only sales that came through Pendentes: operator[] on a const json needs the key to exist.
// The amount is the valor inside caixaBalcao, not the sale's total.
double ValorPendente(const json& venda) { return Centavos(Numero(venda["caixaBalcao"].value("valor", json()))); }

TRespostaLiquidacao Listagem(TLoja& loja, const std::string& pastaDados) {
  TLiquidacoesLoja l(loja);
  json lista = json::array();
  // Rows come in ascending server id, the map's order, and cover the sales of all terminals; n_pdv
  // tells them apart.
  for (const auto& [id, v] : Pendentes(loja, pastaDados)) {
    const json& d = v.venda;
    lista.push_back({{"venda_id", id},
                     {"data_emissao", d.value("data_emissao", json(""))},
                     {"n_cliente", Nome(l, d.value("cliente_id", json()))},
                     {"cliente_id", Inteiro(d.value("cliente_id", json()))},
                     {"n_vendedor", Nome(l, d.value("vendedor_id", json()))},
                     {"valor", ValorPendente(d)},
                     {"documento", Texto(d.value("documento", json("")))},
                     {"modelo", ModeloVenda(l, d)},
                     {"n_pdv", NomeTerminal(l, v.pdvId)},
                     {"n_meio_pagamento", Texto(d.value("n_meio_pagamento", json("")))}});
  }
  return {200, {{"resultado", lista}}};
}

TRespostaLiquidacao LiquidarVendas(TLoja& loja, const TPedidoLiquidacao& pedido, const json& corpo) {
  TLiquidacoesLoja l(loja);
  if (auto erro = ConferirCaixa(l, corpo, pedido.pdvId)) return Falha(422, *erro);
  const json vendas = corpo.value("vendas", json::array());
  if (!vendas.is_array() || vendas.empty()) return Falha(422, "Nenhuma venda informada");
  const auto pendentes = Pendentes(loja, pedido.pastaDados);
  std::set<int64_t> vistas;
  double devido = 0;
  for (const json& v : vendas) {
    const int64_t id = Inteiro(v);
    auto i = pendentes.find(id);
    // A repeated id is refused too, or its amount would be owed twice for one sale.
    if (i == pendentes.end() || !vistas.insert(id).second)
      return Falha(422, "Venda não está pendente: " + v.dump());
    devido += ValorPendente(i->second.venda);
  }
  // A sale is settled whole: with sales of 30.00 and 12.50 the payments must come to 42.50. The
  // settlement is stored with pessoa_id 0, as its sales may have different customers.
  return Liquidar(loja, pedido, corpo, {"vendas", 0, devido, "Vendas liquidadas"}, [&](int64_t id) {
    for (int64_t v : vistas)
      l.Executar("INSERT INTO srv_vendas_liquidadas (venda_id, liquidacao_id) VALUES (?, ?)", {v, id});
  });
}

}  // namespace

TRespostaLiquidacao AtenderLiquidacao(TLoja& loja, const TPedidoLiquidacao& pedido) {
  // Answered before the body is parsed, since the listing needs none and an empty body would fail
  // the object check below.
  if (pedido.rota == "financeiro/checkout/listagem_baixa") return Listagem(loja, pedido.pastaDados);
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so ends as 400.
  json corpo = json::parse(pedido.corpo, nullptr, false);
  if (!corpo.is_object()) return Falha(400, "Corpo inválido: esperado um objeto JSON");
  if (pedido.rota == "financeiro/receber/liquidar") return Receber(loja, pedido, corpo);
  return LiquidarVendas(loja, pedido, corpo);
}

std::optional<json> LiquidacaoPostada(TLoja& loja, int64_t id) {
  TLiquidacoesLoja l(loja);
  auto linhas = l.Linhas("SELECT * FROM srv_liquidacoes WHERE id = ?", {id});
  if (linhas.empty()) return std::nullopt;
  json corpo = json::parse(Texto(linhas[0]["json"]), nullptr, false);
  // A stored body that does not parse still gives an answer, holding just the fields set below.
  if (!corpo.is_object()) corpo = json::object();
  json r = corpo;
  // The server's values are set after the copy, so they win over fields of the same name in the
  // terminal's body.
  r["id"] = id;
  r["pessoa_id"] = Inteiro(linhas[0]["pessoa_id"]);
  r["datacriacao"] = Texto(linhas[0]["recebido_em"]);
  // The release logs of this settlement that the terminal uploaded later.
  json logs = json::array();
  for (const TRegistroRecebido& x : l.Registros("logFinanceiro")) {
    // An upload may hold one log or an array of them; both are read as an array.
    const json lista = x.conteudo.is_array() ? x.conteudo : json::array({x.conteudo});
    for (const json& log : lista)
      if (log.is_object() && Texto(log.value("referencia", json())) == std::to_string(id)) logs.push_back(log);
  }
  r["logs"] = logs;
  return r;
}

json ValoresLiquidacoesCaixa(const TLoja& loja, int64_t caixaId) {
  TLiquidacoesLoja l(loja);
  double efetivo = 0, debito = 0, credito = 0, vale = 0;
  for (const json& x : l.Linhas("SELECT json FROM srv_liquidacoes WHERE caixa_id = ?", {caixaId})) {
    json corpo = json::parse(Texto(x["json"]), nullptr, false);
    if (!corpo.is_object() || !corpo.value("liquidacoes", json()).is_array()) continue;
    for (const json& p : corpo["liquidacoes"]) {
      if (!p.is_object()) continue;
      const std::string tipo = Minusculas(Aparar(Texto(p.value("tipo_liquidacao", json()))));
      const double valor = Numero(p.value("valor", json()));
      // Change counts as cash: 50.00 of efetivo and a troco of -7.50 leave 42.50. Cheques are
      // added here too, and a type not named in these lines goes into no total.
      if (tipo == "efetivo" || tipo == "cheque" || tipo == "troco") efetivo += valor;
      if (tipo == "debito") debito += valor;
      if (tipo == "credito") credito += valor;
      if (tipo == "vale") vale += valor;
    }
  }
  return {{"efetivo", efetivo}, {"debito", debito}, {"credito", credito}, {"vale", vale}};
}

}  // namespace devserver
