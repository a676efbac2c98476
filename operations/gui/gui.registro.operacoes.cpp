#include "gui.registro.operacoes.h"

#include "dialogos.qt.h"
#include "formularios.qt.h"
#include "gui.registro.h"
#include "uf_fechamentoCaixa.h"
#include "uf_saidaCaixa.h"
#include "ufrmDevolucaoSemOrigem.h"
#include "controller.devolucao.h"
#include "view.devolucao.criar.h"
#include "view.devolucao.filtrar.h"
#include "view.devolucao.pesquisaProdutos.h"
#include "view.devolucao.selecao.h"

// Each screen of operations/ that logic opens by name adds one line here.
void RegistrarFormulariosOperacoes() {
  // Arguments Tipo ("sangria" or "suprimento") and CaixaId (the till's server id).
  TDialogosQt::Registrar("Tf_saidaCaixa", [](const std::map<std::string, std::string>& a) {
    AbrirFormModal<Tf_saidaCaixa>(Argumento(a, "Tipo"), Argumento(a, "CaixaId"));
  });
  TDialogosQt::Registrar("Tf_fechamentoCaixa",
                         [](const std::map<std::string, std::string>&) { AbrirFormModal<Tf_fechamentoCaixa>(); });
  TDialogosQt::Registrar("Tf_devolucaoFiltrar",
                         [](const std::map<std::string, std::string>&) { AbrirFormModal<Tf_devolucaoFiltrar>(); });
  TDialogosQt::Registrar("Tf_devolucaoCriar",
                         [](const std::map<std::string, std::string>&) { AbrirFormModal<Tf_devolucaoCriar>(); });
  // Argument produto: the product text searched at once; the sale id goes back in RetornoId.
  TDialogosQt::Registrar("Tf_devolucaoLocalizaVenda", [](const std::map<std::string, std::string>& a) {
    AbrirFormModal<Tf_devolucaoLocalizaVenda>(Argumento(a, "produto"));
  });
  // The item selection of a return, shown on the return being built.
  TDevolucao::TelaSelecao = [](TDevolucao& devolucao) {
    Tf_devolucaoSeleciona tela;
    tela.CarregarItens(devolucao);
    tela.exec();
  };
  TDialogosQt::Registrar("TfrmDevolucaoSemOrigem",
                         [](const std::map<std::string, std::string>&) { AbrirFormModal<TfrmDevolucaoSemOrigem>(); });
}
