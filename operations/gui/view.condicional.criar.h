// Starting a conditional sale or a reservation: the operator picks the
// operation, then the channel, the price table, the customer and the
// salesperson; "Iniciar (F6)" creates it on the server and opens its
// editing screen.
#ifndef OPERATIONS_GUI_VIEW_CONDICIONAL_CRIAR_H
#define OPERATIONS_GUI_VIEW_CONDICIONAL_CRIAR_H

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

#include "jsonpack.h"

namespace Ui {
class TfrmCondicionalCriar;
}
class QLineEdit;

class TfrmCondicionalCriar : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCondicionalCriar(QWidget* parent = nullptr);
  ~TfrmCondicionalCriar() override;

  int Operacao() const { return operacao_; }  // 0 none yet, 1 condicional, 2 reserva
  TJsonArray Canais() const { return canais_; }
  void EscolherOperacao(int operacao);
  void ac_iniciarExecute();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* alvo, QEvent* evento) override;
  void done(int r) override;

 private:
  bool SairDoCodigo(QLineEdit* codigo);

  std::unique_ptr<Ui::TfrmCondicionalCriar> ui;
  int operacao_ = 0;
  TJsonArray canais_;
  bool ocupado_ = false;
  std::atomic<bool> parar_{false};
};

#endif
