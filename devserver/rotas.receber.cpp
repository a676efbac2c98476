/*
 * Builds, on each call, one list of instalments from the data file, from what a test defined and
 * from the uploaded store-credit sales, and answers the receivables routes and the credit
 * questions from it. Dates in that list are offsets from the server's day, so a call first turns
 * its day text into a day number and passes that through every step. What is owed comes from
 * Cobrar, which adds interest, fine and discount, followed by AplicarLiquidacoes, which replaces
 * the amounts by what a settlement left. The other order would bring the charges back on a
 * part-paid instalment.
 */
#include "rotas.receber.h"

#include "rotas.prevenda.h"
#include "utilitarios.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace devserver {

// The store's queries, for the receivables routes.
class TReceberLoja {
 public:
  static std::vector<json> Linhas(const TLoja& loja, const std::string& sql, const std::vector<json>& p = {}) {
    return loja.Linhas(sql, p);
  }
};

namespace {

// Rounds to the nearest cent, halves away from zero: 33.336 becomes 3334 / 100 = 33.34.
double Centavos(double v) { return std::round(v * 100) / 100; }

json Lista(const json& dados, const char* chave) {
  // A present key may hold null or an object, which value() hands back as it is; the type check
  // turns that into an empty list, so callers can loop without asking. dados must be an object, or
  // value() throws.
  json l = dados.value(chave, json::array());
  return l.is_array() ? l : json::array();
}

std::string Nome(const TLoja& loja, const char* sql, const json& id) {
  auto l = TReceberLoja::Linhas(loja, sql, {Inteiro(id)});
  return l.empty() ? "" : Texto(l.front()["n"]);
}

bool PrazoCrediario(const TLoja& loja, const json& prazoId) {
  auto l = TReceberLoja::Linhas(loja, "SELECT crediario FROM prazo_pagamento WHERE id = ?", {Inteiro(prazoId)});
  return !l.empty() && Minusculas(Aparar(Texto(l.front()["crediario"]))) == "true";
}

// The uploaded instalment as a seeded entry of that day: due on the date
// the sale laid out for it (the term's days), charged by the store's rule
// for uploaded sales (cobranca_vendas: interest per day as a percentage of
// the instalment, the fine and the days before it).
json EntradaDaVenda(const TLoja& loja, const TVendaRecebida& v, const json& d, int64_t posicao, const json& cobranca,
                    int64_t hoje) {
  const json& venda = v.venda;
  int64_t vencimento = hoje;
  // Falls back step by step: the instalment's own due date, then the day of the sale, then today.
  // The first ten characters cut the time off a longer stamp, 2024-05-10T13:00 giving 2024-05-10.
  if (!LerDia(Texto(d.value("vencimento", json())).substr(0, 10), vencimento))
    if (!LerDia(Texto(venda.value("data_emissao", json())).substr(0, 10), vencimento)) vencimento = hoje;
  int64_t emissao = vencimento;
  if (!LerDia(Texto(venda.value("data_emissao", json())).substr(0, 10), emissao)) emissao = hoje;
  const double valor = Centavos(Numero(d.value("valor", json())));
  int64_t pessoa = Inteiro(d.value("pessoa_id", json()));
  if (pessoa <= 0) pessoa = Inteiro(venda.value("cliente_id", json()));
  json meio = d.value("meio_pagamento_id", json());
  if (Inteiro(meio) <= 0) meio = venda.value("meio_pagamento_id", json());
  const int64_t parcela = Inteiro(d.value("parcela", json()));
  // Sale 42, second instalment, gets 42002, which stays unique while a sale has fewer than 1000
  // entries. The due date is kept as days from hoje, as in the data file, because Cobrar adds hoje
  // again. With a valor of 200.00 and a daily percentage of 0.1, juros_diario is 0.20.
  return {{"financeiro_id", v.id * 1000 + posicao},
          {"pessoa_id", pessoa},
          {"documento", Texto(d.value("documento", json(""))).empty() ? Texto(venda.value("documento", json("")))
                                                                     : Texto(d["documento"])},
          {"parcela", parcela > 0 ? parcela : posicao},
          {"parcela_de", d.value("parcela_de", json())},
          {"origem", "venda"},
          {"origem_id", v.id},
          {"valor", valor},
          {"vence_em_dias", vencimento - hoje},
          {"juros_modelo", "diario"},
          {"juros_diario", Centavos(valor * Numero(cobranca.value("juros_diario_percentual", json())) / 100)},
          {"multa", Numero(cobranca.value("multa", json()))},
          {"multa_apos", Inteiro(cobranca.value("multa_apos", json(0)))},
          {"desconto", 0},
          {"n_meio_pagamento", Nome(loja, "SELECT descricao AS n FROM meios_pagamento WHERE id = ?", meio)},
          {"n_unidade", Nome(loja, "SELECT nomeresumido AS n FROM empresa WHERE id = ?",
                             venda.value("empresa_id", json(1)))},
          {"carteira_id", d.value("carteira_id", json(0))},
          {"criada_ha_dias", hoje - emissao}};
}

// The open instalments (desdobramento) of the store-credit sales the
// terminals uploaded; a cancelled sale has none.
std::vector<json> ParcelasVendasRecebidas(TLoja& loja, const std::string& pastaDados, const json& cobranca,
                                          int64_t hoje) {
  std::vector<json> r;
  for (const TVendaRecebida& v : VendasRecebidasServidor(loja, pastaDados)) {
    const json& venda = v.venda;
    if (Minusculas(Aparar(Texto(venda.value("status", json())))) == "inutilizada") continue;
    if (!PrazoCrediario(loja, venda.value("prazo_id", json()))) continue;
    const json d = venda.value("desdobramento", json::array());
    if (!d.is_array()) continue;
    int64_t posicao = 0;
    for (const json& p : d) {
      // Counted before the skips below, so an instalment keeps its financeiro_id when an earlier
      // one is paid: with the first marked P, the second is still number 2. Settlements are found
      // by that id.
      ++posicao;
      if (!p.is_object() || Aparar(Texto(p.value("status", json()))) == "P") continue;
      if (!(Numero(p.value("valor", json())) > 0)) continue;
      r.push_back(EntradaDaVenda(loja, v, p, posicao, cobranca, hoje));
    }
  }
  return r;
}

// The seeded instalments (those a test put in place of a customer's) and
// those of the uploaded sales, as entries of that day.
json LerFinanceiro(TLoja& loja, const std::string& pastaDados, const TParcelasDefinidas& definidas, int64_t hoje) {
  json dados = LerObjetoDados(pastaDados + "/financeiro.json");
  json parcelas = json::array();
  // A customer present in definidas loses the seeded entries even when the test's list is empty,
  // so a test can leave a customer with none of them. Entries that are not objects pass through,
  // and the readers skip them.
  for (const auto& p : Lista(dados, "parcelas"))
    if (!p.is_object() || !definidas.count(Inteiro(p.value("pessoa_id", json())))) parcelas.push_back(p);
  for (const auto& [cliente, lista] : definidas)
    for (json p : lista) {
      p["pessoa_id"] = cliente;
      parcelas.push_back(std::move(p));
    }
  // Uploaded sales are added for every customer, also those whose seeded entries a test replaced.
  for (json& p : ParcelasVendasRecebidas(loja, pastaDados, dados.value("cobranca_vendas", json::object()), hoje))
    parcelas.push_back(std::move(p));
  dados["parcelas"] = parcelas;
  return dados;
}

// One seeded instalment as the pendencias route reports it on that day.
json Cobrar(const json& p, int64_t hoje) {
  // Worked case: vence_em_dias -10, valor 100, juros_diario 0.05, multa 2 and multa_apos 3 give 10
  // days late, 0.50 interest and a 2.00 fine, so 102.50 to pay.
  const int64_t vencimento = hoje + Inteiro(p.value("vence_em_dias", json(0)));
  const double valor = Numero(p.value("valor", json()));
  // Cut off at zero, or an instalment not yet due would earn negative interest.
  const int64_t atraso = std::max<int64_t>(0, hoje - vencimento);
  const double multa = Numero(p.value("multa", json()));
  const double jurosDiario = Numero(p.value("juros_diario", json()));
  // The comparison is strict: with multa_apos 3, the third day late is still free of the fine and
  // the fourth carries it in full.
  const double valorMulta = atraso > Inteiro(p.value("multa_apos", json(0))) ? Centavos(valor * multa / 100) : 0;
  const double valorJuros = Centavos(jurosDiario * static_cast<double>(atraso));
  json limite = nullptr;
  double valorDesconto = 0;
  // Without a limit day no discount is taken off, though the reply still reports desconto. The
  // limit day itself still counts, and a limit gone by is reported with a valor_desconto of 0.
  if (p.contains("desconto_ate_dias")) {
    const int64_t ate = hoje + Inteiro(p["desconto_ate_dias"]);
    limite = DataCivil(ate);
    if (hoje <= ate) valorDesconto = Numero(p.value("desconto", json()));
  }
  const double pagar = Centavos(valor + valorJuros + valorMulta - valorDesconto);
  // valor_pagar and valor_pendente start out equal, since nothing is paid at this point.
  // valor_original keeps the full amount when AplicarLiquidacoes later lowers valor.
  json r = {{"financeiro_id", p.value("financeiro_id", json())},
            {"competencia", DataCivil(vencimento).substr(0, 7)},
            {"documento", p.value("documento", json(""))},
            {"vencimento", DataCivil(vencimento)},
            {"data_juros", DataCivil(vencimento + 1) + " 00:00:00"},
            {"desconto_data_limite", limite},
            {"juros_modelo", p.value("juros_modelo", json("diario"))},
            {"juros", jurosDiario},
            {"multa", multa},
            {"desconto", Numero(p.value("desconto", json()))},
            {"multa_apos", Inteiro(p.value("multa_apos", json(0)))},
            {"parcela", p.value("parcela", json())},
            {"parcela_de", p.value("parcela_de", json())},
            {"valor", valor},
            {"origem_id", p.value("origem_id", json())},
            {"origem", p.value("origem", json(""))},
            {"dias_atraso", atraso},
            {"valor_original", valor},
            {"valor_multa", valorMulta},
            {"valor_juros", valorJuros},
            {"valor_desconto", valorDesconto},
            {"valor_pago", 0.0},
            {"valor_pagar", pagar},
            {"valor_pendente", pagar},
            {"juros_diario", jurosDiario},
            {"dispensa_juros", false},
            {"n_meio_pagamento", p.value("n_meio_pagamento", json(""))},
            {"n_pessoa", p.value("n_pessoa", json(""))},
            {"pessoa_id", p.value("pessoa_id", json())},
            {"n_unidade", p.value("n_unidade", json(""))}};
  return r;
}

// What a settlement left of each instalment it paid (the last one counts).
std::map<int64_t, double> Restantes(const TLoja& loja) {
  // Later rows overwrite earlier ones in the map, so the ORDER BY carries the result: if
  // settlement 1 left 60.00 and settlement 2 left 0, the map holds 0. Without it an old remainder
  // could come back.
  std::map<int64_t, double> r;
  for (const json& l : TReceberLoja::Linhas(
           loja, "SELECT financeiro_id, restante FROM srv_liquidacao_parcelas ORDER BY liquidacao_id, rowid"))
    r[Inteiro(l["financeiro_id"])] = Numero(l["restante"]);
  return r;
}

// An instalment a settlement paid in part owes what was left of it then,
// with no further interest, fine or discount; one paid in full is gone.
bool AplicarLiquidacoes(json& cobrada, const std::map<int64_t, double>& restantes) {
  // False tells the caller to drop the instalment; one that no settlement touched stays as
  // charged.
  auto i = restantes.find(Inteiro(cobrada["financeiro_id"]));
  if (i == restantes.end()) return true;
  // Rounded before the test, so a leftover of 0.004 counts as paid.
  const double resto = Centavos(i->second);
  if (resto <= 0) return false;
  cobrada["valor"] = resto;
  // dias_atraso stays, so a part-paid instalment past its due date is still overdue for
  // VencidoParcelas.
  for (const char* c : {"valor_multa", "valor_juros", "valor_desconto"}) cobrada[c] = 0.0;
  cobrada["valor_pagar"] = resto;
  cobrada["valor_pendente"] = resto;
  return true;
}

std::vector<json> ParcelasDoCliente(const TLoja& loja, const json& dados, int64_t cliente, int64_t hoje) {
  std::vector<json> r;
  const auto restantes = Restantes(loja);
  for (const auto& p : Lista(dados, "parcelas")) {
    if (!p.is_object() || Inteiro(p.value("pessoa_id", json())) != cliente) continue;
    json cobrada = Cobrar(p, hoje);
    if (AplicarLiquidacoes(cobrada, restantes)) r.push_back(std::move(cobrada));
  }
  return r;
}

// The branch with the lowest id speaks for the company; without one, an empty object still lets
// callers use value(), which throws on null.
json Empresa(const TLoja& loja) {
  auto l = TReceberLoja::Linhas(
      loja,
      "SELECT fantasia, nomeresumido, empresa, endereco, numero, telefone, bairro, cidade, uf, cep, cnpj, complemento"
      " FROM empresa ORDER BY id LIMIT 1");
  return l.empty() ? json::object() : l.front();
}

std::optional<json> Cliente(const TLoja& loja, int64_t id) {
  auto l = TReceberLoja::Linhas(
      loja,
      "SELECT p.id, p.nome, p.cpf_cnpj, e.endereco, e.numero, e.bairro, e.cidade, e.uf, e.cep,"
      " (SELECT f.fone FROM pessoas_fone f WHERE f.pessoa_id = p.id ORDER BY f.id LIMIT 1) AS fone"
      " FROM pessoas p LEFT JOIN pessoas_endereco e ON e.pessoa_id = p.id WHERE p.id = ? LIMIT 1",
      {id});
  if (l.empty()) return std::nullopt;
  return l.front();
}

TRespostaReceber Pendencias(const TLoja& loja, const json& dados, const std::string& texto, int64_t hoje) {
  int64_t id = 0;
  std::optional<json> cliente;
  // The customer is looked up only when the text is a valid id; a bad id and an unknown one get
  // the same 404. A known customer who owes nothing gets 200 with empty itens.
  if (!IdDigitos(texto, id) || !(cliente = Cliente(loja, id))) return {404, {{"msg", "Cliente não encontrado"}}};
  json itens = json::array();
  for (json& p : ParcelasDoCliente(loja, dados, id, hoje)) {
    // Entries built from uploaded sales carry no n_pessoa, so the name comes from the customer's
    // record for all.
    p["n_pessoa"] = (*cliente)["nome"];
    itens.push_back(std::move(p));
  }
  return {200, {{"resultado", {{"empresa", Empresa(loja)}, {"cliente", *cliente}, {"itens", itens}}}}};
}

TRespostaReceber Liquidacao(const TLoja& loja, const json& dados, const std::string& texto) {
  int64_t id = 0;
  if (IdDigitos(texto, id)) {
    for (const auto& l : Lista(dados, "liquidacoes")) {
      if (!l.is_object() || Inteiro(l.value("id", json())) != id) continue;
      json r = l;
      r["empresa"] = Empresa(loja);
      r["cliente"] = Cliente(loja, Inteiro(l.value("pessoa_id", json()))).value_or(json::object());
      return {200, {{"resultado", r}}};
    }
  }
  return {404, {{"msg", "Liquidação não encontrada: " + texto}}};
}

std::optional<json> Carteira(const json& dados, int64_t id) {
  for (const auto& c : Lista(dados, "carteiras"))
    if (c.is_object() && Inteiro(c.value("id", json())) == id) return c;
  return std::nullopt;
}

TRespostaReceber Boleto(const TLoja& loja, const json& dados, const std::string& texto, int64_t hoje) {
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
  // in the 400 below.
  json pedido = json::parse(texto, nullptr, false);
  if (!pedido.is_object()) return {400, {{"msg", "Pedido de boleto inválido: JSON mal formado"}}};
  json documentos = pedido.value("documentos", json::array());
  if (!documentos.is_array() || documentos.empty()) return {400, {{"msg", "Nenhuma parcela informada"}}};
  json itens = json::array();
  int64_t carteiraId = Inteiro(pedido.value("carteira_id", json(0)));
  const json parcelas = Lista(dados, "parcelas");
  for (const auto& d : documentos) {
    const int64_t id = Inteiro(d);
    const json* achada = nullptr;
    // No break: of entries with the same financeiro_id the last one is used. The pointer stays
    // valid because parcelas is not changed while the loop runs.
    for (const auto& p : parcelas)
      if (p.is_object() && Inteiro(p.value("financeiro_id", json())) == id) achada = &p;
    // One unknown id refuses the whole request, so no partial booklet goes out.
    if (!achada) return {404, {{"msg", "Parcela não encontrada: " + d.dump()}}};
    // Takes the first instalment wallet that is not 0: with wallets 0 and 3 the result is 3. A
    // carteira_id in the request is kept.
    if (carteiraId == 0) carteiraId = Inteiro(achada->value("carteira_id", json(0)));
    json cobrada = Cobrar(*achada, hoje);
    json cliente = Cliente(loja, Inteiro(achada->value("pessoa_id", json()))).value_or(json::object());
    itens.push_back({{"id", id},
                     {"documento", cobrada["documento"]},
                     {"vencimento", cobrada["vencimento"]},
                     {"datacriacao", DataCivil(hoje - Inteiro(achada->value("criada_ha_dias", json(0))))},
                     {"valor", cobrada["valor"]},
                     {"cliente", cliente}});
  }
  auto carteira = Carteira(dados, carteiraId);
  if (!carteira) return {404, {{"msg", "Carteira de boleto não encontrada: " + std::to_string(carteiraId)}}};
  json empresa = Empresa(loja);
  return {200,
          {{"layout", pedido.value("layout", json("carne"))},
           {"carteira", *carteira},
           {"empresa",
            {{"cnpj", empresa.value("cnpj", json(""))},
             {"bairro", empresa.value("bairro", json(""))},
             {"cep", empresa.value("cep", json(""))},
             {"cidade", empresa.value("cidade", json(""))},
             {"complemento", empresa.value("complemento", json(""))}}},
           {"itens", itens}}};
}

}  // namespace

std::string DiaUtcHoje() {
  std::time_t t = std::time(nullptr);
  std::tm u{};
  gmtime_r(&t, &u);
  char b[16];
  std::strftime(b, sizeof b, "%Y-%m-%d", &u);
  return b;
}

double VencidoParcelas(TLoja& loja, const std::string& pastaDados, int64_t cliente, const std::string& dia,
                       const TParcelasDefinidas& definidas) {
  int64_t hoje = 0;
  if (!LerDia(dia, hoje)) return 0;
  double soma = 0;
  // An instalment due on the day itself has dias_atraso 0 and is left out. valor_pendente includes
  // interest and fine: one of 102.50 overdue and one of 50.00 due today give 102.50.
  for (const json& p : ParcelasDoCliente(loja, LerFinanceiro(loja, pastaDados, definidas, hoje), cliente, hoje))
    if (Inteiro(p["dias_atraso"]) > 0) soma += p["valor_pendente"].get<double>();
  return Centavos(soma);
}

double AbertoVendasRecebidas(TLoja& loja, const std::string& pastaDados, int64_t cliente, const std::string& dia) {
  int64_t hoje = 0;
  if (!LerDia(dia, hoje)) return 0;
  const json cobranca = LerObjetoDados(pastaDados + "/financeiro.json").value("cobranca_vendas", json::object());
  const auto restantes = Restantes(loja);
  double soma = 0;
  for (const json& p : ParcelasVendasRecebidas(loja, pastaDados, cobranca, hoje)) {
    if (Inteiro(p["pessoa_id"]) != cliente) continue;
    // Cobrar leaves valor at the plain amount, and AplicarLiquidacoes lowers it to the remainder,
    // so the sum has no charges: 100.00 untouched and 100.00 with 40.00 left give 140.00.
    json cobrada = Cobrar(p, hoje);
    if (AplicarLiquidacoes(cobrada, restantes)) soma += Numero(cobrada["valor"]);
  }
  return Centavos(soma);
}

bool VendaCrediario(const TLoja& loja, const json& venda) {
  return venda.is_object() && PrazoCrediario(loja, venda.value("prazo_id", json()));
}

std::optional<json> ParcelaEmAberto(TLoja& loja, const std::string& pastaDados, int64_t financeiroId,
                                    const std::string& dia, const TParcelasDefinidas& definidas) {
  int64_t hoje = 0;
  if (!LerDia(dia, hoje)) return std::nullopt;
  const auto restantes = Restantes(loja);
  // Lista returns its own copy, so the loop does not depend on the temporary that LerFinanceiro
  // returned. The first entry with the id decides.
  for (const auto& p : Lista(LerFinanceiro(loja, pastaDados, definidas, hoje), "parcelas")) {
    if (!p.is_object() || Inteiro(p.value("financeiro_id", json())) != financeiroId) continue;
    json cobrada = Cobrar(p, hoje);
    if (!AplicarLiquidacoes(cobrada, restantes)) return std::nullopt;
    return cobrada;
  }
  return std::nullopt;
}

std::vector<json> ParcelasDaVenda(TLoja& loja, const std::string& pastaDados, int64_t vendaId, const std::string& dia,
                                  const TParcelasDefinidas& definidas) {
  int64_t hoje = 0;
  std::vector<json> r;
  if (!LerDia(dia, hoje)) return r;
  for (const auto& p : Lista(LerFinanceiro(loja, pastaDados, definidas, hoje), "parcelas")) {
    if (!p.is_object() || Inteiro(p.value("origem_id", json())) != vendaId) continue;
    // Noon UTC keeps the calendar date the same when a reader turns the stamp into a local time a
    // few hours away.
    r.push_back(json{{"documento", p.value("documento", json(""))},
                 {"parcela", p.value("parcela", json())},
                 {"parcela_de", p.value("parcela_de", json())},
                 {"vencimento", DataCivil(hoje + Inteiro(p.value("vence_em_dias", json(0))))},
                 {"valor", devserver::Numero(p.value("valor", json()))},
                 {"datacriacao", DataCivil(hoje - Inteiro(p.value("criada_ha_dias", json(0)))) + "T12:00:00.000Z"}});
  }
  return r;
}

TRespostaReceber AtenderReceber(TLoja& loja, const std::string& pastaDados, const std::string& rota,
                                const std::map<std::string, std::string>& p, const std::string& corpo,
                                const std::string& dia, const TParcelasDefinidas& definidas) {
  int64_t hoje = 0;
  // The day comes from the server's own setting, not from the request, hence 500 and not 400.
  if (!LerDia(dia, hoje)) return {500, {{"msg", "Dia do servidor inválido: " + dia}}};
  json dados = LerFinanceiro(loja, pastaDados, definidas, hoje);
  if (rota == "financeiro/receber/{id}/pendencias") return Pendencias(loja, dados, p.at("id"), hoje);
  if (rota == "financeiro/receber/liquidacao/{id}") return Liquidacao(loja, dados, p.at("id"));
  // Any other route ends here, so the caller must pass only the three this code knows; the two
  // above need an id in p, as at() throws without it.
  return Boleto(loja, dados, corpo, hoje);
}

}  // namespace devserver
