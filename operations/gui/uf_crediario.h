// The store-credit screen: a customer's open instalments loaded by code
// (one customer per settlement), the amount paid on each set with Enter on
// its row, the totals, the sale and the list printed, and "Concluir" (F6)
// that settles. A thin form over TControllerCrediario.
#ifndef OPERATIONS_UF_CREDIARIO_H
#define OPERATIONS_UF_CREDIARIO_H

#include <QDialog>
#include <memory>

#include "controller.crediario.h"

namespace Ui {
class Tf_crediario;
}
class QLineEdit;

class Tf_crediario : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_crediario(QWidget* parent = nullptr);
  ~Tf_crediario() override;

  TControllerCrediario& Controller() { return crediario_; }
  QLineEdit* CampoCodigo() const;

 protected:
  bool eventFilter(QObject* alvo, QEvent* evento) override;
  void done(int r) override;

 private:
  void EditIDKeyDown();
  void MostrarPendencias();
  void MostrarTotais();
  void MostrarDetalhe();
  int LinhaAtual() const;
  void AbrirBaixa();
  void ImprimirVenda();
  void ImprimirPendencias();
  void Concluir();
  void AtualizarAcoes();

  std::unique_ptr<Ui::Tf_crediario> ui;
  TControllerCrediario crediario_;
  bool fecharAoTerminar_ = false;
  int resultadoFechar_ = 0;
};

#endif
