// One return being built: the sale named by its number (Enter loads it) or
// found by a product it held, then the sale's data, the items chosen with
// their totals, "Incluir" for more, Delete to take one out, the remark and
// "Confirmar" (F6), which saves the return on the server and prints its
// receipt with the credit voucher. Esc leaves without saving.
#ifndef OPERATIONS_VIEW_DEVOLUCAO_CRIAR_H
#define OPERATIONS_VIEW_DEVOLUCAO_CRIAR_H

#include <QDialog>
#include <memory>
#include <string>

#include "controller.devolucao.h"

namespace Ui {
class Tf_devolucaoCriar;
}

class Tf_devolucaoCriar : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_devolucaoCriar(QWidget* parent = nullptr);
  ~Tf_devolucaoCriar() override;

  TDevolucao Devolucao;
  void CarregarTela();
  bool Carregada() const { return carregada_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;

 private:
  void CarregarVenda();
  void LocalizarPorProduto();
  void Incluir();
  void Remover();
  void Confirmar();
  void AjustarTamanhos();

  std::unique_ptr<Ui::Tf_devolucaoCriar> ui;
  std::string protocoloAoEntrar_;
  bool carregada_ = false;
  bool salvando_ = false;
};

#endif
