#include "gui.registro.h"

#include <QDialog>

#include "dialogos.h"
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
  // Arguments ModoSelecao and ApenasColaboradores (Booleans); the pick goes
  // back in TSessao.RetornoId.
  TDialogosQt::Registrar("TfrmFiltroCliente", [](const TJsonObject& a) {
    AbrirFormModal<TfrmFiltroCliente>(ArgumentoFlag(a, "ModoSelecao"), ArgumentoFlag(a, "ApenasColaboradores"));
  });
  TDialogosQt::Registrar("TfrmVendedorListar",
                         [](const TJsonObject&) { AbrirFormModal<TfrmVendedorListar>(); });
  // Argument pessoas: the array of the people already on the phone.
  TDialogosQt::Registrar("TfrmConfirmaCliente", [](const TJsonObject& a) {
    if (AbrirFormModal<TfrmConfirmaCliente>(ArgumentoArray(a, "pessoas")) == QDialog::Accepted) {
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
