/*
 * Answers the till requests from the store's database, keeping movements, remarks and preset
 * expected values in srv_ tables of its own. AtenderCaixa finds the till by id and terminal and
 * then works by elimination: the summary needs no body, remarks need a JSON object, and closing or
 * moving cash also needs an open till. The expected values are not stored; ResumoCaixa adds them
 * up again on each call from sales, settlements and movements. Whatever DefinirEsperadoCaixa saved
 * is laid over that result last.
 */
#include "rotas.caixa.h"

#include "rotas.liquidacao.h"

#include <ctime>
#include <map>

#include "utilitarios.h"

namespace devserver {

// The store's SQL helpers, for the till routes.
class TCaixasLoja {
 public:
  // Runs for every request, since both public functions build a new object; IF NOT EXISTS makes
  // the repetition harmless and guarantees the tables before the first query.
  explicit TCaixasLoja(TLoja& loja) : loja_(loja) {
    loja_.Executar(
        "CREATE TABLE IF NOT EXISTS srv_caixa_movimentos (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " caixa_id INTEGER, tipo TEXT, valor REAL, obs TEXT, pessoa_id INTEGER, empresa_id INTEGER,"
        " operador_id INTEGER, datacriacao TEXT);"
        "CREATE TABLE IF NOT EXISTS srv_caixa_esperado (caixa_id INTEGER PRIMARY KEY, valores TEXT);"
        "CREATE TABLE IF NOT EXISTS srv_caixa_obs (id INTEGER PRIMARY KEY AUTOINCREMENT, caixa_id INTEGER,"
        " obs TEXT, recebido_em TEXT);");
  }

  std::vector<json> Linhas(const std::string& sql, const std::vector<json>& p = {}) { return loja_.Linhas(sql, p); }
  void Executar(const std::string& sql, const std::vector<json>& p = {}) { loja_.Executar(sql, p); }
  // Expects the SQLite rowid and not the till's id; AtenderCaixa selects it as r for this purpose.
  void MarcarAlterada(int64_t rowid, int64_t pdvId) { loja_.MarcarAlterada("financeiro_caixa", rowid, pdvId); }
  std::optional<TUsuario> Usuario(int64_t id) { return loja_.UsuarioPorId(id); }
  const TLoja& Loja() const { return loja_; }
  std::vector<TRegistroRecebido> Vendas() { return loja_.Registros("venda"); }

 private:
  // Held by reference, so the store must outlive this object.
  TLoja& loja_;
};

namespace {

TRespostaCaixa Falha(int status, const std::string& msg) { return {status, json{{"msg", msg}}}; }

// Rounds to four decimal places, halves away from zero, which removes the noise of summing
// doubles: 0.1 + 0.2 becomes 3000.5 after scaling and shifting, is cut to 3000 and comes back as
// 0.3. The shift is -0.5 for negatives because the cast cuts towards zero.
double Centavos(double v) { return double(int64_t(v * 10000 + (v < 0 ? -0.5 : 0.5))) / 10000; }

// Sums of the payments of the sales recorded against the till (by its local
// key), the last record of each sale only.
json EsperadoVendas(TCaixasLoja& c, int64_t pdvId, int64_t hibridoCaixa) {
  std::map<int64_t, json> vendas;
  for (const TRegistroRecebido& r : c.Vendas()) {
    // The terminal is compared as well as the till, since hibrido_id is a key local to one
    // terminal.
    if (r.pdvId != pdvId || !r.conteudo.is_object() || VendaConvertida(r.conteudo)) continue;
    // A till without a positive local key matches no sale, so sales that name no till are not
    // credited to it.
    if (Inteiro(r.conteudo.value("caixa_id", json())) != hibridoCaixa || hibridoCaixa <= 0) continue;
    // A later record of the same sale overwrites the earlier one. The status is therefore tested
    // after this loop: a sale sent first as valid and then as "inutilizada" must drop out, not
    // count in its first form.
    vendas[Inteiro(r.conteudo.value("hibrido_id", json()))] = r.conteudo;
  }
  double efetivo = 0, debito = 0, credito = 0, vale = 0;
  for (const auto& [_, v] : vendas) {
    if (Minusculas(Aparar(Texto(v.value("status", json())))) == "inutilizada") continue;
    // The conditional yields a copy, whose life the const reference extends. The contains test is
    // needed because [] on a const object requires the key to exist.
    const json& pagamentos = v.contains("pagamento") ? v["pagamento"] : json();
    if (!pagamentos.is_array()) continue;
    for (const json& p : pagamentos) {
      if (!p.is_object()) continue;
      std::string tipo = Minusculas(Aparar(Texto(p.value("tipo_liquidacao", json()))));
      double valor = Numero(p.value("valor", json()));
      // Change is added like the rest, so it lowers the cash through its own sign: efetivo 50 with
      // troco -5 gives 45. Types not named in these four lines count nowhere.
      if (tipo == "efetivo" || tipo == "cheque" || tipo == "troco") efetivo += valor;
      if (tipo == "debito") debito += valor;
      if (tipo == "credito") credito += valor;
      if (tipo == "vale") vale += valor;
    }
  }
  return {{"efetivo", efetivo}, {"debito", debito}, {"credito", credito}, {"vale", vale}};
}

// Expected cash is opening + cash sales and settlements + supplies - withdrawals: 100 opening,
// 250.50 in cash, a supply of 50 and a withdrawal of 80 give 320.50. Movements touch cash alone,
// not debit, credit or voucher.
json ResumoCaixa(TCaixasLoja& c, const json& caixa) {
  int64_t id = Inteiro(caixa["id"]);
  json vendas = EsperadoVendas(c, Inteiro(caixa["pdv_id"]), Inteiro(caixa["hibrido_id"]));
  // Settlements are looked up by the till's server id, whereas the sales above go by its local
  // key.
  const json liquidacoes = ValoresLiquidacoesCaixa(c.Loja(), id);
  for (const char* k : {"efetivo", "debito", "credito", "vale"})
    vendas[k] = vendas[k].get<double>() + liquidacoes[k].get<double>();
  double movimentos = 0;
  for (const json& m : c.Linhas("SELECT tipo, valor FROM srv_caixa_movimentos WHERE caixa_id = ?", {id}))
    movimentos += (Texto(m["tipo"]) == "suprimento" ? 1 : -1) * Numero(m["valor"]);
  json r = {{"id", id},
            {"status", Texto(caixa["status"])},
            {"saldo_abertura", Numero(caixa["saldo_abertura"])},
            {"esperado_fechamento", Centavos(Numero(caixa["saldo_abertura"]) + vendas["efetivo"].get<double>() + movimentos)},
            {"esperado_fechamentodebito", Centavos(vendas["debito"].get<double>())},
            {"esperado_fechamentocredito", Centavos(vendas["credito"].get<double>())},
            {"esperado_fechamentovale", Centavos(vendas["vale"].get<double>())},
            {"saldo_fechamento", Numero(caixa["saldo_fechamento"])},
            {"saldo_fechamentodebito", Numero(caixa["saldo_fechamentodebito"])},
            {"saldo_fechamentocredito", Numero(caixa["saldo_fechamentocredito"])},
            {"saldo_fechamentovale", Numero(caixa["saldo_fechamentovale"])}};
  // Applied last so that preset values win. Keys left out of the preset keep their computed value,
  // and text that does not parse is ignored, as the non-throwing parse gives a value that is no
  // object.
  auto definido = c.Linhas("SELECT valores FROM srv_caixa_esperado WHERE caixa_id = ?", {id});
  if (!definido.empty()) {
    json v = json::parse(Texto(definido[0]["valores"]), nullptr, false);
    if (v.is_object())
      for (auto& [k, x] : v.items()) r[k] = x;
  }
  return r;
}

// Reads a stored movement back and adds the names the client shows. The id must exist, because the
// first row is taken unchecked; an operator, person or company that is not found becomes an empty
// text or object.
json Movimento(TCaixasLoja& c, TLoja& loja, int64_t id) {
  json m = c.Linhas("SELECT * FROM srv_caixa_movimentos WHERE id = ?", {id})[0];
  auto u = c.Usuario(Inteiro(m["operador_id"]));
  m["n_operador"] = u ? u->nomeCompleto : "";
  auto p = c.Linhas("SELECT nome FROM pessoas WHERE CAST(id AS INTEGER) = ?", {Inteiro(m["pessoa_id"])});
  m["n_pessoa"] = p.empty() ? "" : Texto(p[0]["nome"]);
  auto e = c.Linhas("SELECT * FROM empresa WHERE CAST(id AS INTEGER) = ?", {Inteiro(m["empresa_id"])});
  m["empresa"] = e.empty() ? json::object() : e[0];
  return m;
}

}  // namespace

TRespostaCaixa AtenderCaixa(TLoja& loja, const std::string& rota, const std::string& idTexto,
                            const std::string& corpoTexto, int64_t pdvId, int64_t usuarioId) {
  TCaixasLoja c(loja);
  int64_t id = Inteiro(json(idTexto));
  // rowid is fetched as r so that the closing UPDATE hits exactly the row read here.
  auto linhas = c.Linhas("SELECT rowid AS r, * FROM financeiro_caixa WHERE CAST(id AS INTEGER) = ? AND pdv_id = ?",
                         {id, pdvId});
  // A till of another terminal gets the same 404 as one that does not exist.
  if (id <= 0 || linhas.empty()) return Falha(404, "Caixa não encontrado: " + idTexto);
  json caixa = linhas[0];
  // Anything but "F" counts as open, an empty status included.
  bool aberto = Aparar(Texto(caixa["status"])) != "F";

  if (rota == "financeiro/checkout/{id}") return {200, {{"resultado", ResumoCaixa(c, caixa)}}};

  json corpo = json::parse(corpoTexto, nullptr, false);
  if (!corpo.is_object()) return Falha(400, "Corpo inválido: esperado um objeto JSON");

  if (rota == "financeiro/checkout/{id}/dadosadicionais") {
    // Placed before the open test, so remarks are also accepted on a closed till. Each call adds a
    // row and replaces none.
    c.Executar("INSERT INTO srv_caixa_obs (caixa_id, obs, recebido_em) VALUES (?, ?, ?)",
               {id, Texto(corpo.value("obs", json())), AgoraIso()});
    return {200, {{"msg", "Informativo registrado"}}};
  }

  if (!aberto) return Falha(422, "Caixa " + std::to_string(id) + " já está fechado");

  if (rota == "financeiro/checkout/{id}/fechar") {
    c.Executar(
        "UPDATE financeiro_caixa SET status = 'F', data_fechamento = ?, saldo_fechamento = ?,"
        " saldo_fechamentocredito = ?, saldo_fechamentodebito = ?, saldo_fechamentovale = ?, inf_caixa = ?"
        " WHERE rowid = ?",
        {AgoraIso(), Numero(corpo.value("saldo_fechamento", json())),
         Numero(corpo.value("saldo_fechamentocredito", json())), Numero(corpo.value("saldo_fechamentodebito", json())),
         Numero(corpo.value("saldo_fechamentovale", json())), Texto(corpo.value("inf_caixa", json())),
         Inteiro(caixa["r"])});
    c.MarcarAlterada(Inteiro(caixa["r"]), pdvId);
    return {200, {{"msg", "Caixa fechado"}, {"resultado", {{"id", id}, {"status", "F"}}}}};
  }

  // sangria or suprimento
  std::string tipo = rota.substr(rota.rfind('/') + 1);
  double valor = Numero(corpo.value("valor", json()));
  // Written as a negation so that NaN is refused along with zero and negatives.
  if (!(valor > 0)) return Falha(422, "Valor inválido para " + tipo + ": informe um valor maior que zero");
  c.Executar(
      "INSERT INTO srv_caixa_movimentos (caixa_id, tipo, valor, obs, pessoa_id, empresa_id, operador_id,"
      " datacriacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, tipo, valor, Texto(corpo.value("obs", json())), Inteiro(corpo.value("pessoa_id", json())),
       Inteiro(corpo.value("empresa_id", json())), usuarioId, AgoraIso()});
  // AUTOINCREMENT ids grow, so the largest is the row just inserted, provided nothing else inserts
  // between the two statements.
  int64_t movimento = Inteiro(c.Linhas("SELECT max(id) AS n FROM srv_caixa_movimentos")[0]["n"]);
  return {201, {{"msg", tipo == "sangria" ? "Sangria registrada" : "Suprimento registrado"},
                {"resultado", Movimento(c, loja, movimento)}}};
}

// Replaces the till's whole earlier preset instead of merging into it. Saving an empty object
// brings the computed values back, since ResumoCaixa then has nothing to lay over them.
void DefinirEsperadoCaixa(TLoja& loja, int64_t caixaId, const json& valores) {
  TCaixasLoja c(loja);
  c.Executar("INSERT OR REPLACE INTO srv_caixa_esperado (caixa_id, valores) VALUES (?, ?)",
             {caixaId, valores.dump()});
}

}  // namespace devserver
