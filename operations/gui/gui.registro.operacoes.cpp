#include "gui.registro.operacoes.h"

#include "dialogos.qt.h"
#include "formularios.qt.h"
#include "gui.registro.h"
#include "uf_fechamentoCaixa.h"
#include "uf_saidaCaixa.h"
#include "ufrmDevolucaoSemOrigem.h"
#include "view.devolucao.filtrar.h"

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
  TDialogosQt::Registrar("TfrmDevolucaoSemOrigem",
                         [](const std::map<std::string, std::string>&) { AbrirFormModal<TfrmDevolucaoSemOrigem>(); });
}
