// How an amount is paid: cash in one of the active currencies, credit and
// debit card, cheque and credit voucher. Keeps the payment rows, tells what
// is missing, paid or due as change, checks the payment against the amount
// and the change rule, and gives the rows as the payment records
// (tipo_liquidacao "efetivo", "credito", "debito", "cheque", "vale",
// "troco") that the sale and the settlements send to the server.
//
// Amounts are Currency (int64 x 10000). The payment frame is a thin form over
// this class; the closing and the settlements read it.
#ifndef SALE_MODEL_PAGAMENTO_H
#define SALE_MODEL_PAGAMENTO_H

#include <string>
#include <vector>

#include "formatacao.h"
#include "jsonpack.h"

struct TOpcaoLista {
  int Id = 0;
  std::string Descricao;
};
// The id and description (trimmed) of each row the query gives, in its order.
std::vector<TOpcaoLista> CarregarOpcoes(const std::string& sql);

// Dados de um cheque como o operador os digitou.
struct TDadosCheque {
  std::string Numero, Banco, Agencia, AgenciaDigito, Conta, ContaDigito, Documento, Nome, Valor, Vencimento;
};

// The server's answer about a credit voucher.
struct TConsultaVale {
  bool Sucesso = false;
  int Status = 0;
  TJsonObject Resultado;  // resultado: id, valor, status
};

enum class TResultadoCheque { Ignorado, Recusado, ReaproveitarDados, LimparDados };

class TModeloPagamento {
 public:
  // Resets the payment: no rows, the amount rounded to two places.
  void Iniciar(int maxParcelas, int clienteId, double valor);
  // The currencies and card brands of the local tables (empty lists when a
  // table does not exist).
  void CarregarListas();

  std::vector<TOpcaoLista> Moedas, Creditos, Debitos;
  int MoedaPadraoId = 0;

  // Each register gives false when it appended nothing (a refusal is shown).
  bool RegistrarDinheiro(double valor, int moedaId, const std::string& moeda);
  bool RegistrarCredito(double valor, const std::string& parcelas, int bandeiraId, const std::string& bandeira,
                        const std::string& autorizacao);
  bool RegistrarDebito(double valor, int bandeiraId, const std::string& bandeira, const std::string& autorizacao);
  TResultadoCheque RegistrarCheque(const TDadosCheque& cheque);

  // A voucher in three steps, so that the request runs off the screen's
  // thread: the number's checks, the request (any thread), and the checks
  // of the answer with the operator's confirmation.
  bool ConferirNumeroVale(const std::string& numero);
  static TConsultaVale ConsultarVale(const std::string& numero);
  bool RegistrarVale(const std::string& numero, TConsultaVale consulta);

  Currency GetValorTotal() const { return ValorTotal_; }
  Currency GetValorPago() const { return ValorPago_; }
  Currency GetValorQuitado() const;  // paid, capped at the amount
  Currency GetValorTroco() const;
  Currency GetValorEfetivo() const;  // the cash rows
  bool PossuiCartao() const;
  int GetMaxParcelas() const { return MaxParcelas_; }
  int GetClienteId() const { return ClienteId_; }
  bool Iniciado() const { return iniciado_; }
  const TJsonArray& Linhas() const { return linhas_; }

  // "Falta pagar R$ 10,00", "Pago" or "Troco R$ 10,00".
  std::string TextoDisplay() const;

  bool ValidarPagamento(bool trocoEmVale) const;
  // The rows as payment records; with pdvId >= 0 each one stamped with the
  // terminal and the settlement, and the change row added when change is
  // given in cash. The rows kept here are not touched, so a second call
  // gives the same records.
  TJsonArray GerarLiquidacoes(int pdvId, int baixaId, bool trocoEmVale) const;

 private:
  TJsonObject NovaLinha(const std::string& tipo, const std::string& display, double valor);
  void AtualizarDisplay();

  Currency ValorTotal_ = 0;
  Currency ValorPago_ = 0;
  int MaxParcelas_ = 0;
  int ClienteId_ = 0;
  bool iniciado_ = false;
  TJsonArray linhas_;
};

#endif
