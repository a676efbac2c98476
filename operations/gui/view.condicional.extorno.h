// Giving conditional items back: the operator scans each returned piece (or
// ticks its row), and "Devolver" (F6) sends the marked items to the server.
#ifndef OPERATIONS_GUI_VIEW_CONDICIONAL_EXTORNO_H
#define OPERATIONS_GUI_VIEW_CONDICIONAL_EXTORNO_H

#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

#include "jsonpack.h"

class TModeloLinhasJson;

namespace Ui {
class Tf_condicionalExtorno;
}

class Tf_condicionalExtorno : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_condicionalExtorno(QWidget* parent = nullptr);
  ~Tf_condicionalExtorno() override;

  std::string CondicionalId;
  double QuantidadeSelecionada = 0;

  void CarregarCondicional(const std::string& idTexto);
  bool LocalizarItem();
  TJsonArray Itens() const;

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void AtualizarContadores();
  void Devolver();

  std::unique_ptr<Ui::Tf_condicionalExtorno> ui;
  TModeloLinhasJson* itens_;
  bool ocupado_ = false;
  std::atomic<bool> parar_{false};
};

#endif
