/*
 * Carries a sales return through its steps on the server. CarregarVenda brings the sale into
 * Dados, AdicionarItem and RemoverItem replace Dados with the state the server answers, and Salvar
 * completes the return and prints it. The protocolo read back from Dados goes with each of those
 * steps and links them, so they depend on what the previous reply left there. Listing, cancelling
 * and searching sales stand apart from that sequence. Every request passes through Requisitar, and
 * Falhou shows its failure.
 */
#include "controller.devolucao.h"

#include <algorithm>

#include "dialogos.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "report.escpos.devolucao.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"
#include "wcursos.h"

// Hook shared by all instances; while it is empty SelecionarItens does nothing.
std::function<void(TDevolucao&)> TDevolucao::TelaSelecao;

namespace {

const char* const kRecurso = "vendas/devolucao";
const char* const kMotivoRemocao = "removacao de item lançado errado";

// A header value as typed, without the line breaks that would end the
// header early.
std::string SemQuebras(std::string texto) {
  std::replace(texto.begin(), texto.end(), '\r', ' ');
  std::replace(texto.begin(), texto.end(), '\n', ' ');
  return texto;
}

// Accepts plain digits only, with no sign or space, because the text goes into a URL path. Up to
// 18 digits also fits a signed 64-bit integer.
bool SoDigitos(const std::string& t) {
  return !t.empty() && t.size() <= 18 && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A filter id present only when it reads as an integer above 0.
bool IdPositivo(const std::string& texto) {
  int64_t n = 0;
  // "12" and " 12 " pass; "0", "-3" and "abc" do not, and their filter is left out without a
  // message.
  return TryStrToInt(Trim(texto), n) && n > 0;
}

// "dd/mm/yyyy" as "yyyy-mm-dd"; EConversao when it does not read.
std::string DataFiltro(const std::string& texto) {
  TDateTime d;
  if (!TryStrToDate(Trim(texto), d)) throw EConversao("'" + texto + "' não é uma data válida");
  return FormatDateTime("yyyy-mm-dd", d);
}

}  // namespace

TDevolucao::TDevolucao() = default;
TDevolucao::~TDevolucao() = default;

std::string TDevolucao::Protocolo() const {
  TJsonValor p = Dados.Ler("protocolo");
  // An object or array under protocolo counts as none and gives an empty text.
  return p.IsObject() || p.IsArray() ? "" : p.AsString();
}

TDevolucao::TResposta TDevolucao::Requisitar(const std::string& metodo, const std::string& caminho,
                                             const std::string& corpo,
                                             const std::vector<std::pair<std::string, std::string>>& cabecalhos) {
  // Filled by reference from the work below, so the ExecutarSemTravar hook must return only after
  // the work is done.
  TResposta x;
  auto trabalho = [&] {
    TRequisicao r;
    r.UrlBase = GetURLBase(4);
    r.Endpoint = kRecurso;
    r.Complemento = caminho;
    r.Metodo = metodo;
    for (const auto& [campo, valor] : cabecalhos) r.AdicionarHeader(campo, SemQuebras(valor));
    if (!corpo.empty()) r.Corpo.SetText(corpo);
    r.Token = ObterTokenJWT();
    x.Ok = r.Executar();
    x.Status = r.Status;
    x.Texto = r.Resposta.Text();
    x.Retorno = r.Retorno;
  };
  TCursorEspera cursor;
  if (const auto& semTravar = GanchosSessao().ExecutarSemTravar)
    semTravar(trabalho);
  else
    trabalho();
  return x;
}

std::string TDevolucao::TextoFalha(const std::string& numero, int status, const std::string& resposta,
                                   const TJsonObject& retorno) {
  TJsonValor msg = retorno.Ler("msg");
  // msg is used when it is a simple value with text. Otherwise the message is built from the
  // number, as in "#010 Verifique sua conexão com internet: " followed by the reply's text.
  if (!msg.IsNull() && !msg.IsObject() && !msg.IsArray() && !msg.AsString().empty()) return msg.AsString();
  (void)status;
  return "#" + numero + " Verifique sua conexão com internet: " + resposta;
}

bool TDevolucao::Falhou(const TResposta& r, const std::string& numero) {
  // True means failure, already shown to the operator, so callers just leave.
  if (r.Ok) return false;
  dialogos().Erro(TextoFalha(numero, r.Status, r.Texto, r.Retorno));
  return true;
}

TJsonObject TDevolucao::CorpoListar() const {
  TJsonObject corpo;
  corpo.Put("ativo", Ativo);
  // The number is only a test; the id itself travels as trimmed text.
  if (IdPositivo(CreditoId)) corpo.Put("credito_id", Trim(CreditoId));
  if (IdPositivo(ClienteId)) corpo.Put("cliente_id", Trim(ClienteId));
  if (!Trim(EmissaoInicial).empty()) corpo.Put("emissao_inicial", DataFiltro(EmissaoInicial));
  if (!Trim(EmissaoFinal).empty()) corpo.Put("emissao_final", DataFiltro(EmissaoFinal));
  // Sent as a one-element array, with the text as typed and not trimmed.
  if (!Trim(EmpresaDevolucao).empty()) corpo.A("empresa_devolucao").Add(EmpresaDevolucao);
  corpo.Put("n_cliente", NomeCliente);
  return corpo;
}

void TDevolucao::Listar(TJsonArray& dados) {
  dados = TJsonArray();
  // Built before the request, so a date that does not read raises with nothing sent; dados is
  // already empty by then.
  const TJsonObject corpo = CorpoListar();
  TResposta r = Requisitar("post", "listar", corpo.Stringify());
  if (Falhou(r, "010")) return;
  TJsonValor linhas = r.Retorno.Ler("resultado");
  if (linhas.IsArray()) dados = linhas.AsArray().Clonar();
  TJsonValor total = r.Retorno.Ler("total");
  // A reply without a total object gives 0, while a failed request returns earlier and keeps the
  // previous total.
  TotalDevolucao = total.IsObject() ? ParaCurrency(total.AsObject().F("total_devolucao")) : 0;
}

void TDevolucao::Cancelar() {
  std::optional<std::string> motivo = dialogos().PedirTexto("Talmera", "Motivo Cancelamento");
  // Cancelling the prompt sends nothing; a reason confirmed empty is still sent.
  if (!motivo) return;
  TResposta r = Requisitar("delete", std::to_string(Id) + "/", "", {{"motivo", *motivo}});
  if (Falhou(r, "011")) return;
  dialogos().Informacao("Cancelamento Efetuado com sucesso");
}

bool TDevolucao::Imprimir(bool buscar) {
  // With buscar false the receipt is laid out from Dados as it stands, which is how Salvar prints
  // the reply it has just received.
  if (buscar) {
    TResposta r = Requisitar("get", std::to_string(Id) + "/report", "", {{"kind-report", "json"}});
    if (Falhou(r, "12")) return false;
    // Dados takes the whole reply here, where the item steps store its resultado.
    Dados = r.Retorno.Clonar();
  }
  std::string texto;
  MontarCupomDevolucao(Dados, texto);
  try {
    // A print that fails or is aborted returns false; the abort shows no box.
    Sessao->ImprimirTexto(texto, "Venda", true, false, false);
  } catch (const EAbortar&) {
    return false;
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
    return false;
  }
  return true;
}

bool TDevolucao::CarregarVenda(const std::string& vendaId) {
  const std::string venda = Trim(vendaId);
  // An invalid number returns false with no message and no request.
  if (!SoDigitos(venda)) return false;
  TResposta r = Requisitar("get", "venda/" + venda, "", {{"protocolo", Protocolo()}});
  if (Falhou(r, "013")) return false;
  TJsonValor resultado = r.Retorno.Ler("resultado");
  // A resultado that is not an object leaves Dados unchanged, yet the call still succeeds.
  if (resultado.IsObject()) Dados = resultado.AsObject().Clonar();
  return true;
}

bool TDevolucao::AdicionarItem(TJsonObject itens) {
  itens.Put("protocolo", Protocolo());
  // The sale's id comes from Dados, so CarregarVenda must have run before.
  itens.Put("venda_id", Dados.I("id"));
  TResposta r = Requisitar("post", "item", itens.Stringify());
  if (Falhou(r, "014")) return false;
  TJsonValor resultado = r.Retorno.Ler("resultado");
  if (resultado.IsObject()) Dados = resultado.AsObject().Clonar();
  return true;
}

bool TDevolucao::RemoverItem(const std::string& itemId) {
  const std::string item = Trim(itemId);
  if (!SoDigitos(item)) return false;
  // The reason is a fixed text, so the operator is not asked as in Cancelar.
  TResposta r = Requisitar("delete", "item/" + item, "", {{"protocolo", Protocolo()}, {"motivo", kMotivoRemocao}});
  if (Falhou(r, "015")) return false;
  TJsonValor resultado = r.Retorno.Ler("resultado");
  if (resultado.IsObject()) Dados = resultado.AsObject().Clonar();
  return true;
}

bool TDevolucao::Salvar() {
  TJsonObject corpo;
  corpo.Put("protocolo", Protocolo());
  corpo.Put("venda_id", std::to_string(Dados.I("id")));
  corpo.Put("obs", Obs);
  // The empty path posts to the resource itself, which separates saving the return from the "item"
  // step.
  TResposta r = Requisitar("post", "", corpo.Stringify());
  if (Falhou(r, "016")) return false;
  // Must come before Imprimir(false), which reads Dados. The print's result is ignored because the
  // return is already saved, and reporting a failure could lead to saving it again.
  Dados = r.Retorno.Clonar();
  Imprimir(false);
  return true;
}

void TDevolucao::SelecionarItens() {
  if (TelaSelecao) TelaSelecao(*this);
}

bool TDevolucao::ListarVendas(const TJsonObject& corpo, TJsonArray& linhas) {
  linhas = TJsonArray();
  TResposta r = Requisitar("post", "listarvendas", corpo.Stringify());
  if (Falhou(r, "150")) return false;
  TJsonValor resultado = r.Retorno.Ler("resultado");
  // Rows go to the caller's array and Dados is not touched. A resultado of another type gives an
  // empty list and still true.
  if (resultado.IsArray()) linhas = resultado.AsArray().Clonar();
  return true;
}
