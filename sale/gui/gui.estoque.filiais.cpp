/*
 * Runs one branch-stock request at a time, with aguardando_ marking the span from the press to the
 * reply.
 */
#include "gui.estoque.filiais.h"

#include <QApplication>

#include "gui.segundoplano.h"
#include "model.estoque.filiais.h"
#include "model.request.http.h"

TConsultaEstoqueFiliais::TConsultaEstoqueFiliais(QObject* tela)
    : QObject(tela), cancelar_(std::make_shared<std::atomic<bool>>(false)) {}

TConsultaEstoqueFiliais::~TConsultaEstoqueFiliais() {
  *cancelar_ = true;
  // Override cursors stack in Qt, so the one set in Consultar needs its own restore if the reply
  // has not come.
  if (aguardando_) QApplication::restoreOverrideCursor();
}

void TConsultaEstoqueFiliais::Consultar(int64_t produtoId, int64_t gradeamentoId) {
  if (aguardando_) return;
  aguardando_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  emit aguardandoMudou(true);
  // The worker holds its own share of the flag, which therefore outlives this object.
  auto cancelar = cancelar_;
  ExecutarEmSegundoPlano<TRespostaEstoqueFiliais>(
      this,
      [cancelar, produtoId, gradeamentoId] {
        TCancelamentoDaThread parada(cancelar.get());
        return RequisitarEstoqueFiliais(produtoId, gradeamentoId);
      },
      [this](const TRespostaEstoqueFiliais& r) {
        aguardando_ = false;
        QApplication::restoreOverrideCursor();
        emit aguardandoMudou(false);
        MostrarEstoqueFiliais(r);
        emit concluida();
      });
}
