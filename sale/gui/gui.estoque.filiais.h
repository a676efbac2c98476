// The branch-stock door of a screen: the request runs on a worker while
// the screen stays live (a second press meanwhile does nothing), and back
// on the screen's thread the branch-stock window opens or the failure is
// shown. Destroying the door (closing its screen) stops the request.
#ifndef SALE_GUI_ESTOQUE_FILIAIS_H
#define SALE_GUI_ESTOQUE_FILIAIS_H

#include <QObject>
#include <atomic>
#include <cstdint>
#include <memory>

class TConsultaEstoqueFiliais : public QObject {
  Q_OBJECT
 public:
  explicit TConsultaEstoqueFiliais(QObject* tela);
  ~TConsultaEstoqueFiliais() override;

  void Consultar(int64_t produtoId, int64_t gradeamentoId);
  bool Aguardando() const { return aguardando_; }

 signals:
  void aguardandoMudou(bool aguardando);
  // The window was shown and closed, or the failure shown.
  void concluida();

 private:
  std::shared_ptr<std::atomic<bool>> cancelar_;
  bool aguardando_ = false;
};

#endif
