// A large generated catalogue for the demo store: products with valid GTINs,
// a third of them in grade variants (size and colour), prices in the retail
// and wholesale tables (some with a quantity-above price), brands, units and
// subgroups of the demo store. Deterministic: the same count gives the same
// rows, so a store grown twice holds them once.
#ifndef DEVSERVER_CATALOGO_H
#define DEVSERVER_CATALOGO_H

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace devserver {

class TLoja;

// First id of the generated products (the demo's own stay below it).
constexpr int64_t kPrimeiroProdutoCatalogo = 100000;

// {"produtos": [...], "produtos_gradeamento": [...], "produtos_preco_venda": [...]}
// for that many products (one produtos row per grade variant).
nlohmann::ordered_json GerarCatalogo(int produtos);
// Adds the generated rows to the store, for every terminal.
void AdicionarCatalogo(TLoja& loja, int produtos);

// The EAN-13 check digit of 12 digits.
char DigitoGtin(const std::string& doze);

}  // namespace devserver

#endif
