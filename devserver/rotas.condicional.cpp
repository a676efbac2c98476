/*
 * Keeps conditionals, goods handed to a customer whose items go from "pendente" to "devolvido" or
 * "faturado", and answers the requests on them. A conditional is stored as one JSON text, so a
 * change means reading the record, altering the copy and writing it back whole with Gravar.
 * Building TCondicionaisLoja seeds the demo records once and then applies newly uploaded sales, so
 * a request sees their effect even if it just reads. AtenderCondicional builds that object first,
 * serves the routes without an id, then the reads, and lets the changes through only while the
 * conditional is open. Names and totals are worked out when answering and are not part of the
 * stored record.
 */
#include "rotas.condicional.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "rotas.prevenda.h"
#include "utilitarios.h"

namespace devserver {

// The store's SQL helpers, for the conditional routes.
class TCondicionaisLoja {
 public:
  // Seeding has to come before AbsorverVendas. That method marks a sale as handled even when it
  // matches no item, so a sale absorbed first would not be applied to the seeded conditionals
  // later.
  TCondicionaisLoja(TLoja& loja, const std::string& pastaDados) : loja_(loja), pastaDados_(pastaDados) {
    loja_.Executar(
        "CREATE TABLE IF NOT EXISTS srv_condicional (id INTEGER PRIMARY KEY, registro TEXT);"
        "CREATE TABLE IF NOT EXISTS srv_condicional_envios (recebido_id INTEGER PRIMARY KEY)");
    // The flag is set after Semear returns. If the data file is malformed, Semear throws, the flag
    // stays unset and the next request tries again; if the file is absent, the flag is set all the
    // same and the file is not looked for again.
    if (loja_.Meta("condicionais_servidor") != "S") {
      Semear();
      loja_.DefinirMeta("condicionais_servidor", "S");
    }
    AbsorverVendas();
  }

  std::vector<json> Linhas(const std::string& sql, const std::vector<json>& p = {}) { return loja_.Linhas(sql, p); }

  // Returns a parsed copy, so a change to it is lost unless it goes through Gravar. No value means
  // the id is unknown.
  std::optional<json> Ler(int64_t id) {
    auto l = loja_.Linhas("SELECT registro FROM srv_condicional WHERE id = ?", {id});
    if (l.empty()) return std::nullopt;
    return json::parse(Texto(l[0]["registro"]));
  }
  // Replaces the whole record under c["id"]; a member missing from c is gone afterwards.
  void Gravar(const json& c) {
    loja_.Executar("INSERT OR REPLACE INTO srv_condicional (id, registro) VALUES (?, ?)", {c["id"], c.dump()});
  }
  // Highest id first, an order that Listar relies on when it cuts the list at its limit.
  std::vector<json> Todos() {
    std::vector<json> r;
    for (const auto& l : loja_.Linhas("SELECT registro FROM srv_condicional ORDER BY id DESC"))
      r.push_back(json::parse(Texto(l["registro"])));
    return r;
  }
  // Gives 1 on an empty table. A cancelled conditional keeps its row, so its id stays taken.
  int64_t ProximoId() {
    return Inteiro(loja_.Linhas("SELECT coalesce(max(id), 0) + 1 AS n FROM srv_condicional")[0]["n"]);
  }
  // Item ids run across every conditional.
  int64_t ProximoItem() {
    // Looks at stored records alone: an item added in memory does not count until Gravar, so two
    // calls without a Gravar in between return the same number. The ids must be unique across
    // conditionals because AbsorverVendas finds an item by its id without knowing the conditional.
    int64_t n = 0;
    for (const json& c : Todos())
      for (const json& i : c["itens"]) n = std::max(n, Inteiro(i["id"]));
    return n + 1;
  }
  // A table name cannot be bound as a parameter, so it is joined into the SQL text; the callers
  // pass fixed names. The cast compares the id by number even if the column holds text.
  std::optional<json> Linha(const std::string& tabela, int64_t id) {
    auto l = loja_.Linhas("SELECT * FROM " + tabela + " WHERE CAST(id AS INTEGER) = ?", {id});
    if (l.empty()) return std::nullopt;
    return l[0];
  }
  std::string Usuario(int64_t id) {
    auto u = loja_.UsuarioPorId(id);
    return u ? u->nomeCompleto : "";
  }

 private:
  // A UTC date the given number of days from now, at a fixed hour. On 10 May, Data(-3, 14) gives 7
  // May at "T14:00:00.000Z"; gmtime_r is what makes the Z suffix true.
  static std::string Data(int dias, int hora) {
    std::time_t t = std::time(nullptr) + int64_t(dias) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:00:00.000Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, hora);
    return b;
  }

  // Dates in the data file are days from today ("dias_*"), so that the demo
  // never ages.
  void Semear() {
    std::ifstream f(pastaDados_ + "/condicionais_servidor.json");
    // No file simply means a store without demo conditionals, whereas a file that is not a JSON
    // object is reported by the exception below.
    if (!f) return;
    std::stringstream s;
    s << f.rdbuf();
    json dados = json::parse(s.str(), nullptr, false);
    if (!dados.is_object()) throw std::runtime_error("condicionais_servidor.json inválido");
    // Taken by value because the record is rewritten before it is saved.
    for (json c : dados.value("condicionais", json::array())) {
      c["data_emissao"] = Data(Inteiro(c.value("dias_emissao", json())), 14);
      c["dataatualizacao"] = c["data_emissao"];
      // Null marks a conditional not concluded yet; NoPeriodo later depends on telling that apart
      // from a date.
      c["data_conclusao"] = c.contains("dias_conclusao") ? json(Data(Inteiro(c["dias_conclusao"]), 17)) : json();
      // The relative day counts are dropped once converted, so the stored record carries real
      // dates alone.
      for (const char* k : {"dias_emissao", "dias_conclusao"}) c.erase(k);
      for (json& i : c["itens"]) {
        i["data_inclusao"] = ParaDataItem(Data(Inteiro(i.value("dias_inclusao", json())), 14));
        if (i.contains("dias_estorno")) i["data_estorno"] = ParaDataItem(Data(Inteiro(i["dias_estorno"]), 16));
        // The sale date keeps the ISO form, as AbsorverVendas also stores it; the inclusion and
        // return dates go through ParaDataItem.
        if (i.contains("dias_venda")) i["data_venda"] = Data(Inteiro(i["dias_venda"]), 15);
        for (const char* k : {"dias_inclusao", "dias_estorno", "dias_venda"}) i.erase(k);
      }
      Gravar(c);
    }
  }

 public:
  // "yyyy-mm-ddThh:nn:ss.zzzZ" as the items carry it: "yyyy-mm-dd hh:nn:ss".
  static std::string ParaDataItem(const std::string& iso) {
    // Cuts the milliseconds and the Z, then swaps the T for a space: "2024-03-05T14:00:00.000Z"
    // becomes "2024-03-05 14:00:00". The size test leaves a bare date or an empty text as it is.
    std::string r = iso.substr(0, 19);
    if (r.size() > 10) r[10] = ' ';
    return r;
  }
  // Concludes a conditional when nothing is pending and at least one item was sold. One sold and
  // one returned item give "faturado"; if everything was returned, or one item is still pending,
  // the status stays. The update date changes in each case, and the caller has to save the record.
  static void AtualizarStatus(json& c, const std::string& agora) {
    bool pendente = false, faturado = false;
    for (const json& i : c["itens"]) {
      pendente |= Texto(i["status"]) == "pendente";
      faturado |= Texto(i["status"]) == "faturado";
    }
    c["dataatualizacao"] = agora;
    // Cancelling leaves the items "pendente", so a sale that arrives afterwards can still mark
    // them as sold; this test keeps the conditional itself cancelled.
    if (!pendente && faturado && Texto(c["status"]) != "cancelado") {
      c["status"] = "faturado";
      c["data_conclusao"] = agora;
    }
  }

 private:
  // Sales uploaded since the last look: their conditional items are sold.
  void AbsorverVendas() {
    for (const TRegistroRecebido& r : loja_.Registros("venda")) {
      // Each uploaded sale is applied once. Without this check, later requests would go through
      // the same sales again.
      if (!loja_.Linhas("SELECT 1 FROM srv_condicional_envios WHERE recebido_id = ?", {r.id}).empty()) continue;
      // Recorded before the tests below, so that sales with nothing to do here are skipped next
      // time as well.
      loja_.Executar("INSERT INTO srv_condicional_envios (recebido_id) VALUES (?)", {r.id});
      const json& v = r.conteudo;
      if (!v.is_object()) continue;
      json marca = v.value("condicionalImport", json());
      // The mark may come as a JSON boolean or as text, in upper or lower case.
      if (!(marca == true || Minusculas(Texto(marca)) == "true")) continue;
      if (Minusculas(Texto(v.value("status", json()))) == "inutilizada") continue;
      int64_t vendaId = IdVendaRecebida(loja_, pastaDados_, r.id);
      // The sale's own emission date becomes the item's sale date and, if it concludes the
      // conditional, the conclusion date; noon UTC today is used when the sale has none.
      std::string agora = Texto(v.value("data_emissao", json()));
      if (agora.empty()) agora = Data(0, 12);
      const json itensVenda = v.value("itens", json::array());
      // The sale's lines name an item and not its conditional, so the stored conditionals are
      // searched in turn. c is a copy, written back below if it changed.
      for (json c : Todos()) {
        bool mudou = false;
        for (json& i : c["itens"]) {
          // An item already returned or sold keeps its state and its first sale, whatever a later
          // sale says.
          if (Texto(i["status"]) != "pendente") continue;
          for (const json& iv : itensVenda) {
            if (!iv.is_object() || Inteiro(iv.value("condicional_item_id", json())) != Inteiro(i["id"])) continue;
            // A line cancelled within the sale leaves the item pending, although the rest of the
            // sale still counts.
            if (Minusculas(Texto(iv.value("status", json()))) == "cancelada") continue;
            i["status"] = "faturado";
            i["venda_id"] = vendaId;
            i["data_venda"] = agora;
            mudou = true;
          }
        }
        // Skipping untouched records keeps their update date as it was.
        if (!mudou) continue;
        AtualizarStatus(c, agora);
        Gravar(c);
      }
    }
  }

  TLoja& loja_;
  std::string pastaDados_;
};

namespace {

TRespostaCondicional Falha(int status, const std::string& msg) { return {status, json{{"msg", msg}}}; }

// A missing row and a missing column both give an empty text, so the answers can be built without
// testing each lookup.
std::string Campo(const std::optional<json>& linha, const char* coluna) {
  return linha && linha->contains(coluna) ? Texto((*linha)[coluna]) : "";
}

// Unit price times quantity: 19.90 with quantity 2 counts 39.80.
double Valor(const json& i) { return Numero(i.value("valor_final", json())) * Numero(i.value("quantidade", json())); }

// The goods row of an item (its variant when it has one).
std::optional<json> Produto(TCondicionaisLoja& l, const json& item) {
  // The variant is bound twice. With 0 the first half of the OR holds and the product id alone
  // decides, so the first row found is used; with 7 the row must also have gradeamento_id 7.
  int64_t grade = Inteiro(item.value("gradeamento_id", json()));
  auto linhas = l.Linhas(
      "SELECT * FROM produtos WHERE CAST(id AS INTEGER) = ?"
      " AND (? = 0 OR CAST(gradeamento_id AS INTEGER) = ?)",
      {Inteiro(item["produto_id"]), grade, grade});
  if (linhas.empty()) return std::nullopt;
  return linhas[0];
}

// Totals are summed from the items here, so they follow each status change. Pending 2 x 10,
// returned 1 x 10 and sold 1 x 30 give total_pendente 20 and total_vendido 30; returned goods
// count in neither.
json Cabecalho(TCondicionaisLoja& l, const json& c) {
  auto vendedor = l.Linha("pessoas", Inteiro(c["vendedor_id"]));
  auto cliente = l.Linha("pessoas", Inteiro(c["cliente_id"]));
  auto empresa = l.Linha("empresa", Inteiro(c["empresa_id"]));
  double pendente = 0, vendido = 0;
  for (const json& i : c["itens"]) {
    if (Texto(i["status"]) == "pendente") pendente += Valor(i);
    if (Texto(i["status"]) == "faturado") vendido += Valor(i);
  }
  return {{"id", c["id"]},
          {"data_emissao", c["data_emissao"]},
          {"vendedor_id", c["vendedor_id"]},
          {"n_vendedor", Campo(vendedor, "nome")},
          {"cliente_id", c["cliente_id"]},
          {"n_cliente", Campo(cliente, "nome")},
          {"empresa_id", c["empresa_id"]},
          {"nomeunidade", Campo(empresa, "nomeresumido")},
          {"status", c["status"]},
          {"observacao", c.value("observacao", json(""))},
          {"tipo_operacao", c["tipo_operacao"]},
          {"tabela_preco_id", c["tabela_preco_id"]},
          {"canal_venda_id", c.value("canal_venda_id", json(0))},
          {"total_pendente", pendente},
          {"total_vendido", vendido}};
}

// The conditional as GET condicional/<id> answers it.
json Registro(TCondicionaisLoja& l, const json& c) {
  // Starts from the header and sorts the items into three lists by status. The lists name the same
  // stored data differently: the price is valor_final when pending, valor when returned and
  // valor_unitario when sold, and the variant is grade_id in the sold list. A client depends on
  // these keys, so they must not be unified.
  json r = Cabecalho(l, c);
  json itens = json::array(), devolvido = json::array(), faturado = json::array();
  for (const json& i : c["itens"]) {
    std::string s = Texto(i["status"]);
    json base = {{"id", i["id"]},           {"produto_id", i["produto_id"]}, {"descricao", i["descricao"]},
                 {"quantidade", i["quantidade"]}, {"status", s},            {"data_inclusao", i["data_inclusao"]}};
    if (s == "pendente") {
      base["gradeamento_id"] = i.value("gradeamento_id", json(0));
      base["valor_final"] = i["valor_final"];
      itens.push_back(base);
    } else if (s == "devolvido") {
      base["gradeamento_id"] = i.value("gradeamento_id", json(0));
      base["valor"] = i["valor_final"];
      base["data_estorno"] = i.value("data_estorno", json());
      devolvido.push_back(base);
    } else if (s == "faturado") {
      base["valor_unitario"] = i["valor_final"];
      base["data_emissao"] = i.value("data_venda", json());
      base["grade_id"] = i.value("gradeamento_id", json(0));
      base["venda_id"] = i.value("venda_id", json(0));
      faturado.push_back(base);
    }
  }
  r["itens"] = itens;
  r["devolvido"] = devolvido;
  r["faturado"] = faturado;
  return r;
}

// A pending item as the invoicing takes it into a sale.
json ItemFaturar(TCondicionaisLoja& l, const json& c, const json& i) {
  // condicional_item_id is the link back: when the sale made from this item is uploaded with it,
  // AbsorverVendas uses it to mark the item as sold. The price comes from the item, as fixed when
  // it was added, and not from the current price table. If the product row is gone, the goods
  // fields become empty texts and zeros and the item is still returned.
  auto p = Produto(l, i);
  auto unidade = p ? l.Linha("produtos_unidades", Inteiro((*p)["unidade_id"])) : std::nullopt;
  return {{"condicional_item_id", i["id"]},
          {"produto_id", i["produto_id"]},
          {"descricao", i["descricao"]},
          {"gtin", Campo(p, "gtin")},
          {"referencia", Campo(p, "referencia")},
          {"ncm", Campo(p, "ncm_id")},
          {"origem_mercadoria", Campo(p, "origemmercadoria")},
          {"tipo_produto", Campo(p, "tipo_produto")},
          {"cest", Campo(p, "cest")},
          {"pesobruto", p ? Numero((*p)["pesobruto"]) : 0.0},
          {"pesoliquido", p ? Numero((*p)["pesoliquido"]) : 0.0},
          {"medida_descricao", Campo(unidade, "un")},
          {"unidade_medida_id", p ? Inteiro((*p)["unidade_id"]) : 0},
          {"gtin_grade", Campo(p, "gtin_grade")},
          {"codigo_grade", Campo(p, "gtin_interno")},
          {"valor_unitario", i["valor_final"]},
          {"custo_medio", p ? Numero((*p)["preco_custo_g"]) : 0.0},
          {"grade_id", i.value("gradeamento_id", json(0))},
          {"status", i["status"]},
          {"quantidade", i["quantidade"]},
          {"data_inclusao", i["data_inclusao"]},
          {"cliente_id", c["cliente_id"]},
          {"tipo_operacao", c["tipo_operacao"]},
          {"canal_venda_id", c.value("canal_venda_id", json(0))},
          {"vendedor_id", c["vendedor_id"]}};
}

json ItemRecibo(const json& i) {
  return {{"produto_id", i["produto_id"]}, {"descricao", i["descricao"]}, {"valor_final", i["valor_final"]}};
}

// The record of the conditional's receipt.
json Recibo(TCondicionaisLoja& l, const json& c) {
  auto empresa = l.Linha("empresa", Inteiro(c["empresa_id"]));
  auto cliente = l.Linha("pessoas", Inteiro(c["cliente_id"]));
  auto vendedor = l.Linha("pessoas", Inteiro(c["vendedor_id"]));
  auto endereco = l.Linhas("SELECT * FROM pessoas_endereco WHERE CAST(pessoa_id AS INTEGER) = ?", {c["cliente_id"]});
  auto fone = l.Linhas("SELECT * FROM pessoas_fone WHERE CAST(pessoa_id AS INTEGER) = ?", {c["cliente_id"]});
  json itens = json::array(), devolvido = json::array(), faturado = json::array();
  for (const json& i : c["itens"]) {
    // Whatever is neither pending nor returned goes to the sold list, unlike Registro, which
    // leaves an unknown status out. The conditional picks one of the three arrays itself, not a
    // copy, so push_back lands in it.
    std::string s = Texto(i["status"]);
    (s == "pendente" ? itens : s == "devolvido" ? devolvido : faturado).push_back(ItemRecibo(i));
  }
  // The customer's first address and phone found are printed; without one, Campo turns the empty
  // value into empty text.
  std::optional<json> e = endereco.empty() ? std::nullopt : std::optional<json>(endereco[0]);
  std::optional<json> f = fone.empty() ? std::nullopt : std::optional<json>(fone[0]);
  return {{"empresa", empresa ? *empresa : json::object()},
          {"tipo_operacao", c["tipo_operacao"]},
          {"id", c["id"]},
          {"datacriacao", c["data_emissao"]},
          {"operador_id", c.value("operador_id", json(0))},
          {"n_operador", l.Usuario(Inteiro(c.value("operador_id", json(0))))},
          {"vendedor_id", c["vendedor_id"]},
          {"n_vendedor", Campo(vendedor, "nome")},
          {"cliente",
           {{"id", c["cliente_id"]},
            {"nome", Campo(cliente, "nome")},
            {"endereco", Campo(e, "endereco")},
            {"numero", Campo(e, "numero")},
            {"fone", Campo(f, "fone")},
            {"cpf_cnpj", Campo(cliente, "cpf_cnpj")}}},
          {"itens", itens},
          {"devolvido", devolvido},
          {"faturado", faturado},
          {"obs", c.value("observacao", json(""))},
          {"observacao", c.value("observacao", json(""))}};
}

// Ignores case, and an empty part matches any text, which is how a filter left out lets a record
// through.
bool Contem(const std::string& texto, const std::string& parte) {
  return parte.empty() || Minusculas(texto).find(Minusculas(parte)) != std::string::npos;
}

// A missing, non-array or empty list means no filter. Both sides are compared as text, so that ids
// and status names share one function.
bool NaLista(const json& lista, const std::string& valor) {
  if (!lista.is_array() || lista.empty()) return true;
  for (const json& v : lista)
    if (Minusculas(Texto(v)) == Minusculas(valor)) return true;
  return false;
}

// A date filter "yyyy-mm-dd" against the date part of an ISO date.
bool NoPeriodo(const json& f, const char* inicio, const char* fim, const std::string& data) {
  // Dates with the year first and fixed widths sort as text in calendar order, so no parsing is
  // needed. Both bounds are inclusive: a final date of "2024-03-05" accepts 14:00 of that day,
  // since the time is cut off. A record without the date, such as one not concluded, fails once
  // either bound is given.
  std::string d = data.substr(0, 10);
  if (f.contains(inicio) && (d.empty() || d < Texto(f[inicio]))) return false;
  if (f.contains(fim) && (d.empty() || d > Texto(f[fim]))) return false;
  return true;
}

// Whole days since midnight UTC of the date, the time of day being ignored. From
// "2024-03-05T14:00" to 7 March at 09:00 UTC there are 2 days and 9 hours, which gives 2. A text
// too short or not in date form gives 0.
int Dias(const std::string& iso) {
  std::tm tm{};
  if (iso.size() < 10 || std::sscanf(iso.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3) return 0;
  // timegm counts years from 1900 and months from 0, so both are shifted after the scan.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return int((std::time(nullptr) - timegm(&tm)) / 86400);
}

json Listar(TCondicionaisLoja& l, const json& f) {
  json r = json::array();
  // The limit counts records that passed the filters, not records looked at. As it is tested
  // before each one, a length of 0 gives an empty list.
  int64_t limite = f.contains("length") ? Inteiro(f["length"]) : 75;
  for (const json& c : l.Todos()) {
    if (int64_t(r.size()) >= limite) break;
    // Built before filtering because the customer and seller names being searched are looked up
    // here and not stored in the conditional.
    json h = Cabecalho(l, c);
    if (!NaLista(f.value("tipo_operacao", json()), Texto(c["tipo_operacao"]))) continue;
    if (!NaLista(f.value("status", json()), Texto(c["status"]))) continue;
    if (!NaLista(f.value("empresa", json()), Texto(c["empresa_id"]))) continue;
    if (f.contains("cliente_id") && Texto(f["cliente_id"]) != Texto(c["cliente_id"])) continue;
    if (!Contem(Texto(h["n_cliente"]), Texto(f.value("nome_cliente", json())))) continue;
    if (!Contem(Texto(h["n_vendedor"]), Texto(f.value("nome_vendedor", json())))) continue;
    if (!NoPeriodo(f, "emissao_inicial", "emissao_final", Texto(c["data_emissao"]))) continue;
    if (!NoPeriodo(f, "conclusao_inicial", "conclusao_final", Texto(c.value("data_conclusao", json())))) continue;
    // An empty filter starts out as met; otherwise at least one item has to meet it. The two flags
    // are independent, so one item may supply the product name and another the reference.
    bool produto = Texto(f.value("n_produto", json())).empty(), referencia = Texto(f.value("referencia", json())).empty();
    for (const json& i : c["itens"]) {
      produto |= Contem(Texto(i["descricao"]), Texto(f["n_produto"]));
      // The reference is not stored in the item and costs a product query, hence the test that
      // stops looking after the first match.
      if (!referencia) referencia |= Contem(Campo(Produto(l, i), "referencia"), Texto(f["referencia"]));
    }
    if (!produto || !referencia) continue;
    r.push_back({{"nomeresumido", h["nomeunidade"]},
                 {"id", c["id"]},
                 {"status", c["status"]},
                 {"total_pendente", h["total_pendente"]},
                 {"total_vendido", h["total_vendido"]},
                 {"cli_nome", h["n_cliente"]},
                 {"vend_nome", h["n_vendedor"]},
                 {"data_emissao", c["data_emissao"]},
                 {"data_conclusao", c.value("data_conclusao", json())},
                 {"dataatualizacao", c.value("dataatualizacao", json())},
                 {"n_operacao", Inteiro(c["tipo_operacao"]) == 2 ? "Reserva" : "Condicional"},
                 {"old_id", c.value("old_id", json(0))},
                 {"n_operador", l.Usuario(Inteiro(c.value("operador_id", json(0))))},
                 {"dias", Dias(Texto(c["data_emissao"]))}});
  }
  return r;
}

// A product without a price in that table gives 0, and BuscarItem then adds or offers it at that
// value.
double Preco(TCondicionaisLoja& l, int64_t produto, int64_t tabela) {
  auto p = l.Linhas(
      "SELECT valor FROM produtos_preco_venda WHERE CAST(produto_id AS INTEGER) = ? AND CAST(tabela_id AS INTEGER) = ?",
      {produto, tabela});
  return p.empty() ? 0.0 : Numero(p[0]["valor"]);
}

// Compares against the ASCII range directly, which also works for bytes that are negative as char.
// An empty text is no number.
bool SoDigitos(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Adds one item by code, but may first answer with a question and leave the record as it was:
// several matches return a list to choose from, and a product without stock asks for confirmation.
// The caller must already have checked that c is open.
TRespostaCondicional BuscarItem(TCondicionaisLoja& l, json& c, const TPedidoCondicional& pedido) {
  const std::string codigo = Aparar(pedido.p.at("codigo"));
  const std::string grade = pedido.p.count("grade") ? Aparar(pedido.p.at("grade")) : "";
  // Up to 8 digits are also tried as a product id, which stoll can always hold. A 13-digit bar
  // code is not tried that way: its id becomes -1, and the match is left to the code columns.
  int64_t id = SoDigitos(codigo) && codigo.size() < 9 ? std::stoll(codigo) : -1;
  auto linhas = l.Linhas(
      "SELECT * FROM produtos WHERE ativo = 'true' AND (CAST(id AS INTEGER) = ? OR gtin = ? OR gtin_grade = ?"
      " OR gtin_interno = ?) ORDER BY CAST(id AS INTEGER), CAST(gradeamento_id AS INTEGER)",
      {id, codigo, codigo, codigo});
  // The variant chosen by the client narrows the rows; this is how a repeated request settles a
  // list of candidates.
  if (!grade.empty())
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(),
                                [&](const json& p) { return Texto(p.value("gradeamento_id", json())) != grade; }),
                 linhas.end());
  if (linhas.empty()) return Falha(404, "Produto não localizado: " + codigo);
  int64_t tabela = Inteiro(c["tabela_preco_id"]);
  // Nothing is added here. The fixed ORDER BY above keeps the candidates in the same order from
  // one request to the next.
  if (linhas.size() > 1) {
    json candidatos = json::array();
    for (const json& p : linhas) {
      auto marca = l.Linha("produtos_marcas", Inteiro(p.value("marca_id", json())));
      candidatos.push_back({{"produto_id", p["id"]},
                            {"descricao", p["descricao"]},
                            {"grade_id", Inteiro(p.value("gradeamento_id", json()))},
                            {"n_marca", Campo(marca, "descricao")},
                            {"referencia", p.value("referencia", json(""))},
                            {"saldo_gerencial", Numero(p.value("saldo_disponivel", json()))},
                            {"valor", Preco(l, Inteiro(p["id"]), tabela)}});
    }
    return {200, {{"resultado", candidatos}}};
  }
  const json& p = linhas[0];
  // 203 carries a question and not an error: the client repeats the request with reenviar "true"
  // to add the product in spite of the stock. This applies once a single row is left.
  if (Numero(p.value("saldo_disponivel", json())) <= 0 && Minusculas(Aparar(pedido.reenviar)) != "true")
    return {203, {{"resultado", {{"msg", "Produto " + Texto(p["descricao"]) + " sem saldo em estoque. Incluir assim mesmo?"}}}}};
  std::string agora = AgoraIso();
  // Each call adds a separate item of quantity 1, even for a product already listed. The price is
  // copied now, so later changes to the price table do not reach this conditional.
  c["itens"].push_back({{"id", l.ProximoItem()},
                        {"produto_id", p["id"]},
                        {"gradeamento_id", Inteiro(p.value("gradeamento_id", json()))},
                        {"descricao", p["descricao"]},
                        {"quantidade", 1},
                        {"valor_final", Preco(l, Inteiro(p["id"]), tabela)},
                        {"status", "pendente"},
                        {"data_inclusao", TCondicionaisLoja::ParaDataItem(agora)}});
  c["dataatualizacao"] = agora;
  l.Gravar(c);
  return {200, {{"resultado", Registro(l, c)}}};
}

// Any other status, such as "faturado" or "cancelado", closes the conditional to changes.
bool Aberto(const json& c) {
  std::string s = Texto(c["status"]);
  return s == "pendente" || s == "andamento";
}

TRespostaCondicional Criar(TCondicionaisLoja& l, const json& corpo, int64_t usuarioId) {
  if (!corpo.is_object()) return Falha(400, "Corpo inválido: esperado um objeto JSON");
  int64_t tipo = Inteiro(corpo.value("tipo_operacao", json()));
  if (tipo != 1 && tipo != 2) return Falha(422, "Tipo de operação inválido");
  // The customer has to exist as a row in pessoas, not merely be given.
  if (!l.Linha("pessoas", Inteiro(corpo.value("cliente_id", json()))))
    return Falha(422, "Cliente não informado ou inexistente");
  if (Inteiro(corpo.value("canal_venda_id", json())) <= 0) return Falha(422, "Canal de vendas não informado");
  // The customer and the sales channel can be read with [] because the tests above required them;
  // the optional ids go through value, since [] on a const object needs the key to be there.
  // data_conclusao starts as null and itens as an empty array, so the readers of the record find
  // both.
  json c = {{"id", l.ProximoId()},
            {"tipo_operacao", tipo},
            {"cliente_id", Inteiro(corpo["cliente_id"])},
            {"vendedor_id", Inteiro(corpo.value("vendedor_id", json()))},
            {"empresa_id", Inteiro(corpo.value("empresa_id", json()))},
            {"tabela_preco_id", Inteiro(corpo.value("tabela_preco_id", json()))},
            {"canal_venda_id", Inteiro(corpo["canal_venda_id"])},
            {"estoque_id", Inteiro(corpo.value("estoque_id", json()))},
            {"operador_id", usuarioId},
            {"status", "pendente"},
            {"observacao", ""},
            {"old_id", 0},
            {"data_emissao", AgoraIso()},
            {"data_conclusao", json()},
            {"itens", json::array()}};
  c["dataatualizacao"] = c["data_emissao"];
  l.Gravar(c);
  return {200, {{"msg", "Condicional criada"}, {"resultado", Registro(l, c)}}};
}

TRespostaCondicional Devolver(TCondicionaisLoja& l, const json& corpo) {
  if (!corpo.is_object()) return Falha(400, "Corpo inválido: esperado um objeto JSON");
  auto c = l.Ler(Inteiro(corpo.value("condicional_id", json())));
  if (!c) return Falha(404, "Condicional não encontrada");
  if (!Aberto(*c)) return Falha(422, "Condicional " + Texto((*c)["id"]) + " está " + Texto((*c)["status"]));
  json itens = corpo.value("itens", json());
  if (!itens.is_array()) return Falha(400, "Itens não informados");
  // Taken once, so that the items returned together and the conditional share the same moment.
  std::string agora = AgoraIso();
  // Counts the items that really changed. With ids 4, 4 and 9, where 4 is pending and 9 already
  // sold, the first 4 is returned, the second no longer finds it pending and 9 is passed over, so
  // n is 1. The answer is 200 even when n is 0.
  int n = 0;
  for (const json& d : itens)
    for (json& i : (*c)["itens"])
      if (Inteiro(i["id"]) == Inteiro(d.value("id", json())) && Texto(i["status"]) == "pendente") {
        i["status"] = "devolvido";
        i["data_estorno"] = TCondicionaisLoja::ParaDataItem(agora);
        ++n;
      }
  // Returning the last pending item can conclude the conditional, if another item had been sold
  // before.
  TCondicionaisLoja::AtualizarStatus(*c, agora);
  l.Gravar(*c);
  return {200, {{"msg", std::to_string(n) + " item(ns) devolvido(s)"}}};
}

}  // namespace

TRespostaCondicional AtenderCondicional(TLoja& loja, const std::string& pastaDados, const TPedidoCondicional& pedido) {
  TCondicionaisLoja l(loja, pastaDados);
  const std::string& rota = pedido.rota;
  // An absent body reads as an empty object, so a listing without filters works. Malformed text
  // gives a discarded value instead of throwing, and the routes that need a body refuse it with
  // their is_object test.
  json corpo = json::parse(pedido.corpo.empty() ? "{}" : pedido.corpo, nullptr, false);

  if (rota == "condicional/listar") {
    if (!corpo.is_object()) return Falha(400, "Filtro inválido: JSON mal formado");
    return {200, {{"resultado", Listar(l, corpo)}}};
  }
  // These two must stay above the id check: pedido.p.at throws when the route has no "id" entry.
  if (rota == "condicional/criar") return Criar(l, corpo, pedido.usuarioId);
  if (rota == "condicional/devolve") return Devolver(l, corpo);

  int64_t id = 0;
  // IdDigitos fills id on success; a text it rejects gets the same 404 as an unknown conditional.
  if (!IdDigitos(pedido.p.at("id"), id)) return Falha(404, "Condicional não encontrada: " + pedido.p.at("id"));
  auto c = l.Ler(id);
  if (!c) return Falha(404, "Condicional não encontrada: " + pedido.p.at("id"));

  if (rota == "condicional/report/{id}") return {200, Recibo(l, *c)};
  // The method is part of the name here because GET, PUT and DELETE share one path.
  if (rota == "GET condicional/{id}") return {200, {{"resultado", Registro(l, *c)}}};
  if (rota == "condicional/{id}/itensfaturar") {
    json itens = json::array();
    // Sold and returned items are left out, so that an item is not offered for invoicing twice.
    for (const json& i : (*c)["itens"])
      if (Texto(i["status"]) == "pendente") itens.push_back(ItemFaturar(l, *c, i));
    return {200, {{"resultado", itens}}};
  }
  // The reads above work in any status. Everything below alters the record, the product search
  // included, as it adds an item; a new route that changes data belongs after this line.
  if (!Aberto(*c)) return Falha(422, "Condicional " + std::to_string(id) + " está " + Texto((*c)["status"]));

  if (rota == "PUT condicional/{id}") {
    if (!corpo.is_object()) return Falha(400, "Corpo inválido: esperado um objeto JSON");
    (*c)["observacao"] = Texto(corpo.value("observacao", json()));
    (*c)["dataatualizacao"] = AgoraIso();
    l.Gravar(*c);
    return {200, {{"msg", "Observação gravada"}}};
  }
  // Cancelling keeps the record and its items and changes the status, so the conditional can still
  // be listed and printed.
  if (rota == "DELETE condicional/{id}") {
    (*c)["status"] = "cancelado";
    (*c)["motivo_cancelamento"] = pedido.motivo;
    (*c)["dataatualizacao"] = AgoraIso();
    l.Gravar(*c);
    return {200, {{"msg", "Condicional cancelada"}}};
  }
  // Takes the item out of the record for good, whereas Devolver keeps it under "devolvido" with a
  // date. Sold and returned items are not removed, which preserves their history.
  if (rota == "condicional/{id}/item/{item}") {
    // A reference into the record, so that the erase below shows in what Gravar writes.
    json& itens = (*c)["itens"];
    for (size_t k = 0; k < itens.size(); ++k)
      if (Texto(itens[k]["id"]) == Aparar(pedido.p.at("item")) && Texto(itens[k]["status"]) == "pendente") {
        // erase shifts the items after k; the loop does not go on, because the block returns right
        // after saving.
        itens.erase(k);
        (*c)["dataatualizacao"] = AgoraIso();
        l.Gravar(*c);
        return {200, {{"msg", "Item removido"}, {"resultado", Registro(l, *c)}}};
      }
    return Falha(404, "Item não encontrado na condicional: " + pedido.p.at("item"));
  }
  // Reached by any route name not matched above, and pedido.p must then hold "codigo".
  return BuscarItem(l, *c, pedido);
}

}  // namespace devserver
