// The conditional-sale client against the stand-in back end: the list's
// filter body, the item search with its question and its grade segment,
// removal and give-back with their reasons and failures, saving and the
// receipt's bytes.
#include <gtest/gtest.h>

#include "caixa_fixture.h"
#include "controller.condicional.h"
#include "dialogos.h"
#include "escpos_decodificador.h"
#include "formatacao.h"
#include "model.condicional.telas.h"
#include "relogio.h"

using devserver::json;

namespace {

class Condicional : public TCaixaTeste {
 protected:
  // Gives the body of the last request on a route, or a null value when none arrived. Parsing does
  // not throw, so a malformed body shows up as a failed comparison and not as an exception. Keys
  // keep the order in which they were sent, so dump() can be compared as text.
  json UltimoCorpo(const std::string& rota) {
    auto r = servidor->Recebidas(rota);
    return r.empty() ? json() : json::parse(r.back().corpo, nullptr, false);
  }
  // The order of the rows is kept, so comparing ids also checks the sorting.
  std::vector<int64_t> Ids(TJsonArray linhas) {
    std::vector<int64_t> r;
    for (int i = 0; i < linhas.Count(); ++i) r.push_back(linhas.O(i).I("id"));
    return r;
  }
  // A 203 is how the server asks a question before it accepts an item: the text is in
  // resultado.msg. With vezes at 1 the resend reaches the real handler; with -1 the resend meets
  // the question as well.
  void Responder203(const std::string& rota, int vezes) {
    devserver::TFalha f;
    f.rota = rota;
    f.status = 203;
    f.corpo = R"({"resultado":{"msg":"Incluir sem saldo?"}})";
    f.vezes = vezes;
    servidor->DefinirFalha(f);
  }
  // Loads the conditional into a fresh object, so a test sees what the server stored and not what
  // the object under test still remembers.
  TJsonObject Conditional(int id) {
    TCondicional c;
    c.Id = id;
    EXPECT_TRUE(c.Carregar(false));
    return c.Dados;
  }
};

// Searches with and without a grade are separate routes, so counting requests on each shows which
// form of the path was used.
const char* const kBusca = "condicional/{id}/item/{codigo}/search";
const char* const kBuscaGrade = "condicional/{id}/item/{codigo}/search/{grade}";

}  // namespace

TEST_F(Condicional, CorpoDaListaNaOrdemDoServidor) {
  // The body is compared as text, so key order and types count. "Pendente" goes out in lower case
  // together with "andamento", while "full" gives an empty status list. A chosen operation type
  // travels as text, ["1"], but "full" as the numbers [2,1]. The company and client keys are left
  // out when no filter applies. The page argument sets length: 1 gives 150, 500 gives 75 and 5
  // gives 999999.
  struct Caso {
    const char* status;
    const char* tipo;
    const char* empresa;
    const char* cliente;
    int pagina;
    const char* esperado;
  } casos[] = {
      {"Pendente", "1", "1", "", 1,
       R"({"nome_cliente":"jo","nome_vendedor":"","tipo_operacao":["1"],"status":["pendente","andamento"],)"
       R"("empresa":["1"],"length":150,"referencia":"","n_produto":""})"},
      {"Cancelado", "full", "full", "2", 500,
       R"({"nome_cliente":"jo","nome_vendedor":"","tipo_operacao":[2,1],"status":["cancelado"],)"
       R"("length":75,"referencia":"","n_produto":"","cliente_id":"2"})"},
      {"full", "2", "full", "", 5,
       R"({"nome_cliente":"jo","nome_vendedor":"","tipo_operacao":["2"],"status":[],)"
       R"("length":999999,"referencia":"","n_produto":""})"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(TCondicional::CorpoListar("jo", "", c.status, c.cliente, c.pagina, "", "", "", "", "", "", c.empresa,
                                        c.tipo)
                  .Stringify(),
              c.esperado)
        << c.status;
  // Dates as typed, sent as the server reads them, each only when given.
  TJsonObject datas =
      TCondicional::CorpoListar("", "", "faturado", "", 0, "", "", "31/01/2024", "01/01/2024", "", "05/02/2024", "1", "1");
  // Within each pair of date arguments the final date comes before the initial one. 05/02/2024 is
  // the last date passed and ends up as emissao_inicial, turned into year-month-day.
  EXPECT_EQ(datas.S("emissao_inicial"), "2024-02-05");
  EXPECT_FALSE(datas.Contem("emissao_final"));
  EXPECT_EQ(datas.S("conclusao_inicial"), "2024-01-01");
  EXPECT_EQ(datas.S("conclusao_final"), "2024-01-31");
  // A date that does not exist throws while the body is being built, before there is anything to
  // send.
  EXPECT_THROW(TCondicional::CorpoListar("", "", "full", "", 0, "", "", "", "", "", "32/13/2024", "1", "1"), EConversao);
}

TEST_F(Condicional, ListaFiltradaPeloServidor) {
  TCondicional c;
  TJsonArray linhas;
  c.Listar(linhas, "pendente", "", 0, "", "", "", "", "", "", "1", "full");
  EXPECT_EQ(Ids(linhas), (std::vector<int64_t>{348, 346, 345}));  // "andamento" comes with "pendente"
  TJsonObject l345 = linhas.O(2);
  EXPECT_EQ(l345.S("cli_nome"), "João da Silva");
  // The pending total adds up the three open items, 107.70 in all; the sold total is kept apart
  // from it.
  EXPECT_DOUBLE_EQ(l345.F("total_pendente"), 39.9 + 39.9 + 27.9);
  EXPECT_DOUBLE_EQ(l345.F("total_vendido"), 25.0);
  EXPECT_EQ(l345.S("n_operacao"), "Condicional");
  EXPECT_EQ(l345.I("dias"), 3);

  // The client's name is taken from the object's field, not from an argument, and matches part of
  // the name.
  c.NomeCliente = "silva";
  c.Listar(linhas, "full", "", 0, "", "", "", "", "", "", "full", "1");
  EXPECT_EQ(Ids(linhas), (std::vector<int64_t>{347, 345}));

  // A date that does not read: the list is emptied and nothing is sent.
  servidor->LimparRecebidas();
  EXPECT_THROW(c.Listar(linhas, "full", "", 0, "", "", "", "", "", "32/13/2024", "full", "1"), EConversao);
  // The list held two rows before this call, so a count of zero shows that it was emptied and not
  // merely left unfilled.
  EXPECT_EQ(linhas.Count(), 0);
  EXPECT_EQ(servidor->Contar("condicional/listar"), 0);

  // A refusal without msg: the numbered text, and an empty list.
  c.Listar(linhas, "full", "", 0, "", "", "", "", "", "", "full", "1");
  // The list is filled again first; otherwise the empty list after the failure would prove
  // nothing.
  ASSERT_EQ(linhas.Count(), 2);
  Falhar("condicional/listar", "", 500, "fora do ar");
  c.Listar(linhas, "full", "", 0, "", "", "", "", "", "", "full", "1");
  EXPECT_EQ(linhas.Count(), 0);
  EXPECT_EQ(dialogos.Ultimo(), "#003 Verifique sua conexão com internet: fora do ar");
}

TEST_F(Condicional, BuscaDeItemComGradeEPergunta) {
  TCondicional c;
  c.Id = 345;
  // Blank grade: no grade segment. The shirt's GTIN matches four variants.
  ASSERT_TRUE(c.AdicionarItem("7891000001004", "   ", false));
  ASSERT_EQ(servidor->Contar(kBusca), 1);
  EXPECT_EQ(servidor->Recebidas(kBusca)[0].caminho, "/api/v1/condicional/345/item/7891000001004/search");
  // The reenviar header tells a first attempt from a resend: it is false until the operator has
  // said yes to the server's question.
  EXPECT_EQ(servidor->Recebidas(kBusca)[0].Cabecalho("reenviar"), "false");
  // Success has two forms. When the code matches several variants, Retorno is an array of
  // candidates and nothing has been added yet; when the item was added, Retorno is the whole
  // conditional as an object, as parsed further down.
  TJsonArray candidatos = TJsonArray::Parse(c.Retorno);
  EXPECT_EQ(candidatos.Count(), 4);
  EXPECT_EQ(candidatos.O(1).I("grade_id"), 2);

  // A grade: its own segment, also on the resend after the question.
  Responder203(kBuscaGrade, 1);
  dialogos.Responder({true});
  ASSERT_TRUE(c.AdicionarItem("100", "2", false));
  auto buscas = servidor->Recebidas(kBuscaGrade);
  ASSERT_EQ(buscas.size(), 2u);
  // Both requests must keep the grade. A resend without it would land on the other route and could
  // bring the candidates back.
  for (const auto& b : buscas) EXPECT_EQ(b.caminho, "/api/v1/condicional/345/item/100/search/2");
  EXPECT_EQ(buscas[1].Cabecalho("reenviar"), "true");
  EXPECT_EQ(dialogos.Registros().back().texto, "Incluir sem saldo?");
  TJsonObject depois = TJsonObject::Parse(c.Retorno);
  // The conditional starts with three items, so four means that the item went in once although two
  // requests were made.
  EXPECT_EQ(depois.A("itens").Count(), 4);

  // A product without stock asks; No: false, nothing added.
  TCondicional d;
  // A new object is used so that Retorno starts empty and a refused question can be seen to leave
  // it so.
  d.Id = 345;
  dialogos.Limpar();
  dialogos.Responder({false});
  EXPECT_FALSE(d.AdicionarItem("4", "", false));
  EXPECT_EQ(d.Retorno, "");
  // Still the four items from the earlier step, read back from the server.
  EXPECT_EQ(Conditional(345).A("itens").Count(), 4);
  // Yes: the resend's answer, the product added.
  dialogos.Responder({true});
  EXPECT_TRUE(d.AdicionarItem("4", "", false));
  TJsonArray itens = TJsonObject::Parse(d.Retorno).A("itens");
  EXPECT_EQ(itens.O(itens.Count() - 1).I("produto_id"), 4);
  // No question came up without a prepared answer, so the dialogs were exactly the ones expected.
  EXPECT_EQ(dialogos.PerguntasSemResposta(), 0);
}

// The resend answered with the question again is no success: no second
// question, false, and Retorno (which would be loaded as the conditional)
// untouched.
TEST_F(Condicional, SegundaPerguntaNaoESucesso) {
  TCondicional c;
  c.Id = 345;
  // A marker value, so that any write to Retorno would be noticed.
  c.Retorno = "anterior";
  Responder203(kBusca, -1);
  // Two answers are prepared although one question is expected. If the code asked again, it would
  // find a yes and send a third request, which the count of 2 below rules out.
  dialogos.Responder({true, true});
  EXPECT_FALSE(c.AdicionarItem("4", "", false));
  EXPECT_EQ(c.Retorno, "anterior");
  EXPECT_EQ(servidor->Contar(kBusca), 2);
  int perguntas = 0;
  // Counts dialogs that are questions or show the question's text, so the error box repeating that
  // text is counted too.
  for (const auto& r : dialogos.Registros()) perguntas += r.tipo == TTipoMensagem::Pergunta || r.texto == "Incluir sem saldo?";
  EXPECT_EQ(perguntas, 2);  // the question once, then its text in the error box
  EXPECT_EQ(dialogos.Registros().back().tipo, TTipoMensagem::Erro);
}

// A typed code goes into the path as one segment whatever it holds.
TEST_F(Condicional, CodigoDigitadoViajaComoUmSegmento) {
  TCondicional c;
  c.Id = 345;
  // Unescaped, the slash would split the code into two path segments and the question mark would
  // start a query string. The request would then miss this route, and the message could not show
  // the code whole.
  EXPECT_FALSE(c.AdicionarItem("A/B?x", "", false));
  auto b = servidor->Recebidas(kBusca);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(dialogos.Ultimo(), "Produto não localizado: A/B?x");
  EXPECT_FALSE(c.AdicionarItem("999", "1/2", false));
  // The grade is escaped in the same way: "1/2" still matches the route with a single grade
  // segment.
  EXPECT_EQ(servidor->Contar(kBuscaGrade), 1);
}

TEST_F(Condicional, RemocaoPedeMotivoDeUmaLinha) {
  TCondicional c;
  c.Id = 345;
  // Cancelling the prompt for the reason cancels the removal itself: no request goes out.
  dialogos.ResponderTexto(std::nullopt);
  EXPECT_FALSE(c.RemoverItem(32));
  EXPECT_EQ(servidor->Contar("condicional/{id}/item/{item}"), 0);
  EXPECT_EQ(dialogos.Textos().back(), "Motivo Removação");

  dialogos.ResponderTexto(std::string("trocou\r\nde ideia"));
  ASSERT_TRUE(c.RemoverItem(32));
  auto r = servidor->Recebidas("condicional/{id}/item/{item}");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].caminho, "/api/v1/condicional/345/item/32");
  // The reason travels in a header, which cannot hold line breaks. The carriage return and the
  // line feed each become a space, hence the two spaces.
  EXPECT_EQ(r[0].Cabecalho("motivo"), "trocou  de ideia");
  EXPECT_EQ(TJsonObject::Parse(c.Retorno).A("itens").Count(), 2);

  // Cancelling the conditional asks its own reason.
  dialogos.ResponderTexto(std::string("desistiu"));
  EXPECT_TRUE(c.Cancelar());
  // Read back from the server, since a true result alone would not show that the status had
  // changed.
  EXPECT_EQ(Conditional(345).S("status"), "cancelado");
}

TEST_F(Condicional, DevolucaoDosMarcados) {
  TCondicional c;
  c.Id = 345;
  TJsonArray linhas = TJsonArray::Parse(
      R"([{"id":32,"devolver":false},{"id":33,"devolver":true},{"id":34,"devolver":"true"}])");
  ASSERT_TRUE(c.Devolver(linhas));
  // Just the ids of the marked lines are sent, not the lines themselves.
  EXPECT_EQ(UltimoCorpo("condicional/devolve").dump(), R"({"condicional_id":345,"itens":[{"id":33},{"id":34}]})");
  TJsonObject d = Conditional(345);
  EXPECT_EQ(d.A("itens").Count(), 1);
  // One item had been given back before; the two from this call make three.
  EXPECT_EQ(d.A("devolvido").Count(), 3);

  // With nothing marked the request is still made, with an empty list, and counts as a success.
  ASSERT_TRUE(c.Devolver(TJsonArray::Parse(R"([{"id":32,"devolver":false}])")));
  EXPECT_EQ(UltimoCorpo("condicional/devolve").dump(), R"({"condicional_id":345,"itens":[]})");

  Falhar("condicional/devolve", "", 502, "Bad Gateway");
  EXPECT_FALSE(c.Devolver(linhas));
  EXPECT_EQ(dialogos.Ultimo(), "#002 Verifique sua conexão com internet: Bad Gateway");
}

TEST_F(Condicional, ObservacaoGravadaEImpressa) {
  std::string porta = banco->Pasta().Arquivo("impressora.prn");
  Sessao->ConfigImpressora.Put("porta", porta).Put("modelo", "1");
  TCondicional c;
  c.Id = 345;
  c.Observacao = "Devolve sexta";
  dialogos.Responder({false});
  // Saving has three steps: the PUT with the note, a request for the report's data, and the
  // printing. A refused PUT ends it before the other two.
  ASSERT_TRUE(c.SalvarObservacao());
  EXPECT_EQ(servidor->Contar("condicional/{id}", "PUT"), 1);
  EXPECT_EQ(UltimoCorpo("condicional/{id}").dump(), R"({"observacao":"Devolve sexta"})");
  auto rel = servidor->Recebidas("condicional/report/{id}");
  ASSERT_EQ(rel.size(), 1u);
  // This header asks for the report as JSON data, from which the receipt is then laid out here.
  EXPECT_EQ(rel[0].Cabecalho("kind-report"), "json");

  // The printer's bytes are decoded into text lines and joined, so the searches below do not
  // depend on control codes.
  std::vector<std::string> linhas = DecodificarEscPos(banco->Pasta().Ler("impressora.prn"));
  std::string tudo;
  for (const auto& l : linhas) tudo += l + "\n";
  // The positions check the order of the sections. The barcode's text is the conditional's number
  // padded to twelve digits.
  size_t titulo = tudo.find("C O N D I C I O N A L"), pendentes = tudo.find("I T E N S   P E N D E N T E S"),
         devolvidos = tudo.find("I T E N S   D E V O L V I D O S"), faturado = tudo.find("I T E N S   F A T U R A D O"),
         barras = tudo.find("000000000345");
  ASSERT_NE(titulo, std::string::npos) << tudo;
  EXPECT_LT(titulo, pendentes);
  EXPECT_LT(pendentes, devolvidos);
  EXPECT_LT(devolvidos, faturado);
  EXPECT_LT(faturado, barras);
  // A missing text gives npos, the largest size_t. For the middle sections that breaks the next
  // comparison, but nothing follows the barcode, so its absence needs a check of its own.
  EXPECT_NE(barras, std::string::npos);
  EXPECT_NE(tudo.find("Devolve sexta"), std::string::npos);
  EXPECT_NE(tudo.find("João da Silva"), std::string::npos);

  // Refused: no receipt.
  std::remove(porta.c_str());
  Falhar("condicional/{id}", "PUT", 422, R"({"msg":"Condicional encerrada"})");
  EXPECT_FALSE(c.SalvarObservacao());
  EXPECT_EQ(dialogos.Ultimo(), "Condicional encerrada");
  // The file was removed before the refused save, so an empty read means that no receipt was
  // printed.
  EXPECT_EQ(banco->Pasta().Ler("impressora.prn"), "");
}

TEST_F(Condicional, ItensAFaturarTrazemOCabecalho) {
  TCondicional c;
  c.Id = 345;
  // Dados receives the header fields together with the items, so the sale can be filled from this
  // one load.
  ASSERT_TRUE(c.CarregarItensFaturar());
  EXPECT_EQ(c.Dados.I("cliente_id"), 2);
  EXPECT_EQ(c.Dados.I("tipo_operacao"), 1);
  EXPECT_EQ(c.Dados.I("canal_venda_id"), 2);
  EXPECT_EQ(c.Dados.I("vendedor_id"), 4);
  TJsonArray itens = c.Dados.A("itens");
  ASSERT_EQ(itens.Count(), 3);
  TJsonObject camisa = itens.O(0);
  // The item's own id in the conditional, 32, comes under condicional_item_id, which keeps the
  // link back to the line being invoiced.
  EXPECT_EQ(camisa.I("condicional_item_id"), 32);
  EXPECT_EQ(camisa.S("gtin_grade"), "7891001001010");
  EXPECT_EQ(camisa.S("codigo_grade"), "000100001");
  EXPECT_EQ(camisa.S("ncm"), "61091000");
  EXPECT_EQ(camisa.S("medida_descricao"), "PC");
  EXPECT_EQ(camisa.I("grade_id"), 1);
  EXPECT_DOUBLE_EQ(camisa.F("valor_unitario"), 39.9);

  // Unknown: the server's message, Dados as it was.
  c.Id = 999;
  EXPECT_FALSE(c.CarregarItensFaturar());
  EXPECT_EQ(dialogos.Ultimo(), "Condicional não encontrada: 999");
  // The earlier three items are still there: a failed load must not leave Dados empty or half
  // replaced.
  EXPECT_EQ(c.Dados.A("itens").Count(), 3);
}

TEST_F(Condicional, CriacaoAbreAEdicao) {
  // The stock location is read from the till's local settings, not from the object. The value 7
  // put here has to come out as estoque_id in the request.
  banco->Executar("alter table zub_pdv add column produtos_armazenamento_id integer; "
                  "update zub_pdv set produtos_armazenamento_id = 7");
  std::string dados;
  // Keeps the data that the editing screen is opened with, which shows both that it opened and
  // what it received.
  dialogos.AoAbrir(kTelaCondicional, [&](const TJsonObject& a) { dados = a.Ler("dados").Stringify(); });
  TCondicional c;
  c.EmpresaId = 1;
  c.ClienteId = 2;
  c.VendedorId = 4;
  c.TipoOperacao = 2;
  c.TabelaPrecoId = 1;
  c.CanalVendaId = 2;
  ASSERT_TRUE(c.Criar());
  json corpo = UltimoCorpo("condicional/criar");
  EXPECT_EQ(corpo.dump(),
            R"({"empresa_id":1,"vendedor_id":4,"cliente_id":2,"tipo_operacao":2,"tabela_preco_id":1,"estoque_id":7,)"
            R"("canal_venda_id":2})");
  TJsonObject criada = TJsonObject::Parse(dados);
  EXPECT_EQ(criada.I("tipo_operacao"), 2);
  EXPECT_EQ(criada.S("status"), "pendente");
  EXPECT_EQ(criada.A("itens").Count(), 0);

  c.CanalVendaId = 0;
  // Cleared so that a value left from the first creation cannot be taken for a second opening of
  // the screen.
  dados.clear();
  // A sales channel of 0 counts as not chosen, so the creation is refused and the screen does not
  // open.
  EXPECT_FALSE(c.Criar());
  EXPECT_EQ(dados, "");
  EXPECT_EQ(dialogos.Ultimo(), "Canal de vendas não informado");
}

// The list report's lines in the list's order, every other one on grey from
// the first; the total sums each value as fixed point to four decimals, so
// values under a ten-thousandth count nothing however many there are.
TEST_F(Condicional, LinhasETotalDoRelatorioDaLista) {
  TJsonArray linhas = TJsonArray::Parse(R"([
    {"id": 348, "data_emissao": "2024-03-05T15:00:00.000Z", "cli_nome": "Ana", "vend_nome": "Rui",
     "nomeresumido": "Matriz Centro", "status": "andamento", "total_pendente": 12.3456},
    {"id": 7, "data_emissao": null, "cli_nome": "Bia", "status": "pendente", "total_pendente": 0.00004},
    {"id": 9, "total_pendente": 0.00004}, {"id": 10, "total_pendente": 0.00004},
    {"id": 11, "total_pendente": 0.1}, {"id": 12, "total_pendente": 0.1}, {"id": 13, "total_pendente": 0.1}])");
  const std::string mascara = Sessao->GetMascaraTotalizador(true);
  // The moment is passed in, so the footer's date and time are fixed and can be compared exactly.
  TListaCondicionais r = MontarListaCondicionais(linhas, EncodeDate(2024, 3, 6) + EncodeTime(9, 5, 0));
  ASSERT_EQ(r.Linhas.size(), 7u);
  const TLinhaListaCondicional& a = r.Linhas[0];
  EXPECT_EQ(std::vector<std::string>({a.Emissao, a.Documento, a.Cliente, a.Vendedor, a.Unidade, a.Status, a.Valor}),
            std::vector<std::string>({"05/03/2024", "348", "Ana", "Rui", "Matriz Centro", "andamento",
                                      FormatFloat(mascara, 12.3456)}));
  // A null issue date gives an empty cell and the row stays in the report.
  EXPECT_EQ(r.Linhas[1].Emissao, "");
  EXPECT_EQ(r.Linhas[1].Documento, "7");
  for (size_t i = 0; i < r.Linhas.size(); ++i) EXPECT_EQ(r.Linhas[i].Fundo, i % 2 == 0 ? 0xE6E6E6u : 0xFFFFFFu) << i;
  // In ten-thousandths, 12.3456 is 123456 and each 0.1 is 1000. Each 0.00004 is 0.4 of a unit and
  // becomes 0 before adding; summed first, the three would make 1.2 units and raise the total by
  // one.
  EXPECT_EQ(r.TotalPendente, 123456 + 3 * 1000);
  EXPECT_EQ(r.Total, FormatFloat(mascara, 12.6456));
  EXPECT_EQ(r.Usuario, "usuario : Maria Operadora 06/03/2024 09:05");
  EXPECT_EQ(r.Credito, "www.talmera.com.br");

  TListaCondicionais vazia = MontarListaCondicionais(TJsonArray(), Now());
  EXPECT_TRUE(vazia.Linhas.empty());
  // An empty list still shows a formatted zero as its total, not a blank.
  EXPECT_EQ(vazia.Total, FormatFloat(mascara, 0));
}
