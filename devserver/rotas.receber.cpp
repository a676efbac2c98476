#include "rotas.receber.h"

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

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
double Numero(const json& j) {
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) return std::strtod(j.get<std::string>().c_str(), nullptr);
  return 0;
}

double Centavos(double v) { return std::round(v * 100) / 100; }

json LerFinanceiro(const std::string& pastaDados, const TParcelasDefinidas& definidas) {
  json dados = LerObjetoDados(pastaDados + "/financeiro.json");
  if (definidas.empty()) return dados;
  json parcelas = json::array();
  for (const auto& p : dados.value("parcelas", json::array()))
    if (!p.is_object() || !definidas.count(Inteiro(p.value("pessoa_id", json())))) parcelas.push_back(p);
  for (const auto& [cliente, lista] : definidas)
    for (json p : lista) {
      p["pessoa_id"] = cliente;
      parcelas.push_back(std::move(p));
    }
  dados["parcelas"] = parcelas;
  return dados;
}

json Lista(const json& dados, const char* chave) {
  json l = dados.value(chave, json::array());
  return l.is_array() ? l : json::array();
}

// One seeded instalment as the pendencias route reports it on that day.
json Cobrar(const json& p, int64_t hoje) {
  const int64_t vencimento = hoje + Inteiro(p.value("vence_em_dias", json(0)));
  const double valor = Numero(p.value("valor", json()));
  const int64_t atraso = std::max<int64_t>(0, hoje - vencimento);
  const double multa = Numero(p.value("multa", json()));
  const double jurosDiario = Numero(p.value("juros_diario", json()));
  const double valorMulta = atraso > Inteiro(p.value("multa_apos", json(0))) ? Centavos(valor * multa / 100) : 0;
  const double valorJuros = Centavos(jurosDiario * static_cast<double>(atraso));
  json limite = nullptr;
  double valorDesconto = 0;
  if (p.contains("desconto_ate_dias")) {
    const int64_t ate = hoje + Inteiro(p["desconto_ate_dias"]);
    limite = DataCivil(ate);
    if (hoje <= ate) valorDesconto = Numero(p.value("desconto", json()));
  }
  const double pagar = Centavos(valor + valorJuros + valorMulta - valorDesconto);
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
  std::map<int64_t, double> r;
  for (const json& l : TReceberLoja::Linhas(
           loja, "SELECT financeiro_id, restante FROM srv_liquidacao_parcelas ORDER BY liquidacao_id, rowid"))
    r[Inteiro(l["financeiro_id"])] = Numero(l["restante"]);
  return r;
}

// An instalment a settlement paid in part owes what was left of it then,
// with no further interest, fine or discount; one paid in full is gone.
bool AplicarLiquidacoes(json& cobrada, const std::map<int64_t, double>& restantes) {
  auto i = restantes.find(Inteiro(cobrada["financeiro_id"]));
  if (i == restantes.end()) return true;
  const double resto = Centavos(i->second);
  if (resto <= 0) return false;
  cobrada["valor"] = resto;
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
  if (!IdDigitos(texto, id) || !(cliente = Cliente(loja, id))) return {404, {{"msg", "Cliente não encontrado"}}};
  json itens = json::array();
  for (json& p : ParcelasDoCliente(loja, dados, id, hoje)) {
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
    for (const auto& p : parcelas)
      if (p.is_object() && Inteiro(p.value("financeiro_id", json())) == id) achada = &p;
    if (!achada) return {404, {{"msg", "Parcela não encontrada: " + d.dump()}}};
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

double VencidoParcelas(const TLoja& loja, const std::string& pastaDados, int64_t cliente, const std::string& dia,
                       const TParcelasDefinidas& definidas) {
  int64_t hoje = 0;
  if (!LerDia(dia, hoje)) return 0;
  double soma = 0;
  for (const json& p : ParcelasDoCliente(loja, LerFinanceiro(pastaDados, definidas), cliente, hoje))
    if (Inteiro(p["dias_atraso"]) > 0) soma += p["valor_pendente"].get<double>();
  return Centavos(soma);
}

std::optional<json> ParcelaEmAberto(const TLoja& loja, const std::string& pastaDados, int64_t financeiroId,
                                    const std::string& dia, const TParcelasDefinidas& definidas) {
  int64_t hoje = 0;
  if (!LerDia(dia, hoje)) return std::nullopt;
  const auto restantes = Restantes(loja);
  for (const auto& p : Lista(LerFinanceiro(pastaDados, definidas), "parcelas")) {
    if (!p.is_object() || Inteiro(p.value("financeiro_id", json())) != financeiroId) continue;
    json cobrada = Cobrar(p, hoje);
    if (!AplicarLiquidacoes(cobrada, restantes)) return std::nullopt;
    return cobrada;
  }
  return std::nullopt;
}

TRespostaReceber AtenderReceber(const TLoja& loja, const std::string& pastaDados, const std::string& rota,
                                const std::map<std::string, std::string>& p, const std::string& corpo,
                                const std::string& dia, const TParcelasDefinidas& definidas) {
  int64_t hoje = 0;
  if (!LerDia(dia, hoje)) return {500, {{"msg", "Dia do servidor inválido: " + dia}}};
  json dados = LerFinanceiro(pastaDados, definidas);
  if (rota == "financeiro/receber/{id}/pendencias") return Pendencias(loja, dados, p.at("id"), hoje);
  if (rota == "financeiro/receber/liquidacao/{id}") return Liquidacao(loja, dados, p.at("id"));
  return Boleto(loja, dados, corpo, hoje);
}

}  // namespace devserver
