#include "funcoes.venda.h"

#include "dialogos.h"
#include "formatacao.h"
#include "funcoes.fila.h"
#include "sqlquery.h"
#include "talmera_pdv.sessao.h"
#include "udm.h"
#include "zub.conexao.h"

namespace {

// Every row of a query, with its one parameter :valor when given, as JSON.
TJsonArray LinhasJson(TConexao& c, const std::string& sql, const TValorSQL& valor = {}) {
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add(sql);
  if (!std::holds_alternative<std::monostate>(valor)) q.ParamByName(":valor").valor = valor;
  q.Open();
  TJsonArray a = c.ResultadoJsonArray();
  q.Close();
  return a;
}

void ExecutarComValor(TConexao& c, const std::string& sql, const TValorSQL& valor) {
  TSQLQuery& q = c.Query_exec;
  q.Reiniciar();
  q.SQL.Add(sql);
  q.ParamByName(":valor").valor = valor;
  q.ExecSQL();
}

}  // namespace

TJsonObject CarregarVendaJSON(int64_t hibridoId) {
  TConexao c;
  TSQLQuery& q = c.Query;
  q.Reiniciar();
  q.SQL.Add("select v.*,")
      .Add("  p.descricao as n_prazo,")
      .Add("  mp.descricao as n_meio_pagamento,")
      .Add("  vend.nome as n_vendedor,")
      .Add("  sf.serie as n_serie,")
      .Add("  md.modelo as modelo,")
      .Add("  md.id as modeloid,")
      .Add("  sf.modelo_documento_id as modeloDocumento,")
      .Add("  coi.descricao as n_coi,")
      .Add("  md.abreviacao as n_modelo_documento_abreviado,")
      .Add("  md.descricao as n_modelo_documento")
      .Add("from vendas v")
      .Add("  left join prazo_pagamento p on p.id = v.prazo_id")
      .Add("  left join meios_pagamento mp on mp.id = v.meio_pagamento_id")
      .Add("  left join pessoas vend on vend.id = v.vendedor_id")
      .Add("  left join serie_fiscal sf on sf.id = v.serie_id")
      .Add("  left join modelo_documento md on md.id = sf.modelo_documento_id")
      .Add("  left join coi on coi.id = v.coi_id")
      .Add("where v.hibrido_id = :id");
  q.ParamByName(":id") = hibridoId;
  q.Open();
  if (q.IsEmpty()) MostrarErroAbortar("Dados da Venda Invalido");
  TJsonObject venda = c.ResultadoJsonObject();
  q.Close();

  // The customer: by the server's id, else the terminal's registration
  // (codigooff), else the first person of the table.
  int64_t clienteId = venda.Ler("cliente_id").AsInteger();
  std::string codigooff = Trim(venda.Ler("cliente_codigooff").AsString());
  q.SQL.Clear();
  q.LimparParametros();
  q.SQL.Add("select p.*, pe.*, pf.*")
      .Add("from pessoas p")
      .Add("  left join pessoas_endereco pe on pe.pessoa_id = p.id")
      .Add("  left join pessoas_fone pf on (pf.pessoa_id = p.id or pf.codigooff = p.codigooff)");
  if (clienteId > 0) {
    q.SQL.Add("where p.id = :cliente");
    q.ParamByName(":cliente") = clienteId;
  } else if (!codigooff.empty()) {
    q.SQL.Add("where p.codigooff = :cliente");
    q.ParamByName(":cliente") = codigooff;
  }
  q.SQL.Add("limit 1");
  q.Open();
  venda.Put("cliente", c.ResultadoJsonObject());
  q.Close();

  venda.Put("itens", LinhasJson(c, "select * from venda_itens where hibrido_venda_id = :valor", hibridoId));

  int empresaId = Sessao ? Sessao->GetEmpresaId() : 0;
  q.SQL.Clear();
  q.LimparParametros();
  q.SQL.Add("select * from empresa where id = :empresa");
  q.ParamByName(":empresa") = empresaId;
  q.Open();
  venda.Put("empresa", c.ResultadoJsonObject());
  q.Close();

  q.SQL.Clear();
  q.LimparParametros();
  q.SQL.Add("select * from parametros_certificado");
  q.Open();
  venda.Put("certificado", c.ResultadoJsonObject());
  q.Close();
  return venda;
}

void EnfileirarVendaSincronizacao(TJsonObject venda, int64_t hibridoId) {
  const int64_t chave = hibridoId;
  // The release log names what it refers to as text.
  const std::string referente = std::to_string(hibridoId);
  TConexao c;
  // Reads, queue row and deletes stand or fall together.
  TTransacaoSQL transacao(dm->Conector());
  venda.Put("financeiroBaixa", LinhasJson(c, "select * from financeiro_baixa where venda_id = :valor", chave));
  venda.Put("financeiroBaixaItens",
            LinhasJson(c, "select * from financeiro_baixa_itens where venda_id = :valor", chave));
  TJsonArray liquidacao = LinhasJson(c, "select * from financeiro_liquidacao where venda_id = :valor", chave);
  venda.Put("financeiroLiquidacao", liquidacao);
  venda.Delete("pagamento");
  venda.Put("pagamento", liquidacao.Clonar());
  venda.Put("financeiro", LinhasJson(c, "select * from financeiro where origem_id = :valor", chave));
  venda.Delete("desdobramento");
  venda.Put("desdobramento",
            LinhasJson(c, "select * from financeiro where origem_id = :valor and status <> 'P'", chave));
  venda.Put("serie_fiscal", LinhasJson(c, "select * from serie_fiscal"));
  venda.Put("log", LinhasJson(c, "select * from log_hibrido where referente = :valor", referente));

  // The queued copy leaves out the certificate's password; the caller's
  // object keeps it for the fiscal document.
  TJsonObject fila = venda.Clonar();
  TJsonValor certificado = fila.Ler("certificado");
  if (certificado.IsObject()) certificado.AsObject().Delete("senha");
  GravarFilaSincronizacao(c, "venda", fila);

  ExecutarComValor(c, "delete from venda_itens where hibrido_venda_id = :valor", chave);
  ExecutarComValor(c, "delete from vendas where hibrido_id = :valor", chave);
  ExecutarComValor(c, "delete from financeiro_baixa where venda_id = :valor", chave);
  ExecutarComValor(c, "delete from log_hibrido where referente = :valor", referente);
  ExecutarComValor(c, "delete from financeiro_baixa_itens where venda_id = :valor", chave);
  ExecutarComValor(c, "delete from financeiro_liquidacao where venda_id = :valor", chave);
  ExecutarComValor(c, "delete from financeiro where origem_id = :valor", chave);
  transacao.Confirmar();
}
