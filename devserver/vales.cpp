/*
 * Keeps credit vouchers as rows of srv_vales and brings their status up to date when they are
 * read. The constructor creates the table and imports the initial vouchers once, and Criar adds
 * new ones. Buscar compares an available voucher with the stored sales and saves the change if one
 * has used it; Listar goes through Buscar, so both report the same status.
 */
#include "vales.h"

namespace devserver {

TValesLoja::TValesLoja(TLoja& loja, const std::string& pastaDados) : loja_(loja) {
  loja_.Executar(
      "CREATE TABLE IF NOT EXISTS srv_vales (id INTEGER PRIMARY KEY, pessoa_id INTEGER, valor REAL, status TEXT,"
      " dataemissao TEXT, referente TEXT, origem TEXT)");
  if (loja_.Meta("vales_semeados") == "S") return;
  json vales = LerObjetoDados(pastaDados + "/financeiro.json").value("vale_credito", json::array());
  if (vales.is_array())
    for (const json& v : vales) {
      if (!v.is_object()) continue;
      std::string status = Texto(v.value("status", json()));
      if (status == "A") status = "P";
      loja_.Executar(
          "INSERT OR IGNORE INTO srv_vales (id, pessoa_id, valor, status, dataemissao, referente, origem)"
          " VALUES (?, ?, ?, ?, ?, ?, ?)",
          {Inteiro(v.value("id", json())), Inteiro(v.value("pessoa_id", json())), Numero(v.value("valor", json())),
           status, Texto(v.value("dataemissao", json("2024-01-02 10:00:00"))), Texto(v.value("referente", json(""))),
           Texto(v.value("origem", json("demo")))});
    }
  // Set after the loop, so a seeding that was interrupted runs again at the next start; INSERT OR
  // IGNORE then passes over the ids already there.
  loja_.DefinirMeta("vales_semeados", "S");
}

int64_t TValesLoja::Criar(int64_t pessoaId, double valor, const std::string& referente, const std::string& origem,
                          const std::string& dataEmissao) {
  auto l = loja_.Linhas("SELECT coalesce(max(id), 8000) + 1 AS n FROM srv_vales");
  // Keeps new numbers at 8001 or above even when the table holds just small seeded ids: a highest
  // id of 12 gives 13, raised to 8001, while 8005 gives 8006.
  const int64_t numero = std::max<int64_t>(Inteiro(l.front()["n"]), 8001);
  loja_.Executar(
      "INSERT INTO srv_vales (id, pessoa_id, valor, status, dataemissao, referente, origem) VALUES (?, ?, ?, 'P', ?, ?, ?)",
      {numero, pessoaId, valor, dataEmissao, referente, origem});
  return numero;
}

bool TValesLoja::Usado(int64_t numero) const {
  // Goes through the stored sales on each call and stops at the first payment that names the
  // voucher. Sales for which VendaConvertida is true do not count.
  for (const auto& r : loja_.Registros("venda")) {
    if (!r.conteudo.is_object() || VendaConvertida(r.conteudo)) continue;
    const json p = r.conteudo.value("pagamento", json::array());
    if (!p.is_array()) continue;
    for (const auto& l : p)
      if (l.is_object() && Texto(l.value("tipo_liquidacao", json())) == "vale" &&
          Inteiro(l.value("vale_id", json())) == numero)
        return true;
  }
  return false;
}

std::optional<json> TValesLoja::Buscar(int64_t numero) {
  auto l = loja_.Linhas("SELECT id, valor, status, pessoa_id, dataemissao, referente, origem FROM srv_vales WHERE id = ?",
                        {numero});
  if (l.empty()) return std::nullopt;
  json v = l.front();
  // Blocked and cancelled vouchers keep their status even if a sale names them. Storing "U" spares
  // later lookups the search through the sales.
  if (Texto(v["status"]) == "P" && Usado(numero)) {
    DefinirStatus(numero, "U");
    v["status"] = "U";
  }
  return v;
}

void TValesLoja::DefinirStatus(int64_t numero, const std::string& status) {
  loja_.Executar("UPDATE srv_vales SET status = ? WHERE id = ?", {status, numero});
}

std::vector<json> TValesLoja::Listar(int64_t pessoaId, const std::string& desde,
                                     const std::vector<std::string>& status) {
  std::vector<json> r;
  // Dates in this form sort as text, so comparing the first ten characters is enough, and an empty
  // desde lets through every row that has a date.
  for (const json& linha : loja_.Linhas("SELECT id FROM srv_vales WHERE pessoa_id = ? AND substr(dataemissao, 1, 10) >= ?"
                                        " ORDER BY id",
                                        {pessoaId, desde})) {
    auto v = Buscar(Inteiro(linha["id"]));
    if (!v) continue;
    // The status is filtered here and not in the query, because Buscar may just have turned a "P"
    // into "U".
    bool aceito = status.empty();
    for (const auto& s : status) aceito = aceito || s == Texto((*v)["status"]);
    if (aceito) r.push_back(*v);
  }
  return r;
}

}  // namespace devserver
