/*
 * Settles debts against the server in two flows, a customer's instalments and the pending checkout
 * sales. Both total the chosen rows, obtain the till's id, collect the payments in a modal window,
 * send one request and then follow up. The window is opened by name, so its TLiquidacao reaches
 * the form through a pointer kept in this file. The instalment flow may also need a release for
 * waived amounts, whose logs are tied to the loaded rows by a hash; after the settlement they move
 * to the synchronisation queue, and on closing without one they are deleted.
 */
#include "controller.crediario.h"

#include "controller.liberacao.h"
#include "dialogos.h"
#include "funcoes.fila.h"
#include "funcoes.h"
#include "model.pessoa.h"
#include "model.relatorios.servidor.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// Marks the action busy while its request runs off the screen's thread.
TRespostaServidor Aguardar(bool& ocupado, const std::function<void()>& aoMudar,
                           const std::function<TRespostaServidor()>& requisicao) {
  // The flag changes before the callback runs, so a screen that reads it inside the callback sees
  // the new value.
  auto marcar = [&](bool v) {
    ocupado = v;
    if (aoMudar) aoMudar();
  };
  marcar(true);
  TRespostaServidor r;
  // Without the reset on an exception the flag would stay true, and Concluir and Baixar would
  // refuse every later call.
  try {
    r = AguardarServidor(requisicao);
  } catch (...) {
    marcar(false);
    throw;
  }
  marcar(false);
  return r;
}

// The reply when the server gave one, else the connection message.
std::string TextoFalha(const TRespostaServidor& r, const char* numero) {
  // Status 0 means no reply came, so the numbered connection message is built; with any other
  // status the server's own text is shown.
  if (r.Status == 0) return MensagemFalhaServidor(r, numero);
  return r.Texto;
}

// Does not own the object: it points at the caller's TLiquidacao and is set just while
// MostrarLiquidacao runs.
TLiquidacao* liquidacaoEmExibicao = nullptr;

}  // namespace

TRespostaServidor RequisitarLiquidacao(const TJsonObject& corpo) {
  return RequisitarServidor(3, "post", "financeiro", "receber/liquidar", false, corpo.Stringify());
}

TRespostaServidor RequisitarVendasPendentes() { return RequisitarServidor(3, "get", "financeiro/checkout", "listagem_baixa", false); }

TRespostaServidor RequisitarLiquidarVendas(const TJsonObject& corpo) {
  return RequisitarServidor(3, "post", "financeiro/checkout", "liquidar_vendas", false, corpo.Stringify());
}

// ------------------------------------------------------ payment window

void TLiquidacao::Iniciar() {
  Confirmado = false;
  Pagamento.CarregarListas();
  Pagamento.Iniciar(1, ClienteId, ValorReceber);
}

bool TLiquidacao::Receber() {
  // A failed validation returns before Confirmado is set, so the window can stay open for another
  // try. Liquidacoes is to be read only when Confirmado is true.
  if (!Pagamento.ValidarPagamento(true)) return false;
  Confirmado = true;
  Liquidacoes = Pagamento.GerarLiquidacoes(0, 0, false);
  return true;
}

TLiquidacao* LiquidacaoEmExibicao() { return liquidacaoEmExibicao; }

bool MostrarLiquidacao(TLiquidacao& liquidacao) {
  // Cleared so that closing the window without Receber reports false, even when the same object
  // was confirmed earlier.
  liquidacao.Confirmado = false;
  // The previous pointer is put back on both ways out, so a window opened from inside another one
  // does not lose the outer settlement.
  TLiquidacao* anterior = liquidacaoEmExibicao;
  liquidacaoEmExibicao = &liquidacao;
  try {
    dialogos().AbrirModal("Tf_liquidacao");
  } catch (...) {
    liquidacaoEmExibicao = anterior;
    throw;
  }
  liquidacaoEmExibicao = anterior;
  return liquidacao.Confirmado;
}

int CaixaParaLiquidacao() {
  // Three cases: a negative value means no open till, 0 an open till the server does not know yet,
  // and a positive one, say 42, is the id returned.
  const int caixa = Sessao->GetCaixaAberto(true);
  if (caixa < 0) MostrarErroAbortar("Não possui caixa Aberto !!!!");
  if (caixa == 0) {
    dialogos().Aviso("Caixa Não sincronizado com servidor tente mais tarde...");
    // Aviso only shows its message, so the exception that ends the action is thrown here.
    throw EAbortar();
  }
  return caixa;
}

// ------------------------------------------------------ store credit

bool TControllerCrediario::EntrarCliente(const std::string& codigo) {
  const std::string texto = Trim(codigo);
  // An empty code does not take this shortcut; it goes on to LocalizarPessoa with an empty id.
  if (!texto.empty() && texto == Trim(IdAnterior)) return false;
  // Stored before validation: a second Enter on the same invalid code returns at the test above
  // without repeating the error.
  IdAnterior = texto;
  if (!texto.empty() && !ClienteIdValido(texto)) {
    dialogos().Erro("Cliente Invalido");
    return false;
  }
  std::string id = texto, nome;
  if (!LocalizarPessoa(id, nome, false)) return false;
  std::vector<TPendencia> linhas;
  // Rows are read into a local list, so a customer who is not found or not loaded leaves ClienteId
  // and Modelo as they were.
  if (!Sessao->CarregarPendencias(linhas, id, true)) return false;
  ClienteId = id;
  ClienteNome = nome;
  // The id may differ from what was typed once LocalizarPessoa has filled it in, so the next
  // comparison uses the resolved one.
  IdAnterior = id;
  Modelo.Carregar(linhas);
  return true;
}

void TControllerCrediario::AlterarPago(size_t linha, Currency valor) {
  Modelo.DefinirPago(linha, valor);
  // Recalculated after each edit to keep the totals in step with the rows.
  Modelo.RecalcularPendencias();
}

void TControllerCrediario::AlterarDispensa(size_t linha, bool dispensar) {
  Modelo.DefinirDispensa(linha, dispensar);
  Modelo.RecalcularPendencias();
}

void TControllerCrediario::ImprimirVenda(size_t linha) {
  const auto& l = Modelo.Pendencias();
  // The range test comes first, which keeps the second test from indexing past the end. The print
  // below relies on MostrarErroAbortar not returning.
  if (linha >= l.size() || l[linha].origem != "venda") MostrarErroAbortar("Este Registro não é uma venda");
  Sessao->ImprimirRelatorioVenda(l[linha].origem_id);
}

void TControllerCrediario::ImprimirPendencias() {
  const std::string id = Trim(ClienteId.empty() ? IdAnterior : ClienteId);
  Sessao->ImprimirPendencias(ClienteIdValido(id) ? StrToIntDef(id, 0) : 0);
}

bool TControllerCrediario::Concluir() {
  // The screen stays live during the request, so a second call can arrive; the busy test turns it
  // away.
  if (Ocupado || !ClienteCarregado()) return false;
  Modelo.RecalcularPendencias();
  if (Modelo.TotalReceber() <= 0) MostrarErroAbortar("Nenhum Registro Selecionado");
  const int caixa = CaixaParaLiquidacao();
  // A release is needed only when something is waived. If it is refused, the action ends before
  // the payment window and nothing is sent.
  if (Modelo.Totais().Dispensado() > 0) {
    tLiberacao liberacao;
    Modelo.PrepararLiberacao(liberacao, ClienteNome);
    liberacao.Executar();
    if (!liberacao.Liberado) return false;
  }
  TLiquidacao liquidacao;
  liquidacao.ValorReceber = CurrencyParaDouble(Modelo.TotalReceber());
  liquidacao.ClienteId = static_cast<int>(StrToIntDef(ClienteId, 0));
  if (!MostrarLiquidacao(liquidacao)) return false;

  TJsonObject corpo = Modelo.CorpoLiquidacao(liquidacao.Liquidacoes, caixa, Sessao->GetContaCorrenteId(),
                                             Sessao->GetPdvId(), AgoraISO8601UTC());
  // The body is captured by value, so the request works on its own variable and not on this
  // function's local.
  TRespostaServidor r = Aguardar(Ocupado, AoMudarOcupado, [corpo] { return RequisitarLiquidacao(corpo); });
  if (!r.Ok) MostrarErroAbortar(TextoFalha(r, kFalhaLiquidacao));
  TJsonValor resultado = r.Retorno.Ler("resultado");
  const int64_t id = resultado.IsObject() ? resultado.AsObject().Ler("id").AsInteger() : 0;
  // The server has settled: from here on nothing may read as a failure, or
  // the same rows would be paid again.
  Liquidado = true;
  // Runs even when the reply brought no id, so the release logs are still queued and removed.
  RegistrarLogs(id > 0 ? std::to_string(id) : "");
  if (id <= 0) {
    dialogos().Aviso("Baixa registrada no servidor, mas a resposta não trouxe o protocolo: o recibo não será impresso");
    return true;
  }
  try {
    Sessao->ImprimirReciboLiquidacao(id);
  } catch (const EAbortar&) {
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return true;
}

void TControllerCrediario::RegistrarLogs(const std::string& liquidacaoId) {
  const std::string hash = Modelo.HashPendencias();
  TConexao c;
  TTransacaoSQL transacao(dm->Conector());
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  // The reference is written first so that the rows selected next already carry it into the queue.
  q.SQL.Add("update log_hibrido set referencia = :referencia where hash = :hash");
  q.ParamByName("referencia") = liquidacaoId;
  q.ParamByName("hash") = hash;
  q.ExecSQL();
  q.Reiniciar();
  q.SQL.Add("select * from log_hibrido where hash = :hash");
  q.ParamByName("hash") = hash;
  q.Open();
  std::vector<TJsonObject> logs;
  // The rows are copied out in full before the queue is written, because those writes receive the
  // same TConexao whose Query holds this result.
  for (q.First(); !q.Eof(); q.Next()) logs.push_back(TConexao::RegistroParaJson(q));
  for (const TJsonObject& log : logs) GravarFilaSincronizacao(c, "logFinanceiro", log);
  q.Reiniciar();
  q.SQL.Add("delete from log_hibrido where hash = :hash");
  q.ParamByName("hash") = hash;
  q.ExecSQL();
  // Reached only when the update, the queue records and the deletion have all run without an
  // exception.
  transacao.Confirmar();
}

void TControllerCrediario::Fechar() {
  const std::string hash = Modelo.HashPendencias();
  // An empty hash means no customer was loaded, so there are no logs to look for.
  if (hash.empty()) return;
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("delete from log_hibrido where hash = :hash");
  q.ParamByName("hash") = hash;
  q.ExecSQL();
}

// ------------------------------------------------------ pending sales

bool TControllerPendentes::CarregarPendentes() {
  TRespostaServidor r = Aguardar(Ocupado, AoMudarOcupado, [] { return RequisitarVendasPendentes(); });
  if (!r.Ok) {
    dialogos().Erro((r.Status == 0 ? MensagemFalhaServidor(r, kFalhaVendasPendentes) : r.Texto) + "\r Falha Conexão");
    return false;
  }
  // The list is replaced after a good reply only. An empty one still returns true, with a notice.
  Vendas = LerVendasPendentes(r.Retorno);
  if (Vendas.empty()) dialogos().Aviso("Nenhum Registro Encontrado");
  return true;
}

void TControllerPendentes::ImprimirVenda(size_t linha) {
  if (linha >= Vendas.size()) return;
  Sessao->ImprimirRelatorioVenda(Vendas[linha].venda_id);
}

bool TControllerPendentes::Baixar(size_t linhaAtual) {
  if (Ocupado) return false;
  const Currency total = TotalSelecionado(Vendas);
  if (total <= 0) MostrarErroAbortar("Nenhum Registro Selecionado");
  const int caixa = CaixaParaLiquidacao();
  TLiquidacao liquidacao;
  liquidacao.ValorReceber = CurrencyParaDouble(total);
  // The window gets the customer of the current row, which need not be a selected one; with no
  // valid row it gets 0.
  liquidacao.ClienteId = linhaAtual < Vendas.size() ? static_cast<int>(Vendas[linhaAtual].cliente_id) : 0;
  if (!MostrarLiquidacao(liquidacao)) return false;
  TJsonObject corpo =
      CorpoLiquidarVendas(Vendas, liquidacao.Liquidacoes, caixa, Sessao->GetContaCorrenteId(), Sessao->GetPdvId());
  // The reply is taken as text: only its status counts.
  TRespostaServidor r = Aguardar(Ocupado, AoMudarOcupado, [corpo] { return RequisitarLiquidarVendas(corpo); });
  if (!r.Ok) MostrarErroAbortar(TextoFalha(r, kFalhaVendasPendentes));
  // The result is ignored: the sales are settled even if the list cannot be read again.
  CarregarPendentes();
  return true;
}
