#include "talmera_pdv.sessao.h"

#include "formatacao.h"
#include "udm.h"
#include "zub.conexao.h"

TSessao* Sessao = nullptr;

TSessao::TSessao() { LimparCache(); }

void TSessao::LimparCache() {
  std::lock_guard l(trava_);
  Layout.clear();
  ActiveCheckout.clear();
  RequisitarVendedor.clear();
  CasasDecimaisTotalizador = -1;
  CasasDecimaisUnitario = -1;
  CasasDecimaisQuantidade = -1;
  ArmazenamentoId = -1;
  MoedaPadraoId = -1;
}

bool TSessao::GetLogado() const {
  std::lock_guard l(trava_);
  return Logado;
}

void TSessao::SetLogado(bool v) {
  std::lock_guard l(trava_);
  Logado = v;
}

std::string TSessao::GetTokenJwt() const {
  std::lock_guard l(trava_);
  return TokenJwt;
}

void TSessao::SetTokenJwt(const std::string& t) {
  std::lock_guard l(trava_);
  TokenJwt = t;
}

namespace {
int LerCasas(int& cache, const char* coluna, std::recursive_mutex& trava) {
  std::lock_guard l(trava);
  if (cache != -1) return cache;
  TConexao c;
  c.Query.SQL.Add(std::string("select pv.") + coluna + " from empresa e inner join parametros_venda pv on pv.id = e.parametros_venda_id");
  c.Query.Open();
  cache = static_cast<int>(c.Query.FieldByName(coluna).AsInteger());
  return cache;
}
}  // namespace

int TSessao::GetCasasDecimaisTotalizador() { return LerCasas(CasasDecimaisTotalizador, "casadecimal_totalizador", trava_); }
int TSessao::GetCasasDecimaisUnitario() { return LerCasas(CasasDecimaisUnitario, "casadecimal_unitario", trava_); }
int TSessao::GetCasasDecimaisQuantidade() { return LerCasas(CasasDecimaisQuantidade, "casadecimal_quantidade", trava_); }

std::string TSessao::GetCodigoBalanca() {
  TConexao c;
  c.Query.SQL.Add("select codigo_balanca from parametros_venda");
  c.Query.Open();
  return Trim(c.Query.FieldByName("codigo_balanca").AsString());
}
