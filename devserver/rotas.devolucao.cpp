/*
 * Answers the routes by which a terminal gives back sold goods. A return is opened against a sale
 * under a protocol, gains and loses items while its status is 'aberta', turns 'ativa' on saving,
 * when a voucher for its total is created, and can later turn 'cancelada'. What may still be
 * returned is not stored: it is worked out from the sale's items, less those of active returns and
 * of the return being built. A return without a source sale goes from its items to saved in one
 * request. A new object serves each request, so whatever must last between requests has to be in
 * the store.
 */
#include "rotas.devolucao.h"

#include <cmath>
#include <cstdio>

#include "rotas.prevenda.h"
#include "utilitarios.h"
#include "vales.h"

namespace devserver {

namespace {

// Rounds to two decimals, halves away from zero: 10.666 becomes 1066.6, then 1067, then 10.67.
// Money sums go through it so that binary fractions don't pile up in totals.
double Centavos(double v) { return std::round(v * 100) / 100; }

}  // namespace

// The store's returns: srv_devolucoes, one row per return (being built,
// saved or cancelled), its items kept whole as JSON.
class TDevolucoesLoja {
 public:
  // The order in the body matters: the table must exist before the demo rows are inserted, and the
  // sales are loaded before any route looks one up.
  TDevolucoesLoja(TLoja& loja, const std::string& pastaDados, const std::string& dia)
      : loja_(loja), pasta_(pastaDados), dia_(dia), vales_(loja, pastaDados) {
    // Inserts leave out the id, so SQLite assigns it. UNIQUE on protocolo lets the protocol stand
    // for exactly one row while a return is being built.
    Executar(
        "CREATE TABLE IF NOT EXISTS srv_devolucoes (id INTEGER PRIMARY KEY, protocolo TEXT UNIQUE, venda_id INTEGER,"
        " cliente_id INTEGER, empresa_id INTEGER, status TEXT, data_emissao TEXT, obs TEXT, credito_id INTEGER,"
        " total_devolucao REAL, itens TEXT, motivo TEXT, vendedor_id INTEGER, operador_id INTEGER)");
    // A snapshot of the sales, taken once per object; sales recorded afterwards are not in it
    // until it is loaded again, as the seeding does.
    vendas_ = RelatoriosVendasServidor(loja_, pasta_);
    // The mark is kept in the store, so the demo rows are inserted once and not at each request.
    if (Meta("devolucoes_semeadas") != "S") Semear();
  }

  // The route arrives as its template, braces included, so exact comparison is enough and the
  // order of the tests doesn't matter. The values for the braces come from pd.p and must be
  // present, since at() throws on a missing one.
  TRespostaDevolucao Atender(const TPedidoDevolucao& pd) {
    const std::string& r = pd.rota;
    if (r == "vendas/devolucao/listar") return Listar(pd.corpo);
    if (r == "vendas/devolucao/venda/{venda_id}") return CarregarVenda(pd.p.at("venda_id"), pd.protocolo);
    if (r == "vendas/devolucao/item") return AdicionarItens(pd.corpo);
    if (r == "vendas/devolucao/item/{venda_item_id}") return RemoverItem(pd.p.at("venda_item_id"), pd.protocolo);
    if (r == "vendas/devolucao") return Salvar(pd.corpo, pd.usuarioId);
    if (r == "vendas/devolucao/{id}") return Cancelar(pd.p.at("id"), pd.motivo);
    if (r == "vendas/devolucao/{id}/report") return Relatorio(pd.p.at("id"));
    if (r == "vendas/devolucao/listarvendas") return ListarVendas(pd.corpo);
    if (r == "vendas/devolucao-sem-origem") return SemOrigem(pd.corpo, pd.usuarioId);
    return {404, {{"msg", "Rota de devolução desconhecida"}}};
  }

 private:
  // ------------------------------------------------------------- helpers
  std::vector<json> Linhas(const std::string& sql, const std::vector<json>& p = {}) { return loja_.Linhas(sql, p); }
  void Executar(const std::string& sql, const std::vector<json>& p = {}) { loja_.Executar(sql, p); }
  std::string Meta(const std::string& c) { return loja_.Meta(c); }

  // The day is the request's and the hour is always noon, so returns saved on one day share a
  // timestamp; the queries here sort by id instead.
  std::string Agora() { return dia_ + "T12:00:00.000Z"; }

  // Searches the snapshot from the start and returns a pointer into vendas_, or nullptr for an
  // unknown id. The pointer dies when vendas_ is loaded again, so don't keep it across that.
  const json* Venda(int64_t id) {
    for (const json& v : vendas_)
      if (Inteiro(v.value("id", json())) == id) return &v;
    return nullptr;
  }

  // The row with the lowest id decides. A limit of zero or less counts as not set and gives 30
  // days.
  int DiasMaximos() {
    const int64_t d = Inteiro(json(loja_.Valor("SELECT dias_maximodevolucao FROM parametros_devolucao ORDER BY id LIMIT 1")));
    return d > 0 ? static_cast<int>(d) : 30;
  }

  // The limit day itself still counts: with 30 days, a sale 30 days old passes and one 31 days old
  // doesn't. When either date can't be read, the sale is treated as out of term.
  bool NoPrazo(const json& venda) {
    int64_t hoje = 0, emissao = 0;
    if (!LerDia(dia_, hoje) || !LerDia(Texto(venda.value("data_emissao", json())).substr(0, 10), emissao))
      return false;
    return hoje - emissao <= DiasMaximos();
  }

  // What saved returns (other than this protocol) took of each sale item.
  std::map<int64_t, double> JaDevolvido(int64_t vendaId, const std::string& protocolo) {
    // Adds up quantities by sale item over the sale's active returns. Cancelled ones are not
    // counted, so cancelling a return makes its goods returnable again. Returns without a source
    // sale have a NULL venda_id, which never equals the one asked for.
    std::map<int64_t, double> r;
    // IS NOT, unlike <>, also gives a true or false answer for NULL, so a row without protocol
    // would still be counted.
    for (const json& l : Linhas("SELECT itens FROM srv_devolucoes WHERE venda_id = ? AND status = 'ativa'"
                                " AND protocolo IS NOT ?",
                                {vendaId, protocolo})) {
      // With exceptions turned off, text that isn't JSON gives a discarded value, which is no
      // array; that row is skipped and the others still count.
      json itens = json::parse(Texto(l["itens"]), nullptr, false);
      if (!itens.is_array()) continue;
      for (const json& i : itens) r[Inteiro(i.value("venda_item_id", json()))] += Numero(i.value("quantidade", json()));
    }
    return r;
  }

  // Finds the row by protocol whatever its status, so callers that change the return must test for
  // 'aberta' themselves.
  std::optional<json> Aberta(const std::string& protocolo) {
    auto l = Linhas("SELECT * FROM srv_devolucoes WHERE protocolo = ?", {protocolo});
    if (l.empty()) return std::nullopt;
    return l.front();
  }

  // Gives an array in every case: text that doesn't parse, or parses to something else, counts as
  // no items, so callers can loop without a test.
  static json ItensDe(const json& devolucao) {
    json itens = json::parse(Texto(devolucao.value("itens", json("[]"))), nullptr, false);
    return itens.is_array() ? itens : json::array();
  }

  // Turns a sale item into a line of the return for the given quantity. The unit price falls back
  // to valor and the final price to the unit price when the key is absent. With unit 50, final 45
  // and quantity 2, vl_desconto is 10 and sub_total 90. The sale item's id is stored as
  // venda_item_id, the key by which lines are later matched, merged and removed.
  static json ItemSelecionado(const json& item, double quantidade) {
    const double unitario = Numero(item.value("valor_unitario", item.value("valor", json())));
    const double final_ = Numero(item.value("valor_final", json(unitario)));
    return {{"produto_id", item.value("produto_id", json())},
            {"n_marca", item.value("n_marca", json(""))},
            {"descricao", item.value("descricao", json(""))},
            {"n_unidade", item.value("n_unidade", json("UN"))},
            {"quantidade", quantidade},
            {"valor_unitario", unitario},
            {"valor_final", final_},
            {"aliq_desconto", Numero(item.value("aliq_desconto", json(0)))},
            {"vl_desconto", Centavos((unitario - final_) * quantidade)},
            {"sub_total", Centavos(final_ * quantidade)},
            {"venda_item_id", item.value("id", json())}};
  }

  // The return being built, as the terminal reads it.
  json Estado(const json& venda, const json& devolucao) {
    // Builds the whole picture from the sale and the return's row, so after a change the row must
    // be read again before calling this.
    const std::string protocolo = Texto(devolucao["protocolo"]);
    const int64_t vendaId = Inteiro(venda.value("id", json()));
    const json selecionado = ItensDe(devolucao);
    // Two deductions are kept apart: what this return has selected so far, and what other active
    // returns took. Of 3 sold, with 1 returned earlier and 1 selected now, 1 is left to choose.
    std::map<int64_t, double> neste;
    for (const json& i : selecionado) neste[Inteiro(i.value("venda_item_id", json()))] += Numero(i.value("quantidade", json()));
    const auto antes = JaDevolvido(vendaId, protocolo);
    json disponivel = json::array();
    for (const json& i : venda.value("itens", json::array())) {
      if (Texto(i.value("status", json())) == "cancelada") continue;
      const int64_t id = Inteiro(i.value("id", json()));
      double resto = Numero(i.value("quantidade", json()));
      if (auto a = antes.find(id); a != antes.end()) resto -= a->second;
      if (auto n = neste.find(id); n != neste.end()) resto -= n->second;
      // A used-up item is left out rather than shown with zero; adding items relies on this,
      // reading a missing entry as nothing available.
      if (resto <= 0) continue;
      disponivel.push_back({{"descricao", i.value("descricao", json(""))},
                            {"medida_descricao", i.value("n_unidade", json("UN"))},
                            {"produto_id", i.value("produto_id", json())},
                            {"venda_item_id", id},
                            {"quantidade", resto},
                            {"valor_final", Numero(i.value("valor_final", json()))}});
    }
    // Uses the same filter as JaDevolvido, so this list shows the very returns whose quantities
    // were deducted above.
    json devolvidos = json::array();
    for (const json& l : Linhas("SELECT id, data_emissao, itens FROM srv_devolucoes WHERE venda_id = ?"
                                " AND status = 'ativa' AND protocolo IS NOT ? ORDER BY id",
                                {vendaId, protocolo}))
      for (json i : ItensDe(l)) {
        // The lines of several returns end up in one flat list, so each carries the id and date of
        // the return it came from.
        i["devolucao_id"] = l["id"];
        i["data_emissao"] = l["data_emissao"];
        devolvidos.push_back(i);
      }
    // The value sums the rounded subtotals; pecas sums quantities, so one line of 3 pieces counts
    // 3.
    double total = 0, pecas = 0;
    for (const json& i : selecionado) {
      total += Numero(i.value("sub_total", json()));
      pecas += Numero(i.value("quantidade", json()));
    }
    // The id here is the sale's, not the return's: while it is being built, a return is addressed
    // by protocolo.
    return {{"protocolo", protocolo},
            {"id", vendaId},
            {"data_emissao", venda.value("data_emissao", json())},
            {"documento", venda.value("documento", json())},
            {"n_modelo_documento", venda.value("n_modelo_documento", json("DAV"))},
            {"n_prazo", venda.value("n_prazo", json(""))},
            {"n_meio_pagamento", venda.value("n_meio_pagamento", json(""))},
            {"total_nota", venda.value("total_nota", json())},
            {"n_cliente", venda.value("cliente", json::object()).value("nome", json(""))},
            {"n_vendedor", venda.value("n_vendedor", json(""))},
            {"n_unidade", venda.value("empresa", json::object()).value("fantasia", json(""))},
            {"total", {{"selecionado", Centavos(total)}, {"registro", pecas}}},
            {"disponivel", disponivel},
            {"selecionado", selecionado},
            {"devolvidos", devolvidos}};
  }

  // The receipt record of a saved return.
  json Registro(const json& d) {
    // An unknown company gives an empty object instead of null, because value() throws on null and
    // Listar reads fantasia through it.
    json empresa = loja_.Linhas("SELECT * FROM empresa WHERE id = ?", {d.value("empresa_id", json(1))}).empty()
                       ? json::object()
                       : loja_.Linhas("SELECT * FROM empresa WHERE id = ?", {d.value("empresa_id", json(1))}).front();
    // The left join keeps a customer who has no address, with those fields null. LIMIT 1 holds the
    // answer to one row when there are several addresses, and the phone with the lowest id is
    // taken.
    auto c = loja_.Linhas(
        "SELECT p.id, p.nome, p.cpf_cnpj, e.endereco, e.numero, e.bairro, e.cidade, e.uf,"
        " (SELECT f.fone FROM pessoas_fone f WHERE f.pessoa_id = p.id ORDER BY f.id LIMIT 1) AS telefone"
        " FROM pessoas p LEFT JOIN pessoas_endereco e ON e.pessoa_id = p.id WHERE p.id = ? LIMIT 1",
        {d.value("cliente_id", json())});
    // The id is joined into the SQL text, so it passes through Inteiro first and only digits, with
    // a sign at most, can reach the query.
    const std::string vendedor = loja_.Valor("SELECT nome FROM pessoas WHERE id = " +
                                             std::to_string(Inteiro(d.value("vendedor_id", json()))));
    return {{"id", d["id"]},
            {"data_emissao", d["data_emissao"]},
            {"credito_id", d["credito_id"]},
            {"total_devolucao", d["total_devolucao"]},
            {"status", d["status"]},
            {"obs", d.value("obs", json(""))},
            {"venda_id", d["venda_id"]},
            {"n_vendedor", vendedor},
            {"empresa", empresa},
            {"cliente", c.empty() ? json::object() : c.front()},
            {"itens", ItensDe(d)}};
  }

  // Returns a null json when the id is unknown; callers given an id from outside test is_object()
  // before reading fields.
  json Gravada(int64_t id) {
    auto l = Linhas("SELECT * FROM srv_devolucoes WHERE id = ?", {id});
    return l.empty() ? json() : l.front();
  }

  // Saves a return whose items are known: its voucher, its record.
  int64_t Fechar(int64_t id, const std::string& obs) {
    // Works from the items in the row, so they must be written before this is called. It doesn't
    // look at the status, and every call creates another voucher, so the caller must make sure a
    // return is closed once.
    json d = Gravada(id);
    double total = 0;
    for (const json& i : ItensDe(d)) total += Numero(i.value("sub_total", json()));
    total = Centavos(total);
    // The voucher comes first because its id goes into credito_id, by which a later cancellation
    // finds it.
    const int64_t vale =
        vales_.Criar(Inteiro(d["cliente_id"]), total, "Devolução " + std::to_string(id), "devolucao", Agora());
    Executar("UPDATE srv_devolucoes SET status = 'ativa', obs = ?, data_emissao = ?, total_devolucao = ?, credito_id = ?"
             " WHERE id = ?",
             {obs, Agora(), total, vale, id});
    return vale;
  }

  // Inserts an open return without items. A null venda marks a return with no source sale and
  // stores NULL in venda_id. The protocol must be new, or the UNIQUE column rejects the insert.
  int64_t NovaDevolucao(const std::string& protocolo, const json& venda, int64_t cliente, int64_t empresa,
                        int64_t vendedor, int64_t operador) {
    Executar("INSERT INTO srv_devolucoes (protocolo, venda_id, cliente_id, empresa_id, status, itens, vendedor_id,"
             " operador_id) VALUES (?, ?, ?, ?, 'aberta', '[]', ?, ?)",
             {protocolo, venda.is_null() ? json() : venda.value("id", json()), cliente, empresa, vendedor, operador});
    // SQLite gives a new row an id above the largest one present, so the maximum is the row just
    // inserted, provided no other insert comes in between.
    return Inteiro(Linhas("SELECT max(id) AS n FROM srv_devolucoes").front()["n"]);
  }

  // ------------------------------------------------------------- routes
  TRespostaDevolucao Listar(const std::string& corpo) {
    json f = json::parse(corpo, nullptr, false);
    if (!f.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
    const bool ativo = f.value("ativo", json(true)).is_boolean() ? f["ativo"].get<bool>() : true;
    json resultado = json::array();
    double total = 0;
    // The filter picks between active and cancelled returns; those still being built are in
    // neither group and don't appear.
    for (const json& d : Linhas("SELECT * FROM srv_devolucoes WHERE status = ? ORDER BY id",
                                {ativo ? "ativa" : "cancelada"})) {
      // Days written as YYYY-MM-DD sort the same as text and as dates, so plain string comparison
      // works and both limits are inclusive. The filter must use that form.
      const std::string dia = Texto(d["data_emissao"]).substr(0, 10);
      if (f.contains("emissao_inicial") && dia < Texto(f["emissao_inicial"])) continue;
      if (f.contains("emissao_final") && dia > Texto(f["emissao_final"])) continue;
      if (f.contains("credito_id") && Inteiro(f["credito_id"]) != Inteiro(d["credito_id"])) continue;
      if (f.contains("cliente_id") && Inteiro(f["cliente_id"]) != Inteiro(d["cliente_id"])) continue;
      // Without an array there is no company filter, but an empty array matches no company and so
      // gives an empty list.
      if (f.value("empresa_devolucao", json()).is_array()) {
        bool daEmpresa = false;
        for (const json& e : f["empresa_devolucao"]) daEmpresa |= Inteiro(e) == Inteiro(d["empresa_id"]);
        if (!daEmpresa) continue;
      }
      // The customer's name comes only with the full record, which costs several queries, so the
      // name test follows those that need just the row.
      json r = Registro(d);
      const std::string nome = Texto(r["cliente"].value("nome", json("")));
      const std::string procura = Minusculas(Texto(f.value("n_cliente", json(""))));
      if (!procura.empty() && Minusculas(nome).find(procura) == std::string::npos) continue;
      const json* venda = Venda(Inteiro(d["venda_id"]));
      const std::string empresaNome = Texto(r["empresa"].value("fantasia", json("")));
      // A return opened from a sale takes its company from that sale, so one name fills both
      // columns; the sale's column stays empty when no sale is found.
      resultado.push_back({{"data_emissao", d["data_emissao"]},
                           {"id", d["id"]},
                           {"n_cliente", nome},
                           {"n_empresa_venda", venda ? empresaNome : ""},
                           {"n_empresa_devolucao", empresaNome},
                           {"total_devolucao", d["total_devolucao"]},
                           {"n_vendedor", r["n_vendedor"]},
                           {"n_operador", loja_.Valor("SELECT nome FROM pessoas WHERE id = " +
                                                      std::to_string(Inteiro(d["operador_id"])))}});
      // Reached only by rows that passed all filters, so the total matches the list shown.
      total += Numero(d["total_devolucao"]);
    }
    return {200, {{"resultado", resultado}, {"total", {{"total_devolucao", Centavos(total)}}}}};
  }

  // Without a protocol this opens a new return for the sale; with one it resumes that return.
  // Either way the answer is the state the terminal goes on from.
  TRespostaDevolucao CarregarVenda(const std::string& texto, const std::string& protocolo) {
    int64_t vendaId = 0;
    // Text that isn't a valid id is answered like an unknown sale, with 404.
    const json* venda = IdDigitos(texto, vendaId) ? Venda(vendaId) : nullptr;
    if (!venda) return {404, {{"msg", "Venda não encontrada: " + texto}}};
    // Checked on resuming too, so a return begun within the term can't be loaded once the term has
    // passed.
    if (!NoPrazo(*venda))
      return {422, {{"msg", "Venda fora do prazo de devolução (" + std::to_string(DiasMaximos()) + " dias)"}}};
    std::optional<json> d;
    if (!protocolo.empty()) {
      d = Aberta(protocolo);
      if (!d || Texto((*d)["status"]) != "aberta") return {422, {{"msg", "Protocolo de devolução inválido: " + protocolo}}};
      // A protocol is tied to the sale it was opened for; this keeps the items of one sale out of
      // a return of another.
      if (Inteiro((*d)["venda_id"]) != vendaId)
        return {422, {{"msg", "Protocolo de devolução de outra venda: " + protocolo}}};
    } else {
      const std::string novo = "DEV" + HexAleatorio(8);
      // The row exists from the first load, before any item is chosen, because the later calls
      // find the return by its protocol. The sale's operator stands in until saving names the
      // user.
      NovaDevolucao(novo, *venda, Inteiro(venda->value("cliente_id", json())),
                    Inteiro(venda->value("empresa_id", json(1))), Inteiro(venda->value("vendedor_id", json())),
                    Inteiro(venda->value("operador_id", json())));
      d = Aberta(novo);
    }
    return {200, {{"resultado", Estado(*venda, *d)}}};
  }

  // Adds quantities to an open return, all or nothing: the row is written only after the loop, so
  // an error at any item leaves the stored return as it was.
  TRespostaDevolucao AdicionarItens(const std::string& corpo) {
    json pedido = json::parse(corpo, nullptr, false);
    if (!pedido.is_object() || !pedido.value("itens", json()).is_array())
      return {400, {{"msg", "Itens inválidos: JSON mal formado"}}};
    auto d = Aberta(Texto(pedido.value("protocolo", json(""))));
    if (!d || Texto((*d)["status"]) != "aberta") return {422, {{"msg", "Protocolo de devolução inválido"}}};
    const json* venda = Venda(Inteiro((*d)["venda_id"]));
    if (!venda || Inteiro(pedido.value("venda_id", json())) != Inteiro((*d)["venda_id"]))
      return {422, {{"msg", "Venda do protocolo não confere"}}};
    const json estado = Estado(*venda, *d);
    json itens = ItensDe(*d);
    for (const json& pedida : pedido["itens"]) {
      const int64_t id = Inteiro(pedida.value("venda_item_id", json()));
      const double quantidade = Numero(pedida.value("quantidade", json()));
      double disponivel = 0;
      for (const json& i : estado["disponivel"])
        if (Inteiro(i["venda_item_id"]) == id) disponivel = Numero(i["quantidade"]);
      // The small margin absorbs binary rounding: 0.3 - 0.1 leaves slightly less than 0.2, and a
      // request for 0.2 must still pass. An item missing from the available list has 0 and is
      // refused here.
      if (quantidade <= 0 || quantidade > disponivel + 1e-9)
        return {422, {{"msg", "Quantidade acima da disponível para devolução (item " + std::to_string(id) + ")"}}};
      const json* item = nullptr;
      for (const json& i : venda->at("itens"))
        if (Inteiro(i.value("id", json())) == id) item = &i;
      if (!item) return {404, {{"msg", "Item não encontrado na venda: " + std::to_string(id)}}};
      bool somado = false;
      // An item already selected is rebuilt with the summed quantity instead of getting a second
      // line, so discount and subtotal follow: 1 piece at 39.9 plus 2 more gives 3 and 119.7.
      for (json& i : itens)
        if (Inteiro(i["venda_item_id"]) == id) {
          i = ItemSelecionado(*item, Numero(i["quantidade"]) + quantidade);
          somado = true;
        }
      if (!somado) itens.push_back(ItemSelecionado(*item, quantidade));
    }
    Executar("UPDATE srv_devolucoes SET itens = ? WHERE id = ?", {itens.dump(), (*d)["id"]});
    // The row is read again because d still holds the items from before the update.
    return {200, {{"resultado", Estado(*venda, *Aberta(Texto((*d)["protocolo"])))}}};
  }

  // Takes the item's whole line out, whatever its quantity; to give back fewer pieces, the item is
  // removed and then added with the new quantity.
  TRespostaDevolucao RemoverItem(const std::string& texto, const std::string& protocolo) {
    auto d = Aberta(protocolo);
    if (!d || Texto((*d)["status"]) != "aberta") return {422, {{"msg", "Protocolo de devolução inválido"}}};
    int64_t id = 0;
    if (!IdDigitos(texto, id)) return {404, {{"msg", "Item não encontrado: " + texto}}};
    json itens = json::array();
    bool achou = false;
    for (const json& i : ItensDe(*d)) {
      if (Inteiro(i["venda_item_id"]) == id) {
        achou = true;
        continue;
      }
      itens.push_back(i);
    }
    // Tested before the update, so an unknown item leaves the row untouched.
    if (!achou) return {404, {{"msg", "Item não encontrado na devolução: " + texto}}};
    Executar("UPDATE srv_devolucoes SET itens = ? WHERE id = ?", {itens.dump(), (*d)["id"]});
    return {200, {{"resultado", Estado(*Venda(Inteiro((*d)["venda_id"])), *Aberta(protocolo))}}};
  }

  // Turns the open return into a saved one. The items come from the row built up by the earlier
  // calls, not from this body, which brings only the protocol, the sale and the note.
  TRespostaDevolucao Salvar(const std::string& corpo, int64_t usuario) {
    json pedido = json::parse(corpo, nullptr, false);
    if (!pedido.is_object()) return {400, {{"msg", "Devolução inválida: JSON mal formado"}}};
    auto d = Aberta(Texto(pedido.value("protocolo", json(""))));
    if (!d) return {422, {{"msg", "Protocolo de devolução inválido"}}};
    // Told apart from an unknown protocol so that a repeated save gets a clear answer, and so that
    // Fechar doesn't create a second voucher.
    if (Texto((*d)["status"]) != "aberta") return {422, {{"msg", "Devolução já gravada"}}};
    if (Inteiro(pedido.value("venda_id", json())) != Inteiro((*d)["venda_id"]))
      return {422, {{"msg", "Venda do protocolo não confere"}}};
    if (ItensDe(*d).empty()) return {422, {{"msg", "Nenhum item selecionado para devolução"}}};
    const int64_t id = Inteiro((*d)["id"]);
    // With no user in the request, the operator copied from the sale stays.
    if (usuario > 0) Executar("UPDATE srv_devolucoes SET operador_id = ? WHERE id = ?", {usuario, id});
    Fechar(id, Texto(pedido.value("obs", json(""))));
    // The record is the body itself here, whereas SemOrigem wraps it in resultado; callers depend
    // on that difference.
    return {200, Registro(Gravada(id))};
  }

  // Only an active return can be cancelled; an open, already cancelled or unknown one answers 404.
  // The row stays, with its reason, and its quantities become available again because JaDevolvido
  // reads active rows only.
  TRespostaDevolucao Cancelar(const std::string& texto, const std::string& motivo) {
    int64_t id = 0;
    json d = IdDigitos(texto, id) ? Gravada(id) : json();
    if (!d.is_object() || Texto(d["status"]) != "ativa") return {404, {{"msg", "Devolução não encontrada: " + texto}}};
    Executar("UPDATE srv_devolucoes SET status = 'cancelada', motivo = ? WHERE id = ?", {motivo, id});
    // The voucher changes only while its status is "P"; in any other status it is left alone, and
    // the return is cancelled all the same.
    if (auto v = vales_.Buscar(Inteiro(d["credito_id"])); v && Texto((*v)["status"]) == "P")
      vales_.DefinirStatus(Inteiro(d["credito_id"]), "C");
    return {200, {{"msg", "Devolução cancelada"}}};
  }

  TRespostaDevolucao Relatorio(const std::string& texto) {
    int64_t id = 0;
    json d = IdDigitos(texto, id) ? Gravada(id) : json();
    // A cancelled return can still be printed, but an open one can't: its date, total and voucher
    // are filled in only by Fechar.
    if (!d.is_object() || Texto(d["status"]) == "aberta") return {404, {{"msg", "Devolução não encontrada: " + texto}}};
    return {200, Registro(d)};
  }

  // Lists sales to choose from without testing the return term, so a sale shown here may still be
  // refused when it is loaded.
  TRespostaDevolucao ListarVendas(const std::string& corpo) {
    json f = json::parse(corpo, nullptr, false);
    if (!f.is_object()) return {400, {{"msg", "Filtro inválido: JSON mal formado"}}};
    const std::string inicio = Texto(f.value("emissao_inicial", json(""))), fim = Texto(f.value("emissao_final", json("")));
    const std::string produto = Aparar(Texto(f.value("produto_id", json(""))));
    json resultado = json::array();
    for (const json& v : vendas_) {
      const std::string dia = Texto(v.value("data_emissao", json())).substr(0, 10);
      // An empty limit leaves that side of the period open.
      if ((!inicio.empty() && dia < inicio) || (!fim.empty() && dia > fim)) continue;
      if (Texto(v.value("status", json())) == "inutilizada") continue;
      if (f.contains("vendedor_id") && Inteiro(f["vendedor_id"]) != Inteiro(v.value("vendedor_id", json()))) continue;
      if (f.value("empresas", json()).is_array()) {
        bool daEmpresa = false;
        for (const json& e : f["empresas"]) daEmpresa |= Inteiro(e) == Inteiro(v.value("empresa_id", json()));
        if (!daEmpresa) continue;
      }
      // Starts true when no product is asked for, so that even a sale without items passes;
      // otherwise one matching item is enough. Ids are compared as text.
      bool temProduto = produto.empty();
      for (const json& i : v.value("itens", json::array()))
        temProduto |= Texto(i.value("produto_id", json())) == produto;
      if (!temProduto) continue;
      resultado.push_back({{"nome", v.value("cliente", json::object()).value("nome", json(""))},
                           {"venda_id", v.value("id", json())},
                           {"n_modelo", v.value("n_modelo_documento", json("DAV"))},
                           {"documento", Texto(v.value("documento", json()))},
                           {"data_emissao", v.value("data_emissao", json())},
                           {"total_nota", v.value("total_nota", json())},
                           {"n_vendedor", v.value("n_vendedor", json(""))},
                           {"n_unidade", v.value("empresa", json::object()).value("fantasia", json(""))}});
    }
    return {200, {{"resultado", resultado}}};
  }

  // Saves a return that has no source sale: the items come whole from the request, and no
  // availability or term is checked, as there is no sale to check against.
  TRespostaDevolucao SemOrigem(const std::string& corpo, int64_t usuario) {
    json pedido = json::parse(corpo, nullptr, false);
    if (!pedido.is_object() || !pedido.value("itens", json()).is_array())
      return {400, {{"msg", "Devolução inválida: JSON mal formado"}}};
    if (pedido["itens"].empty()) return {422, {{"msg", "Nenhum item informado para devolução"}}};
    json itens = json::array();
    // All items are checked before the row is created, so a bad one leaves nothing behind.
    for (const json& i : pedido["itens"]) {
      if (Numero(i.value("valor_unitario", json())) <= 0 || Numero(i.value("quantidade", json())) <= 0)
        return {422, {{"msg", "Item com valor ou quantidade inválida"}}};
      json item = i;
      // Fechar adds up sub_total, so a line without it is completed here: 18.5 times 2 gives 37.
      if (!item.contains("sub_total"))
        item["sub_total"] = Centavos(Numero(i.value("valor_unitario", json())) * Numero(i.value("quantidade", json())));
      itens.push_back(item);
    }
    const int64_t id = NovaDevolucao("SEMORIGEM" + HexAleatorio(8), json(), Inteiro(pedido.value("cliente_id", json())),
                                     Inteiro(pedido.value("empresa_devolucao_id", json(1))),
                                     Inteiro(pedido.value("vendedor_id", json())), usuario);
    // Must come before Fechar, which reads the items back from the row; otherwise the voucher
    // would be made for zero.
    Executar("UPDATE srv_devolucoes SET itens = ? WHERE id = ?", {itens.dump(), id});
    Fechar(id, Texto(pedido.value("obs", json(""))));
    return {200, {{"resultado", Registro(Gravada(id))}}};
  }

  // ---------------------------------------------------------------- demo
  // Dated from the server's day: two sales of customer 2 in the period
  // (the first with an earlier return), one too old; today's active return
  // of customer 3 and a cancelled one.
  void Semear() {
    int64_t hoje = 0;
    // Leaves without setting the mark, so seeding is tried again with the next object.
    if (!LerDia(dia_, hoje)) return;
    // Records a sale dated the given number of days before today and returns the id it was stored
    // under.
    auto venda = [&](int64_t dias, int64_t documento, const json& itens, double total) {
      json v = {{"cliente_id", 2},  {"vendedor_id", 4}, {"operador_id", 1}, {"pdv_id", 1},
                {"empresa_id", 1},  {"documento", documento}, {"prazo_id", 1}, {"modalidade_id", 3},
                {"status", "salva"}, {"data_emissao", DataCivil(hoje - dias) + "T15:30:00.000Z"},
                {"total_produtos", total}, {"total_nota", total}, {"itens", itens}};
      return GravarVendaServidor(loja_, pasta_, v);
    };
    // The three price fields get the same value, so the demo items carry no discount.
    auto item = [](int64_t produto, const char* descricao, double quantidade, double valor) {
      return json{{"produto_id", produto}, {"descricao", descricao}, {"quantidade", quantidade}, {"valor", valor},
                  {"valor_unitario", valor}, {"valor_final", valor}, {"vl_produtos", valor * quantidade},
                  {"n_unidade", "UN"}, {"status", "rascunho"}};
    };
    // The total must agree with the items: 3 x 39.9 + 2 x 27.9 = 119.7 + 55.8 = 175.5.
    const int64_t primeira = venda(3, 7101, json::array({item(100, "Camiseta Basica", 3, 39.9), item(1, "Arroz Tipo 1 5kg", 2, 27.9)}), 175.5);
    venda(10, 7102, json::array({item(3, "Cafe Torrado 500g", 2, 18.5)}), 37);
    // At 90 days it lies beyond the 30-day fallback, which shows the refusal unless the store's
    // limit is longer.
    venda(90, 7103, json::array({item(100, "Camiseta Basica", 1, 39.9)}), 39.9);
    // The sales just recorded aren't in the first snapshot; without loading it again, the lookup
    // below would find nothing.
    vendas_ = RelatoriosVendasServidor(loja_, pasta_);
    const json* v = Venda(primeira);
    const int64_t anterior = NovaDevolucao("DEVDEMO1", *v, 2, 1, 4, 1);
    // Uses the item as stored, since its id is needed for venda_item_id. One of the 3 shirts is
    // returned, so 2 stay available.
    Executar("UPDATE srv_devolucoes SET itens = ? WHERE id = ?",
             {json::array({ItemSelecionado(v->at("itens").at(0), 1)}).dump(), anterior});
    Fechar(anterior, "troca de tamanho");
    // Fechar dates the return today, so the date is moved afterwards to two days ago, one day
    // after its sale.
    Executar("UPDATE srv_devolucoes SET data_emissao = ? WHERE id = ?", {DataCivil(hoje - 2) + "T10:00:00.000Z", anterior});
    json avulso = json::array({{{"produto_id", 3}, {"descricao", "Cafe Torrado 500g"}, {"n_unidade", "UN"},
                                {"quantidade", 1}, {"valor_unitario", 18.5}, {"valor_final", 18.5}, {"sub_total", 18.5}}});
    // Both go through Fechar and so get a voucher; the second is then cancelled together with its
    // voucher, ending as Cancelar would leave it.
    for (const char* status : {"ativa", "cancelada"}) {
      const int64_t id = NovaDevolucao(std::string("DEVDEMO-") + status, json(), 3, 1, 4, 1);
      Executar("UPDATE srv_devolucoes SET itens = ? WHERE id = ?", {avulso.dump(), id});
      const int64_t vale = Fechar(id, "");
      if (std::string(status) == "cancelada") {
        Executar("UPDATE srv_devolucoes SET status = 'cancelada', motivo = 'lançada errada' WHERE id = ?", {id});
        vales_.DefinirStatus(vale, "C");
      }
    }
    // From here on the constructor skips the seeding.
    loja_.DefinirMeta("devolucoes_semeadas", "S");
  }

  // Only a reference, so the store must outlive this object.
  TLoja& loja_;
  std::string pasta_, dia_;
  TValesLoja vales_;
  std::vector<json> vendas_;
};

// Builds the object for one request and its day. The sales are thus loaded afresh each time, so
// sales recorded since the last request are found, at the cost of loading them all.
TRespostaDevolucao AtenderDevolucao(TLoja& loja, const std::string& pastaDados, const TPedidoDevolucao& pedido) {
  TDevolucoesLoja l(loja, pastaDados, pedido.dia);
  return l.Atender(pedido);
}

}  // namespace devserver
