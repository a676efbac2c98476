/*
 * Keeps the server's pre-sales, budgets and sales in srv_vendas, one JSON record per row, and
 * answers listings, reports and conversions from it. Each exported function starts by building a
 * TPreVendasLoja, whose constructor creates the table, seeds it once and takes in the uploads not
 * seen yet, so the work that follows sees them. Gravar inserts and Alterar updates; both copy the
 * record's status to a column, which Lista filters on. VendasRecebidasServidor reads the uploads
 * themselves and uses the table only for their server ids.
 */
#include "rotas.prevenda.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "utilitarios.h"

namespace devserver {

// The store's SQL helpers, for the sale routes.
class TPreVendasLoja {
 public:
  // Seeding must come before absorbing: seeded sales bring their own ids and uploads are numbered
  // after the highest one, so the reverse order could give an upload an id that the seed needs.
  TPreVendasLoja(TLoja& loja, const std::string& pastaDados) : loja_(loja) {
    loja_.Executar(
        "CREATE TABLE IF NOT EXISTS srv_vendas (id INTEGER PRIMARY KEY, tipo TEXT, status TEXT,"
        " empresa_id INTEGER, registro TEXT, recebido_id INTEGER UNIQUE)");
    if (loja_.Meta("vendas_servidor") != "S") {
      // A file that does not parse throws before the flag is set, so the next call tries again; a
      // missing file just returns and counts as seeded.
      Semear(pastaDados);
      loja_.DefinirMeta("vendas_servidor", "S");
    }
    AbsorverEnvios();
  }

  std::vector<json> Linhas(const std::string& sql, const std::vector<json>& p = {}) { return loja_.Linhas(sql, p); }
  std::optional<TTerminal> Terminal(int64_t id) { return loja_.TerminalPorId(id); }

 public:
  // venda is a copy because the server's ids replace those in it. recebidoId links the row to its
  // upload; 0 is stored as NULL, which the UNIQUE column accepts in many rows.
  void Gravar(int64_t id, const std::string& tipo, json venda, int64_t recebidoId) {
    venda["id"] = id;
    if (!venda.contains("itens") || !venda["itens"].is_array()) venda["itens"] = json::array();
    // Item ids derive from the sale's: sale 12 gets 12001, 12002 and so on, distinct between sales
    // up to 1000 items each.
    int64_t item = id * 1000;
    for (auto& i : venda["itens"]) i["id"] = ++item;
    std::string status = venda.value("status", json()).is_string() ? venda["status"].get<std::string>() : "";
    loja_.Executar("INSERT INTO srv_vendas (id, tipo, status, empresa_id, registro, recebido_id) VALUES (?, ?, ?, ?, ?, ?)",
                   {id, tipo, status, Inteiro(venda.value("empresa_id", json())), venda.dump(),
                    recebidoId ? json(recebidoId) : json()});
  }

  void Semear(const std::string& pastaDados) {
    std::ifstream f(pastaDados + "/vendas_servidor.json");
    if (!f) return;
    std::stringstream s;
    s << f.rdbuf();
    json dados = json::parse(s.str(), nullptr, false);
    if (!dados.is_object()) throw std::runtime_error("vendas_servidor.json inválido");
    // The three kinds share one primary key, so an id may appear only once in the whole file.
    for (const char* tipo : {"pre-venda", "orcamento", "venda"})
      for (const auto& v : dados.value(tipo, json::array())) Gravar(Inteiro(v.value("id", json())), tipo, v, 0);
  }

  // Counts over all kinds and starts at 1 for an empty table. The id is not reserved, so Gravar
  // has to follow before the next call.
  int64_t ProximoId() {
    auto l = loja_.Linhas("SELECT coalesce(max(id), 0) + 1 AS n FROM srv_vendas");
    return Inteiro(l.front()["n"]);
  }

 private:

 public:
  bool Existe(int64_t id) { return !loja_.Linhas("SELECT 1 FROM srv_vendas WHERE id = ?", {id}).empty(); }
  std::string Tipo(int64_t id) {
    auto l = loja_.Linhas("SELECT tipo FROM srv_vendas WHERE id = ?", {id});
    return l.empty() ? "" : Texto(l.front()["tipo"]);
  }

  // Sets one field of the stored record and keeps the status column in step. Both id and tipo must
  // match: an unknown id, or one that belongs to another kind, changes nothing.
  void Alterar(int64_t id, const std::string& tipo, const char* chave, const json& valor) {
    auto l = loja_.Linhas("SELECT registro FROM srv_vendas WHERE id = ? AND tipo = ?", {id, tipo});
    if (l.empty()) return;
    json r = json::parse(l.front()["registro"].get<std::string>());
    r[chave] = valor;
    std::string status = r.value("status", json()).is_string() ? r["status"].get<std::string>() : "";
    loja_.Executar("UPDATE srv_vendas SET registro = ?, status = ? WHERE id = ?", {r.dump(), status, id});
  }

 private:

  // The uploads not seen yet, in the order they arrived.
  void AbsorverEnvios() {
    for (const auto& r : loja_.Registros()) {
      if (r.tipo != "preVenda" && r.tipo != "venda") continue;
      // recebido_id marks what is already absorbed, so running this at each construction adds no
      // duplicates.
      if (!loja_.Linhas("SELECT 1 FROM srv_vendas WHERE recebido_id = ?", {r.id}).empty()) continue;
      json venda = r.conteudo;
      if (r.tipo == "preVenda") {
        venda["status"] = "pre-venda";
        Gravar(ProximoId(), "pre-venda", venda, r.id);
        continue;
      }
      Gravar(ProximoId(), "venda", venda, r.id);
      // A converted copy gets its own row as well, but only one whose document stands marks the
      // sale it was made from.
      if (VendaConvertida(venda) && DocumentoFiscalValido(venda)) MarcarOriginalComFiscal(r);
      // The pre-sale behind a sale becomes "concluida" and drops out of a listing that asks for
      // "pre-venda" only; a budget keeps its status and gets the orcamento_ganho flag instead.
      if (int64_t pre = Inteiro(venda.value("pre_venda_id", json())); pre > 0)
        Alterar(pre, "pre-venda", "status", "concluida");
      if (int64_t orc = Inteiro(venda.value("orcamento_id", json())); orc > 0)
        Alterar(orc, "orcamento", "orcamento_ganho", true);
    }
  }

  // A document that stands: authorised, or issued in contingency (it goes
  // to the authority later). A refused or unsent copy leaves its sale free
  // to be issued again from the history.
  static bool DocumentoFiscalValido(const json& copia) {
    if (Texto(copia.value("status", json())) == "autorizada") return true;
    // Contingency takes both a tipo_emissao other than "normal" and a non-blank xml; a copy
    // without tipo_emissao counts only when authorised.
    const std::string emissao = Minusculas(Aparar(Texto(copia.value("tipo_emissao", json()))));
    return !emissao.empty() && emissao != "normal" && !Aparar(Texto(copia.value("xml", json()))).empty();
  }

  // A fiscal copy uploaded after its sale (the same terminal's same local
  // sale) marks that sale as already having its fiscal document, as the
  // back end does, so that the history never offers to issue a second one.
  void MarcarOriginalComFiscal(const TRegistroRecebido& copia) {
    const int64_t hibrido = Inteiro(copia.conteudo.value("hibrido_id", json()));
    if (hibrido <= 0) return;
    for (const TRegistroRecebido& o : loja_.Registros("venda")) {
      // hibrido_id is compared within one pdvId only. The copy itself and other converted uploads
      // are passed over, so that the mark lands on the original sale.
      if (o.id == copia.id || o.pdvId != copia.pdvId || !o.conteudo.is_object() || VendaConvertida(o.conteudo)) continue;
      if (Inteiro(o.conteudo.value("hibrido_id", json())) != hibrido) continue;
      // An original that arrived before its copy has a row by now, since uploads are absorbed in
      // order; without a row nothing is marked.
      for (const json& x : Linhas("SELECT id FROM srv_vendas WHERE recebido_id = ?", {o.id}))
        Alterar(Inteiro(x["id"]), "venda", "docfiscal", true);
    }
  }

  TLoja& loja_;
};

TRespostaPreVenda MarcarConvertidaServidor(TLoja& loja, const std::string& pastaDados, const std::string& texto,
                                           const std::string& corpo) {
  TPreVendasLoja l(loja, pastaDados);
  int64_t id = 0;
  // The id is judged first: a bad or unknown one gives 404 whatever the body holds. A malformed
  // body then leaves modelo and serie at 0 and ends as 422.
  if (!IdDigitos(texto, id) || !l.Existe(id)) return {404, {{"msg", "Venda não encontrada: " + texto}}};
  json pedido = json::parse(corpo, nullptr, false);
  int64_t modelo = pedido.is_object() ? Inteiro(pedido.value("modelo_conversao_id", json())) : 0;
  int64_t serie = pedido.is_object() ? Inteiro(pedido.value("serie_conversao_id", json())) : 0;
  if ((modelo != 1 && modelo != 2) || serie <= 0)
    return {422, {{"msg", "Conversão inválida: modelo_conversao_id 1 ou 2 e serie_conversao_id são obrigatórios"}}};
  // Alterar needs the matching tipo, so it is read from the row; this lets a record of any kind be
  // marked.
  std::string tipo = l.Tipo(id);
  l.Alterar(id, tipo, "modelo_conversao_id", modelo);
  l.Alterar(id, tipo, "serie_conversao_id", serie);
  l.Alterar(id, tipo, "convertida", true);
  return {200, {{"msg", "Venda marcada como convertida"}, {"id", id}}};
}

namespace {

// The whole text must be a number: "12" gives 12, while "12a", an empty text or a value beyond
// int64 gives 0.
int64_t Id(const std::string& t) {
  int64_t n = 0;
  auto r = std::from_chars(t.data(), t.data() + t.size(), n);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() ? n : 0;
}

// tabela and coluna are joined into the SQL text, so they must be literals from this code; only id
// is bound. A null id, no row or a non-text value gives an empty name.
std::string Nome(TPreVendasLoja& l, const char* tabela, const char* coluna, const json& id) {
  if (id.is_null()) return "";
  auto r = l.Linhas(std::string("SELECT ") + coluna + " AS n FROM " + tabela + " WHERE id = ?", {id});
  return r.empty() || !r.front()["n"].is_string() ? "" : r.front()["n"].get<std::string>();
}

json Lista(TPreVendasLoja& l, const json& pedido) {
  json resultado = json::array();
  json estados = pedido.value("status", json::array());
  json empresas = pedido.value("empresas", json::array());
  for (const auto& linha : l.Linhas("SELECT registro, status, empresa_id FROM srv_vendas WHERE tipo = 'pre-venda' ORDER BY id")) {
    // A pre-sale must match both filters, so a missing or empty status or empresas list gives no
    // rows. Company ids count only as JSON numbers: 1 can match, "1" cannot.
    bool estado = false, empresa = false;
    for (const auto& s : estados) estado |= s == linha["status"];
    for (const auto& e : empresas) empresa |= e.is_number() && e.get<int64_t>() == linha["empresa_id"].get<int64_t>();
    if (!estado || !empresa) continue;
    json v = json::parse(linha["registro"].get<std::string>());
    resultado.push_back({{"id", v["id"]},
                         {"documento", v.value("documento", json())},
                         {"data_emissao", v.value("data_emissao", json())},
                         {"total_nota", v.value("total_nota", json())},
                         {"total_produtos", v.value("total_produtos", json())},
                         {"status", v.value("status", json())},
                         {"n_vendedor", Nome(l, "pessoas", "nome", v.value("vendedor_id", json()))},
                         {"n_prazo", Nome(l, "prazo_pagamento", "descricao", v.value("prazo_id", json()))},
                         {"comanda", v.value("comanda", json())},
                         {"nome", Nome(l, "pessoas", "nome", v.value("cliente_id", json()))}});
  }
  return resultado;
}

// Gives an empty object when nothing is found, so callers can go on using value() on it, which
// would throw on null.
json PrimeiraLinha(TPreVendasLoja& l, const std::string& sql, const json& id) {
  auto r = l.Linhas(sql, {id});
  return r.empty() ? json::object() : r.front();
}

// The sale report record of a stored sale: the sale as kept, with the
// company, customer and the names of seller, means and term filled in.
json Relatorio(TPreVendasLoja& l, json v) {
  // True for a name that is present and not empty: such a name is kept as stored, and only gaps
  // are looked up.
  auto texto = [&v](const char* chave) {
    return v.contains(chave) && v[chave].is_string() && !v[chave].get<std::string>().empty();
  };
  if (!v.value("empresa", json()).is_object())
    v["empresa"] = PrimeiraLinha(l, "SELECT * FROM empresa WHERE id = ?", v.value("empresa_id", json(1)));
  if (!v.value("cliente", json()).is_object()) {
    // The LEFT JOIN keeps a customer who has no address, and LIMIT 1 holds the result to one row
    // when there are several addresses.
    json c = PrimeiraLinha(l,
                           "SELECT p.id, p.nome, p.cpf_cnpj, e.endereco, e.numero, e.bairro, e.cidade, e.uf,"
                           " (SELECT f.fone FROM pessoas_fone f WHERE f.pessoa_id = p.id ORDER BY f.id LIMIT 1) AS fone"
                           " FROM pessoas p LEFT JOIN pessoas_endereco e ON e.pessoa_id = p.id WHERE p.id = ? LIMIT 1",
                           v.value("cliente_id", json()));
    if (c.contains("fone")) c["telefone"] = c["fone"];
    v["cliente"] = c;
  }
  if (!texto("n_vendedor")) v["n_vendedor"] = Nome(l, "pessoas", "nome", v.value("vendedor_id", json()));
  if (!texto("n_prazo")) v["n_prazo"] = Nome(l, "prazo_pagamento", "descricao", v.value("prazo_id", json()));
  if (!texto("n_meio_pagamento")) {
    // Found in two steps: the term gives its meio_pagamento_id, which gives the description. An
    // unknown term leaves m null and the name empty.
    json prazo = PrimeiraLinha(l, "SELECT meio_pagamento_id AS m FROM prazo_pagamento WHERE id = ?", v.value("prazo_id", json()));
    v["n_meio_pagamento"] = Nome(l, "meios_pagamento", "descricao", prazo.value("m", json()));
  }
  // A reader of the report can loop over these three without checking, as a missing one becomes an
  // empty array.
  for (const char* lista : {"itens", "pagamento", "desdobramento"})
    if (!v.value(lista, json()).is_array()) v[lista] = json::array();
  return v;
}

}  // namespace

std::vector<json> RelatoriosVendasServidor(TLoja& loja, const std::string& pastaDados, const std::string& tipo) {
  TPreVendasLoja l(loja, pastaDados);
  std::vector<json> vendas;
  for (const auto& linha : l.Linhas("SELECT registro FROM srv_vendas WHERE tipo = ? ORDER BY id", {tipo}))
    vendas.push_back(Relatorio(l, json::parse(linha["registro"].get<std::string>())));
  return vendas;
}

// Stored with no upload behind it (recebido_id NULL), so VendasRecebidasServidor does not return
// it. Waiting uploads are absorbed by the constructor first and so get the lower ids.
int64_t GravarVendaServidor(TLoja& loja, const std::string& pastaDados, json venda) {
  TPreVendasLoja l(loja, pastaDados);
  const int64_t id = l.ProximoId();
  l.Gravar(id, "venda", std::move(venda), 0);
  return id;
}

TRespostaPreVenda AtenderPreVenda(TLoja& loja, const std::string& pastaDados, const std::string& rota,
                                  const std::map<std::string, std::string>& p, const std::string& corpo,
                                  int64_t pdvId) {
  TPreVendasLoja l(loja, pastaDados);
  auto terminal = l.Terminal(pdvId);
  int64_t empresa = terminal ? terminal->empresaId : 0;
  // Handled before the id is read, because p.at throws when the route carries none.
  if (rota == "vendas/pre-venda/listar") {
    json pedido = json::parse(corpo, nullptr, false);
    if (!pedido.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
    return {200, {{"resultado", Lista(l, pedido)}}};
  }
  int64_t id = Id(p.at("id"));
  auto r = l.Linhas("SELECT registro, empresa_id FROM srv_vendas WHERE id = ?", {id});
  // A sale of another company gets the same 404 as an unknown one, so its existence is not
  // revealed.
  if (r.empty() || r.front()["empresa_id"].get<int64_t>() != empresa)
    return {404, {{"msg", "Venda não encontrada: " + p.at("id")}}};
  json venda = json::parse(r.front()["registro"].get<std::string>());
  if (rota == "vendas/{id}/report") return {200, Relatorio(l, std::move(venda))};
  return {200, {{"resultado", venda}}};
}

// Returns 0 when no stored sale came from that upload.
int64_t IdVendaRecebida(TLoja& loja, const std::string& pastaDados, int64_t recebidoId) {
  TPreVendasLoja l(loja, pastaDados);
  auto r = l.Linhas("SELECT id FROM srv_vendas WHERE recebido_id = ?", {recebidoId});
  return r.empty() ? 0 : Inteiro(r.front()["id"]);
}

std::vector<TVendaRecebida> VendasRecebidasServidor(TLoja& loja, const std::string& pastaDados) {
  TPreVendasLoja l(loja, pastaDados);
  // The constructor has just given the sale uploads their rows, so the lookups below find a server
  // id for them.
  std::map<int64_t, int64_t> idPorRecebido;
  for (const json& x : l.Linhas("SELECT id, recebido_id FROM srv_vendas WHERE recebido_id IS NOT NULL"))
    idPorRecebido[Inteiro(x["recebido_id"])] = Inteiro(x["id"]);
  std::map<std::pair<int64_t, int64_t>, TVendaRecebida> porChave;
  std::vector<std::pair<int64_t, int64_t>> ordem;
  for (const TRegistroRecebido& r : loja.Registros("venda")) {
    if (!r.conteudo.is_object() || VendaConvertida(r.conteudo)) continue;
    auto chave = std::make_pair(r.pdvId, Inteiro(r.conteudo.value("hibrido_id", json())));
    // A terminal's local sale can be uploaded more than once. The first upload fixes id and
    // position, later ones replace only the content: uploads stored as 12 and 15 give one entry
    // with id 12 and the content of 15. Since the id does not change, a sale settled under it
    // stays settled after a new upload.
    auto [i, nova] = porChave.try_emplace(chave, TVendaRecebida{idPorRecebido[r.id], r.pdvId, r.conteudo});
    if (nova)
      ordem.push_back(chave);
    else
      i->second.venda = r.conteudo;
  }
  std::vector<TVendaRecebida> vendas;
  // A key enters ordem once, so its entry can be moved out. The map alone would sort by terminal
  // instead of by arrival.
  for (const auto& k : ordem) vendas.push_back(std::move(porChave[k]));
  return vendas;
}

}  // namespace devserver
