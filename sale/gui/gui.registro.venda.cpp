#include "gui.registro.venda.h"

#include "dialogos.h"
#include "dialogos.qt.h"
#include "f_venda.h"
#include "formatacao.h"
#include "formularios.qt.h"
#include "jsonpack.h"
#include "model.selecao.grade.kit.h"
#include "uFrmSelecaoGradeKit.h"
#include "uf_ProdutoInfoshow.h"
#include "uf_historicoItem.h"
#include "uf_tipoDocumento.h"
#include "uf_venda.fechamento.h"
#include "uf_vendaCusto.h"
#include "ufrmDefinirTabelaPreco.h"
#include "ufrmFechaPreVenda.h"
#include "ufrmImportarPreVenda.h"
#include "ufrmSelecaoGradeKitItens.h"
#include "view.filtros.estoque.filiais.h"
#include "view.filtros.produtos.h"
#include "view.filtros.produtos.selecao.h"
#include "view.produtos.consulta.h"

// Each screen of sale/ that logic opens by name adds one line here.
void RegistrarFormulariosVenda() {
  // Argument janela: the window mode of the printer settings (-1 when absent).
  TDialogosQt::Registrar("Tform_venda", [](const TJsonObject& a) {
    Tform_venda::Abrir(static_cast<int>(ArgumentoId(a, "janela", -1)));
  });
  // Arguments VendaId, TotalSemPromocao, TotalPromocao; "true" in RetornoId when concluded.
  TDialogosQt::Registrar("Tf_fechamento", Tf_fechamento::AbrirModal);
  // Arguments VendaId, TotalSemPromocao, TotalPromocao; "true" in RetornoId when sent.
  TDialogosQt::Registrar("TfrmFechaPreVenda", TfrmFechaPreVenda::AbrirModal);
  // "true" in RetornoId when a pre-sale was imported.
  TDialogosQt::Registrar("TfrmImportarPreVenda", TfrmImportarPreVenda::AbrirModal);
  // Argument TabelaPrecoId (0: the terminal's table); the pick goes back in
  // TSessao.RetornoId and, for a grade variant, RetornoComplemento.
  TDialogosQt::Registrar("Tf_produtosPesquisa", [](const TJsonObject& a) {
    AbrirFormModal<Tf_produtosPesquisa>(static_cast<int>(ArgumentoId(a, "TabelaPrecoId")));
  });
  // The document type of a new counter sale (3 or 4) goes back in RetornoId.
  TDialogosQt::Registrar("Tf_tipoDocumento", Tf_tipoDocumento::AbrirModal);
  // Argument itens: the array of the variants to choose from.
  TDialogosQt::Registrar("Tf_produtosPesquisaSelecao", [](const TJsonObject& a) {
    AbrirFormModal<Tf_produtosPesquisaSelecao>(ArgumentoArray(a, "itens"));
  });
  // The rows are KitEmSelecao(), edited in place; a confirmed kit leaves
  // kKitConfirmado in TSessao.RetornoId.
  TDialogosQt::Registrar("TfrmSelecaoGradeKit", [](const TJsonObject&) {
    AbrirFormModal<TfrmSelecaoGradeKit>(KitEmSelecao());
  });
  // Argument produto_id; the chosen variant goes back in
  // TSessao.RetornoComplemento.
  TDialogosQt::Registrar("TfrmSelecaoGradeKitItens", [](const TJsonObject& a) {
    AbrirFormModal<TfrmSelecaoGradeKitItens>(ArgumentoIdTexto(a, "produto_id"));
  });
  TDialogosQt::Registrar("TfrmConsultaPreco", TfrmConsultaPreco::AbrirModal);
  // The chosen table's id goes back in TSessao.RetornoId.
  TDialogosQt::Registrar("TfrmDefinirTabelaPreco",
                         [](const TJsonObject&) { AbrirFormModal<TfrmDefinirTabelaPreco>(); });
  // Arguments ProdutoId and ClienteId.
  TDialogosQt::Registrar("Tf_historicoItem", Tf_historicoItem::AbrirModal);
  // Argument VendaId: the draft's hibrido_id.
  TDialogosQt::Registrar("Tf_vendaCusto", Tf_vendaCusto::AbrirModal);
  // Argument dados: the server's reply.
  TDialogosQt::Registrar("TfrmFiltroEstoqueFiliais", TfrmFiltroEstoqueFiliais::AbrirModal);
  // Argument produto_id.
  TDialogosQt::Registrar("Tf_produtoInfo", Tf_produtoInfo::AbrirModal);
}
