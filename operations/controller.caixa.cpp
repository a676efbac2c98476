/*
 * Carries till movements and closings between the dialogs, the server and the local table. Typed
 * amounts become Currency values through LerValorEstrito, go into a JSON body and leave through
 * RequisitarCaixa, which gives back a TRespostaCaixa for any request. A closing runs in three
 * steps: CaixaParaFechar finds both ids, FecharCaixaServidor reduces the replies to one outcome,
 * and ConcluirFechamento changes the local row according to it. LinhasPrevia then compares the
 * figures of the second reply.
 */
#include "controller.caixa.h"

#include "dialogos.h"
#include "funcoes.fila.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "report.escpos.caixa.h"
#include "sqlconector.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "valores.h"
#include "zub.conexao.h"

namespace {

// One request on the till resource (base kind 3, Bearer).
TRespostaCaixa RequisitarCaixa(const std::string& metodo, const std::string& caixaId, const std::string& acao,
                               const std::string& corpo, bool barraFinal = false) {
  TRequisicao r;
  r.UrlBase = GetURLBase(3);
  r.Endpoint = "financeiro/checkout";
  r.Metodo = metodo;
  std::string id = CodificarSegmento(Trim(caixaId));
  // For id 12 the path is "12" without an action, "12/fechar" with one, and "12/dadosadicionais/"
  // when the final slash is asked for.
  r.Complemento = (acao.empty() ? id : id + "/" + acao) + (barraFinal ? "/" : "");
  r.Token = ObterTokenJWT();
  // An empty text leaves Corpo unset, which is how the GET for the closing figures goes out
  // without a body.
  if (!corpo.empty()) r.Corpo = corpo;
  TRespostaCaixa x;
  // Executar has to come first: status, text and parsed reply are its results, copied here so that
  // the answer outlives the local request object.
  x.Ok = r.Executar();
  x.Status = r.Status;
  x.Texto = r.Resposta.Text();
  x.Retorno = r.Retorno;
  return x;
}

TJsonObject Resultado(const TRespostaCaixa& r) {
  TJsonValor v = r.Retorno.Ler("resultado");
  return v.IsObject() ? v.AsObject() : TJsonObject();
}

// A typed till amount: a valid Brazilian amount, never negative, up to
// maximo; anything else raises with the text that was typed.
Currency LerValorEstrito(const std::string& texto, TSinal sinal = TSinal::NaoNegativo, double maximo = 9999999999.99) {
  Currency valor = 0;
  if (!LerValorDigitado(texto, sinal, maximo, valor))
    throw EConversao("Valor inválido: \"" + texto + "\" (informe como 1.234,56)");
  return valor;
}

std::string ComoDinheiro(Currency v) {
  return FormatFloat(Sessao->GetMascaraTotalizador(true), CurrencyParaDouble(v));
}

}  // namespace

const char* const kDiferencaForaDoLimite = "Diferença fora do limite";
const char* const kValorInvalidoServidor = "Valor inválido recebido do servidor";

std::string TRespostaCaixa::Mensagem() const {
  std::string msg = Trim(Retorno.Ler("msg").AsString());
  return msg.empty() ? Texto : msg;
}

// --------------------------------------------------- withdrawal, supply

TJsonObject CorpoSaidaCaixa(const std::string& codigoPessoa, const std::string& valor, const std::string& obs) {
  TJsonObject corpo;
  // A code that is not a whole number also becomes 0 and raises nothing, unlike the amount on the
  // next line.
  corpo.Put("pessoa_id", StrToIntDef(Trim(codigoPessoa), 0));
  corpo.Put("valor", CurrencyParaDouble(LerValorEstrito(valor, TSinal::Positivo, 999999999999.99)));
  corpo.Put("obs", obs);
  corpo.Put("empresa_id", Sessao->GetEmpresaId());
  return corpo;
}

TRespostaCaixa EnviarSaidaCaixa(const std::string& caixaId, const std::string& tipo, const TJsonObject& corpo) {
  return RequisitarCaixa("post", caixaId, tipo, corpo.Stringify());
}

bool ConcluirSaidaCaixa(const std::string& tipo, const TRespostaCaixa& resposta) {
  if (!resposta.Ok) {
    dialogos().Erro("#004 Verifique sua conexão com internet: " + resposta.Texto);
    return false;
  }
  std::string texto;
  // The flag is true only for the exact text "sangria"; "suprimento" gives false, although the
  // print title below is the same for both.
  MontarCupomSaidaCaixa(Resultado(resposta), tipo == "sangria", texto);
  // The movement is recorded: a printer failure is shown, and the dialog
  // still closes, so that a second Confirma cannot record it twice.
  try {
    Sessao->ImprimirTexto(texto, "Sangria", true, false, false);
  } catch (const std::exception& e) {
    dialogos().Erro(e.what());
  }
  return true;
}

// ----------------------------------------------------------------- closing

TValoresFechamento LerValoresFechamento(const std::string& efetivo, const std::string& vale,
                                        const std::string& debito, const std::string& credito,
                                        const std::string& observacao) {
  TValoresFechamento v;
  // The first field that cannot be read raises and ends the reading, so the caller never gets a
  // partly filled record. With cash and debit both wrong, the message names the cash text.
  v.Efetivo = LerValorEstrito(efetivo);
  v.Vale = LerValorEstrito(vale);
  v.Debito = LerValorEstrito(debito);
  v.Credito = LerValorEstrito(credito);
  v.Observacao = observacao;
  return v;
}

std::optional<TCaixaFechamento> CaixaParaFechar() {
  TCaixaFechamento c;
  c.LocalId = Sessao->GetCaixaAberto(false);
  // A negative local id means no open till, while a server id of 0 means a till not yet
  // synchronised. The local one is tested first, so an operator without a till is not told to wait
  // for a synchronisation.
  if (c.LocalId < 0) {
    dialogos().Erro("Não possui caixa Aberto !!!!");
    return std::nullopt;
  }
  c.ServidorId = Sessao->GetCaixaAberto(true);
  if (c.ServidorId == 0) {
    dialogos().Informacao("Caixa não sincronizado, tente mais tarde");
    return std::nullopt;
  }
  return c;
}

TResultadoFechamento FecharCaixaServidor(int servidorId, const TValoresFechamento& valores) {
  TJsonObject corpo;
  corpo.Put("saldo_fechamento", CurrencyParaDouble(valores.Efetivo));
  corpo.Put("saldo_fechamentocredito", CurrencyParaDouble(valores.Credito));
  corpo.Put("saldo_fechamentodebito", CurrencyParaDouble(valores.Debito));
  corpo.Put("saldo_fechamentovale", CurrencyParaDouble(valores.Vale));
  corpo.Put("inf_caixa", valores.Observacao);
  const std::string id = std::to_string(servidorId);

  TResultadoFechamento r;
  r.Fechamento = RequisitarCaixa("put", id, "fechar", corpo.Stringify());
  // The failure is split by ServidorAlcancado: status 0 or 503 ends as SemServidor, 404 as
  // Recusado. A server error of 500 or more thus closes the till offline just as a missing reply
  // does.
  if (!r.Fechamento.Ok) {
    GravarLog("erro fechar caixa " + r.Fechamento.Texto);
    // Only a server out of reach closes the till offline; a refusal is the
    // server's word and the till stays open.
    r.Desfecho = r.Fechamento.ServidorAlcancado() ? TDesfechoFechamento::Recusado : TDesfechoFechamento::SemServidor;
    return r;
  }
  // From here on the till is closed on the server. A failed read must therefore end as SemPrevia
  // and not as a refusal, because the local row still has to be closed.
  r.Previa = RequisitarCaixa("get", id, "", "");
  r.Desfecho = r.Previa.Ok ? TDesfechoFechamento::Fechado : TDesfechoFechamento::SemPrevia;
  return r;
}

void GravarFechamentoLocal(int localId, const TValoresFechamento& valores, bool enfileirar) {
  TConexao c;
  TTransacaoSQL transacao(dm->Conector());
  TSQLQuery& q = c.Query_exec;
  q.Close();
  q.SQL.Clear();
  q.SQL.Add("update financeiro_caixa set status = 'F', data_fechamento = :data, inf_caixa = :obs,");
  q.SQL.Add(" saldo_fechamento = :efetivo, saldo_fechamentocredito = :credito,");
  q.SQL.Add(" saldo_fechamentodebito = :debito, saldo_fechamentovale = :vale");
  // hibrido_id is matched with the local id from CaixaParaFechar; the server's id would select the
  // wrong row or none.
  q.SQL.Add(" where hibrido_id = :id");
  q.LimparParametros();
  q.ParamByName("data") = AgoraISO8601UTC();
  q.ParamByName("obs") = valores.Observacao;
  // As numbers: the text form for the server turns amounts past 500
  // million into "0", and the till row must hold what was sent.
  q.ParamByName("efetivo") = CurrencyParaDouble(valores.Efetivo);
  q.ParamByName("credito") = CurrencyParaDouble(valores.Credito);
  q.ParamByName("debito") = CurrencyParaDouble(valores.Debito);
  q.ParamByName("vale") = CurrencyParaDouble(valores.Vale);
  q.ParamByName("id") = static_cast<int64_t>(localId);
  q.ExecSQL();
  if (enfileirar) {
    // The row is read back after the update so that the queue record carries status F and the
    // amounts; read earlier, it would describe a till still open. If no row has this id, nothing
    // is queued.
    TSQLQuery& l = c.Query;
    l.Close();
    l.SQL.Clear();
    l.SQL.Add("select * from financeiro_caixa where hibrido_id = :id");
    l.LimparParametros();
    l.ParamByName("id") = static_cast<int64_t>(localId);
    l.Open();
    if (!l.IsEmpty()) GravarFilaSincronizacao(c, "caixa", TConexao::RegistroParaJson(l));
  }
  // Reached only when the update and, if asked for, the queue record have both gone through; an
  // exception in either skips the confirmation.
  transacao.Confirmar();
}

bool ConcluirFechamento(const TCaixaFechamento& caixa, const TValoresFechamento& valores,
                        const TResultadoFechamento& resultado) {
  // Only Fechado gives true, as it alone has figures to compare, so false does not mean the till
  // is still open: that holds for Recusado only. SemServidor is the one case that queues the row,
  // since in the other two closings the server already has it.
  switch (resultado.Desfecho) {
    case TDesfechoFechamento::Recusado:
      dialogos().Erro(resultado.Fechamento.Mensagem());
      return false;
    case TDesfechoFechamento::SemServidor:
      GravarFechamentoLocal(caixa.LocalId, valores, true);
      dialogos().Informacao("Caixa Fechado OFF Line Sem Conexão com servidor");
      return false;
    case TDesfechoFechamento::SemPrevia:
      GravarFechamentoLocal(caixa.LocalId, valores, false);
      dialogos().Erro("Erro ao Gerar Previw do fechamento de caixa \r" + resultado.Previa.Texto);
      return false;
    case TDesfechoFechamento::Fechado:
      GravarFechamentoLocal(caixa.LocalId, valores, false);
      return true;
  }
  // The cases cover the four outcomes, so this serves only a value outside the enumeration.
  return false;
}

TComparacao CompararValores(Currency esperado, Currency informado) {
  // Both at two decimals; the status speaks of those same values, so that
  // a difference too small to print never reads "Falta R$ 0,00".
  Currency e = ParaCurrency(Arredondar(2, CurrencyParaDouble(esperado)));
  Currency i = ParaCurrency(Arredondar(2, CurrencyParaDouble(informado)));
  TComparacao c;
  // With 100,00 expected and 100,004 informed both sides are 100,00 by now, and the line reads "OK
  // ".
  c.Igual = e == i;
  Currency diferenca = 0;
  // The subtraction is tried before Sobra or Falta is chosen, because two amounts that each fit a
  // Currency can differ by more than one holds; a false return selects the limit text.
  if (c.Igual)
    c.Status = "OK ";
  else if (!SubtrairCurrency(i, e, diferenca))
    c.Status = kDiferencaForaDoLimite;
  else
    c.Status = (i > e ? "Sobra " : "Falta ") + ComoDinheiro(diferenca);
  return c;
}

std::array<TLinhaPrevia, 4> LinhasPrevia(TJsonObject resultado) {
  // Each pair is the expected key, then the informed one, and lands in lidos[0] and lidos[1]. The
  // order of the pairs is the order of the lines returned, so moving one moves its line on the
  // page.
  static const char* const kChaves[4][2] = {{"esperado_fechamento", "saldo_fechamento"},
                                            {"esperado_fechamentodebito", "saldo_fechamentodebito"},
                                            {"esperado_fechamentocredito", "saldo_fechamentocredito"},
                                            {"esperado_fechamentovale", "saldo_fechamentovale"}};
  std::array<TLinhaPrevia, 4> linhas;
  for (int k = 0; k < 4; ++k) {
    // The server's figures are checked as they come: a text, an infinity or
    // an amount past any till is shown as such, never compared.
    double lidos[2] = {0, 0};
    bool validos = true;
    for (int j = 0; j < 2; ++j) {
      TJsonValor v = resultado.Ler(kChaves[k][j]);
      // A null figure is no error: it keeps the 0 set above, so a null expected amount against
      // 50,00 informed counts as a surplus of 50,00.
      if (!v.IsNull() && !ValorExterno(v, TSinal::Qualquer, kValorMaximo, lidos[j])) validos = false;
    }
    if (!validos) {
      // One bad figure marks both columns, as half a pair cannot be compared. The remaining lines
      // are still worked out.
      linhas[k].Esperado = linhas[k].Informado = "?";
      linhas[k].Comparacao = {false, kValorInvalidoServidor};
      continue;
    }
    Currency esperado = ParaCurrency(lidos[0]);
    Currency informado = ParaCurrency(lidos[1]);
    linhas[k].Esperado = ComoDinheiro(esperado);
    linhas[k].Informado = ComoDinheiro(informado);
    linhas[k].Comparacao = CompararValores(esperado, informado);
  }
  return linhas;
}

TRespostaCaixa EnviarConsideracoes(const std::string& servidorId, const std::string& obs) {
  TJsonObject corpo;
  corpo.Put("obs", obs);
  // The true asks for the final slash on the path; the other requests here go without it.
  return RequisitarCaixa("put", servidorId, "dadosadicionais", corpo.Stringify(), true);
}

std::string MensagemFalhaConsideracoes(const TRespostaCaixa& resposta) {
  // The msg is chosen as in Mensagem, but the fallback differs: the bare reply text gets the
  // connection hint in front. With no reply text either, the message ends after the colon.
  std::string msg = Trim(resposta.Retorno.Ler("msg").AsString());
  return msg.empty() ? "#003 Verifique sua conexão com internet: " + resposta.Texto : msg;
}
