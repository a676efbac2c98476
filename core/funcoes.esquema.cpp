#include "funcoes.esquema.h"

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.h"
#include "jsonpack.h"
#include "model.request.http.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

void PrepararRequisicaoDefinicao(TRequisicao& requisicao, const std::string& tabela) {
  requisicao.UrlBase = GetURLBase(5);
  requisicao.Metodo = "get";
  requisicao.Endpoint = tabela.empty() ? "general/pdv/table/all-ddl" : "general/pdv/table/ddl";
  requisicao.Complemento = "";
  if (Sessao) {
    requisicao.Usuario = Sessao->GetUsuario();
    requisicao.Senha = Sessao->GetSenha();
  }
  requisicao.AdicionarHeader("canal-token", GetCanalToken());
  requisicao.AdicionarHeader("pdv-token", Sessao ? Sessao->GetTokenRemoto() : "");
  if (!tabela.empty()) requisicao.AdicionarHeader("table", tabela);
}

const char* const kFalhaEstruturaLocal = "Falha ao criar as tabelas locais: ";

std::string CriarTabelasDefinicoes(TConexao& conexao, const TJsonArray& definicoes) {
  std::string primeira;
  for (int i = 0; i < definicoes.Count(); ++i) {
    TJsonValor item = definicoes.Item(i);
    if (!item.IsObject()) continue;
    TJsonObject definicao = item.AsObject();
    std::string tabela = Trim(definicao.Ler("item").AsString());
    TJsonValor ddl = definicao.Ler("ddl");
    if (!ddl.IsArray()) continue;
    try {
      if (ExisteTabelaLocal(tabela))
        conexao.AtualizarTabela(tabela, ddl.AsArray());
      else
        conexao.CriarTabela(tabela, ddl.AsArray());
    } catch (const std::exception& e) {
      GravarLog("Atualizar Tabela " + tabela + " " + e.what());
      if (primeira.empty()) primeira = tabela + ": " + e.what();
    }
  }
  return primeira;
}

bool CriarTabelasServidor(std::string* mensagem) {
  auto falhar = [mensagem](const std::string& msg) {
    if (mensagem)
      *mensagem = msg;
    else
      dialogos().Erro(msg);
    return false;
  };
  TRequisicao r;
  PrepararRequisicaoDefinicao(r);
  bool ok = r.Executar(false);
  TJsonArray definicoes;
  if (ok && TJsonArray::TentarParse(r.Resposta.Text(), definicoes)) {
    TConexao c;
    const std::string erro = CriarTabelasDefinicoes(c, definicoes);
    if (erro.empty()) return true;
    return falhar(kFalhaEstruturaLocal + erro);
  }
  TJsonObject resposta;
  TJsonObject::TentarParse(r.Resposta.Text(), resposta);
  std::string msg = resposta.Ler("msg").AsString();
  if (Trim(msg).empty()) msg = "#001 Verifique sua conexão com internet: " + r.Resposta.Text();
  GravarLogRequisicao("Erro:" + TrechoParaLog(r.Resposta.Text()));
  return falhar(msg);
}

bool ExisteTabelaLocal(const std::string& tabela) {
  try {
    TSQLQuery q(dm->Conector());
    q.SQL.Add("select name from sqlite_master where type = 'table' and name  = :nome");
    q.ParamByName(":nome") = tabela;
    q.Open();
    return !q.IsEmpty();
  } catch (const std::exception&) {
    GravarLogRequisicao("Get Lista Tabela SqLite");
    return false;
  }
}

bool CriarTabelaServidor(const std::string& tabela) {
  TRequisicao r;
  try {
    PrepararRequisicaoDefinicao(r, tabela);
    TJsonArray colunas;
    if (!r.Executar(false)) throw std::runtime_error("status " + std::to_string(r.Status) + " " + r.GetMensagem());
    if (!TJsonArray::TentarParse(r.Resposta.Text(), colunas))
      throw std::runtime_error("definição ilegível: " + r.Resposta.Text().substr(0, 200));
    TConexao c;
    c.CriarTabela(tabela, colunas);
  } catch (const std::exception& e) {
    GravarLogRequisicao("Criar Tabela " + tabela + " " + TrechoParaLog(e.what()));
    GravarLogRequisicao("empresa: " + TrechoParaLog(r.Resposta.Text()));
  }
  return false;
}
