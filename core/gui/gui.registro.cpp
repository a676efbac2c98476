#include "gui.registro.h"

#include <QDialog>

#include "dialogos.qt.h"
#include "form.login.h"
#include "formularios.qt.h"
#include "jsonpack.h"
#include "model.pessoa.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"
#include "view.filtros.cliente.h"
#include "view.frmVendedorListar.h"
#include "view.liberacao.h"
#include "viw.confirmaCliente.h"

// Each screen of core/ that logic opens by name adds one line here.
void RegistrarFormulariosCore() {
  // Arguments ModoSelecao and ApenasColaboradores ("true"/"false"); the
  // pick goes back in TSessao.RetornoId.
  TDialogosQt::Registrar("TfrmFiltroCliente", [](const std::map<std::string, std::string>& a) {
    AbrirFormModal<TfrmFiltroCliente>(Argumento(a, "ModoSelecao") == "true",
                                      Argumento(a, "ApenasColaboradores") == "true");
  });
  TDialogosQt::Registrar("TfrmVendedorListar",
                         [](const std::map<std::string, std::string>&) { AbrirFormModal<TfrmVendedorListar>(); });
  // Argument pessoas: the JSON array of the people already on the phone.
  TDialogosQt::Registrar("TfrmConfirmaCliente", [](const std::map<std::string, std::string>& a) {
    TJsonArray pessoas;
    TJsonArray::TentarParse(Argumento(a, "pessoas"), pessoas);
    if (AbrirFormModal<TfrmConfirmaCliente>(pessoas) == QDialog::Accepted) {
      std::lock_guard l(Sessao->Trava());
      Sessao->RetornoConfirmacao = kRetornoConfirmado;
    }
  });
  // The request being executed is LiberacaoEmExibicao().
  TDialogosQt::Registrar("TfrmLiberacao", TfrmLiberacao::AbrirModal);
  // The session's server reports wait for their reply while the screen
  // keeps answering.
  GanchosSessao().ExecutarSemTravar = [](const std::function<void()>& fn) { ExecutarSemTravar(fn); };
}
