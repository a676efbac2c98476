/*
 * Posts the branch-stock query for a product, shows the outcome to the operator, and turns a reply
 * object into rows with up to two grade columns. The request half opens no dialog and hands
 * failures back as a reply; everything the operator sees goes through MostrarEstoqueFiliais.
 * TSessao::ConsultarEstoqueFiliais runs both halves in turn on the calling thread, so it blocks
 * until the request has ended.
 */
#include "model.estoque.filiais.h"

#include <cmath>

#include "dialogos.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "talmera_pdv.sessao.h"

TJsonObject CorpoEstoqueFiliais(int64_t produtoId, int64_t gradeamentoId) {
  TJsonObject corpo;
  corpo.Put("produtoID", produtoId);
  if (gradeamentoId > 0) corpo.Put("gradeamentoID", gradeamentoId);
  return corpo;
}

TRespostaEstoqueFiliais RequisitarEstoqueFiliais(int64_t produtoId, int64_t gradeamentoId) {
  TRequisicao req;
  try {
    req.UrlBase = GetURLBase(6);
    req.Token = ObterTokenJWT();
  } catch (const std::exception& e) {
    // Either call above may raise. The exception's text becomes an ordinary failed reply, so
    // callers have a single error path.
    return {false, e.what(), {}};
  }
  req.Metodo = "post";
  req.Endpoint = "produto";
  req.Complemento = "estoque/";
  req.Corpo.SetText(CorpoEstoqueFiliais(produtoId, gradeamentoId).Stringify());
  return ExecutarRequisicao(req);
}

void MostrarEstoqueFiliais(const TRespostaEstoqueFiliais& resposta) {
  if (resposta.Ok) {
    dialogos().AbrirModal(kTelaEstoqueFiliais, TJsonObject().Put("dados", resposta.Retorno));
    return;
  }
  dialogos().Erro(resposta.Mensagem("#002 Verifique sua conexão com internet: " + resposta.Texto));
}

namespace {

std::optional<double> Quantidade(const TJsonValor& v) {
  // An empty value stays absent: turned into 0, it would count as red in QuantidadeEmVermelho.
  if (v.IsEmpty()) return std::nullopt;
  return v.AsNumber();
}

}  // namespace

TEstoqueFiliais LerEstoqueFiliais(const TJsonObject& resposta) {
  TEstoqueFiliais e;
  TJsonValor resultado = resposta.Ler("resultado");
  if (!resultado.IsArray()) return e;
  TJsonArray itens = resultado.AsArray();
  for (int i = 0; i < itens.Count(); ++i) {
    TJsonValor v = itens.Item(i);
    if (!v.IsObject()) continue;
    TJsonObject item = v.AsObject();
    // Linhas is empty until the first object is stored, so the heading comes from the first
    // object, not from index 0: in [null, A, B] it is A's. A grade filled only in B leaves its
    // column hidden.
    if (e.Linhas.empty()) {
      e.Produto = item.Ler("n_produto").AsString();
      if (!Trim(item.Ler("desc_grade_item").AsString()).empty()) {
        e.MostrarGrade1 = true;
        e.TituloGrade1 = item.Ler("desc_grade").AsString();
      }
      if (!Trim(item.Ler("desc_grade_item2").AsString()).empty()) {
        e.MostrarGrade2 = true;
        e.TituloGrade2 = item.Ler("desc_grade2").AsString();
      }
    }
    e.Linhas.push_back({item.Ler("n_unidade").AsString(), item.Ler("n_estoque").AsString(),
                        item.Ler("desc_grade_item").AsString(), item.Ler("desc_grade_item2").AsString(),
                        Quantidade(item.Ler("saldo")), Quantidade(item.Ler("condicional"))});
  }
  return e;
}

// 0.9 truncates to 0 and is red; 1.2 truncates to 1 and is not.
bool QuantidadeEmVermelho(double valor) { return std::trunc(valor) <= 0; }

// The session's routine lives here, above the session and the request it
// makes.
void TSessao::ConsultarEstoqueFiliais(int64_t produtoId, int64_t gradeamentoId) {
  MostrarEstoqueFiliais(RequisitarEstoqueFiliais(produtoId, gradeamentoId));
}
