/*
 * Lists the company's sales with status pre-venda and imports the one chosen. Confirmar takes an
 * index into the Lista that ListarPreVendas filled, so a listing has to come first.
 */
#include "model.importar.prevenda.h"

#include "dialogos.h"
#include "funcoes.h"
#include "model.request.http.h"
#include "talmera_pdv.sessao.h"
#include "wcursos.h"

bool TImportarPreVenda::ListarPreVendas() {
  TWaitCursor espera;  // puts back the cursor it found
  TWaitCursor::CursorEspera();
  // Emptied before the request, so after a failure Confirmar finds no old row to import.
  Lista = TJsonArray();
  TJsonObject corpo;
  corpo.A("status").Add("pre-venda");
  corpo.A("empresas").Add(static_cast<int64_t>(Sessao->GetEmpresaId()));
  TRequisicao req;
  req.UrlBase = GetURLBase(4);
  req.Endpoint = "vendas/pre-venda/listar";
  req.Metodo = "post";
  req.Corpo = corpo.Stringify();
  bool ok = false;
  // Uses req and ok by reference, so Remoto must wait for it to finish before returning.
  auto pedir = [&] {
    req.Token = ObterTokenJWT();
    ok = req.Executar();
  };
  if (Remoto)
    Remoto(pedir);
  else
    pedir();
  if (!ok) {
    TJsonValor msg = req.Retorno.Ler("msg");
    dialogos().Erro(!msg.IsEmpty() ? msg.AsString()
                                   : "#003 Verifique sua conexão com internet: " + req.Resposta.Text());
    return false;
  }
  Lista = req.ResultadoParaDataSet();
  return true;
}

bool TImportarPreVenda::Confirmar(int linha) {
  if (linha < 0 || linha >= Lista.Count()) {
    dialogos().Informacao("Nenhuma Pré-Venda Selecionada");
    return false;
  }
  int64_t id = Lista.O(linha).I("id");
  Confirmado = ImportarVendaServidor(3, id, true, true, Remoto);
  return Confirmado;
}
