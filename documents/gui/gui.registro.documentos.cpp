#include "gui.registro.documentos.h"

#include <exception>

#include "dialogos.h"
#include "dialogos.qt.h"
#include "formularios.qt.h"
#include "funcoes.h"
#include "jsonpack.h"
#include "report.boleto.h"
#include "report.dav.custom.h"
#include "report.dav.espelhada.h"
#include "report.escpos.promissoria.h"
#include "sessao.ganchos.h"
#include "talmera_pdv.sessao.h"
#include "uf_configPrinter.h"
#include "uf_escolhaPrinter.h"
#include "ufrmCarneReport.h"
#include "ufrmPromissoriaReport.h"

namespace {

// Modelo 1 prints the matrix layout, 2 the mirrored one, directly unless the
// choice asks for the preview; any other prints nothing. A failure was told
// to the operator; the caller goes on.
bool ImprimirDavEscolhido(const TJsonObject& venda, const TJsonObject& escolha) {
  TJsonObject e = escolha;
  bool direto = !e.B("visualizar");
  try {
    switch (e.I("modelo")) {
      case 1: return Tf_davCustom().Imprimir(venda, direto);
      case 2: return TfReportEspelhado().Imprimir(venda, direto);
      default: return false;
    }
  } catch (const EAbortar&) {
    return false;
  } catch (const std::exception& ex) {
    GravarLog(std::string("Falha ao imprimir o DAV: ") + ex.what());
    dialogos().Aviso(std::string("Falha ao imprimir o DAV: ") + ex.what());
    return false;
  }
}

}  // namespace

// Each screen of documents/ opened by name, and each hook that shows a
// page report, adds its line here.
void RegistrarFormulariosDocumentos() {
  TGanchosSessao& ganchos = GanchosSessao();
  ganchos.ImprimirBoleto = ImprimirBoleto;
  ganchos.EscolherModeloImpressao = [] {
    return Tf_escolhaPrinter::Escolher(static_cast<int>(Sessao->ConfigImpressora.I("printModelo")));
  };
  ganchos.ImprimirDav = ImprimirDavEscolhido;
  // The promissory notes and the booklet of a sale with instalments.
  ganchos.VisualizarPromissorias = [](const TJsonObject& dados) { return TfrmPromissoriaReport().Visualizar(dados); };
  ganchos.VisualizarCarne = [](const TJsonObject& dados) { return TfrmCarneReport().Visualizar(dados); };
  TDialogosQt::Registrar("Tf_configPrinter",
                         [](const TJsonObject&) { AbrirFormModal<Tf_configPrinter>(); });
  // Argument dados: the instalment data (MontarDadosPromissoria's object or
  // the server's booklet reply). The preview is modal.
  TDialogosQt::Registrar("TfrmPromissoriaReport", [](const TJsonObject& a) {
    TfrmPromissoriaReport().Visualizar(ArgumentoObjeto(a, "dados"));
  });
  TDialogosQt::Registrar("TfrmCarneReport", [](const TJsonObject& a) {
    TfrmCarneReport().Visualizar(ArgumentoObjeto(a, "dados"));
  });
}
