/*
 * Builds up a payment as JSON rows and derives the paid sum, the change and the final records from
 * them. Iniciar must come first, since it sets the amount, the instalment limit and the client
 * that the later checks read. The Registrar methods check their input, append a row made by
 * NovaLinha and call AtualizarDisplay, which keeps ValorPago_ in step with linhas_. A voucher
 * passes through ConferirNumeroVale, ConsultarVale and RegistrarVale in that order.
 * ValidarPagamento and GerarLiquidacoes then read the rows without changing them.
 */
#include "model.pagamento.h"

#include "dialogos.h"
#include "funcoes.esquema.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"
#include "valores.h"
#include "zub.conexao.h"

namespace {

// The keys of a payment record. A row starts with all of them null and its kind fills in the ones
// it uses, so cash and cheque rows have the same shape. A key written by a Registrar method must
// be spelled exactly as here, or the row gets an extra key and the listed one stays null.
const char* const kCampos[] = {"valor",          "display",          "moeda_id",         "cambio",
                               "valor_moeda",    "tipo_liquidacao",  "pdv_id",           "hibrido_baixa_id",
                               "cartao_bandeira_id", "vale_id",      "cheque_numero",    "cheque_pessoa_id",
                               "cheque_cpf_cnpj", "cheque_emitente", "cheque_agencia",   "cheque_conta",
                               "cheque_agencia_digito", "cheque_conta_digito", "chequeBanco", "cheque_vencimento",
                               "cartao_nsu",     "cartao_parcela"};

// Empty text gives false, and so does a sign, a space or a decimal mark.
bool SomenteDigitos(const std::string& s) {
  if (s.empty()) return false;
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return true;
}

}  // namespace

std::vector<TOpcaoLista> CarregarOpcoes(const std::string& sql) {
  std::vector<TOpcaoLista> r;
  TConexao c;
  c.Query.SQL.Add(sql);
  c.Query.Open();
  for (; !c.Query.Eof(); c.Query.Next()) {
    int id = static_cast<int>(c.Query.FieldByName("id").AsInteger());
    r.push_back({id, Trim(c.Query.FieldByName("descricao").AsString())});
  }
  return r;
}

// Starting again drops the rows of the previous payment, and the closing AtualizarDisplay brings
// ValorPago_ back to zero. The lists and MoedaPadraoId stay as they were.
void TModeloPagamento::Iniciar(int maxParcelas, int clienteId, double valor) {
  ClienteId_ = clienteId;
  MaxParcelas_ = maxParcelas;
  linhas_ = TJsonArray();
  ValorTotal_ = ParaCurrency(Arredondar(2, valor));
  iniciado_ = true;
  AtualizarDisplay();
}

// The lists are emptied first, so a second call doesn't duplicate options. A brand with both terms
// above zero appears among the credits and the debits.
void TModeloPagamento::CarregarListas() {
  Moedas.clear();
  Creditos.clear();
  Debitos.clear();
  if (ExisteTabelaLocal("moeda"))
    Moedas = CarregarOpcoes("select * from moeda where ativo = " + QuotedStr("true") + " order by descricao ");
  if (ExisteTabelaLocal("bandeira_cartao")) {
    Creditos = CarregarOpcoes("select * from bandeira_cartao where ativo = " + QuotedStr("true") +
                     " and prazo_credito > 0  order by descricao ");
    Debitos = CarregarOpcoes("select * from bandeira_cartao where ativo = " + QuotedStr("true") +
                    " and prazo_debito > 0  order by descricao ");
  }
  MoedaPadraoId = Sessao ? Sessao->GetMoedaPadraoId() : 0;
}

TJsonObject TModeloPagamento::NovaLinha(const std::string& tipo, const std::string& display, double valor) {
  TJsonObject l;
  for (const char* campo : kCampos) l.Put(campo, nullptr);
  l.Put("valor", valor);
  l.Put("display", display);
  l.Put("tipo_liquidacao", tipo);
  return l;
}

// Sums from zero instead of adding the newest row, so the total can't drift from linhas_. Each
// value becomes Currency before the addition, which keeps the sum exact. Any change to linhas_
// must be followed by this call.
void TModeloPagamento::AtualizarDisplay() {
  ValorPago_ = 0;
  for (int i = 0; i < linhas_.Count(); ++i) ValorPago_ += ParaCurrency(linhas_.O(i).F("valor"));
}

std::string TModeloPagamento::TextoDisplay() const {
  if (ValorTotal_ > ValorPago_)
    return "Falta pagar " + FormatarTotalizador(CurrencyParaDouble(ValorTotal_ - ValorPago_), true);
  if (ValorTotal_ == ValorPago_) return "Pago";
  return "Troco " + FormatarTotalizador(CurrencyParaDouble(ValorPago_ - ValorTotal_), true);
}

// The value isn't capped at what is missing: 50 in cash against 30 due is stored as 50, and the 20
// over shows as change. A value of zero or less gives false without a message.
bool TModeloPagamento::RegistrarDinheiro(double valor, int moedaId, const std::string& moeda) {
  if (!iniciado_ || valor <= 0) return false;
  std::string display = moedaId == MoedaPadraoId ? "Efetivo" : "Efetivo (" + moeda + ")";
  TJsonObject l = NovaLinha("efetivo", display, valor);
  l.Put("moeda_id", moedaId);
  linhas_.Add(l);
  AtualizarDisplay();
  return true;
}

bool TModeloPagamento::RegistrarCredito(double valor, const std::string& parcelas, int bandeiraId,
                                        const std::string& bandeira, const std::string& autorizacao) {
  if (!iniciado_ || valor <= 0) return false;
  int64_t n = 0;
  // Text that isn't a number becomes 0 and so gets the same refusal as a typed 0. With
  // MaxParcelas_ at 3, "3" passes and "4" is refused.
  if (!TryStrToInt(Trim(parcelas), n)) n = 0;
  if (n <= 0) {
    dialogos().Erro("Numero de parcelas invalida");
    return false;
  }
  if (n > MaxParcelas_) {
    dialogos().Erro("Numero de parcelas Excede maximo permitido\r Verifique prazo de pagamento ");
    return false;
  }
  if (bandeiraId == 0) {
    dialogos().Erro("Bandeira Não selecionada");
    return false;
  }
  TJsonObject l = NovaLinha("credito", "Crédito(" + bandeira + ") ", valor);
  l.Put("cartao_nsu", autorizacao);
  l.Put("cartao_parcela", n);
  l.Put("cartao_bandeira_id", bandeiraId);
  linhas_.Add(l);
  AtualizarDisplay();
  return true;
}

bool TModeloPagamento::RegistrarDebito(double valor, int bandeiraId, const std::string& bandeira,
                                       const std::string& autorizacao) {
  if (!iniciado_ || valor <= 0) return false;
  if (bandeiraId == 0) {
    dialogos().Erro("Bandeira Não selecionada");
    return false;
  }
  TJsonObject l = NovaLinha("debito", "Débito(" + bandeira + ") ", valor);
  l.Put("cartao_nsu", autorizacao);
  l.Put("cartao_parcela", MaxParcelas_);
  l.Put("cartao_bandeira_id", bandeiraId);
  linhas_.Add(l);
  AtualizarDisplay();
  return true;
}

TResultadoCheque TModeloPagamento::RegistrarCheque(const TDadosCheque& ch) {
  double valor = 0;
  try {
    valor = TextoParaFloat(ch.Valor);
  } catch (const EConversao&) {
    // An amount that can't be read becomes -1 rather than 0, because 0 is ignored silently below.
    // It goes on through the checks so that the operator sees a refusal.
    valor = -1;
  }
  if (!iniciado_ || valor == 0) return TResultadoCheque::Ignorado;
  auto recusar = [](const char* texto) {
    dialogos().Erro(texto);
    return TResultadoCheque::Recusado;
  };
  if (ClienteId_ < 2) return recusar("Não Aceito cheque de cliente sem cadastro");
  TDateTime vencimento = 0;
  if (!TryStrToDate(Trim(ch.Vencimento), vencimento)) return recusar("Vencimento Cheque invalido");
  if (Trim(ch.Numero).empty()) return recusar("Numero Cheque invalido");
  if (Trim(ch.Banco).empty()) return recusar("Nome Banco invalido");
  if (Trim(ch.Documento).empty()) return recusar("Documento Emissor Cheque");
  if (Trim(ch.Nome).empty()) return recusar("Nome Emissor Cheque");
  double simples = 0;
  if (!TryStrToFloat(Trim(ch.Valor), simples) || simples <= 0) return recusar("Valor do Cheque Invalido");

  TJsonObject l = NovaLinha("cheque", "Cheque: " + Trim(ch.Vencimento), simples);
  l.Put("chequeBanco", Trim(ch.Banco));
  l.Put("cheque_agencia", Trim(ch.Agencia));
  l.Put("cheque_agencia_digito", Trim(ch.AgenciaDigito));
  l.Put("cheque_conta", Trim(ch.Conta));
  l.Put("cheque_conta_digito", Trim(ch.ContaDigito));
  l.Put("cheque_emitente", Trim(ch.Nome));
  l.Put("cheque_cpf_cnpj", Trim(ch.Documento));
  l.Put("cheque_numero", Trim(ch.Numero));
  // In this format "mm" is the month and "nn" the minutes. Only a date was read, so the time part
  // is midnight.
  l.Put("cheque_vencimento", FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", vencimento));
  l.Put("cheque_pessoa_id", ClienteId_);
  linhas_.Add(l);
  AtualizarDisplay();
  // The row is already stored when the question appears; the answer only tells the caller whether
  // to keep the typed cheque data.
  return dialogos().Perguntar("Reaproveitar Dados") ? TResultadoCheque::ReaproveitarDados
                                                    : TResultadoCheque::LimparDados;
}

bool TModeloPagamento::ConferirNumeroVale(const std::string& numero) {
  std::string n = Trim(numero);
  if (n.empty()) {
    dialogos().Erro("Numero do vale não informado");
    return false;
  }
  // Only digits go into the request's path.
  if (!SomenteDigitos(n) || n.size() > 18) {
    dialogos().Erro("Vale Invalido");
    return false;
  }
  // Compared as numbers, so "007" matches a stored vale_id of 7. The limit of 18 digits above
  // keeps the value within an int64.
  int64_t id = StrToIntDef(n, -1);
  for (int i = 0; i < linhas_.Count(); ++i) {
    TJsonObject l = linhas_.O(i);
    if (l.S("tipo_liquidacao") == "vale" && l.I("vale_id") == id) {
      dialogos().Erro("Vale Ja Lançado");
      return false;
    }
  }
  return true;
}

// Static and free of member access, so it can run while the screen's thread uses the payment. The
// answer is cloned because req ends with this call.
TConsultaVale TModeloPagamento::ConsultarVale(const std::string& numero) {
  TConsultaVale r;
  TRequisicao req;
  req.UrlBase = GetURLBase(3);
  req.Endpoint = "financeiro/vale_credito";
  req.Complemento = Trim(numero);
  req.Token = ObterTokenJWT();
  req.Metodo = "get";
  r.Sucesso = req.Executar();
  r.Status = req.Status;
  if (r.Sucesso) {
    TJsonValor v = req.Retorno.Ler("resultado");
    if (v.IsObject()) r.Resultado = v.AsObject().Clonar();
  }
  return r;
}

bool TModeloPagamento::RegistrarVale(const std::string& numero, TConsultaVale consulta) {
  if (!consulta.Sucesso) {
    dialogos().Erro("Vale Invalido");
    return false;
  }
  TJsonObject& v = consulta.Resultado;
  std::string status = LowerCase(Trim(v.S("status")));
  if (status == "b") return dialogos().Erro("Vale Credito BLOQUEADO"), false;
  if (status == "u") return dialogos().Erro("Vale Credito Ja UTILIZADO"), false;
  if (status == "c") return dialogos().Erro("Vale Credito Ja CANCELADO"), false;
  // The balance is the server's figure: a text, an infinity or an amount
  // past any voucher never reaches the payment.
  double valor = 0;
  if (!ValorExterno(v.Ler("valor"), TSinal::NaoNegativo, kValorMaximo, valor)) {
    dialogos().Erro("Vale Credito com valor inválido");
    return false;
  }
  if (!dialogos().Perguntar("Registrar Vale\rValor:" + FormatarTotalizador(valor, true))) return false;
  // Tested after conversion to four decimal places, so a balance such as 0.00001 counts as zero.
  if (ParaCurrency(valor) <= 0) {
    dialogos().Erro("Vale crédito com saldo zero ");
    return false;
  }
  // The whole balance is registered, even beyond what is missing: a voucher of 80 against 50
  // leaves 30 as change, which ValidarPagamento accepts only with trocoEmVale unless cash rows
  // cover it.
  TJsonObject l = NovaLinha("vale", "Vale Credito " + Trim(numero), valor);
  l.Put("vale_id", v.I("id"));
  linhas_.Add(l);
  AtualizarDisplay();
  return true;
}

// With 100 due, 120 paid gives 100 and 70 paid gives 70.
Currency TModeloPagamento::GetValorQuitado() const {
  if (!iniciado_) return 0;
  return std::min(ValorPago_, ValorTotal_);
}

Currency TModeloPagamento::GetValorTroco() const { return ValorPago_ > ValorTotal_ ? ValorPago_ - ValorTotal_ : 0; }

Currency TModeloPagamento::GetValorEfetivo() const {
  Currency s = 0;
  for (int i = 0; i < linhas_.Count(); ++i) {
    TJsonObject l = linhas_.O(i);
    if (l.S("tipo_liquidacao") == "efetivo") s += ParaCurrency(l.F("valor"));
  }
  return s;
}

bool TModeloPagamento::PossuiCartao() const {
  for (int i = 0; i < linhas_.Count(); ++i) {
    std::string t = linhas_.O(i).S("tipo_liquidacao");
    if (t == "debito" || t == "credito") return true;
  }
  return false;
}

// Sufficiency is judged at two places, so 9.996 paid settles 10.00. Change may not exceed the cash
// received unless it goes into a voucher. With 100 due, 90 by card and 30 in cash pass, as the
// change of 20 is within the 30; 110 by card and 5 in cash are refused, as 15 exceeds 5.
bool TModeloPagamento::ValidarPagamento(bool trocoEmVale) const {
  if (Arredondar(2, CurrencyParaDouble(ValorTotal_)) > Arredondar(2, CurrencyParaDouble(ValorPago_))) {
    dialogos().Erro("Valor Pago Insuficiente");
    return false;
  }
  if (ValorPago_ > ValorTotal_ && GetValorTroco() > GetValorEfetivo()) {
    if (trocoEmVale) return true;
    dialogos().Erro("troco permitido somente atraves de vale crédito");
    return false;
  }
  return true;
}

TJsonArray TModeloPagamento::GerarLiquidacoes(int pdvId, int baixaId, bool trocoEmVale) const {
  TJsonArray r = linhas_.Clonar();
  // A negative pdvId asks for the plain rows, with neither change row nor stamps.
  if (pdvId < 0) return r;
  if (ValorPago_ > ValorTotal_ && !trocoEmVale) {
    // Total minus paid, so the change is negative: 100 due and 120 paid give -20, and the records
    // add up to the 100 due.
    double troco = Arredondar(2, Arredondar(2, CurrencyParaDouble(ValorTotal_)) -
                                     Arredondar(2, CurrencyParaDouble(ValorPago_)));
    TJsonObject l;
    for (const char* campo : kCampos) l.Put(campo, nullptr);
    l.Put("valor", troco);
    l.Put("display", "troco");
    l.Put("tipo_liquidacao", "troco");
    r.Add(l);
  }
  // Runs after the change row is added, so that row is stamped too.
  for (int i = 0; i < r.Count(); ++i) {
    TJsonObject l = r.O(i);
    l.Put("pdv_id", pdvId);
    l.Put("hibrido_baixa_id", baixaId);
  }
  return r;
}
