/*
 * Sends the server requests for sales reports, customers' pending bills, receipts, payment slips
 * and company files, and turns the pending bills reply into TPendencia rows. The Requisitar
 * functions differ in path and options and share RequisitarServidor, which adds the base address
 * and token. TSessao::CarregarPendencias joins the parts: it checks the customer id, waits through
 * AguardarServidor, tells "nothing found" from a failure, and parses a good reply with
 * LerPendencias.
 */
#include "model.relatorios.servidor.h"

#include <algorithm>

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"
#include "wcursos.h"

std::string MensagemFalhaServidor(const TRespostaServidor& resposta, const char* numero) {
  return resposta.Mensagem(std::string(numero) + " Verifique sua conexão com internet: " + resposta.Texto);
}

TRespostaServidor RequisitarServidor(int tipo, const char* metodo, const std::string& endpoint,
                                     const std::string& complemento, bool relatorio, const std::string& corpo) {
  TRequisicao req;
  // Finding the address or obtaining the token may throw. Both are turned into a failed reply with
  // the exception's text, so callers handle them like a request that did not succeed.
  try {
    req.UrlBase = GetURLBase(tipo);
    req.Token = ObterTokenJWT();
  } catch (const std::exception& e) {
    return {false, e.what(), {}};
  }
  req.Metodo = metodo;
  req.Endpoint = endpoint;
  req.Complemento = complemento;
  if (relatorio) req.AdicionarHeader("kind-report", "json");
  // An empty body is not set at all, which is how the "get" requests here go out.
  if (!corpo.empty()) req.Corpo.SetText(corpo);
  return ExecutarRequisicao(req);
}


// Sale 42 asks for "vendas" with the complement "42/report".
TRespostaServidor RequisitarRelatorioVenda(int64_t vendaId) {
  return RequisitarServidor(4, "get", "vendas", std::to_string(vendaId) + "/report", true);
}

TRespostaServidor RequisitarPendencias(const std::string& clienteId, bool relatorio) {
  // The id becomes part of the path, so it is checked here as well as in CarregarPendencias; a bad
  // one is answered without contacting the server.
  if (!ClienteIdValido(clienteId)) return {false, "Cliente Invalido", {}};
  return RequisitarServidor(3, "get", "financeiro/receber", clienteId + "/pendencias", relatorio);
}

TRespostaServidor RequisitarReciboLiquidacao(int64_t protocoloId) {
  return RequisitarServidor(3, "get", "financeiro/receber", "liquidacao/" + std::to_string(protocoloId), false);
}

TRespostaServidor RequisitarBoleto(const TJsonObject& dados) {
  return RequisitarServidor(3, "post", "financeiro/receber", "boleto_pdf", true, dados.Stringify());
}

TRespostaServidor RequisitarArquivoEmpresa(int64_t arquivoId) {
  return RequisitarServidor(6, "get", "file", std::to_string(arquivoId) + "/", false);
}

// Requires one to eighteen plain digits: signs, blanks and separators are refused, and the length
// always fits a 64-bit integer.
bool ClienteIdValido(const std::string& clienteId) {
  return !clienteId.empty() && clienteId.size() <= 18 &&
         std::all_of(clienteId.begin(), clienteId.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TRespostaServidor AguardarServidor(const std::function<TRespostaServidor()>& requisicao, bool cursorEspera) {
  // The optional ties the wait cursor to this scope, so it is released on return and also when the
  // request throws.
  std::optional<TCursorEspera> cursor;
  if (cursorEspera) cursor.emplace();
  TRespostaServidor r;
  // With the hook set, the request runs through it; otherwise it runs directly on the calling
  // thread. The reply is captured by reference, so the hook must not return before the request has
  // finished.
  const auto& semTravar = GanchosSessao().ExecutarSemTravar;
  if (semTravar)
    semTravar([&] { r = requisicao(); });
  else
    r = requisicao();
  return r;
}

std::optional<TDateTime> LerDataPendencia(const std::string& texto, bool somenteData) {
  std::string t = Trim(texto);
  if (t.size() < 10) return std::nullopt;
  // A blank between date and time is changed to the "T" that the ISO 8601 reader is given; a
  // ten-character date has no such position and goes through unchanged.
  if (t.size() > 10 && t[10] == ' ') t[10] = 'T';
  TDateTime d;
  if (!TryISO8601ParaData(t, d)) return std::nullopt;
  // The whole part of a TDateTime is the day and the fraction the time, so 45000.75 becomes 45000,
  // midnight of the same day.
  if (somenteData) d = static_cast<double>(static_cast<int64_t>(d));
  return d;
}

namespace {

// This reader and the two below treat an object or array as an empty value, so a field of
// unexpected shape gives "" or 0 and the rest of the row is still read.
std::string Texto(const TJsonObject& o, const char* chave) {
  TJsonValor v = o.Ler(chave);
  return v.IsObject() || v.IsArray() ? "" : v.AsString();
}

double Numero(const TJsonObject& o, const char* chave) {
  TJsonValor v = o.Ler(chave);
  return v.IsObject() || v.IsArray() ? 0 : v.AsNumber();
}

int64_t Inteiro(const TJsonObject& o, const char* chave) {
  TJsonValor v = o.Ler(chave);
  return v.IsObject() || v.IsArray() ? 0 : v.AsInteger();
}

TPendencia LerPendencia(const TJsonObject& i) {
  TPendencia p;
  p.competencia = Texto(i, "competencia");
  p.documento = Texto(i, "documento");
  p.vencimento = LerDataPendencia(Texto(i, "vencimento"));
  p.data_juros = LerDataPendencia(Texto(i, "data_juros"));
  // The discount limit is kept as a day without its time, unlike the two dates above.
  p.desconto_data_limite = LerDataPendencia(Texto(i, "desconto_data_limite"), true);
  p.juros_modelo = Texto(i, "juros_modelo");
  p.juros = Numero(i, "juros");
  p.multa = Numero(i, "multa");
  p.desconto = Numero(i, "desconto");
  p.multa_apos = Numero(i, "multa_apos");
  p.parcela = Texto(i, "parcela") + "/" + Texto(i, "parcela_de");
  p.financeiro_id = Inteiro(i, "financeiro_id");
  p.valor = Numero(i, "valor");
  p.origem_id = Inteiro(i, "origem_id");
  p.origem = Texto(i, "origem");
  p.dias_atraso = Inteiro(i, "dias_atraso");
  p.valor_original = Numero(i, "valor_original");
  p.valor_multa = Numero(i, "valor_multa");
  p.valor_juros = Numero(i, "valor_juros");
  p.valor_desconto = Numero(i, "valor_desconto");
  p.valor_pago = Numero(i, "valor_pago");
  p.valor_pagar = Numero(i, "valor_pagar");
  p.valor_pendente = Numero(i, "valor_pendente");
  p.juros_diario = Numero(i, "juros_diario");
  p.dispensa_juros = i.Ler("dispensa_juros").AsBoolean();
  p.n_meio_pagamento = Texto(i, "n_meio_pagamento");
  p.n_pessoa = Texto(i, "n_pessoa");
  p.n_unidade = Texto(i, "n_unidade");
  p.pessoa_id = Inteiro(i, "pessoa_id");
  // The waived amounts start out equal to the full interest and fine, so these lines must follow
  // the reading of both.
  p.jurosDispensado = p.valor_juros;
  p.multaDispensada = p.valor_multa;
  return p;
}

}  // namespace

// A reply without a "resultado" object or its "itens" array gives an empty list, the same as one
// with no items. Elements that are not objects are skipped, so the result may be shorter than the
// array.
std::vector<TPendencia> LerPendencias(const TJsonObject& resposta) {
  std::vector<TPendencia> r;
  TJsonValor resultado = resposta.Ler("resultado");
  if (!resultado.IsObject()) return r;
  TJsonValor itens = resultado.AsObject().Ler("itens");
  if (!itens.IsArray()) return r;
  TJsonArray lista = itens.AsArray();
  for (int i = 0; i < lista.Count(); ++i) {
    TJsonValor v = lista.Item(i);
    if (v.IsObject()) r.push_back(LerPendencia(v.AsObject()));
  }
  return r;
}

// The session's routine lives here, above the session and the request it
// makes.
bool TSessao::CarregarPendencias(std::vector<TPendencia>& linhas, const std::string& clienteId, bool mostrarMensagem) {
  if (!ClienteIdValido(clienteId)) {
    if (mostrarMensagem) dialogos().Erro("Cliente Invalido");
    return false;
  }
  // The request runs without a wait cursor. On each path that returns false, linhas keeps its
  // earlier content, so callers must go by the result.
  TRespostaServidor r = AguardarServidor([&] { return RequisitarPendencias(clienteId, false); }, false);
  if (!r.Ok) {
    // Only the server's "not found" says there is nothing: a dead link, a
    // failing server or a refusal must not read as a customer who owes
    // nothing.
    const bool nadaEncontrado = r.Status == 404;
    if (mostrarMensagem && !nadaEncontrado) dialogos().Erro(MensagemFalhaServidor(r, kFalhaCarregarPendencias));
    if (mostrarMensagem && nadaEncontrado) dialogos().Informacao("Nenhum Registro Encontrado");
    return false;
  }
  // Replaces the caller's rows as a whole. True means the server answered, even when the list
  // comes out empty.
  linhas = LerPendencias(r.Retorno);
  return true;
}
