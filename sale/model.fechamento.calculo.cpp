/*
 * Computes what a sale costs under a payment term and how it is split. The Digitar methods store
 * what the operator typed and remember whether a rate or a value leads; CalcularDescontoAcrescimo
 * then derives the other one and the totals. LinhaPlano and GerarParcelas read those results, so
 * they must run after it. Sums and comparisons are made in ten-thousandths, where 1.50 is 15000,
 * to keep binary fractions out of them.
 */
#include "model.fechamento.calculo.h"

#include <cmath>

#include "dialogos.h"
#include "funcoes.h"
#include "sessao.mascaras.h"
#include "talmera_pdv.sessao.h"

namespace {

// x 10000 rounded to an integer, as the plan's Currency steps do.
double Inteiro(double v) { return std::nearbyint(v); }

// Resets the caller's variable through the reference, then returns the field so that the caller
// can focus it.
TCampoFechamento Recusar(const char* texto, double& campo, TCampoFechamento qual) {
  dialogos().Erro(texto);
  campo = 0;
  return qual;
}

}  // namespace

void TCalculoFechamento::DigitarAcrescimo(double valor) {
  Acrescimo = valor;
  acrescimoDoPrazo_ = false;
}

void TCalculoFechamento::DigitarAliquotaAcrescimo(double aliquota) {
  AliqAcrescimo = aliquota;
  // Uses the DescontoPrazo of the last calculation, so the term must have been computed before a
  // rate is typed.
  Acrescimo = Arredondar(-1, CalcularPercentual(aliquota, TotalPromocao + TotalSemPromocao - DescontoPrazo));
  acrescimoDoPrazo_ = false;
}

void TCalculoFechamento::DigitarDesconto(double valor) {
  ValorDesconto = valor;
  DescontoPorAliquota = false;
}

void TCalculoFechamento::DigitarAliquotaDesconto(double aliquota) {
  AliqDesconto = aliquota;
  DescontoPorAliquota = true;
}

// Example: 200 at full price, 50 promotional, term discount 10%, manual discount 9, delivery 10.
// DescontoPrazo is 20, 180 can still be discounted, and the total is 10 + 180 + 50 - 9 = 231. When
// several fields are refused, the result names the last one.
TCampoFechamento TCalculoFechamento::CalcularDescontoAcrescimo(const TPrazoFechamento& prazo) {
  TCampoFechamento foco = TCampoFechamento::Nenhum;
  // The term's discount first: the surcharge is taken on what is left.
  DescontoPrazo = prazo.AliqDesconto > 0 ? prazo.AliqDesconto * TotalSemPromocao / 100 : 0;
  double descontavel = TotalSemPromocao - DescontoPrazo;

  if (prazo.AcrescimoDefault()) {
    AliqAcrescimo = prazo.AliqAcrescimo;
    Acrescimo = Arredondar(-1, CalcularPercentual(prazo.AliqAcrescimo, TotalPromocao + descontavel));
    acrescimoDoPrazo_ = true;
  } else if (acrescimoDoPrazo_) {
    // Clears a surcharge left by the previous term; a typed one has the flag false and is kept.
    AliqAcrescimo = 0;
    Acrescimo = 0;
    acrescimoDoPrazo_ = false;
  }

  if (Entrega < 0) foco = Recusar("Taxa Entrega Invalida", Entrega, TCampoFechamento::Entrega);
  if (Acrescimo < 0) {
    AliqAcrescimo = 0;
    foco = Recusar("Valor Acrescimo Invalido", Acrescimo, TCampoFechamento::Acrescimo);
  }
  if (CampoEntrada < 0) foco = Recusar("Valor Entrada Invalido", CampoEntrada, TCampoFechamento::ValorEntrada);

  Currency base = ParaCurrency(descontavel);
  ValorEntrada = prazo.Crediario ? CampoEntrada : 0;

  // This refusal returns before the totals, which keep the values of the previous call. Callers
  // must not go on until a call returns Nenhum.
  if (AliqDesconto < 0) {
    DescontoPorAliquota = false;
    ValorDesconto = 0;
    return Recusar("Aliquota Desconto Invalido", AliqDesconto, TCampoFechamento::AliqDesconto);
  }
  if (DescontoPorAliquota)
    ValorDesconto = Arredondar(-1, CalcularPercentual(AliqDesconto, descontavel));
  else
    AliqDesconto = Arredondar(2, CalcularAliquota(ValorDesconto, descontavel));

  // Never more than what can be discounted, never negative.
  if (ValorDesconto < 0 || ParaCurrency(ValorDesconto) > base) {
    AliqDesconto = 0;
    DescontoPorAliquota = false;
    foco = Recusar("Valor Desconto Invalido", ValorDesconto, TCampoFechamento::ValorDesconto);
  }
  if (AliqDesconto > 0 && TotalSemPromocao == 0)
    return Recusar("Aliquota Desconto Invalido", AliqDesconto, TCampoFechamento::AliqDesconto);

  // The surcharge's rate as shown, from its value.
  Currency baseAcrescimo = ParaCurrency(TotalPromocao + descontavel);
  if (baseAcrescimo != 0) {
    // A surcharge of 5 on a base of 100 gives 50000 / 1000000 * 10000 = 500, which the next line
    // turns into 5 percent.
    double razao = Inteiro(Acrescimo * 10000 / static_cast<double>(baseAcrescimo) * 10000);
    AliqAcrescimo = razao * 100 / 10000;
  } else {
    AliqAcrescimo = 0;
  }

  double semEntrada = Arredondar(-1, Entrega + Acrescimo + CurrencyParaDouble(base) + TotalPromocao) - ValorDesconto;
  if (ValorEntrada > 0 && ParaCurrency(ValorEntrada) > ParaCurrency(semEntrada)) {
    ValorEntrada = 0;
    foco = Recusar("Valor Entrada Invalido", CampoEntrada, TCampoFechamento::ValorEntrada);
  }
  // With the 231 of the example and a down payment of 31, a store-credit term leaves 200 for the
  // instalments and 31 to pay now; another term has no down payment and pays the whole 231.
  ValorCrediario = semEntrada - ValorEntrada;
  if (prazo.Crediario)
    ValorPagar = ValorEntrada;
  else
    ValorPagar = (Inteiro(Acrescimo * 10000 + static_cast<double>(base) + Entrega * 10000 + TotalPromocao * 10000) -
                  Inteiro((ValorDesconto + ValorEntrada) * 10000)) /
                 10000;
  TotalGeral = Entrega + TotalPromocao + TotalSemPromocao - (ValorDesconto + DescontoPrazo) + Acrescimo;
  return foco;
}

// Each line is priced with its own term's rates, while the manual discount and the down payment
// come from the last calculation.
std::string TCalculoFechamento::LinhaPlano(const TPrazoFechamento& p) const {
  std::string linha = p.DisplayResumo + "     (";
  double v = Inteiro(TotalSemPromocao * 10000);
  if (p.AliqDesconto > 0) v -= Inteiro(CalcularPercentual(p.AliqDesconto, v / 10000) * 10000);
  if (p.AliqAcrescimo > 0)
    v += Inteiro(CalcularPercentual(p.AliqAcrescimo, (TotalPromocao * 10000 + v) / 10000) * 10000);
  double t = Inteiro(Entrega * 10000 + TotalPromocao * 10000 + v) - Inteiro(ValorDesconto * 10000);
  if (p.Crediario && ValorEntrada > 0) {
    linha = p.DisplayResumo + " ==>  Entrada: " + FormatarTotalizador(ValorEntrada, true) + "  (";
    t -= Inteiro(ValorEntrada * 10000);
  }
  // A term without instalments counts as one payment, which also avoids a division by zero.
  int n = p.NParcelas > 0 ? p.NParcelas : 1;
  linha += FormatFloat("00", n) + " x " + FormatarTotalizador(t / n / 10000, true) + ")";
  if (p.AliqAcrescimo > 0) linha += "  Acresc: " + FormatarPercentual(p.AliqAcrescimo) + "%";
  return linha;
}

// Text that is not a number counts as 0, so two empty arguments give "000-000000".
std::string TCalculoFechamento::DocumentoParcela(const std::string& serie, const std::string& documento) {
  return FormatFloat("000", static_cast<double>(StrToIntDef(Trim(serie), 0))) + "-" +
         FormatFloat("000000", static_cast<double>(StrToIntDef(Trim(documento), 0)));
}

std::vector<TParcelaFechamento> TCalculoFechamento::GerarParcelas(const TPrazoFechamento& p, TDateTime hoje,
                                                                  const std::string& serie,
                                                                  const std::string& documento) const {
  std::vector<TParcelaFechamento> r;
  if (!p.Crediario || p.NParcelas <= 0) return r;
  // One day is added to both intervals: with 30 in PrimeiroVencimento and VenciveisDe, the due
  // dates fall 31 and 62 days after today.
  TDateTime vencimento = DateOf(hoje) + p.PrimeiroVencimento + 1;
  Currency valor = ParaCurrency(Arredondar(-1, ValorCrediario / p.NParcelas));
  Currency soma = 0;
  std::string doc = DocumentoParcela(serie, documento);
  for (int i = 1; i <= p.NParcelas; ++i) {
    r.push_back({i, doc, vencimento, CurrencyParaDouble(valor)});
    soma += valor;
    vencimento += p.VenciveisDe + 1;
  }
  Currency alvo = ParaCurrency(ValorCrediario);
  // With cents as the rounding, 100 in 3 gives 33.33 each and a sum of 99.99; the first becomes
  // 33.33 - (99.99 - 100) = 33.34.
  if (soma != alvo) r.front().Valor = CurrencyParaDouble(valor - (soma - alvo));
  return r;
}
