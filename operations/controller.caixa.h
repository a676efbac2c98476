// The till's rules behind the withdrawal/supply and closing dialogs: the
// request bodies, the server requests (made on a worker thread: nothing
// here touches the screen or holds a lock across a request), what a reply
// means, the local closing with its queue record, and the comparison of
// expected and informed amounts. The dialogs only wire widgets to these.
#ifndef OPERATIONS_CONTROLLER_CAIXA_H
#define OPERATIONS_CONTROLLER_CAIXA_H

#include <array>
#include <optional>
#include <string>

#include "formatacao.h"
#include "jsonpack.h"

// A reply as the screen needs it once the worker is done.
struct TRespostaCaixa {
  int Status = 0;        // 0: no reply at all
  bool Ok = false;       // 200 to 207
  std::string Texto;     // the reply text
  TJsonObject Retorno;   // the reply parsed
  // The server answered and did not fail by itself (no reply, 5xx).
  bool ServidorAlcancado() const { return Status > 0 && Status < 500; }
  // The reply's msg, else the reply text.
  std::string Mensagem() const;
};

// --------------------------------------------------- withdrawal, supply
// {pessoa_id: the code (0 when empty), valor: the amount read strictly,
// obs, empresa_id}. An amount that is not a Brazilian amount above 0 and up
// to 999.999.999.999,99 raises EConversao.
TJsonObject CorpoSaidaCaixa(const std::string& codigoPessoa, const std::string& valor, const std::string& obs);
// POST financeiro/checkout/<caixaId>/<tipo> (tipo "sangria" or "suprimento").
TRespostaCaixa EnviarSaidaCaixa(const std::string& caixaId, const std::string& tipo, const TJsonObject& corpo);
// After the reply, on the screen's thread: a recorded movement prints its
// receipt (title "Sangria", logo, one reprint question) and gives true; a
// failure shows "#004 Verifique sua conexão com internet: " + the reply and
// gives false.
bool ConcluirSaidaCaixa(const std::string& tipo, const TRespostaCaixa& resposta);

// ----------------------------------------------------------------- closing
struct TValoresFechamento {
  Currency Efetivo = 0, Vale = 0, Debito = 0, Credito = 0;
  std::string Observacao;
};
// The four amount fields read strictly: each a Brazilian amount from 0 to
// 9.999.999.999,99 (EConversao naming the text on an empty or other one).
TValoresFechamento LerValoresFechamento(const std::string& efetivo, const std::string& vale,
                                        const std::string& debito, const std::string& credito,
                                        const std::string& observacao);

struct TCaixaFechamento {
  int LocalId = 0;
  int ServidorId = 0;
};
// The operator's open till, or nothing (the refusal shown): no till
// ("Não possui caixa Aberto !!!!"), a till the server does not know yet
// ("Caixa não sincronizado, tente mais tarde"). Another operator's open till
// aborts (EAbortar) with its message.
std::optional<TCaixaFechamento> CaixaParaFechar();

enum class TDesfechoFechamento {
  Fechado,     // closed on the server, the preview read
  SemPrevia,   // closed on the server, the preview could not be read
  SemServidor, // the server was not reached: closed here and queued
  Recusado,    // the server refused: the till stays open
};
struct TResultadoFechamento {
  TDesfechoFechamento Desfecho = TDesfechoFechamento::SemServidor;
  TRespostaCaixa Fechamento;  // PUT .../fechar
  TRespostaCaixa Previa;      // GET financeiro/checkout/<id>
};
// PUT financeiro/checkout/<id>/fechar, then (closed) GET the figures. A
// failed closing is logged ("erro fechar caixa " + reply).
TResultadoFechamento FecharCaixaServidor(int servidorId, const TValoresFechamento& valores);

// On the screen's thread, after FecharCaixaServidor: the local row is
// closed (and queued when the server was not reached) and the outcome
// shown. True when the dialog goes on to the comparison page.
bool ConcluirFechamento(const TCaixaFechamento& caixa, const TValoresFechamento& valores,
                        const TResultadoFechamento& resultado);
// The local row closed with the amounts, and, with enfileirar, its queue
// record {"caixa": row}: one transaction, values bound.
void GravarFechamentoLocal(int localId, const TValoresFechamento& valores, bool enfileirar);

// One line of the comparison page.
struct TComparacao {
  bool Igual = false;   // equal at two decimals: light green, else light red
  std::string Status;   // "OK ", "Sobra " + difference, "Falta " + difference
};
// A difference past what a Currency holds reads kDiferencaForaDoLimite.
TComparacao CompararValores(Currency esperado, Currency informado);
extern const char* const kDiferencaForaDoLimite;

struct TLinhaPrevia {
  std::string Esperado, Informado;  // with the totals mask and symbol
  TComparacao Comparacao;
};
// Cash, debit card, credit card, credit voucher from the GET's resultado. A
// figure that is not a number within kValorMaximo shows "?" and
// kValorInvalidoServidor.
extern const char* const kValorInvalidoServidor;
std::array<TLinhaPrevia, 4> LinhasPrevia(TJsonObject resultado);

// Final remarks: PUT financeiro/checkout/<id>/dadosadicionais/ {obs}.
TRespostaCaixa EnviarConsideracoes(const std::string& servidorId, const std::string& obs);
// The message for a failed sending: the reply's msg, or "#003 Verifique
// sua conexão com internet: " + the reply.
std::string MensagemFalhaConsideracoes(const TRespostaCaixa& resposta);

#endif
