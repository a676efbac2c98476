// The payment window of a settlement (store credit or pending checkout
// sales): the payment frame over the TLiquidacao being shown, "Receber"
// (F6) and "Fechar" (Esc). Opened by name ("Tf_liquidacao") through
// MostrarLiquidacao.
#ifndef OPERATIONS_UF_LIQUIDACAO_H
#define OPERATIONS_UF_LIQUIDACAO_H

#include <QDialog>
#include <memory>

class TLiquidacao;
class TframePagamento;

namespace Ui {
class Tf_liquidacao;
}

class Tf_liquidacao : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_liquidacao(TLiquidacao& liquidacao, QWidget* parent = nullptr);
  ~Tf_liquidacao() override;

  TframePagamento* FramePagamento() const { return frame_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void Receber();

  std::unique_ptr<Ui::Tf_liquidacao> ui;
  TLiquidacao& liquidacao_;
  TframePagamento* frame_ = nullptr;
};

#endif
