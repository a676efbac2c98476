#include "model.devolucao.semorigem.h"

#include "controller.devolucao.h"
#include "dialogos.h"
#include "funcoes.h"
#include "model.produtos.pesquisa.h"
#include "model.request.http.h"
#include "model.venda.h"
#include "sessao.ganchos.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "valores.h"
#include "wcursos.h"
#include "zub.conexao.h"

namespace {

TJsonArray ProcurarProduto(const std::string& codigo, const std::string& grade) {
  TConexao c;
  if (!MontarSQLProdutoVenda(c.Query, codigo, std::to_string(Sessao->GetArmazenamentoId()),
                             std::to_string(Sessao->GetTabelaPrecoId()), grade))
    return TJsonArray();
  c.Query.Open();
  return TConexao::DataSetParaJsonArray(c.Query);
}

// The grade entries as the variant choice lists them.
TJsonArray Variantes(const TJsonArray& linhas) {
  TJsonArray v;
  for (int i = 0; i < linhas.Count(); ++i) {
    TJsonObject l = linhas.O(i), r;
    for (const char* chave : {"produto_id", "descricao", "gradeamento_id", "n_marca", "saldo_gerencial",
                              "medida_descricao"})
      r.Put(chave, l.Ler(chave));
    r.Put("valor", Arredondar(Sessao->GetCasasDecimaisUnitario(), l.F("valor")));
    v.Add(r);
  }
  return v;
}

void ConferirProduto(TJsonObject p) {
  if (p.I("produto_id") == 0) MostrarErroAbortar("Produto Invalido");
  if (p.F("valor") == 0) MostrarErroAbortar("produto sem preco definido");
  if (SameText(Trim(p.S("ativo")), "false")) MostrarErroAbortar("produto esta inativo");
  if (Trim(p.S("medida_descricao")).size() < 2) MostrarErroAbortar("Unidade Medida informada Invalida");
}

std::string TextoDe(const TJsonObject& o, const char* chave) {
  TJsonValor v = o.Ler(chave);
  return v.IsNull() || v.IsObject() || v.IsArray() ? "" : v.AsString();
}

// What a refused save shows: the server's resultado.msg, else its msg,
// else the reply as it came.
std::string MotivoRecusa(const TJsonObject& retorno, const std::string& texto) {
  TJsonValor resultado = retorno.Ler("resultado");
  if (resultado.IsObject()) {
    std::string m = TextoDe(resultado.AsObject(), "msg");
    if (!m.empty()) return m;
  }
  std::string m = TextoDe(retorno, "msg");
  if (!m.empty()) return m;
  return texto.empty() ? "#016 Verifique sua conexão com internet: sem resposta do servidor" : texto;
}

}  // namespace

bool TDevolucaoSemOrigem::BuscarProduto(const std::string& codigo, const std::string& grade) {
  TJsonArray linhas = ProcurarProduto(codigo, grade);
  if (linhas.Count() >= 2) {
    TEscolhaProduto escolha = EscolherVarianteProduto(Variantes(linhas));
    if (!escolha.Escolheu()) return false;
    linhas = ProcurarProduto(escolha.Id, escolha.Complemento);
  }
  TJsonObject produto = linhas.Count() > 0 ? linhas.O(0).Clonar() : TJsonObject();
  ConferirProduto(produto);
  ProdutoAtual = produto;
  return true;
}

TDevolucaoSemOrigem::TRecusa TDevolucaoSemOrigem::Inserir(const std::string& valorDigitado) {
  if (ProdutoAtual.I("produto_id") == 0) {
    dialogos().Erro(kMsgSemProduto);
    return TRecusa::Produto;
  }
  Currency valor = 0;
  if (!LerValorDigitado(valorDigitado, TSinal::Positivo, kValorMaximo, valor)) {
    dialogos().Erro(kMsgSemValor);
    return TRecusa::Valor;
  }
  const double v = CurrencyParaDouble(valor);
  const double custo = ProdutoAtual.F("custo_unitario");
  TJsonObject l;
  l.Put("produto_id", ProdutoAtual.I("produto_id"));
  l.Put("n_marca", ProdutoAtual.S("n_marca"));
  l.Put("n_unidade", ProdutoAtual.S("medida_descricao"));
  l.Put("quantidade", 1.0);
  l.Put("valor_unitario", v);
  l.Put("valor_final", v);
  l.Put("aliq_desconto", 0.0);
  l.Put("vl_desconto", 0.0);
  l.Put("sub_total", v);
  l.Put("descricao", ProdutoAtual.S("descricao"));
  l.Put("valor_custof", custo);
  l.Put("valor_custo", custo);
  l.Put("total_custof", custo * 1);
  l.Put("total_custo", custo * 1);
  l.Put("grade_id", nullptr);
  l.Put("descricao_adicional", nullptr);
  Itens.Add(l);
  ProdutoAtual = TJsonObject();
  AtualizarTotais();
  return TRecusa::Nenhuma;
}

void TDevolucaoSemOrigem::AtualizarTotais() {
  TotalDevolucao = 0;
  TotalCusto = 0;
  for (int i = 0; i < Itens.Count(); ++i) {
    TotalDevolucao += ParaCurrency(Itens.O(i).F("sub_total"));
    TotalCusto += ParaCurrency(Itens.O(i).F("total_custo"));
  }
}

TJsonObject TDevolucaoSemOrigem::Corpo(int64_t clienteId, int64_t vendedorId) const {
  TJsonObject c;
  c.Put("data_emissao", AgoraISO8601UTC());
  c.Put("cliente_id", clienteId);
  c.Put("vendedor_id", vendedorId);
  c.Put("operador_id", static_cast<int64_t>(Sessao->GetUsuarioId()));
  const int64_t empresa = Sessao->GetEmpresaId();
  c.Put("empresa_devolucao_id", empresa);
  c.Put("empresa_venda_id", empresa);
  c.Put("total_devolucao", CurrencyParaDouble(TotalDevolucao));
  c.Put("total_custo", CurrencyParaDouble(TotalCusto));
  c.Put("total_lucro", CurrencyParaDouble(TotalDevolucao - TotalCusto));
  c.Put("obs", std::string());
  c.Put("ativo", true);
  c.Put("itens", Itens.Clonar());
  return c;
}

bool TDevolucaoSemOrigem::Gravar(int64_t clienteId, int64_t vendedorId) {
  const std::string corpo = Corpo(clienteId, vendedorId).Stringify();
  bool ok = false;
  std::string texto;
  TJsonObject retorno;
  auto trabalho = [&] {
    TRequisicao r;
    r.UrlBase = GetURLBase(4);
    r.Endpoint = "vendas/devolucao-sem-origem";
    r.Complemento = "";
    r.Metodo = "post";
    r.Corpo.SetText(corpo);
    r.Token = ObterTokenJWT();
    ok = r.Executar();
    texto = r.Resposta.Text();
    retorno = r.Retorno;
  };
  {
    TCursorEspera cursor;
    if (const auto& semTravar = GanchosSessao().ExecutarSemTravar)
      semTravar(trabalho);
    else
      trabalho();
  }
  if (!ok) {
    dialogos().Erro(MotivoRecusa(retorno, texto));
    return false;
  }
  TDevolucao devolucao;
  TJsonValor resultado = retorno.Ler("resultado");
  devolucao.Id = resultado.IsObject() ? resultado.AsObject().I("id") : 0;
  if (devolucao.Id <= 0 || !devolucao.Imprimir(true)) dialogos().Informacao(kMsgSemRelatorio);
  return true;
}
