// The synchronisation seen from the server's side: table definitions, the
// first-load script, packages with their confirmation, and the queue
// upload whose tills and customers come back in the next package.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <set>

#include "servidor_teste.h"
#include "sqlconector.h"

using devserver::json;

namespace {

class Sincronizacao : public TServidorTeste {
 protected:
  // Fetches the definitions of all tables with the login headers; no token is needed yet. EXPECT
  // is used because ASSERT cannot stand in a function that returns a value.
  json Definicoes() {
    auto r = Cli().Get("/api/pdv/general/pdv/table/all-ddl/", CabecalhosLogin());
    EXPECT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    return json::parse(r->body);
  }

  // First load and its confirmation: afterwards the terminal gets packages.
  void PrimeiraSincronizacao(const devserver::TTerminal& pdv, const std::string& jwt) {
    int status = 0;
    Baixar(pdv, jwt, status);
    ASSERT_EQ(status, 200);
    // The word "first" takes the place of a protocol and confirms the initial load, which has
    // none. Until that is done the server repeats the load script instead of sending packages. A
    // failed ASSERT here leaves only this helper, and the test goes on.
    ASSERT_EQ(Confirmar(pdv, jwt, "first"), 200);
  }

  // Downloads the next package and parses it only on 200. With 204, nothing new, the caller gets a
  // null json and must look at status before reading any table.
  json Pacote(const devserver::TTerminal& pdv, const std::string& jwt, int& status) {
    std::string texto = Baixar(pdv, jwt, status);
    return status == 200 ? json::parse(texto) : json();
  }

  // Package drained until nothing is new.
  void Esvaziar(const devserver::TTerminal& pdv, const std::string& jwt) {
    int status = 0;
    json p = Pacote(pdv, jwt, status);
    // A 204 has no protocol to confirm. One round is enough, because the package carries what was
    // waiting and the request after its confirmation finds nothing new.
    if (status == 200) {
      ASSERT_EQ(Confirmar(pdv, jwt, p.value("protocolo", "")), 200);
    }
  }

  // Uploads one queue record. The terminal, company and user are named in headers instead of a
  // bearer token; the defaults are a company and a user that the server accepts for both
  // terminals.
  httplib::Result Enviar(const devserver::TTerminal& pdv, const std::string& corpo, const std::string& empresa = "1",
                         const std::string& usuario = "2") {
    return Cli().Post("/api/v1/cadastro/hibrido/send-json",
                      {{"token-pdv", pdv.token}, {"empresa-id", empresa}, {"usuario-id", usuario}}, corpo,
                      "application/json");
  }

  // Returns null when the package brings no rows for that table, which several tests expect. The
  // pointer leads into the package itself, so it and any reference taken from it end when that
  // json is assigned again or destroyed. The name is checked first because reading a missing key
  // of a const json is not allowed.
  static const json* Tabela(const json& pacote, const std::string& nome) {
    const json& r = pacote["resultado"];
    return r.contains(nome) ? &r[nome] : nullptr;
  }
};

// The terminal's way of turning a definition into a table, with the
// columns it adds itself at creation and later, so that a definition that
// repeats one of them (a duplicate column) shows here.
void CriarComoOTerminal(TConectorSQLite& c, const json& definicoes) {
  // These are glued to the end of the column list in the CREATE command, which is why each text
  // starts with a comma.
  const std::map<std::string, std::string> extras = {
      {"vendas", ", finalizado text"},
      {"venda_itens", ", finalizado text"},
      {"financeiro_caixa", ", finalizado text"},
      {"produtos", ", gradeamento_id integer, gtin_grade text, gtin_interno text, descricao_1 text,"
                   " preco_custo_f REAL, preco_custo_g REAL, saldo_disponivel REAL"},
      {"produtos_preco_venda", ", produto_id integer"}};
  // Columns added by ALTER TABLE once the table exists. SQLite refuses a column name that is
  // already there, so a definition that published one of them would fail here.
  const std::map<std::string, std::string> tardias = {
      {"financeiro_caixa", "uuid"},        {"parametros_certificado", "file_name"}, {"financeiro_baixa_itens", "venda_id"},
      {"financeiro_baixa", "venda_id"},    {"financeiro_liquidacao", "venda_id"}};
  // The terminal has this table before it asks for any definition, so the published columns are
  // added to it one at a time instead of creating it.
  c.Executar("CREATE TABLE zub_pdv (token_remoto text, apelido text, primeira_sinc text, id integer)");
  for (const auto& t : definicoes) {
    std::string nome = t["item"];
    std::string sql;
    for (const auto& col : t["ddl"]) {
      std::string tipo = devserver::Minusculas(devserver::Aparar(col["data_type"].get<std::string>()));
      // Anything other than integer and numeric becomes TEXT, booleans and dates included. For
      // example " Numeric" is trimmed and lowered to "numeric" and gives REAL.
      std::string mapa = tipo == "integer" ? "INTEGER" : tipo == "numeric" ? "REAL" : "TEXT";
      std::string coluna = col["column_name"];
      if (nome == "zub_pdv") {
        // These four are in the CREATE above, and adding them again would be a duplicate column.
        if (coluna != "token_remoto" && coluna != "apelido" && coluna != "primeira_sinc" && coluna != "id")
          c.Executar("ALTER TABLE zub_pdv ADD " + coluna + " " + mapa);
        continue;
      }
      // The local key becomes "hibrido_id INTEGER PRIMARY KEY AUTOINCREMENT". SQLite accepts
      // AUTOINCREMENT only on an INTEGER primary key, so the definition has to publish hibrido_id
      // as integer; DefinicoesNoFormatoDoTerminal checks that for each table but zub_pdv.
      sql += (sql.empty() ? "" : ", ") + coluna + " " + mapa +
             (devserver::Minusculas(coluna) == "hibrido_id" ? " PRIMARY KEY AUTOINCREMENT" : "");
    }
    if (nome == "zub_pdv") continue;
    auto e = extras.find(nome);
    c.Executar("CREATE TABLE " + nome + " (" + sql + (e == extras.end() ? "" : e->second) + ")");
    auto l = tardias.find(nome);
    if (l != tardias.end()) c.Executar("ALTER TABLE " + nome + " ADD " + l->second + " text");
  }
}

// Returns the first column of the first row as text, and an empty text for no row or NULL. A query
// that cannot be prepared gives "ERRO: " and SQLite's message, so a failed comparison shows the
// reason.
std::string Valor(TConectorSQLite& c, const std::string& sql) {
  // Held to the end, so that no other user of the connection comes between the statement and the
  // reading of its result or error message.
  auto trava = c.Travar();
  sqlite3_stmt* st = nullptr;
  std::string r;
  if (sqlite3_prepare_v2(c.Handle(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
    r = std::string("ERRO: ") + sqlite3_errmsg(c.Handle());
  } else if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0)) {
    // Copied before the finalize below, which frees the memory behind this pointer.
    r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  }
  // With a statement that failed to prepare, st is still null, and SQLite takes that as nothing to
  // do.
  sqlite3_finalize(st);
  return r;
}

TEST_F(Sincronizacao, DefinicoesNoFormatoDoTerminal) {
  json todas = Definicoes();
  ASSERT_TRUE(todas.is_array());
  std::map<std::string, std::map<std::string, std::string>> tabelas;
  for (const auto& t : todas) {
    ASSERT_TRUE(t["item"].is_string());
    ASSERT_TRUE(t["ddl"].is_array());
    auto& colunas = tabelas[t["item"]];
    for (const auto& c : t["ddl"]) {
      std::string tipo = c["data_type"];
      EXPECT_TRUE(tipo == "integer" || tipo == "numeric" || tipo == "text") << tipo;
      // emplace reports false when the name is already in the map, which is how a column listed
      // twice is caught; the terminal could not create such a table.
      EXPECT_TRUE(colunas.emplace(c["column_name"].get<std::string>(), tipo).second)
          << "coluna repetida " << c["column_name"] << " em " << t["item"];
    }
  }
  // Every table of the terminal's data dictionary is published.
  for (const char* t :
       {"zub_pdv", "empresa", "parametros_venda", "parametros_devolucao", "parametros_geral", "parametros_fiscal",
        "parametros_certificado", "parametros_produto", "moeda", "serie_fiscal", "modelo_documento", "coi",
        "canais_vendas", "estrategia", "banco", "boletos_configuracao", "bandeira_cartao", "meios_pagamento",
        "prazo_pagamento", "ibge_pais", "lista_ncm", "usuarios", "usuario_schema", "nivel", "nivel_itens", "recurso",
        "recurso_acao", "pessoas", "pessoas_fone", "pessoas_endereco", "produtos", "produtos_preco_venda",
        "tabela_preco", "produtos_marcas", "produtos_grupos", "produtos_colecoes", "produtos_subgrupos",
        "produtos_unidades", "produtos_gradeamento", "produtos_grades", "produtos_grades_itens", "produtos_kits",
        "produtos_kits_tabela", "produtos_imagem", "promocao", "promocao_itens", "promocao_tabelas",
        "promocao_empresas", "regra_ncm", "regra_tributacao", "vendas", "venda_itens", "financeiro",
        "financeiro_baixa", "financeiro_baixa_itens", "financeiro_liquidacao", "financeiro_caixa",
        "financeiro_caixa_venda", "log_hibrido"})
    EXPECT_TRUE(tabelas.count(t)) << t;
  for (const auto& [t, colunas] : tabelas) {
    if (t == "zub_pdv") continue;
    // A missing column is compared as an empty text, so it fails with the table's name instead of
    // an exception from at(). The terminal's table zub_pdv is skipped because it has no
    // hibrido_id.
    EXPECT_EQ(colunas.count("hibrido_id") ? colunas.at("hibrido_id") : "", "integer") << t;
    EXPECT_EQ(colunas.count("id") ? colunas.at("id") : "", "integer") << t;
  }
  // Columns the terminal adds itself are never published.
  for (const char* c : {"gradeamento_id", "gtin_grade", "gtin_interno", "descricao_1", "preco_custo_f",
                        "preco_custo_g", "saldo_disponivel"})
    EXPECT_FALSE(tabelas["produtos"].count(c)) << c;
  EXPECT_FALSE(tabelas["produtos_preco_venda"].count("produto_id"));
  EXPECT_FALSE(tabelas["vendas"].count("finalizado"));
  EXPECT_FALSE(tabelas["parametros_fiscal"].count("regime_id"));
  // The terminal's permission query joins nivel_itens, recurso_acao and recurso, and names url and
  // metodo without a table. If recurso or nivel_itens also had a url column, SQLite would reject
  // the query as ambiguous, so only recurso_acao may publish it.
  EXPECT_FALSE(tabelas["recurso"].count("url"));
  EXPECT_FALSE(tabelas["recurso"].count("metodo"));
  EXPECT_FALSE(tabelas["nivel_itens"].count("url"));
  EXPECT_EQ(tabelas["recurso_acao"]["url"], "text");
  EXPECT_EQ(tabelas["zub_pdv"]["active_checkout"], "text");
  EXPECT_EQ(tabelas["zub_pdv"]["tabela_preco_id"], "integer");
  EXPECT_FALSE(tabelas["zub_pdv"].count("hibrido_id"));
  EXPECT_EQ(tabelas["produtos_preco_venda"]["valor"], "numeric");

  // One table: the array of its columns, the same as in the list.
  auto r = Cli().Get("/api/pdv/general/pdv/table/ddl", [&] {
    auto h = CabecalhosLogin();
    h.emplace("table", "usuarios");
    return h;
  }());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  auto uma = json::parse(r->body);
  for (const auto& t : todas) {
    if (t["item"] == "usuarios") {
      EXPECT_EQ(uma, t["ddl"]);
    }
  }

  auto h = CabecalhosLogin();
  h.emplace("table", "nao_existe");
  // An unknown table is 404 and names the table, a request without the header is 400, and a wrong
  // password is 401 before any definition is sent.
  r = Cli().Get("/api/pdv/general/pdv/table/ddl", h);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(Msg(r), "Tabela não encontrada: nao_existe");
  r = Cli().Get("/api/pdv/general/pdv/table/ddl", CabecalhosLogin());
  EXPECT_EQ(r->status, 400);
  r = Cli().Get("/api/pdv/general/pdv/table/all-ddl", CabecalhosLogin("caixa", "errada"));
  EXPECT_EQ(r->status, 401);
}

TEST_F(Sincronizacao, CargaInicialRodaNumBancoNovo) {
  // Declared before the database so that it is destroyed after it, and the connection is closed
  // while its folder still exists.
  TPastaDoTeste pasta;
  TConectorSQLite banco(pasta.Arquivo("zub.db"));
  CriarComoOTerminal(banco, Definicoes());

  std::string jwt = Jwt(pdv1_);
  int status = 0;
  std::string script = Baixar(pdv1_, jwt, status);
  ASSERT_EQ(status, 200);
  // The script leaves out these two tables; their rows come in the first package after the
  // confirmation, as PacoteConfirmacaoEReenvio checks.
  EXPECT_EQ(script.find("insert into zub_pdv"), std::string::npos);
  EXPECT_EQ(script.find("insert into produtos_imagem"), std::string::npos);
  std::vector<TFalhaScript> falhas;
  EXPECT_TRUE(ExecutarScript(banco, script, &falhas));
  // Lists each failed command with its message, so one run shows all the definitions that do not
  // fit the script.
  for (const auto& f : falhas) ADD_FAILURE() << f.Mensagem << "\n" << f.Comando;

  struct Caso {
    std::string sql;
    std::string esperado;
  };
  // Results are compared as text, and some queries join several values into one. "223" is two
  // decimal places for totals, two for unit prices and three for quantities; "truefalse" is the
  // first permission granted and the second refused.
  const Caso casos[] = {
      {"select count(*) from empresa", "1"},
      // the decimal places and the currency through the company's parameters
      {"select pv.casadecimal_totalizador || pv.casadecimal_unitario || pv.casadecimal_quantidade from empresa e "
       "inner join parametros_venda pv on pv.id = e.parametros_venda_id",
       "223"},
      {"select codigo_balanca from parametros_venda", "2"},
      {"select m.simbolo from empresa e inner join parametros_geral pg on pg.id = e.parametros_geral_id "
       "inner join moeda m on pg.moeda_padrao_id = m.id",
       "R$"},
      {"select senha from usuarios where trim(lower(usuario)) = 'caixa'", devserver::Md5Hex("caixa123")},
      {"select count(*) from usuarios where chavecartao = '" + devserver::Base64("2002") + "'", "1"},
      // the permission lookup runs as the terminal writes it
      {"select ni.permissao from nivel_itens ni left join recurso_acao ra on ra.id = ni.talmera_recurso_acao_id "
       "left join recurso r on r.id = ra.recurso_id where url = '/vendas/{p}/item/{p}' and metodo = 'delete' "
       "and ni.nivel_id = '3'",
       "true"},
      {"select count(*) from nivel_itens ni left join recurso_acao ra on ra.id = ni.talmera_recurso_acao_id "
       "left join recurso r on r.id = ra.recurso_id where url = '/vendas/{p}' and metodo = 'delete' "
       "and ni.nivel_id = '3'",
       "0"},
      {"select permitir_venda_sem_saldo || permitir_limite_excedido from nivel where id = 3", "truefalse"},
      // only this terminal's series, one per document model
      {"select group_concat(modelo_documento_id) from (select modelo_documento_id from serie_fiscal order by 1)",
       "1,2,3,4"},
      {"select count(*) from serie_fiscal where pdv_id <> 1", "0"},
      // the series is text ("001" keeps its zeros)
      {"select group_concat(distinct typeof(serie)) from serie_fiscal", "text"},
      {"select count(*) from produtos where id = 100", "4"},
      {"select count(distinct gradeamento_id) from produtos where id = 100", "4"},
      {"select count(*) from produtos where tipo_produto = 'K'", "2"},
      {"select count(*) from produtos_kits pk join produtos_kits_tabela pkt on pkt.produto_kit_id = pk.id "
       "where pk.produto_kit_id = 200 and pkt.tabela_id = 1",
       "2"},
      {"select count(*) from produtos_preco_venda where acima_de > 0 and valor_acima > 0", "3"},
      {"select count(*) from lista_ncm where id < 39394", "2"},
      {"select count(*) from lista_ncm where id >= 39394", "8"},
      {"select count(*) from pessoas where colaborador = 'true'", "2"},
      {"select nome from pessoas where id = 1", "Consumidor Final"},
      {"select count(*) from serie_fiscal sf join modelo_documento md on md.id = sf.modelo_documento_id", "4"},
      {"select count(*) from financeiro_caixa", "0"},
      {"select count(*) from zub_pdv", "0"},
      {"select count(*) from prazo_pagamento where crediario = 'true' and qtde_parcela > 1", "1"},
      {"select count(*) from promocao where ativo = 'true' and (fimindeterminado = 'true' or datafim >= '2099-01-01')",
       "2"},
  };
  for (const auto& c : casos) EXPECT_EQ(Valor(banco, c.sql), c.esperado) << c.sql;

  // Booleans travel as the texts 'true' and 'false' only.
  EXPECT_EQ(Valor(banco, "select count(*) from produtos where ativo not in ('true', 'false')"), "0");
  // No row carries a local key of its own.
  EXPECT_EQ(Valor(banco, "select max(hibrido_id) from produtos"), "16");

  // Downloaded again before the confirmation: the load again, unchanged.
  EXPECT_EQ(Baixar(pdv1_, jwt, status), script);
}

TEST_F(Sincronizacao, PacoteConfirmacaoEReenvio) {
  std::string jwt = Jwt(pdv1_);
  // The packages begin only after this confirmation; before it the download would be the load
  // script, which is not JSON.
  PrimeiraSincronizacao(pdv1_, jwt);

  // The first package completes the load: the terminal's own settings and
  // the product pictures, with the address of this server.
  int status = 0;
  json p = Pacote(pdv1_, jwt, status);
  ASSERT_EQ(status, 200);
  std::string protocolo = p.value("protocolo", "");
  EXPECT_FALSE(protocolo.empty());
  ASSERT_NE(Tabela(p, "zub_pdv"), nullptr);
  // A reference into p, so it must be used before p receives the next package.
  const json& pdv = (*Tabela(p, "zub_pdv"))[0];
  EXPECT_EQ(pdv["id"], 1);
  EXPECT_EQ(pdv["active_checkout"], "true");
  EXPECT_EQ(pdv["apelido"], "CAIXA 01");
  EXPECT_FALSE(pdv.contains("token_remoto"));
  EXPECT_FALSE(pdv.contains("primeira_sinc"));
  EXPECT_FALSE(pdv.contains("empresa_id"));  // kept by the server only
  ASSERT_NE(Tabela(p, "produtos_imagem"), nullptr);
  const json& imagem = (*Tabela(p, "produtos_imagem"))[0];
  std::string url = imagem["url"];
  // rfind with position 0 looks only at the start, so this is a test that the address begins with
  // this server's own base.
  ASSERT_EQ(url.rfind(Srv().UrlBase() + "/imagens/", 0), 0u) << url;
  // The client already holds the server's base address, so only the path after it is asked for.
  auto r = Cli().Get(url.substr(Srv().UrlBase().size()));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // A PNG file starts with one byte that is not text and then these three letters.
  EXPECT_EQ(r->body.substr(1, 3), "PNG");
  // registro counts rows over all tables: one zub_pdv row plus the pictures. The equality also
  // shows that the package holds no other rows.
  EXPECT_EQ(p["registro"], int64_t(1 + Tabela(p, "produtos_imagem")->size()));

  // Not confirmed: the same package again.
  EXPECT_EQ(Pacote(pdv1_, jwt, status), p);
  // A wrong protocol confirms nothing: the next download is equal to p, protocol included, so a
  // terminal that failed halfway can ask again.
  EXPECT_EQ(Confirmar(pdv1_, jwt, "protocolo-errado"), 404);
  EXPECT_EQ(Pacote(pdv1_, jwt, status), p);
  EXPECT_EQ(Confirmar(pdv1_, jwt, protocolo), 200);
  Pacote(pdv1_, jwt, status);
  EXPECT_EQ(status, 204);

  // A changed price and a new grade variant for every terminal, a setting
  // for one terminal only.
  Srv().AdicionarLinhas("produtos_preco_venda", json{{"id", 1}, {"produto_id", 1}, {"tabela_id", 1}, {"valor", 26.5}});
  // The variants of one product share id 100 and differ in gradeamento_id, so this is a new row
  // and not a change to an old one. The count for id 100 goes from the 4 of the first load to 5.
  Srv().AdicionarLinhas("produtos", json{{"id", 100},
                                         {"gradeamento_id", 5},
                                         {"descricao", "Camiseta Gola V"},
                                         {"gtin_grade", "7891001001058"},
                                         {"ativo", true}});
  // The last argument limits the row to terminal 2. Terminal 1 therefore gets two records, the
  // price and the variant, and no zub_pdv table.
  Srv().AdicionarLinhas("zub_pdv", json{{"id", 2}, {"requisitar_vendedor", "false"}}, 2);
  p = Pacote(pdv1_, jwt, status);
  ASSERT_EQ(status, 200);
  EXPECT_EQ(p["registro"], 2);
  EXPECT_EQ(Tabela(p, "zub_pdv"), nullptr);
  ASSERT_NE(Tabela(p, "produtos_preco_venda"), nullptr);
  EXPECT_EQ((*Tabela(p, "produtos_preco_venda"))[0]["valor"], 26.5);
  EXPECT_EQ((*Tabela(p, "produtos_preco_venda"))[0]["produto_id"], 1);
  ASSERT_NE(Tabela(p, "produtos"), nullptr);
  EXPECT_EQ((*Tabela(p, "produtos"))[0]["gradeamento_id"], 5);
  // The row was added with a JSON true, and it leaves the server as the text that the terminal
  // stores.
  EXPECT_EQ((*Tabela(p, "produtos"))[0]["ativo"], "true");
  EXPECT_EQ(Srv().Consultar("select count(*) from produtos where id = 100"), "5");
  ASSERT_EQ(Confirmar(pdv1_, jwt, p["protocolo"]), 200);

  // The other terminal, after its own first load, gets its settings row
  // and the change meant for it alone.
  std::string jwt2 = Jwt(pdv2_);
  PrimeiraSincronizacao(pdv2_, jwt2);
  p = Pacote(pdv2_, jwt2, status);
  ASSERT_EQ(status, 200);
  ASSERT_NE(Tabela(p, "zub_pdv"), nullptr);
  // The settings row and the later change arrive as one row: layout comes from the server's own
  // data and requisitar_vendedor from the line added above.
  EXPECT_EQ((*Tabela(p, "zub_pdv"))[0]["layout"], "balcao");
  EXPECT_EQ((*Tabela(p, "zub_pdv"))[0]["requisitar_vendedor"], "false");
}

// Follows uploaded records to both terminals. The till returns only to the one that sent it, while
// the customer goes to both, each with the id given by the server.
TEST_F(Sincronizacao, EnvioDaFilaVoltaNoPacote) {
  std::string jwt = Jwt(pdv1_), jwt2 = Jwt(pdv2_);
  PrimeiraSincronizacao(pdv1_, jwt);
  PrimeiraSincronizacao(pdv2_, jwt2);
  // Both terminals are brought up to date first, so the packages read below hold only what the
  // uploads caused.
  Esvaziar(pdv1_, jwt);
  Esvaziar(pdv2_, jwt2);

  // The till is known by the terminal's own key, hibrido_id 7, and its id is null because the
  // server has not given one yet.
  const std::string caixa =
      R"({"caixa":{"hibrido_id":7,"saldo_abertura":150.5,"data_abertura":"2024-05-02T11:00:00.000Z",)"
      R"("operador_id":2,"pdv_id":1,"empresa_id":1,"status":"A","id":null,"uuid":null,"finalizado":null}})";
  auto r = Enviar(pdv1_, caixa);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  // This code identifies a customer made on the terminal. The person and the phone carry the same
  // one, and a repeated upload is recognised by it.
  const std::string codigooff = "000001020520241100";
  const std::string cliente = R"({"cliente":{"nome":"Beatriz Lima","apelido":"Bia","cpf_cnpj":"","cliente":true,)"
                              R"("codigooff":")" + codigooff + R"(","ativo":true,)"
                              R"("datacriacao":"2024-05-02T11:00:00.000Z","dataatualizacao":"2024-05-02T11:00:00.000Z",)"
                              R"("nascimento_fundacao":"1990-03-04","fones":[{"fone":"11912345678","tipo":"pessoal",)"
                              R"("ativo":true,"contato":"Bia","codigo_pais":"55","codigooff":")" + codigooff + R"("}]}})";
  r = Enviar(pdv1_, cliente);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  r = Enviar(pdv1_, cliente);  // sent again after a lost reply: no second person
  ASSERT_EQ(r->status, 200);
  r = Enviar(pdv1_, R"({"venda":{"hibrido_id":3,"status":"salva","itens":[]}})");
  ASSERT_EQ(r->status, 200);

  int status = 0;
  json p = Pacote(pdv1_, jwt, status);
  ASSERT_EQ(status, 200);
  ASSERT_NE(Tabela(p, "financeiro_caixa"), nullptr);
  const json& till = (*Tabela(p, "financeiro_caixa"))[0];
  // The local key comes back beside the new id, so the terminal can find its own row and learn the
  // server's number for it.
  EXPECT_EQ(till["hibrido_id"], 7);
  EXPECT_EQ(till["pdv_id"], 1);
  EXPECT_EQ(till["status"], "A");
  int64_t idCaixa = till["id"];
  EXPECT_GT(idCaixa, 0);
  EXPECT_FALSE(till.contains("saldo_abertura"));  // the terminal's own figures stay as they are
  ASSERT_NE(Tabela(p, "pessoas"), nullptr);
  // One row, although the customer was uploaded twice.
  ASSERT_EQ(Tabela(p, "pessoas")->size(), 1u);
  const json& pessoa = (*Tabela(p, "pessoas"))[0];
  EXPECT_EQ(pessoa["codigooff"], codigooff);
  EXPECT_EQ(pessoa["cliente"], "true");
  EXPECT_EQ(pessoa["nascimento_fundacao"], "1990-03-04");
  int64_t idPessoa = pessoa["id"];
  EXPECT_GT(idPessoa, 6);
  ASSERT_NE(Tabela(p, "pessoas_fone"), nullptr);
  ASSERT_EQ(Tabela(p, "pessoas_fone")->size(), 1u);
  // The uploaded phone had no person id; the server ties it to the id it gave the customer.
  EXPECT_EQ((*Tabela(p, "pessoas_fone"))[0]["pessoa_id"], idPessoa);
  EXPECT_EQ((*Tabela(p, "pessoas_fone"))[0]["fone"], "11912345678");
  ASSERT_EQ(Confirmar(pdv1_, jwt, p["protocolo"]), 200);

  // The other terminal learns the customer, not the till.
  p = Pacote(pdv2_, jwt2, status);
  ASSERT_EQ(status, 200);
  // The till belongs to the first terminal and must not appear on another one.
  EXPECT_EQ(Tabela(p, "financeiro_caixa"), nullptr);
  ASSERT_NE(Tabela(p, "pessoas"), nullptr);
  EXPECT_EQ((*Tabela(p, "pessoas"))[0]["id"], idPessoa);

  // The closed till keeps its server id and comes back closed.
  r = Enviar(pdv1_, R"({"caixa":{"hibrido_id":7,"id":)" + std::to_string(idCaixa) +
                        R"(,"status":"F","saldo_fechamento":300,"pdv_id":1,"operador_id":2}})");
  ASSERT_EQ(r->status, 200);
  p = Pacote(pdv1_, jwt, status);
  ASSERT_EQ(status, 200);
  ASSERT_NE(Tabela(p, "financeiro_caixa"), nullptr);
  // The second upload names the server id as well as the local key. It updates the same till
  // instead of opening a new one, so the server still counts one row below.
  EXPECT_EQ((*Tabela(p, "financeiro_caixa"))[0]["id"], idCaixa);
  EXPECT_EQ((*Tabela(p, "financeiro_caixa"))[0]["status"], "F");
  EXPECT_EQ(Srv().Consultar("select count(*) from financeiro_caixa"), "1");

  auto registros = Srv().Registros();
  // Each accepted upload is recorded, the repeated one too: till, customer, customer again, sale
  // and closed till. The record therefore has two customer entries while the table has one person.
  ASSERT_EQ(registros.size(), 5u);
  EXPECT_EQ(registros[0].tipo, "caixa");
  EXPECT_EQ(registros[0].idServidor, idCaixa);
  EXPECT_EQ(registros[0].usuarioId, 2);
  EXPECT_EQ(registros[0].pdvId, 1);
  EXPECT_EQ(registros[1].tipo, "cliente");
  // The repeated upload was answered with the id of the person already there.
  EXPECT_EQ(registros[2].idServidor, idPessoa);
  EXPECT_EQ(registros[3].tipo, "venda");
  EXPECT_EQ(registros[3].conteudo["status"], "salva");
  EXPECT_EQ(Srv().Consultar("select count(*) from pessoas where codigooff = '" + codigooff + "'"), "1");
}

// Each case departs from a good request in one respect. A problem with the terminal, company or
// user gives 403, a body that is not one record of a known kind gives 400, and a known record
// without its identification gives 422.
TEST_F(Sincronizacao, EnvioRecusado) {
  struct Caso {
    const char* nome;
    httplib::Headers cabecalhos;
    std::string corpo;
    int status;
    const char* msg;
  };
  // A valid record, so the 403 cases can be refused only because of their headers.
  const std::string ok = R"({"venda":{"hibrido_id":1}})";
  // Users 99, unknown, and 4, inactive, get the same message, so the reply does not tell them
  // apart.
  const std::vector<Caso> casos = {
      {"sem token-pdv", {{"empresa-id", "1"}, {"usuario-id", "2"}}, ok, 403, "PDV não informado (token-pdv)"},
      {"terminal desconhecido", {{"token-pdv", "x"}, {"empresa-id", "1"}, {"usuario-id", "2"}}, ok, 403,
       "PDV não autorizado"},
      {"outra empresa", {{"token-pdv", pdv1_.token}, {"empresa-id", "9"}, {"usuario-id", "2"}}, ok, 403,
       "Empresa não confere com o PDV (empresa-id)"},
      {"usuário desconhecido", {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "99"}}, ok, 403,
       "Usuário não autorizado (usuario-id)"},
      {"usuário inativo", {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "4"}}, ok, 403,
       "Usuário não autorizado (usuario-id)"},
      {"JSON quebrado", {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}}, "{\"venda\":", 400,
       "Registro inválido: JSON mal formado"},
      {"tipo desconhecido", {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}}, R"({"outro":{}})",
       400, "Tipo de registro desconhecido: outro"},
      {"duas chaves", {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}},
       R"({"venda":{},"caixa":{}})", 400, "Registro inválido: esperado um objeto com uma única chave"},
      {"caixa sem chave", {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}},
       R"({"caixa":{"status":"A"}})", 422, "Caixa sem identificação (id ou hibrido_id)"},
      {"cliente sem codigooff", {{"token-pdv", pdv1_.token}, {"empresa-id", "1"}, {"usuario-id", "2"}},
       R"({"cliente":{"nome":"X"}})", 422, "Cliente sem codigooff"},
  };
  for (const auto& c : casos) {
    auto r = Cli().Post("/api/v1/cadastro/hibrido/send-json", c.cabecalhos, c.corpo, "application/json");
    // Stops at the first request without a reply, since the checks below read through the result.
    ASSERT_TRUE(r) << c.nome;
    EXPECT_EQ(r->status, c.status) << c.nome;
    EXPECT_EQ(Msg(r), c.msg) << c.nome;
  }
  // Refused uploads must leave no trace, neither in the record nor as a till row from the case
  // without a key.
  EXPECT_TRUE(Srv().Registros().empty());
  EXPECT_EQ(Srv().Consultar("select count(*) from financeiro_caixa"), "0");
}

}  // namespace
