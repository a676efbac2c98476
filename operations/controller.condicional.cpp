/*
 * Turns a screen's actions on one conditional sale into HTTP requests and acts on the replies.
 * Operations build a path and, where needed, a JSON body from the object's fields, then hand both
 * to Requisitar, which runs the request directly or through Remoto and returns a plain result. A
 * failed result becomes an error box; a good one is read from the reply's resultado into Dados,
 * Retorno or the caller's array. Operations on an existing conditional put Id in the path or body,
 * so it must be set first. Some chain into others: saving the observation prints, and creating
 * opens the editing screen.
 */
#include "controller.condicional.h"

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "funcoes.servidor.h"
#include "model.request.http.h"
#include "report.escpos.condicional.h"
#include "talmera_pdv.sessao.h"
#include "wcursos.h"

namespace {

const char* const kRecurso = "condicional";

// The reply's msg; else the reply text (with the numbered prefix when
// given); a request that got no reply at all says so.
std::string MensagemFalha(const TCondicional::TResposta& r, const std::string& prefixo = "") {
  std::string msg = Trim(r.Retorno.Ler("msg").AsString());
  if (!msg.empty()) return msg;
  // Status 0 with no text is what marks a missing reply. A 500 with an empty body keeps its empty
  // text, so just the prefix is shown.
  std::string texto = r.Texto.empty() && r.Status == 0 ? "sem resposta do servidor" : r.Texto;
  return prefixo + texto;
}

void MostrarFalha(const TCondicional::TResposta& r, const std::string& prefixo = "") {
  dialogos().Erro(MensagemFalha(r, prefixo));
}

// A resultado that is missing or of another type becomes an empty object, so callers can read keys
// without testing the type.
TJsonObject Resultado(const TCondicional::TResposta& r) {
  TJsonValor v = r.Retorno.Ler("resultado");
  return v.IsObject() ? v.AsObject() : TJsonObject();
}

// "dd/mm/yyyy" as typed, sent as "yyyy-mm-dd".
std::string DataFiltro(const std::string& texto) {
  // For example "05/03/2024" becomes "2024-03-05"; text that does not parse raises instead of
  // being dropped from the filter.
  TDateTime d;
  if (!TryStrToDate(Trim(texto), d)) throw EConversao("'" + texto + "' não é uma data válida");
  return FormatDateTime("yyyy-mm-dd", d);
}

// A reason travels as a header: one line.
std::string UmaLinha(std::string texto) {
  // Each break character becomes one space, so "a\r\nb" keeps two spaces inside, while breaks at
  // the ends are trimmed away.
  for (char& c : texto)
    if (c == '\r' || c == '\n') c = ' ';
  return Trim(texto);
}

}  // namespace

TCondicional::TCondicional() = default;
TCondicional::~TCondicional() = default;

TCondicional::TResposta TCondicional::Requisitar(const std::string& metodo, const std::string& caminho,
                                                 const std::string& corpo,
                                                 const std::vector<std::pair<std::string, std::string>>& cabecalhos) {
  // The work below writes into x by reference, so Remoto must not return before the work has
  // finished: x is read and leaves scope right after.
  TResposta x;
  auto trabalho = [&] {
    TRequisicao r;
    r.UrlBase = GetURLBase(0);
    r.Endpoint = kRecurso;
    r.Complemento = caminho;
    r.Metodo = metodo;
    for (const auto& [campo, valor] : cabecalhos) r.AdicionarHeader(campo, valor);
    // Operations without a body pass an empty text, and the request's Corpo is then left
    // untouched.
    if (!corpo.empty()) r.Corpo = corpo;
    r.Token = ObterTokenJWT();
    // The request object dies with the lambda, so everything the callers need is copied into x
    // here.
    x.Ok = r.Executar();
    x.Status = r.Status;
    x.Texto = r.Resposta.Text();
    x.Retorno = r.Retorno;
  };
  if (Remoto)
    Remoto(trabalho);
  else
    trabalho();
  return x;
}

TJsonObject TCondicional::CorpoListar(const std::string& nomeCliente, const std::string& nomeVendedor,
                                      const std::string& status, const std::string& clienteId, int opcaoPagina,
                                      const std::string& referencia, const std::string& nProduto,
                                      const std::string& conclusaoFinal, const std::string& conclusaoInicial,
                                      const std::string& emissaoFinal, const std::string& emissaoInicial,
                                      const std::string& empresa, const std::string& tipo) {
  TJsonObject corpo;
  corpo.Put("nome_cliente", nomeCliente);
  corpo.Put("nome_vendedor", nomeVendedor);
  // The array stays part of corpo: what is added to tipos below ends up in the body.
  TJsonArray tipos = corpo.A("tipo_operacao");
  // "full" sends both operation types as the numbers 2 and 1; any other value goes in as the text
  // received.
  if (tipo != "full") {
    tipos.Add(tipo);
  } else {
    tipos.Add(int64_t(2));
    tipos.Add(int64_t(1));
  }
  TJsonArray estados = corpo.A("status");
  if (status != "full") {
    // "Pendente" becomes ["pendente", "andamento"], so conditionals in progress are listed with
    // the pending ones; other statuses go alone, in lower case.
    std::string s = LowerCase(status);
    estados.Add(s);
    if (s == "pendente") estados.Add(std::string("andamento"));
  }
  // With "full" the empresa key is not created at all.
  if (empresa != "full") corpo.A("empresa").Add(empresa);
  const std::pair<const char*, const std::string*> datas[] = {{"emissao_inicial", &emissaoInicial},
                                                              {"emissao_final", &emissaoFinal},
                                                              {"conclusao_inicial", &conclusaoInicial},
                                                              {"conclusao_final", &conclusaoFinal}};
  // An empty date leaves its key out, whereas the name, referencia and n_produto filters are sent
  // even when empty.
  for (const auto& [chave, texto] : datas)
    if (!texto->empty()) corpo.Put(chave, DataFiltro(*texto));
  corpo.Put("length", int64_t(TamanhoPaginaPorOpcao(opcaoPagina)));
  corpo.Put("referencia", referencia);
  corpo.Put("n_produto", nProduto);
  if (!clienteId.empty()) corpo.Put("cliente_id", clienteId);
  return corpo;
}

void TCondicional::Listar(TJsonArray& dados, const std::string& status, const std::string& clienteId,
                          int opcaoPagina, const std::string& referencia, const std::string& nProduto,
                          const std::string& conclusaoFinal, const std::string& conclusaoInicial,
                          const std::string& emissaoFinal, const std::string& emissaoInicial,
                          const std::string& empresa, const std::string& tipo) {
  // Emptied before the dates are converted and the request is sent, so neither kind of failure
  // leaves rows of an earlier search.
  dados = TJsonArray();
  TJsonObject corpo = CorpoListar(NomeCliente, NomeVendedor, status, clienteId, opcaoPagina, referencia, nProduto,
                                  conclusaoFinal, conclusaoInicial, emissaoFinal, emissaoInicial, empresa, tipo);
  TCursorEspera cursor;
  TResposta r = Requisitar("post", "listar", corpo.Stringify());
  if (!r.Ok) {
    MostrarFalha(r, "#003 Verifique sua conexão com internet: ");
    return;
  }
  TJsonValor v = r.Retorno.Ler("resultado");
  // A successful reply whose resultado is not an array gives an empty list and no message.
  if (v.IsArray()) dados = v.AsArray();
}

bool TCondicional::AbrirEdicao(TJsonObject resultado) {
  return dialogos().AbrirModal(kTelaCondicional, TJsonObject().Put("dados", resultado));
}

bool TCondicional::Criar() {
  TJsonObject corpo;
  corpo.Put("empresa_id", EmpresaId);
  corpo.Put("vendedor_id", VendedorId);
  corpo.Put("cliente_id", ClienteId);
  corpo.Put("tipo_operacao", TipoOperacao);
  corpo.Put("tabela_preco_id", TabelaPrecoId);
  // The stock comes from the session, unlike the other values, which the caller sets on this
  // object.
  corpo.Put("estoque_id", Sessao->GetArmazenamentoId());
  corpo.Put("canal_venda_id", CanalVendaId);
  TResposta r;
  {
    // The inner block ends the cursor's life before a failure box or the editing screen opens.
    TCursorEspera cursor;
    r = Requisitar("post", "criar", corpo.Stringify());
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  // The screen's result is ignored because the conditional already exists on the server. Id is not
  // changed here; the new record is handed over through resultado.
  AbrirEdicao(Resultado(r));
  return true;
}

bool TCondicional::Carregar(bool exibir) {
  TResposta r;
  {
    TCursorEspera cursor;
    r = Requisitar("get", std::to_string(Id) + "/", "");
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  // Replaced only after a good reply, so a failed load keeps what was read before.
  Dados = Resultado(r);
  if (exibir) AbrirEdicao(Dados);
  return true;
}

bool TCondicional::CarregarItensFaturar() {
  TResposta r;
  {
    TCursorEspera cursor;
    r = Requisitar("get", std::to_string(Id) + "/itensfaturar/", "");
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  TJsonValor v = r.Retorno.Ler("resultado");
  TJsonArray itens = v.IsArray() ? v.AsArray() : TJsonArray();
  // Dados is rebuilt from scratch and holds the items and four header keys, not the full
  // conditional that Carregar leaves there.
  Dados = TJsonObject();
  Dados.Put("itens", itens);
  // With no items an empty object stands in for the first row, so the header keys are still put.
  TJsonObject primeiro = itens.Count() > 0 ? itens.O(0) : TJsonObject();
  for (const char* chave : {"cliente_id", "tipo_operacao", "canal_venda_id", "vendedor_id"})
    Dados.Put(chave, primeiro.Ler(chave).AsInteger());
  return true;
}

bool TCondicional::AdicionarItem(const std::string& codigo, const std::string& grade, bool reenviar) {
  // Code and grade are encoded as single path segments. With Id 12, code 789 and grade M the path
  // is "12/item/789/search/M"; a blank grade drops the last part.
  std::string caminho = std::to_string(Id) + "/item/" + CodificarSegmento(codigo) + "/search";
  if (!Trim(grade).empty()) caminho += "/" + CodificarSegmento(Trim(grade));
  TResposta r;
  {
    TCursorEspera cursor;
    r = Requisitar("post", caminho, "", {{"reenviar", reenviar ? "true" : "false"}});
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  // Tested after Ok because the question arrives as a successful reply, not as a failure.
  if (r.Status == 203) {
    std::string pergunta = Resultado(r).S("msg");
    // The server asks only once: a second question to the resend is not an
    // answer, and its resultado is no conditional.
    if (reenviar) {
      dialogos().Erro(pergunta.empty() ? r.Texto : pergunta);
      return false;
    }
    if (!dialogos().Perguntar(pergunta, TTipoMensagem::Informacao)) return false;
    // Recurses one level at most: the second call has reenviar true, and another 203 then ends in
    // the branch above.
    return AdicionarItem(codigo, grade, true);
  }
  // Reached once the server has accepted the search; a failure or a refused question leaves the
  // earlier Retorno in place.
  Retorno = r.Retorno.Ler("resultado").Stringify();
  return true;
}

std::optional<std::string> TCondicional::PedirMotivo(const std::string& rotulo) {
  auto motivo = dialogos().PedirTexto("Talmera", rotulo);
  // No value means the prompt was cancelled. A reason confirmed empty still counts as an answer,
  // and the callers go on.
  if (!motivo) return std::nullopt;
  Motivo = UmaLinha(*motivo);
  return Motivo;
}

bool TCondicional::RemoverItem(int64_t itemId) {
  if (!PedirMotivo("Motivo Removação")) return false;
  TResposta r;
  {
    TCursorEspera cursor;
    r = Requisitar("delete", std::to_string(Id) + "/item/" + std::to_string(itemId), "", {{"motivo", Motivo}});
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  Retorno = r.Retorno.Ler("resultado").Stringify();
  return true;
}

bool TCondicional::Devolver(const TJsonArray& linhas) {
  TJsonObject corpo;
  corpo.Put("condicional_id", Id);
  TJsonArray itens = corpo.A("itens");
  TJsonArray todas = linhas;
  for (int i = 0; i < todas.Count(); ++i) {
    TJsonObject linha = todas.O(i);
    // Rows 4 (devolver true) and 5 (false) give itens [{"id": 4}]. With no marked row the request
    // still goes out, with itens empty.
    if (linha.Ler("devolver").AsBoolean()) itens.AddObject().Put("id", linha.Ler("id").AsInteger());
  }
  TResposta r = Requisitar("post", "devolve", corpo.Stringify());
  if (!r.Ok) {
    MostrarFalha(r, "#002 Verifique sua conexão com internet: ");
    return false;
  }
  return true;
}

bool TCondicional::SalvarObservacao() {
  TJsonObject corpo;
  corpo.Put("observacao", Observacao);
  TResposta r;
  {
    TCursorEspera cursor;
    r = Requisitar("put", std::to_string(Id), corpo.Stringify());
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  // The result is ignored: the observation is already saved, so a failed report must not make the
  // save read as failed.
  Imprimir();
  return true;
}

bool TCondicional::Imprimir() {
  TResposta r;
  {
    TCursorEspera cursor;
    r = Requisitar("get", "report/" + std::to_string(Id), "", {{"kind-report", "json"}});
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  std::string texto;
  // The layout takes the whole reply, not its resultado.
  MontarCupomCondicional(r.Retorno, texto);
  // What was asked of the server is done: a printer that fails is shown and
  // the action still counts as done.
  try {
    // EAbortar ends the printing without a box; other standard exceptions show their text.
    Sessao->ImprimirTexto(texto, "Condicional", true, false, false);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return true;
}

bool TCondicional::Cancelar() {
  if (!PedirMotivo("Motivo Cancelamento")) return false;
  TResposta r;
  {
    TCursorEspera cursor;
    // The bare id addresses the whole conditional, where RemoverItem adds "/item/" and the item's
    // id.
    r = Requisitar("delete", std::to_string(Id), "", {{"motivo", Motivo}});
  }
  if (!r.Ok) {
    MostrarFalha(r);
    return false;
  }
  return true;
}

void TCondicional::Extornar() {
  dialogos().AbrirModal(kTelaCondicionalExtorno, TJsonObject().Put("id", Id));
  // Asked whatever happened in the modal screen. Imprimir fetches the report again, so the receipt
  // reflects the server's state after it closed.
  if (dialogos().Perguntar("Reemprimir")) Imprimir();
}
