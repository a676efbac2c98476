#include "gui.registro.operacoes.h"

#include "dialogos.h"
#include "dialogos.qt.h"
#include "formularios.qt.h"
#include "controller.condicional.h"
#include "model.condicional.faturar.h"
#include "controller.crediario.h"
#include "uf_crediario.h"
#include "uf_liquidacao.h"
#include "view.pendentes.baixa.h"
#include "uf_fechamentoCaixa.h"
#include "uf_selecionaItensCondicional.h"
#include "view.condicional.extorno.h"
#include "view.condicional.filtrar.h"
#include "view.condicional.grade.h"
#include "view.condicional.h"
#include "uf_saidaCaixa.h"
#include "ufrmDevolucaoSemOrigem.h"
#include "ufrmHistorico.h"
#include "controller.devolucao.h"
#include "view.devolucao.criar.h"
#include "view.devolucao.filtrar.h"
#include "view.devolucao.pesquisaProdutos.h"
#include "view.devolucao.selecao.h"

// Each screen of operations/ that logic opens by name adds one line here.
void RegistrarFormulariosOperacoes() {
  // Argument ClienteId: the sale's customer (1, the walk-in consumer, when none).
  TDialogosQt::Registrar("Tf_historico", [](const TJsonObject& a) {
    AbrirFormModal<Tf_historico>(ArgumentoIdTexto(a, "ClienteId"));
  });
  // Arguments Tipo ("sangria" or "suprimento") and CaixaId (the till's server id).
  TDialogosQt::Registrar("Tf_saidaCaixa", [](const TJsonObject& a) {
    AbrirFormModal<Tf_saidaCaixa>(ArgumentoTexto(a, "Tipo"), ArgumentoIdTexto(a, "CaixaId"));
  });
  TDialogosQt::Registrar("Tf_fechamentoCaixa",
                         [](const TJsonObject&) { AbrirFormModal<Tf_fechamentoCaixa>(); });
  TDialogosQt::Registrar("Tf_devolucaoFiltrar",
                         [](const TJsonObject&) { AbrirFormModal<Tf_devolucaoFiltrar>(); });
  TDialogosQt::Registrar("Tf_devolucaoCriar",
                         [](const TJsonObject&) { AbrirFormModal<Tf_devolucaoCriar>(); });
  // Argument produto: the product text searched at once; the sale id goes back in RetornoId.
  TDialogosQt::Registrar("Tf_devolucaoLocalizaVenda", [](const TJsonObject& a) {
    AbrirFormModal<Tf_devolucaoLocalizaVenda>(ArgumentoTexto(a, "produto"));
  });
  // The item selection of a return, shown on the return being built.
  TDevolucao::TelaSelecao = [](TDevolucao& devolucao) {
    Tf_devolucaoSeleciona tela;
    tela.CarregarItens(devolucao);
    tela.exec();
  };
  TDialogosQt::Registrar("TfrmDevolucaoSemOrigem",
                         [](const TJsonObject&) { AbrirFormModal<TfrmDevolucaoSemOrigem>(); });
  TDialogosQt::Registrar("Tfrm_CondicionalFIltrar",
                         [](const TJsonObject&) { AbrirFormModal<Tfrm_CondicionalFIltrar>(); });
  // Argument dados: the conditional as the server returned it.
  TDialogosQt::Registrar(kTelaCondicional, [](const TJsonObject& a) {
    AbrirFormModal<Tf_condicional>(ArgumentoObjeto(a, "dados"));
  });
  // Argument id: the conditional whose items are given back.
  TDialogosQt::Registrar(kTelaCondicionalExtorno, [](const TJsonObject& a) {
    Tf_condicionalExtorno tela;
    tela.CarregarCondicional(ArgumentoIdTexto(a, "id"));
    tela.setSizeGripEnabled(true);
    CentralizarNaJanelaPrincipal(&tela);
    tela.exec();
  });
  // Argument itens: the candidates (an array); the pick goes back in
  // TSessao.RetornoId (product) and RetornoComplemento (grade).
  TDialogosQt::Registrar(kTelaCondicionalGrade, [](const TJsonObject& a) {
    AbrirFormModal<TfrmCondicionalSeleciona>(ArgumentoArray(a, "itens").Stringify());
  });
  // Arguments venda_id (0: no draft open) and balcao (true at the counter).
  TDialogosQt::Registrar(kTelaFaturarCondicional, Tf_selecionaItensCondicional::AbrirModal);
  TDialogosQt::Registrar("Tf_crediario",
                         [](const TJsonObject&) { AbrirFormModal<Tf_crediario>(); });
  TDialogosQt::Registrar("Tf_pendente",
                         [](const TJsonObject&) { AbrirFormModal<Tf_pendente>(); });
  // The payment window of the settlement LiquidacaoEmExibicao().
  TDialogosQt::Registrar("Tf_liquidacao", [](const TJsonObject&) {
    if (TLiquidacao* l = LiquidacaoEmExibicao()) AbrirFormModal<Tf_liquidacao>(*l);
  });
}
