/*
 * Answers a customer's store-credit standing and the look-up of a credit voucher by its number.
 * AtenderFinanceiro compares the route's name and returns false, with status and corpo untouched,
 * when it is neither of the two, so the caller can try other routes. Limits come from the store's
 * tables, overdue amounts from financeiro.json.
 */
#include "rotas.financeiro.h"

#include "rotas.receber.h"
#include "vales.h"


namespace devserver {

namespace {

json LerFinanceiro(const std::string& pastaDados) { return LerObjetoDados(pastaDados + "/financeiro.json"); }

// Takes a number or numeric text; null, a missing field or another kind counts as 0. Text is read
// up to its first character that is not part of a number: "12.5x" gives 12.5.
double Valor(const json& j) {
  if (j.is_number()) return j.get<double>();
  if (j.is_string()) return std::strtod(j.get<std::string>().c_str(), nullptr);
  return 0;
}

int64_t Id(const json& j) { return static_cast<int64_t>(Valor(j)); }

// Open instalments of the customer in the sales the terminals sent, but for
// the store-credit ones, which their settlements lower (AbertoVendasRecebidas).
double EmAberto(const TLoja& loja, int64_t cliente) {
  double soma = 0;
  for (const auto& r : loja.Registros("venda")) {
    const json& v = r.conteudo;
    if (!v.is_object() || VendaConvertida(v) || Id(v.value("cliente_id", json())) != cliente) continue;
    if (VendaCrediario(loja, v)) continue;
    const json d = v.value("desdobramento", json::array());
    if (!d.is_array()) continue;
    for (const auto& parcela : d) soma += Valor(parcela.value("valor", json()));
  }
  return soma;
}

}  // namespace

bool AtenderFinanceiro(TLoja& loja, const std::string& pastaDados, const std::string& rota,
                       const std::map<std::string, std::string>& p, int& status, json& corpo) {
  if (rota == "pessoa/{id}/crediario") {
    int64_t id = 0;
    // IdDigitos runs first, so what is joined to the SQL here and below is an integer turned back
    // to digits.
    if (!IdDigitos(p.at("id"), id) || loja.Valor("SELECT count(*) FROM pessoas WHERE id = " + std::to_string(id)) == "0") {
      status = 404;
      corpo = {{"msg", "Cliente não encontrado"}};
      return true;
    }
    double limite = std::strtod(loja.Valor("SELECT limitecredito FROM pessoas WHERE id = " + std::to_string(id)).c_str(),
                                nullptr);
    json vencidos = LerFinanceiro(pastaDados).value("vencido", json::object());
    double vencido = vencidos.is_object() ? Valor(vencidos.value(std::to_string(id), json())) : 0;
    status = 200;
    // With a limit of 500 and 120 in open instalments, limiteDisponivel is 380. It goes negative
    // once they exceed the limit, and vencido is reported without being subtracted.
    corpo = {{"resultado",
              {{"limitecredito", limite}, {"limiteDisponivel", limite - EmAberto(loja, id)}, {"vencido", vencido}}}};
    return true;
  }
  if (rota == "financeiro/vale_credito/{numero}") {
    int64_t numero = 0;
    TValesLoja vales(loja, pastaDados);
    std::optional<json> v;
    if (IdDigitos(p.at("numero"), numero)) v = vales.Buscar(numero);
    if (v) {
      status = 200;
      corpo = {{"resultado", *v}};
    } else {
      status = 404;
      corpo = {{"msg", "Vale crédito não encontrado"}};
    }
    return true;
  }
  return false;
}

}  // namespace devserver
